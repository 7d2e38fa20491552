import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startTestServer, loggedIn, Client } from './helpers.js';
import { RoundClock } from '../src/rounds.js';
import { openDb } from '../src/db.js';

let server;
let hooks;
before(async () => {
  server = await startTestServer({ manualClock: true });
  hooks = new Client(server);
  server.tickTo(59);
});
after(() => server.stop());

const bet = (c, gameId, bets) => c.post('/api/game/confirmBet', { bets, gameId, systemId: 'dev-1' });
const claim = (c, gameId, ticketId) => c.post('/api/game/claimTicket', { gameId, ticketId });
const check = async (c, gameId) => (await c.get(`/api/game/checkLastBet/${gameId}`)).body;
const balanceOf = async (c, name) => (await c.login(name)).body.userBalance;
const setWinner = (gameId, winningNumber, xValue = 1) => hooks.post('/test/next-winner', { gameId, winningNumber, xValue });
// Draws the current round and opens the next one for betting.
const draw = () => { server.tickTo(0); server.tickTo(59); };

test('an accepted ticket answers the new balance and its id, for both game families', async () => {
  const c = await loggedIn(server, 'TA300', { balance: 10000 });
  const cases = [
    [1, { 3: 50, 7: 10 }, 9940],
    [4, { 1: 3.3333334, 2: 3.3333333, 3: 3.3333333 }, 9930],
    [6, { '00': 6000 }, 3930],
    [2, { 0: '5' }, 3925],
  ];
  for (const [gameId, bets, balance] of cases) {
    const res = await bet(c, gameId, bets);
    assert.equal(res.status, 200, JSON.stringify(res.body));
    assert.equal(res.body.success, true);
    assert.equal(res.body.data.balance, balance);
    assert.match(res.body.data.ticketId, /^\d+$/);
  }
  assert.equal(await balanceOf(c, 'TA300'), 3925);
});

test('each bad ticket is refused with a message and moves no money', async () => {
  const c = await loggedIn(server, 'TA301', { balance: 6000 });
  const cases = [
    ['unknown game', 3, { 1: 10 }, 400],
    ['missing game', undefined, { 1: 10 }, 400],
    ['bets not an object', 1, [10], 400],
    ['no bets', 1, {}, 400],
    ['wheel number out of range', 1, { 10: 10 }, 400],
    ['"00" outside Game4', 4, { '00': 10 }, 400],
    ['roulette number out of range', 6, { 37: 10 }, 400],
    ['zero amount', 2, { 1: 0 }, 400],
    ['negative amount', 2, { 1: -10 }, 400],
    ['non-numeric amount', 2, { 1: 'ten' }, 400],
    ['boolean amount', 2, { 1: true }, 400],
    ['fraction on a wheel', 1, { 1: 10.5 }, 400],
    ['more than 7 decimals', 4, { 1: 0.00000001 }, 400],
    ['above 5000 on a wheel number', 1, { 1: 5001 }, 400],
    ['above 5000 on a Game3 number', 4, { 5: 5000.0000001 }, 400],
    ['more than the balance', 6, { 1: 3000, 2: 3000.5 }, 400],
  ];
  for (const [name, gameId, bets, status] of cases) {
    const res = await bet(c, gameId, bets);
    assert.equal(res.status, status, name);
    assert.equal(res.body.success, false, name);
    assert.ok(res.body.message.length > 0, name);
  }
  assert.equal(await balanceOf(c, 'TA301'), 6000);
  assert.equal((await c.get('/api/game/getReportsByGameId/6/')).body.data.length, 0);
});

test('Game4 RED 50 (18 shares of 2.7777778) is charged 50 on a balance of exactly 50 and pays 36 x its share', async () => {
  const c = await loggedIn(server, 'TA308', { balance: 50 });
  const red = [1, 3, 5, 7, 9, 12, 14, 16, 18, 19, 21, 23, 25, 27, 30, 32, 34, 36];
  const res = await bet(c, 6, Object.fromEntries(red.map((n) => [n, 2.7777778])));
  assert.equal(res.status, 200, JSON.stringify(res.body));
  assert.equal(res.body.data.betTotal, 50);
  assert.equal(res.body.data.balance, 0);
  await setWinner(6, '7');
  draw();
  const { ticketId } = res.body.data;
  assert.equal((await claim(c, 6, ticketId)).body.data.balance, 100.0000008);
  const user = server.db.prepare("SELECT id, balance FROM users WHERE username = 'TA308'").get();
  assert.equal(server.db.prepare('SELECT SUM(amount) s FROM ledger WHERE user_id = ?').get(user.id).s, user.balance);
});

test('tickets are taken down to countdown 9 and refused from 8 on', async () => {
  const c = await loggedIn(server, 'TA302');
  server.tickTo(10);
  assert.equal((await bet(c, 1, { 1: 10 })).status, 200);
  server.tickTo(9);
  assert.equal((await bet(c, 1, { 1: 10 })).status, 200, 'within one tick period after 9');
  server.tickTo(8);
  const late = await bet(c, 1, { 1: 10 });
  assert.equal(late.status, 409);
  assert.equal(late.body.message, 'Betting is closed for this draw');
  assert.equal(await balanceOf(c, 'TA302'), 980);
  draw();
  assert.equal((await bet(c, 1, { 1: 10 })).status, 200, 'open again in the next round');
});

