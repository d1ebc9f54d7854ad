// What every end-to-end test needs: a display of its own (Xvfb), a temporary home, a local
// HTTPS origin that stands in for the maker's hosts, the program started against it, and the
// X window queries that check what the user would see. Every process started here is stopped
// by its id when the test is done. A wait that times out fails with what the test's programs
// last wrote, how they stand, and the windows on the display (diagnostics.mjs).

import { spawn, execFile } from 'node:child_process';
import { mkdtemp, mkdir, readFile, rm, writeFile } from 'node:fs/promises';
import { createServer } from 'node:https';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';

import {
  describeState, diagnostics, isEngineProcess, isRunning, processTree, programsOn, timedOut, watchDisplay,
  watchProgram,
} from './diagnostics.mjs';

export { diagnostics, isRunning, programsOn };

const run = promisify(execFile);

export const BRENVO = process.env.BRENVO_BIN;
if (!BRENVO) throw new Error('BRENVO_BIN must name the program to test');

export function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

// How long a wait for something the program does gives it by default before the test fails: a
// bound for failing, not a pace. Two cores running four of these tests at once, beside other
// work, make a dialog or a page's answer take seconds.
export const PATIENCE = 30000;

// Polls `probe` until it gives a truthy value; fails with `what` and the diagnostics after
// `timeout` ms.
export async function waitUntil(what, probe, timeout = PATIENCE, every = 100) {
  const start = Date.now();
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() - start > timeout) throw await timedOut(what, Date.now() - start);
    await sleep(every);
  }
}

// A start-up is waited for as long as it goes on: for `timeout` ms in any case, and past that
// while the program still runs with its web engine's processes alive (or its processes still
// gain processor time), up to `ceiling` ms. A loaded machine makes a start slow, not stuck.
export const START_TIMEOUT = 40000;
export const START_CEILING = 180000;
// How long a start without the engine's processes may go without using the processor.
const STILL_FOR = 10000;

// Polls `probe` while `program` starts (by default: the programs started on `display`); fails at
// once, with the diagnostics, when they have ended, and as a hang when the start stops going on.
export async function waitWhileStarting(what, probe, {
  display, program, timeout = START_TIMEOUT, ceiling = START_CEILING, every = 100,
} = {}) {
  const start = Date.now();
  let cpuSeen = -1;
  let progressAt = start;
  let nextLook = 0;
  for (;;) {
    const value = await probe();
    if (value) return value;
    const now = Date.now();
    const waited = now - start;
    const watched = program ? [program] : programsOn(display);
    const running = watched.filter(isRunning);
    if (watched.length > 0 && running.length === 0) {
      throw await timedOut(what, waited, `the program ${describeState(watched.at(-1))}`);
    }
    if (waited > timeout) {
      if (running.length === 0) throw await timedOut(what, waited);
      if (waited > ceiling) throw await timedOut(what, waited, 'the program still runs but took longer than a start may take');
      if (now >= nextLook) {
        nextLook = now + 1000;
        const processes = (await Promise.all(running.map((child) => processTree(child.pid)))).flat();
        const cpu = processes.reduce((sum, p) => sum + p.cpu, 0);
        if (cpu > cpuSeen) {
          cpuSeen = cpu;
          progressAt = now;
        }
        if (!processes.some(isEngineProcess) && now - progressAt > STILL_FOR) {
          throw await timedOut(what, waited,
            `the program runs without its web engine's processes and used no processor time for ${STILL_FOR / 1000} s`);
        }
      }
    }
    await sleep(every);
  }
}

// ---- processes ----

const started = new Set();

// Stopped by stopAll() when the test is done.
export function track(child) {
  started.add(child);
  child.once('exit', () => started.delete(child));
  return child;
}

export async function stop(child, grace = 3000) {
  if (!child || child.exitCode !== null || child.signalCode !== null) return;
  const exited = new Promise((resolve) => child.once('exit', resolve));
  child.kill('SIGTERM');
  const timer = setTimeout(() => child.kill('SIGKILL'), grace);
  await exited;
  clearTimeout(timer);
}

