// Window "main" as the user handles it: the drawn title bar moves the window and a double press
// on it toggles maximize; the unread badge is drawn over the window icon.

import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { test } from 'node:test';

import { sleep, stop, testPage, waitUntil, windowInfo, windowsNamed, x } from './support/harness.mjs';
import { useSession } from './support/session.mjs';

const pages = {
  'brenvohq.com': {
    '/app/': testPage(`
      // The title bar comes with the program's scripts; the test's wait for 'ready' bounds this.
      while (!document.getElementById('electron-titlebar')) await new Promise((resolve) => setTimeout(resolve, 50));
      document.addEventListener('dragover', (event) => event.preventDefault());
      document.addEventListener('drop', (event) => {
        event.preventDefault();
        report('dropped', {files: [...event.dataTransfer.files].map((file) => file.name)});
      });
      const invoke = window.__hostShell.core.invoke;
      let last = null;
      // Reports each change of the maximized state, as the shell answers it.
      setInterval(async () => {
        const now = await invoke('plugin:window|is_maximized', {});
        if (now !== last) { last = now; report('maximized-' + now); }
      }, 100);
      await report('ready');
      for (const count of [7, 0]) {
        await waitSignal('badge-' + count);
        await window.__hostShell.core.invoke('set_badge_count', {count});
        await report('badge-' + count);
      }
    `),
  },
};

const session = useSession({ pages, ready: 'ready', started: ({ origin }) => origin.report('maximized-false') });
const xdotool = (...args) => session.xdotool(...args);
const info = () => windowInfo(session.display, session.windowId);

// The window's icons as xprop draws them (all of them: its default length stops short of the
// largest), and their sizes.
async function windowIcon() {
  const text = await x(session.display, 'xprop', ['-id', session.windowId, '-len', '100000000', '_NET_WM_ICON']);
  return { text, sizes: [...text.matchAll(/Icon \((\d+) x (\d+)\)/g)].map((m) => `${m[1]}x${m[2]}`) };
}
const ICON_SIZES = ['16x16', '22x22', '24x24', '32x32', '48x48', '64x64', '128x128', '256x256', '512x512'];

test('a press on the title bar followed by a move moves the window', async () => {
  const start = await info();
  const x = start.x + 400;
  const y = start.y + 15;
  await xdotool('mousemove', String(x), String(y));
  await xdotool('mousedown', '1');
  await sleep(300);
  for (let step = 1; step <= 10; step++) {
    await xdotool('mousemove', String(x + step * 15), String(y + step * 8));
    await sleep(30);
  }
  await xdotool('mouseup', '1');
  const moved = await waitUntil('the window at its new place', async () => {
    const now = await info();
    return now.x !== start.x ? now : null;
  });
  assert.ok(Math.abs(moved.x - start.x - 150) <= 20, `moved by ${moved.x - start.x}`);
  assert.ok(Math.abs(moved.y - start.y - 80) <= 20, `moved by ${moved.y - start.y}`);
});

test('a press below the title bar does not move the window', async () => {
  const start = await info();
  const x = start.x + 400;
  const y = start.y + 300;
  await xdotool('mousemove', String(x), String(y));
  await xdotool('mousedown', '1');
  await sleep(300);
  await xdotool('mousemove', String(x + 120), String(y + 60));
  await sleep(200);
  await xdotool('mouseup', '1');
  await sleep(300);
  const now = await info();
  assert.deepEqual([now.x, now.y], [start.x, start.y]);
});

test('a double press on the title bar toggles maximize', async () => {
  const start = await info();
  await xdotool('mousemove', String(start.x + 400), String(start.y + 15));
  await xdotool('click', '--repeat', '2', '--delay', '80', '1');
  await session.origin.report('maximized-true');
  // Past the double-click time, so the next presses count as a new double press.
  await sleep(1000);
  await xdotool('click', '--repeat', '2', '--delay', '80', '1');
  await waitUntil('maximize undone', () => session.origin.reports.filter((r) => r.name === 'maximized-false').length >= 2);
});

test('the window icon comes at every size, and the unread badge is drawn over it and removed again', async () => {
  const plain = await windowIcon();
  assert.deepEqual(plain.sizes, ICON_SIZES);
  session.origin.signal('badge-7');
  await session.origin.report('badge-7');
  const badged = await waitUntil('the badged icon', async () => {
    const now = await windowIcon();
    return now.text !== plain.text && now;
  });
  assert.deepEqual(badged.sizes, ICON_SIZES);
  session.origin.signal('badge-0');
  await session.origin.report('badge-0');
  await waitUntil('the plain icon again', async () => (await windowIcon()).text === plain.text);
});

test('a file dropped on the window reaches the page\'s own drop event', async () => {
  const file = join(session.home.root, 'statement.pdf');
  await writeFile(file, '%PDF-1.4\n');
  const source = spawn(process.env.DRAG_SOURCE_BIN, [file, '1600', '600'], {
    env: { ...process.env, DISPLAY: session.display, QT_QPA_PLATFORM: 'xcb' },
    stdio: 'ignore',
  });
  try {
    await waitUntil('the drag source', async () => (await windowsNamed(session.display, 'drag source')).length);
    await sleep(300);
    const target = await info();
    await xdotool('mousemove', '1700', '700');
    await xdotool('mousedown', '1');
    await sleep(300);
    for (let step = 1; step <= 20; step++) {
      await xdotool('mousemove', String(1700 - step * 50), '600');
      await sleep(40);
    }
    await xdotool('mousemove', String(target.x + 600), String(target.y + 400));
    await sleep(300);
    await xdotool('mousemove', String(target.x + 610), String(target.y + 410));
    await sleep(300);
    await xdotool('mouseup', '1');
    const dropped = await session.origin.report('dropped');
    assert.deepEqual(dropped.files, ['statement.pdf']);
  } finally {
    await stop(source);
  }
});
