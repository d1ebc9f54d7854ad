// A 50 MB download through the page, from a local HTTPS origin, while keys are typed into a text
// field of the page: the delay until the save dialog shows, and the longest wait of a key press,
// beside the page's own fetch of the same bytes with its Base64 encoding (the work the page
// itself does before it hands the file over). Rounds alternate the order of the two. Then a
// read_watch_file of 25 MiB into the page, typed over the same way: its time and longest wait;
// and first, typing alone, for the longest wait the machine gives with nothing else going on.
// Usage: node download.mjs BRENVO [ROUNDS]   Prints one JSON object. BRENVO_BENCH_VERBOSE=1 adds
// the program's error output and the phases' times on the error stream.

import { harness, median, start, stopProcess } from '../startup/measure.mjs';
import { execFile } from 'node:child_process';
import { mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';

const [brenvo, roundsText] = process.argv.slice(2);
const rounds = Number(roundsText || 5);
const SIZE = Number(process.env.BRENVO_BENCH_DOWNLOAD_BYTES || 50 * 1000 * 1000);
const KEY_EVERY_MS = 25;

const bytes = Buffer.alloc(SIZE);
for (let i = 0; i < SIZE; i += 4) bytes.writeUInt32LE((Math.imul(i, 2654435761) >>> 0), i);

// The page: a focused field that notes the arrival of every key, and the two ways to get the
// file: the desktop download, or the page's own fetch and Base64 encoding (the same code the
// desktop download runs before it hands the text over).
const page = `<!doctype html><html><head><meta charset="utf-8"><title>bench</title></head><body>
<input id="field" style="width:90%"><script>
const field = document.getElementById('field');
let keys = [];
// When the desktop download had the bytes: its own log line says so.
let fetchedAt = 0;
const log = console.log.bind(console);
console.log = function (...args) {
  if (String(args[0]).startsWith('[Download] Got')) fetchedAt = Date.now();
  return log(...args);
};
field.addEventListener('keydown', () => keys.push(Date.now()));
addEventListener('focus', () => field.focus());
function post(body) { return fetch('/report', {method: 'POST', body: JSON.stringify(Object.assign({href: location.href}, body))}); }
async function waitSignal(name) {
  for (;;) {
    const answer = await fetch('/signal/' + encodeURIComponent(name));
    if (answer.status === 200) return;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}
function arrayBufferToBase64(buffer) {
  var bytes = new Uint8Array(buffer);
  var CHUNK = 8192;
  var chunks = [];
  for (var start = 0; start < bytes.length; start += CHUNK) {
    chunks.push(String.fromCharCode.apply(null, bytes.subarray(start, start + CHUNK)));
  }
  return btoa(chunks.join(''));
}
async function phase(name) {
  await waitSignal(name);
  field.focus();
  keys = [];
  const began = Date.now();
  if (name.startsWith('idle')) {
    // Nothing but the typing: how long a key waits on this machine at all.
    await new Promise((resolve) => setTimeout(resolve, 2000));
    await post({name, began, ended: Date.now()});
  } else if (name.startsWith('read')) {
    const text = await window.desktopAPI.readWatchFile('big.pdf');
    await post({name, began, ended: Date.now(), length: String(text).length});
  } else if (name.startsWith('peer')) {
    const response = await fetch('/big.bin?' + name, {credentials: 'same-origin'});
    const buffer = await response.arrayBuffer();
    const fetched = Date.now();
    const text = arrayBufferToBase64(buffer);
    await post({name, began, fetched, ended: Date.now(), length: text.length});
  } else {
    post({name, began});
    window.__desktopDownload('/big.bin?' + name);
  }
  await waitSignal(name + '-keys');
  await post({name: name + '-keys', keys, fetchedAt});
}
addEventListener('load', async () => {
  field.focus();
  await post({name: 'ready'});
  const order = new URLSearchParams(location.search).get('order').split(',');
  for (const name of order) await phase(name);
});
</script></body></html>`;

const display = await harness.startDisplay();
const scratch = await harness.makeHome();
const origin = await harness.startOrigin(scratch.root, {
  'brenvohq.com': {
    '/app/': page,
    '/big.bin': () => ({ body: bytes, headers: { 'content-type': 'application/octet-stream', 'cache-control': 'no-store' } }),
  },
});
const xdotool = (...args) =>
  new Promise((resolve) => execFile('xdotool', args, { env: { ...process.env, DISPLAY: display.display } }, () => resolve()));

// Presses a key every KEY_EVERY_MS until stopped; resolves to the send times.
function typeMeanwhile() {
  const sent = [];
  let running = true;
  const done = (async () => {
    while (running) {
      const at = Date.now();
      await xdotool('key', 'a');
      // The key is with the X server once xdotool is done; its own start-up is not the program's.
      sent.push(Date.now());
      await harness.sleep(Math.max(0, KEY_EVERY_MS - (Date.now() - at)));
    }
    return sent;
  })();
  return { stop: () => ((running = false), done) };
}

// The longest wait of a key sent in [from, to]: keys arrive in the order they were sent.
function longestWait(sent, received, from, to) {
  let longest = 0;
  let lost = 0;
  for (let i = 0; i < sent.length; i++) {
    if (sent[i] < from || sent[i] > to) continue;
    if (i >= received.length) {
      lost += 1;
      continue;
    }
    if (received[i] - sent[i] > longest && process.env.BRENVO_BENCH_VERBOSE) console.error(`WAIT sent ${sent[i]} got ${received[i]}`);
    longest = Math.max(longest, received[i] - sent[i]);
  }
  return { longest, lost };
}

async function savedDialog(timeout = 60000) {
  return harness.waitUntil('the save dialog', async () => {
    for (const id of await harness.windowsNamed(display.display, 'Save As')) {
      if ((await harness.windowInfo(display.display, id)).mapped) return id;
    }
    return null;
  }, timeout, 20);
}

const results = {
  ours: { delay: [], wait: [], lost: 0, fetch: [] },
  peer: { delay: [], wait: [], lost: 0, fetch: [] },
  read: { delay: [], wait: [], lost: 0, fetch: [] },
  idle: { delay: [], wait: [], lost: 0, fetch: [] },
};
const READ_SIZE = 25 * 1024 * 1024;
const readBytes = bytes.subarray(0, READ_SIZE);
try {
  for (let round = 0; round < rounds; round++) {
    const order = round % 2 ? [`peer${round}`, `ours${round}`] : [`ours${round}`, `peer${round}`];
    order.unshift(`idle${round}`);
    order.push(`read${round}`);
    const home = await harness.makeHome();
    // The watched folder, set as the program stores it, with a 25 MiB document in it.
    const watched = join(home.root, 'watched');
    await mkdir(watched, { recursive: true });
    await writeFile(join(watched, 'big.pdf'), readBytes);
    await mkdir(join(home.config, 'ai.brenvo.mail'), { recursive: true });
    await writeFile(join(home.config, 'ai.brenvo.mail', 'watch_folder.json'), JSON.stringify({ path: watched }));
    const url = `https://brenvohq.com/app/?order=${order.join(',')}`;
    const child = start(brenvo, [], { display: display.display, home, origin, url });
    await origin.reportMatching((r) => r.name === 'ready' && r.href === url, 60000);
    const main = await harness.mainWindow(display.display);
    for (const name of order) {
      await xdotool('windowfocus', '--sync', main);
      await harness.sleep(300);
      const typing = typeMeanwhile();
      await harness.sleep(200);
      origin.signal(name);
      const which = ['peer', 'read', 'idle'].find((kind) => name.startsWith(kind)) || 'ours';
      const began = (await origin.reportMatching((r) => r.name === name && r.href === url, 60000)).began;
      let ended;
      let dialog = null;
      if (which !== 'ours') {
        const done = await origin.reportMatching((r) => r.name === name && r.ended && r.href === url, 60000);
        ended = done.ended;
        if (which === 'peer') results.peer.fetch.push(done.fetched - began);
        // A figure of a file that did not arrive whole would measure nothing.
        const expected = { peer: Math.ceil(SIZE / 3) * 4, read: Math.ceil(READ_SIZE / 3) * 4 }[which];
        if (expected !== undefined && done.length !== expected) {
          throw new Error(`${name}: the page got ${done.length} characters of Base64, not ${expected}`);
        }
      } else {
        dialog = await savedDialog();
        ended = Date.now();
      }
      await harness.sleep(200);
      const sent = await typing.stop();
      origin.signal(name + '-keys');
      const { keys, fetchedAt } = await origin.reportMatching((r) => r.name === name + '-keys' && r.href === url, 30000);
      if (which === 'ours') results.ours.fetch.push(fetchedAt - began);
      const wait = longestWait(sent, keys, began, ended);
      if (process.env.BRENVO_BENCH_VERBOSE) console.error(`PHASE ${name} began ${began} fetched ${fetchedAt} ended ${ended}`);
      results[which].delay.push(ended - began);
      results[which].wait.push(wait.longest);
      results[which].lost += wait.lost;
      if (dialog) {
        await xdotool('windowfocus', '--sync', dialog, 'key', 'Escape');
        await harness.sleep(300);
      }
    }
    await stopProcess(child);
    await home.remove();
  }
} finally {
  await harness.stopAll();
  await origin.close();
  await scratch.remove();
}
console.log(JSON.stringify({
  rounds,
  dialog_ms: results.ours.delay,
  page_fetch_encode_ms: results.peer.delay,
  input_wait_ms: results.ours.wait,
  input_wait_page_only_ms: results.peer.wait,
  lost_keys: results.ours.lost + results.peer.lost + results.read.lost,
  // The fetch alone, within each: the bytes are in the page.
  fetch_ms: results.ours.fetch,
  read_ms: results.read.delay,
  read_input_wait_ms: results.read.wait,
  idle_input_wait_ms: results.idle.wait,
  page_fetch_ms: results.peer.fetch,
  median_dialog_ms: median(results.ours.delay),
  median_peer_ms: median(results.peer.delay),
}));
