// Load run against a real server process on loopback, bounded in count and time; it stops by itself.
//  1. N sockets with valid tokens: delay from the server emitting a countdown to each client receiving it.
//  2. With the round clock paused inside the betting window: tickets at a fixed rate from many retailers.
//  3. The draw, then concurrent claims of the same won tickets.
//  4. The ledger checked exactly against what the clients were told.
// Usage: node load/loadtest.js [--sockets 1000] [--retailers 100] [--rate 200] [--seconds 60] [--tick-ms 1000]
//        [--countdowns 10] [--claimers 3] [--deadline-s 600] [--json] [--keep]
import { spawn, spawnSync } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import Database from 'better-sqlite3';
import { Agent, request } from 'undici';
import { io as ioClient } from 'socket.io-client';
import { openDb } from '../src/db.js';
import { createUser } from '../src/users.js';
import { parseAmount, formatUnits, UNITS_PER_RUPEE } from '../src/money.js';
import { rng } from './rng.js';

const HERE = path.dirname(fileURLToPath(import.meta.url));
const MAIN = path.join(HERE, '..', 'src', 'main.js');
const now = () => performance.timeOrigin + performance.now();
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function options() {
  const { values } = parseArgs({
    options: {
      sockets: { type: 'string', default: '1000' },
      retailers: { type: 'string', default: '100' },
      rate: { type: 'string', default: '200' },
      seconds: { type: 'string', default: '60' },
      'tick-ms': { type: 'string', default: '1000' },
      countdowns: { type: 'string', default: '10' },
      claimers: { type: 'string', default: '3' },
      'deadline-s': { type: 'string', default: '600' },
      json: { type: 'boolean', default: false },
      keep: { type: 'boolean', default: false },
    },
  });
  const int = (name, min, max) => {
    const n = Number(values[name]);
    if (!Number.isInteger(n) || n < min || n > max) throw new Error(`--${name} must be an integer from ${min} to ${max}`);
    return n;
  };
  return {
    sockets: int('sockets', 1, 5000),
    retailers: int('retailers', 1, 1000),
    rate: int('rate', 1, 2000),
    seconds: int('seconds', 1, 300),
    tickMs: int('tick-ms', 20, 5000),
    countdowns: int('countdowns', 1, 100),
    claimers: int('claimers', 1, 10),
    deadlineS: int('deadline-s', 10, 1800),
    json: values.json,
    keep: values.keep,
  };
}

function percentiles(list) {
  if (list.length === 0) return { n: 0 };
  const s = Float64Array.from(list).sort();
  const at = (q) => s[Math.min(s.length - 1, Math.max(0, Math.ceil(q * s.length) - 1))];
  const r = (x) => Math.round(x * 100) / 100;
  return { n: s.length, p50: r(at(0.5)), p99: r(at(0.99)), max: r(s[s.length - 1]), min: r(s[0]) };
}

// Runs fn over items with at most `limit` at a time.
async function pool(items, limit, fn) {
  let next = 0;
  const out = new Array(items.length);
  const worker = async () => {
    while (next < items.length) {
      const i = next++;
      out[i] = await fn(items[i], i);
    }
  };
  await Promise.all(Array.from({ length: Math.min(limit, items.length) }, worker));
  return out;
}

const RED = ['1', '3', '5', '7', '9', '12', '14', '16', '18', '19', '21', '23', '25', '27', '30', '32', '34', '36'];
// The winners forced for the draw; the bets lean towards them so that many tickets win.
const WINNERS = { 1: { winningNumber: 7, xValue: 2 }, 2: { winningNumber: 3, xValue: 1 }, 4: { winningNumber: 17, xValue: 1 },
  6: { winningNumber: '7', xValue: 1 } };

