// Window "main" under a small window manager (openbox) and without a system tray: the title
// bar's three buttons minimize, maximize and put the window away, a close request minimizes it
// (it stays reachable), its edges and corners resize it, the page keeps every press beyond those
// few pixels and all of them while maximized, and a hidden window comes back where it was.

import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { after, before, test } from 'node:test';
import { promisify } from 'node:util';

import {
  launch, mainWindow, makeHome, sleep, startDisplay, startOrigin, startWindowManager, stopAll, testPage,
  waitUntil, windowInfo,
} from './support/harness.mjs';

const run = promisify(execFile);

const pages = {
  'brenvohq.com': {
    '/app/': testPage(`
      for (let i = 0; i < 100 && !document.getElementById('electron-titlebar'); i++) {
        await new Promise((resolve) => setTimeout(resolve, 50));
      }
      const invoke = window.__hostShell.core.invoke;
      document.addEventListener('mousedown', (event) => report('press', {x: event.clientX, y: event.clientY}));
      await report('ready', {
        buttons: [...document.querySelectorAll('#electron-titlebar button')].map((button) => button.title),
      });
      for (;;) {
        await waitSignal('hide');
        await invoke('plugin:window|hide', {});
        await report('hidden');
        await waitSignal('show');
        await invoke('plugin:window|show', {});
        await report('shown');
        break;
      }
    `),
  },
};

let display;
let origin;
let home;
let program;
let windowId;

async function xdotool(...args) {
  return (await run('xdotool', args, { env: { ...process.env, DISPLAY: display.display } })).stdout;
}

async function info() {
  return windowInfo(display.display, windowId);
}

function iconic(window) {
  return /window state: Iconic/.test(window.props);
}

async function click(x, y) {
  await xdotool('mousemove', String(Math.round(x)), String(Math.round(y)));
  await sleep(100);
  await xdotool('click', '1');
}

// Back from minimized, through the window manager, as a task list would bring it.
async function bringBack() {
  await xdotool('windowactivate', windowId);
  return waitUntil('the window shown again', async () => {
    const now = await info();
    return now.mapped && !iconic(now) ? now : null;
  }, 5000);
}

async function drag(x, y, dx, dy) {
  await xdotool('mousemove', String(Math.round(x)), String(Math.round(y)));
  await sleep(100);
  await xdotool('mousedown', '1');
  await sleep(200);
  for (let step = 1; step <= 6; step++) {
    await xdotool('mousemove', String(Math.round(x + (dx * step) / 6)), String(Math.round(y + (dy * step) / 6)));
    await sleep(40);
  }
  await sleep(100);
  await xdotool('mouseup', '1');
}

const pressesSoFar = () => origin.reports.filter((r) => r.name === 'press').length;

before(async () => {
  display = await startDisplay();
  home = await makeHome();
  await startWindowManager(display.display, home);
  origin = await startOrigin(home.root, pages);
  program = launch({ display: display.display, home, origin, url: 'https://brenvohq.com/app/' });
  windowId = await mainWindow(display.display);
  await origin.report('ready');
});

after(async () => {
  await stopAll();
  await origin?.close();
  await home?.remove();
});

test('the title bar holds the three window buttons on Linux', async () => {
  assert.deepEqual((await origin.report('ready')).buttons, ['Minimize', 'Maximize', 'Close']);
});

test('maximize toggles, minimize minimizes, close puts the window away minimized without a tray', async () => {
  const start = await info();
  // The buttons sit at the bar's right end, 46 pixels each.
  const button = (window, index) => [window.x + window.width - 23 - 46 * index, window.y + 15];

  await click(...button(start, 1));
  const maximized = await waitUntil('maximized', async () => {
    const now = await info();
    return now.width === 1920 && now.height === 1080 ? now : null;
  }, 5000);
  await click(...button(maximized, 1));
  await waitUntil('restored', async () => {
    const now = await info();
    return now.width === start.width && now.height === start.height ? now : null;
  }, 5000);

  for (const index of [2, 0]) {
    await click(...button(await info(), index));
    await waitUntil(index === 2 ? 'minimized by the button' : 'put away by close', async () => iconic(await info()), 5000);
    assert.equal(program.exitCode, null, 'the program keeps running');
    await bringBack();
    await sleep(300);
  }
});

