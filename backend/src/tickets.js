import { parseAmount, isWholeRupees, ticketCharge, MAX_AMOUNT_UNITS } from './money.js';
import { moveMoney } from './db.js';

export class Refusal extends Error {
  constructor(status, message) {
    super(message);
    this.status = status;
  }
}

// Checks a ticket's "bets" and returns number text -> units. Throws Refusal on bad input.
export function parseBets(game, bets) {
  if (bets === null || typeof bets !== 'object' || Array.isArray(bets)) throw new Refusal(400, '"bets" must be an object');
  const entries = Object.entries(bets);
  if (entries.length === 0) throw new Refusal(400, 'A ticket needs at least one bet');
  const out = {};
  let total = 0;
  for (const [key, value] of entries) {
    if (!game.numbers.includes(key)) throw new Refusal(400, `"${key.slice(0, 8)}" is not a number of ${game.name}`);
    const units = parseAmount(value);
    if (units === null || units <= 0) throw new Refusal(400, `The amount on ${key} must be a positive number with at most 7 decimals`);
    if (game.wholeRupees && !isWholeRupees(units)) throw new Refusal(400, `The amount on ${key} must be whole rupees`);
    if (game.perNumberLimit !== null && units > game.perNumberLimit) throw new Refusal(400, `At most 5000 may be staked on ${key}`);
    out[key] = units;
    total += units;
  }
  if (total > MAX_AMOUNT_UNITS) throw new Refusal(400, 'The ticket total is too large');
  return { bets: out, total: ticketCharge(total, entries.length) };
}

const sameBets = (a, b) => {
  const keys = Object.keys(a);
  return keys.length === Object.keys(b).length && keys.every((k) => a[k] === b[k]);
};

// A ticket sent again with the key of a stored one: that ticket, charged once, whatever the clock says now.
function repeatedTicket(db, user, game, bets, first) {
  if (first.game_id !== game.id || !sameBets(JSON.parse(first.bets), bets)) {
    throw new Refusal(422, 'This idempotency key belongs to another ticket');
  }
  const balance = db.prepare('SELECT balance FROM users WHERE id = ?').get(user.id).balance;
  const round = db.prepare('SELECT * FROM rounds WHERE id = ?').get(first.round_id);
  return { ticketId: first.id, balance, round, total: first.stake, repeated: true };
}

// Stores and charges a ticket; with a request key already stored for this user, answers that ticket.
export function placeTicket(db, clock, user, game, bets, total, systemId, requestKey = null) {
  return db.transaction(() => {
    if (requestKey !== null) {
      const first = db.prepare('SELECT * FROM tickets WHERE user_id = ? AND request_key = ?').get(user.id, requestKey);
      if (first) return repeatedTicket(db, user, game, bets, first);
    }
    if (!clock.bettingOpen()) throw new Refusal(409, 'Betting is closed for this draw');
    const round = clock.openRound(game.id);
    if (!round) throw new Refusal(409, 'Betting is closed for this draw');
    const balance = db.prepare('SELECT balance FROM users WHERE id = ?').get(user.id).balance;
    if (total > balance) throw new Refusal(400, 'Insufficient balance');
    const now = Date.now();
    const { lastInsertRowid } = db.prepare(
      `INSERT INTO tickets (user_id, game_id, round_id, bets, stake, system_id, created_at, request_key)
       VALUES (?, ?, ?, ?, ?, ?, ?, ?)`,
    ).run(user.id, game.id, round.id, JSON.stringify(bets), total, systemId, now, requestKey);
    const ticketId = Number(lastInsertRowid);
    const newBalance = moveMoney(db, user.id, 'stake', -total, ticketId, now);
    return { ticketId, balance: newBalance, round, total, repeated: false };
  })();
}

// Pays a won ticket once; the conditional update makes a second claim find nothing to pay.
export function claimTicket(db, user, game, ticketId) {
  return db.transaction(() => {
    const t = db.prepare(
      `SELECT t.*, r.winner, r.x_value FROM tickets t JOIN rounds r ON r.id = t.round_id
       WHERE t.id = ? AND t.user_id = ? AND t.game_id = ?`,
    ).get(ticketId, user.id, game.id);
    if (!t) throw new Refusal(404, 'No such ticket');
    if (t.win === null) throw new Refusal(409, 'The ticket has not been drawn yet');
    if (t.win <= 0) throw new Refusal(409, 'The ticket did not win');
    const now = Date.now();
    const r = db.prepare('UPDATE tickets SET claimed_at = ? WHERE id = ? AND claimed_at IS NULL').run(now, t.id);
    if (r.changes !== 1) throw new Refusal(409, 'The ticket is already claimed');
    const balance = moveMoney(db, user.id, 'win', t.win, t.id, now);
    return { ticket: t, balance };
  })();
}

// What the last-bet check answers; see README "Last-bet check".
export function lastBetCheck(db, user, game) {
  return db.transaction(() => {
    const win = db.prepare(
      `SELECT id, win FROM tickets WHERE user_id = ? AND game_id = ? AND win > 0 AND claimed_at IS NULL
       ORDER BY id DESC LIMIT 1`,
    ).get(user.id, game.id);
    if (win) return { kind: 'win', ticketId: win.id, win: win.win };
    const lastRound = db.prepare(
      "SELECT id FROM rounds WHERE game_id = ? AND status = 'drawn' ORDER BY round_no DESC LIMIT 1",
    ).get(game.id);
    if (lastRound) {
      const loss = db.prepare(
        `SELECT id FROM tickets WHERE user_id = ? AND round_id = ? AND win = 0 AND loss_reported = 0
         ORDER BY id DESC LIMIT 1`,
      ).get(user.id, lastRound.id);
      if (loss) {
        db.prepare('UPDATE tickets SET loss_reported = 1 WHERE id = ?').run(loss.id);
        return { kind: 'loss', ticketId: loss.id };
      }
    }
    return { kind: 'none' };
  })();
}

export function ticketsBetween(db, userId, gameId, from, to) {
  return db.prepare(
    `SELECT t.*, r.winner, r.x_value, r.drawn_at, r.status AS round_status FROM tickets t
     JOIN rounds r ON r.id = t.round_id
     WHERE t.user_id = ? AND t.game_id = ? AND t.created_at >= ? AND t.created_at < ? ORDER BY t.id`,
  ).all(userId, gameId, from, to);
}
