// Answers go only to the document that asked, through the real program: the maker's page in
// window "main" asks for large reads of the watched folder (sliced answers), for scans and
// statuses and notifications (answers of one message), or fills the worker pool with notifications to a server that
// never answers and queues a scan and reads behind them, and at once goes on to a sign-in
// provider's address that the window lets in. The provider's page listens on the web channel from
// its document's start, with a client of its own and with a raw listener of the transport, and
// must hear none of it, round after round.

import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { test } from 'node:test';

import { testPage, track } from './support/harness.mjs';
import { useSession } from './support/session.mjs';

const SERVER = process.env.NOTIFICATION_SERVER_BIN;
if (!SERVER) throw new Error('NOTIFICATION_SERVER_BIN must name the test notification server');

// The rounds, in order: each is one navigation from the maker's page to the provider's.
//   large  three reads of a 20 MiB document: answers in slices
//   small  reads of a small document, statuses, a scan, and notifications whose answers come
//          late: answers of one message each
//   busy   70 notifications fill the worker pool; a scan and six large reads wait behind them
const ROUNDS = ['large', 'large', 'large', 'small', 'small', 'small', 'busy', 'busy'];
// How long the provider's page listens: what the maker's page asked is answered within it (the
// reads take well under a second; the notifications' server times out after 3 s).
const LISTEN_MS = { large: 4000, small: 6000, busy: 7000 };

// The big document: 20 MiB of one text, whose Base64 is one recognisable run.
const SECRET = 'BRENVOSECRET';
const SECRET_BASE64 = Buffer.from(SECRET).toString('base64');
const BIG_BYTES = 20 << 20;
// A document whose answer (its Base64 in JSON) still fits in one message.
const SMALL_BYTES = 256 << 10;

const pages = {
  'brenvohq.com': {
    '/app/': testPage(`
      const rounds = ${JSON.stringify(ROUNDS)};
      const round = Number(new URLSearchParams(location.search).get('round') || 0);
      const kind = rounds[round];
      if (kind === undefined) return report('done');
      const { core, notification } = window.__hostShell;
      // Asked and not waited for: the page leaves at once.
      const ask = (cmd, args) => { core.invoke(cmd, args).catch(() => {}); };
      if (kind === 'large') {
        for (let i = 0; i < 3; i++) ask('read_watch_file', {relPath: 'big.pdf'});
      } else if (kind === 'small') {
        // Answers of one message each; the notifications' come once their server has timed out.
        for (let i = 0; i < 10; i++) {
          notification.sendNotification({title: 'late ' + i}).catch(() => {});
          ask('read_watch_file', {relPath: 'small.pdf'});
          ask('watch_folder_status', {});
        }
        ask('scan_watch_folder', {});
      } else {
        for (let i = 0; i < 70; i++) notification.sendNotification({title: 'held ' + i}).catch(() => {});
        ask('scan_watch_folder', {});
        for (let i = 0; i < 6; i++) ask('read_watch_file', {relPath: 'big.pdf'});
      }
      location.href = 'https://accounts.google.com/signin?round=' + round + '&kind=' + kind;
    `),
  },
  'accounts.google.com': {
    // A page of the provider's own: a web-channel client of its own and a raw listener of the
    // transport, both from the start of its document.
    '/signin': testPage(`
      const params = new URLSearchParams(location.search);
      const round = Number(params.get('round'));
      const kind = params.get('kind');
      await new Promise((resolve) => setTimeout(resolve, ${JSON.stringify(LISTEN_MS)}[kind]));
      const heard = window.__heard;
      await report('heard', {
        round,
        kind,
        client: heard.client.length,
        signals: heard.raw.filter((message) => message.type === 1).length,
        secret: heard.secret,
        sample: heard.raw.filter((message) => message.type === 1).slice(0, 3),
        clientUp: heard.clientUp,
      });
      location.href = 'https://brenvohq.com/app/?round=' + (round + 1);
    `, {
      head: `<script>
        window.__heard = {client: [], raw: [], secret: false, clientUp: false};
        (function () {
          var heard = window.__heard;
          var transport = qt.webChannelTransport;
          new QWebChannel(transport, function (channel) {
            var bridge = channel.objects.hostBridge;
            heard.clientUp = !!bridge;
            ['answered', 'answeredPart', 'answeredInParts'].forEach(function (name) {
              bridge[name].connect(function (id) { heard.client.push({name: name, id: String(id)}); });
            });
          });
          var inner = transport.onmessage;
          transport.onmessage = function (message) {
            var text = String(message.data);
            if (text.indexOf(${JSON.stringify(SECRET_BASE64)}) >= 0) heard.secret = true;
            var parsed = {};
            try { parsed = JSON.parse(text); } catch (error) {}
            heard.raw.push({type: parsed.type, signal: parsed.signal, length: text.length});
            if (inner) inner.call(transport, message);
          };
        })();
      </script>`,
    }),
  },
};

// Starts the test's notification server on the session's bus, answering nothing.
function startSilentServer(address) {
  const child = track(spawn(SERVER, ['--silent'], {
    env: { PATH: process.env.PATH, DBUS_SESSION_BUS_ADDRESS: address },
    stdio: ['pipe', 'pipe', 'inherit'],
  }));
  return new Promise((resolve, reject) => {
    child.stdout.on('data', (chunk) => {
      if (String(chunk).includes('"ready"')) resolve(child);
    });
    child.once('exit', (code) => reject(new Error(`the notification server ended early (${code})`)));
  });
}

const session = useSession({
  pages,
  async prepare({ home, bus }) {
    const watched = join(home.home, 'Documents', 'watched');
    await mkdir(join(watched, 'many'), { recursive: true });
    await writeFile(join(watched, 'big.pdf'), Buffer.alloc(BIG_BYTES, SECRET));
    await writeFile(join(watched, 'small.pdf'), Buffer.alloc(SMALL_BYTES, SECRET));
    // Enough documents that a scan takes its time, and its answer still fits in one message.
    const names = Array.from({ length: 3000 }, (_, i) => join(watched, 'many', `f${String(i).padStart(4, '0')}.pdf`));
    for (let i = 0; i < names.length; i += 200) {
      await Promise.all(names.slice(i, i + 200).map((name) => writeFile(name, 'x')));
    }
    const settings = join(home.config, 'ai.brenvo.mail');
    await mkdir(settings, { recursive: true });
    await writeFile(join(settings, 'watch_folder.json'), JSON.stringify({ path: watched }));
    await startSilentServer(bus.address);
  },
});

test('the next document, a provider\'s page listening on the channel, hears no answer of the page before it', async () => {
  const { origin } = session;
  const rows = [];
  for (let round = 0; round < ROUNDS.length; round++) {
    const heard = await origin.reportMatching((r) => r.name === 'heard' && r.round === round, 60000);
    assert.equal(heard.host, 'accounts.google.com');
    assert.equal(heard.clientUp, true, 'the provider\'s own client reached the bridge');
    rows.push({ round, kind: heard.kind, client: heard.client, signals: heard.signals, secret: heard.secret, sample: heard.sample });
  }
  await origin.report('done', 60000);
  const quiet = rows.map(({ round, kind }) => ({ round, kind, client: 0, signals: 0, secret: false, sample: [] }));
  assert.deepEqual(rows, quiet);
  assert.equal(session.program.exitCode, null);
});
