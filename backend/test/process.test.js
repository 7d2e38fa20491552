import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFile } from 'node:child_process';
import { X509Certificate } from 'node:crypto';
import { promisify } from 'node:util';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { Agent } from 'undici';
import { Client, tempDir, sleep, until } from './helpers.js';

const SRC = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'src');
const run = promisify(execFile);
const PASSWORD = 'cli-' + Math.random().toString(36).slice(2);

async function admin(db, ...args) {
  const { stdout } = await run(process.execPath, [path.join(SRC, 'admin.js'), '--db', db, ...args]);
  return JSON.parse(stdout);
}

// Starts main.js and resolves once it printed its listening line.
function startProcess(dir, tickMs) {
  const child = spawn(process.execPath, [path.join(SRC, 'main.js'), '--port', '0', '--db', path.join(dir, 'db.sqlite'),
    '--tls-dir', path.join(dir, 'tls'), '--tick-ms', String(tickMs), '--test-hooks']);
  let stdout = '';
  child.stdout.on('data', (d) => { stdout += d; });
  const exited = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
  // Key generation on a busy machine can take a while; a child that never says it listens is killed,
  // or its pipes would keep this test process alive.
  return until(() => stdout.includes('\n'), 30_000).catch((err) => {
    child.kill('SIGKILL');
    throw err;
  }).then(() => {
    const line = stdout.split('\n')[0];
    const info = JSON.parse(line);
    const dispatcher = new Agent({ connect: { ca: fs.readFileSync(info.ca) } });
    return { child, line, info, exited, stdout: () => stdout, server: { origin: info.origin, dispatcher } };
  });
}

async function stop(p, signal) {
  p.child.kill(signal);
  const code = await p.exited;
  await p.server.dispatcher.close();
  return code;
}

// Pauses the clock at a count where betting is open.
async function pauseWhileOpen(c) {
  for (;;) {
    const { countdown } = (await c.post('/test/pause-rounds', {})).body.data;
    if (countdown >= 20 && countdown <= 59) return countdown;
    await c.post('/test/resume-rounds', {});
    await sleep(50);
  }
}

test('main.js prints its listening line, serves a verified certificate, and a restart loses nothing', async () => {
  const dir = tempDir();
  const db = path.join(dir, 'db.sqlite');
  const first = await startProcess(dir, 100);
  try {
    assert.match(first.line, /^\{"event":"listening","origin":"https:\/\/127\.0\.0\.1:\d+","ca":"[^"]+"\}$/);
    assert.ok(path.isAbsolute(first.info.ca));

    const ca = new X509Certificate(fs.readFileSync(first.info.ca));
    const leaf = new X509Certificate(fs.readFileSync(path.join(dir, 'tls', 'cert.pem')));
    assert.equal(ca.ca, true);
    assert.equal(leaf.ca, false);
    assert.ok(leaf.checkIssued(ca) && leaf.verify(ca.publicKey));
    assert.match(leaf.subjectAltName, /IP Address:127\.0\.0\.1/);
    assert.match(leaf.subjectAltName, /DNS:localhost/);
    assert.deepEqual(leaf.keyUsage, ['1.3.6.1.5.5.7.3.1']);

    await admin(db, 'create-user', '--username', 'agent800', '--password', PASSWORD, '--role', 'agent');
    const created = await admin(db, 'create-user', '--username', 'TA800', '--password', PASSWORD, '--role', 'retailer',
      '--balance', '500', '--parent', 'agent800');
    assert.equal(created.balance, 500);
    const [dep] = await Promise.all([
      admin(db, 'create-deposit', '--username', 'TA800', '--amount', '75.5'),
      assert.rejects(admin(db, 'create-user', '--username', 'TA801', '--password', 'x', '--role', 'boss')),
    ]);

    const c = new Client(first.server);
    assert.deepEqual((await c.get('/test/storage')).body.data, { journalMode: 'wal', synchronous: 'full' },
      'the running server commits durably');
    assert.equal((await c.login('TA800', PASSWORD)).status, 200);
    assert.equal((await c.post(`/api/userBalance/approveTransaction/${dep.transactionId}`, { status: true })).body.data.balance, 575.5);
    const countdown = await pauseWhileOpen(c);
    const ticket = (await c.post('/api/game/confirmBet', { bets: { 4: 25 }, gameId: 2, systemId: 'd' })).body.data;
    assert.equal(ticket.balance, 550.5);
    await c.post('/test/next-winner', { gameId: 2, winningNumber: 4, xValue: 2 });
    assert.equal(await stop(first, 'SIGTERM'), 0, 'clean exit on SIGTERM');
    assert.equal(first.stdout().trim().split('\n').length, 1, 'nothing but the listening line on stdout');

    const second = await startProcess(dir, 100);
    try {
      const c2 = new Client(second.server);
      c2.cookies = c.cookies;
      const resumed = (await c2.post('/test/pause-rounds', {})).body.data.countdown;
      assert.ok(resumed <= countdown && resumed >= countdown - 5, `clock resumed at ${resumed} after ${countdown}`);
      const report = (await c2.get('/api/game/getReportsByGameId/2/')).body;
      assert.equal(report.data[0].ticketId, ticket.ticketId, 'the session and the ticket survived');
      assert.equal((await c2.post('/api/auth/refresh-token')).status, 200);

      // The next draw of the restarted clock is forced to 4 with 2X: 25 x 9 x 2.
      await c2.post('/test/next-winner', { gameId: 2, winningNumber: 4, xValue: 2 });
      await c2.post('/test/resume-rounds', {});
      const check = await until(async () => {
        const body = (await c2.get('/api/game/checkLastBet/2')).body;
        return body.data?.ticketId === ticket.ticketId && body;
      }, 15_000);
      assert.equal(check.data.winAmount, 450);
      assert.equal((await c2.post('/api/game/claimTicket', { gameId: 2, ticketId: ticket.ticketId })).body.data.balance, 1000.5);
      const [balance, tickets] = await Promise.all([admin(db, 'balance', '--username', 'TA800'), admin(db, 'tickets', '--username', 'TA800')]);
      assert.deepEqual(balance, { username: 'TA800', balance: 1000.5, ledger: 1000.5 });
      assert.deepEqual(tickets.map((t) => [t.ticketId, t.stake, t.win, t.claimed]), [[ticket.ticketId, 25, 450, true]]);
    } finally {
      assert.equal(await stop(second, 'SIGINT'), 0, 'clean exit on SIGINT');
    }
  } finally {
    if (first.child.exitCode === null) first.child.kill('SIGKILL');
  }
});

test('bad start options are refused with a message on stderr', async () => {
  await assert.rejects(run(process.execPath, [path.join(SRC, 'main.js'), '--port', 'abc']), (err) => {
    assert.equal(err.code, 2);
    assert.match(err.stderr, /--port/);
    assert.equal(err.stdout, '');
    return true;
  });
});
