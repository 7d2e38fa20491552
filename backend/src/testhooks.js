import express from 'express';
import { gameById, isValidResult } from './games.js';
import { ok, fail } from './reply.js';
import { storageSettings } from './db.js';

const REQUEST_LOG_LIMIT = 2000;

const isLoopback = (addr) => typeof addr === 'string'
  && (addr.startsWith('127.') || addr === '::1' || addr.startsWith('::ffff:127.'));

function redactBody(body) {
  if (body === undefined) return null;
  return JSON.parse(JSON.stringify(body, (k, v) => (/password/i.test(k) ? '[redacted]' : v)) ?? 'null');
}

// Hooks for the terminal's integration tests. Mounted only with --test-hooks.
export class TestHooks {
  constructor() {
    this.requests = [];
    this.failures = [];
    this.drops = [];
    this.countdowns = [];
    this.alters = [];
    // gameId -> null (hold the next draw's number) or the held send.
    this.heldWinners = new Map();
  }

  // Keeps a draw's winning-number event back while a hold is set for its game; true when held.
  holdWinner(gameId, send) {
    if (!this.heldWinners.has(gameId) || this.heldWinners.get(gameId)) return false;
    this.heldWinners.set(gameId, send);
    return true;
  }

  // When each countdown went out (epoch ms with fractions), for delay measurements under load.
  countdownSent(countdown) {
    this.countdowns.push({ countdown, at: performance.timeOrigin + performance.now() });
    if (this.countdowns.length > REQUEST_LOG_LIMIT) this.countdowns.splice(0, this.countdowns.length - REQUEST_LOG_LIMIT);
  }

  // Logs /api/ requests and answers injected failures before any route runs.
  apiMiddleware() {
    return (req, res, next) => {
      this.requests.push({
        time: new Date().toISOString(),
        method: req.method,
        path: req.originalUrl.split('?')[0],
        query: { ...req.query },
        body: redactBody(req.body),
      });
      if (this.requests.length > REQUEST_LOG_LIMIT) this.requests.splice(0, this.requests.length - REQUEST_LOG_LIMIT);
      const path = req.originalUrl.split('?')[0];
      const drop = this.drops.find((d) => d.method === req.method && d.path === path && d.count > 0);
      if (drop) {
        drop.count -= 1;
        this.drops = this.drops.filter((d) => d.count > 0);
        // The route runs and commits; its reply never leaves: the connection closes, or the server dies.
        res.json = () => {
          if (drop.exit) process.kill(process.pid, 'SIGKILL');
          req.socket.destroy();
          return res;
        };
      }
      const alter = this.alters.find((a) => a.method === req.method && a.path === path && a.count > 0);
      if (alter) {
        alter.count -= 1;
        this.alters = this.alters.filter((a) => a.count > 0);
        // The route runs and commits; its reply leaves late, or is replaced (a fault after the commit).
        const json = res.json.bind(res);
        res.json = (body) => {
          const answer = () => {
            if (alter.status !== undefined) res.status(alter.status);
            json(alter.status !== undefined ? alter.body : body);
          };
          if (alter.delayMs > 0) setTimeout(answer, alter.delayMs);
          else answer();
          return res;
        };
      }
      const rule = this.failures.find((f) => f.method === req.method && f.path === path && f.count > 0);
      if (!rule) return next();
      rule.count -= 1;
      this.failures = this.failures.filter((f) => f.count > 0);
      const answer = () => res.status(rule.status).json(rule.body);
      if (rule.delayMs > 0) setTimeout(answer, rule.delayMs);
      else answer();
    };
  }

