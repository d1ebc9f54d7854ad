// A window whose page process dies, through the real program: when the web engine's renderer of
// window "main" is killed, the window loads its page again and the page, with its title bar,
// comes back; after the third end within a minute the window stops trying and says so over the
// page, with a way to try again and a way to quit, which work from the keyboard.

import assert from 'node:assert/strict';
import { readFile, readdir } from 'node:fs/promises';
import { join } from 'node:path';
import { test } from 'node:test';

import { exitWithin, testPage, waitUntil, windowInfo } from './support/harness.mjs';
import { useSession } from './support/session.mjs';

const pages = {
  'brenvohq.com': {
    '/app/': testPage(`
      const load = Number(sessionStorage.getItem('load') || 0) + 1;
      sessionStorage.setItem('load', String(load));
      for (let i = 0; i < 40 && !document.getElementById('electron-titlebar'); i++) {
        await new Promise((resolve) => setTimeout(resolve, 50));
      }
      await report('loaded', {load, titleBar: document.querySelectorAll('#electron-titlebar').length});
    `, { head: '<style>html, body { background: #0e1013; color: #0e1013; }</style>' }),
  },
};

const session = useSession({ pages, ready: 'loaded', fbdir: true });

// The web engine's renderer processes that descend from the program.
async function renderersOf(pid) {
  const parents = new Map();
  const renderers = [];
  for (const entry of await readdir('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = await readFile(`/proc/${entry}/stat`, 'utf8');
      parents.set(Number(entry), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
      const command = await readFile(`/proc/${entry}/cmdline`, 'utf8');
      if (command.includes('--type=renderer')) renderers.push(Number(entry));
    } catch {
      // The process ended while it was looked at.
    }
  }
  const descends = (child) => {
    for (let at = child; at > 1; at = parents.get(at) ?? 0) if (at === pid) return true;
    return false;
  };
  return renderers.filter(descends);
}

async function killRenderers() {
  const pids = await waitUntil('a renderer of the program', async () => {
    const found = await renderersOf(session.program.pid);
    return found.length ? found : null;
  });
  for (const pid of pids) process.kill(pid, 'SIGKILL');
  return pids;
}

// How many light pixels (text, buttons) the middle band of window "main" shows on the screen,
// every fourth pixel of every fourth row; Xvfb keeps the screen as an XWD image of 32-bit pixels.
async function lightPixelsInTheMiddle() {
  const window = await windowInfo(session.display, session.windowId);
  const image = await readFile(join(session.fbdir, 'Xvfb_screen0'));
  const field = (index) => image.readUInt32BE(index * 4);
  const [headerSize, byteOrder, bytesPerLine, colourCount] = [field(0), field(7), field(12), field(19)];
  let light = 0;
  for (let y = Math.round(window.y + window.height * 0.3); y < window.y + window.height * 0.7; y += 4) {
    for (let x = window.x; x < window.x + window.width; x += 4) {
      const offset = headerSize + colourCount * 12 + y * bytesPerLine + x * 4;
      const pixel = byteOrder === 0 ? image.readUInt32LE(offset) : image.readUInt32BE(offset);
      if (((pixel >> 16) & 0xff) > 160 && ((pixel >> 8) & 0xff) > 160 && (pixel & 0xff) > 160) light++;
    }
  }
  return light;
}

const loaded = (load) => session.origin.reportMatching((r) => r.name === 'loaded' && r.load === load, 40000);
// The window's notice, its text and buttons, over the page (dark, as the page of a dead process
// is too, so the middle of the window shows light pixels only while the notice is there).
const noticeShown = async () => (await lightPixelsInTheMiddle()) > 100;

async function press(keys) {
  await session.xdotool('windowfocus', '--sync', session.windowId);
  await session.xdotool('key', keys);
}

test('a killed page process: the page loads again with its title bar, until the third end within a minute', async () => {
  assert.equal(session.readyReport.titleBar, 1);
  for (const load of [2, 3]) {
    await killRenderers();
    assert.equal((await loaded(load)).titleBar, 1, `load ${load}`);
  }
  await killRenderers();
  await waitUntil('the window to give up: its notice on the screen', noticeShown, 20000);
  assert.equal(session.origin.reports.filter((r) => r.name === 'loaded').length, 3);
  assert.equal(session.program.exitCode, null);
});

test('the window says so, and its retry loads the page again and its quit ends the program', async () => {
  await press('alt+r');
  assert.equal((await loaded(4)).titleBar, 1);
  await waitUntil('the notice gone', async () => !(await noticeShown()), 10000);
  // A retry starts the count afresh: three more ends before the window gives up again.
  for (const load of [5, 6]) {
    await killRenderers();
    await loaded(load);
  }
  await killRenderers();
  await waitUntil('the window to give up again: its notice on the screen', noticeShown, 20000);
  await press('alt+q');
  assert.deepEqual(await exitWithin(session.program, 10000), { code: 0, signal: null });
});
