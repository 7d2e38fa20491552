import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startTestServer, loggedIn, connectSocket, nextEvent, sleep, until, Client } from './helpers.js';

let server;
let hooks;
before(async () => {
  server = await startTestServer({ tickMs: 20 });
  hooks = new Client(server);
});
after(() => server.stop());

const hook = async (path, body) => (await hooks.call(body ? 'POST' : 'GET', `/test/${path}`, body)).body.data;

test('countdown runs 59 to 0 for everyone, as integers or numeric texts, results before the 0', async () => {
  const s = await connectSocket(server);
  const seen = [];
  s.on('countdown', (p) => seen.push(['countdown', p]));
  s.on('winningNumber_SD1', () => seen.push(['winner']));
  await until(() => seen.filter(([e, p]) => e === 'countdown' && Number(p.countdown) === 59).length >= 2, 20_000);
  s.close();
  const counts = seen.filter(([e]) => e === 'countdown').map(([, p]) => p);
  for (const p of counts) {
    assert.deepEqual(Object.keys(p), ['countdown']);
    assert.ok(Number.isInteger(p.countdown) || /^\d+$/.test(p.countdown), JSON.stringify(p));
  }
  assert.ok(counts.some((p) => typeof p.countdown === 'string') && counts.some((p) => typeof p.countdown === 'number'));
  const values = counts.map((p) => Number(p.countdown));
  const start = values.indexOf(59);
  assert.deepEqual(values.slice(start, start + 61), [...Array.from({ length: 60 }, (_, i) => 59 - i), 59]);
  const zero = seen.findIndex(([e, p]) => e === 'countdown' && Number(p.countdown) === 0);
  assert.equal(seen[zero - 1][0], 'winner', 'the winning number comes just before countdown 0');
});

test('winning-number events carry each game\'s payload; Game4 keeps "00" as text', async () => {
  const s = await connectSocket(server);
  const cases = [
    [1, 'winningNumber_SD1', 7, 3, 7],
    [2, 'winningNumber_SD2', 0, 4, 0],
    [4, 'winningNumber_Single0', 36, 1, 36],
    [6, 'winningNumber_Double0', '00', 1, '00'],
  ];
  for (const [gameId, , winningNumber, xValue] of cases) await hook('next-winner', { gameId, winningNumber, xValue });
  const payloads = await Promise.all(cases.map(([, event]) => nextEvent(s, event, 15_000)));
  s.close();
  cases.forEach(([gameId, , , xValue, expected], i) => {
    assert.equal(payloads[i].winningNumber, expected, `game ${gameId}`);
    assert.equal(payloads[i].xValue, xValue);
  });
  const bad = await hooks.post('/test/next-winner', { gameId: 1, winningNumber: 10, xValue: 1 });
  assert.equal(bad.status, 400);
});

test('token from auth data or Cookie header; a socket without a valid one gets a single error 401', async (t) => {
  // A server of its own: no earlier socket has been refused here, and the repeat window is long enough
  // that a busy machine cannot let it lapse between two connections.
  const server = await startTestServer({ tickMs: 20, socketErrorRepeatMs: 600_000 });
  t.after(() => server.stop());
  const hooks = new Client(server);
  const hook = async (path) => (await hooks.get(`/test/${path}`)).body.data;
  const user = await loggedIn(server, 'TA200');
  const errors = new Map();
  const open = async (name, opts) => {
    const s = await connectSocket(server, opts);
    errors.set(name, []);
    s.on('error', (p) => errors.get(name).push(p));
    return s;
  };
  const sockets = {
    auth: await open('auth', { token: user.token }),
    cookie: await open('cookie', { cookie: user.token }),
    none: await open('none', {}),
    forged: await open('forged', { token: 'not-a-token', cookie: 'not-a-token' }),
  };
  await sleep(200);
  assert.deepEqual(errors.get('auth'), []);
  assert.deepEqual(errors.get('cookie'), []);
  assert.deepEqual(errors.get('none'), [{ statusCode: 401, message: 'Unauthorized' }]);
  assert.equal(errors.get('forged').length, 1);

  const list = await hook('sockets');
  const row = (s) => list.find((r) => r.socketId === s.id);
  assert.deepEqual(row(sockets.auth).auth, { present: true, valid: true });
  assert.deepEqual(row(sockets.cookie).cookie, { present: true, valid: true });
  assert.deepEqual(row(sockets.none).auth, { present: false, valid: false });
  assert.deepEqual(row(sockets.forged).cookie, { present: true, valid: false });
  assert.ok(!JSON.stringify(list).includes(user.token), 'tokens are never listed');

  // The same refused token coming straight back is not answered again.
  const again = await open('again', { token: 'not-a-token', cookie: 'not-a-token' });
  await sleep(150);
  assert.deepEqual(errors.get('again'), []);

  // Countdown reaches refused sockets too.
  assert.ok(Number.isInteger(Number((await nextEvent(sockets.none, 'countdown')).countdown)));
  for (const s of [...Object.values(sockets), again]) s.close();
});

