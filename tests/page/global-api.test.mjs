// The shell's global page API: invoke over the native transport, events, window and path
// helpers, the five namespaces, the shell-open link handler and the drag handler.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { newShellPage, NOT_AVAILABLE, useBrowserAndServer } from './support/browser.mjs';
import { namespaceScripts } from './support/scripts.mjs';

let pageUrl;

const shared = useBrowserAndServer((server) => {
  pageUrl = server.page(
    '/app.html',
    '<!doctype html><html><head></head><body>' +
      '<a id="web" target="_blank" href="https://brenvohq.com/help"><span id="inside">help</span></a>' +
      '<a id="mail" target="_blank" href="MAILTO:books@example.com">mail</a>' +
      '<a id="tel" target="_blank" href="tel:+4930123456">call</a>' +
      '<a id="relative" target="_blank" href="/terms">terms</a>' +
      '<a id="same-window" href="https://brenvohq.com/same">same window</a>' +
      '<a id="script" target="_blank" href="javascript:void 0">script</a>' +
      '<a id="taken" target="_blank" href="https://brenvohq.com/taken">taken by the page</a>' +
      '<div id="drag" data-drag-region style="width:200px;height:40px;background:#333">' +
      '<button id="child">button</button></div>' +
      '<div id="deep" data-drag-region="deep" style="width:200px;height:40px">deep</div>' +
      '<script>document.getElementById("taken").addEventListener("click", (e) => e.preventDefault());</script>' +
      '</body></html>',
  );
});

test('invoke: JSON answers, plain-text failures, "{}" for no arguments, no transport', async () => {
  const shell = await newShellPage(shared.browser, {
    bridge: false,
    answers: {
      answer_object: { ok: true, body: '{"a":[1,"two",null]}' },
      answer_refused: { ok: false, body: 'Command answer_refused not allowed by ACL' },
      answer_broken: { ok: true, body: 'not json' },
    },
  });
  try {
    await shell.page.goto(pageUrl);
    const seen = await shell.page.evaluate(async () => {
      const invoke = window.__hostShell.core.invoke;
      const settle = (promise) => promise.then((value) => ['ok', value], (reason) => ['failed', typeof reason, reason]);
      return {
        object: await settle(invoke('answer_object', { relPath: 'x/ü.pdf', n: 3 })),
        nothing: await settle(invoke('answer_null')),
        refused: await settle(invoke('answer_refused', {})),
        broken: await settle(invoke('answer_broken')),
      };
    });
    assert.deepEqual(seen.object, ['ok', { a: [1, 'two', null] }]);
    assert.deepEqual(seen.nothing, ['ok', null]);
    assert.deepEqual(seen.refused, ['failed', 'string', 'Command answer_refused not allowed by ACL']);
    assert.equal(seen.broken[1], 'string');
    assert.deepEqual((await shell.calls()).map((call) => [call.cmd, call.argsText]), [
      ['answer_object', '{"relPath":"x/ü.pdf","n":3}'],
      ['answer_null', '{}'],
      ['answer_refused', '{}'],
      ['answer_broken', '{}'],
    ]);

    const withoutTransport = await shell.page.evaluate(() => {
      delete window.__hostShellTransport;
      return window.__hostShell.core.invoke('anything').catch((reason) => [typeof reason, reason]);
    });
    assert.deepEqual(withoutTransport, ['string', NOT_AVAILABLE]);
  } finally {
    await shell.close();
  }
});

test('events: listen keeps the handler in the page, emit reaches it and the native side, unlisten stops it', async () => {
  const shell = await newShellPage(shared.browser, { bridge: false });
  try {
    await shell.page.goto(pageUrl);
    const seen = await shell.page.evaluate(async () => {
      const received = [];
      const { event } = window.__hostShell;
      const stop = await event.listen('ledger-saved', (e) => received.push(['first', e.event, e.payload]));
      await event.listen('ledger-saved', (e) => received.push(['second', e.payload]));
      await event.emit('ledger-saved', { id: 7 });
      await stop();
      await event.emit('ledger-saved', 'again');
      event.deliver('ledger-saved', 'from native');
      return received;
    });
    assert.deepEqual(seen, [
      ['first', 'ledger-saved', { id: 7 }],
      ['second', { id: 7 }],
      ['second', 'again'],
      ['second', 'from native'],
    ]);
    const sent = (await shell.calls()).map((call) => [call.cmd, call.args]);
    assert.deepEqual(sent, [
      ['plugin:event|listen', { event: 'ledger-saved', handler: 1 }],
      ['plugin:event|listen', { event: 'ledger-saved', handler: 2 }],
      ['plugin:event|emit', { event: 'ledger-saved', payload: { id: 7 } }],
      ['plugin:event|unlisten', { event: 'ledger-saved', eventId: 1 }],
      ['plugin:event|emit', { event: 'ledger-saved', payload: 'again' }],
    ]);
  } finally {
    await shell.close();
  }
});

