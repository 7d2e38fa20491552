import express from 'express';
import { ok, fail } from '../reply.js';
import { parseCashAmount, toRupees } from '../money.js';
import { moveMoney, MoneyError } from '../db.js';
import { userById } from '../users.js';
import { verifyPassword } from '../passwords.js';
import { readRequestKey } from '../requestkey.js';

export function balanceRoutes({ db, passwordLimiter }) {
  const r = express.Router();

  // Transfers to the retailer that wait for acceptance (shown as a deposit notice).
  r.get('/getPendingWithdrawals', (req, res) => {
    const rows = db.prepare("SELECT id, amount, from_id, created_at FROM transfers WHERE user_id = ? AND status = 'pending' ORDER BY id")
      .all(req.user.id);
    ok(res, rows.map((t) => ({
      transactionId: String(t.id),
      amount: toRupees(t.amount),
      from: t.from_id ? userById(db, t.from_id)?.username ?? null : null,
      createdAt: new Date(t.created_at).toISOString(),
    })));
  });

  r.get('/getParentAgent', (req, res) => {
    const parent = req.user.parent_id ? userById(db, req.user.parent_id) : null;
    if (!parent) return res.json({ success: false, message: 'No parent agent' });
    ok(res, { role: parent.role, username: parent.username, userId: parent.id });
  });

  // Every refusal is 200 with success false and a message, so that the terminal shows the reason.
  r.post('/requestWithdrawal', async (req, res) => {
    const refuse = (message) => res.json({ success: false, message });
    const { amount, password } = req.body;
    const { units, error } = parseCashAmount(amount);
    if (error) return refuse(error);
    const requestKey = readRequestKey(req.body);
    if (requestKey.error) return refuse(requestKey.error);
    if (typeof password !== 'string' || password.length === 0 || password.length > 1024) return refuse('Enter your password');
    const key = req.user.username.toLowerCase();
    if (passwordLimiter.blocked(key)) return refuse('Too many wrong passwords; try again later');
    if (!(await verifyPassword(password, req.user.pass_hash))) {
      passwordLimiter.fail(key);
      return refuse('Wrong password');
    }
    passwordLimiter.reset(key);
    if (!req.user.parent_id) return refuse('No parent agent to send the request to');
    try {
      const balance = db.transaction(() => {
        if (requestKey.key !== null) {
          // Sent again: the first request's withdrawal stands, nothing more is debited.
          const first = db.prepare('SELECT amount FROM withdrawals WHERE user_id = ? AND request_key = ?')
            .get(req.user.id, requestKey.key);
          if (first && first.amount !== units) return null;
          if (first) return userById(db, req.user.id).balance;
        }
        const now = Date.now();
        const { lastInsertRowid } = db.prepare(
          'INSERT INTO withdrawals (user_id, to_id, amount, created_at, request_key) VALUES (?, ?, ?, ?, ?)',
        ).run(req.user.id, req.user.parent_id, units, now, requestKey.key);
        return moveMoney(db, req.user.id, 'withdrawal', -units, Number(lastInsertRowid), now);
      })();
      if (balance === null) return refuse('This idempotency key belongs to another withdrawal');
      ok(res, { balance: toRupees(balance), amount: toRupees(units) }, 'Withdrawal requested');
    } catch (err) {
      if (err instanceof MoneyError) return refuse('Insufficient balance');
      throw err;
    }
  });

  r.post('/approveTransaction/:id', (req, res) => {
    if (!/^\d{1,15}$/.test(req.params.id)) return fail(res, 400, 'Unknown transaction');
    const { status } = req.body;
    if (typeof status !== 'boolean') return fail(res, 400, '"status" must be true or false');
    const result = db.transaction(() => {
      const t = db.prepare('SELECT * FROM transfers WHERE id = ? AND user_id = ?').get(Number(req.params.id), req.user.id);
      if (!t) return { status: 404, message: 'Unknown transaction' };
      if (t.status !== 'pending') return { status: 409, message: 'The transaction is no longer pending' };
      const now = Date.now();
      db.prepare('UPDATE transfers SET status = ?, decided_at = ? WHERE id = ?').run(status ? 'accepted' : 'rejected', now, t.id);
      const balance = status ? moveMoney(db, req.user.id, 'transfer', t.amount, t.id, now) : userById(db, req.user.id).balance;
      return { balance, accepted: status };
    })();
    if (result.status) return fail(res, result.status, result.message);
    ok(res, { balance: toRupees(result.balance), status: result.accepted ? 'accepted' : 'rejected' },
      result.accepted ? 'Transaction accepted' : 'Transaction rejected');
  });

  return r;
}
