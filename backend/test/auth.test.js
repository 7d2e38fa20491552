import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startTestServer, addUser, Client, loggedIn, PASSWORD } from './helpers.js';
import { openDb } from '../src/db.js';
import { Tokens } from '../src/tokens.js';
import { authRoutes } from '../src/routes/auth.js';
import { createUser } from '../src/users.js';
import { FailureLimiter } from '../src/ratelimit.js';
import { UNITS_PER_RUPEE } from '../src/money.js';

let server;
before(async () => { server = await startTestServer({ manualClock: true }); });
after(() => server.stop());

test('login answers the top-level reply and sets both session cookies with safe flags', async () => {
  await addUser(server, { username: 'TA100', balance: 1500.5 });
  const c = new Client(server);
  const res = await c.login('TA100');
  assert.equal(res.status, 200);
  assert.deepEqual(Object.keys(res.body).sort(), ['message', 'success', 'userBalance', 'userId', 'userRole', 'username']);
  assert.equal(res.body.success, true);
  assert.equal(res.body.userRole, 'retailer');
  assert.equal(res.body.userBalance, 1500.5);
  assert.equal(res.body.username, 'TA100');
  assert.ok(Number.isInteger(res.body.userId));
  for (const name of ['accessToken', 'refreshToken']) {
    const cookie = res.setCookies.find((s) => s.startsWith(`${name}=`));
    assert.ok(cookie, `${name} cookie set`);
    assert.match(cookie, /; HttpOnly/);
    assert.match(cookie, /; Secure/);
    assert.match(cookie, /; SameSite=Strict/);
  }
  assert.equal((await c.get('/api/game/last10Results/1')).status, 200);
});

test('wrong credentials answer 401 with a message; non-retailers get their own role', async () => {
  await addUser(server, { username: 'TA101' });
  await addUser(server, { username: 'agent101', role: 'agent' });
  for (const [username, password] of [['TA101', 'wrong'], ['TA-nobody', PASSWORD], ['', '']]) {
    const res = await new Client(server).login(username, password);
    assert.equal(res.status, 401, username);
    assert.equal(res.body.success, false);
    assert.equal(typeof res.body.message, 'string');
    assert.equal(res.setCookies.length, 0);
  }
  const agent = new Client(server);
  const res = await agent.login('agent101');
  assert.equal(res.body.success, true);
  assert.equal(res.body.userRole, 'agent');
  const game = await agent.get('/api/game/last10Results/1');
  assert.equal(game.status, 403, 'game routes are for retailers');
});

test('failed logins are limited per user name, also for the right password', async () => {
  await addUser(server, { username: 'TA102' });
  await addUser(server, { username: 'TA103' });
  for (let i = 0; i < 5; i++) assert.equal((await new Client(server).login('TA102', 'bad')).status, 401);
  const blocked = await new Client(server).login('TA102');
  assert.equal(blocked.status, 429);
  assert.match(blocked.body.message, /try again later/);
  assert.equal((await new Client(server).login('TA103')).status, 200, 'other users are not affected');
});

test('every other /api/ route answers 401 without a live access token', async () => {
  const anon = new Client(server);
  const routes = [
    ['GET', '/api/game/last10Results/1'], ['GET', '/api/game/checkLastBet/2'], ['POST', '/api/game/confirmBet'],
    ['POST', '/api/game/claimTicket'], ['GET', '/api/userBalance/getPendingWithdrawals'],
    ['GET', '/api/userbalance/getParentAgent'], ['POST', '/api/userBalance/requestWithdrawal'],
    ['GET', '/api/game/getReportsByGameId/1/'], ['GET', '/api/no/such/route'],
  ];
  for (const [method, path] of routes) {
    const res = await anon.call(method, path, method === 'POST' ? {} : undefined);
    assert.equal(res.status, 401, `${method} ${path}`);
    assert.equal(res.body.success, false);
  }
  anon.cookies.set('accessToken', 'forged-token');
  assert.equal((await anon.get('/api/game/last10Results/1')).status, 401);
});

test('refresh rotates both cookies; an expired access token is renewed by it', async () => {
  const c = await loggedIn(server, 'TA104');
  const oldAccess = c.token;
  const oldRefresh = c.cookies.get('refreshToken');
  assert.equal((await c.post('/test/expire-tokens')).status, 200);
  assert.equal((await c.get('/api/game/last10Results/1')).status, 401);
  const res = await c.post('/api/auth/refresh-token');
  assert.equal(res.status, 200);
  assert.equal(res.body.success, true);
  assert.notEqual(c.token, oldAccess);
  assert.notEqual(c.cookies.get('refreshToken'), oldRefresh);
  assert.equal((await c.get('/api/game/last10Results/1')).status, 200);
  for (const [name, cookie] of [['no cookie', undefined], ['forged', 'forged-token'], ['an access token', c.token]]) {
    const other = new Client(server);
    if (cookie) other.cookies.set('refreshToken', cookie);
    const refused = await other.post('/api/auth/refresh-token');
    assert.equal(refused.status, 401, name);
    assert.equal(refused.setCookies.length, 0, name);
  }
});

