import { randomBytes, createHash } from 'node:crypto';

// Tokens are random and opaque; only their SHA-256 is stored.
const hashOf = (token) => createHash('sha256').update(token).digest('hex');

export class Tokens {
  constructor(db, { accessTtlS, refreshTtlS, refreshGraceMs = 10_000, now = Date.now }) {
    this.db = db;
    this.accessTtlMs = accessTtlS * 1000;
    this.refreshTtlMs = refreshTtlS * 1000;
    this.refreshGraceMs = refreshGraceMs;
    this.now = now;
    // Hash of a just-spent refresh token -> the pair it was spent for. Kept in memory only, and only for
    // the grace window, so that refreshes racing on one token all get that pair.
    this.justRotated = new Map();
  }

  #issue(userId, kind, ttlMs) {
    const token = randomBytes(32).toString('base64url');
    const now = this.now();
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
    if (!plausible(token)) return null;
    const row = this.db.prepare('SELECT user_id, expires_at, revoked FROM tokens WHERE hash = ? AND kind = ?')
      .get(hashOf(token), kind);
    if (!row || row.revoked || row.expires_at <= this.now()) return null;
    return { userId: row.user_id, expiresAt: row.expires_at };
  }

  // Spends a refresh token and hands out a new pair. Within the grace window after that, the spent
  // token answers the same pair again; after it, it is refused.
  rotate(refreshToken) {
    if (!plausible(refreshToken)) return null;
    const hash = hashOf(refreshToken);
    const recent = this.justRotated.get(hash);
    if (recent) {
      if (this.now() < recent.until) return { userId: recent.userId, ...recent.pair };
      this.justRotated.delete(hash);
    }
    const rotated = this.db.transaction(() => {
      const live = this.check(refreshToken, 'refresh');
      if (!live) return null;
      this.db.prepare('UPDATE tokens SET revoked = 1 WHERE hash = ?').run(hash);
      return { userId: live.userId, pair: this.issuePair(live.userId) };
    })();
    if (!rotated) return null;
    if (this.refreshGraceMs > 0) {
      this.justRotated.set(hash, { ...rotated, until: this.now() + this.refreshGraceMs });
      setTimeout(() => this.justRotated.delete(hash), this.refreshGraceMs).unref();
    }
    return { userId: rotated.userId, ...rotated.pair };
  }

  expireAccess() {
    const now = this.now();
    this.db.prepare("UPDATE tokens SET expires_at = ? WHERE kind = 'access' AND expires_at > ?").run(now, now);
  }

  purgeExpired() {
    this.db.prepare('DELETE FROM tokens WHERE expires_at < ?').run(this.now() - 86_400_000);
  }
}

const plausible = (token) => typeof token === 'string' && token.length > 0 && token.length <= 200;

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
