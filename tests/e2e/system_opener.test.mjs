// The hand-over to the desktop through the program's real system opener, without the
// BRENVO_TEST_OPENER_LOG stand-in: the desktop's default applications are the test's own
// (support/desktop_handlers.mjs), each a recorder of the arguments it is started with. An https
// address of open_external or of a page leaving for another host reaches the browser, a mailto
// link (target="_blank" or not) the mail program and a printed PDF the PDF viewer, each with the
// exact argument and no process of theirs left behind unreaped; the page that followed a link
// stays as it was. A refused address starts nothing, and one that no application handles fails
// with a reason. The first launch carries a brenvo: link, which the page can read and which is
// not routed to it; the save dialog starts in the user's Downloads folder.

import assert from 'node:assert/strict';
import { randomBytes } from 'node:crypto';
import { access, mkdir, readdir, readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { test } from 'node:test';

import { installDesktopHandlers, startsAfter, zombieChildren } from './support/desktop_handlers.mjs';
import { mappedWindowNamed, testPage, waitUntil, windowInfo } from './support/harness.mjs';
import { APP_URL, useSession } from './support/session.mjs';
import { RECORD_TOASTS, toastsSoFar } from './support/toasts.mjs';

const LAUNCH_LINK = 'brenvo://oauth-complete';
const MAIL_LINK = 'mailto:billing@example.com?subject=Invoice%2042&body=Tax%20year%202026';
const MAIL_LINK_HERE = 'mailto:support@example.com?subject=Login';
const INVOICE = Buffer.concat([Buffer.from('%PDF-1.7\n'), randomBytes(64 * 1024)]);
const STATEMENT = Buffer.concat([Buffer.from('%PDF-1.7\n'), randomBytes(32 * 1024)]);

// The events the program routes to the page, as the page has heard them since it loaded.
const LINK_EVENTS = ['brenvo:oauth-complete', 'brenvo:mailto', 'brenvo:mailto-queued'];

const pages = {
  'brenvohq.com': {
    '/app/': testPage(`
      ${RECORD_TOASTS}
      window.__heard = [];
      for (const name of ${JSON.stringify(LINK_EVENTS)}) window.addEventListener(name, () => window.__heard.push(name));
      window.__synced = [];
      await window.__hostShell.event.listen('sync:done', (event) => window.__synced.push(event.payload));
      await report('ready', {current: await settle(window.__hostShell.deepLink.getCurrent())});
      serveOrders();
    `, {
      // At the top left, clear of the title bar: the test clicks them as the user would.
      head: '<style>#mail, #mail-here { position: fixed; left: 40px; font-size: 24px; } #mail { top: 120px; }' +
        ' #mail-here { top: 200px; }</style>',
      body: `<a id="mail" target="_blank" href="${MAIL_LINK}">Write to billing</a>` +
        `<a id="mail-here" href="${MAIL_LINK_HERE}">Write to support</a>` +
        '<a id="statement" href="/files/statement" download>Statement</a>',
    }),
    '/files/invoice': {
      headers: { 'content-type': 'application/pdf', 'content-disposition': 'inline; filename="Invoice 2024/05.pdf"' },
      body: INVOICE,
    },
    '/files/statement': {
      headers: { 'content-type': 'application/pdf', 'content-disposition': 'attachment; filename="statement.pdf"' },
      body: STATEMENT,
    },
  },
};

let handlers;
// The folder print_pdf writes into: a private runtime folder whose name needs escaping in a URI.
let runtime;

const session = useSession({
  pages,
  ready: 'ready',
  async prepare({ home }) {
    handlers = await installDesktopHandlers(home);
    runtime = join(home.root, 'run time é');
    await mkdir(runtime, { mode: 0o700 });
  },
  program: () => ({ args: [LAUNCH_LINK], env: { ...handlers.env, XDG_RUNTIME_DIR: runtime } }),
});

const heard = async () => (await session.origin.run('return window.__heard;')).ok;

// What reached the handlers after the first `count` starts, once one more has come; by then the
// program has reaped every process it started for them.
async function nextStarts(count, what) {
  const starts = await startsAfter(handlers, count, what);
  const pid = session.program.pid;
  const reaped = await waitUntil('the program\'s children reaped', async () => (await zombieChildren(pid)).length === 0,
    5000).then(() => true, () => false);
  assert.ok(reaped, `children of the program left unreaped: ${await zombieChildren(pid)}`);
  return starts;
}

test('a brenvo: link of the first launch is the page\'s current link and is not routed to it', async () => {
  assert.deepEqual(session.readyReport.current, { ok: [LAUNCH_LINK] });
  assert.equal(session.readyReport.href, APP_URL);
  assert.deepEqual(await heard(), []);
});

test('open_external hands an https address to the browser as it is; refused ones start nothing', async () => {
  const refused = ['file:///etc/passwd', 'mailto:billing@example.com', 'https://exa mple.com/'];
  for (const url of refused) {
    assert.deepEqual(await session.origin.invoke('open_external', { url }), { error: 'Invalid URL scheme' }, url);
  }
  // Blanks, quotes, shell syntax and non-ASCII text go over as written: nothing encodes, trims
  // or interprets them.
  const address = 'https://brenvohq.com/help/tax year 2026?q=\'a\'"b"$HOME`id`;x&y=ünïcode#section 2';
  assert.deepEqual(await session.origin.invoke('open_external', { url: address }), { ok: null });
  assert.deepEqual(await nextStarts(0, 'the browser'), [{ handler: 'browser', args: [address] }]);
});

test('an address no application is set for fails with a reason and starts nothing', async () => {
  const before = (await handlers.started()).length;
  // The desktop has a browser for https addresses only.
  assert.deepEqual(await session.origin.invoke('open_external', { url: 'http://example.com/' }),
    { error: 'No application is set to open http addresses' });
  assert.deepEqual(await session.origin.run(`return window.__hostShell.shell.open('tel:+15550100');`),
    { error: 'No application is set to open tel addresses' });
  // A page that leaves for such an address has nobody to tell, and the page stays; the next
  // hand-over below is the only start after `before`.
  await session.origin.run(`setTimeout(() => (location.href = 'http://elsewhere.example/pricing'), 0);`);
  // A page that leaves for an https address of another host hands it to the browser.
  await session.origin.run(`setTimeout(() => (location.href = 'https://elsewhere.example/pricing?plan=team'), 0);`);
  assert.deepEqual(await nextStarts(before, 'the browser'),
    [{ handler: 'browser', args: ['https://elsewhere.example/pricing?plan=team'] }]);
  assert.equal(session.readyReport.href, APP_URL);
  assert.deepEqual(await session.origin.run('return location.href;'), { ok: APP_URL });
});

// A click on an element of the page, as the user makes it on the screen.
async function click(id) {
  const box = (await session.origin.run(`
    const box = document.getElementById('${id}').getBoundingClientRect();
    return {x: box.x + box.width / 2, y: box.y + box.height / 2};
  `)).ok;
  const window = await windowInfo(session.display, session.windowId);
  await session.xdotool('mousemove', '--sync', Math.round(window.x + box.x), Math.round(window.y + box.y));
  await session.xdotool('click', 1);
}

test('a mailto link, target="_blank" or not, goes to the mail program; the page stays as it was', async () => {
  const before = (await handlers.started()).length;
  await click('mail');
  assert.deepEqual(await nextStarts(before, 'the mail program'), [{ handler: 'mail', args: [MAIL_LINK] }]);
  await click('mail-here');
  assert.deepEqual(await nextStarts(before + 1, 'the mail program again'), [{ handler: 'mail', args: [MAIL_LINK_HERE] }]);
  assert.deepEqual(await heard(), []);
  // The same document: its listeners still hear the native side, and no after-load run added a
  // second pair of loading bars.
  const after = await session.origin.run(`
    await window.__hostShell.core.invoke('plugin:event|emit_to', {target: 'main', event: 'sync:done', payload: 'still here'});
    for (let i = 0; i < 50 && window.__synced.length === 0; i++) await new Promise((resolve) => setTimeout(resolve, 50));
    return {synced: window.__synced, bars: document.querySelectorAll('#brenvo-loading-bar').length};
  `);
  assert.deepEqual(after, { ok: { synced: ['still here'], bars: 2 } });
});

test('print_pdf hands the written file to the PDF viewer', async () => {
  const before = (await handlers.started()).length;
  await session.origin.run(`window.__toasts.length = 0; window.electronAPI.printPdf('/files/invoice');`);
  // The file's URI goes to the system, which gives a local file to the viewer as its path.
  const written = join(runtime, `brenvo-print-${session.program.pid}-Invoice_2024_05.pdf`);
  assert.deepEqual(await nextStarts(before, 'the PDF viewer'), [{ handler: 'pdf', args: [written] }]);
  assert.deepEqual(await readFile(written), INVOICE);
  assert.deepEqual(await toastsSoFar(session.origin), ['Opening print\u2026']);
  // Every start so far is one the tests asked for, none came late for a refused address, and
  // nothing went to the stand-in.
  assert.deepEqual((await handlers.started()).map((start) => start.handler), ['browser', 'browser', 'mail', 'mail', 'pdf']);
  await assert.rejects(access(session.home.openerLog), { code: 'ENOENT' });
});

// Saves the statement, accepting the dialog as it opens: the file lands in its start folder.
async function saveWithoutChoosing() {
  await session.origin.run(`window.__toasts.length = 0; document.getElementById('statement').click();`);
  const id = await mappedWindowNamed(session.display, 'Save As', 10000);
  await session.xdotool('windowfocus', '--sync', id);
  await session.xdotool('key', 'Return');
  return waitUntil('the toast that ends the download', async () => {
    const toasts = await toastsSoFar(session.origin);
    return toasts.length >= 2 ? toasts : null;
  }, 10000);
}

test('the save dialog starts in the Downloads folder that user-dirs.dirs names, else in ~/Downloads', async () => {
  const { home } = session;
  const named = join(home.home, 'Fetched files');
  const fallback = join(home.home, 'Downloads');
  await mkdir(named);
  await mkdir(fallback);
  const userDirs = join(home.config, 'user-dirs.dirs');

  await writeFile(userDirs, 'XDG_DOWNLOAD_DIR="$HOME/Fetched files"\n');
  assert.deepEqual(await saveWithoutChoosing(), ['Downloading...', 'Saved to Downloads/statement.pdf']);
  assert.deepEqual(await readFile(join(named, 'statement.pdf')), STATEMENT);

  // A folder named there that does not exist leaves ~/Downloads.
  await writeFile(userDirs, 'XDG_DOWNLOAD_DIR="$HOME/Gone"\n');
  assert.deepEqual(await saveWithoutChoosing(), ['Downloading...', 'Saved to Downloads/statement.pdf']);
  assert.deepEqual(await readFile(join(fallback, 'statement.pdf')), STATEMENT);
  assert.deepEqual(await readdir(named), ['statement.pdf']);
});
