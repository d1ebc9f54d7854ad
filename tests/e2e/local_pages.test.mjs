// The shell's own local pages and its command bridge, seen from a local page of the shell probe:
// calls from the local origin are admitted by the grant's local rules, refusals and bad input
// get clear answers, and the shell's own commands answer themselves.

import assert from 'node:assert/strict';
import { mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { test } from 'node:test';

import { mappedWindowNamed, openedTargets } from './support/harness.mjs';
import { useSession } from './support/session.mjs';

const PROBE = process.env.SHELL_PROBE_BIN;

const localPage = `<!doctype html><html><head><meta charset="utf-8"><title>local</title></head><body><script>
function settle(promise) {
  return promise.then((value) => ({ok: value}), (error) => ({error}));
}
function send(cmd, argsText) {
  return new Promise((resolve) => window.__hostShellTransport.send(cmd, argsText, (ok, body) => resolve({ok, body})));
}
addEventListener('load', async () => {
  const invoke = window.__hostShell.core.invoke;
  const found = {
    href: location.href,
    // Several calls at once: each gets its own answer.
    own: await Promise.all([1, 2, 3].map((n) => settle(invoke('watch_folder_status', {n})))),
    notGranted: await settle(invoke('plugin:dialog|open', {})),
    unknown: await settle(invoke('no_such_command', {})),
    // The probe installs no notification service: its commands are not available there.
    notAvailable: await settle(invoke('plugin:notification|list_channels', {})),
    badArgs: await send('watch_folder_status', '{not json'),
    title: await settle(invoke('plugin:window|title', {})),
    size: await settle(invoke('plugin:window|inner_size', {})),
    openFile: await settle(invoke('plugin:shell|open', {path: 'file:///etc/passwd'})),
    openWeb: await settle(invoke('plugin:shell|open', {path: 'https://brenvohq.com/help'})),
    joined: await settle(window.__hostShell.path.join('reports', '2026', '..', 'q4.pdf')),
    badJoin: await settle(invoke('plugin:path|join', {paths: 'reports'})),
    home: await settle(window.__hostShell.path.resolveDirectory('home', 'Inbox')),
    monitor: await settle(window.__hostShell.window.primaryMonitor()),
    monitors: await settle(window.__hostShell.window.availableMonitors()),
    activity: await settle(invoke('plugin:window|activity_name', {})),
  };
  fetch('https://brenvohq.com/report', {method: 'POST', mode: 'no-cors', body: JSON.stringify(Object.assign({name: 'local'}, found))});
});
</script></body></html>`;

// The probe's own window shows a local page of the shell; the page reports to the origin.
const session = useSession({
  pages: {},
  prepare: ({ home }) => writeFile(join(home.root, 'local.html'), localPage),
  program: ({ home }) => ({ binary: PROBE, url: null, args: [join(home.root, 'local.html')] }),
});

test('a failing set-up hook ends the program with the shell\'s fatal text and code 101', async () => {
  const failing = session.launch({ home: await session.newHome(), binary: PROBE, url: null, args: ['--fail-setup'] });
  const { code } = await failing.exited;
  assert.equal(code, 101);
  assert.match(failing.output, /Failed to setup app: error encountered during setup hook: the probe refuses to start/);
});

test('a local page of the shell calls through the local rules and gets clear refusals', async () => {
  const { home } = session;
  const local = await session.origin.report('local');
  assert.equal(local.href, 'shell-local://localhost/index.html');
  assert.deepEqual(local.own, [{ ok: { n: 1 } }, { ok: { n: 2 } }, { ok: { n: 3 } }]);
  assert.deepEqual(local.notGranted, { error: 'Command plugin:dialog|open not allowed by ACL' });
  assert.deepEqual(local.unknown, { error: 'Command no_such_command not allowed by ACL' });
  assert.deepEqual(local.notAvailable, { error: 'Command plugin:notification|list_channels is not available in this shell' });
  assert.deepEqual(local.badArgs, { ok: false, body: 'invalid args for command `watch_folder_status`: not valid JSON' });
  assert.deepEqual(local.title, { ok: 'Probe' });
  assert.deepEqual(local.size, { ok: { width: 800, height: 600 } });
  assert.deepEqual(local.openFile, { error: 'Only http, https, mailto and tel addresses can be opened' });
  assert.deepEqual(local.openWeb, { ok: null });
  assert.deepEqual(await openedTargets(home), ['https://brenvohq.com/help']);
  assert.deepEqual(local.joined, { ok: 'reports/q4.pdf' });
  assert.deepEqual(local.badJoin, {
    error: 'invalid args `paths` for command `join`: invalid type: string "reports", expected a list of strings',
  });
  assert.deepEqual(local.home, { ok: join(home.home, 'Inbox') });
  assert.equal(typeof local.monitor.ok.name, 'string');
  assert.equal(local.monitor.ok.scaleFactor, 1);
  assert.ok(local.monitor.ok.size.width > 0 && local.monitor.ok.workArea.size.height > 0, JSON.stringify(local.monitor));
  assert.deepEqual(local.monitors.ok, [local.monitor.ok]);
  assert.deepEqual(local.activity, { error: 'plugin:window|activity_name is not on this platform' });
});

// A page that saves through the dialog, reports, then ends the program.
const dialogPage = (folder) => `<!doctype html><html><head><meta charset="utf-8"></head><body><script>
addEventListener('load', async () => {
  const invoke = window.__hostShell.core.invoke;
  const saved = await invoke('watch_folder_status', {save: 'statement.pdf', folder: ${JSON.stringify(folder)}})
    .then((path) => ({ok: path}), (error) => ({error}));
  await fetch('https://brenvohq.com/report', {method: 'POST', mode: 'no-cors', body: JSON.stringify({name: 'saved', saved})});
  invoke('watch_folder_status', {exit: 7});
});
</script></body></html>`;

test('the save dialog answers the worker that waits for it, and an exit request sets the exit code', async () => {
  const dialogHome = await session.newHome();
  const folder = join(dialogHome.root, 'Downloads');
  await mkdir(folder);
  const page = join(dialogHome.root, 'dialog.html');
  await writeFile(page, dialogPage(folder));
  const program = session.launch({ home: dialogHome, binary: PROBE, url: null, args: [page] });
  const dialog = await mappedWindowNamed(session.display, 'Save As');
  // The suggested name is filled in: accepting the dialog saves under it in the start folder.
  await session.xdotool('windowfocus', '--sync', dialog, 'key', 'Return');
  const { saved } = await session.origin.report('saved');
  assert.deepEqual(saved, { ok: join(folder, 'statement.pdf') });
  const { code } = await program.exited;
  assert.equal(code, 7);
});
