// Window "main" at scale factors 1.5 and 2 on a 1920×1080 screen: its first and minimum sizes
// are bounded by the screen's area, so the whole window fits.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { mainWindow, stop, testPage, waitUntil, windowInfo, windowsNamed } from './support/harness.mjs';
import { useSession } from './support/session.mjs';

const pages = { 'brenvohq.com': { '/app/': testPage(`await report('ready');`) } };

// Each scale factor starts the program in a home of its own.
const session = useSession({ pages, program: false });

// In device pixels: 1280×800 and 800×600 logical, each bounded by the screen's logical area
// (1280×720 at 1.5, 960×540 at 2).
for (const c of [
  { scale: '1.5', size: [1920, 1080], min: [1200, 900] },
  { scale: '2', size: [1920, 1080], min: [1600, 1080] },
]) {
  test(`at scale ${c.scale} the first and minimum sizes fit the screen`, async () => {
    const { display } = session;
    const program = session.launch({ home: await session.newHome(), env: { QT_SCALE_FACTOR: c.scale } });
    try {
      const id = await mainWindow(display);
      const info = await windowInfo(display, id);
      assert.deepEqual([info.width, info.height], c.size);
      assert.deepEqual([info.minWidth, info.minHeight], c.min);
      assert.ok(info.x >= 0 && info.y >= 0 && info.x + info.width <= 1920 && info.y + info.height <= 1080,
        `the window lies on the screen: ${JSON.stringify([info.x, info.y, info.width, info.height])}`);
    } finally {
      await stop(program);
    }
    await waitUntil('the window gone', async () => (await windowsNamed(display, 'Brenvo')).length === 0);
  });
}
