// Page events and the app and web-view queries through the real program: a page's listener
// hears an event sent to its window through the native side with its payload unchanged, an event
// a page emits under the shell's own deep-link name never reaches the native link router,
// deepLink.onOpenUrl and the "activated" lifecycle listener hear a later launch, a listener lives
// as long as its document (a hash change keeps it, a new document starts with none).

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { exitWithin, sleep, stop, testPage, waitUntil, windowsNamed } from './support/harness.mjs';
import { useSession } from './support/session.mjs';

const PAYLOAD = { n: 1, text: '<b>\u2028"quoted"\\', list: [true, null, 2.5] };

const pages = {
  'brenvohq.com': {
    '/app/': testPage(`
      window.addEventListener('brenvo:oauth-complete', () => report('oauth-complete'));
      await window.__hostShell.deepLink.onOpenUrl((urls) => report('deep-link', {urls}));
      await window.__hostShell.event.listen('sync:done', (event) => report('heard', {payload: event.payload}));
      await window.__hostShell.app.listen('activated', (payload) => report('activated', {payload}));
      const {app, webview, window: win, resources} = window.__hostShell;
      const queries = {
        bundleType: await settle(app.bundleType()),
        multipleWindows: await settle(app.supportsMultipleWindows()),
        desktopVersion: await settle(app.desktopVersion()),
        windows: await settle(win.getAll()),
        webviews: await settle(webview.getAll()),
        webviewPosition: await settle(webview.position()),
        webviewSize: await settle(webview.size()),
        innerSize: await settle(win.innerSize()),
        closeUnknown: await settle(resources.close(99)),
        unknownAppEvent: await settle(window.__hostShell.core.invoke('plugin:app|register_listener', {event: 'sleep', handler: 3})),
        // The window queries without a function of their own.
        moreWindowQueries: await Promise.all(['is_always_on_top', 'is_closable', 'is_enabled', 'is_maximizable', 'is_minimizable']
          .map((query) => settle(window.__hostShell.core.invoke('plugin:window|' + query, {})))),
      };
      const badName = await settle(window.__hostShell.core.invoke('plugin:event|listen', {event: 'bad name', handler: 9}));
      const badTarget = await settle(window.__hostShell.core.invoke('plugin:event|emit_to', {event: 'x', target: 7}));
      await report('ready', {badName, badTarget, queries});
      await waitSignal('emit');
      await window.__hostShell.core.invoke('plugin:event|emit_to', {target: 'main', event: 'sync:done', payload: ${JSON.stringify(PAYLOAD)}});
      // Under the shell's own name: the page's own listeners hear it, the native router must not.
      await window.__hostShell.event.emit('deep-link://new-url', ['brenvo://oauth-complete']);
      await report('emitted');
      await waitSignal('navigate');
      // Same document: the listener stays. The hash change reaches the program before the event
      // does (the call after it is answered first).
      let heard;
      const hashHeard = new Promise((resolve) => (heard = resolve));
      await window.__hostShell.event.listen('hash:check', () => report('hash-heard').then(heard));
      location.hash = '#moved';
      await window.__hostShell.app.version();
      await window.__hostShell.event.emitTo('main', 'hash:check', null);
      // The new document comes once this one's report has gone.
      await hashHeard;
      location.href = '/app/next';
    `),
    '/app/next': testPage(`
      // A new document: the earlier one's listeners are gone, this one's own work.
      await window.__hostShell.event.listen('next:check', (event) => report('next-heard', {payload: event.payload}));
      await window.__hostShell.event.emitTo('main', 'sync:done', 'stale');
      await window.__hostShell.event.emitTo('main', 'next:check', 'fresh');
      await waitSignal('devtools');
      await report('devtools-opened', {answer: await settle(window.__hostShell.webview.toggleDevtools())});
      await waitSignal('devtools-close');
      await report('devtools-closed', {answer: await settle(window.__hostShell.webview.toggleDevtools())});
    `),
  },
};

const session = useSession({ pages, program: { env: { BRENVO_DEVTOOLS: '1' } } });

test('events reach page listeners unchanged; a page cannot reach the native deep-link router', async () => {
  const { origin } = session;
  const ready = await origin.report('ready');
  assert.deepEqual(ready.badName, { error: "Event names may only hold letters, digits, '-', '/', ':' and '_'" });
  const { queries } = ready;
  assert.deepEqual(queries.bundleType, { ok: null }, 'run from a build');
  assert.deepEqual(queries.multipleWindows, { ok: true });
  assert.match(queries.desktopVersion.ok, /^Qt 6\.\d+\.\d+; Qt WebEngine 6\.\d+\.\d+; Chromium \d+/);
  assert.deepEqual(queries.windows, { ok: ['main'] });
  assert.deepEqual(queries.webviews, { ok: [{ label: 'main', windowLabel: 'main' }] });
  assert.deepEqual(queries.webviewPosition, { ok: { x: 0, y: 0 } });
  assert.deepEqual(queries.webviewSize, queries.innerSize);
  assert.ok(queries.webviewSize.ok.width > 0, JSON.stringify(queries.webviewSize));
  assert.deepEqual(queries.closeUnknown, { error: 'There is no resource with id 99' });
  assert.deepEqual(queries.moreWindowQueries, [{ ok: false }, { ok: true }, { ok: true }, { ok: true }, { ok: true }]);
  assert.deepEqual(queries.unknownAppEvent, { error: 'unknown application event `sleep`: expected activated or state-changed' });
  assert.deepEqual(ready.badTarget, {
    error: 'invalid args `target` for command `emit_to`: expected a window or web view label',
  });
  origin.signal('emit');
  assert.deepEqual((await origin.report('heard')).payload, PAYLOAD);
  await origin.report('emitted');
  // The page's own listener heard its own event …
  assert.deepEqual((await origin.report('deep-link')).urls, ['brenvo://oauth-complete']);
  // … and the native router, which would dispatch the sign-in completion, did not.
  await sleep(1000);
  assert.equal(origin.reports.filter((r) => r.name === 'oauth-complete').length, 0);
});

test('deepLink.onOpenUrl hears the brenvo: link of a later launch', async () => {
  const { origin } = session;
  const later = session.launch({ args: ['brenvo://settings/mail'] });
  const { code } = await exitWithin(later, 60000);
  await stop(later);
  assert.equal(code, 0, later.output);
  await waitUntil('the later launch\'s link at the page',
    () => origin.reports.some((r) => r.name === 'deep-link' && r.urls[0] === 'brenvo://settings/mail'));
  const heard = origin.reports.filter((r) => r.name === 'deep-link').map((r) => r.urls);
  assert.deepEqual(heard, [['brenvo://oauth-complete'], ['brenvo://settings/mail']]);
  assert.deepEqual((await origin.report('activated')).payload, null);
});

test('a listener lives as long as its document', async () => {
  const { origin } = session;
  origin.signal('navigate');
  await origin.report('hash-heard');
  assert.equal((await origin.report('next-heard')).payload, 'fresh');
});

test('the developer tools open and close on request when the program was started for them', async () => {
  const { display, origin } = session;
  origin.signal('devtools');
  const title = 'Developer tools: Brenvo';  // the window keeps the product's name as its title
  const shown = (count) => waitUntil(`${count} developer tools windows`,
    async () => (await windowsNamed(display, title)).length === count);
  assert.deepEqual((await origin.report('devtools-opened')).answer, { ok: null });
  await shown(1);
  origin.signal('devtools-close');
  assert.deepEqual((await origin.report('devtools-closed')).answer, { ok: null });
  await shown(0);
});