  router({ clock, sockets, tokens, db }) {
    const r = express.Router();
    r.use((req, res, next) => (isLoopback(req.socket.remoteAddress) ? next() : fail(res, 403, 'Loopback only')));
    r.get('/events', (req, res) => ok(res, sockets.events));
    r.get('/requests', (req, res) => ok(res, this.requests));
    r.get('/sockets', (req, res) => ok(res, sockets.sockets()));
    r.get('/countdowns', (req, res) => ok(res, this.countdowns));
    r.get('/storage', (req, res) => ok(res, storageSettings(db)));
    r.post('/next-winner', (req, res) => {
      const { gameId, winningNumber, xValue = 1 } = req.body;
      const game = gameById(gameId);
      const winner = typeof winningNumber === 'number' ? String(winningNumber) : winningNumber;
      if (!game || typeof winner !== 'string' || !isValidResult(game, winner, xValue)) {
        return fail(res, 400, 'Not a possible result of that game');
      }
      clock.setNextWinner(game.id, winner, xValue);
      ok(res, { gameId: game.id, winningNumber: winner, xValue });
    });
    r.post('/fail', (req, res) => {
      const {
        method = 'GET', path, status = 500, body = { success: false, message: 'Injected failure' }, count = 1, delayMs = 0,
      } = req.body;
      if (typeof path !== 'string' || typeof method !== 'string' || !Number.isInteger(status) || status < 100 || status > 599
        || !Number.isInteger(count) || count < 1 || !Number.isInteger(delayMs) || delayMs < 0 || delayMs > 60000) {
        return fail(res, 400, 'Needs "path", and "method", "status", "count", "delayMs" of the right types');
      }
      // delayMs: the answer comes that much later (a slow reply), the request still never reaching its route.
      this.failures.push({ method: method.toUpperCase(), path, status, body, count, delayMs });
      ok(res);
    });
    r.post('/drop-reply', (req, res) => {
      const { method = 'POST', path, count = 1, exit = false } = req.body;
      if (typeof path !== 'string' || typeof method !== 'string' || !Number.isInteger(count) || count < 1
        || typeof exit !== 'boolean') {
        return fail(res, 400, 'Needs "path", and "method", "count", "exit" of the right types');
      }
      this.drops.push({ method: method.toUpperCase(), path, count, exit });
      ok(res);
    });
    r.post('/alter-reply', (req, res) => {
      const {
        method = 'POST', path, count = 1, delayMs = 0, status, body = { success: false, message: 'Injected failure' },
      } = req.body;
      if (typeof path !== 'string' || typeof method !== 'string' || !Number.isInteger(count) || count < 1
        || !Number.isInteger(delayMs) || delayMs < 0 || delayMs > 60000
        || (status !== undefined && (!Number.isInteger(status) || status < 100 || status > 599))) {
        return fail(res, 400, 'Needs "path", and "method", "count", "delayMs", "status" of the right types');
      }
      // status: the committed route's reply is replaced by this status and body; delayMs: it leaves that much later.
      this.alters.push({ method: method.toUpperCase(), path, count, delayMs, status, body: status !== undefined ? body : undefined });
      ok(res);
    });
    r.post('/hold-winner', (req, res) => {
      const game = gameById(req.body.gameId);
      if (!game) return fail(res, 400, 'Needs a "gameId" of a game');
      if (!this.heldWinners.has(game.id)) this.heldWinners.set(game.id, null);
      ok(res);
    });
    r.post('/release-winner', (req, res) => {
      const game = gameById(req.body.gameId);
      if (!game) return fail(res, 400, 'Needs a "gameId" of a game');
      const send = this.heldWinners.get(game.id);
      this.heldWinners.delete(game.id);
      if (send) send();
      ok(res, { released: Boolean(send) });
    });
    // Forgets every failure, drop, altered reply and held number not used yet (between two test cases).
    r.post('/clear-hooks', (req, res) => {
      this.failures = [];
      this.drops = [];
      this.alters = [];
      for (const send of this.heldWinners.values()) send?.();
      this.heldWinners.clear();
      ok(res);
    });
    r.post('/socket-error', (req, res) => {
      const { statusCode = 401 } = req.body;
      if (!Number.isInteger(statusCode)) return fail(res, 400, '"statusCode" must be an integer');
      sockets.emitError(statusCode);
      ok(res);
    });
    r.post('/expire-tokens', (req, res) => { tokens.expireAccess(); ok(res); });
    r.post('/pause-rounds', (req, res) => { clock.pause(); ok(res, { countdown: clock.countdown }); });
    r.post('/resume-rounds', (req, res) => { clock.resume(); ok(res, { countdown: clock.countdown }); });
    // Steps the clock by `count` counts at once, also while paused, so a test drives the round itself.
    r.post('/tick-rounds', (req, res) => {
      const { count = 1 } = req.body;
      if (!Number.isInteger(count) || count < 1 || count > 120) return fail(res, 400, '"count" must be an integer from 1 to 120');
      clock.step(count);
      ok(res, { countdown: clock.countdown });
    });
    return r;
  }
}
