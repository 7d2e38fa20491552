// Captures seed inputs for the fuzz targets from the reference backend: the raw Engine.IO and
// Socket.IO frames a terminal receives (open, connect, countdowns, winning numbers, a refusal).
// Needs the backend's packages (scripts/setup installs them). Run: node terminal/fuzz/capture-seeds.mjs
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const backend = path.join(here, '../../backend');
const { startTestServer, loggedIn } = await import(path.join(backend, 'test/helpers.js'));
const WebSocket = createRequire(path.join(backend, 'package.json'))('ws');

const corpus = path.join(here, 'corpus');
function save(target, name, text) {
  fs.mkdirSync(path.join(corpus, target), { recursive: true });
  fs.writeFileSync(path.join(corpus, target, `${name}.txt`), text);
}

// Frames received on one raw websocket until `enough` says so; the first frame of each kind is kept.
function frames(server, auth, enough) {
  const url = `${server.origin.replace('https:', 'wss:')}/socket.io/?EIO=4&transport=websocket`;
  const ws = new WebSocket(url, { ca: server.ca });
  const seen = new Map();
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => { ws.terminate(); reject(new Error('no frames in time')); }, 10_000);
    ws.on('error', reject);
    ws.on('message', (data) => {
      const text = data.toString();
      if (text.startsWith('0')) ws.send(`40${JSON.stringify(auth)}`);
      if (text === '2') ws.send('3');
      const m = /^42\["([^"]+)"/.exec(text);
      const names = { 0: 'open', 2: 'ping', 40: 'connect', 41: 'disconnect', 44: 'connect-error' };
      const kind = m ? `event-${m[1]}` : names[text.match(/^\d+/)?.[0]] ?? 'frame';
      if (!seen.has(kind)) seen.set(kind, text);
      if (enough(seen)) {
        clearTimeout(timer);
        ws.close();
        resolve(seen);
      }
    });
  });
}

const server = await startTestServer({ tickMs: 5 });
try {
  const client = await loggedIn(server, 'seedretailer');
  const live = await frames(server, { token: client.token },
    (seen) => ['countdown', 'winningNumber_SD1', 'winningNumber_SD2', 'winningNumber_Single0', 'winningNumber_Double0']
      .every((e) => seen.has(`event-${e}`)));
  const refused = await frames(server, { token: 'not-a-token' }, (seen) => seen.has('event-error'));
  for (const [kind, text] of [...live, ...refused]) {
    // Tokens and session ids are random each run; keep their shape, not their value.
    save('socketio', kind.replace(/[^A-Za-z0-9-]/g, '_'), text.replaceAll(client.token, 'TOKEN'));
  }
} finally {
  await server.stop();
}
