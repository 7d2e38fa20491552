import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { startTestServer, loggedIn, Client, sleep, tempDir, connectSocket, until } from './helpers.js';
import { startServer } from '../src/server.js';

let server;
before(async () => { server = await startTestServer({ tickMs: 20 }); });
after(() => server.stop());

test('the fail hook answers the next matching requests as told, then lets them through', async () => {
  const c = await loggedIn(server, 'TA700');
  const body = { success: false, message: 'try later' };
  const res = await c.post('/test/fail', { method: 'get', path: '/api/game/last10Results/1', status: 503, body, count: 2 });
  assert.equal(res.status, 200);
  const answers = [];
  for (let i = 0; i < 3; i++) answers.push(await c.get('/api/game/last10Results/1'));
  assert.deepEqual(answers.map((a) => a.status), [503, 503, 200]);
  assert.deepEqual(answers[0].body, body);
  assert.equal((await c.get('/api/game/last10Results/2')).status, 200, 'other paths are untouched');
  assert.equal((await c.post('/test/fail', { path: 5 })).status, 400);
});

test('a delayed failure answers only after its delay', async () => {
  const c = await loggedIn(server, 'TA709');
  await c.post('/test/fail', { method: 'GET', path: '/api/game/last10Results/2', status: 502, body: null, delayMs: 300 });
  const started = Date.now();
  const res = await c.get('/api/game/last10Results/2');
  assert.equal(res.status, 502);
  assert.ok(Date.now() - started >= 290, 'answered before its delay');
  assert.equal((await c.post('/test/fail', { path: '/x', delayMs: -1 })).status, 400);
});

test('the drop-reply hook lets the route commit and closes the connection instead of answering', async () => {
  const c = await loggedIn(server, 'TA702');
  // Paused where tickets are taken.
  while ((await c.post('/test/pause-rounds', {})).body.data.countdown < 15) {
    await c.post('/test/resume-rounds', {});
    await sleep(100);
  }
  try {
    assert.equal((await c.post('/test/drop-reply', { path: '/api/game/confirmBet' })).status, 200);
    await assert.rejects(c.post('/api/game/confirmBet', { bets: { 1: 5 }, gameId: 1 }));
    const user = server.db.prepare("SELECT id, balance FROM users WHERE username = 'TA702'").get();
    assert.equal(server.db.prepare('SELECT COUNT(*) n FROM tickets WHERE user_id = ?').get(user.id).n, 1);
    assert.equal((await c.post('/api/game/confirmBet', { bets: { 1: 5 }, gameId: 1 })).status, 200, 'once only');
    assert.equal((await c.post('/test/drop-reply', { path: '/x', exit: 'yes' })).status, 400);
  } finally {
    await c.post('/test/resume-rounds', {});
  }
});

test('the request log keeps method, path, query and body in order', async () => {
  const c = await loggedIn(server, 'TA701');
  await c.get('/api/game/getGameDrawTimeAndDate/4?x=1');
  await c.post('/api/game/confirmBet', { bets: { 1: 5 }, gameId: 99 });
  const log = (await c.get('/test/requests')).body.data;
  const tail = log.slice(-2);
  assert.deepEqual(tail.map((r) => [r.method, r.path, r.query]), [
    ['GET', '/api/game/getGameDrawTimeAndDate/4', { x: '1' }], ['POST', '/api/game/confirmBet', {}],
  ]);
  assert.deepEqual(tail[1].body, { bets: { 1: 5 }, gameId: 99 });
  assert.ok(log.some((r) => r.path === '/api/auth/login' && r.body.password === '[redacted]'));
});

test('pause and resume stop and restart the round clock', async () => {
  const c = new Client(server);
  const paused = (await c.post('/test/pause-rounds', {})).body.data.countdown;
  await sleep(120);
  assert.equal(server.clock.countdown, paused);
  await c.post('/test/resume-rounds', {});
  await sleep(120);
  assert.notEqual(server.clock.countdown, paused);
});

