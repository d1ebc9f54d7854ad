// Printing from the page through the real program: printPdf fetches the document, print_pdf
// writes it under a cleaned name into the program's private temporary folder and hands that file
// to the system's opener (the user's PDF application); a failed fetch says so in a toast.

import assert from 'node:assert/strict';
import { randomBytes } from 'node:crypto';
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { test } from 'node:test';

import { openedTargets, testPage, waitUntil } from './support/harness.mjs';
import { useSession } from './support/session.mjs';
import { consoleSoFar, RECORD_TOASTS, toastsSoFar } from './support/toasts.mjs';

const INVOICE = Buffer.concat([Buffer.from('%PDF-1.7\n'), randomBytes(200 * 1024)]);

const pages = {
  'brenvohq.com': {
    '/app/': testPage(`${RECORD_TOASTS} await report('ready'); serveOrders();`),
    '/files/invoice': {
      headers: { 'content-type': 'application/pdf', 'content-disposition': 'inline; filename="Invoice 2024/05.pdf"' },
      body: INVOICE,
    },
  },
};

// XDG_RUNTIME_DIR of the session's home is a folder of this user alone (mode 0700).
const session = useSession({ pages, ready: 'ready' });

test('the fetched PDF is written to the private folder and handed to the opener', async () => {
  // A relative address is taken from the origin's root, not from the page's folder (/app/).
  await session.origin.run(`window.electronAPI.printPdf('files/invoice');`);
  const [opened] = await waitUntil('the PDF at the opener', async () => {
    const targets = await openedTargets(session.home);
    return targets.length ? targets : null;
  });
  assert.equal(opened, join(session.home.runtime, `brenvo-print-${session.program.pid}-Invoice_2024_05.pdf`));
  assert.deepEqual(await readFile(opened), INVOICE);
  assert.deepEqual(await toastsSoFar(session.origin), ['Opening print\u2026']);
});

test('a document the server does not have fails with a toast and opens nothing', async () => {
  const before = await openedTargets(session.home);
  await session.origin.run(`window.__toasts.length = 0; window.electronAPI.printPdf('/files/missing');`);
  const toasts = await waitUntil('the failure toast', async () => {
    const now = await toastsSoFar(session.origin);
    return now.length >= 2 ? now : null;
  });
  assert.deepEqual(toasts, ['Opening print\u2026', 'Print failed: HTTP 404']);
  assert.ok((await consoleSoFar(session.origin)).includes('[Print] Failed: HTTP 404'));
  assert.deepEqual(await openedTargets(session.home), before);
});
