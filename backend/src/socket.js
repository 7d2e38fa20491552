import { createHash } from 'node:crypto';
import { gameById } from './games.js';
import { parseAmount } from './money.js';
import { parseCookies } from './tokens.js';

const LOG_LIMIT = 2000;

export class SessionSockets {
  constructor(io, { tokens, errorRepeatMs }) {
    this.io = io;
    this.tokens = tokens;
    this.errorRepeatMs = errorRepeatMs;
    this.lastError = new Map();
    this.events = [];
    this.info = new Map();
    io.on('connection', (socket) => this.#onConnection(socket));
  }

  #onConnection(socket) {
    const authToken = socket.handshake.auth?.token;
    const cookieToken = parseCookies(socket.handshake.headers.cookie).token;
    const authLive = this.tokens.check(authToken);
    const cookieLive = this.tokens.check(cookieToken);
    const live = authLive ?? cookieLive;
    const state = {
      socketId: socket.id,
      userId: live?.userId ?? null,
      token: typeof authToken === 'string' && authLive ? authToken : cookieToken,
      boundUser: null,
      errorSent: false,
      auth: { present: typeof authToken === 'string' && authToken.length > 0, valid: Boolean(authLive) },
      cookie: { present: typeof cookieToken === 'string' && cookieToken.length > 0, valid: Boolean(cookieLive) },
      address: socket.handshake.address,
      connectedAt: Date.now(),
    };
    this.info.set(socket.id, state);
    socket.on('disconnect', () => this.info.delete(socket.id));
    if (!live) this.#unauthorized(socket, state, authToken ?? cookieToken ?? '');

    socket.on('socketChanged', (payload) => {
      const ok = this.#authorized(socket, state)
        && payload && typeof payload === 'object'
        && payload.userId === state.userId && payload.newSocket === socket.id;
      if (ok) state.boundUser = state.userId;
      this.#record(socket, 'socketChanged', payload, ok);
    });

    socket.on('liveDataForBet', (payload) => {
      const ok = this.#authorized(socket, state) && validLiveBet(payload, state.userId);
      this.#record(socket, 'liveDataForBet', payload, ok);
    });
  }

  #authorized(socket, state) {
    // Checked again each time: the token may have expired or been revoked since the connection.
    const live = state.userId !== null ? this.tokens.check(state.token) : null;
    if (live && live.userId === state.userId) return true;
    this.#unauthorized(socket, state, state.token ?? '');
    return false;
  }

  // One "error" 401 per connection, and none again for the same token and address for a while,
  // so that a client that cannot get a new token does not loop on it.
  #unauthorized(socket, state, token) {
    if (state.errorSent) return;
    state.errorSent = true;
    const key = createHash('sha256').update(`${socket.handshake.address}\n${token}`).digest('hex');
    const now = Date.now();
    const last = this.lastError.get(key);
    if (last !== undefined && now - last < this.errorRepeatMs) return;
    this.lastError.set(key, now);
    if (this.lastError.size > 10_000) this.lastError.clear();
    socket.emit('error', { statusCode: 401, message: 'Unauthorized' });
  }

  #record(socket, event, payload, accepted) {
    this.events.push({ event, socketId: socket.id, time: new Date().toISOString(), accepted, payload: redact(payload) });
    if (this.events.length > LOG_LIMIT) this.events.splice(0, this.events.length - LOG_LIMIT);
  }

  sockets() {
    return [...this.info.values()].map((s) => ({
      socketId: s.socketId,
      userId: s.userId,
      boundUser: s.boundUser,
      auth: s.auth,
      cookie: s.cookie,
      errorSent: s.errorSent,
    }));
  }

  emitError(statusCode) {
    this.io.emit('error', { statusCode });
  }
}

function validLiveBet(p, userId) {
  if (!p || typeof p !== 'object' || p.userId !== userId) return false;
  if (p.type !== 'add' && p.type !== 'subtract') return false;
  const game = gameById(p.gameId);
  if (!game || !p.bets || typeof p.bets !== 'object' || Array.isArray(p.bets)) return false;
  return Object.entries(p.bets).every(([k, v]) => {
    if (!game.numbers.includes(k)) return false;
    const units = parseAmount(v);
    return units !== null && units > 0;
  });
}

function redact(payload) {
  try {
    return JSON.parse(JSON.stringify(payload ?? null, (k, v) => (/password|token/i.test(k) ? '[redacted]' : v)));
  } catch {
    return null;
  }
}
