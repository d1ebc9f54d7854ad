// The default mail app as a page sees it, with the real program on an XDG desktop of the test's
// own (its data and configuration folders, and a PATH that holds only the test's tools): not
// installed, installed with another program as the mailto default, and "make default" both
// without a settings tool (the program becomes the user's default in mimeapps.list) and with
// one (the tool is started and the choice left to the user).

import assert from 'node:assert/strict';
import { chmod, copyFile, mkdir, readFile, rm, stat, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { test } from 'node:test';

import { openedTargets, testPage, waitUntil } from './support/harness.mjs';
import { useSession } from './support/session.mjs';

const PROGRAM_ENTRY = fileURLToPath(new URL('../../packaging/linux/brenvo.desktop', import.meta.url));

// Each step waits for the test to lay out its fixture, then reports what the page was answered.
const pages = {
  'brenvohq.com': {
    '/app/': testPage(`
      const api = window.electronAPI;
      for (const step of ['not-installed', 'another-default', 'list-unwritable', 'settings-tool']) {
        await waitSignal(step);
        const before = await settle(api.getDefaultMailApp());
        const set = await settle(api.setDefaultMailApp());
        const after = await settle(api.getDefaultMailApp());
        await report(step, {before: before, set: set, after: after});
      }
    `),
  },
};

const status = (supported, isDefault) => ({ ok: { supported, isDefault, opensSystemSettings: true } });

let home;
let origin;
let share;
let bin;
let list;

useSession({
  pages,
  async prepare(session) {
    ({ home, origin } = session);
    share = join(home.root, 'share');
    bin = join(home.root, 'bin');
    list = join(home.config, 'mimeapps.list');
    await mkdir(join(share, 'applications'), { recursive: true });
    await mkdir(bin);
    await mkdir(join(home.root, 'etc'));
  },
  program: (session) => ({
    env: {
      // Nothing of this machine's desktop: no installed entries, lists or settings tools.
      PATH: join(session.home.root, 'bin'),
      XDG_DATA_DIRS: join(session.home.root, 'share'),
      XDG_CONFIG_DIRS: join(session.home.root, 'etc'),
      XDG_CURRENT_DESKTOP: '',
    },
  }),
});

async function step(name) {
  origin.signal(name);
  return origin.report(name, 30000);
}

test('a copy without its installed desktop entry is not registered and makes nothing default', async () => {
  await writeFile(list, '[Default Applications]\nx-scheme-handler/mailto=brenvo.desktop;\n');
  const { before, set, after } = await step('not-installed');
  assert.deepEqual(before, status(false, false));
  assert.deepEqual(set, { error: 'This install did not register Brenvo HQ as an email app' });
  assert.deepEqual(after, status(false, false));
  assert.equal(await readFile(list, 'utf8'), '[Default Applications]\nx-scheme-handler/mailto=brenvo.desktop;\n');
});

test('installed, with another mail program as the default: make default writes the user\'s list', async () => {
  await copyFile(PROGRAM_ENTRY, join(share, 'applications', 'brenvo.desktop'));
  await writeFile(join(share, 'applications', 'other-mail.desktop'),
    '[Desktop Entry]\nType=Application\nName=Other\nExec=other %u\nMimeType=x-scheme-handler/mailto;\n');
  await writeFile(list, '# kept\n[Default Applications]\ntext/html=web.desktop\n'
    + 'x-scheme-handler/mailto=other-mail.desktop\n[Added Associations]\ntext/plain=notes.desktop;\n');
  const { before, set, after } = await step('another-default');
  assert.deepEqual(before, status(true, false));
  assert.deepEqual(set, status(true, true), 'the answer is the status read after the choice was made');
  assert.deepEqual(after, status(true, true));
  assert.equal(await readFile(list, 'utf8'), '# kept\n[Default Applications]\ntext/html=web.desktop\n'
    + 'x-scheme-handler/mailto=brenvo.desktop;other-mail.desktop;\n[Added Associations]\ntext/plain=notes.desktop;\n');
  assert.deepEqual(await openedTargets(home), [], 'nothing is handed to the opener');
});

test('a list that cannot be written fails with the reason, and the choice stays as it was', async () => {
  await rm(list);
  await mkdir(list);
  const { before, set, after } = await step('list-unwritable');
  // Without a list the first installed entry for mailto, by id, is the default: brenvo.desktop.
  assert.deepEqual(before, status(true, true));
  assert.deepEqual(set, { error: `Could not make Brenvo HQ the default email app (${list} is not a regular file)` });
  assert.deepEqual(after, status(true, true));
  assert.ok((await stat(list)).isDirectory());
});

test('with a settings tool installed, make default opens it and leaves the choice to the user', async () => {
  await rm(list, { recursive: true });
  await writeFile(list, '[Default Applications]\nx-scheme-handler/mailto=other-mail.desktop;\n');
  const record = join(home.root, 'settings-opened');
  await writeFile(join(bin, 'xfce4-mime-settings'),
    `#!/bin/sh\necho "$0 $*" > '${record}.part' && /bin/mv '${record}.part' '${record}'\n`);
  await chmod(join(bin, 'xfce4-mime-settings'), 0o755);
  const { before, set, after } = await step('settings-tool');
  assert.deepEqual(before, status(true, false));
  assert.deepEqual(set, status(true, false));
  assert.deepEqual(after, status(true, false));
  const opened = await waitUntil('the settings tool to start', () => readFile(record, 'utf8').catch(() => ''));
  assert.equal(opened, `${join(bin, 'xfce4-mime-settings')} \n`);
  assert.equal(await readFile(list, 'utf8'), '[Default Applications]\nx-scheme-handler/mailto=other-mail.desktop;\n');
});
