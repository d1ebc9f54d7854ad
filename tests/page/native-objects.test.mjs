// The image, menu and tray namespaces of the global page API: bytes leave as Base64 and come back
// as a Uint8Array, each function sends its key with the argument shape the native side reads,
// and bad bytes are refused in the page before anything is sent.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { newShellPage, useBrowserAndServer } from './support/browser.mjs';

let pageUrl;

const shared = useBrowserAndServer((server) => {
  pageUrl = server.page('/objects.html', '<!doctype html><html><head></head><body></body></html>');
});

test('image, menu and tray functions send their keys; bytes travel as Base64', async () => {
  const shell = await newShellPage(shared.browser, {
    bridge: false,
    answers: {
      'plugin:image|rgba': { ok: true, body: JSON.stringify(Buffer.from([0, 127, 255, 1]).toString('base64')) },
      'plugin:menu|new': { ok: true, body: '{"rid":4,"id":"open"}' },
    },
  });
  try {
    await shell.page.goto(pageUrl);
    const seen = await shell.page.evaluate(async () => {
      const { image, menu, tray } = window.__hostShell;
      const pixels = await image.rgba(3);
      await image.new(new Uint8Array([1, 2, 3, 255]), 1, 1);
      await image.fromBytes([137, 80, 78, 71]);
      await image.fromPath('/home/u/logo.png');
      await image.size(3);
      await image.close(3);
      const made = await menu.new('menuitem', { id: 'open', text: 'Open' });
      await menu.append(2, [4]);
      await menu.insert(2, 4, 0);
      await menu.setChecked(5, true);
      await menu.popup(2, { at: { x: 10, y: 20 } });
      await menu.setAsWindowMenu(2);
      await tray.new({ id: 'sync', tooltip: 'Syncing' });
      await tray.setVisible(7, false);
      await tray.setIconWithAsTemplate(7, 3, true);
      await tray.removeById('sync');
      let refused = null;
      await image.fromBytes(null).catch((reason) => (refused = reason));
      return { pixels: Array.from(pixels), isBytes: pixels instanceof Uint8Array, made, refused };
    });
    assert.deepEqual(seen.pixels, [0, 127, 255, 1]);
    assert.equal(seen.isBytes, true);
    assert.deepEqual(seen.made, { rid: 4, id: 'open' });
    assert.match(seen.refused, /^Expected bytes/);
    assert.deepEqual((await shell.calls()).map((call) => [call.cmd, call.args]), [
      ['plugin:image|rgba', { rid: 3 }],
      ['plugin:image|new', { rgba: 'AQID/w==', width: 1, height: 1 }],
      ['plugin:image|from_bytes', { bytes: 'iVBORw==' }],
      ['plugin:image|from_path', { path: '/home/u/logo.png' }],
      ['plugin:image|size', { rid: 3 }],
      ['plugin:resources|close', { rid: 3 }],
      ['plugin:menu|new', { kind: 'menuitem', options: { id: 'open', text: 'Open' } }],
      ['plugin:menu|append', { rid: 2, items: [4] }],
      ['plugin:menu|insert', { rid: 2, items: 4, position: 0 }],
      ['plugin:menu|set_checked', { rid: 5, checked: true }],
      ['plugin:menu|popup', { at: { x: 10, y: 20 }, rid: 2 }],
      ['plugin:menu|set_as_window_menu', { rid: 2, window: null }],
      ['plugin:tray|new', { options: { id: 'sync', tooltip: 'Syncing' } }],
      ['plugin:tray|set_visible', { rid: 7, visible: false }],
      ['plugin:tray|set_icon_with_as_template', { rid: 7, icon: 3, asTemplate: true }],
      ['plugin:tray|remove_by_id', { id: 'sync' }],
    ]);
  } finally {
    await shell.close();
  }
});
