// Navigation and new-window policy as the real web view applies it: the maker's sub-domains load
// in the window, file addresses are cancelled, other hosts go to the system's opener, no window
// is ever opened for a page, and every document gets one title bar.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { mainWindow, openedTargets, sleep, testPage, waitUntil, windowInfo, windowsNamed } from './support/harness.mjs';
import { useSession } from './support/session.mjs';

// The title-bar script looks for its bar first on each run; a look-up once the document has
// loaded is the program's run after the load (the page's own code does not look it up).
const WATCH_TITLE_BAR_RUNS = `<script>
  const byId = document.getElementById.bind(document);
  document.getElementById = (id) => {
    if (id === 'electron-titlebar' && document.readyState === 'complete') window.__titleBarRunAfterLoad = true;
    return byId(id);
  };
</script>`;

// Counts the title bars once the after-load run of the title-bar script has had its turn.
const countTitleBars = `
  while (!window.__titleBarRunAfterLoad) await new Promise((resolve) => setTimeout(resolve, 50));
  const titleBars = document.querySelectorAll('#electron-titlebar').length;
`;

const pages = {
  'brenvohq.com': {
    '/app/': testPage(`
      ${countTitleBars}
      const load = Number(sessionStorage.getItem('load') || 0) + 1;
      sessionStorage.setItem('load', String(load));
      await report('title-bars-' + load, {titleBars});
      if (load < 3) location.reload();
      else location.href = 'https://app.brenvohq.com/app/sub';
    `, { head: WATCH_TITLE_BAR_RUNS }),
  },
  'app.brenvohq.com': {
    '/app/sub': testPage(`
      const documentMark = Math.random();
      const loadingBars = () => document.querySelectorAll('#brenvo-loading-bar').length;
      ${countTitleBars}
      const barsBefore = loadingBars();
      await report('sub', {status: await settle(window.electronAPI.watchFolderStatus())});

      // Apart, so that the second does not replace the first before the program has seen it.
      location.href = 'file:///etc/hostname';
      await new Promise((resolve) => setTimeout(resolve, 800));
      location.href = 'https://elsewhere.example/page';
      // The program handles them in order: once the second has reached the opener, the first is
      // done with too.
      await waitSignal('at-the-opener');
      // A cancelled navigation is no page load: the after-load scripts did not run again.
      await report('stayed', {barsBefore, barsAfter: loadingBars()});
      window.__mark = documentMark;

      const mailto = [];
      window.addEventListener('brenvo:mailto', (event) => mailto.push(event.detail));
      document.getElementById('blank').click();
      document.getElementById('blank-mail').click();
      const popup = window.open('https://elsewhere.example/popup');
      window.open('mailto:someone@example.com?subject=Hello');
      // Each for as long as the test waits for the report, so that a loaded machine is no failure.
      for (let i = 0; i < 500 && mailto.length === 0; i++) await new Promise((resolve) => setTimeout(resolve, 50));
      // The engine may hand back a window object for a moment; no page ever lives in it.
      for (let i = 0; i < 500 && popup && !popup.closed; i++) await new Promise((resolve) => setTimeout(resolve, 50));
      await report('links', {popupGone: popup === null || popup.closed, mailto, stillHere: window.__mark === documentMark});
    `, {
      head: WATCH_TITLE_BAR_RUNS,
      body: '<a id="blank" href="https://elsewhere.example/blank" target="_blank">out</a>' +
        '<a id="blank-mail" href="mailto:billing@example.com" target="_blank">mail</a>',
    }),
  },
};

const session = useSession({ pages, window: false });

test('every document of window "main" holds exactly one title bar, also after reloads', async () => {
  for (const load of [1, 2, 3]) {
    const report = await session.origin.report(`title-bars-${load}`);
    assert.equal(report.titleBars, 1, `load ${load}`);
  }
});

test('a sub-domain of the maker loads in the window and may call the commands', async () => {
  const sub = await session.origin.report('sub');
  assert.equal(sub.host, 'app.brenvohq.com');
  assert.ok(sub.status.ok, JSON.stringify(sub.status));
});

test('file addresses are cancelled and other hosts go to the system opener', async () => {
  const opened = await waitUntil('the other host at the opener', async () => {
    const targets = await openedTargets(session.home);
    return targets.includes('https://elsewhere.example/page') ? targets : null;
  });
  assert.ok(!opened.some((target) => target.startsWith('file:')), JSON.stringify(opened));
  session.origin.signal('at-the-opener');
  const stayed = await session.origin.report('stayed');
  assert.equal(stayed.barsAfter, stayed.barsBefore);
  assert.equal(stayed.href, 'https://app.brenvohq.com/app/sub');
});

test('links for a new window open no window: the system opener or the page gets them', async () => {
  const { display, home, origin } = session;
  const links = await origin.report('links');
  assert.equal(links.stillHere, true);
  assert.equal(links.popupGone, true);
  // window.open of a mailto address is the page's; a target="_blank" mailto link goes out.
  assert.deepEqual(links.mailto, ['mailto:someone@example.com?subject=Hello']);
  const wanted = ['https://elsewhere.example/blank', 'mailto:billing@example.com', 'https://elsewhere.example/popup'];
  const opened = await waitUntil('the links at the opener', async () => {
    const targets = await openedTargets(home);
    return wanted.every((target) => targets.includes(target)) ? targets : null;
  });
  assert.deepEqual(opened.filter((target) => target.startsWith('mailto:')), ['mailto:billing@example.com']);
  await sleep(300);
  // Only window "main" is on the screen.
  const shown = [];
  for (const id of await windowsNamed(display, 'Brenvo')) {
    if ((await windowInfo(display, id)).mapped) shown.push(id);
  }
  assert.equal(shown.length, 1);
  assert.equal(await mainWindow(display), shown[0]);
  assert.equal(session.program.exitCode, null);
});
