// What the web engine asks for by itself, through the real program: a script navigation to an
// address answered as an attachment (a web mail's "Download") goes through the same save dialog
// and toasts as the page's own downloads, writes the exact bytes and leaves no loading bar;
// window.print() and Ctrl+P hand a PDF of the page to the opener as print_pdf does; every
// permission request of the page is denied at once.

import assert from 'node:assert/strict';
import { randomBytes } from 'node:crypto';
import { mkdir, readdir, readFile, rm, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { test } from 'node:test';

import {
  mappedWindowNamed, openedTargets, sleep, testPage, waitUntil, windowInfo, windowsNamed,
} from './support/harness.mjs';
import { useSession } from './support/session.mjs';
import { consoleSoFar, RECORD_TOASTS, toastsSoFar } from './support/toasts.mjs';

// Several MiB, so that the engine writes it in many pieces; not a multiple of three bytes.
const ATTACHMENT = randomBytes(3 * 1024 * 1024 + 2);
const ATTACHMENT_NAME = 'Rechnung 7 März.pdf';

const pages = {
  'brenvohq.com': {
    '/app/': testPage(`${RECORD_TOASTS} await report('ready'); serveOrders();`),
    '/mail/attachment': {
      headers: {
        'content-type': 'application/octet-stream',
        'content-disposition': `attachment; filename*=UTF-8''${encodeURIComponent(ATTACHMENT_NAME)}`,
      },
      body: ATTACHMENT,
    },
  },
};

let chosen;
let privateDownloads;

const session = useSession({
  pages,
  ready: 'ready',
  // The engine's stand-in camera and microphone, so that a request for them asks for permission
  // (without devices the engine refuses it before asking).
  program: ({ origin }) => ({
    env: {
      QTWEBENGINE_CHROMIUM_FLAGS: `--host-resolver-rules="MAP brenvohq.com:443 127.0.0.1:${origin.port}"` +
        ' --ignore-certificate-errors --use-fake-device-for-media-stream',
    },
  }),
  prepare: async ({ home }) => {
    await mkdir((chosen = join(home.root, 'chosen')));
    privateDownloads = join(home.cache, 'ai.brenvo.mail', 'downloads');
  },
});

// The way a web mail's attachment button downloads: the page sends itself to the address.
// Leaving the page shows the loading bar (beforeunload): window.__barShown records that it did.
async function downloadByScriptNavigation() {
  await session.origin.run(`window.__toasts.length = 0; window.__console.length = 0; window.__barShown = false;
    new MutationObserver(() => {
      if (document.querySelector('#brenvo-loading-bar.active')) window.__barShown = true;
    }).observe(document.body, {subtree: true, attributes: true, attributeFilter: ['class']});
    setTimeout(() => { location.href = '/mail/attachment?_uid=7&_part=2&_download=1'; }, 0);`);
}

async function saveDialog() {
  const id = await mappedWindowNamed(session.display, 'Save As', 15000);
  await session.xdotool('windowfocus', '--sync', id);
  await sleep(300);
  return id;
}

// The loading bars shown now, after the bar was shown while the page began to leave.
async function activeLoadingBars() {
  const { shown, active } = (await session.origin.run(`return {
    shown: window.__barShown,
    active: document.querySelectorAll('#brenvo-loading-bar.active').length,
  };`)).ok;
  assert.equal(shown, true, 'the page showed the loading bar as it began to leave');
  return active;
}

async function privateLeftovers() {
  return readdir(privateDownloads).catch(() => []);
}

test('a script navigation to an attachment saves the exact bytes through the save dialog, and the bar is hidden', async () => {
  await downloadByScriptNavigation();
  await saveDialog();
  // The name field holds the server's name: the folder typed before it keeps that name.
  await session.xdotool('key', 'Home');
  await session.xdotool('type', '--delay', 15, `${chosen}/`);
  await sleep(200);
  await session.xdotool('key', 'Return');
  const toasts = await waitUntil('the toast that ends the download', async () => {
    const now = await toastsSoFar(session.origin);
    return now.length >= 2 ? now : null;
  }, 15000);
  assert.deepEqual(toasts, ['Downloading...', `Saved to Downloads/${ATTACHMENT_NAME}`]);
  assert.deepEqual(await readdir(chosen), [ATTACHMENT_NAME]);
  assert.ok((await readFile(join(chosen, ATTACHMENT_NAME))).equals(ATTACHMENT), 'the saved bytes are the served bytes');
  assert.equal(await activeLoadingBars(), 0);
  assert.deepEqual(await privateLeftovers(), [], 'the private copy is gone');
  // The page stayed where it was: no new document.
  assert.equal(session.origin.reports.filter((r) => r.name === 'ready').length, 1);
});

test('Escape in the save dialog says so in the console, saves nothing and hides the bar', async () => {
  await downloadByScriptNavigation();
  const dialog = await saveDialog();
  await session.xdotool('key', 'Escape');
  await waitUntil('the cancel in the console',
    async () => (await consoleSoFar(session.origin)).includes('[Download] User cancelled save dialog'), 15000);
  assert.deepEqual(await toastsSoFar(session.origin), ['Downloading...']);
  assert.equal((await windowInfo(session.display, dialog).catch(() => ({ mapped: false }))).mapped, false);
  assert.deepEqual(await readdir(chosen), [ATTACHMENT_NAME]);
  assert.equal(await activeLoadingBars(), 0);
  assert.deepEqual(await privateLeftovers(), []);
});

test('a download the program cannot take says so in a toast, shows no dialog and hides the bar', async () => {
  // A file where the private download folder should be: the engine has nowhere to write.
  await rm(privateDownloads, { recursive: true, force: true });
  await writeFile(privateDownloads, 'in the way');
  try {
    await downloadByScriptNavigation();
    const toasts = await waitUntil('the failure toast', async () => {
      const now = await toastsSoFar(session.origin);
      return now.length >= 2 ? now : null;
    }, 15000);
    assert.deepEqual(toasts, ['Downloading...', `Download failed: Couldn't create the download folder ${privateDownloads}`]);
    assert.ok((await consoleSoFar(session.origin)).some((line) => line.startsWith('[Download] Failed:')));
    for (const id of await windowsNamed(session.display, 'Save As')) {
      assert.equal((await windowInfo(session.display, id).catch(() => ({ mapped: false }))).mapped, false);
    }
    assert.equal(await activeLoadingBars(), 0);
  } finally {
    await rm(privateDownloads, { force: true });
  }
});

test('window.print() and Ctrl+P hand a PDF of the page to the opener', async () => {
  await session.origin.run(`window.__toasts.length = 0; setTimeout(() => window.print(), 0);`);
  const printed = join(session.home.runtime, `brenvo-print-${session.program.pid}-test_page.pdf`);
  const [opened] = await waitUntil('the PDF at the opener', async () => {
    const targets = await openedTargets(session.home);
    return targets.length ? targets : null;
  }, 15000);
  assert.equal(opened, printed);
  assert.equal((await readFile(opened)).subarray(0, 5).toString('latin1'), '%PDF-');
  assert.deepEqual(await toastsSoFar(session.origin), ['Opening print\u2026']);

  await session.xdotool('windowfocus', '--sync', session.windowId);
  await session.xdotool('key', 'ctrl+p');
  assert.deepEqual(await waitUntil('the second PDF at the opener', async () => {
    const targets = await openedTargets(session.home);
    return targets.length >= 2 ? targets : null;
  }, 15000), [printed, printed]);
});

test('every permission request is denied at once', async () => {
  // Each probe gets its answer at once; one left unanswered says so after five seconds.
  const answers = (await session.origin.run(`
    const unanswered = () => new Promise((resolve) => setTimeout(() => resolve('unanswered'), 5000));
    const answer = (promise) => Promise.race([promise, unanswered()]);
    const notification = await answer(Notification.requestPermission());
    const geolocation = await answer(new Promise((resolve) => navigator.geolocation.getCurrentPosition(
      () => resolve('a position'),
      (error) => resolve(error.code === error.PERMISSION_DENIED ? 'denied' : 'error ' + error.code))));
    const camera = await answer(navigator.mediaDevices.getUserMedia({video: true}).then(() => 'a camera', (error) => error.name));
    const microphone = await answer(navigator.mediaDevices.getUserMedia({audio: true}).then(() => 'a microphone', (error) => error.name));
    const screen = await answer(navigator.mediaDevices.getDisplayMedia({video: true}).then(() => 'the screen', (error) => error.name));
    return {notification, permission: Notification.permission, geolocation, camera, microphone, screen};`, 30000)).ok;
  assert.deepEqual(answers, {
    notification: 'denied',
    permission: 'denied',
    geolocation: 'denied',
    camera: 'NotAllowedError',
    microphone: 'NotAllowedError',
    screen: 'NotAllowedError',
  });
});