test('window, path, app, web view, resource and event helpers send their plugin keys', async () => {
  const shell = await newShellPage(shared.browser, { bridge: false });
  try {
    await shell.page.goto(pageUrl);
    await shell.page.evaluate(async () => {
      const { window: win, path } = window.__hostShell;
      for (const name of ['minimize', 'maximize', 'unmaximize', 'isMaximized', 'close', 'hide', 'show', 'setFocus', 'title', 'toggleMaximize']) {
        await win[name]();
      }
      await path.resolveDirectory(11);
      await path.join('a', 'b');
      await path.basename('/x/y.pdf', '.pdf');
      const { app, webview, resources, event } = window.__hostShell;
      await win.monitorFromPoint(10, 20);
      await win.getAll();
      await app.bundleType();
      await app.desktopVersion();
      await app.supportsMultipleWindows();
      const stop = await app.listen('activated', () => {});
      await stop();
      await webview.getAll();
      await webview.size();
      await webview.toggleDevtools();
      await resources.close(7);
      await event.emitTo('main', 'sync/done', { n: 1 });
      const refused = [];
      for (const attempt of [() => resources.close('7'), () => resources.close(0), () => event.emitTo('', 'x'),
                             () => app.listen('activated', 'not a function')]) {
        await attempt().then(() => refused.push('resolved'), (error) => refused.push(error.message));
      }
      window.refusedBeforeSending = refused;
    });
    assert.deepEqual(await shell.page.evaluate(() => window.refusedBeforeSending), [
      'A resource id must be a positive whole number',
      'A resource id must be a positive whole number',
      'A target must be a window or web view label',
      'An event handler must be a function',
    ]);
    assert.deepEqual((await shell.calls()).map((call) => [call.cmd, call.argsText]), [
      ['plugin:window|minimize', '{}'],
      ['plugin:window|maximize', '{}'],
      ['plugin:window|unmaximize', '{}'],
      ['plugin:window|is_maximized', '{}'],
      ['plugin:window|close', '{}'],
      ['plugin:window|hide', '{}'],
      ['plugin:window|show', '{}'],
      ['plugin:window|set_focus', '{}'],
      ['plugin:window|title', '{}'],
      ['plugin:window|internal_toggle_maximize', '{}'],
      ['plugin:path|resolve_directory', '{"directory":11,"path":null}'],
      ['plugin:path|join', '{"paths":["a","b"]}'],
      ['plugin:path|basename', '{"path":"/x/y.pdf","ext":".pdf"}'],
      ['plugin:window|monitor_from_point', '{"x":10,"y":20}'],
      ['plugin:window|get_all_windows', '{}'],
      ['plugin:app|bundle_type', '{}'],
      ['plugin:app|desktop_version', '{}'],
      ['plugin:app|supports_multiple_windows', '{}'],
      ['plugin:app|register_listener', '{"event":"activated","handler":1}'],
      ['plugin:app|remove_listener', '{"event":"activated","handler":1}'],
      ['plugin:webview|get_all_webviews', '{}'],
      ['plugin:webview|webview_size', '{}'],
      ['plugin:webview|internal_toggle_devtools', '{}'],
      ['plugin:resources|close', '{"rid":7}'],
      ['plugin:event|emit_to', '{"target":"main","event":"sync/done","payload":{"n":1}}'],
    ]);
  } finally {
    await shell.close();
  }
});

