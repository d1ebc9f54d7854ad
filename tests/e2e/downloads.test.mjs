// A download from the page through the real program: a click on a download link fetches the
// file, save_to_downloads shows the save dialog with the name the server gave, and the test
// answers the dialog with keys as a user would; the saved bytes are the served ones and the toast
// says where they went. Cancelling is quiet; a failed fetch says so and shows no dialog.

import assert from 'node:assert/strict';
import { randomBytes } from 'node:crypto';
import { mkdir, readdir, readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { test } from 'node:test';

import { mappedWindowNamed, sleep, testPage, waitUntil, windowInfo, windowsNamed } from './support/harness.mjs';
import { useSession } from './support/session.mjs';
import { consoleSoFar, RECORD_TOASTS, toastsSoFar } from './support/toasts.mjs';

// Over a MiB, and not a multiple of three bytes: the Base64 goes in pieces, the last one short.
const STATEMENT = randomBytes(1024 * 1024 + 1);
const SUGGESTED = 'Q3 résumé.pdf';

const pages = {
  'brenvohq.com': {
    '/app/': testPage(`${RECORD_TOASTS} await report('ready'); serveOrders();`, {
      // The link's empty download attribute leaves the name to the server.
      body: '<a id="statement" href="/files/statement" download>Statement</a>' +
        '<a id="missing" href="/download/missing">Missing</a>',
    }),
    '/files/statement': {
      headers: {
        'content-type': 'application/pdf',
        'content-disposition': `attachment; filename*=UTF-8''${encodeURIComponent(SUGGESTED)}`,
      },
      body: STATEMENT,
    },
  },
};

let chosen;

const session = useSession({
  pages,
  ready: 'ready',
  // The folder the test saves into: the dialog's start folder is left to the program.
  prepare: async ({ home }) => mkdir((chosen = join(home.root, 'chosen'))),
});

async function click(link) {
  await session.origin.run(`window.__toasts.length = 0; document.getElementById('${link}').click();`);
}

async function saveDialog() {
  const id = await mappedWindowNamed(session.display, 'Save As');
  await session.xdotool('windowfocus', '--sync', id);
  await sleep(300);
  return id;
}

// The toasts once the flow has ended with one after "Downloading...".
async function toastsAfterTheFlow() {
  return waitUntil('the toast that ends the download', async () => {
    const toasts = await toastsSoFar(session.origin);
    return toasts.length >= 2 ? toasts : null;
  });
}

test('the dialog offers the server\'s name; the saved bytes are the served ones and the toast names the file', async () => {
  await click('statement');
  await saveDialog();
  // The name field holds the suggested name: the folder typed before it keeps that name.
  await session.xdotool('key', 'Home');
  await session.xdotool('type', '--delay', 15, `${chosen}/`);
  await sleep(200);
  await session.xdotool('key', 'Return');
  assert.deepEqual(await toastsAfterTheFlow(), ['Downloading...', `Saved to Downloads/${SUGGESTED}`]);
  assert.deepEqual(await readdir(chosen), [SUGGESTED]);
  assert.ok((await readFile(join(chosen, SUGGESTED))).equals(STATEMENT), 'the saved bytes are the served bytes');
});

test('a cancelled dialog is quiet: no failure toast and nothing saved', async () => {
  await click('statement');
  const dialog = await saveDialog();
  await session.xdotool('key', 'Escape');
  await waitUntil('the cancel in the console',
    async () => (await consoleSoFar(session.origin)).includes('[Download] User cancelled save dialog'));
  assert.deepEqual(await toastsSoFar(session.origin), ['Downloading...']);
  assert.equal((await windowInfo(session.display, dialog).catch(() => ({ mapped: false }))).mapped, false);
  assert.deepEqual(await readdir(chosen), [SUGGESTED]);
});

test('an HTTP error fails with its status and shows no dialog', async () => {
  await click('missing');
  assert.deepEqual(await toastsAfterTheFlow(), ['Downloading...', 'Download failed: HTTP 404']);
  for (const id of await windowsNamed(session.display, 'Save As')) {
    assert.equal((await windowInfo(session.display, id).catch(() => ({ mapped: false }))).mapped, false);
  }
});
