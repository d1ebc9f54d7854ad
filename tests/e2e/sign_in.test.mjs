// The sign-in window: opened from the page, owned by window "main" with a frame of its own, and
// closed again once the provider sends the user back to the maker's host, which window "main"
// then shows.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { mappedWindowNamed, testPage, waitUntil, windowInfo, windowsNamed } from './support/harness.mjs';
import { useSession } from './support/session.mjs';

const pages = {
  'brenvohq.com': {
    '/app/': testPage(`
      await waitSignal('open');
      await report('opened', {answer: await settle(window.__hostShell.core.invoke('open_oauth_window', {url: '/oauth/start'}))});
    `),
    // The maker's start page of the flow sends the user on to the provider.
    '/oauth/start': testPage(`
      await waitSignal('to-provider');
      location.href = 'https://evil.example/authorize';
    `),
    // Window "main" has the desktop API; the sign-in window runs no script of the program.
    '/app/callback': testPage(`report('callback', {inMain: window.electronAPI !== undefined});`),
  },
  'evil.example': {
    // The provider's page: the sign-in window's pages may call nothing there.
    '/authorize': testPage(`
      await report('provider', {status: await settle(window.__hostShell.core.invoke('watch_folder_status', {}))});
      await waitSignal('back');
      location.href = 'https://brenvohq.com/app/callback?code=1';
    `),
  },
};

const session = useSession({ pages });

test('the sign-in window runs the flow and hands the callback to window "main"', async () => {
  const { display, origin, windowId: main } = session;
  origin.signal('open');
  assert.deepEqual((await origin.report('opened')).answer, { ok: null });

  const signIn = await mappedWindowNamed(display, 'Connect Account');
  const info = await windowInfo(display, signIn);
  assert.deepEqual([info.width, info.height], [520, 680]);
  assert.equal(info.frameless, false);
  // Owned by window "main": kept above it, without a taskbar entry of its own.
  const owner = info.props.match(/WM_TRANSIENT_FOR\(WINDOW\): window id # (0x[0-9a-f]+)/);
  assert.ok(owner, 'the sign-in window names its owner');
  assert.match(info.props, /_NET_WM_WINDOW_TYPE_UTILITY/);
  assert.ok((await windowInfo(display, main)).mapped);

  origin.signal('to-provider');
  const provider = await origin.report('provider');
  assert.deepEqual(provider.status, { error: 'Command watch_folder_status not allowed by ACL' });

  origin.signal('back');
  const callback = await origin.reportMatching((r) => r.name === 'callback' && r.inMain);
  assert.equal(callback.href, 'https://brenvohq.com/app/callback?code=1');
  await waitUntil('the sign-in window gone', async () => (await windowsNamed(display, 'Connect Account')).length === 0);
  assert.ok((await windowInfo(display, main)).mapped);
});