test('the tick hook steps a paused clock through a draw, sending every count, and the clock stays paused', async () => {
  const c = new Client(server);
  try {
    let count = (await c.post('/test/pause-rounds', {})).body.data.countdown;
    if (count > 59) count = (await c.post('/test/tick-rounds', {})).body.data.countdown;
    const round = server.clock.roundNo;
    const sent = (await c.get('/test/countdowns')).body.data.length;
    const stepped = await c.post('/test/tick-rounds', { count });
    assert.equal(stepped.status, 200);
    assert.equal(stepped.body.data.countdown, 60, 'drawn and waiting for the next round');
    assert.equal(server.clock.roundNo, round + 1);
    const counts = (await c.get('/test/countdowns')).body.data.slice(sent).map((e) => e.countdown);
    assert.deepEqual(counts, Array.from({ length: count }, (_, i) => count - 1 - i));
    assert.equal((await c.post('/test/tick-rounds', { count: 2 })).body.data.countdown, 58);
    await sleep(100);
    assert.equal(server.clock.countdown, 58, 'still paused');
    for (const bad of [0, -1, 1.5, '2', 121]) assert.equal((await c.post('/test/tick-rounds', { count: bad })).status, 400, String(bad));
  } finally {
    await c.post('/test/resume-rounds', {});
  }
});

test('without --test-hooks there are no hooks', async () => {
  const dir = tempDir();
  const plain = await startServer({ port: 0, db: path.join(dir, 'db.sqlite'), tlsDir: server.dir + '/tls', tickMs: 1000 });
  try {
    const c = new Client({ ...server, origin: plain.origin });
    for (const p of ['/test/events', '/test/requests', '/test/sockets']) assert.equal((await c.get(p)).status, 404, p);
    for (const p of ['/test/expire-tokens', '/test/tick-rounds']) assert.equal((await c.post(p, {})).status, 404, p);
  } finally {
    await plain.close();
  }
});

test('the live database connection runs WAL with synchronous FULL, so a commit survives a power cut', async () => {
  const c = new Client(server);
  assert.deepEqual((await c.get('/test/storage')).body.data, { journalMode: 'wal', synchronous: 'full' });
  assert.equal(server.db.pragma('synchronous', { simple: true }), 2);
});

test('the alter-reply hook lets the route commit, then answers late or with another status', async () => {
  const s = await startTestServer({ manualClock: true });
  try {
    s.tickTo(30);
    const c = await loggedIn(s, 'TA703');
    const user = () => s.db.prepare("SELECT id, balance FROM users WHERE username = 'TA703'").get();
    const stored = () => s.db.prepare('SELECT COUNT(*) n FROM tickets WHERE user_id = ?').get(user().id).n;
    const before = user().balance;
    const body = { success: false, message: 'Bad gateway' };
    assert.equal((await c.post('/test/alter-reply', { path: '/api/game/confirmBet', status: 502, body })).status, 200);
    const failed = await c.post('/api/game/confirmBet', { bets: { 1: 5 }, gameId: 1 });
    assert.deepEqual([failed.status, failed.body], [502, body]);
    assert.equal(stored(), 1, 'committed before the fault');
    assert.ok(user().balance < before, 'the stake was taken');

    await c.post('/test/alter-reply', { path: '/api/game/confirmBet', delayMs: 300 });
    const started = Date.now();
    const late = await c.post('/api/game/confirmBet', { bets: { 2: 5 }, gameId: 1 });
    assert.equal(late.status, 200);
    assert.equal(late.body.success, true);
    assert.ok(Date.now() - started >= 290, 'answered before its delay');
    assert.equal(stored(), 2);
    assert.equal((await c.post('/test/alter-reply', { path: '/x', status: 7 })).status, 400);
  } finally {
    await s.stop();
  }
});

test('the hold-winner hook keeps a draw\'s winning number back until released', async () => {
  const s = await startTestServer({ manualClock: true });
  const socket = await connectSocket(s);
  try {
    const c = await loggedIn(s, 'TA704');
    const seen = [];
    socket.on('winningNumber_SD1', (p) => seen.push(p.winningNumber));
    socket.on('countdown', (p) => seen.push(`c${p.countdown}`));
    await c.post('/test/next-winner', { gameId: 1, winningNumber: 7 });
    assert.equal((await c.post('/test/hold-winner', { gameId: 1 })).status, 200);
    s.tickTo(0);
    await until(() => seen.includes('c0'));
    assert.ok(!seen.includes(7), 'sent while held');
    assert.deepEqual((await c.post('/test/release-winner', { gameId: 1 })).body.data, { released: true });
    await until(() => seen.includes(7));
    assert.ok(seen.indexOf(7) > seen.indexOf('c0'), 'after the 0');
    assert.equal((await c.post('/test/hold-winner', { gameId: 99 })).status, 400);
    // clear-hooks forgets what is left: a rule not used yet no longer answers.
    await c.post('/test/fail', { method: 'GET', path: '/api/game/last10Results/1', status: 503 });
    await c.post('/test/clear-hooks', {});
    assert.equal((await c.get('/api/game/last10Results/1')).status, 200);
  } finally {
    socket.close();
    await s.stop();
  }
});
