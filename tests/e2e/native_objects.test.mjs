// Native objects a page makes, through the real program: an image made from PNG bytes gives its
// pixels back; a page-made menu popped up in the window and picked with the keyboard, and the
// window menu that F10 opens, reach the page as "menu://event"; a page-made tray (the display
// has no tray) is made, changed, found and removed; bad input gets clear errors and the program
// stays up. Submenus shared by many menus are walked fast, chains of submenus keep the depth
// cap, a page's objects keep their caps, and a new document (not a hash change) drops them.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { testPage, waitUntil, windowsNamed } from './support/harness.mjs';
import { isMappedPopup } from './support/desktop.mjs';
import { useSession } from './support/session.mjs';

const pages = {
  'brenvohq.com': {
    '/app/': testPage(`
      const { image, menu, tray, core } = window.__hostShell;
      // A 2 x 1 PNG drawn by the page: one opaque and one half-transparent pixel.
      const canvas = document.createElement('canvas');
      canvas.width = 2;
      canvas.height = 1;
      const context = canvas.getContext('2d');
      const pixels = context.createImageData(2, 1);
      pixels.data.set([200, 100, 50, 255, 10, 20, 30, 255]);
      context.putImageData(pixels, 0, 0);
      const png = new Uint8Array(await (await new Promise((done) => canvas.toBlob(done, 'image/png'))).arrayBuffer());
      const picture = await image.fromBytes(png);
      const images = {
        size: await image.size(picture),
        rgba: Array.from(await image.rgba(picture)),
        made: await settle(image.new([1, 2, 3, 4, 5, 6, 7, 8], 2, 1).then((rid) => image.rgba(rid)).then(Array.from)),
        shortPixels: await settle(image.new([1, 2, 3], 1, 1)),
        huge: await settle(image.new([], 100000, 1)),
        notImage: await settle(image.fromBytes(new TextEncoder().encode('<svg xmlns="http://www.w3.org/2000/svg"/>'))),
        passwd: await settle(image.fromPath('/etc/passwd')),
        device: await settle(image.fromPath('/dev/zero')),
        unknown: await settle(image.size(99999)),
        wrongType: await settle(core.invoke('plugin:image|size', {rid: 'one'})),
      };

      await menu.onEvent((payload) => report('chosen', {payload}));
      const first = await menu.new('menuitem', {id: 'first', text: 'First'});
      const popupMenu = await menu.new('menu', {items: [first.rid, {id: 'second', text: 'Second', accelerator: 'CmdOrCtrl+2'}]});
      const wrap = await menu.new('check', {id: 'wrap', text: 'Wrap lines', checked: true});
      const windowMenu = await menu.new('menu', {items: [wrap.rid]});
      const menus = {
        wrapRid: wrap.rid,
        items: await menu.items(popupMenu.rid),
        second: await menu.get(popupMenu.rid, 'second'),
        renamed: await menu.setText(first.rid, 'First item').then(() => menu.text(first.rid)),
        checked: await menu.isChecked(wrap.rid),
        notCheck: await settle(menu.isChecked(first.rid)),
        intoItself: await settle(menu.append(windowMenu.rid, windowMenu.rid)),
        badAccelerator: await settle(menu.setAccelerator(first.rid, 'Hyper+K')),
        badKind: await settle(menu.new('toolbar')),
        unknown: await settle(menu.append(99999, [first.rid])),
        nsapp: await settle(core.invoke('plugin:menu|set_as_help_menu_for_nsapp', {rid: popupMenu.rid})),
        defaultMenu: (await menu.items((await menu.createDefault()).rid)).map((entry) => entry.kind),
        previous: await menu.setAsWindowMenu(windowMenu.rid),
      };

      const icon = await image.new(new Uint8Array(16 * 16 * 4).fill(200), 16, 16);
      const made = await tray.new({id: 'sync', icon, menu: popupMenu.rid, tooltip: 'Syncing'});
      const trays = {
        made,
        found: await tray.getById('sync'),
        twice: await settle(tray.new({id: 'sync'})),
        tooltip: await tray.setTooltip(made.rid, 'Synced'),
        title: await tray.setTitle(made.rid, '3'),
        hidden: await tray.setVisible(made.rid, false),
        template: await tray.setIconAsTemplate(made.rid, true),
        leftClick: await tray.setShowMenuOnLeftClick(made.rid, false),
        badId: await settle(tray.new({id: 'has space'})),
        badIcon: await settle(tray.setIcon(made.rid, popupMenu.rid)),
        removed: await tray.removeById('sync'),
        gone: await tray.getById('sync'),
        removedAgain: await settle(tray.removeById('sync')),
        unknown: await settle(tray.setVisible(made.rid, true)),
        generated: (await tray.new()).id,
      };
      await report('ready', {images, menus, trays});
      await waitSignal('popup');
      await menu.popup(popupMenu.rid, {at: {x: 120, y: 120}});
      await report('popped');
      await waitSignal('still-up');
      await report('up', {appName: await core.invoke('plugin:app|name', {})});

      await waitSignal('caps');
      // Submenus shared by many menus: eight a level, each holding all eight of the level below.
      let level = [];
      for (let i = 0; i < 8; i++) level.push((await menu.new('menuitem', {id: 'leaf-' + i, text: 'Leaf'})).rid);
      for (let depth = 0; depth < 10; depth++) {
        const next = [];
        for (let i = 0; i < 8; i++) next.push((await menu.new('submenu', {text: 'Level ' + depth, items: level})).rid);
        level = next;
      }
      const lattice = await menu.new('menu', {items: level});
      const shared = {
        found: (await menu.get(lattice.rid, 'leaf-3')).id,
        missing: await menu.get(lattice.rid, 'nowhere'),
        appended: await settle(menu.append(level[0], (await menu.new('menuitem', {text: 'More'})).rid)),
      };
      // Submenus chained one by one, each appended to the one before.
      const chain = [];
      for (let i = 0; i < 24; i++) chain.push((await menu.new('submenu', {text: 'Step ' + i})).rid);
      const chained = {links: 0, error: null};
      for (let i = 1; i < chain.length && !chained.error; i++) {
        const done = await settle(menu.append(chain[i - 1], chain[i]));
        if (done.error) chained.error = done.error; else chained.links++;
      }
      const madeUntilRefused = async (make, most) => {
        const out = {made: [], error: null};
        while (!out.error && out.made.length < most) {
          const made = await settle(make());
          if (made.error) out.error = made.error; else out.made.push(made.ok);
        }
        return out;
      };
      const caps = {
        trays: await madeUntilRefused(() => tray.new(), 40),
        images: await madeUntilRefused(() => image.new([1, 2, 3, 4], 1, 1), 300),
        entries: await madeUntilRefused(() => menu.new('menu', {items: Array(999).fill({text: 'x'})}), 10),
        longText: await settle(menu.setText(first.rid, 'x'.repeat(5000))),
      };
      caps.longTooltip = await settle(tray.setTooltip(caps.trays.made[0].rid, 'x'.repeat(1000000)));
      caps.trays.made = caps.trays.made.length;
      caps.images.made = caps.images.made.length;
      caps.entries.made = caps.entries.made.length;
      await report('caps', {shared, chained, caps});

      await waitSignal('navigate');
      location.hash = '#same-document';
      // Answered after the hash change has reached the program.
      await window.__hostShell.app.version();
      await report('hash', {size: await settle(image.size(picture)), tray: await tray.getById(trays.generated)});
      sessionStorage.setItem('held', JSON.stringify({picture, trayId: trays.generated, menu: popupMenu.rid}));
      location.href = '/app/next';
    `),
    '/app/next': testPage(`
      // A new document in the same web view: what the one before made is gone, and so is its use
      // of the caps.
      const { image, menu, tray, resources } = window.__hostShell;
      const held = JSON.parse(sessionStorage.getItem('held'));
      const fresh = await menu.new('menu', {items: [{text: 'Fresh'}]});
      await report('next', {
        picture: await settle(image.size(held.picture)),
        close: await settle(resources.close(held.picture)),
        menu: await settle(menu.items(held.menu)),
        tray: await tray.getById(held.trayId),
        previousWindowMenu: await menu.setAsWindowMenu(fresh.rid),
        sameTrayId: (await settle(tray.new({id: held.trayId}))).ok?.id,
        image: (await settle(image.new([1, 2, 3, 4], 1, 1))).ok !== undefined,
      });
    `),
  },
};

