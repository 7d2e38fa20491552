import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startTestServer, loggedIn, PASSWORD } from './helpers.js';
import { parseAmount, formatUnits, UNITS_PER_RUPEE } from '../src/money.js';
import { GAMES, outcomes, settle } from '../src/games.js';

test('amounts parse to exact units and format back', () => {
  const cases = [
    [10, 10 * UNITS_PER_RUPEE], ['10', 10 * UNITS_PER_RUPEE], [3.3333334, 33333334], [0.0000001, 1],
    ['1500.50', 15005000000], [0, 0], [1e-8, null], [-1, null], ['1e3', null], ['', null], [null, null],
    [NaN, null], [Infinity, null], ['12.', null], [1e12, null],
  ];
  for (const [input, expected] of cases) assert.equal(parseAmount(input), expected, String(input));
  for (const [units, text] of [[15005000000, '1500.5'], [33333334, '3.3333334'], [-5, '-0.0000005'], [0, '0']]) {
    assert.equal(formatUnits(units), text);
  }
});

// Exact expectation over every outcome of a draw, for one unit staked on every number.
function returnToPlayer(game) {
  const bets = Object.fromEntries(game.numbers.map((n) => [n, 1]));
  const all = outcomes(game);
  const den = all[0].den;
  assert.ok(all.every((o) => o.den === den));
  const won = all.reduce((s, o) => s + o.num * settle(game, bets, o.winner, o.xValue), 0);
  return { won, staked: den * game.numbers.length, value: won / (den * game.numbers.length) };
}

test('each game returns less than the stake: the exact return to player', () => {
  const expected = { 1: 0.9792, 2: 0.9792, 4: 36 / 37, 6: 36 / 38 };
  for (const game of GAMES.values()) {
    const { won, staked, value } = returnToPlayer(game);
    assert.ok(won < staked, `${game.name} pays back less than it takes`);
    assert.ok(Math.abs(value - expected[game.id]) < 1e-6, `${game.name}: ${value}`);
  }
  // Every outcome is counted: the probabilities add up to one.
  for (const game of GAMES.values()) {
    const total = outcomes(game).reduce((s, o) => s + o.num / o.den, 0);
    assert.ok(Math.abs(total - 1) < 1e-12, game.name);
  }
});

let server;
before(async () => { server = await startTestServer({ manualClock: true }); });
after(() => server.stop());

// A small deterministic generator so that a failing session can be replayed.
function rng(seed) {
  let s = seed >>> 0;
  return () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = s;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

test('every balance equals its ledger over a randomised session of many tickets', async () => {
  const rand = rng(20240601);
  const pick = (list) => list[Math.floor(rand() * list.length)];
  const agent = await loggedIn(server, 'agent600', { role: 'agent', balance: 0 });
  assert.ok(agent);
  const players = [];
  for (const name of ['TA600', 'TA601', 'TA602']) {
    players.push({ name, client: await loggedIn(server, name, { balance: 2000, parent: 'agent600' }) });
  }
  server.tickTo(59);
  let accepted = 0;
  for (let round = 0; round < 20; round++) {
    for (const p of players) {
      for (let n = Math.floor(rand() * 4); n > 0; n--) {
        const game = pick([...GAMES.values()]);
        const bets = {};
        for (let k = 1 + Math.floor(rand() * 3); k > 0; k--) {
          const amount = game.wholeRupees ? 1 + Math.floor(rand() * 60) : Math.round(rand() * 40 * 1e7) / 1e7 + 0.1;
          bets[pick(game.numbers)] = rand() < 0.1 ? -amount : amount;
        }
        const res = await p.client.post('/api/game/confirmBet', { bets, gameId: game.id, systemId: 'x' });
        if (res.status === 200) accepted++;
      }
      if (rand() < 0.2) {
        await p.client.post('/api/userBalance/requestWithdrawal', { amount: Math.floor(rand() * 50) + 1, password: rand() < 0.8 ? PASSWORD : 'x' });
      }
    }
    if (round % 4 === 0) {
      const user = server.db.prepare('SELECT id FROM users WHERE username = ?').get(pick(players).name);
      server.db.prepare('INSERT INTO transfers (user_id, amount, created_at) VALUES (?, ?, ?)').run(user.id, 250 * UNITS_PER_RUPEE, Date.now());
    }
    server.tickTo(0);
    server.tickTo(59);
    for (const p of players) {
      for (const gameId of GAMES.keys()) {
        const check = (await p.client.get(`/api/game/checkLastBet/${gameId}`)).body;
        if (Number(check.data?.winAmount) > 0) {
          // Two claims at once: only one may pay.
          await Promise.all([1, 2].map(() => p.client.post('/api/game/claimTicket', { gameId, ticketId: check.data.ticketId })));
        }
      }
      const pending = (await p.client.get('/api/userBalance/getPendingWithdrawals')).body.data;
      for (const t of pending) await p.client.post(`/api/userBalance/approveTransaction/${t.transactionId}`, { status: rand() < 0.7 });
    }
  }
  assert.ok(accepted > 50, `a real session: ${accepted} tickets`);
  const count = (sql) => server.db.prepare(sql).get().n;
  assert.ok(count('SELECT COUNT(*) n FROM tickets WHERE claimed_at IS NOT NULL') > 0, 'some wins were paid');
  assert.ok(count('SELECT COUNT(*) n FROM withdrawals') > 0, 'some withdrawals were made');
  assert.ok(count("SELECT COUNT(*) n FROM transfers WHERE status = 'accepted'") > 0, 'some transfers were accepted');

  const sum = (sql, id) => server.db.prepare(sql).get(id).s;
  for (const p of players) {
    const user = server.db.prepare('SELECT * FROM users WHERE username = ?').get(p.name);
    const expected = 2000 * UNITS_PER_RUPEE
      + sum("SELECT COALESCE(SUM(amount), 0) s FROM transfers WHERE user_id = ? AND status = 'accepted'", user.id)
      - sum('SELECT COALESCE(SUM(amount), 0) s FROM withdrawals WHERE user_id = ?', user.id)
      - sum('SELECT COALESCE(SUM(stake), 0) s FROM tickets WHERE user_id = ?', user.id)
      + sum('SELECT COALESCE(SUM(win), 0) s FROM tickets WHERE user_id = ? AND claimed_at IS NOT NULL', user.id);
    assert.equal(user.balance, expected, p.name);
    assert.equal(sum('SELECT SUM(amount) s FROM ledger WHERE user_id = ?', user.id), user.balance, `${p.name} ledger`);
    assert.equal((await p.client.login(p.name)).body.userBalance, Number(formatUnits(expected)));
  }
});
