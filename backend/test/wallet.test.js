import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startTestServer, addUser, loggedIn, PASSWORD } from './helpers.js';
import { UNITS_PER_RUPEE } from '../src/money.js';

let server;
before(async () => {
  server = await startTestServer({ manualClock: true });
  await addUser(server, { username: 'agent500', role: 'agent', balance: 0 });
});
after(() => server.stop());

const deposit = (username, rupees) => {
  const user = server.db.prepare('SELECT id, parent_id FROM users WHERE username = ?').get(username);
  const { lastInsertRowid } = server.db.prepare('INSERT INTO transfers (user_id, from_id, amount, created_at) VALUES (?, ?, ?, ?)')
    .run(user.id, user.parent_id, rupees * UNITS_PER_RUPEE, Date.now());
  return String(lastInsertRowid);
};

test('pending transfers are listed, accepted once, or rejected; only their receiver may decide', async () => {
  const c = await loggedIn(server, 'TA500', { balance: 100, parent: 'agent500' });
  const other = await loggedIn(server, 'TA501');
  assert.deepEqual((await c.get('/api/userBalance/getPendingWithdrawals')).body.data, []);
  const first = deposit('TA500', 1500.5);
  const second = deposit('TA500', 20);
  const pending = (await c.get('/api/userBalance/getPendingWithdrawals')).body.data;
  assert.deepEqual(pending.map((p) => [p.transactionId, p.amount]), [[first, 1500.5], [second, 20]]);

  assert.equal((await other.post(`/api/userBalance/approveTransaction/${first}`, { status: true })).status, 404);
  const twice = await Promise.all([1, 2].map(() => c.post(`/api/userBalance/approveTransaction/${first}`, { status: true })));
  assert.deepEqual(twice.map((r) => r.status).sort(), [200, 409]);
  assert.equal(twice.find((r) => r.status === 200).body.data.balance, 1600.5);
  const rejected = await c.post(`/api/userBalance/approveTransaction/${second}`, { status: false });
  assert.equal(rejected.body.data.status, 'rejected');
  assert.equal((await c.login('TA500')).body.userBalance, 1600.5);
  assert.deepEqual((await c.get('/api/userBalance/getPendingWithdrawals')).body.data, []);
  for (const [id, body] of [['abc', { status: true }], [first, { status: 'yes' }], ['99999', { status: true }]]) {
    const res = await c.post(`/api/userBalance/approveTransaction/${id}`, body);
    assert.ok(res.status >= 400 && res.status < 500 && res.body.message, `${id} ${JSON.stringify(body)}`);
  }
});

test('the parent agent is answered on the lower-case path; a retailer without one gets success false', async () => {
  const c = await loggedIn(server, 'TA502', { parent: 'agent500' });
  const res = await c.get('/api/userbalance/getParentAgent');
  assert.equal(res.body.success, true);
  assert.equal(res.body.data.role, 'agent');
  assert.equal(res.body.data.username, 'agent500');
  const orphan = await loggedIn(server, 'TA503');
  assert.equal((await orphan.get('/api/userbalance/getParentAgent')).body.success, false);
});

test('a withdrawal request checks amount, password and balance, debits at once, and answers every refusal as 200 + message', async () => {
  const c = await loggedIn(server, 'TA504', { balance: 300, parent: 'agent500' });
  const orphan = await loggedIn(server, 'TA505', { balance: 300 });
  const ask = (client, amount, password = PASSWORD) => client.post('/api/userBalance/requestWithdrawal', { amount, password });
  const cases = [
    ['wrong password', c, 10, 'nope', /Wrong password/],
    ['more than the balance', c, 300.01, PASSWORD, /Insufficient balance/],
    ['zero', c, 0, PASSWORD, /above 0/],
    ['no parent agent', orphan, 10, PASSWORD, /No parent agent/],
    ['non-numeric amount', c, 'lots', PASSWORD, /plain number/],
    ['negative amount', c, -5, PASSWORD, /plain number/],
    ['exponent text', c, '1e2', PASSWORD, /plain number/],
    ['seven decimals', c, '100.0000001', PASSWORD, /plain number/],
    ['three decimals', c, 10.005, PASSWORD, /plain number/],
    ['above the maximum', c, 100000000.01, PASSWORD, /at most 100000000/],
    ['no password', c, 10, null, /password/],
    ['accepted', c, 120.25, PASSWORD, null],
  ];
  for (const [name, client, amount, password, message] of cases) {
    const res = await ask(client, amount, password);
    assert.equal(res.status, 200, name);
    assert.equal(res.body.success, message === null, name);
    if (message) assert.match(res.body.message, message, name);
  }
  assert.equal((await c.login('TA504')).body.userBalance, 179.75);
  const log = (await c.call('GET', '/test/requests')).body.data;
  const logged = log.filter((r) => r.path === '/api/userBalance/requestWithdrawal');
  assert.ok(logged.length >= cases.length && logged.every((r) => !r.body.password || r.body.password === '[redacted]'));
  assert.ok(!JSON.stringify(log).includes(PASSWORD), 'no password in the request log');
});

test('after five wrong withdrawal passwords even the right one is refused with a message, and nothing moves', async () => {
  const c = await loggedIn(server, 'TA506', { balance: 300, parent: 'agent500' });
  const ask = (password) => c.post('/api/userBalance/requestWithdrawal', { amount: 10, password });
  for (let i = 0; i < 5; i++) assert.match((await ask('nope')).body.message, /Wrong password/);
  const blocked = await ask(PASSWORD);
  assert.deepEqual([blocked.status, blocked.body.success], [200, false]);
  assert.match(blocked.body.message, /Too many wrong passwords/);
  assert.equal((await c.login('TA506')).body.userBalance, 300);
});

test('a withdrawal sent again with its idempotency key answers as the first and debits once', async () => {
  const c = await loggedIn(server, 'TA507', { balance: 300, parent: 'agent500' });
  const ask = (amount, idempotencyKey) => c.post('/api/userBalance/requestWithdrawal', { amount, password: PASSWORD, idempotencyKey });
  const first = await ask(100, 'w-1');
  assert.equal(first.body.success, true, JSON.stringify(first.body));
  const again = await Promise.all([ask(100, 'w-1'), ask(100, 'w-1')]);
  for (const r of again) assert.deepEqual(r.body, first.body);
  const user = server.db.prepare("SELECT id FROM users WHERE username = 'TA507'").get();
  assert.equal(server.db.prepare('SELECT COUNT(*) n FROM withdrawals WHERE user_id = ?').get(user.id).n, 1);

  const other = await ask(50, 'w-1');
  assert.deepEqual([other.status, other.body.success], [200, false]);
  assert.match(other.body.message, /another withdrawal/);
  assert.match((await ask(50, 12)).body.message, /idempotencyKey/);
  assert.equal((await c.login('TA507')).body.userBalance, 200);
  for (let i = 0; i < 2; i++) assert.equal((await ask(50)).body.success, true, 'without a key every request debits');
  assert.equal((await c.login('TA507')).body.userBalance, 100);
});
