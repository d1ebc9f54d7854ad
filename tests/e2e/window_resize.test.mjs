// Resizing frameless window "main" under a window manager (openbox): each edge and a corner
// resize it through the window manager's resize move, the page keeps every press beyond those
// few pixels, and all of them while the window is maximized.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { testPage, waitUntil } from './support/harness.mjs';
import { buttonAt, useOpenboxSession } from './support/openbox_session.mjs';

const pages = {
  'brenvohq.com': {
    '/app/': testPage(`
      document.addEventListener('mousedown', (event) => report('press', {x: event.clientX, y: event.clientY}));
      window.addEventListener('resize', () => report('size', {width: innerWidth}));
      await report('ready');
    `),
  },
};

const session = useOpenboxSession(pages);

test('each edge and a corner resize the window; the page keeps presses beyond those pixels', async () => {
  const drags = [
    { name: 'right edge', at: (w) => [w.x + w.width - 2, w.y + w.height / 2], by: [60, 0], grow: [60, 0], shift: [0, 0] },
    { name: 'bottom edge', at: (w) => [w.x + w.width / 2, w.y + w.height - 2], by: [0, 50], grow: [0, 50], shift: [0, 0] },
    { name: 'left edge', at: (w) => [w.x + 2, w.y + w.height / 2], by: [-40, 0], grow: [40, 0], shift: [-40, 0] },
    { name: 'top edge', at: (w) => [w.x + w.width / 2, w.y + 2], by: [0, 30], grow: [0, -30], shift: [0, 30] },
    { name: 'top-left corner', at: (w) => [w.x + 2, w.y + 2], by: [30, 20], grow: [-30, -20], shift: [30, 20] },
  ];
  const before = session.pressesSoFar();
  for (const d of drags) {
    const start = await session.info();
    const near = (a, b) => Math.abs(a - b) <= 3;
    const resized = async () => {
      const w = await session.info();
      return near(w.width, start.width + d.grow[0]) && near(w.height, start.height + d.grow[1]) ? w : null;
    };
    await session.drag(...d.at(start), ...d.by, resized);
    const now = await waitUntil(`the ${d.name} resized`, resized);
    assert.ok(near(now.x, start.x + d.shift[0]) && near(now.y, start.y + d.shift[1]), d.name);
  }
  assert.equal(session.pressesSoFar(), before, 'presses on the edges never reach the page');

  // Ten pixels in from the right edge is the page's.
  const w = await session.info();
  await session.click(w.x + w.width - 10, w.y + w.height / 2);
  assert.equal((await session.pressAfter(before)).x, w.width - 10);
  const after = await session.info();
  assert.deepEqual([after.width, after.height], [w.width, w.height]);
});

test('while maximized the edges are the page\'s', async () => {
  const start = await session.info();
  await session.click(...buttonAt(start, 1));
  await waitUntil('maximized', async () => (await session.info()).width === 1920);
  // The page has its new size once the program has taken the maximized state.
  await session.origin.reportMatching((r) => r.name === 'size' && r.width === 1920, undefined, 'the page at its maximized size');
  const before = session.pressesSoFar();
  await session.click(1919, 540);
  assert.equal((await session.pressAfter(before)).x, 1919);
  assert.equal((await session.info()).width, 1920);
  await session.click(...buttonAt(await session.info(), 1));
  await waitUntil('restored', async () => (await session.info()).width === start.width);
});