test('liveDataForBet counts only from valid sockets; socketChanged binds only the token\'s own user', async () => {
  const user = await loggedIn(server, 'TA201');
  const userId = (await user.login('TA201')).body.userId;
  const good = await connectSocket(server, { token: user.token });
  const bad = await connectSocket(server, { token: 'nope' });
  const bet = { gameId: 1, userId, bets: { 7: 10 }, type: 'add' };
  good.emit('socketChanged', { userId: userId + 1, newSocket: good.id });
  good.emit('socketChanged', { userId, newSocket: good.id });
  good.emit('liveDataForBet', bet);
  good.emit('liveDataForBet', { ...bet, bets: { 12: 10 } });
  bad.emit('socketChanged', { userId, newSocket: bad.id });
  bad.emit('liveDataForBet', bet);
  const events = await until(async () => {
    const all = (await hook('events')).filter((e) => e.socketId === good.id || e.socketId === bad.id);
    return all.length === 6 && all;
  });
  assert.deepEqual(events.map((e) => [e.event, e.socketId === good.id ? 'good' : 'bad', e.accepted]), [
    ['socketChanged', 'good', false], ['socketChanged', 'good', true],
    ['liveDataForBet', 'good', true], ['liveDataForBet', 'good', false],
    ['socketChanged', 'bad', false], ['liveDataForBet', 'bad', false],
  ]);
  assert.deepEqual(events[2].payload, bet);
  assert.ok(events.every((e) => typeof e.time === 'string'));
  const list = await hook('sockets');
  assert.equal(list.find((r) => r.socketId === good.id).boundUser, userId);
  assert.equal(list.find((r) => r.socketId === bad.id).boundUser, null);
  good.close();
  bad.close();
});

test('an access token that expires during a connection gets one error 401 on its next live bet', async () => {
  const user = await loggedIn(server, 'TA202');
  const s = await connectSocket(server, { token: user.token });
  const errors = [];
  s.on('error', (p) => errors.push(p));
  await hook('expire-tokens', {});
  s.emit('liveDataForBet', { gameId: 2, userId: 1, bets: { 1: 10 }, type: 'add' });
  s.emit('liveDataForBet', { gameId: 2, userId: 1, bets: { 1: 10 }, type: 'add' });
  await until(() => errors.length === 1);
  await sleep(100);
  assert.deepEqual(errors, [{ statusCode: 401, message: 'Unauthorized' }]);
  s.close();
});

test('the socket-error hook reaches every socket', async () => {
  const a = await connectSocket(server);
  const b = await connectSocket(server);
  const got = Promise.all([a, b].map((s) => new Promise((resolve) => s.on('error', (p) => p.statusCode === 503 && resolve(p)))));
  await hook('socket-error', { statusCode: 503 });
  assert.deepEqual(await got, [{ statusCode: 503 }, { statusCode: 503 }]);
  a.close();
  b.close();
});