function makeBets(rand) {
  const gameId = [1, 2, 4, 6][Math.floor(rand() * 4)];
  const bets = {};
  if (gameId === 1 || gameId === 2) {
    for (let k = 1 + Math.floor(rand() * 3); k > 0; k--) bets[String(Math.floor(rand() * 10))] = 1 + Math.floor(rand() * 20);
  } else if (gameId === 6 && rand() < 0.5) {
    for (const n of RED) bets[n] = 2.7777778; // RED 50 as the terminal sends it
  } else {
    const top = gameId === 6 ? 38 : 37;
    for (let k = 1 + Math.floor(rand() * 3); k > 0; k--) {
      const i = rand() < 0.3 ? 17 : Math.floor(rand() * top);
      bets[i === 37 ? '00' : String(i)] = Math.round((0.5 + rand() * 30) * 1e7) / 1e7;
    }
  }
  return { gameId, bets };
}

function expectedWin(gameId, bets, winner) {
  const stake = bets[String(winner.winningNumber)];
  if (stake === undefined) return 0;
  const units = parseAmount(stake);
  return gameId <= 2 ? units * 9 * winner.xValue : units * 36;
}

// CPU time (user + system, ms) a process has used so far, from /proc; null where there is none.
function cpuMsOf(pid) {
  try {
    const fields = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
    return ((Number(fields[11]) + Number(fields[12])) * 1000) / 100; // utime, stime in clock ticks of 1/100 s
  } catch {
    return null;
  }
}

// Time (ms) a process's main thread has waited for a CPU while ready to run, from /proc; null where there is none.
function runQueueMsOf(pid) {
  try {
    return Number(fs.readFileSync(`/proc/${pid}/schedstat`, 'utf8').split(' ')[1]) / 1e6;
  } catch {
    return null;
  }
}

// Where the two processes' CPU went during a phase: ms per event and share of one core.
function cpuSpent(pid) {
  const server0 = cpuMsOf(pid);
  const queued0 = runQueueMsOf(pid);
  const client0 = process.cpuUsage();
  const wall0 = performance.now();
  return async (events) => {
    const wall = performance.now() - wall0;
    const server = cpuMsOf(pid) - server0;
    const c = process.cpuUsage(client0);
    const client = (c.user + c.system) / 1000;
    const r = (x) => Math.round(x * 1000) / 1000;
    const queued = runQueueMsOf(pid) - queued0;
    return { serverCpuMsPerEvent: r(server / events), serverCoreShare: r(server / wall), clientCoreShare: r(client / wall),
      serverWaitingForCpuShare: r(queued / wall) };
  };
}

class Backend {
  constructor(dir, tickMs) {
    this.dir = dir;
    this.tickMs = tickMs;
  }

  async start() {
    const args = [MAIN, '--port', '0', '--db', path.join(this.dir, 'db.sqlite'), '--tls-dir', path.join(this.dir, 'tls'),
      '--tick-ms', String(this.tickMs), '--test-hooks'];
    this.child = spawn(process.execPath, args, { stdio: ['ignore', 'pipe', fs.openSync(path.join(this.dir, 'server.err'), 'w')] });
    this.exited = new Promise((resolve) => this.child.on('exit', (code) => resolve(code)));
    let out = '';
    await new Promise((resolve, reject) => {
      const t = setTimeout(() => reject(new Error('the server did not start within 60 s')), 60_000);
      this.child.stdout.on('data', (d) => {
        out += d;
        if (out.includes('\n')) { clearTimeout(t); resolve(); }
      });
      this.child.on('exit', () => { clearTimeout(t); reject(new Error('the server exited at start')); });
    });
    const info = JSON.parse(out.split('\n')[0]);
    this.origin = info.origin;
    this.ca = fs.readFileSync(info.ca);
    this.dispatcher = new Agent({ connect: { ca: this.ca }, connections: 64, pipelining: 1 });
  }

  async call(method, p, { body, cookie } = {}) {
    const headers = {};
    if (body !== undefined) headers['content-type'] = 'application/json';
    if (cookie) headers.cookie = cookie;
    const t0 = performance.now();
    const res = await request(this.origin + p, {
      method, headers, body: body === undefined ? undefined : JSON.stringify(body), dispatcher: this.dispatcher,
      headersTimeout: 30_000, bodyTimeout: 30_000,
    });
    const text = await res.body.text();
    let json = null;
    try { json = JSON.parse(text); } catch { /* reported by the caller */ }
    return { status: res.statusCode, json, setCookie: [].concat(res.headers['set-cookie'] ?? []), ms: performance.now() - t0 };
  }