const session = useSession({ pages, desktop: 'openbox' });

async function popupMenuWindow() {
  for (const id of await windowsNamed(session.display, 'Brenvo')) {
    if (id !== session.windowId && (await isMappedPopup(session.display, id))) return id;
  }
  return null;
}

test('images, menus and trays made by the page', async () => {
  const { origin } = session;
  const { images, menus, trays } = await origin.report('ready');

  assert.deepEqual(images.size, { width: 2, height: 1 });
  assert.deepEqual(images.rgba, [200, 100, 50, 255, 10, 20, 30, 255]);
  assert.deepEqual(images.made, { ok: [1, 2, 3, 4, 5, 6, 7, 8] });
  assert.deepEqual(images.shortPixels, { error: 'The RGBA bytes of a 1 x 1 image are 4 bytes, not 3' });
  assert.match(images.huge.error, /^invalid args `width` for command `new`/);
  assert.deepEqual(images.notImage, { error: 'The bytes are not a PNG, JPEG or ICO image' });
  assert.match(images.passwd.error, /^Images are read only from/);
  assert.match(images.device.error, /^Images are read only from/);
  assert.deepEqual(images.unknown, { error: 'There is no resource with id 99999' });
  assert.deepEqual(images.wrongType, {
    error: 'invalid args `rid` for command `size`: expected a resource id (a whole number)',
  });

  assert.deepEqual(menus.items.map((entry) => [entry.kind, entry.id]), [['menuitem', 'first'], ['menuitem', 'second']]);
  assert.equal(menus.second.id, 'second');
  assert.equal(menus.renamed, 'First item');
  assert.equal(menus.checked, true);
  assert.match(menus.notCheck.error, /is a menuitem, which has no checked state$/);
  assert.deepEqual(menus.intoItself, { error: 'A menu cannot go inside another menu; make it a submenu' });
  assert.match(menus.badAccelerator.error, /^"Hyper\+K" is not an accelerator/);
  assert.match(menus.badKind.error, /^invalid args `kind` for command `new`/);
  assert.deepEqual(menus.unknown, { error: 'There is no resource with id 99999' });
  assert.deepEqual(menus.nsapp, { error: 'plugin:menu|set_as_help_menu_for_nsapp is not on this platform' });
  assert.deepEqual(menus.defaultMenu, ['submenu', 'submenu']);
  assert.equal(menus.previous, null);

  assert.equal(trays.made.id, 'sync');
  assert.equal(trays.found, trays.made.rid);
  assert.deepEqual(trays.twice, { error: 'A tray with id "sync" exists already' });
  for (const field of ['tooltip', 'title', 'hidden', 'template', 'leftClick', 'removed', 'gone']) {
    assert.equal(trays[field], null, field);
  }
  assert.match(trays.badId.error, /^A tray id is 1 to 64 letters/);
  assert.match(trays.badIcon.error, /is of kind menu, not image$/);
  assert.deepEqual(trays.removedAgain, { error: 'There is no tray with id "sync"' });
  assert.deepEqual(trays.unknown, { error: `There is no resource with id ${trays.made.rid}` });
  assert.match(trays.generated, /^tray-\d+$/);

  // The popup, picked with the keyboard: the second item.
  origin.signal('popup');
  await origin.report('popped');
  await waitUntil('the page-made menu on the screen', () => popupMenuWindow());
  await session.xdotool('key', 'Down', 'Down', 'Return');
  assert.deepEqual((await origin.report('chosen')).payload, { id: 'second', rid: menus.second.rid });
  await waitUntil('the menu gone', async () => (await popupMenuWindow()) === null);

  // F10 in the window opens its window menu at the window's top left; its check item toggles.
  await session.xdotool('windowactivate', '--sync', session.windowId);
  await session.xdotool('key', 'F10');
  await waitUntil('the window menu on the screen', () => popupMenuWindow());
  await session.xdotool('key', 'Down', 'Return');
  const wrapped = await origin.reportMatching((r) => r.name === 'chosen' && r.payload.id === 'wrap');
  assert.deepEqual(wrapped.payload, { id: 'wrap', rid: menus.wrapRid, checked: false });

  origin.signal('still-up');
  assert.equal((await origin.report('up')).appName, 'Brenvo');
});

