// A socket.io 4 server for the client's interoperability tests.
// Usage: node sio-test-server.mjs <socket.io module folder> [port]
// Prints {"event":"listening","port":N} once listening, then one JSON line per observation:
//   handshake (middleware saw auth + cookie), connection, message (event from a client),
//   disconnect, packet (ping/pong received from a client).
// Commands arrive on stdin, one JSON object per line:
//   {"cmd":"emit","event":E,"args":[...]}   to every connected socket
//   {"cmd":"disconnect"}                     server-side socket.disconnect() of every socket
//   {"cmd":"reject","message":M,"data":D}    the middleware refuses from now on ({"cmd":"accept"} undoes)
import { createServer } from 'node:http';
import { createInterface } from 'node:readline';
import { createRequire } from 'node:module';

const [moduleDir, portArg] = process.argv.slice(2);
const { Server } = createRequire(import.meta.url)(moduleDir);

const out = (obj) => process.stdout.write(JSON.stringify(obj) + '\n');

const http = createServer();
const io = new Server(http, {
  transports: ['websocket'],
  pingInterval: 300,
  pingTimeout: 200,
  connectTimeout: 1000,
});

let rejection = null;

io.use((socket, next) => {
  out({
    event: 'handshake',
    auth: socket.handshake.auth,
    cookie: socket.handshake.headers.cookie ?? null,
  });
  if (rejection) {
    const err = new Error(rejection.message);
    err.data = rejection.data;
    next(err);
  } else {
    next();
  }
});

io.on('connection', (socket) => {
  const engineSid = socket.conn.id;
  out({ event: 'connection', id: socket.id, engineSid, auth: socket.handshake.auth });
  socket.conn.on('packet', (packet) => {
    if (packet.type === 'ping' || packet.type === 'pong') out({ event: 'packet', id: socket.id, type: packet.type });
  });
  socket.onAny((name, ...args) => out({ event: 'message', id: socket.id, name, args }));
  socket.on('disconnect', (reason) => out({ event: 'disconnect', id: socket.id, reason }));
});

createInterface({ input: process.stdin }).on('line', (line) => {
  let cmd;
  try {
    cmd = JSON.parse(line);
  } catch {
    out({ event: 'bad-command' });
    return;
  }
  switch (cmd.cmd) {
    case 'emit':
      io.emit(cmd.event, ...(cmd.args ?? []));
      break;
    case 'disconnect':
      io.disconnectSockets();
      break;
    case 'reject':
      rejection = { message: cmd.message, data: cmd.data };
      break;
    case 'accept':
      rejection = null;
      break;
    default:
      out({ event: 'bad-command' });
  }
});
process.stdin.on('end', () => process.exit(0));

http.listen(Number(portArg ?? 0), '127.0.0.1', () => out({ event: 'listening', port: http.address().port }));