test('at countdown 9 betting stays open for exactly one tick period, however long 10 lasted', () => {
  let now = 0;
  const clock = new RoundClock(openDb(':memory:'), { tickMs: 1000, now: () => now, onCountdown() {}, onWinner() {} });
  while (clock.countdown !== 10) clock.tick();
  now = 500_000; // the clock paused at 10: still open
  assert.equal(clock.bettingOpen(), true);
  clock.tick();
  const cases = [[999, true], [1000, false], [5000, false]];
  for (const [after, open] of cases) {
    now = 500_000 + after;
    assert.equal(clock.bettingOpen(), open, `${after} ms after 9`);
  }
  clock.tick();
  now += 1;
  assert.equal(clock.bettingOpen(), false, 'at 8');
});

test('a win is computed at the draw, waits until claimed, and is paid exactly once under concurrent claims', async () => {
  const c = await loggedIn(server, 'TA303', { balance: 1000 });
  const other = await loggedIn(server, 'TA304');
  const wheel = (await bet(c, 1, { 7: 100, 2: 50 })).body.data.ticketId;
  const single0 = (await bet(c, 4, { 1: 3.3333334, 2: 3.3333333 })).body.data.ticketId;
  const double0 = (await bet(c, 6, { '00': 10, 0: 10 })).body.data.ticketId;
  assert.equal(await balanceOf(c, 'TA303'), 823.3333333);
  assert.equal((await claim(c, 1, wheel)).status, 409, 'not drawn yet');
  await setWinner(1, 7, 3);
  await setWinner(4, 1);
  await setWinner(6, '00');
  draw();

  assert.deepEqual(await check(c, 1), { success: false, message: 'A win is waiting to be claimed', data: { winAmount: 2700, ticketId: wheel } });
  assert.equal((await check(c, 1)).data.winAmount, 2700, 'still offered until claimed');
  assert.equal((await claim(other, 1, wheel)).status, 404, 'another user cannot claim it');
  assert.equal((await claim(c, 2, wheel)).status, 404, 'wrong game');

  const before = await balanceOf(c, 'TA303');
  const replies = await Promise.all(Array.from({ length: 8 }, () => claim(c, 1, wheel)));
  const wins = replies.filter((r) => r.status === 200);
  assert.equal(wins.length, 1);
  assert.deepEqual(wins[0].body.data, { ticketId: wheel, winAmount: 2700, xValue: 3, winner: '7', balance: before + 2700 });
  assert.ok(replies.filter((r) => r.status !== 200).every((r) => r.status === 409 && r.body.success === false));
  assert.equal(await balanceOf(c, 'TA303'), before + 2700);

  assert.equal((await claim(c, 4, single0)).body.data.winAmount, 120.0000024);
  const d0 = await claim(c, 6, double0);
  assert.equal(d0.body.data.winAmount, 360);
  assert.equal(d0.body.data.winner, '00');
  assert.equal(d0.body.data.xValue, 1);
});

test('last-bet check: a loss is reported once; otherwise every game gets the same no-ticket answer', async () => {
  const c = await loggedIn(server, 'TA305');
  const tickets = {};
  for (const [gameId, key] of [[1, '1'], [2, '1'], [4, '1'], [6, '1']]) {
    tickets[gameId] = (await bet(c, gameId, { [key]: 10 })).body.data.ticketId;
    await setWinner(gameId, '2', gameId <= 2 ? 1 : 1);
  }
  const noTicket = { success: false, message: 'No open ticket', data: { winAmount: 0, ticketId: '' } };
  for (const gameId of [1, 2, 4, 6]) assert.deepEqual(await check(c, gameId), noTicket, 'nothing drawn yet');
  draw();
  for (const gameId of [1, 2, 4, 6]) {
    assert.deepEqual(await check(c, gameId),
      { success: false, message: 'The last ticket did not win', data: { winAmount: 0, ticketId: tickets[gameId] } });
    assert.deepEqual(await check(c, gameId), noTicket, 'reported once');
    assert.equal((await claim(c, gameId, tickets[gameId])).status, 409, 'a lost ticket cannot be claimed');
  }
  draw();
  for (const gameId of [1, 2, 4, 6]) assert.deepEqual(await check(c, gameId), noTicket);
});