test('shared submenus, chains of submenus and the caps of what a page holds', async () => {
  session.origin.signal('caps');
  const { shared, chained, caps } = await session.origin.report('caps');
  assert.deepEqual(shared, { found: 'leaf-3', missing: null, appended: { ok: null } });
  // Sixteen submenus chained: fifteen links, then the cap.
  assert.deepEqual(chained, { links: 15, error: 'Menus may nest at most 16 submenus deep' });
  // The page held one tray and three images already.
  assert.deepEqual(caps.trays, { made: 15, error: 'A page may hold at most 16 trays at once; close some first' });
  assert.deepEqual(caps.images, { made: 253, error: 'A page may hold at most 256 images at once; close some first' });
  assert.equal(caps.entries.error, 'A page may hold at most 4096 menu entries at once; close some first');
  assert.ok(caps.entries.made >= 3 && caps.entries.made <= 4, JSON.stringify(caps.entries));
  assert.deepEqual(caps.longText, { error: 'invalid args `text` for command `set_text`: longer than 4096 bytes' });
  assert.deepEqual(caps.longTooltip, {
    error: 'invalid args `tooltip` for command `set_tooltip`: longer than 4096 bytes',
  });
});

test('a hash change keeps the native objects; a new document drops them', async () => {
  session.origin.signal('navigate');
  const hash = await session.origin.report('hash');
  assert.deepEqual(hash.size, { ok: { width: 2, height: 1 } });
  assert.equal(typeof hash.tray, 'number');
  const next = await session.origin.report('next');
  assert.match(next.picture.error, /^There is no resource with id \d+$/);
  assert.match(next.close.error, /^There is no resource with id \d+$/);
  assert.match(next.menu.error, /^There is no resource with id \d+$/);
  assert.equal(next.tray, null);
  assert.equal(next.previousWindowMenu, null, 'the window menu went with its document');
  assert.match(next.sameTrayId, /^tray-\d+$/);
  assert.equal(next.image, true);
});