test('a close request from the window manager minimizes the window, which stays reachable', async () => {
  await xdotool('windowactivate', '--sync', windowId);
  await sleep(200);
  await xdotool('key', 'alt+F4');
  await waitUntil('minimized by the close request', async () => iconic(await info()), 5000);
  assert.equal(program.exitCode, null);
  const back = await bringBack();
  assert.ok(back.mapped);
});

test('each edge and a corner resize the window; the page keeps presses beyond those pixels', async () => {
  const drags = [
    { name: 'right edge', at: (w) => [w.x + w.width - 2, w.y + w.height / 2], by: [60, 0], grow: [60, 0], shift: [0, 0] },
    { name: 'bottom edge', at: (w) => [w.x + w.width / 2, w.y + w.height - 2], by: [0, 50], grow: [0, 50], shift: [0, 0] },
    { name: 'left edge', at: (w) => [w.x + 2, w.y + w.height / 2], by: [-40, 0], grow: [40, 0], shift: [-40, 0] },
    { name: 'top edge', at: (w) => [w.x + w.width / 2, w.y + 2], by: [0, 30], grow: [0, -30], shift: [0, 30] },
    { name: 'top-left corner', at: (w) => [w.x + 2, w.y + 2], by: [30, 20], grow: [-30, -20], shift: [30, 20] },
  ];
  const before = pressesSoFar();
  for (const d of drags) {
    const start = await info();
    await drag(...d.at(start), ...d.by);
    const now = await waitUntil(`the ${d.name} resized`, async () => {
      const w = await info();
      return Math.abs(w.width - start.width - d.grow[0]) <= 3 && Math.abs(w.height - start.height - d.grow[1]) <= 3 ? w : null;
    }, 5000).catch(async () => assert.fail(`${d.name}: ${JSON.stringify([start, await info()].map((w) => [w.x, w.y, w.width, w.height]))}`));
    assert.ok(Math.abs(now.x - start.x - d.shift[0]) <= 3 && Math.abs(now.y - start.y - d.shift[1]) <= 3, d.name);
  }
  assert.equal(pressesSoFar(), before, 'presses on the edges never reach the page');

  // Ten pixels in from the right edge is the page's.
  const w = await info();
  await click(w.x + w.width - 10, w.y + w.height / 2);
  const press = await waitUntil('the press in the page', () => origin.reports.slice(before).find((r) => r.name === 'press'), 5000);
  assert.equal(press.x, w.width - 10);
  const after = await info();
  assert.deepEqual([after.width, after.height], [w.width, w.height]);
});

test('while maximized the edges are the page\'s', async () => {
  const start = await info();
  await click(start.x + start.width - 23 - 46, start.y + 15);
  await waitUntil('maximized', async () => (await info()).width === 1920, 5000);
  await sleep(300);
  const before = pressesSoFar();
  await click(1919, 540);
  const press = await waitUntil('the press in the page', () => origin.reports.slice(before).find((r) => r.name === 'press'), 5000);
  assert.equal(press.x, 1919);
  assert.equal((await info()).width, 1920);
  await click(1920 - 23 - 46, 15);
  await waitUntil('restored', async () => (await info()).width === start.width, 5000);
});

test('a hidden window comes back where it was', async () => {
  // Moved by its title bar first: the window manager, not the program, placed it there.
  const start = await info();
  await drag(start.x + 400, start.y + 15, 170, 90);
  const moved = await waitUntil('moved', async () => {
    const now = await info();
    return now.x !== start.x ? now : null;
  }, 5000);
  origin.signal('hide');
  await origin.report('hidden');
  await waitUntil('hidden', async () => !(await info()).mapped, 5000);
  origin.signal('show');
  await origin.report('shown');
  const back = await waitUntil('shown', async () => {
    const now = await info();
    return now.mapped ? now : null;
  }, 5000);
  await sleep(300);
  const settled = await info();
  assert.deepEqual([settled.x, settled.y, settled.width, settled.height], [moved.x, moved.y, moved.width, moved.height],
    `first back at ${back.x},${back.y}`);
});
