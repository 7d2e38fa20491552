// Captures seed inputs for the fuzz targets from the reference backend: for `socketio` the raw
// Engine.IO and Socket.IO frames a terminal receives (open, connect, countdowns, winning numbers, a
// refusal); for `replies` the body of every kind of HTTP reply the terminal reads, refusals included.
// Needs the backend's packages (scripts/setup installs them).
// Run: node terminal/fuzz/capture-seeds.mjs [socketio] [replies]   (no name: both)
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const backend = path.join(here, '../../backend');
const { startTestServer, loggedIn, addUser, Client } = await import(path.join(backend, 'test/helpers.js'));
const { UNITS_PER_RUPEE } = await import(path.join(backend, 'src/money.js'));
const WebSocket = createRequire(path.join(backend, 'package.json'))('ws');

const corpus = path.join(here, 'corpus');
function save(target, name, text) {
  fs.mkdirSync(path.join(corpus, target), { recursive: true });
  fs.writeFileSync(path.join(corpus, target, `${name}.txt`), text);
}

// Frames received on one raw websocket until `enough` says so; the first frame of each kind is kept.
function frames(server, auth, enough) {
  const url = `${server.origin.replace('https:', 'wss:')}/socket.io/?EIO=4&transport=websocket`;
  const ws = new WebSocket(url, { ca: server.ca });
  const seen = new Map();
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => { ws.terminate(); reject(new Error('no frames in time')); }, 10_000);
    ws.on('error', reject);
    ws.on('message', (data) => {
      const text = data.toString();
      if (text.startsWith('0')) ws.send(`40${JSON.stringify(auth)}`);
      if (text === '2') ws.send('3');
      const m = /^42\["([^"]+)"/.exec(text);
      const names = { 0: 'open', 2: 'ping', 40: 'connect', 41: 'disconnect', 44: 'connect-error' };
      const kind = m ? `event-${m[1]}` : names[text.match(/^\d+/)?.[0]] ?? 'frame';
      if (!seen.has(kind)) seen.set(kind, text);
      if (enough(seen)) {
        clearTimeout(timer);
        ws.close();
        resolve(seen);
      }
    });
  });
}

async function captureSocketio() {
  const server = await startTestServer({ tickMs: 5 });
  try {
    const client = await loggedIn(server, 'seedretailer');
    const live = await frames(server, { token: client.token },
      (seen) => ['countdown', 'winningNumber_SD1', 'winningNumber_SD2', 'winningNumber_Single0', 'winningNumber_Double0']
        .every((e) => seen.has(`event-${e}`)));
    const refused = await frames(server, { token: 'not-a-token' }, (seen) => seen.has('event-error'));
    for (const [kind, text] of [...live, ...refused]) {
      // Tokens and session ids are random each run; keep their shape, not their value.
      save('socketio', kind.replace(/[^A-Za-z0-9-]/g, '_'), text.replaceAll(client.token, 'TOKEN'));
    }
  } finally {
    await server.stop();
  }
}

