import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import Database from 'better-sqlite3';
import { startTestServer, loggedIn, PASSWORD, tempDir } from './helpers.js';
import { parseAmount, parseCashAmount, formatUnits, ticketCharge, UNITS_PER_RUPEE } from '../src/money.js';
import { GAMES, outcomes, settle } from '../src/games.js';
import { openDb, GroupCommit, getMeta, setMeta } from '../src/db.js';
import { rng } from '../load/rng.js';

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

test('a ticket is charged the whole paisa its split stakes come within one unit per entry of, else the exact sum', () => {
  const cases = [
    // [stakes in units, charged]
    [Array(18).fill(27777778), 500000000], // Game4 RED 50: 50.0000004
    [Array(3).fill(33333333), 100000000], // 9.9999999
    [[33333334, 33333333, 33333333], 100000000], // already exact
    [[10000003, 10000000], 20000003], // 3 units off with 2 entries: exact
    [[1766666667], 1766666667], // 176.6666667 is nowhere near a paisa
    [[1, 1, 1], 3], // never rounded down to nothing
  ];
  for (const [stakes, charged] of cases) {
    const total = stakes.reduce((a, b) => a + b, 0);
    assert.equal(ticketCharge(total, stakes.length), charged, formatUnits(total));
  }
});

test('a withdrawal amount is a plain decimal of at most 2 places, above 0 and at most 100,000,000', () => {
  const R = UNITS_PER_RUPEE;
  const accepted = [[100, 100 * R], ['100', 100 * R], [120.25, 1202500000], ['0.01', R / 100], ['7.5', 75000000],
    [' 12.30 ', 123000000], [100000000, 100000000 * R], ['100000000.00', 100000000 * R]];
  for (const [input, units] of accepted) assert.deepEqual(parseCashAmount(input), { units }, JSON.stringify(input));
  const refused = [
    ['1e3', /plain number/], [1e21, /plain number/], [1e-7, /plain number/], ['100.0000001', /plain number/],
    [100.001, /plain number/], ['12.', /plain number/], ['.5', /plain number/], ['+5', /plain number/],
    [-5, /plain number/], ['lots', /plain number/], [null, /plain number/], [true, /plain number/], [NaN, /plain number/],
    ['1,000', /plain number/], [0, /above 0/], ['0.00', /above 0/], [100000000.01, /at most 100000000/],
    ['999999999', /at most 100000000/],
  ];
  for (const [input, message] of refused) {
    const { units, error } = parseCashAmount(input);
    assert.equal(units, undefined, String(input));
    assert.match(error, message, String(input));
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

test('jobs queued together commit together: a refused one undoes only itself, and none settles before the commit', async () => {
  const db = openDb(':memory:');
  const commits = new GroupCommit(db);
  const put = (key) => () => setMeta(db, key, 'x');
  const order = [];
  const jobs = [
    commits.run(put('a')).then(() => order.push('a settled')),
    commits.run(() => { put('b')(); throw new Error('refused'); }).catch((e) => order.push(e.message)),
    commits.run(() => { put('c')(); order.push('c ran'); return db.inTransaction; }),
  ];
  const [, , inTransaction] = await Promise.all(jobs);
  assert.equal(inTransaction, true);
  assert.deepEqual(order, ['c ran', 'a settled', 'refused']);
  assert.deepEqual(['a', 'b', 'c'].map((k) => getMeta(db, k)), ['x', null, 'x']);
  assert.equal(db.inTransaction, false);
});

test('a database made before idempotency keys gets their columns and unique indexes when opened', () => {
  const file = path.join(tempDir(), 'old.sqlite');
  const old = new Database(file);
  old.exec(`CREATE TABLE tickets (id INTEGER PRIMARY KEY, user_id INTEGER NOT NULL, game_id INTEGER NOT NULL,
    round_id INTEGER NOT NULL, bets TEXT NOT NULL, stake INTEGER NOT NULL, win INTEGER, claimed_at INTEGER,
    loss_reported INTEGER NOT NULL DEFAULT 0, system_id TEXT, created_at INTEGER NOT NULL);
    CREATE TABLE withdrawals (id INTEGER PRIMARY KEY, user_id INTEGER NOT NULL, to_id INTEGER NOT NULL,
    amount INTEGER NOT NULL, status TEXT NOT NULL DEFAULT 'requested', created_at INTEGER NOT NULL);
    INSERT INTO tickets (user_id, game_id, round_id, bets, stake, created_at) VALUES (1, 1, 1, '{}', 10, 0);`);
  old.close();
  const db = openDb(file);
  const insert = db.prepare("INSERT INTO tickets (user_id, game_id, round_id, bets, stake, created_at, request_key) VALUES (?, 1, 1, '{}', 10, 0, ?)");
  insert.run(1, 'k');
  insert.run(2, 'k');
  insert.run(1, null);
  assert.throws(() => insert.run(1, 'k'), /UNIQUE/);
  db.prepare("INSERT INTO withdrawals (user_id, to_id, amount, created_at, request_key) VALUES (1, 2, 5, 0, 'k')").run();
  assert.throws(() => db.prepare("INSERT INTO withdrawals (user_id, to_id, amount, created_at, request_key) VALUES (1, 2, 5, 0, 'k')").run(), /UNIQUE/);
  assert.equal(db.prepare('SELECT COUNT(*) n FROM tickets').get().n, 4);
  db.close();
});
