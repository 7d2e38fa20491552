import { hashPassword } from './passwords.js';
import { moveMoney } from './db.js';

export const ROLES = ['retailer', 'agent', 'distributor', 'admin'];

export function findUser(db, username) {
  return db.prepare('SELECT * FROM users WHERE username = ?').get(username) ?? null;
}

export function userById(db, id) {
  return db.prepare('SELECT * FROM users WHERE id = ?').get(id) ?? null;
}

export async function createUser(db, { username, password, role, balanceUnits = 0, parent = null }) {
  if (typeof username !== 'string' || !/^[A-Za-z0-9_.-]{1,64}$/.test(username)) throw new Error('invalid username');
  if (typeof password !== 'string' || password.length < 1) throw new Error('a password is required');
  if (!ROLES.includes(role)) throw new Error(`role must be one of ${ROLES.join(', ')}`);
  const passHash = await hashPassword(password);
  return db.transaction(() => {
    if (findUser(db, username)) throw new Error(`user ${username} already exists`);
    let parentId = null;
    if (parent !== null) {
      const p = findUser(db, parent);
      if (!p) throw new Error(`parent ${parent} does not exist`);
      parentId = p.id;
    }
    const now = Date.now();
    const { lastInsertRowid } = db.prepare(
      'INSERT INTO users (username, pass_hash, role, parent_id, balance, created_at) VALUES (?, ?, ?, ?, 0, ?)',
    ).run(username, passHash, role, parentId, now);
    const id = Number(lastInsertRowid);
    if (balanceUnits > 0) moveMoney(db, id, 'opening', balanceUnits, null, now);
    return userById(db, id);
  })();
}
