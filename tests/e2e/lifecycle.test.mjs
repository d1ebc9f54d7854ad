// The program's life: an invalid address stops it before any window, a mailto address given at
// the first launch reaches the page after its first load, and closing window "main" from the
// page hides it while the program keeps running.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  exitWithin, mainWindow, sleep, stop, testPage, waitUntil, windowInfo, windowsNamed,
} from './support/harness.mjs';
import { useSession } from './support/session.mjs';

const pages = {
  'brenvohq.com': {
    '/app/mailto': testPage(`
      // The program hands the queue over once the page has loaded; the test's wait bounds this.
      while (!window.__brenvoMailtoQueue) await new Promise((resolve) => setTimeout(resolve, 50));
      await report('queue', {queue: window.__brenvoMailtoQueue});
    `),
    '/app/close': testPage(`
      await report('closing', {answer: await settle(window.__hostShell.core.invoke('window_close', {}))});
      // The page goes on running while its window is hidden (the test has seen it go).
      await waitSignal('gone');
      await report('hidden', {visible: await settle(window.__hostShell.core.invoke('plugin:window|is_visible', {}))});
      // Shown again, then asked to close as the system would: the program refuses and hides it.
      await waitSignal('show');
      await report('shown', {answer: await settle(window.__hostShell.core.invoke('plugin:window|show', {}))});
      await waitSignal('close');
      await window.__hostShell.core.invoke('plugin:window|close', {});
      await waitSignal('gone-again');
      await report('closed', {visible: await settle(window.__hostShell.core.invoke('plugin:window|is_visible', {}))});
    `),
  },
};

// A tray to come back from: closing window "main" hides it. Each test starts the program in a
// home of its own.
const session = useSession({ pages, desktop: 'tray', program: false });

async function launchInNewHome(options) {
  return session.launch({ home: await session.newHome(), ...options });
}

test('an invalid BRENVO_URL ends the program before any window', async () => {
  const program = await launchInNewHome({ url: 'not a url' });
  const seen = new Set();
  // Watch the screen while the program runs: no window of its own may ever appear.
  const watching = (async () => {
    while (program.exitCode === null && program.signalCode === null) {
      for (const id of await windowsNamed(session.display, 'Brenvo')) seen.add(id);
      await sleep(50);
    }
  })();
  const { code } = await exitWithin(program, 60000);
  await watching;
  assert.equal(code, 101);
  assert.match(program.output, /Invalid BRENVO_URL/);
  assert.equal(seen.size, 0);
});

test('a mailto argument of the first launch reaches the page after its first load', async () => {
  const program = await launchInNewHome({ url: 'https://brenvohq.com/app/mailto', args: ['mailto:someone@example.com'] });
  try {
    const { queue } = await session.origin.report('queue');
    assert.deepEqual(queue, ['mailto:someone@example.com']);
  } finally {
    await stop(program);
  }
});

test('with a system tray, window_close and a close request hide window "main" and the program keeps running', async () => {
  const program = await launchInNewHome({ url: 'https://brenvohq.com/app/close' });
  const { display, origin } = session;
  try {
    const id = await mainWindow(display);
    const closing = await origin.report('closing');
    assert.deepEqual(closing.answer, { ok: null });
    await waitUntil('window "main" hidden', async () => !(await windowInfo(display, id)).mapped);
    origin.signal('gone');
    const hidden = await origin.report('hidden');
    assert.deepEqual(hidden.visible, { ok: false });
    assert.equal(program.exitCode, null);
    // Hidden, not destroyed.
    assert.ok((await windowsNamed(display, 'Brenvo')).includes(id));

    origin.signal('show');
    assert.deepEqual((await origin.report('shown')).answer, { ok: null });
    await waitUntil('window "main" shown again', async () => (await windowInfo(display, id)).mapped);
    origin.signal('close');
    await waitUntil('window "main" hidden again', async () => !(await windowInfo(display, id)).mapped);
    origin.signal('gone-again');
    assert.deepEqual((await origin.report('closed')).visible, { ok: false });
    assert.equal(program.exitCode, null);
  } finally {
    await stop(program);
  }
});
