// Window "main" under a small window manager (openbox) and without a system tray: the title
// bar's three buttons minimize, maximize and put the window away, a close request minimizes it
// (it stays reachable), and a hidden window comes back where it was.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { sleep, testPage, waitUntil } from './support/harness.mjs';
import { buttonAt, iconic, useOpenboxSession } from './support/openbox_session.mjs';

const pages = {
  'brenvohq.com': {
    '/app/': testPage(`
      // The title bar comes with the program's scripts; the test's wait for 'ready' bounds this.
      while (!document.getElementById('electron-titlebar')) await new Promise((resolve) => setTimeout(resolve, 50));
      const invoke = window.__hostShell.core.invoke;
      serveOrders();
      await report('ready', {
        buttons: [...document.querySelectorAll('#electron-titlebar button')].map((button) => button.title),
      });
      await waitSignal('hide');
      await invoke('plugin:window|hide', {});
      await report('hidden');
      await waitSignal('show');
      await invoke('plugin:window|show', {});
      await report('shown');
    `),
  },
};

const session = useOpenboxSession(pages);

// Back from minimized through the window manager, as a task list would bring it.
async function bringBack() {
  await session.xdotool('windowactivate', session.windowId);
  return waitUntil('the window shown again', async () => {
    const now = await session.info();
    return now.mapped && !iconic(now) ? now : null;
  });
}

test('the title bar holds the three window buttons on Linux', async () => {
  assert.deepEqual((await session.origin.report('ready')).buttons, ['Minimize', 'Maximize', 'Close']);
});

test('maximize toggles, minimize minimizes, close puts the window away minimized without a tray', async () => {
  const start = await session.info();
  await session.click(...buttonAt(start, 1));
  const maximized = await waitUntil('maximized', async () => {
    const now = await session.info();
    return now.width === 1920 && now.height === 1080 ? now : null;
  });
  await session.click(...buttonAt(maximized, 1));
  await waitUntil('restored', async () => {
    const now = await session.info();
    return now.width === start.width && now.height === start.height ? now : null;
  });

  for (const [index, what] of [[2, 'minimized by its button'], [0, 'put away by the close button']]) {
    await session.click(...buttonAt(await session.info(), index));
    await waitUntil(what, async () => iconic(await session.info()));
    assert.equal(session.program.exitCode, null, 'the program keeps running');
    await bringBack();
    await sleep(300);
  }
});

test('a close request from the window manager minimizes the window, which stays reachable', async () => {
  await session.xdotool('windowactivate', '--sync', session.windowId);
  await sleep(200);
  await session.xdotool('key', 'alt+F4');
  await waitUntil('minimized by the close request', async () => iconic(await session.info()));
  assert.equal(session.program.exitCode, null);
  assert.ok((await bringBack()).mapped);
});

test('a window restored before the program read its minimize is not minimized for the program', async () => {
  const { program, desktopProcess: windowManager, origin } = session;
  const minimized = async () => (await origin.invoke('plugin:window|is_minimized')).ok;
  // The window manager takes the program's minimize only once the program is stopped, and
  // restores the window before the program runs again: the program reads both changes late.
  windowManager.kill('SIGSTOP');
  try {
    assert.deepEqual(await origin.invoke('window_minimize'), { ok: null });
    // Answered after the program's loop has gone idle, with its request to the display sent.
    assert.equal(await minimized(), true);
    program.kill('SIGSTOP');
    windowManager.kill('SIGCONT');
    await waitUntil('minimized by the window manager', async () => iconic(await session.info()));
    await bringBack();
  } finally {
    windowManager.kill('SIGCONT');
    program.kill('SIGCONT');
  }
  await waitUntil('the program to see the window restored', async () => (await minimized()) === false);
  // Its own minimize and its close request work again.
  assert.deepEqual(await origin.invoke('window_minimize'), { ok: null });
  await waitUntil('minimized again', async () => iconic(await session.info()));
  await bringBack();
  await waitUntil('the program to see the window restored again', async () => (await minimized()) === false);
});

test('a hidden window comes back where it was', async () => {
  // Moved by its title bar first: the window manager, not the program, placed it there.
  const start = await session.info();
  const movedWhole = async () => {
    const now = await session.info();
    return now.x === start.x + 170 && now.y === start.y + 90 ? now : null;
  };
  await session.drag(start.x + 400, start.y + 15, 170, 90, movedWhole);
  const moved = await waitUntil('moved', movedWhole);
  session.origin.signal('hide');
  await session.origin.report('hidden');
  await waitUntil('hidden', async () => !(await session.info()).mapped);
  session.origin.signal('show');
  await session.origin.report('shown');
  await waitUntil('shown', async () => (await session.info()).mapped).catch(async () => {
    const w = await session.info();
    assert.fail(`not shown: ${w.props.split('\n').filter((l) => /STATE|state/.test(l)).join(' | ')}`);
  });
  // Shown, the window goes back to its place (the window manager may put it elsewhere first).
  const place = (w) => [w.x, w.y, w.width, w.height];
  const back = await waitUntil('the window back where it was',
    async () => {
      const now = await session.info();
      return JSON.stringify(place(now)) === JSON.stringify(place(moved)) ? now : null;
    }).catch(async (error) => {
    assert.fail(`at ${JSON.stringify(place(await session.info()))}, not ${JSON.stringify(place(moved))}\n${error.message}`);
  });
  assert.deepEqual(place(back), place(moved));
});
