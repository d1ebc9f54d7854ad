// The watched folder chosen in the real folder dialog: a page calls pick_watch_folder, the test
// types the folder into the dialog as a user would and accepts or cancels it, and checks the
// page's answer, the status and the stored choice.

import assert from 'node:assert/strict';
import { mkdir, readdir, readFile, symlink, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { test } from 'node:test';

import { mappedWindowNamed, sleep, testPage, windowInfo } from './support/harness.mjs';
import { useSession } from './support/session.mjs';

const DIALOG_TITLE = 'Choose a folder for Brenvo to watch';
const WHOLE_HOME = 'Choose a folder of documents, not your whole home folder';
const WHOLE_DISK = 'Choose a folder of documents, not the whole disk';

// Each signal "pick-N" makes the page ask for a folder once and report the answer and the
// status read right after it.
const pages = {
  'brenvohq.com': {
    '/app/': testPage(`
      const invoke = window.__hostShell.core.invoke;
      await report('ready');
      for (let n = 0; ; n++) {
        await waitSignal('pick-' + n);
        const answer = await settle(invoke('pick_watch_folder', {}));
        const status = await settle(invoke('watch_folder_status', {}));
        await report('picked-' + n, {answer, status});
      }
    `),
  },
};

let settings;
let documents;
let picks = 0;

const session = useSession({
  pages,
  ready: 'ready',
  async prepare({ home }) {
    settings = join(home.config, 'ai.brenvo.mail');
    // The user's Documents folder, as the desktop names it; the dialog opens there.
    documents = join(home.home, 'Paperwork');
    await mkdir(join(documents, 'Invoices'), { recursive: true });
    await mkdir(join(documents, 'Tax Papers 2026'), { recursive: true });
    await writeFile(join(home.config, 'user-dirs.dirs'), 'XDG_DOCUMENTS_DIR="$HOME/Paperwork"\n');
    await symlink(home.home, join(home.root, 'home-link'));
  },
});

async function openDialog() {
  const n = picks++;
  session.origin.signal('pick-' + n);
  const id = await mappedWindowNamed(session.display, DIALOG_TITLE);
  // The dialog takes keys once it has the focus; its file-name field has it from the start.
  await session.xdotool('windowfocus', '--sync', id);
  await sleep(300);
  return { n, id };
}

// Types `typed` into the dialog's file-name field and accepts; resolves to the page's report.
async function pick(typed) {
  const { n } = await openDialog();
  await session.xdotool('key', 'ctrl+a');
  await session.xdotool('type', '--delay', 15, typed);
  await sleep(200);
  await session.xdotool('key', 'Return');
  return session.origin.report('picked-' + n);
}

async function cancel() {
  const { n, id } = await openDialog();
  await session.xdotool('key', 'Escape');
  const picked = await session.origin.report('picked-' + n);
  assert.equal((await windowInfo(session.display, id).catch(() => ({ mapped: false }))).mapped, false);
  return picked;
}

function stored() {
  return readFile(join(settings, 'watch_folder.json'), 'utf8');
}

test('a folder chosen in the dialog is stored and answered by its label', async () => {
  // A name without a path is taken in the folder the dialog opened in: the Documents folder.
  const picked = await pick('Invoices');
  assert.deepEqual(picked.answer, { ok: { path_label: 'Invoices' } });
  assert.deepEqual(picked.status, { ok: { configured: true, path_label: 'Invoices', available: true } });
  assert.equal(await stored(), JSON.stringify({ path: join(documents, 'Invoices') }));

  const spaced = await pick(join(documents, 'Tax Papers 2026'));
  assert.deepEqual(spaced.answer, { ok: { path_label: 'Tax Papers 2026' } });
  assert.equal(await stored(), JSON.stringify({ path: join(documents, 'Tax Papers 2026') }));
  assert.deepEqual(await readdir(settings).then((names) => names.filter((name) => name.startsWith('watch_folder'))),
    ['watch_folder.json']);
});

test('the home folder, also through a link, and the disk root are refused; the choice stays', async () => {
  const before = await stored();
  const cases = [
    { typed: session.home.home, error: WHOLE_HOME },
    { typed: join(session.home.root, 'home-link'), error: WHOLE_HOME },
    { typed: '/', error: WHOLE_DISK },
  ];
  for (const { typed, error } of cases) {
    const picked = await pick(typed);
    assert.deepEqual(picked.answer, { error }, typed);
    assert.deepEqual(picked.status, { ok: { configured: true, path_label: 'Tax Papers 2026', available: true } }, typed);
    assert.equal(await stored(), before, typed);
  }
});

test('the folder above the home folder may be stored', async () => {
  const picked = await pick(session.home.root);
  const label = session.home.root.split('/').pop();
  assert.deepEqual(picked.answer, { ok: { path_label: label } });
  assert.equal(await stored(), JSON.stringify({ path: session.home.root }));
});

test('a cancelled dialog answers null and keeps the stored choice', async () => {
  const before = await stored();
  const label = session.home.root.split('/').pop();
  const picked = await cancel();
  assert.deepEqual(picked.answer, { ok: null });
  assert.deepEqual(picked.status, { ok: { configured: true, path_label: label, available: true } });
  assert.equal(await stored(), before);
});
