// Window "main" on a bare X display (no window manager, no tray): it is dark from its first
// paint, its edges resize it with no window manager to help, and the save dialog starts at home
// when there is no Downloads folder.

import assert from 'node:assert/strict';
import { mkdir, readdir, readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { test } from 'node:test';

import { mappedWindowNamed, screenPixel, sleep, testPage, waitUntil, windowInfo } from './support/harness.mjs';
import { useSession } from './support/session.mjs';

const DARK = '#0e1013';
// What the bare X server shows where no window has painted yet.
const UNPAINTED = '#000000';

let releasePage;
const pages = {
  'brenvohq.com': {
    // Held back until the test has looked at the screen: the window shows before any page.
    '/app/': () =>
      new Promise((resolve) => {
        releasePage = () =>
          resolve(testPage(`
            await report('ready');
            await waitSignal('save');
            const invoke = window.__hostShell.core.invoke;
            await report('saved', await settle(invoke('save_to_downloads', {filename: 'statement.pdf', dataB64: 'JVBERi0='})));
          `));
      }),
  },
};

// No user-dirs.dirs in this home: the Downloads folder is not found. The program is started from
// a folder of its own, where nothing may be saved.
const session = useSession({
  pages,
  fbdir: true,
  prepare: ({ home }) => mkdir(join(home.root, 'work')),
  program: ({ home }) => ({ cwd: join(home.root, 'work') }),
});
const xdotool = (...args) => session.xdotool(...args);
const info = () => windowInfo(session.display, session.windowId);
const pixel = (x, y) => screenPixel(session.fbdir, x, y);

test('the window is dark from its first paint, before the page has come', async () => {
  const w = await info();
  const points = [[w.width / 2, w.height / 2], [20, 10], [w.width - 20, w.height - 20]].map(
    ([x, y]) => [Math.round(w.x + x), Math.round(w.y + y)],
  );
  const seen = new Set();
  // From the moment it is mapped until the page is answered: never white, and dark once painted.
  const end = Date.now() + 3000;
  while (Date.now() < end) {
    for (const [x, y] of points) seen.add(await pixel(x, y));
    await sleep(100);
  }
  await waitUntil('the request for the page', () => releasePage);
  for (const [x, y] of points) seen.add(await pixel(x, y));
  assert.ok(seen.has(DARK), `the window painted dark (${[...seen]})`);
  assert.deepEqual([...seen].filter((colour) => colour !== DARK && colour !== UNPAINTED), []);
  releasePage();
  await session.origin.report('ready');
});

test('without a window manager a drag on an edge or a corner resizes the window', async () => {
  const drags = [
    { name: 'right edge', at: (w) => [w.x + w.width - 2, w.y + w.height / 2], by: [60, 0], grow: [60, 0], shift: [0, 0] },
    { name: 'bottom edge', at: (w) => [w.x + w.width / 2, w.y + w.height - 2], by: [0, 50], grow: [0, 50], shift: [0, 0] },
    { name: 'left edge', at: (w) => [w.x + 2, w.y + w.height / 2], by: [40, 0], grow: [-40, 0], shift: [40, 0] },
    { name: 'bottom-right corner', at: (w) => [w.x + w.width - 2, w.y + w.height - 2], by: [-30, -20], grow: [-30, -20], shift: [0, 0] },
  ];
  for (const drag of drags) {
    const start = await info();
    const [x, y] = drag.at(start).map(Math.round);
    await xdotool('mousemove', String(x), String(y));
    await xdotool('mousedown', '1');
    for (let step = 1; step <= 5; step++) {
      await xdotool('mousemove', String(x + (drag.by[0] * step) / 5), String(y + (drag.by[1] * step) / 5));
      await sleep(40);
    }
    await xdotool('mouseup', '1');
    const now = await waitUntil(`the ${drag.name} resized`, async () => {
      const now = await info();
      return now.width === start.width + drag.grow[0] && now.height === start.height + drag.grow[1] ? now : null;
    });
    assert.deepEqual([now.x - start.x, now.y - start.y], drag.shift, drag.name);
  }
  // The page has painted by now; the handles over it show nothing of their own.
  const w = await info();
  assert.equal(await pixel(w.x + w.width - 2, w.y + w.height / 2), DARK);
});

test('without Downloads the save dialog starts at home, not in the working folder', async () => {
  const { home, origin } = session;
  origin.signal('save');
  const dialog = await mappedWindowNamed(session.display, 'Save As');
  await sleep(300);
  // The suggested name is filled in: accepting saves it in the start folder.
  await xdotool('windowfocus', '--sync', dialog, 'key', 'Return');
  const saved = await origin.report('saved');
  assert.deepEqual(saved.ok, 'statement.pdf');
  assert.equal(await readFile(join(home.home, 'statement.pdf'), 'utf8'), '%PDF-');
  assert.deepEqual(await readdir(join(home.root, 'work')), []);
});
