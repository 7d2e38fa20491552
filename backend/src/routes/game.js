import express from 'express';
import { ok, fail } from '../reply.js';
import { gameById } from '../games.js';
import { toRupees } from '../money.js';
import { localDate, localTime, startOfLocalDay, localDayRange } from '../timefmt.js';
import { readRequestKey } from '../requestkey.js';
import { Refusal, parseBets, placeTicket, claimTicket, lastBetCheck, ticketsBetween } from '../tickets.js';

function unitsMapToRupees(bets) {
  return Object.fromEntries(Object.entries(bets).map(([k, v]) => [k, toRupees(v)]));
}

function withGame(handler) {
  return (req, res) => {
    const game = gameById(req.params.gameId ?? req.body?.gameId);
    if (!game) return fail(res, 400, 'Unknown game id');
    return handler(req, res, game);
  };
}

function refusals(res, err) {
  if (err instanceof Refusal) return fail(res, err.status, err.message);
  throw err;
}

export function gameRoutes({ db, clock, commits }) {
  const r = express.Router();

  r.post('/confirmBet', withGame(async (req, res, game) => {
    const { systemId = null } = req.body;
    if (systemId !== null && (typeof systemId !== 'string' || systemId.length > 200)) {
      return fail(res, 400, '"systemId" must be a text');
    }
    const { key, error } = readRequestKey(req.body);
    if (error) return fail(res, 400, error);
    try {
      const { bets, total } = parseBets(game, req.body.bets);
      const placed = await commits.run(() => placeTicket(db, clock, req.user, game, bets, total, systemId, key));
      // A repeat answers as the first did; its balance is the one held now.
      const drawAt = placed.round.status === 'drawn' ? placed.round.drawn_at : clock.nextDrawAt();
      ok(res, {
        ticketId: String(placed.ticketId),
        balance: toRupees(placed.balance),
        betTotal: toRupees(placed.total),
        gameId: game.id,
        drawTime: localTime(drawAt),
      }, 'Bet placed');
    } catch (err) {
      refusals(res, err);
    }
  }));

  r.post('/claimTicket', withGame(async (req, res, game) => {
    const raw = req.body.ticketId;
    const id = typeof raw === 'number' ? raw : typeof raw === 'string' && /^\d{1,15}$/.test(raw) ? Number(raw) : NaN;
    if (!Number.isSafeInteger(id)) return fail(res, 400, '"ticketId" must be a ticket id');
    try {
      const { ticket, balance } = await commits.run(() => claimTicket(db, req.user, game, id));
      ok(res, {
        ticketId: String(ticket.id),
        winAmount: toRupees(ticket.win),
        xValue: ticket.x_value,
        winner: ticket.winner,
        balance: toRupees(balance),
      }, 'Ticket claimed');
    } catch (err) {
      refusals(res, err);
    }
  }));

  r.get('/checkLastBet/:gameId', withGame((req, res, game) => {
    const result = lastBetCheck(db, req.user, game);
    if (result.kind === 'win') {
      return res.json({ success: false, message: 'A win is waiting to be claimed',
        data: { winAmount: toRupees(result.win), ticketId: String(result.ticketId) } });
    }
    if (result.kind === 'loss') {
      return res.json({ success: false, message: 'The last ticket did not win',
        data: { winAmount: 0, ticketId: String(result.ticketId) } });
    }
    // Nothing open: the same loaded answer for every game; an empty ticketId tells it apart from a loss.
    res.json({ success: false, message: 'No open ticket', data: { winAmount: 0, ticketId: '' } });
  }));

  r.get('/last10Results/:gameId', withGame((req, res, game) => {
    const rows = db.prepare(
      "SELECT id, winner, x_value, drawn_at FROM rounds WHERE game_id = ? AND status = 'drawn' ORDER BY round_no DESC LIMIT 10",
    ).all(game.id);
    ok(res, rows.map((row) => ({
      roundId: row.id,
      drawTime: localTime(row.drawn_at),
      drawDate: localDate(row.drawn_at),
      xValue: row.x_value,
      winner: row.winner,
    })));
  }));

  r.get('/getGameDrawTimeAndDate/:gameId', withGame((req, res, game) => {
    const at = clock.nextDrawAt();
    ok(res, { gameId: game.id, drawTime: localTime(at), drawDate: localDate(at) });
  }));

  r.get('/getXValueCountToday/:gameId', withGame((req, res, game) => {
    const counts = Object.fromEntries(db.prepare(
      "SELECT x_value, COUNT(*) AS n FROM rounds WHERE game_id = ? AND status = 'drawn' AND drawn_at >= ? GROUP BY x_value",
    ).all(game.id, startOfLocalDay(Date.now())).map((row) => [row.x_value, row.n]));
    ok(res, {
      x2ValueCountToday: { '2Xcount': counts[2] ?? 0 },
      x3ValueCountToday: { '3Xcount': counts[3] ?? 0 },
      x4ValueCountToday: { '4Xcount': counts[4] ?? 0 },
    });
  }));

  r.get('/getReportsByGameId/:gameId', withGame((req, res, game) => {
    const today = localDate(Date.now());
    const src = req.body && typeof req.body === 'object' && Object.keys(req.body).length ? req.body : req.query;
    const from = localDayRange(src.fromDate ?? today);
    const to = localDayRange(src.toDate ?? today);
    if (!from || !to || from[0] > to[0]) return fail(res, 400, '"fromDate" and "toDate" must be dates yyyy-MM-dd, in order');
    const rows = ticketsBetween(db, req.user.id, game.id, from[0], to[1]);
    ok(res, rows.map((t) => {
      const drawAt = t.drawn_at ?? clock.nextDrawAt();
      const record = {
        ticketId: String(t.id),
        gameId: t.game_id,
        drawTime: localTime(drawAt),
        drawDate: localDate(drawAt),
        betTotal: toRupees(t.stake),
        winAmount: toRupees(t.win ?? 0),
        status: t.win === null ? 'pending' : t.win === 0 ? 'lost' : t.claimed_at ? 'claimed' : 'won',
        bets: unitsMapToRupees(JSON.parse(t.bets)),
      };
      if (t.winner !== null) record.winner = t.winner;
      return record;
    }));
  }));

  return r;
}
