// Operator commands: node src/admin.js --db PATH COMMAND [--options]
import { parseArgs } from 'node:util';
import { openDb } from './db.js';
import { createUser, findUser, ROLES } from './users.js';
import { parseAmount, toRupees } from './money.js';
import { DEFAULTS } from './server.js';

const USAGE = `usage: node src/admin.js [--db PATH] COMMAND
  create-user --username U --password P --role ${ROLES.join('|')} [--balance N] [--parent AGENT]
  create-deposit --username U --amount N
  balance --username U
  tickets --username U`;

function amount(text, name) {
  const units = text === undefined ? 0 : parseAmount(text);
  if (units === null) throw new Error(`--${name} must be a non-negative amount with at most 7 decimals`);
  return units;
}

function needUser(db, username) {
  if (!username) throw new Error('--username is required');
  const user = findUser(db, username);
  if (!user) throw new Error(`no user ${username}`);
  return user;
}

const commands = {
  async 'create-user'(db, v) {
    const user = await createUser(db, {
      username: v.username, password: v.password, role: v.role,
      balanceUnits: amount(v.balance, 'balance'), parent: v.parent ?? null,
    });
    return { userId: user.id, username: user.username, role: user.role, balance: toRupees(user.balance) };
  },
  'create-deposit'(db, v) {
    const user = needUser(db, v.username);
    const units = amount(v.amount, 'amount');
    if (units <= 0) throw new Error('--amount must be above 0');
    const { lastInsertRowid } = db.prepare('INSERT INTO transfers (user_id, from_id, amount, created_at) VALUES (?, ?, ?, ?)')
      .run(user.id, user.parent_id, units, Date.now());
    return { transactionId: String(lastInsertRowid), username: user.username, amount: toRupees(units), status: 'pending' };
  },
  balance(db, v) {
    const user = needUser(db, v.username);
    const ledger = db.prepare('SELECT COALESCE(SUM(amount), 0) AS s FROM ledger WHERE user_id = ?').get(user.id).s;
    return { username: user.username, balance: toRupees(user.balance), ledger: toRupees(ledger) };
  },
  tickets(db, v) {
    const user = needUser(db, v.username);
    return db.prepare(
      `SELECT t.id, t.game_id, t.stake, t.win, t.claimed_at, t.created_at, r.winner, r.x_value
       FROM tickets t JOIN rounds r ON r.id = t.round_id WHERE t.user_id = ? ORDER BY t.id`,
    ).all(user.id).map((t) => ({
      ticketId: String(t.id), gameId: t.game_id, stake: toRupees(t.stake),
      win: t.win === null ? null : toRupees(t.win), winner: t.winner, xValue: t.x_value,
      claimed: t.claimed_at !== null, createdAt: new Date(t.created_at).toISOString(),
    }));
  },
};

async function main(argv) {
  const { values, positionals } = parseArgs({
    args: argv,
    allowPositionals: true,
    options: {
      db: { type: 'string' }, username: { type: 'string' }, password: { type: 'string' }, role: { type: 'string' },
      balance: { type: 'string' }, parent: { type: 'string' }, amount: { type: 'string' },
    },
  });
  const command = commands[positionals[0]];
  if (!command || positionals.length !== 1) throw new Error(USAGE);
  const db = openDb(values.db ?? DEFAULTS.db);
  try {
    return await command(db, values);
  } finally {
    db.close();
  }
}

try {
  console.log(JSON.stringify(await main(process.argv.slice(2)), null, 2));
} catch (err) {
  console.error(`admin: ${err.message}`);
  process.exit(1);
}