export async function stopAll() {
  await Promise.all([...started].map((child) => stop(child)));
}

// Resolves to the child's { code, signal } once it has ended, or to { code: 'still running' }
// after `timeout` ms, and then writes the diagnostics to stderr.
export async function exitWithin(child, timeout) {
  let timer;
  const ended = await Promise.race([
    child.exited,
    new Promise((resolve) => (timer = setTimeout(() => resolve({ code: 'still running' }), timeout))),
  ]);
  clearTimeout(timer);
  if (ended.code === 'still running') {
    process.stderr.write(`pid ${child.pid} had not ended after ${timeout / 1000} s\n${await diagnostics()}\n`);
  }
  return ended;
}

// ---- a display ----

// Starts Xvfb on a display number it picks itself (-displayfd); resolves to ":N". With `fbdir`
// the screen's pixels can be read from that folder (screenPixel). The server does not reset
// when its last client leaves (-noreset): a program started while it resets, as a test's next
// launch on a bare display can be, cannot connect and ends at once.
export async function startDisplay({ fbdir } = {}) {
  const extra = fbdir ? ['-fbdir', fbdir] : [];
  const child = track(
    spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1920x1080x24', '-nolisten', 'tcp', '-noreset', ...extra], {
      stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
    }),
  );
  const number = await new Promise((resolve, reject) => {
    let text = '';
    child.stdio[3].on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) resolve(text.trim());
    });
    child.once('exit', (code) => reject(new Error(`Xvfb ended early (${code})`)));
  });
  watchDisplay(`:${number}`);
  return { display: `:${number}`, child };
}

// ---- a home of its own ----

export async function makeHome() {
  const root = await mkdtemp(join(tmpdir(), 'brenvo-e2e-'));
  const dirs = {
    root,
    home: join(root, 'home'),
    config: join(root, 'home', '.config'),
    data: join(root, 'home', '.local', 'share'),
    cache: join(root, 'home', '.cache'),
    runtime: join(root, 'runtime'),
  };
  for (const dir of [dirs.config, dirs.data, dirs.cache]) await mkdir(dir, { recursive: true });
  await mkdir(dirs.runtime, { mode: 0o700 });
  dirs.openerLog = join(root, 'opened.txt');
  dirs.remove = () => rm(root, { recursive: true, force: true });
  return dirs;
}

// ---- the local HTTPS origin ----

async function makeCertificate(folder) {
  const key = join(folder, 'key.pem');
  const cert = join(folder, 'cert.pem');
  await run('openssl', [
    'req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-keyout', key, '-out', cert, '-days', '1',
    '-subj', '/CN=brenvohq.com',
    '-addext', 'subjectAltName=DNS:brenvohq.com,DNS:*.brenvohq.com,DNS:evil.example,DNS:accounts.google.com',
  ]);
  return { key: await readFile(key), cert: await readFile(cert) };
}

// Answers one request with a served entry: HTML text, or { status, headers, body } for anything
// else (a file, a feed, an error).
function respond(response, entry) {
  if (typeof entry === 'string') {
    response.setHeader('content-type', 'text/html; charset=utf-8');
    response.setHeader('cache-control', 'no-store');
    response.end(entry);
    return;
  }
  response.statusCode = entry.status ?? 200;
  for (const [name, value] of Object.entries(entry.headers ?? {})) response.setHeader(name, value);
  response.end(entry.body ?? '');
}

