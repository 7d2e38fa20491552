import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { Agent, fetch, request } from 'undici';
import { io as ioClient } from 'socket.io-client';
import { startServer } from '../src/server.js';
import { createUser } from '../src/users.js';
import { UNITS_PER_RUPEE } from '../src/money.js';

export const PASSWORD = 'pw-' + Math.random().toString(36).slice(2);

// Test databases live in memory-backed storage where there is one: every tick commits with a full
// sync, which on a shared disk makes the many-round tests slow and their timing erratic.
const TEMP_ROOT = (() => {
  try {
    fs.accessSync('/dev/shm', fs.constants.W_OK);
    return '/dev/shm';
  } catch {
    return os.tmpdir();
  }
})();
const madeDirs = [];
process.on('exit', () => {
  for (const dir of madeDirs) fs.rmSync(dir, { recursive: true, force: true });
});

export function tempDir() {
  const dir = fs.mkdtempSync(path.join(TEMP_ROOT, 'tarvo-backend-test-'));
  madeDirs.push(dir);
  return dir;
}

// A server with the test hooks on. With manualClock the rounds only move when the test calls tick().
export async function startTestServer({ manualClock = false, tickMs = 20, dir = tempDir(), ...rest } = {}) {
  const server = await startServer({
    port: 0, db: path.join(dir, 'db.sqlite'), tlsDir: path.join(dir, 'tls'),
    tickMs: manualClock ? 3_600_000 : tickMs, testHooks: true, ...rest,
  });
  const dispatcher = new Agent({ connect: { ca: fs.readFileSync(server.caPath) } });
  return {
    ...server,
    dir,
    dispatcher,
    ca: fs.readFileSync(server.caPath),
    async stop() {
      await server.close();
      await dispatcher.close();
    },
    // Moves the clock until the count just sent is n; 0 means until the current round is drawn.
    tickTo(n) {
      const round = server.clock.roundNo;
      if (n === 0) {
        do server.clock.tick(); while (server.clock.roundNo === round);
      } else {
        do server.clock.tick(); while (server.clock.countdown !== n);
      }
    },
  };
}

export async function addUser(server, { username, role = 'retailer', balance = 1000, parent = null }) {
  return createUser(server.db, { username, password: PASSWORD, role, balanceUnits: balance * UNITS_PER_RUPEE, parent });
}

// An HTTP client with its own cookie jar, like the terminal's.
export class Client {
  constructor(server) {
    this.server = server;
    this.cookies = new Map();
  }

  async call(method, urlPath, body, { raw, headers = {} } = {}) {
    const h = { ...headers };
    if (body !== undefined || raw !== undefined) h['content-type'] = 'application/json';
    if (this.cookies.size) h.cookie = [...this.cookies].map(([k, v]) => `${k}=${v}`).join('; ');
    const payload = raw ?? (body === undefined ? undefined : JSON.stringify(body));
    // fetch refuses a GET with a body, which the report request carries; undici's request does not.
    const res = method === 'GET' && payload !== undefined
      ? await getWithBody(this.server, urlPath, h, payload)
      : await fetch(this.server.origin + urlPath, { method, headers: h, dispatcher: this.server.dispatcher, body: payload });
    const setCookies = res.headers.getSetCookie();
    for (const c of setCookies) {
      const [pair] = c.split(';');
      const eq = pair.indexOf('=');
      this.cookies.set(pair.slice(0, eq), pair.slice(eq + 1));
    }
    const text = await res.text();
    let json = null;
    try { json = JSON.parse(text); } catch { /* not JSON */ }
    return { status: res.status, body: json, setCookies };
  }

  get(p, body) { return this.call('GET', p, body); }
  post(p, body) { return this.call('POST', p, body); }

  async login(username, password = PASSWORD) {
    return this.post('/api/auth/login', { username, password, systemId: 'test-device', device: 'mobile' });
  }

  get token() { return this.cookies.get('accessToken'); }
}

async function getWithBody(server, urlPath, headers, body) {
  const res = await request(server.origin + urlPath, { method: 'GET', headers, body, dispatcher: server.dispatcher });
  const text = await res.body.text();
  const raw = [].concat(res.headers['set-cookie'] ?? []);
  return { status: res.statusCode, headers: { getSetCookie: () => raw }, text: async () => text };
}

export async function loggedIn(server, username, opts) {
  await addUser(server, { username, ...opts });
  const client = new Client(server);
  const res = await client.login(username);
  if (res.status !== 200) throw new Error(`login failed: ${res.status}`);
  return client;
}

export function connectSocket(server, { token, cookie } = {}) {
  const opts = { transports: ['websocket'], ca: server.ca, reconnection: false, forceNew: true };
  if (token !== undefined) opts.auth = { token };
  if (cookie !== undefined) opts.extraHeaders = { Cookie: `token=${cookie}` };
  const socket = ioClient(server.origin, opts);
  return new Promise((resolve, reject) => {
    socket.once('connect', () => resolve(socket));
    socket.once('connect_error', reject);
  });
}

export function nextEvent(socket, event, timeoutMs = 3000) {
  return new Promise((resolve, reject) => {
    const t = setTimeout(() => reject(new Error(`no ${event} within ${timeoutMs} ms`)), timeoutMs);
    socket.once(event, (payload) => { clearTimeout(t); resolve(payload); });
  });
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Polls until check() returns a truthy value.
export async function until(check, timeoutMs = 3000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const v = await check();
    if (v) return v;
    if (Date.now() > end) throw new Error('condition not met in time');
    await sleep(10);
  }
}
