import { parseArgs } from 'node:util';
import { startServer, DEFAULTS } from './server.js';

function positiveInt(name, text, { allowZero = false } = {}) {
  const n = Number(text);
  if (!Number.isInteger(n) || n < (allowZero ? 0 : 1)) throw new Error(`--${name} must be a${allowZero ? ' non-negative' : ' positive'} integer`);
  return n;
}

function options(argv) {
  const { values } = parseArgs({
    args: argv,
    options: {
      host: { type: 'string' },
      port: { type: 'string' },
      db: { type: 'string' },
      'tls-dir': { type: 'string' },
      'tick-ms': { type: 'string' },
      'access-ttl': { type: 'string' },
      'refresh-ttl': { type: 'string' },
      'test-hooks': { type: 'boolean' },
    },
  });
  return {
    host: values.host ?? DEFAULTS.host,
    port: values.port === undefined ? DEFAULTS.port : positiveInt('port', values.port, { allowZero: true }),
    db: values.db ?? DEFAULTS.db,
    tlsDir: values['tls-dir'] ?? DEFAULTS.tlsDir,
    tickMs: values['tick-ms'] === undefined ? DEFAULTS.tickMs : positiveInt('tick-ms', values['tick-ms']),
    accessTtl: values['access-ttl'] === undefined ? DEFAULTS.accessTtl : positiveInt('access-ttl', values['access-ttl']),
    refreshTtl: values['refresh-ttl'] === undefined ? DEFAULTS.refreshTtl : positiveInt('refresh-ttl', values['refresh-ttl']),
    testHooks: values['test-hooks'] ?? false,
  };
}

let opts;
try {
  opts = options(process.argv.slice(2));
} catch (err) {
  console.error(`backend: ${err.message}`);
  process.exit(2);
}

const server = await startServer(opts).catch((err) => {
  console.error(`backend: could not start: ${err.message}`);
  process.exit(1);
});
process.stdout.write(JSON.stringify({ event: 'listening', origin: server.origin, ca: server.caPath }) + '\n');

let stopping = false;
for (const signal of ['SIGINT', 'SIGTERM']) {
  process.on(signal, async () => {
    if (stopping) return;
    stopping = true;
    await server.close();
    process.exit(0);
  });
}
