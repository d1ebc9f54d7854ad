// Keyboard shortcuts: reload, search field, zoom, print and history, with Ctrl or Command.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { newShellPage, useBrowserAndServer } from './support/browser.mjs';

let plainUrl;
let searchUrl;

const shared = useBrowserAndServer((server) => {
  plainUrl = server.page('/plain.html', '<!doctype html><html><head></head><body><input id="note" value="n"></body></html>');
  searchUrl = server.page(
    '/search.html',
    '<!doctype html><html><head></head><body><input id="other" value="o">' +
      '<input id="mail" name="search" value="invoices 2024"><input id="search-input" value="later"></body></html>',
  );
  server.page('/second.html', '<!doctype html><html><head></head><body>second</body></html>');
});

// Dispatches a keydown on the focused element as the page would see it; returns whether the
// default action was prevented, and the body's zoom afterwards.
function press(page, key, modifiers = {}) {
  return page.evaluate(
    ([key, modifiers]) => {
      const event = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...modifiers });
      (document.activeElement || document.body).dispatchEvent(event);
      return { prevented: event.defaultPrevented, zoom: document.body.style.zoom };
    },
    [key, modifiers],
  );
}

test('Ctrl works and Command does not, except on darwin where it is the other way round', async () => {
  const cases = [
    { platform: 'linux', works: { ctrlKey: true }, ignored: { metaKey: true } },
    { platform: 'windows', works: { ctrlKey: true }, ignored: { metaKey: true } },
    { platform: 'mac', works: { metaKey: true }, ignored: { ctrlKey: true } },
  ];
  for (const { platform, works, ignored } of cases) {
    const shell = await newShellPage(shared.browser, { platform });
    try {
      await shell.page.goto(plainUrl);
      assert.deepEqual(await press(shell.page, '=', ignored), { prevented: false, zoom: '' }, platform);
      assert.deepEqual(await press(shell.page, '=', works), { prevented: true, zoom: '1.1' }, platform);
      assert.deepEqual(await press(shell.page, '=', {}), { prevented: false, zoom: '1.1' }, platform);
    } finally {
      await shell.close();
    }
  }
});

test('zoom stays between 0.5 and 2.0, "0" resets, other keys are left alone; works inside a text field', async () => {
  const shell = await newShellPage(shared.browser);
  try {
    await shell.page.goto(plainUrl);
    const ctrl = { ctrlKey: true };
    const zoomAfter = async (start, key) => {
      await shell.page.evaluate((value) => (document.body.style.zoom = value), start);
      return (await press(shell.page, key, ctrl)).zoom;
    };
    assert.equal(await zoomAfter('2', '='), '2');
    assert.equal(await zoomAfter('1.95', '+'), '2');
    assert.equal(await zoomAfter('0.5', '-'), '0.5');
    assert.equal(Number(await zoomAfter('1', '-')).toFixed(2), '0.90');
    assert.equal(await zoomAfter('1.7', '0'), '1');
    assert.deepEqual(await press(shell.page, 'k', ctrl), { prevented: false, zoom: '1' });

    // A real key press while a text field has the focus.
    await shell.page.evaluate(() => (document.body.style.zoom = ''));
    await shell.page.focus('#note');
    await shell.page.keyboard.press('Control+Equal');
    assert.equal(await shell.page.evaluate(() => document.body.style.zoom), '1.1');
    assert.equal(await shell.page.inputValue('#note'), 'n', 'the key does not reach the field');
  } finally {
    await shell.close();
  }
});

test('Ctrl+R and Ctrl+Shift+R reload the document', async () => {
  const shell = await newShellPage(shared.browser);
  try {
    await shell.page.goto(plainUrl);
    for (const key of ['r', 'R']) {
      await shell.page.evaluate(() => (window.__beforeReload = true));
      const loaded = shell.page.waitForEvent('load');
      const { prevented } = await press(shell.page, key, { ctrlKey: true, shiftKey: key === 'R' });
      await loaded;
      assert.equal(prevented, true, key);
      assert.equal(await shell.page.evaluate(() => window.__beforeReload), undefined, key);
    }
  } finally {
    await shell.close();
  }
});

test('Ctrl+L focuses and selects the first search field in document order, or leaves the key alone', async () => {
  const shell = await newShellPage(shared.browser);
  try {
    await shell.page.goto(searchUrl);
    assert.equal((await press(shell.page, 'L', { ctrlKey: true })).prevented, true);
    const focused = await shell.page.evaluate(() => {
      const field = document.activeElement;
      return [field.id, field.selectionStart, field.selectionEnd];
    });
    assert.deepEqual(focused, ['mail', 0, 'invoices 2024'.length]);

    await shell.page.goto(plainUrl);
    assert.equal((await press(shell.page, 'l', { ctrlKey: true })).prevented, false);
  } finally {
    await shell.close();
  }
});

test('Ctrl+[ goes back and Ctrl+] goes forward', async () => {
  const shell = await newShellPage(shared.browser);
  try {
    await shell.page.goto(plainUrl);
    await shell.page.goto(shared.server.origin + '/second.html');
    let loaded = shell.page.waitForEvent('load');
    assert.equal((await press(shell.page, '[', { ctrlKey: true })).prevented, true);
    await loaded;
    assert.equal(shell.page.url(), plainUrl);
    loaded = shell.page.waitForEvent('load');
    assert.equal((await press(shell.page, ']', { ctrlKey: true })).prevented, true);
    await loaded;
    assert.equal(shell.page.url(), shared.server.origin + '/second.html');
  } finally {
    await shell.close();
  }
});

test('Ctrl+P prints the page through window.print()', async () => {
  const shell = await newShellPage(shared.browser);
  try {
    await shell.page.goto(plainUrl);
    await shell.page.evaluate(() => {
      window.__prints = 0;
      window.print = () => window.__prints++;
    });
    assert.equal((await press(shell.page, 'p', { ctrlKey: true })).prevented, true);
    assert.equal((await press(shell.page, 'P', { ctrlKey: true, shiftKey: true })).prevented, true);
    assert.equal((await press(shell.page, 'p', {})).prevented, false);
    assert.equal(await shell.page.evaluate(() => window.__prints), 2);
  } finally {
    await shell.close();
  }
});
