// Later launches: with the same home, a second start of the program hands its arguments to the
// running instance and ends at once without a window of its own; the running instance routes
// them to the loaded page (a mailto address to the queue, the sign-in completion URL as its
// page event) and brings window "main" forward, from hidden too.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { exitWithin, sleep, stop, testPage, waitUntil, windowInfo, windowsNamed } from './support/harness.mjs';
import { useSession } from './support/session.mjs';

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

// A tray to come back from: closing window "main" hides it.
const session = useSession({ pages, desktop: 'tray', ready: 'ready' });

// Starts the program again in the first one's environment and waits for it to end; gives its
// exit and the ids of any "Brenvo" window that appeared meanwhile.
async function laterLaunch(args) {
  const { display } = session;
  const before = new Set(await windowsNamed(display, 'Brenvo'));
  const later = session.launch({ args });
  try {
    const appeared = new Set();
    const watching = (async () => {
      while (later.exitCode === null && later.signalCode === null) {
        for (const id of await windowsNamed(display, 'Brenvo')) if (!before.has(id)) appeared.add(id);
        await sleep(50);
      }
    })();
    const exit = await exitWithin(later, 60000);
    await stop(later);
    await watching;
    return { ...exit, appeared: [...appeared], output: later.output };
  } finally {
    await stop(later);
  }
}

const mainShown = async () => (await windowInfo(session.display, session.windowId)).mapped;

test('a later launch ends with 0 without a window and the first instance keeps running', async () => {
  const later = await laterLaunch([]);
  assert.equal(later.code, 0, later.output);
  assert.deepEqual(later.appeared, []);
  assert.equal(session.program.exitCode, null);
  assert.ok(await mainShown());
});

test('a mailto address of a later launch reaches the loaded page in one queue script', async () => {
  const later = await laterLaunch(['mailto:someone@example.com?subject=Invoice%2042']);
  assert.equal(later.code, 0, later.output);
  const queued = await session.origin.report('mailto-queued');
  assert.deepEqual(queued.queue, ['mailto:someone@example.com?subject=Invoice%2042']);
  assert.equal(queued.count, 1);
});

test('brenvo://oauth-complete of a later launch dispatches the sign-in event; another brenvo URL does not', async () => {
  const other = await laterLaunch(['brenvo://settings/oauth-complete-not']);
  assert.equal(other.code, 0, other.output);
  const later = await laterLaunch(['brenvo://oauth-complete']);
  assert.equal(later.code, 0, later.output);
  await session.origin.report('oauth-complete');
  // The launches are handled in order: had the first one dispatched, this would count two.
  await sleep(500);
  assert.deepEqual(
    session.origin.reports.filter((r) => r.name === 'oauth-complete').map((r) => r.count),
    [1],
  );
});

test('a later launch brings a hidden window "main" back', async () => {
  session.origin.signal('hide');
  assert.deepEqual((await session.origin.report('hiding')).answer, { ok: null });
  await waitUntil('window "main" hidden', async () => !(await mainShown()));

  const later = await laterLaunch([]);
  assert.equal(later.code, 0, later.output);
  assert.deepEqual(later.appeared, []);
  await waitUntil('window "main" shown again', mainShown);
  assert.equal(session.program.exitCode, null);
});
