import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startTestServer, addUser, Client, loggedIn, PASSWORD } from './helpers.js';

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

test('refresh rotates both cookies; an expired access token is renewed by it; a spent refresh token is refused', async () => {
  const c = await loggedIn(server, 'TA104');
  const oldAccess = c.token;
  const oldRefresh = c.cookies.get('refreshToken');
  assert.equal((await c.post('/api/test/expire-tokens'.replace('/api', ''))).status, 200);
  assert.equal((await c.get('/api/game/last10Results/1')).status, 401);
  const res = await c.post('/api/auth/refresh-token');
  assert.equal(res.status, 200);
  assert.equal(res.body.success, true);
  assert.notEqual(c.token, oldAccess);
  assert.notEqual(c.cookies.get('refreshToken'), oldRefresh);
  assert.equal((await c.get('/api/game/last10Results/1')).status, 200);

  const replay = new Client(server);
  replay.cookies.set('refreshToken', oldRefresh);
  const again = await replay.post('/api/auth/refresh-token');
  assert.equal(again.status, 401);
  assert.equal(again.setCookies.length, 0);
  assert.equal((await new Client(server).post('/api/auth/refresh-token')).status, 401);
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
