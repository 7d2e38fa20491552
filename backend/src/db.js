import Database from 'better-sqlite3';
import fs from 'node:fs';
import path from 'node:path';

const SCHEMA = `
CREATE TABLE IF NOT EXISTS users (
  id INTEGER PRIMARY KEY,
  username TEXT NOT NULL UNIQUE,
  pass_hash TEXT NOT NULL,
  role TEXT NOT NULL,
  parent_id INTEGER REFERENCES users(id),
  balance INTEGER NOT NULL DEFAULT 0 CHECK (balance >= 0),
  created_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS ledger (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id),
  kind TEXT NOT NULL,
  amount INTEGER NOT NULL,
  ref_id INTEGER,
  created_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS ledger_user ON ledger(user_id);
CREATE TABLE IF NOT EXISTS tokens (
  hash TEXT PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id),
  kind TEXT NOT NULL,
  expires_at INTEGER NOT NULL,
  revoked INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS rounds (
  id INTEGER PRIMARY KEY,
  game_id INTEGER NOT NULL,
  round_no INTEGER NOT NULL,
  status TEXT NOT NULL DEFAULT 'open',
  winner TEXT,
  x_value INTEGER,
  drawn_at INTEGER,
  UNIQUE (game_id, round_no)
);
CREATE INDEX IF NOT EXISTS rounds_drawn ON rounds(game_id, status, round_no);
CREATE TABLE IF NOT EXISTS tickets (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id),
  game_id INTEGER NOT NULL,
  round_id INTEGER NOT NULL REFERENCES rounds(id),
  bets TEXT NOT NULL,
  stake INTEGER NOT NULL,
  win INTEGER,
  claimed_at INTEGER,
  loss_reported INTEGER NOT NULL DEFAULT 0,
  system_id TEXT,
  created_at INTEGER NOT NULL,
  request_key TEXT
);
CREATE INDEX IF NOT EXISTS tickets_user_game ON tickets(user_id, game_id, id);
CREATE INDEX IF NOT EXISTS tickets_round ON tickets(round_id);
CREATE TABLE IF NOT EXISTS transfers (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id),
  from_id INTEGER REFERENCES users(id),
  amount INTEGER NOT NULL CHECK (amount > 0),
  status TEXT NOT NULL DEFAULT 'pending',
  created_at INTEGER NOT NULL,
  decided_at INTEGER
);
CREATE TABLE IF NOT EXISTS withdrawals (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id),
  to_id INTEGER NOT NULL REFERENCES users(id),
  amount INTEGER NOT NULL CHECK (amount > 0),
  status TEXT NOT NULL DEFAULT 'requested',
  created_at INTEGER NOT NULL,
  request_key TEXT
);
CREATE TABLE IF NOT EXISTS meta (
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
`;

export function openDb(file) {
  if (file !== ':memory:') fs.mkdirSync(path.dirname(path.resolve(file)), { recursive: true });
  // Wait for the server or the admin tool holding the file before anything else touches it.
  const db = new Database(file, { timeout: 5000 });
  db.pragma('busy_timeout = 5000');
  db.pragma('journal_mode = WAL');
  // In WAL mode NORMAL may lose the last commits (tickets, payouts) on a power cut; FULL syncs each one.
  db.pragma('synchronous = FULL');
  db.pragma('foreign_keys = ON');
  // Every transaction takes the write lock up front (BEGIN IMMEDIATE): a deferred one that reads and
  // then writes fails at once with SQLITE_BUSY when the server and the admin tool write together,
  // instead of waiting for the busy timeout.
  const deferred = db.transaction.bind(db);
  db.transaction = (fn) => deferred(fn).immediate;
  // Every statement here is a fixed text; compile each once instead of on every request.
  const compile = db.prepare.bind(db);
  const statements = new Map();
  db.prepare = (sql) => {
    let st = statements.get(sql);
    if (!st) statements.set(sql, st = compile(sql));
    return st;
  };
  db.exec(SCHEMA);
  addRequestKeys(db);
  return db;
}

// The client's idempotency key of a ticket or withdrawal, unique per user: a resent request finds the
// first one's row instead of moving money again. Databases made before the column get it here.
function addRequestKeys(db) {
  for (const table of ['tickets', 'withdrawals']) {
    if (!db.pragma(`table_info(${table})`).some((c) => c.name === 'request_key')) {
      db.exec(`ALTER TABLE ${table} ADD COLUMN request_key TEXT`);
    }
    db.exec(`CREATE UNIQUE INDEX IF NOT EXISTS ${table}_request_key ON ${table}(user_id, request_key)
             WHERE request_key IS NOT NULL`);
  }
}

// The durability settings of a live connection, as SQLite reports them.
export function storageSettings(db) {
  const names = ['off', 'normal', 'full', 'extra'];
  return {
    journalMode: db.pragma('journal_mode', { simple: true }),
    synchronous: names[db.pragma('synchronous', { simple: true })] ?? 'unknown',
  };
}

export function getMeta(db, key) {
  return db.prepare('SELECT value FROM meta WHERE key = ?').get(key)?.value ?? null;
}

export function setMeta(db, key, value) {
  db.prepare('INSERT INTO meta (key, value) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value')
    .run(key, String(value));
}

// Moves money for one user and writes the matching ledger row; callers wrap it in a transaction.
export function moveMoney(db, userId, kind, amount, refId, now = Date.now()) {
  const r = db.prepare('UPDATE users SET balance = balance + ? WHERE id = ? AND balance + ? >= 0').run(amount, userId, amount);
  if (r.changes !== 1) throw new MoneyError('Insufficient balance');
  db.prepare('INSERT INTO ledger (user_id, kind, amount, ref_id, created_at) VALUES (?, ?, ?, ?, ?)')
    .run(userId, kind, amount, refId ?? null, now);
  return db.prepare('SELECT balance FROM users WHERE id = ?').get(userId).balance;
}

export class MoneyError extends Error {}

// Runs the write jobs queued in one turn of the event loop in one transaction, so that the tickets and
// claims arriving together share one sync to disk. Each job runs in its own savepoint (a refused one
// undoes only itself) and its promise settles only after the commit, so no reply runs ahead of the disk.
export class GroupCommit {
  constructor(db) {
    this.db = db;
    this.queue = [];
    this.scheduled = false;
  }

  run(job) {
    return new Promise((resolve, reject) => {
      this.queue.push({ job, resolve, reject });
      if (!this.scheduled) {
        this.scheduled = true;
        setImmediate(() => this.#flush());
      }
    });
  }

  #flush() {
    this.scheduled = false;
    const batch = this.queue;
    this.queue = [];
    let results;
    try {
      results = this.db.transaction(() => batch.map(({ job }) => {
        try {
          return { value: this.db.transaction(job)() };
        } catch (error) {
          return { error };
        }
      }))();
    } catch (error) {
      for (const b of batch) b.reject(error);
      return;
    }
    batch.forEach((b, i) => ('error' in results[i] ? b.reject(results[i].error) : b.resolve(results[i].value)));
  }
}
