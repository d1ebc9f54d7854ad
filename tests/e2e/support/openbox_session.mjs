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
    async drag(x, y, dx, dy) {
      await session.xdotool('mousemove', Math.round(x), Math.round(y));
      await sleep(100);
      await session.xdotool('mousedown', 1);
      // The window manager takes the pointer over once the program has asked it to.
      await sleep(500);
      for (let step = 1; step <= 6; step++) {
        await session.xdotool('mousemove', Math.round(x + (dx * step) / 6), Math.round(y + (dy * step) / 6));
        await sleep(60);
      }
      await sleep(300);
      await session.xdotool('mouseup', 1);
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