// Serves `pages` (host -> path -> entry) and collects what test pages POST to /report. An entry
// is what respond() takes, or a function that gives one (or a promise of one: the request is
// answered when it settles).
export async function startOrigin(folder, pages) {
  const reports = [];
  const waiters = new Set();
  const signals = new Set();
  const orders = [];
  let ordersTaken = 0;
  const requests = [];
  const server = createServer(await makeCertificate(folder), (request, response) => {
    const host = (request.headers.host || '').replace(/:\d+$/, '');
    const path = request.url.split('?')[0];
    if (request.method === 'POST' && path === '/report') {
      let body = '';
      request.on('data', (chunk) => (body += chunk));
      request.on('end', () => {
        let report;
        try {
          report = JSON.parse(body);
        } catch {
          report = { unreadable: body };
        }
        reports.push({ host, ...report });
        for (const waiter of waiters) waiter();
        response.end('ok');
      });
      return;
    }
    if (path.startsWith('/signal/')) {
      response.statusCode = signals.has(decodeURIComponent(path.slice('/signal/'.length))) ? 200 : 204;
      response.end();
      return;
    }
    // Each order goes to one page only, also across reloads.
    if (path === '/order') {
      if (ordersTaken < orders.length) {
        response.setHeader('content-type', 'application/json');
        response.end(JSON.stringify({ n: ordersTaken, script: orders[ordersTaken++] }));
      } else {
        response.statusCode = 204;
        response.end();
      }
      return;
    }
    requests.push({ host, path });
    const entry = pages[host]?.[path];
    if (entry === undefined) {
      response.statusCode = 404;
      response.end('not found');
      return;
    }
    if (typeof entry === 'function') {
      Promise.resolve(entry()).then((answer) => respond(response, answer), () => response.destroy());
      return;
    }
    respond(response, entry);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const port = server.address().port;

  // Resolves to the first report that `match` accepts (reports already in count).
  function report(match, timeout = PATIENCE, what = 'a report') {
    return new Promise((resolve, reject) => {
      const check = () => {
        const found = reports.find(match);
        if (!found) return false;
        cleanup();
        resolve(found);
        return true;
      };
      const timer = setTimeout(async () => {
        cleanup();
        let got = JSON.stringify(reports);
        if (got.length > 4000) got = got.slice(0, 4000) + ' …';
        reject(await timedOut(what, timeout, 'got ' + got));
      }, timeout);
      const cleanup = () => {
        clearTimeout(timer);
        waiters.delete(check);
      };
      if (!check()) waiters.add(check);
    });
  }

  // Has the page that serves orders (serveOrders) run `script`, the body of an async function
  // that gets the page's invoke; resolves to its outcome, {ok: value} or {error: text}.
  async function runInPage(script, timeout) {
    const n = orders.length;
    orders.push(script);
    const shown = script.length > 200 ? `${script.slice(0, 200)} …` : script;
    return (await report((r) => r.name === `order-${n}`, timeout, `the page's outcome of order ${n}: ${shown}`)).outcome;
  }

  return {
    port,
    reports,
    // The paths asked for, in order, with their hosts (reports, signals and orders left out).
    requests,
    report: (name, timeout) => report((r) => r.name === name, timeout, `the page's report "${name}"`),
    reportMatching: report,
    // Lets a page waiting in waitSignal(name) go on.
    signal: (name) => signals.add(name),
    run: runInPage,
    // One command of the program, called by the page: {ok: answer} or {error: text}.
    invoke: (cmd, args = {}, timeout) => runInPage(`return invoke(${JSON.stringify(cmd)}, ${JSON.stringify(args)});`, timeout),
    // Connections the program's web view kept open end with it, not after their idle timeout.
    close: () =>
      new Promise((resolve) => {
        server.close(resolve);
        server.closeAllConnections();
      }),
  };
}

// A test page: `script` runs after the document has loaded; report(name, fields) posts to the
// page's own origin, waitSignal(name) waits until the test calls origin.signal(name), and
// serveOrders() runs what the test hands it with origin.run() and origin.invoke().
export function testPage(script, { head = '', body = '' } = {}) {
  return `<!doctype html><html><head><meta charset="utf-8"><title>test page</title>${head}
<script>
function report(name, fields) {
  return fetch('/report', {method: 'POST', body: JSON.stringify(Object.assign({name: name, href: location.href}, fields || {}))});
}
async function waitSignal(name) {
  for (;;) {
    const answer = await fetch('/signal/' + encodeURIComponent(name));
    if (answer.status === 200) return;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}
function settle(promise) {
  return promise.then(function (value) { return {ok: value}; }, function (error) { return {error: error}; });
}
async function serveOrders() {
  const AsyncFunction = (async function () {}).constructor;
  for (;;) {
    const answer = await fetch('/order');
    if (answer.status !== 200) {
      await new Promise((resolve) => setTimeout(resolve, 100));
      continue;
    }
    const order = await answer.json();
    const outcome = await settle(Promise.resolve().then(() =>
      new AsyncFunction('invoke', order.script)(window.__hostShell && window.__hostShell.core.invoke)));
    // The program rejects with texts, the page with Errors.
    if (outcome.error instanceof Error) outcome.error = String(outcome.error.message);
    await report('order-' + order.n, {outcome});
  }
}
</script></head><body>${body}<script>
window.addEventListener('load', function () { setTimeout(async function () { ${script} }, 300); });
</script></body></html>`;
}

// ---- the program ----

export function launch({ display, home, origin, url, args = [], extraEnv = {}, binary = BRENVO, cwd }) {
  const hosts = ['brenvohq.com', 'app.brenvohq.com', 'evil.example', 'accounts.google.com']
    .map((host) => `MAP ${host}:443 127.0.0.1:${origin.port}`)
    .join(', ');
  const env = {
    PATH: process.env.PATH,
    DISPLAY: display,
    HOME: home.home,
    XDG_CONFIG_HOME: home.config,
    XDG_DATA_HOME: home.data,
    XDG_CACHE_HOME: home.cache,
    XDG_RUNTIME_DIR: home.runtime,
    QTWEBENGINE_CHROMIUM_FLAGS: `--host-resolver-rules="${hosts}" --ignore-certificate-errors`,
    BRENVO_TEST_OPENER_LOG: home.openerLog,
    ...extraEnv,
  };
  if (process.getuid && process.getuid() === 0) env.QTWEBENGINE_DISABLE_SANDBOX = '1';
  if (url !== undefined) env.BRENVO_URL = url;
  const child = track(spawn(binary, args, { env, cwd, stdio: ['ignore', 'pipe', 'pipe'] }));
  // Its stdout and stderr, each kept in a bounded ring for the diagnostics; `output` is the end of
  // both as they came.
  watchProgram(child, { display, command: [binary, ...args] });
  Object.defineProperty(child, 'output', { get: () => child.outputRing.text() });
  child.exited = new Promise((resolve) => child.once('exit', (code, signal) => resolve({ code, signal })));
  return child;
}

export async function openedTargets(home) {
  try {
    return (await readFile(home.openerLog, 'utf8')).split('\n').filter(Boolean);
  } catch {
    return [];
  }
}

// ---- what the X server shows ----

// Runs an X client program against `display`; resolves to its output.
export async function x(display, tool, args) {
  const { stdout } = await run(tool, args, { env: { ...process.env, DISPLAY: display } });
  return stdout;
}

// The text of `xwininfo -root -tree`. Windows come and go while the tree is read (the engine
// makes short-lived ones): a failed read is made again.
export async function windowTreeText(display) {
  for (let attempt = 0; ; attempt++) {
    try {
      return await x(display, 'xwininfo', ['-root', '-tree']);
    } catch (error) {
      if (attempt >= 10) throw error;
      await sleep(50);
    }
  }
}

// Top-level client windows with their names, as "0x..." ids.
export async function windowsNamed(display, name) {
  const tree = await windowTreeText(display);
  const ids = [];
  for (const line of tree.split('\n')) {
    const match = line.match(/^\s+(0x[0-9a-f]+) "([^"]*)"/);
    if (match && match[2] === name) ids.push(match[1]);
  }
  return ids;
}

export async function windowInfo(display, id) {
  const info = await x(display, 'xwininfo', ['-id', id]);
  const props = await x(display, 'xprop', ['-id', id]);
  const field = (label) => Number((info.match(new RegExp(`${label}:\\s+(-?\\d+)`)) || [])[1]);
  const minimum = props.match(/program specified minimum size: (\d+) by (\d+)/);
  const motif = props.match(/_MOTIF_WM_HINTS\(_MOTIF_WM_HINTS\) = (.*)/);
  return {
    width: field('Width'),
    height: field('Height'),
    x: field('Absolute upper-left X'),
    y: field('Absolute upper-left Y'),
    mapped: /Map State: IsViewable/.test(info),
    minWidth: minimum ? Number(minimum[1]) : undefined,
    minHeight: minimum ? Number(minimum[2]) : undefined,
    // Motif hints: flags, functions, decorations, ...; decorations 0 with the flag bit 2 set is
    // a window without the frame of the window manager.
    frameless: motif ? isFrameless(motif[1]) : false,
    props,
  };
}

function isFrameless(hints) {
  const [flags, , decorations] = hints.split(',').map((v) => Number(v.trim()));
  return (flags & 0x2) !== 0 && decorations === 0;
}

// Waits for a mapped top-level window titled `name` (a dialog, the sign-in window); its X id.
export async function mappedWindowNamed(display, name, timeout = PATIENCE) {
  return waitUntil(`the window titled "${name}"`, () => mappedNamed(display, name), timeout);
}

// A mapped top-level window titled `name`, or null.
async function mappedNamed(display, name) {
  for (const id of await windowsNamed(display, name)) {
    if ((await windowInfo(display, id).catch(() => ({ mapped: false }))).mapped) return id;
  }
  return null;
}

// Waits for the program's window "main" (titled "Brenvo") to be mapped; returns its X id. A
// first start on a loaded machine (a fresh web profile, the engine's processes) can take a
// while: the wait follows the start (waitWhileStarting) of `program`, by default of the
// programs started on `display`, for `timeout` ms and past it while the start goes on.
export function mainWindow(display, timeout = START_TIMEOUT, { program, ceiling } = {}) {
  return waitWhileStarting('the window titled "Brenvo"', () => mappedNamed(display, 'Brenvo'),
    { display, program, timeout, ceiling });
}

// ---- a window manager ----

// Starts openbox on `display` with the home's configuration folder; resolves once it manages
// the screen (it has set its check window on the root).
export async function startWindowManager(display, home) {
  const child = track(
    spawn('openbox', ['--sm-disable'], {
      env: { ...process.env, DISPLAY: display, HOME: home.home, XDG_CONFIG_HOME: home.config },
      stdio: 'ignore',
    }),
  );
  await waitUntil('the window manager', async () => {
    try {
      return /_NET_SUPPORTING_WM_CHECK\(WINDOW\): window id/.test(
        await x(display, 'xprop', ['-root', '_NET_SUPPORTING_WM_CHECK']),
      );
    } catch {
      return false;
    }
  });
  return child;
}

// ---- a system tray ----

// Starts a system tray (trayer) on `display`, so that the program's tray icon has a place and
// closing window "main" hides it; resolves once its panel is on the screen.
export async function startTray(display) {
  const child = track(spawn('trayer', [], { env: { ...process.env, DISPLAY: display }, stdio: 'ignore' }));
  await waitUntil('the system tray', async () => (await windowsNamed(display, 'panel')).length > 0, 30000);
  return child;
}

// ---- the screen's pixels ----

// The colour at (x, y) of screen 0 of a display started with `fbdir`, as "#rrggbb". Xvfb keeps
// the screen there as an XWD image of 32-bit pixels.
export async function screenPixel(fbdir, x, y) {
  const image = await readFile(join(fbdir, 'Xvfb_screen0'));
  const field = (index) => image.readUInt32BE(index * 4);
  const headerSize = field(0);
  const byteOrder = field(7); // 0: least significant byte first
  const bitsPerPixel = field(11);
  const bytesPerLine = field(12);
  const colourCount = field(19);
  if (bitsPerPixel !== 32) throw new Error(`unexpected ${bitsPerPixel} bits per pixel`);
  const offset = headerSize + colourCount * 12 + y * bytesPerLine + x * 4;
  const pixel = byteOrder === 0 ? image.readUInt32LE(offset) : image.readUInt32BE(offset);
  return '#' + (pixel & 0xffffff).toString(16).padStart(6, '0');
}