test('reports list the day\'s tickets of one game with their bets and results', async () => {
  const c = await loggedIn(server, 'TA306');
  const first = (await bet(c, 4, { 0: 2.5, 17: 1 })).body.data.ticketId;
  await setWinner(4, 17);
  draw();
  const second = (await bet(c, 4, { 5: 1 })).body.data.ticketId;
  const today = new Date();
  const ymd = `${today.getFullYear()}-${String(today.getMonth() + 1).padStart(2, '0')}-${String(today.getDate()).padStart(2, '0')}`;
  const res = await c.get('/api/game/getReportsByGameId/4/', { fromDate: ymd, toDate: ymd });
  assert.equal(res.body.success, true);
  const [a, b] = res.body.data;
  assert.equal(res.body.data.length, 2);
  assert.deepEqual([a.ticketId, a.betTotal, a.winAmount, a.winner, a.status, a.bets], [first, 3.5, 36, '17', 'won', { 0: 2.5, 17: 1 }]);
  assert.deepEqual([b.ticketId, b.betTotal, b.winAmount, 'winner' in b, b.status], [second, 1, 0, false, 'pending']);
  assert.match(a.drawDate, /^\d{4}-\d{2}-\d{2}$/);
  assert.match(a.drawTime, /^\d{2}:\d{2}$/);
  assert.equal((await c.get('/api/game/getReportsByGameId/1/')).body.data.length, 0, 'other games are apart');
  for (const body of [{ fromDate: '2024-02-30', toDate: ymd }, { fromDate: ymd, toDate: '2000-01-01' }, { fromDate: 5 }]) {
    assert.equal((await c.get('/api/game/getReportsByGameId/4/', body)).status, 400, JSON.stringify(body));
  }
});

test('last results, draw time and x-value counts answer their shapes', async () => {
  const c = await loggedIn(server, 'TA307');
  await setWinner(6, '00');
  await setWinner(2, 3, 4);
  draw();
  for (let i = 0; i < 11; i++) draw();
  const last = (await c.get('/api/game/last10Results/6')).body.data;
  assert.equal(last.length, 10);
  for (const r of last) {
    assert.equal(typeof r.drawTime, 'string');
    assert.equal(r.xValue, 1);
    assert.equal(typeof r.winner, 'string');
  }
  const game2 = server.db.prepare("SELECT x_value FROM rounds WHERE game_id = 2 AND status = 'drawn'").all();
  const counts = (await c.get('/api/game/getXValueCountToday/2')).body.data;
  for (const x of [2, 3, 4]) {
    assert.equal(counts[`x${x}ValueCountToday`][`${x}Xcount`], game2.filter((r) => r.x_value === x).length);
  }
  assert.ok(counts.x4ValueCountToday['4Xcount'] >= 1);
  const when = (await c.get('/api/game/getGameDrawTimeAndDate/1')).body.data;
  assert.match(when.drawTime, /^\d{2}:\d{2}$/);
  assert.match(when.drawDate, /^\d{4}-\d{2}-\d{2}$/);
  assert.equal((await c.get('/api/game/last10Results/5')).status, 400);
});

test('a ticket sent again with its idempotency key answers the first reply: stored once, charged once, even after betting closed', async () => {
  const c = await loggedIn(server, 'TA309', { balance: 1000 });
  const other = await loggedIn(server, 'TA310', { balance: 1000 });
  const send = (client, key, bets = { 4: 25 }, gameId = 2) => client.post('/api/game/confirmBet', { bets, gameId, systemId: 'dev-1', idempotencyKey: key });
  const stored = (key) => server.db.prepare('SELECT id FROM tickets WHERE request_key = ?').all(key);

  const first = await send(c, 'k-1');
  assert.equal(first.status, 200, JSON.stringify(first.body));
  const again = await Promise.all([send(c, 'k-1'), send(c, 'k-1')]);
  for (const r of again) assert.deepEqual(r.body, first.body);
  server.tickTo(8);
  // The draw time is the clock's estimate of the same draw, which this test's hour-long ticks move.
  const late = (await send(c, 'k-1')).body;
  assert.deepEqual({ ...late.data, drawTime: 0 }, { ...first.body.data, drawTime: 0 }, 'a late resend still finds its ticket');
  assert.equal(stored('k-1').length, 1);
  assert.equal(await balanceOf(c, 'TA309'), 975);

  const cases = [
    ['the key of another ticket, other bets', c, 'k-1', { 4: 30 }, 2, 422],
    ['the key of another ticket, other game', c, 'k-1', { 4: 25 }, 1, 422],
    ['a key that is not a text', c, 7, { 4: 25 }, 2, 400],
    ['an empty key', c, '', { 4: 25 }, 2, 400],
    ['a key of 101 characters', c, 'k'.repeat(101), { 4: 25 }, 2, 400],
  ];
  for (const [name, client, key, bets, gameId, status] of cases) {
    const res = await send(client, key, bets, gameId);
    assert.equal(res.status, status, name);
    assert.equal(res.body.success, false, name);
  }
  assert.equal(await balanceOf(c, 'TA309'), 975, 'refusals moved nothing');

  draw();
  const own = await send(other, 'k-1');
  assert.equal(own.status, 200, 'keys are per user');
  assert.notEqual(own.body.data.ticketId, first.body.data.ticketId);
  const keyless = await Promise.all([1, 2].map(() => other.post('/api/game/confirmBet', { bets: { 4: 25 }, gameId: 2 })));
  assert.equal(new Set(keyless.map((r) => r.body.data.ticketId)).size, 2, 'without a key every send is a ticket');
  assert.equal(await balanceOf(other, 'TA310'), 925);
});