  hook(method, p, body) { return this.call(method, `/test/${p}`, { body }); }

  async stop() {
    if (!this.child || this.child.exitCode !== null) return this.child?.exitCode ?? null;
    this.child.kill('SIGTERM');
    const code = await Promise.race([this.exited, sleep(10_000).then(() => 'timeout')]);
    if (code === 'timeout') this.child.kill('SIGKILL');
    await this.dispatcher?.close();
    return code;
  }
}

function cookiesOf(setCookie, jar = {}) {
  for (const c of setCookie) {
    const [pair] = c.split(';');
    const eq = pair.indexOf('=');
    jar[pair.slice(0, eq)] = pair.slice(eq + 1);
  }
  return jar;
}
const cookieHeader = (jar) => Object.entries(jar).map(([k, v]) => `${k}=${v}`).join('; ');

async function seed(dbPath, o, password) {
  const db = openDb(dbPath);
  const rand = rng(7);
  await createUser(db, { username: 'loadagent', password, role: 'agent' });
  const retailers = [];
  for (let i = 0; i < o.retailers; i++) {
    const username = `LR${String(i + 1).padStart(4, '0')}`;
    const opening = (20_000 + Math.floor(rand() * 5000)) * UNITS_PER_RUPEE;
    const user = await createUser(db, { username, password, role: 'retailer', balanceUnits: opening, parent: 'loadagent' });
    const deposit = 500 * UNITS_PER_RUPEE + Math.floor(rand() * 100) * 100_000; // whole paise
    db.prepare('INSERT INTO transfers (user_id, from_id, amount, created_at) VALUES (?, ?, ?, ?)').run(user.id, user.parent_id, deposit, Date.now());
    retailers.push({ username, id: user.id, opening, deposit, accepted: 0, stakes: 0, wins: 0, withdrawals: 0, tickets: 0, jar: {} });
  }
  db.close();
  return retailers;
}

