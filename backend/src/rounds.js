import { GAMES, drawResult, settle } from './games.js';
import { getMeta, setMeta } from './db.js';

export const ROUND_SECONDS = 59;
// Tickets are taken while the last count sent is at least this, and for one tick period after the
// next count is sent, so that a ticket sent on 10 still lands after a token refresh and a repeat.
export const LAST_BETTING_SECOND = 10;

export class RoundClock {
  constructor(db, { tickMs, onCountdown, onWinner, now = Date.now }) {
    this.db = db;
    this.tickMs = tickMs;
    this.now = now;
    // When the last count was sent; unknown after a restart.
    this.sentAt = -Infinity;
    this.onCountdown = onCountdown;
    this.onWinner = onWinner;
    this.overrides = new Map();
    this.timer = null;
    this.paused = false;
    this.roundNo = Number(getMeta(db, 'round_no') ?? 1);
    // The count last sent; a fresh database starts just above the first count.
    this.countdown = Number(getMeta(db, 'countdown') ?? ROUND_SECONDS + 1);
    if (this.countdown === 0) this.#advance();
    this.#ensureOpenRounds();
  }

  start() {
    if (this.timer) return;
    this.timer = setInterval(() => this.tick(), this.tickMs);
  }

  stop() {
    clearInterval(this.timer);
    this.timer = null;
  }

  pause() { this.paused = true; }
  resume() { this.paused = false; }

  bettingOpen() {
    if (this.countdown >= LAST_BETTING_SECOND) return true;
    return this.countdown === LAST_BETTING_SECOND - 1 && this.now() - this.sentAt < this.tickMs;
  }

  openRound(gameId) {
    return this.db.prepare("SELECT * FROM rounds WHERE game_id = ? AND round_no = ? AND status = 'open'").get(gameId, this.roundNo);
  }

  // Estimated time of the current draw.
  nextDrawAt() {
    return Date.now() + Math.min(this.countdown, ROUND_SECONDS) * this.tickMs;
  }

  setNextWinner(gameId, winner, xValue) {
    this.overrides.set(gameId, { winner, xValue });
  }

  tick() {
    if (this.paused) return;
    this.#step();
  }

  // Sends the next `count` counts now, paused or not (tests step a paused clock this way).
  step(count) {
    for (let i = 0; i < count; i++) this.#step();
  }

  #step() {
    const next = this.countdown > ROUND_SECONDS ? ROUND_SECONDS : this.countdown - 1;
    if (next === 0) {
      const results = this.#draw();
      for (const r of results) this.onWinner(r.game, r);
      this.onCountdown(0);
      this.#advance();
    } else {
      this.countdown = next;
      this.sentAt = this.now();
      setMeta(this.db, 'countdown', next);
      this.onCountdown(next);
    }
  }

  #advance() {
    this.db.transaction(() => {
      this.roundNo += 1;
      this.countdown = ROUND_SECONDS + 1;
      setMeta(this.db, 'round_no', this.roundNo);
      setMeta(this.db, 'countdown', this.countdown);
      this.#ensureOpenRounds();
    })();
  }

  #ensureOpenRounds() {
    const insert = this.db.prepare('INSERT OR IGNORE INTO rounds (game_id, round_no) VALUES (?, ?)');
    for (const id of GAMES.keys()) insert.run(id, this.roundNo);
  }

  #draw() {
    const now = Date.now();
    return this.db.transaction(() => {
      const results = [];
      for (const game of GAMES.values()) {
        const round = this.openRound(game.id);
        const { winner, xValue } = this.overrides.get(game.id) ?? drawResult(game);
        this.overrides.delete(game.id);
        this.db.prepare("UPDATE rounds SET status = 'drawn', winner = ?, x_value = ?, drawn_at = ? WHERE id = ?")
          .run(winner, xValue, now, round.id);
        const tickets = this.db.prepare('SELECT id, bets FROM tickets WHERE round_id = ?').all(round.id);
        const setWin = this.db.prepare('UPDATE tickets SET win = ? WHERE id = ?');
        for (const t of tickets) setWin.run(settle(game, JSON.parse(t.bets), winner, xValue), t.id);
        results.push({ game, roundId: round.id, winner, xValue, drawnAt: now });
      }
      this.countdown = 0;
      setMeta(this.db, 'countdown', 0);
      return results;
    })();
  }
}
