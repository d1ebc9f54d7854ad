// Window "main" under openbox, for the tests that need a window manager: the shared session with
// the window manager, and the pointer and window queries those tests share.

import { sleep, waitUntil, windowInfo } from './harness.mjs';
import { useSession } from './session.mjs';

// The session of useSession() with openbox, waiting for the page's 'ready' report, and the
// pointer moves on window "main".
export function useOpenboxSession(pages) {
  const session = useSession({ pages, desktop: 'openbox', ready: 'ready' });
  const presses = () => session.origin.reports.filter((r) => r.name === 'press');
  return Object.assign(session, {
    info: () => windowInfo(session.display, session.windowId),
    async click(x, y) {
      await session.xdotool('mousemove', Math.round(x), Math.round(y));
      await sleep(100);
      await session.xdotool('click', 1);
    },
    // A press at (x, y), a move by (dx, dy) and the release. The window manager takes the
    // pointer over once the program has asked it to, which a busy program does late; it then
    // follows the pointer from the press, but only on a move it sees itself. With `followed`
    // (async () => truthy once the window shows the whole move), the pointer goes on moving at
    // its end until the window manager has followed it there, before the release.
    async drag(x, y, dx, dy, followed) {
      await session.xdotool('mousemove', Math.round(x), Math.round(y));
      await sleep(100);
      await session.xdotool('mousedown', 1);
      try {
        await sleep(500);
        for (let step = 1; step <= 6; step++) {
          await session.xdotool('mousemove', Math.round(x + (dx * step) / 6), Math.round(y + (dy * step) / 6));
          await sleep(60);
        }
        if (followed) {
          const [endX, endY] = [Math.round(x + dx), Math.round(y + dy)];
          await waitUntil('the window manager to follow the pointer', async () => {
            if (await followed()) return true;
            await session.xdotool('mousemove', endX + 1, endY);
            await session.xdotool('mousemove', endX, endY);
            return false;
          });
        }
        await sleep(300);
      } finally {
        await session.xdotool('mouseup', 1);
      }
    },
    // The presses the page reported (its document's mousedown events), and the one after the first `count`.
    pressesSoFar: () => presses().length,
    pressAfter: (count) => waitUntil('the press in the page', () => presses()[count]),
  });
}

export function iconic(window) {
  return /window state: Iconic/.test(window.props);
}

// The title bar's buttons sit at its right end, 46 pixels each: 0 close, 1 maximize, 2 minimize.
export function buttonAt(window, index) {
  return [window.x + window.width - 23 - 46 * index, window.y + 15];
}
