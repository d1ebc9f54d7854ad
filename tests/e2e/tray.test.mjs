// The tray icon on a desktop whose panel holds a system tray: a tray icon the page made goes from
// the tray with its document, closing window "main" hides it, a left click on the icon and the
// menu's "Open Brenvo" bring it back where it was, and "Quit" ends the program with exit code 0,
// its settings and window state whole.

import assert from 'node:assert/strict';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { test } from 'node:test';

import { exitWithin, sleep, testPage, waitUntil, windowInfo, windowsNamed } from './support/harness.mjs';
import { dockedTrayIcon, dockedTrayIcons, isMappedPopup, windowTree, xdotool } from './support/desktop.mjs';
import { useSession } from './support/session.mjs';

const pages = {
  'brenvohq.com': {
    '/app/': testPage(`
      await report('ready');
      await waitSignal('page-tray');
      const { image, tray } = window.__hostShell;
      const icon = await image.new(new Uint8Array(16 * 16 * 4).fill(255), 16, 16);
      await report('page-tray', {made: await tray.new({id: 'page-tray', icon, tooltip: 'Made by the page'})});
      await waitSignal('next-document');
      location.href = '/app/next';
    `),
    '/app/next': testPage(`await report('next', {tray: await window.__hostShell.tray.getById('page-tray')});`),
  },
};

// Where window "main" is put before it is hidden, so that "where it was" is not where it started.
const PLACE = { x: 310, y: 140 };
const WATCH_CONFIG = '{"path":"/srv/documents/invoices"}';

let display;
let settings;
let program;
let mainId;
let icon;

const session = useSession({
  pages,
  desktop: 'tray-desktop',
  ready: 'ready',
  async prepare({ home }) {
    settings = join(home.config, 'ai.brenvo.mail');
    await mkdir(settings, { recursive: true });
    await writeFile(join(settings, 'watch_folder.json'), WATCH_CONFIG);
  },
  async started() {
    ({ display, program, windowId: mainId } = session);
    icon = await dockedTrayIcon(display, 'Brenvo');
    await xdotool(display, 'windowmove', '--sync', mainId, PLACE.x, PLACE.y);
    await waitUntil('window "main" at its place', async () => {
      const now = await placeOf(mainId);
      return now.x === PLACE.x && now.y === PLACE.y;
    });
  },
});

async function placeOf(id) {
  const info = await windowInfo(display, id);
  return { x: info.x, y: info.y, mapped: info.mapped };
}

// Closes window "main" as a user does: the window manager's close key on the focused window.
async function closeMain() {
  await xdotool(display, 'windowactivate', '--sync', mainId);
  await xdotool(display, 'key', 'alt+F4');
  await waitUntil('window "main" hidden', async () => !(await placeOf(mainId)).mapped);
}

async function trayMenu() {
  for (const id of await windowsNamed(display, 'Brenvo')) {
    if (id !== mainId && id !== icon.id && (await isMappedPopup(display, id))) return id;
  }
  return null;
}

// Off the icon, so that its tooltip does not come up while the test looks at the screen.
async function pointerAway() {
  await xdotool(display, 'mousemove', 960, 540);
}

async function rightClickIcon() {
  // The menu is a pop-up of the program's own (a window the window manager does not frame)
  // over the toolbar. A press that comes while the toolbar is still busy with the window that
  // just went away can be lost; the user would click again, and so does the test.
  for (let attempt = 1; ; attempt++) {
    await xdotool(display, 'mousemove', icon.centerX, icon.centerY);
    await xdotool(display, 'click', 3);
    try {
      return await waitUntil('the tray menu', () => trayMenu(), 2500);
    } catch (error) {
      if (attempt === 3) throw error;
    }
  }
}

test('the tray icon is docked in the panel\'s system tray', () => {
  assert.ok(icon.width > 0 && icon.width <= 64 && icon.height <= 64, JSON.stringify(icon));
});

test('a tray the page made leaves the system tray when a new document replaces the page', async () => {
  const { origin } = session;
  origin.signal('page-tray');
  await origin.report('page-tray');
  const docked = async () => (await dockedTrayIcons(display, 'Brenvo')).length;
  await waitUntil('the page\'s tray docked beside the program\'s', async () => (await docked()) === 2);
  origin.signal('next-document');
  assert.equal((await origin.report('next')).tray, null);
  await waitUntil('the page\'s tray gone', async () => (await docked()) === 1);
  assert.deepEqual((await dockedTrayIcons(display, 'Brenvo')).map((each) => each.id), [icon.id]);
});

test('closing window "main" hides it and a left click on the icon brings it back where it was', async () => {
  await closeMain();
  assert.equal(program.exitCode, null);
  // Hidden, not destroyed.
  assert.ok((await windowsNamed(display, 'Brenvo')).includes(mainId));

  await xdotool(display, 'mousemove', icon.centerX, icon.centerY);
  await xdotool(display, 'click', 1);
  await pointerAway();
  await waitUntil('window "main" shown again', async () => (await placeOf(mainId)).mapped);
  assert.deepEqual(await placeOf(mainId), { ...PLACE, mapped: true });
});

test('a right click opens the menu without showing the window, and "Open Brenvo" brings it back', async () => {
  await closeMain();
  await rightClickIcon();
  await sleep(300);
  assert.equal((await placeOf(mainId)).mapped, false);

  // The first item: "Open Brenvo".
  await xdotool(display, 'key', 'Down', 'Return');
  await pointerAway();
  await waitUntil('window "main" shown again', async () => (await placeOf(mainId)).mapped);
  assert.deepEqual(await placeOf(mainId), { ...PLACE, mapped: true });
  assert.equal(await trayMenu(), null);
  assert.equal(program.exitCode, null);
});

test('"Quit" ends the program with exit code 0 and leaves the settings and window state whole', async () => {
  await rightClickIcon();
  // The second item: "Quit".
  await xdotool(display, 'key', 'Down', 'Down', 'Return');
  assert.deepEqual(await exitWithin(program, 60000), { code: 0, signal: null });

  assert.equal(await readFile(join(settings, 'watch_folder.json'), 'utf8'), WATCH_CONFIG);
  const states = JSON.parse(await readFile(join(settings, '.window-state.json'), 'utf8'));
  assert.equal(states.main.x, PLACE.x);
  assert.equal(states.main.y, PLACE.y);
  assert.equal(states.main.visible, true);
  // The icon went with the program.
  assert.ok(!(await windowTree(display)).some((w) => w.id === icon.id));
});