async function main() {
  const o = options();
  const limit = Number(spawnSync('sh', ['-c', 'ulimit -n'], { encoding: 'utf8' }).stdout.trim());
  if (Number.isFinite(limit) && limit < o.sockets + 512) {
    throw new Error(`open-file limit ${limit} is too low for ${o.sockets} sockets; raise it (ulimit -n ${o.sockets + 1024})`);
  }
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tarvo-load-'));
  const password = randomBytes(12).toString('base64url');
  const backend = new Backend(dir, o.tickMs);
  const sockets = [];
  const log = (...a) => { if (!o.json) console.error(...a); };
  const deadline = setTimeout(() => {
    console.error(`load: deadline of ${o.deadlineS} s reached; stopping`);
    for (const s of sockets) s.close();
    backend.child?.kill('SIGKILL');
    process.exit(3);
  }, o.deadlineS * 1000);

  const report = { options: { ...o, json: undefined, keep: undefined }, machine: { cpus: os.cpus().length, load: os.loadavg() } };
  try {
    log(`seeding ${o.retailers} retailers in ${dir}`);
    const retailers = await seed(path.join(dir, 'db.sqlite'), o, password);
    await backend.start();
    log(`server at ${backend.origin}`);

    // Sign in every retailer; more valid tokens come from refreshes (no password hashing per socket).
    await pool(retailers, 8, async (r) => {
      const res = await backend.call('POST', '/api/auth/login', { body: { username: r.username, password, systemId: 'load', device: 'load' } });
      if (res.status !== 200) throw new Error(`login of ${r.username}: ${res.status}`);
      cookiesOf(res.setCookie, r.jar);
    });
    const perRetailer = Math.ceil(o.sockets / o.retailers);
    const tokens = [];
    await pool(retailers, 16, async (r) => {
      tokens.push(r.jar.accessToken);
      for (let k = 1; k < perRetailer; k++) {
        const res = await backend.call('POST', '/api/auth/refresh-token', { cookie: cookieHeader(r.jar) });
        if (res.status !== 200) throw new Error(`refresh of ${r.username}: ${res.status}`);
        cookiesOf(res.setCookie, r.jar);
        tokens.push(r.jar.accessToken);
      }
    });

    // 1. Sockets and countdown delays.
    const received = []; // [countdown, receivedAt] per socket
    let socketErrors = 0;
    let firstWinner = null;
    const connectStart = now();
    await pool(tokens.slice(0, o.sockets), 50, (token, i) => new Promise((resolve, reject) => {
      const s = ioClient(backend.origin, { transports: ['websocket'], ca: backend.ca, auth: { token }, reconnection: false, forceNew: true });
      const mine = [];
      received[i] = mine;
      s.on('countdown', (p) => mine.push(Number(p.countdown), now()));
      s.on('error', () => { socketErrors++; });
      if (i === 0) s.on('winningNumber_SD1', (p) => { firstWinner ??= p; });
      s.once('connect', () => resolve());
      s.once('connect_error', reject);
      sockets.push(s);
    }));
    const connectMs = now() - connectStart;
    const listed = (await backend.hook('GET', 'sockets')).json.data;
    const valid = listed.filter((x) => x.auth.valid).length;
    log(`${sockets.length} sockets connected in ${Math.round(connectMs)} ms; ${valid} with a valid token`);

    const phase1Cpu = cpuSpent(backend.child.pid);
    const measureFrom = now();
    const measureUntil = measureFrom + (o.countdowns + 0.5) * o.tickMs;
    while (now() < measureUntil) await sleep(50);
    await sleep(o.tickMs / 2);
    const emitted = (await backend.hook('GET', 'countdowns')).json.data.filter((e) => e.at >= measureFrom && e.at <= measureUntil);
    const delays = [];
    let missed = 0;
    for (const e of emitted) {
      for (const mine of received) {
        let got = null;
        for (let k = 0; k < mine.length; k += 2) {
          if (mine[k] === e.countdown && mine[k + 1] >= e.at - 5 && mine[k + 1] < e.at + 30 * o.tickMs) { got = mine[k + 1]; break; }
        }
        if (got === null) missed++; else delays.push(got - e.at);
      }
    }
    report.sockets = { connected: sockets.length, validTokens: valid, socketErrors, connectMs: Math.round(connectMs),
      countdownsMeasured: emitted.length, missed, delayMs: percentiles(delays),
      cpuPerCountdown: await phase1Cpu(Math.max(1, emitted.length)) };
    log('countdown delay (ms):', JSON.stringify(report.sockets.delayMs), `missed ${missed}`);

    // Deposits are taken before betting.
    await pool(retailers, 16, async (r) => {
      const pending = (await backend.call('GET', '/api/userBalance/getPendingWithdrawals', { cookie: cookieHeader(r.jar) })).json.data;
      for (const t of pending) {
        const res = await backend.call('POST', `/api/userBalance/approveTransaction/${t.transactionId}`, { body: { status: true }, cookie: cookieHeader(r.jar) });
        if (res.json?.success) r.accepted += parseAmount(t.amount);
      }
    });

    // 2. Pause inside the betting window, then tickets at a fixed rate.
    for (;;) {
      const { countdown } = (await backend.hook('POST', 'pause-rounds', {})).json.data;
      if (countdown >= 15) break;
      await backend.hook('POST', 'resume-rounds', {});
      await sleep(o.tickMs / 2);
    }
    const rand = rng(20261215);
    const total = o.rate * o.seconds;
    const interval = 1000 / o.rate;
    const tickets = [];
    const maxInFlight = o.rate * 5;
    let inFlight = 0;
    let skipped = 0;
    const pending = [];
    const betCpu = cpuSpent(backend.child.pid);
    const betStart = performance.now();
    for (let k = 0; k < total; k++) {
      const due = betStart + k * interval;
      const wait = due - performance.now();
      if (wait > 1) await sleep(wait);
      if (inFlight >= maxInFlight) { skipped++; continue; }
      const r = retailers[k % retailers.length];
      const { gameId, bets } = makeBets(rand);
      const t = { r, gameId, bets, sentAt: performance.now() - betStart };
      tickets.push(t);
      inFlight++;
      pending.push(backend.call('POST', '/api/game/confirmBet', { body: { bets, gameId, systemId: 'load' }, cookie: cookieHeader(r.jar) })
        .then((res) => {
          t.status = res.status;
          t.ms = res.ms;
          t.doneAt = performance.now() - betStart;
          if (res.status === 200 && res.json?.success) {
            t.ticketId = res.json.data.ticketId;
            t.charged = parseAmount(res.json.data.betTotal);
            r.stakes += t.charged;
            r.tickets++;
          } else {
            t.message = res.json?.message ?? `HTTP ${res.status}`;
          }
        }, (err) => { t.status = 0; t.message = err.message; })
        .finally(() => { inFlight--; }));
    }
    await Promise.all(pending);
    const betMs = performance.now() - betStart;
    const betCpuUse = await betCpu(Math.max(1, tickets.length));
    const accepted = tickets.filter((t) => t.ticketId);
    const perSecond = new Array(o.seconds + 5).fill(0);
    for (const t of accepted) perSecond[Math.min(perSecond.length - 1, Math.floor(t.doneAt / 1000))]++;
    const fullSeconds = perSecond.slice(0, o.seconds);
    const refusals = {};
    for (const t of tickets.filter((x) => !x.ticketId)) refusals[t.message] = (refusals[t.message] ?? 0) + 1;
    report.tickets = {
      asked: total, sent: tickets.length, skipped, accepted: accepted.length, refusals,
      seconds: Math.round(betMs) / 1000, acceptedPerSecond: Math.round((accepted.length / betMs) * 1000 * 10) / 10,
      slowestSecond: Math.min(...fullSeconds), fastestSecond: Math.max(...fullSeconds),
      latencyMs: percentiles(accepted.map((t) => t.ms)),
      cpuPerTicket: betCpuUse,
    };
    log('tickets:', JSON.stringify(report.tickets));

    // Withdrawals, one per retailer.
    await pool(retailers, 8, async (r) => {
      const res = await backend.call('POST', '/api/userBalance/requestWithdrawal', { body: { amount: 10.25, password }, cookie: cookieHeader(r.jar) });
      if (res.json?.success) r.withdrawals += parseAmount(res.json.data.amount);
    });

    // 3. The draw with known winners, then concurrent claims of every won ticket.
    for (const [gameId, w] of Object.entries(WINNERS)) await backend.hook('POST', 'next-winner', { gameId: Number(gameId), ...w });
    const drawWaitStart = now();
    firstWinner = null;
    await backend.hook('POST', 'resume-rounds', {});
    while (!firstWinner) await sleep(20);
    log(`drawn after ${Math.round(now() - drawWaitStart)} ms of countdown`);
    const won = accepted.filter((t) => expectedWin(t.gameId, t.bets, WINNERS[t.gameId]) > 0);
    const claimResults = await pool(won, 30, async (t) => {
      const replies = await Promise.all(Array.from({ length: o.claimers }, () => backend.call('POST', '/api/game/claimTicket',
        { body: { gameId: t.gameId, ticketId: t.ticketId }, cookie: cookieHeader(t.r.jar) })));
      const paid = replies.filter((x) => x.status === 200 && x.json?.success);
      for (const p of paid) t.r.wins += parseAmount(p.json.data.winAmount);
      const exact = paid.length === 1 && parseAmount(paid[0].json.data.winAmount) === expectedWin(t.gameId, t.bets, WINNERS[t.gameId]);
      return { paid: paid.length, exact, refused: replies.filter((x) => x.status === 409).length, ms: replies.map((x) => x.ms) };
    });
    report.claims = {
      wonTickets: won.length, claimsSent: won.length * o.claimers,
      paidOnce: claimResults.filter((c) => c.paid === 1).length,
      paidTwice: claimResults.filter((c) => c.paid > 1).length,
      unpaid: claimResults.filter((c) => c.paid === 0).length,
      wrongAmount: claimResults.filter((c) => c.paid === 1 && !c.exact).length,
      refused409: claimResults.reduce((s, c) => s + c.refused, 0),
      latencyMs: percentiles(claimResults.flatMap((c) => c.ms)),
    };
    log('claims:', JSON.stringify(report.claims));

    for (const s of sockets) s.close();
    const exit = await backend.stop();
    report.serverExit = exit;

    // 4. The ledger, read from the database after the server stopped.
    const db = new Database(path.join(dir, 'db.sqlite'), { readonly: true });
    const problems = [];
    for (const r of retailers) {
      const row = db.prepare('SELECT balance FROM users WHERE id = ?').get(r.id);
      const expected = r.opening + r.accepted - r.stakes + r.wins - r.withdrawals;
      const ledger = db.prepare('SELECT COALESCE(SUM(amount), 0) s FROM ledger WHERE user_id = ?').get(r.id).s;
      const t = db.prepare('SELECT COUNT(*) n, COALESCE(SUM(stake), 0) s FROM tickets WHERE user_id = ?').get(r.id);
      if (row.balance !== expected) problems.push(`${r.username}: balance ${formatUnits(row.balance)}, expected ${formatUnits(expected)}`);
      if (ledger !== row.balance) problems.push(`${r.username}: ledger sum ${formatUnits(ledger)} != balance ${formatUnits(row.balance)}`);
      if (t.n !== r.tickets || t.s !== r.stakes) problems.push(`${r.username}: ${t.n} tickets staking ${formatUnits(t.s)} stored, ${r.tickets} staking ${formatUnits(r.stakes)} accepted`);
    }
    const winRows = db.prepare(`SELECT t.id, t.win, t.claimed_at, COUNT(l.id) n, COALESCE(SUM(l.amount), 0) paid FROM tickets t
      LEFT JOIN ledger l ON l.kind = 'win' AND l.ref_id = t.id WHERE t.user_id IN (SELECT id FROM users WHERE role = 'retailer')
      GROUP BY t.id`).all();
    for (const w of winRows) {
      const due = w.win > 0 ? 1 : 0;
      if (w.n !== due || (due && (w.paid !== w.win || w.claimed_at === null))) problems.push(`ticket ${w.id}: win ${w.win}, paid ${w.n} times (${w.paid})`);
    }
    const unsettled = db.prepare('SELECT COUNT(*) n FROM tickets WHERE win IS NULL').get().n;
    if (unsettled) problems.push(`${unsettled} tickets were never drawn`);
    db.close();
    report.ledger = { exact: problems.length === 0, retailers: retailers.length, wonTickets: winRows.filter((w) => w.win > 0).length,
      problems: problems.slice(0, 20) };
    const p99 = report.sockets.delayMs.p99;
    report.aims = {
      countdownP99Within50ms: p99 !== undefined && p99 <= 50,
      ticketRateHeld: report.tickets.accepted === total && report.tickets.slowestSecond >= o.rate * 0.95,
      ledgerExact: report.ledger.exact,
    };
    const correct = report.ledger.exact && valid === o.sockets && missed === 0 && report.claims.paidOnce === won.length
      && report.claims.wrongAmount === 0 && exit === 0;
    report.correct = correct;
    if (o.json) process.stdout.write(JSON.stringify(report) + '\n');
    else console.log(JSON.stringify(report, null, 2));
    return correct ? 0 : 1;
  } finally {
    clearTimeout(deadline);
    for (const s of sockets) s.close();
    await backend.stop().catch(() => {});
    if (!o.keep) fs.rmSync(dir, { recursive: true, force: true });
  }
}

main().then((code) => process.exit(code), (err) => {
  console.error(`load: ${err.message}`);
  process.exit(2);
});
