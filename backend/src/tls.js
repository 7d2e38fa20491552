import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const FILES = ['ca.pem', 'cert.pem', 'key.pem'];

// Uses ca.pem, cert.pem and key.pem of dir; creates a private CA and a loopback certificate when any is missing.
export function ensureTls(dir) {
  const abs = path.resolve(dir);
  if (!FILES.every((f) => fs.existsSync(path.join(abs, f)))) createTls(abs);
  return {
    caPath: path.join(abs, 'ca.pem'),
    cert: fs.readFileSync(path.join(abs, 'cert.pem')),
    key: fs.readFileSync(path.join(abs, 'key.pem')),
  };
}

function createTls(dir) {
  fs.mkdirSync(dir, { recursive: true });
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'tarvo-tls-'));
  const run = (...args) => execFileSync('openssl', args, { cwd: work, stdio: ['ignore', 'ignore', 'pipe'] });
  try {
    run('req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:P-256', '-nodes',
      '-keyout', 'ca-key.pem', '-out', 'ca.pem', '-days', '3650', '-subj', '/CN=Tarvo Backend Local CA',
      '-addext', 'basicConstraints=critical,CA:TRUE',
      '-addext', 'keyUsage=critical,keyCertSign,cRLSign',
      '-addext', 'subjectKeyIdentifier=hash');
    run('req', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:P-256', '-nodes',
      '-keyout', 'key.pem', '-out', 'cert.csr', '-subj', '/CN=127.0.0.1');
    fs.writeFileSync(path.join(work, 'ext.cnf'), [
      'basicConstraints=critical,CA:FALSE',
      'keyUsage=critical,digitalSignature,keyEncipherment',
      'extendedKeyUsage=serverAuth',
      'subjectAltName=IP:127.0.0.1,DNS:localhost',
      'authorityKeyIdentifier=keyid',
      'subjectKeyIdentifier=hash',
      '',
    ].join('\n'));
    run('x509', '-req', '-in', 'cert.csr', '-CA', 'ca.pem', '-CAkey', 'ca-key.pem', '-CAcreateserial',
      '-out', 'cert.pem', '-days', '825', '-sha256', '-extfile', 'ext.cnf');
    // The CA key is not kept: nothing else can ever be signed with it.
    for (const f of FILES) {
      fs.copyFileSync(path.join(work, f), path.join(dir, f));
    }
    fs.chmodSync(path.join(dir, 'key.pem'), 0o600);
  } finally {
    fs.rmSync(work, { recursive: true, force: true });
  }
}
