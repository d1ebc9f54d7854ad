// Later launches: with the same home, a second start of the program hands its arguments to the
// running instance and ends at once without a window of its own; the running instance routes
// them to the loaded page (a mailto address to the queue, the sign-in completion URL as its
// page event) and brings window "main" forward, from hidden too.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import {
  launch, mainWindow, makeHome, sleep, startDisplay, startOrigin, startTray, stop, stopAll, testPage, waitUntil,
  windowInfo, windowsNamed,
} from './support/harness.mjs';

const APP_URL = 'https://brenvohq.com/app/';

const pages = {
  'brenvohq.com': {
    '/app/': testPage(`
      let queued = 0;
      window.addEventListener('brenvo:mailto-queued', () => {
        queued++;
        report('mailto-queued', {count: queued, queue: [...(window.__brenvoMailtoQueue || [])]});
      });
      let completed = 0;
      window.addEventListener('brenvo:oauth-complete', () => report('oauth-complete', {count: ++completed}));
      await report('ready');
      await waitSignal('hide');
      await report('hiding', {answer: await settle(window.__hostShell.core.invoke('window_close', {}))});
    `),
  },
};

let display;
let origin;
let home;
let program;
let mainId;

before(async () => {
  display = await startDisplay();
  // A tray to come back from: closing window "main" hides it.
  await startTray(display.display);
  home = await makeHome();
  origin = await startOrigin(home.root, pages);
  program = launch({ display: display.display, home, origin, url: APP_URL });
  mainId = await mainWindow(display.display);
  await origin.report('ready');
});

after(async () => {
  await stopAll();
  await origin?.close();
  await home?.remove();
});

// Starts the program again in the first one's environment and waits for it to end; gives its
// exit and the ids of any "Brenvo" window that appeared meanwhile.
async function laterLaunch(args) {
  const before = new Set(await windowsNamed(display.display, 'Brenvo'));
  const later = launch({ display: display.display, home, origin, url: APP_URL, args });
  try {
    const appeared = new Set();
    const watching = (async () => {
      while (later.exitCode === null && later.signalCode === null) {
        for (const id of await windowsNamed(display.display, 'Brenvo')) if (!before.has(id)) appeared.add(id);
        await sleep(50);
      }
    })();
    let timer;
    const exit = await Promise.race([
      later.exited,
      new Promise((resolve) => (timer = setTimeout(() => resolve({ code: 'still running' }), 15000))),
    ]);
    clearTimeout(timer);
    await stop(later);
    await watching;
    return { ...exit, appeared: [...appeared], output: later.output };
  } finally {
    await stop(later);
  }
}

test('a later launch ends with 0 without a window and the first instance keeps running', async () => {
  const later = await laterLaunch([]);
  assert.equal(later.code, 0, later.output);
  assert.deepEqual(later.appeared, []);
  assert.equal(program.exitCode, null);
  assert.ok((await windowInfo(display.display, mainId)).mapped);
});

test('a mailto address of a later launch reaches the loaded page in one queue script', async () => {
  const later = await laterLaunch(['mailto:someone@example.com?subject=Invoice%2042']);
  assert.equal(later.code, 0, later.output);
  const queued = await origin.report('mailto-queued');
  assert.deepEqual(queued.queue, ['mailto:someone@example.com?subject=Invoice%2042']);
  assert.equal(queued.count, 1);
});

test('brenvo://oauth-complete of a later launch dispatches the sign-in event; another brenvo URL does not', async () => {
  const other = await laterLaunch(['brenvo://settings/oauth-complete-not']);
  assert.equal(other.code, 0, other.output);
  const later = await laterLaunch(['brenvo://oauth-complete']);
  assert.equal(later.code, 0, later.output);
  await origin.report('oauth-complete');
  // The launches are handled in order: had the first one dispatched, this would count two.
  await sleep(500);
  assert.deepEqual(
    origin.reports.filter((r) => r.name === 'oauth-complete').map((r) => r.count),
    [1],
  );
});

test('a later launch brings a hidden window "main" back', async () => {
  origin.signal('hide');
  assert.deepEqual((await origin.report('hiding')).answer, { ok: null });
  await waitUntil('window "main" hidden', async () => !(await windowInfo(display.display, mainId)).mapped, 5000);

  const later = await laterLaunch([]);
  assert.equal(later.code, 0, later.output);
  assert.deepEqual(later.appeared, []);
  await waitUntil('window "main" shown again', async () => (await windowInfo(display.display, mainId)).mapped, 5000);
  assert.equal(program.exitCode, null);
});