test('four refreshes racing on one refresh token all succeed with the same new pair, which works', async () => {
  const c = await loggedIn(server, 'TA106');
  const spent = c.cookies.get('refreshToken');
  const racers = Array.from({ length: 4 }, () => {
    const r = new Client(server);
    r.cookies.set('refreshToken', spent);
    return r;
  });
  const replies = await Promise.all(racers.map((r) => r.post('/api/auth/refresh-token')));
  assert.deepEqual(replies.map((r) => r.status), [200, 200, 200, 200]);
  const pairs = racers.map((r) => `${r.token} ${r.cookies.get('refreshToken')}`);
  assert.equal(new Set(pairs).size, 1, 'one pair for all');
  assert.notEqual(racers[0].cookies.get('refreshToken'), spent);
  assert.equal((await racers[3].get('/api/game/last10Results/1')).status, 200);
  assert.equal((await racers[0].post('/api/auth/refresh-token')).status, 200, 'the new refresh token is live');
  const rows = server.db.prepare("SELECT COUNT(*) n FROM tokens t JOIN users u ON u.id = t.user_id WHERE u.username = 'TA106'").get();
  assert.equal(rows.n, 6, 'login, the raced rotation and the one after it: one pair each');
});

test('a login answers the balance as it stands after the password check', async () => {
  // A ticket stored while the password is checked: its reply leaves first, so the login's must not undo it.
  const db = openDb(':memory:');
  await createUser(db, { username: 'TA120', password: PASSWORD, role: 'retailer', balanceUnits: 500 * UNITS_PER_RUPEE, parent: null });
  const tokens = new Tokens(db, { accessTtlS: 900, refreshTtlS: 3600 });
  const router = authRoutes({ db, tokens, loginLimiter: new FailureLimiter({ limit: 5, windowMs: 60_000 }) });
  const login = router.stack.find((layer) => layer.route?.path === '/login').route.stack[0].handle;
  let body;
  const res = { cookie() {}, status() { return this; }, json(b) { body = b; } };
  const pending = login({ body: { username: 'TA120', password: PASSWORD } }, res);
  db.prepare("UPDATE users SET balance = ? WHERE username = 'TA120'").run(300 * UNITS_PER_RUPEE);
  await pending;
  assert.equal(body?.success, true);
  assert.equal(body.userBalance, 300);
});

test('a spent refresh token answers its pair only within the grace window; tokens are stored as hashes', () => {
  let now = 1_000_000;
  const db = openDb(':memory:');
  db.prepare("INSERT INTO users (id, username, pass_hash, role, created_at) VALUES (1, 'u', 'x', 'retailer', 0)").run();
  const tokens = new Tokens(db, { accessTtlS: 900, refreshTtlS: 3600, refreshGraceMs: 5000, now: () => now });
  const first = tokens.issuePair(1);
  const rotated = tokens.rotate(first.refresh);
  const cases = [[0, true], [4999, true], [5000, false], [60_000, false]];
  for (const [after, answered] of cases) {
    now = 1_000_000 + after;
    const again = tokens.rotate(first.refresh);
    assert.deepEqual(again, answered ? rotated : null, `${after} ms after the rotation`);
  }
  assert.ok(tokens.check(rotated.access), 'the pair handed out stays live');
  const stored = JSON.stringify(db.prepare('SELECT * FROM tokens').all());
  for (const secret of [first.access, first.refresh, rotated.access, rotated.refresh]) assert.ok(!stored.includes(secret));
});

test('bad bodies get a 4xx with a message and never a crash', async () => {
  const c = await loggedIn(server, 'TA105');
  const cases = [
    ['malformed JSON', '/api/auth/login', { raw: '{"username": ' }, 400],
    ['JSON that is not an object', '/api/game/confirmBet', { raw: '[1,2]' }, 400],
    ['wrong types at login', '/api/auth/login', { raw: JSON.stringify({ username: 5, password: [] }) }, 400],
    ['oversized body', '/api/game/confirmBet', { raw: JSON.stringify({ bets: { 1: 1 }, pad: 'x'.repeat(200_000) }) }, 413],
  ];
  for (const [name, path, opts, status] of cases) {
    const res = await c.call('POST', path, undefined, opts);
    assert.equal(res.status, status, name);
    assert.equal(res.body.success, false, name);
    assert.equal(typeof res.body.message, 'string', name);
  }
  assert.equal((await c.get('/api/game/last10Results/1')).status, 200, 'server still answers');
});
