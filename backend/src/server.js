import https from 'node:https';
import express from 'express';
import { Server as IoServer } from 'socket.io';
import { openDb, GroupCommit } from './db.js';
import { ensureTls } from './tls.js';
import { Tokens } from './tokens.js';
import { RoundClock } from './rounds.js';
import { FailureLimiter } from './ratelimit.js';
import { SessionSockets } from './socket.js';
import { TestHooks } from './testhooks.js';
import { authRoutes, requireRetailer } from './routes/auth.js';
import { gameRoutes } from './routes/game.js';
import { balanceRoutes } from './routes/balance.js';
import { fail } from './reply.js';

export const DEFAULTS = {
  host: '127.0.0.1',
  port: 8443,
  db: 'var/backend.sqlite',
  tlsDir: 'var/tls',
  tickMs: 1000,
  accessTtl: 900,
  refreshTtl: 7 * 24 * 3600,
  // How long a just-spent refresh token still answers its new pair (racing refreshes of one client).
  refreshGraceMs: 10_000,
  testHooks: false,
};

const LOGIN_FAILURES = { limit: 5, windowMs: 15 * 60 * 1000 };

export async function startServer(options = {}) {
  const o = { ...DEFAULTS, ...options };
  const db = openDb(o.db);
  const tls = ensureTls(o.tlsDir);
  const tokens = new Tokens(db, { accessTtlS: o.accessTtl, refreshTtlS: o.refreshTtl, refreshGraceMs: o.refreshGraceMs });
  tokens.purgeExpired();
  const hooks = o.testHooks ? new TestHooks() : null;

  const app = express();
  app.disable('x-powered-by');
  app.set('etag', false);
  app.use(express.json({ limit: '64kb', strict: false }));
  app.use((req, res, next) => {
    if (req.body !== undefined && (req.body === null || typeof req.body !== 'object' || Array.isArray(req.body))) {
      return fail(res, 400, 'The body must be a JSON object');
    }
    req.body ??= {};
    next();
  });

  const clock = new RoundClock(db, {
    tickMs: o.tickMs,
    onCountdown: (n) => {
      hooks?.countdownSent(n);
      io.emit('countdown', { countdown: n % 2 === 1 ? String(n) : n });
    },
    onWinner: (game, r) => {
      const send = () => io.emit(game.event, {
        gameId: game.id,
        roundId: r.roundId,
        // Game4 sends its number as text so that "00" stays distinct from 0.
        winningNumber: game.id === 6 ? r.winner : Number(r.winner),
        xValue: r.xValue,
      });
      if (!hooks?.holdWinner(game.id, send)) send();
    },
  });

  if (hooks) app.use('/api', hooks.apiMiddleware());
  const limiter = new FailureLimiter(LOGIN_FAILURES);
  app.use('/api/auth', authRoutes({ db, tokens, loginLimiter: limiter }));
  const retailer = requireRetailer({ db, tokens });
  app.use('/api/game', retailer, gameRoutes({ db, clock, commits: new GroupCommit(db) }));
  app.use('/api/userBalance', retailer, balanceRoutes({ db, passwordLimiter: new FailureLimiter(LOGIN_FAILURES) }));
  app.use('/api', retailer, (req, res) => fail(res, 404, 'Not found'));

  const server = https.createServer({ cert: tls.cert, key: tls.key }, app);
  const io = new IoServer(server, { transports: ['websocket'], serveClient: false, maxHttpBufferSize: 64 * 1024 });
  const sockets = new SessionSockets(io, { tokens, errorRepeatMs: o.socketErrorRepeatMs ?? 30 * o.tickMs });
  if (hooks) app.use('/test', hooks.router({ clock, sockets, tokens, db }));
  app.use((req, res) => fail(res, 404, 'Not found'));
  // Bodies that do not parse, oversized bodies and unexpected faults all end here as JSON.
  app.use((err, req, res, next) => {
    if (res.headersSent) return next(err);
    const status = Number.isInteger(err.status) && err.status >= 400 && err.status < 500 ? err.status : 500;
    if (status === 500) console.error('request failed:', req.method, req.path, err);
    const message = err.type === 'entity.too.large' ? 'The body is too large'
      : err.type === 'entity.parse.failed' ? 'The body is not valid JSON'
        : status === 500 ? 'Internal error' : err.message;
    fail(res, status, message);
  });

  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(o.port, o.host, resolve);
  });
  clock.start();

  const port = server.address().port;
  return {
    port,
    origin: `https://${o.host.includes(':') ? `[${o.host}]` : o.host}:${port}`,
    caPath: tls.caPath,
    db,
    clock,
    async close() {
      clock.stop();
      io.close();
      server.closeAllConnections?.();
      await new Promise((resolve) => server.close(() => resolve()));
      db.close();
    },
  };
}