test('the five namespaces are read-only and send their keys; without the core object there are none', async () => {
  const shell = await newShellPage(shared.browser, { bridge: false });
  try {
    await shell.page.goto(pageUrl);
    const properties = await shell.page.evaluate(() =>
      ['deepLink', 'dialog', 'notification', 'shell', 'windowState'].map((name) => {
        const descriptor = Object.getOwnPropertyDescriptor(window.__hostShell, name);
        const original = window.__hostShell[name];
        window.__hostShell[name] = { replaced: true };
        let redefined = 'refused';
        try {
          Object.defineProperty(window.__hostShell, name, { value: 1 });
          redefined = 'allowed';
        } catch {}
        return [name, descriptor.writable, descriptor.configurable, window.__hostShell[name] === original, redefined];
      }),
    );
    for (const [name, writable, configurable, kept, redefined] of properties) {
      assert.deepEqual([writable, configurable, kept, redefined], [false, false, true, 'refused'], name);
    }
    await shell.page.evaluate(async () => {
      const api = window.__hostShell;
      await api.deepLink.getCurrent();
      await api.dialog.open({ directory: true });
      await api.notification.isPermissionGranted();
      await api.notification.sendNotification('3 new invoices');
      await api.shell.open('https://brenvohq.com/');
      await api.windowState.saveWindowState();
      await api.windowState.filename();
    });
    assert.deepEqual((await shell.calls()).map((call) => [call.cmd, call.args]), [
      ['plugin:deep-link|get_current', {}],
      ['plugin:dialog|open', { options: { directory: true } }],
      ['plugin:notification|is_permission_granted', {}],
      ['plugin:notification|notify', { options: { title: '3 new invoices' } }],
      ['plugin:shell|open', { path: 'https://brenvohq.com/' }],
      ['plugin:window-state|save_window_state', { flags: 63 }],
      ['plugin:window-state|filename', {}],
    ]);
  } finally {
    await shell.close();
  }

  const bare = await newShellPage(shared.browser, { bridge: false, globalApi: namespaceScripts });
  try {
    await bare.page.goto(pageUrl);
    assert.equal(await bare.page.evaluate(() => typeof window.__hostShell), 'undefined');
    assert.deepEqual(bare.errors, []);
  } finally {
    await bare.close();
  }
});

test('notification: schedule dates go as milliseconds, id lists, listeners that register natively', async () => {
  const shell = await newShellPage(shared.browser, { bridge: false });
  try {
    await shell.page.goto(pageUrl);
    const seen = await shell.page.evaluate(async () => {
      const n = window.__hostShell.notification;
      const rejected = (promise) => promise.then(() => 'resolved', (error) => error instanceof TypeError && error.message);
      const heard = [];
      await n.sendNotification({ title: 'Later', schedule: { at: new Date(Date.UTC(2030, 0, 2)) } });
      await n.batch(['Plain title', { body: 'b', schedule: new Date(1000) }]);
      await n.cancel(3);
      await n.cancel([{ id: 4, title: 'as listed' }]);
      await n.cancelAll();
      await n.removeActive([7]);
      await n.removeAllActive();
      const stop = await n.onAction((payload) => heard.push(payload));
      window.__hostShell.event.deliver('notification://action', { actionId: 'reply' });
      await stop();
      window.__hostShell.event.deliver('notification://action', { actionId: 'after stop' });
      return {
        heard,
        refused: [await rejected(n.cancel()), await rejected(n.removeActive(null)), await rejected(n.batch('x')),
                  await rejected(n.onClosed('not a function'))],
      };
    });
    assert.deepEqual(seen.heard, [{ actionId: 'reply' }]);
    assert.deepEqual(seen.refused, [
      'cancel needs the ids to cancel; cancelAll cancels every one',
      'removeActive needs the ids to close; removeAllActive closes every one',
      'batch needs a list of notifications',
      'A notification handler must be a function',
    ]);
    assert.deepEqual((await shell.calls()).map((call) => [call.cmd, call.args]), [
      ['plugin:notification|notify', { options: { title: 'Later', schedule: { at: Date.UTC(2030, 0, 2) } } }],
      ['plugin:notification|batch', { notifications: [{ title: 'Plain title' }, { body: 'b', schedule: { at: 1000 } }] }],
      ['plugin:notification|cancel', { notifications: [3] }],
      ['plugin:notification|cancel', { notifications: [{ id: 4, title: 'as listed' }] }],
      ['plugin:notification|cancel', {}],
      ['plugin:notification|remove_active', { notifications: [7] }],
      ['plugin:notification|remove_active', {}],
      ['plugin:event|listen', { event: 'notification://action', handler: 1 }],
      ['plugin:notification|register_listener', { event: 'action' }],
      ['plugin:event|unlisten', { event: 'notification://action', eventId: 1 }],
    ]);
  } finally {
    await shell.close();
  }
});

