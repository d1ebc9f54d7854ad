// Window "main" under openbox, for the tests that need a window manager: the session (display,
// window manager, origin, program) and the pointer and window queries those tests share.

import { execFile } from 'node:child_process';
import { promisify } from 'node:util';

import {
  launch, mainWindow, makeHome, sleep, startDisplay, startOrigin, startWindowManager, stopAll, waitUntil,
  windowInfo,
} from './harness.mjs';

const run = promisify(execFile);

// Starts everything and waits for the page's 'ready' report; `end()` stops it all again.
export async function openboxSession(pages) {
  const display = await startDisplay();
  const home = await makeHome();
  await startWindowManager(display.display, home);
  const origin = await startOrigin(home.root, pages);
  const program = launch({ display: display.display, home, origin, url: 'https://brenvohq.com/app/' });
  const windowId = await mainWindow(display.display);
  await origin.report('ready');

  const xdotool = async (...args) =>
    (await run('xdotool', args, { env: { ...process.env, DISPLAY: display.display } })).stdout;
  const info = () => windowInfo(display.display, windowId);
  const presses = () => origin.reports.filter((r) => r.name === 'press');
  return {
    display, home, origin, program, windowId, xdotool, info,
    async click(x, y) {
      await xdotool('mousemove', String(Math.round(x)), String(Math.round(y)));
      await sleep(100);
      await xdotool('click', '1');
    },
    async drag(x, y, dx, dy) {
      await xdotool('mousemove', String(Math.round(x)), String(Math.round(y)));
      await sleep(100);
      await xdotool('mousedown', '1');
      // The window manager takes the pointer over once the program has asked it to.
      await sleep(500);
      for (let step = 1; step <= 6; step++) {
        await xdotool('mousemove', String(Math.round(x + (dx * step) / 6)), String(Math.round(y + (dy * step) / 6)));
        await sleep(60);
      }
      await sleep(300);
      await xdotool('mouseup', '1');
    },
    // The presses the page reported (its document's mousedown events), and the one after the first `count`.
    pressesSoFar: () => presses().length,
    pressAfter: (count) => waitUntil('the press in the page', () => presses()[count], 5000),
    async end() {
      await stopAll();
      await origin.close();
      await home.remove();
    },
  };
}

export function iconic(window) {
  return /window state: Iconic/.test(window.props);
}

// The title bar's buttons sit at its right end, 46 pixels each: 0 close, 1 maximize, 2 minimize.
export function buttonAt(window, index) {
  return [window.x + window.width - 23 - 46 * index, window.y + 15];
}