// One seed per kind of reply, named for the request and what it answered.
async function captureReplies() {
  const server = await startTestServer({ manualClock: true });
  const secrets = [];
  const keep = (name, res) => {
    let text = JSON.stringify(res.body);
    for (const secret of secrets) text = text.replaceAll(secret, 'SECRET');
    save('replies', name, text);
  };
  try {
    server.tickTo(59);
    await addUser(server, { username: 'seedagent', role: 'agent', balance: 0 });
    const c = await loggedIn(server, 'seedretailer', { balance: 5000, parent: 'seedagent' });
    const orphan = await loggedIn(server, 'seedorphan', { balance: 10 });
    secrets.push(c.token, c.cookies.get('refreshToken'), orphan.token);
    const hooks = new Client(server);
    const setWinner = (gameId, winningNumber, xValue = 1) => hooks.post('/test/next-winner', { gameId, winningNumber, xValue });
    const draw = () => { server.tickTo(0); server.tickTo(59); };
    const bet = (gameId, bets) => c.post('/api/game/confirmBet', { bets, gameId, systemId: 'seed-device' });
    const deposit = (rupees) => {
      const user = server.db.prepare('SELECT id, parent_id FROM users WHERE username = ?').get('seedretailer');
      return String(server.db.prepare('INSERT INTO transfers (user_id, from_id, amount, created_at) VALUES (?, ?, ?, ?)')
        .run(user.id, user.parent_id, rupees * UNITS_PER_RUPEE, Date.now()).lastInsertRowid);
    };

    keep('login', await c.login('seedretailer'));
    keep('login-agent', await new Client(server).login('seedagent'));
    keep('login-refused', await new Client(server).login('seedretailer', 'wrong password'));
    keep('refresh-token', await c.post('/api/auth/refresh-token'));
    secrets.push(c.token, c.cookies.get('refreshToken'));
    keep('unauthorized', await new Client(server).get('/api/game/last10Results/1'));

    keep('pending-none', await c.get('/api/userBalance/getPendingWithdrawals'));
    const first = deposit(1500.5);
    deposit(20);
    keep('pending-two', await c.get('/api/userBalance/getPendingWithdrawals'));
    keep('approve-accepted', await c.post(`/api/userBalance/approveTransaction/${first}`, { status: true }));
    keep('approve-no-longer-pending', await c.post(`/api/userBalance/approveTransaction/${first}`, { status: true }));
    keep('parent-agent', await c.get('/api/userBalance/getParentAgent'));
    keep('parent-agent-none', await orphan.get('/api/userBalance/getParentAgent'));
    const password = (await import(path.join(backend, 'test/helpers.js'))).PASSWORD;
    keep('withdrawal', await c.post('/api/userBalance/requestWithdrawal', { amount: '250.75', password }));
    keep('withdrawal-wrong-password', await c.post('/api/userBalance/requestWithdrawal', { amount: '1', password: 'wrong' }));

    keep('last-bet-none', await c.get('/api/game/checkLastBet/1'));
    const games = [[1, '7', 3], [2, '3', 4], [4, '17', 1], [6, '00', 1]];
    const tickets = {};
    for (const [gameId, winner] of games) {
      keep(`ticket-game${gameId}`, await bet(gameId, { [winner]: 10, 1: gameId <= 2 ? 2 : 2.5 }));
      tickets[gameId] = (await bet(gameId, { 2: 1 })).body.data.ticketId;
    }
    keep('ticket-refused', await bet(1, { 99: 10 }));
    for (const [gameId, winner, xValue] of games) await setWinner(gameId, winner, xValue);
    draw();
    keep('last-bet-loss', await c.get('/api/game/checkLastBet/1'));
    for (const [gameId, winner] of games) {
      await bet(gameId, { [winner]: 5 });
      await setWinner(gameId, winner, gameId === 2 ? 2 : 1);
    }
    draw();
    keep('last-bet-win', await c.get('/api/game/checkLastBet/2'));
    const won = (await c.get('/api/game/checkLastBet/4')).body.data.ticketId;
    keep('claim-paid', await c.post('/api/game/claimTicket', { gameId: 4, ticketId: won }));
    keep('claim-again', await c.post('/api/game/claimTicket', { gameId: 4, ticketId: won }));
    keep('claim-lost', await c.post('/api/game/claimTicket', { gameId: 1, ticketId: tickets[1] }));
    await bet(6, { '00': 1 });

    for (const [gameId] of games) {
      keep(`last10-game${gameId}`, await c.get(`/api/game/last10Results/${gameId}`));
      keep(`report-game${gameId}`, await c.get(`/api/game/getReportsByGameId/${gameId}/`));
    }
    keep('draw-time', await c.get('/api/game/getGameDrawTimeAndDate/1'));
    keep('x-value-counts', await c.get('/api/game/getXValueCountToday/2'));
    keep('report-bad-dates', await c.get('/api/game/getReportsByGameId/1/', { fromDate: '2024-02-30', toDate: '2024-03-01' }));
    keep('not-found', await c.get('/api/game/nothing'));
  } finally {
    await server.stop();
  }
}

const wanted = process.argv.slice(2);
if (!wanted.length || wanted.includes('socketio')) await captureSocketio();
if (!wanted.length || wanted.includes('replies')) await captureReplies();
