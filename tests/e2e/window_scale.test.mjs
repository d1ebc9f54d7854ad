// Window "main" at scale factors 1.5 and 2 on a 1920×1080 screen: its first and minimum sizes
// are bounded by the screen's area, so the whole window fits.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import {
  launch, mainWindow, makeHome, startDisplay, startOrigin, stop, stopAll, testPage, waitUntil, windowInfo,
  windowsNamed,
} from './support/harness.mjs';

const pages = { 'brenvohq.com': { '/app/': testPage(`await report('ready');`) } };

let display;
let origin;
const homes = [];

before(async () => {
  display = await startDisplay();
  const home = await makeHome();
  homes.push(home);
  origin = await startOrigin(home.root, pages);
});

after(async () => {
  await stopAll();
  await origin?.close();
  for (const home of homes) await home.remove();
});

// In device pixels: 1280×800 and 800×600 logical, each bounded by the screen's logical area
// (1280×720 at 1.5, 960×540 at 2).
for (const c of [
  { scale: '1.5', size: [1920, 1080], min: [1200, 900] },
  { scale: '2', size: [1920, 1080], min: [1600, 1080] },
]) {
  test(`at scale ${c.scale} the first and minimum sizes fit the screen`, async () => {
    const home = await makeHome();
    homes.push(home);
    const program = launch({
      display: display.display, home, origin, url: 'https://brenvohq.com/app/', extraEnv: { QT_SCALE_FACTOR: c.scale },
    });
    try {
      const id = await mainWindow(display.display);
      const info = await windowInfo(display.display, id);
      assert.deepEqual([info.width, info.height], c.size);
      assert.deepEqual([info.minWidth, info.minHeight], c.min);
      assert.ok(info.x >= 0 && info.y >= 0 && info.x + info.width <= 1920 && info.y + info.height <= 1080,
        `the window lies on the screen: ${JSON.stringify([info.x, info.y, info.width, info.height])}`);
    } finally {
      await stop(program);
    }
    await waitUntil('the window gone', async () => (await windowsNamed(display.display, 'Brenvo')).length === 0, 10000);
  });
}
