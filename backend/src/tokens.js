import { randomBytes, createHash } from 'node:crypto';

// Tokens are random and opaque; only their SHA-256 is stored.
const hashOf = (token) => createHash('sha256').update(token).digest('hex');

export class Tokens {
  constructor(db, { accessTtlS, refreshTtlS }) {
    this.db = db;
    this.accessTtlMs = accessTtlS * 1000;
    this.refreshTtlMs = refreshTtlS * 1000;
  }

  #issue(userId, kind, ttlMs) {
    const token = randomBytes(32).toString('base64url');
    const now = Date.now();
    this.db.prepare('INSERT INTO tokens (hash, user_id, kind, expires_at, created_at) VALUES (?, ?, ?, ?, ?)')
      .run(hashOf(token), userId, kind, now + ttlMs, now);
    return token;
  }

  issuePair(userId) {
    return this.db.transaction(() => ({
      access: this.#issue(userId, 'access', this.accessTtlMs),
      refresh: this.#issue(userId, 'refresh', this.refreshTtlMs),
    }))();
  }

  // Returns { userId, expiresAt } of a live token of that kind, else null.
  check(token, kind = 'access') {
    if (typeof token !== 'string' || token.length === 0 || token.length > 200) return null;
    const row = this.db.prepare('SELECT user_id, expires_at, revoked FROM tokens WHERE hash = ? AND kind = ?')
      .get(hashOf(token), kind);
    if (!row || row.revoked || row.expires_at <= Date.now()) return null;
    return { userId: row.user_id, expiresAt: row.expires_at };
  }

  // Spends a refresh token once and hands out a new pair.
  rotate(refreshToken) {
    return this.db.transaction(() => {
      const live = this.check(refreshToken, 'refresh');
      if (!live) return null;
      this.db.prepare('UPDATE tokens SET revoked = 1 WHERE hash = ?').run(hashOf(refreshToken));
      return { userId: live.userId, ...this.issuePair(live.userId) };
    })();
  }

  expireAccess() {
    this.db.prepare("UPDATE tokens SET expires_at = ? WHERE kind = 'access' AND expires_at > ?").run(Date.now(), Date.now());
  }

  purgeExpired() {
    this.db.prepare('DELETE FROM tokens WHERE expires_at < ?').run(Date.now() - 86_400_000);
  }
}

export function parseCookies(header) {
  const out = {};
  if (typeof header !== 'string') return out;
  for (const part of header.split(';')) {
    const eq = part.indexOf('=');
    if (eq < 0) continue;
    const name = part.slice(0, eq).trim();
    if (!name || name in out) continue;
    let value = part.slice(eq + 1).trim();
    if (value.startsWith('"') && value.endsWith('"')) value = value.slice(1, -1);
    try { out[name] = decodeURIComponent(value); } catch { out[name] = value; }
  }
  return out;
}
