// The program's own page scripts in window "main" of the real program, each group on its main
// path (the page tests keep the edge cases): the keyboard shortcuts pressed on the keyboard, the
// loading bar, the user agent and the root element's class, the desktop API object's flags on
// Linux, and the wrappers that reach the watched folder, the sign-in window and the badge.

import assert from 'node:assert/strict';
import { mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { test } from 'node:test';

import { mappedWindowNamed, openedTargets, testPage, waitUntil, windowsNamed, x } from './support/harness.mjs';
import { APP_URL, useSession } from './support/session.mjs';

// Every page of the app reports each time it is shown (a load, or a return from the page cache)
// and serves the test's orders. Its root element carries a class of the page's own.
const APP_PAGE = testPage(`await report('ready'); serveOrders();`, {
  head: `<script>window.addEventListener('pageshow', () => report('shown'));</script>`,
  body: '<input id="note" value="a note"><input id="search-input" value="invoices 2024">',
}).replace('<html>', '<html class="theme-dark">');

// The next page's answer waits until the test lets it go, so that the page before stays on
// screen while it is leaving.
let releaseSlowPage;

const pages = {
  'brenvohq.com': {
    '/app/': APP_PAGE,
    '/app/second': APP_PAGE,
    '/app/slow': () => new Promise((resolve) => (releaseSlowPage = () => resolve(APP_PAGE))),
    // The sign-in window's page: it reports and closes its window.
    '/oauth/start': testPage(`await report('oauth-start'); window.close();`),
  },
};

let watched;

const session = useSession({
  pages,
  ready: 'ready',
  async prepare({ home }) {
    watched = join(home.home, 'Paperwork');
    await mkdir(watched);
    await writeFile(join(watched, 'invoice.pdf'), '%PDF-1.4 invoice');
    await writeFile(join(home.config, 'user-dirs.dirs'), 'XDG_DOCUMENTS_DIR="$HOME/Paperwork"\n');
  },
});

const run = (script) => session.origin.run(script).then((outcome) => {
  if ('error' in outcome) throw new Error(`the page failed: ${outcome.error}`);
  return outcome.ok;
});

// The page shown last, once `count` pages have been shown in all.
async function shownPage(count, what) {
  const shown = await waitUntil(what, () => {
    const all = session.origin.reports.filter((r) => r.name === 'shown');
    return all.length >= count ? all : null;
  });
  return shown[count - 1].href;
}

const shownSoFar = () => session.origin.reports.filter((r) => r.name === 'shown').length;

async function press(keys) {
  await session.xdotool('windowfocus', '--sync', session.windowId);
  await session.xdotool('key', keys);
}

test('the shortcuts: search focus, zoom in, out and back, reload, back and forward', async () => {
  await press('ctrl+l');
  assert.deepEqual(await waitUntil('the search field focused', () => run(`
    const field = document.activeElement;
    return field.id === 'search-input' && [field.id, field.selectionStart, field.selectionEnd];
  `)), ['search-input', 0, 'invoices 2024'.length]);

  const zoomAfter = async (keys, expected) => {
    await press(keys);
    return waitUntil(`the zoom at ${expected} after ${keys}`, async () => {
      const zoom = await run('return document.body.style.zoom;');
      return Number(zoom).toFixed(1) === expected && zoom;
    }, 5000);
  };
  await zoomAfter('ctrl+equal', '1.1');
  await zoomAfter('ctrl+plus', '1.2');
  await zoomAfter('ctrl+minus', '1.1');
  assert.equal(await zoomAfter('ctrl+0', '1.0'), '1');
  // The keys were the page's shortcuts only: nothing was typed into the focused field.
  assert.equal(await run(`return document.getElementById('search-input').value;`), 'invoices 2024');

  let shown = shownSoFar();
  await run('window.__beforeReload = true;');
  await press('ctrl+r');
  assert.equal(await shownPage(++shown, 'the reloaded page'), APP_URL);
  assert.equal(await run('return window.__beforeReload;'), undefined);

  await run(`setTimeout(() => (location.href = '/app/second'), 0);`);
  assert.equal(await shownPage(++shown, 'the second page'), `${APP_URL}second`);
  await press('ctrl+bracketleft');
  assert.equal(await shownPage(++shown, 'the page before'), APP_URL);
  await press('ctrl+bracketright');
  assert.equal(await shownPage(++shown, 'the page after'), `${APP_URL}second`);
});

test('the loading bar: shown by __brenvoLoading and while the page leaves, hidden when it stays', async () => {
  // The bar of the start-up script and the one of the after-load run.
  const bars = () => run(`
    return [...document.querySelectorAll('#brenvo-loading-bar')].map((bar) => ({
      active: bar.classList.contains('active'), opacity: getComputedStyle(bar).opacity,
    }));
  `);
  const idle = { active: false, opacity: '0' };
  const shown = { active: true, opacity: '1' };
  // The page's two bars, once the after-load run has added its own.
  const barsOfTheLoadedPage = () => waitUntil('the after-load bar', async () => {
    const now = await bars();
    return now.length === 2 && now;
  }, 5000);
  assert.deepEqual(await barsOfTheLoadedPage(), [idle, idle]);
  await run('window.__brenvoLoading(true);');
  assert.deepEqual(await waitUntil('the bar shown', async () => {
    const now = await bars();
    return now[1].opacity === '1' && now;
  }, 5000), [idle, shown]);
  await run('window.__brenvoLoading(false);');
  await waitUntil('the bar hidden', async () => (await bars())[1].opacity === '0', 5000);

  // Leaving for another host: the address goes to the system, the page stays and its bars go.
  await run(`setTimeout(() => (location.href = 'https://elsewhere.example/pricing'), 0);`);
  await waitUntil('the address at the opener',
    async () => (await openedTargets(session.home)).includes('https://elsewhere.example/pricing'), 10000);
  await waitUntil('the bars hidden again', async () => {
    const now = await bars();
    return now.every((bar) => !bar.active && bar.opacity === '0');
  }, 5000);

  // Leaving for a page that is slow to come: both bars show until it is there.
  const count = shownSoFar();
  await run(`setTimeout(() => (location.href = '/app/slow'), 0);`);
  await waitUntil('the request for the next page', () => releaseSlowPage, 10000);
  assert.deepEqual(await waitUntil('the bars shown', async () => {
    const now = await bars();
    return now.every((bar) => bar.opacity === '1') && now;
  }, 5000), [shown, shown]);
  releaseSlowPage();
  assert.equal(await shownPage(count + 1, 'the slow page'), `${APP_URL}slow`);
  assert.deepEqual(await barsOfTheLoadedPage(), [idle, idle]);
});

test('the user agent names the desktop shell and the root element carries its class', async () => {
  const seen = await run(`
    // A worker sees the engine's own user agent.
    const worker = new Worker(URL.createObjectURL(new Blob(['postMessage(navigator.userAgent)'])));
    const engine = await new Promise((resolve) => (worker.onmessage = (event) => resolve(event.data)));
    return {engine, page: navigator.userAgent, rootClass: [...document.documentElement.classList]};
  `);
  assert.match(seen.engine, /\(X11; Linux x86_64\)/);
  assert.doesNotMatch(seen.engine, /Electron/);
  assert.equal(seen.page, `${seen.engine} Electron/BrenvoShell`);
  assert.deepEqual(seen.rootClass, ['theme-dark', 'electron']);
});

test('the desktop API object on Linux: one object under both names, its flags and methods', async () => {
  const api = await run(`
    const api = window.electronAPI;
    const flags = {}, methods = [];
    for (const [name, value] of Object.entries(api)) {
      if (typeof value === 'function') methods.push(name); else flags[name] = value;
    }
    return {same: api === window.desktopAPI, flags, methods};
  `);
  assert.equal(api.same, true);
  assert.deepEqual(api.flags, {
    isElectron: true, isDesktopShell: true, platform: 'linux', oauthViaBrowser: false, workspaceTabs: true,
    turnstileFrames: true, watchFolder: true, mailtoHandler: false,
  });
  assert.deepEqual(api.methods, [
    'pickWatchFolder', 'watchFolderStatus', 'clearWatchFolder', 'scanWatchFolder', 'readWatchFile', 'openExternal',
    'printPdf', 'openOAuthWindow', 'setBadgeCount', 'getDefaultMailApp', 'setDefaultMailApp', 'minimize', 'maximize',
    'close',
  ]);
});

// The window icons as xprop prints them.
const windowIcon = () => x(session.display, 'xprop', ['-id', session.windowId, '-len', '100000000', '_NET_WM_ICON']);

test('the wrappers reach the watched folder, the sign-in window and the badge', async () => {
  // pickWatchFolder: the user chooses the folder in the dialog.
  const picked = run('return window.electronAPI.pickWatchFolder();');
  const dialog = await mappedWindowNamed(session.display, 'Choose a folder for Brenvo to watch', 10000);
  // It opens in the Documents folder, which the user takes as it is.
  await session.xdotool('windowfocus', '--sync', dialog);
  await session.xdotool('key', 'Return');
  assert.deepEqual(await picked, { path_label: 'Paperwork' });

  const scanned = await run('return window.electronAPI.scanWatchFolder();');
  assert.deepEqual(scanned.map((entry) => entry.rel_path), ['invoice.pdf']);
  const read = await run(`return window.electronAPI.readWatchFile('invoice.pdf');`);
  assert.equal(Buffer.from(read, 'base64').toString(), '%PDF-1.4 invoice');
  assert.equal(await run('return window.electronAPI.clearWatchFolder();'), null);
  assert.deepEqual(await run('return window.electronAPI.watchFolderStatus();'),
    { configured: false, path_label: null, available: false });

  // openOAuthWindow: the sign-in window opens on the maker's page and closes again.
  await run(`window.electronAPI.openOAuthWindow('/oauth/start');`);
  const signIn = await session.origin.report('oauth-start');
  assert.equal(signIn.href, 'https://brenvohq.com/oauth/start');
  await waitUntil('the sign-in window closed',
    async () => (await windowsNamed(session.display, 'Connect Account')).length === 0, 10000);

  // setBadgeCount: the count is drawn over the window icon and taken away again.
  const plain = await windowIcon();
  await run('window.electronAPI.setBadgeCount(5);');
  await waitUntil('the badged icon', async () => (await windowIcon()) !== plain, 5000);
  await run('window.electronAPI.setBadgeCount(0);');
  await waitUntil('the plain icon again', async () => (await windowIcon()) === plain, 5000);
});
