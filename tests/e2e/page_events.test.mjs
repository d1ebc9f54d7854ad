// Page events through the real program: a page's listener hears an event sent to its window
// through the native side with its payload unchanged, an event a page emits under the shell's
// own deep-link name never reaches the native link router, and deepLink.onOpenUrl hears the
// brenvo: link of a later launch.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { launch, mainWindow, makeHome, sleep, startDisplay, startOrigin, stop, stopAll, testPage } from './support/harness.mjs';

const APP_URL = 'https://brenvohq.com/app/';
const PAYLOAD = { n: 1, text: '<b>\u2028"quoted"\\', list: [true, null, 2.5] };

const pages = {
  'brenvohq.com': {
    '/app/': testPage(`
      window.addEventListener('brenvo:oauth-complete', () => report('oauth-complete'));
      await window.__hostShell.deepLink.onOpenUrl((urls) => report('deep-link', {urls}));
      await window.__hostShell.event.listen('sync:done', (event) => report('heard', {payload: event.payload}));
      const badName = await settle(window.__hostShell.core.invoke('plugin:event|listen', {event: 'bad name', handler: 9}));
      const badTarget = await settle(window.__hostShell.core.invoke('plugin:event|emit_to', {event: 'x', target: 7}));
      await report('ready', {badName, badTarget});
      await waitSignal('emit');
      await window.__hostShell.core.invoke('plugin:event|emit_to', {target: 'main', event: 'sync:done', payload: ${JSON.stringify(PAYLOAD)}});
      // Under the shell's own name: the page's own listeners hear it, the native router must not.
      await window.__hostShell.event.emit('deep-link://new-url', ['brenvo://oauth-complete']);
      await report('emitted');
    `),
  },
};

let display;
let origin;
let home;

before(async () => {
  display = await startDisplay();
  home = await makeHome();
  origin = await startOrigin(home.root, pages);
  launch({ display: display.display, home, origin, url: APP_URL });
  await mainWindow(display.display);
});

after(async () => {
  await stopAll();
  await origin?.close();
  await home?.remove();
});

test('events reach page listeners unchanged; a page cannot reach the native deep-link router', async () => {
  const ready = await origin.report('ready');
  assert.deepEqual(ready.badName, { error: "Event names may only hold letters, digits, '-', '/', ':' and '_'" });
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
  const later = launch({ display: display.display, home, origin, url: APP_URL, args: ['brenvo://settings/mail'] });
  const { code } = await later.exited;
  await stop(later);
  assert.equal(code, 0, later.output);
  for (let i = 0; i < 100; i++) {
    if (origin.reports.some((r) => r.name === 'deep-link' && r.urls[0] === 'brenvo://settings/mail')) break;
    await sleep(100);
  }
  const heard = origin.reports.filter((r) => r.name === 'deep-link').map((r) => r.urls);
  assert.deepEqual(heard, [['brenvo://oauth-complete'], ['brenvo://settings/mail']]);
});