test('target="_blank" links to web, mail and telephone addresses go to the open operation', async () => {
  const shell = await newShellPage(shared.browser);
  try {
    await shell.page.goto(pageUrl);
    const popups = [];
    shell.page.on('popup', (popup) => popups.push(popup.url()));
    for (const id of ['inside', 'mail', 'tel', 'relative', 'same-window', 'script', 'taken']) {
      await shell.page.evaluate((target) => {
        const link = document.getElementById(target);
        const event = new MouseEvent('click', { bubbles: true, cancelable: true, button: 0 });
        // Keep the page where it is for the links the handler leaves alone.
        link.addEventListener('click', (e) => window.__prevented = e.defaultPrevented, { once: true });
        window.addEventListener('click', (e) => e.preventDefault(), { once: true });
        link.dispatchEvent(event);
      }, id);
    }
    const opensSoFar = (count) => shell.page.waitForFunction(
      (n) => window.__transportCalls.filter((call) => call.cmd === 'plugin:shell|open').length >= n, count);
    await opensSoFar(4);
    const opened = (await shell.callsTo('plugin:shell|open')).map((call) => call.args);
    assert.deepEqual(opened, [
      { path: 'https://brenvohq.com/help' },
      { path: 'mailto:books@example.com' },
      { path: 'tel:+4930123456' },
      { path: shared.server.origin + '/terms' },
    ]);

    // A real click: the default is prevented, so neither a popup nor a navigation follows.
    await shell.page.click('#web');
    await opensSoFar(5);
    // What must not follow the click: given the time a popup or a navigation would take.
    await shell.page.waitForTimeout(200);
    assert.deepEqual(popups, []);
    assert.equal(shell.page.url(), pageUrl);
    assert.equal((await shell.callsTo('plugin:shell|open')).length, 5);
  } finally {
    await shell.close();
  }
});

test('drag handler: a press on the marked element itself only; the move is the transport\'s', async () => {
  const shell = await newShellPage(shared.browser, {
    bridge: false,
    answers: { 'plugin:window|start_dragging': { ok: false, body: 'Command plugin:window|start_dragging not allowed by ACL' } },
  });
  try {
    await shell.page.goto(pageUrl);
    const sent = async () => (await shell.calls()).map((call) => call.cmd);
    const reset = () => shell.page.evaluate(() => (window.__transportCalls.length = 0));
    const box = await shell.page.locator('#drag').boundingBox();

    await shell.page.mouse.move(box.x + box.width - 10, box.y + 10);
    await shell.page.mouse.down();
    await shell.page.mouse.move(box.x + box.width - 5, box.y + 20);
    await shell.page.mouse.up();
    assert.deepEqual(await sent(), ['plugin:window|start_dragging', 'beginWindowMove']);

    await reset();
    await shell.page.click('#child');
    await shell.page.click('#deep');
    await shell.page.mouse.click(box.x + box.width - 10, box.y + 10, { button: 'middle' });
    assert.deepEqual(await sent(), [], 'children, other marks and other buttons do not count');

    await reset();
    await shell.page.waitForTimeout(600);
    await shell.page.mouse.dblclick(box.x + box.width - 10, box.y + 10);
    assert.deepEqual((await sent()).at(-1), 'plugin:window|internal_toggle_maximize');
    assert.deepEqual(shell.errors, []);

    // A transport without its own window move: the press still sends its request.
    await shell.page.evaluate(() => delete window.__hostShellTransport.beginWindowMove);
    await reset();
    await shell.page.waitForTimeout(600);
    await shell.page.mouse.click(box.x + box.width - 10, box.y + 10);
    assert.deepEqual(await sent(), ['plugin:window|start_dragging']);
    assert.deepEqual(shell.errors, []);
  } finally {
    await shell.close();
  }
});
