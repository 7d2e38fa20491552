import express from 'express';
import { ok, fail } from '../reply.js';
import { findUser, userById } from '../users.js';
import { verifyPassword } from '../passwords.js';
import { parseCookies } from '../tokens.js';
import { toRupees } from '../money.js';

const REFRESH_PATH = '/api/auth';

export function setSessionCookies(res, tokens, pair) {
  const base = { httpOnly: true, secure: true, sameSite: 'strict' };
  res.cookie('accessToken', pair.access, { ...base, path: '/', maxAge: tokens.accessTtlMs });
  res.cookie('refreshToken', pair.refresh, { ...base, path: REFRESH_PATH, maxAge: tokens.refreshTtlMs });
}

export function authRoutes({ db, tokens, loginLimiter }) {
  const r = express.Router();

  r.post('/login', async (req, res) => {
    const { username, password } = req.body ?? {};
    if (typeof username !== 'string' || typeof password !== 'string' || username.length > 64 || password.length > 1024) {
      return fail(res, 400, '"username" and "password" must be texts');
    }
    const key = username.toLowerCase();
    if (loginLimiter.blocked(key)) return fail(res, 429, 'Too many failed logins; try again later');
    const user = findUser(db, username);
    const good = await verifyPassword(password, user?.pass_hash ?? null);
    if (!user || !good) {
      loginLimiter.fail(key);
      return fail(res, 401, 'Invalid user name or password');
    }
    loginLimiter.reset(key);
    // Read again after the password check: a ticket or payout stored meanwhile must show in the balance,
    // or this reply, sent after theirs, would take it back on the terminal.
    const current = userById(db, user.id) ?? user;
    setSessionCookies(res, tokens, tokens.issuePair(current.id));
    res.json({
      success: true,
      message: 'Login successful',
      userRole: current.role,
      userBalance: toRupees(current.balance),
      username: current.username,
      userId: current.id,
    });
  });

  r.post('/refresh-token', (req, res) => {
    const rotated = tokens.rotate(parseCookies(req.headers.cookie).refreshToken);
    if (!rotated || !userById(db, rotated.userId)) return fail(res, 401, 'Session expired; please sign in again');
    setSessionCookies(res, tokens, rotated);
    ok(res, undefined, 'Token refreshed');
  });

  return r;
}

// Every other /api/ route needs a live access token; game and balance routes are for retailers.
export function requireRetailer({ db, tokens }) {
  return (req, res, next) => {
    const live = tokens.check(parseCookies(req.headers.cookie).accessToken);
    const user = live && userById(db, live.userId);
    if (!user) return fail(res, 401, 'Unauthorized');
    if (user.role !== 'retailer') return fail(res, 403, 'Only retailer accounts may use this');
    req.user = user;
    next();
  };
}
