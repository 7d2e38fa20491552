import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

const SCRIPT = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'load', 'loadtest.js');

// The load tool at a tiny size: every phase runs and the ledger it checks comes out exact.
test('the load script runs all its phases and finds the ledger exact', async () => {
  const args = ['--sockets', '5', '--retailers', '2', '--rate', '10', '--seconds', '1', '--tick-ms', '50', '--countdowns', '2',
    '--deadline-s', '120', '--json'];
  const { stdout } = await promisify(execFile)(process.execPath, [SCRIPT, ...args], { timeout: 150_000 });
  const r = JSON.parse(stdout.trim().split('\n').pop());
  assert.equal(r.correct, true, JSON.stringify(r));
  assert.deepEqual([r.sockets.connected, r.sockets.validTokens, r.sockets.missed], [5, 5, 0]);
  assert.equal(r.sockets.delayMs.n, 5 * r.sockets.countdownsMeasured);
  assert.ok(r.sockets.countdownsMeasured >= 1);
  assert.equal(r.tickets.accepted, 10);
  assert.ok(r.claims.wonTickets > 0, 'some tickets won');
  assert.equal(r.claims.paidOnce, r.claims.wonTickets);
  assert.equal(r.claims.refused409, 2 * r.claims.wonTickets, 'the other two claims of each were refused');
  assert.deepEqual([r.ledger.exact, r.ledger.problems], [true, []]);
});
