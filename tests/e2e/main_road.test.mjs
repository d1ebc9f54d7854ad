// The main road: window "main" appears as the program sets it up, the page gets the desktop API,
// a command goes to the native side and back, and the access check and the frame boundary hold.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { mainWindow, stop, testPage, windowInfo } from './support/harness.mjs';
import { useSession } from './support/session.mjs';

const pages = {
  'brenvohq.com': {
    '/app/': testPage(`
      const api = window.electronAPI;
      report('loaded', {
        sameObject: api === window.desktopAPI,
        status: await settle(api.watchFolderStatus()),
      });
      const frame = document.createElement('iframe');
      frame.src = 'https://evil.example/frame';
      document.body.appendChild(frame);
    `),
  },
  'evil.example': {
    '/app/': testPage(`
      report('evil', {status: await settle(window.electronAPI.watchFolderStatus())});
    `),
    // Inside the maker's page: what a frame of another origin can reach.
    '/frame': testPage(`
      let parentReach;
      try { parentReach = typeof window.parent.__hostShell; } catch (error) { parentReach = 'blocked'; }
      const reached = {
        transport: typeof window.__hostShellTransport,
        channel: typeof window.qt,
        pageApi: typeof window.__hostShell,
        parentReach: parentReach,
      };
      // Talking to the web channel the way a page script would, should it be there.
      if (window.qt && window.qt.webChannelTransport) {
        reached.sent = true;
        window.qt.webChannelTransport.send(JSON.stringify({type: 3, id: 1}));
      }
      report('frame', reached);
    `),
  },
};

// Each test starts the program in a home of its own.
const session = useSession({ pages, program: false });

test('window "main" shows the maker\'s application with the desktop API and its commands', async () => {
  const { display, origin } = session;
  const program = session.launch({ home: await session.newHome() });
  try {
    const id = await mainWindow(display);
    const info = await windowInfo(display, id);
    assert.equal(info.width, 1280);
    assert.equal(info.height, 800);
    assert.equal(info.minWidth, 800);
    assert.equal(info.minHeight, 600);
    assert.ok(info.frameless, 'window "main" has no frame of the window manager');

    const loaded = await origin.report('loaded');
    assert.equal(loaded.sameObject, true);
    // A fresh home has no watched folder: the command ran natively and answered its record.
    assert.deepEqual(loaded.status, { ok: { configured: false, path_label: null, available: false } });

    const frame = await origin.report('frame');
    assert.deepEqual(
      { transport: frame.transport, channel: frame.channel, pageApi: frame.pageApi, parentReach: frame.parentReach },
      { transport: 'undefined', channel: 'undefined', pageApi: 'undefined', parentReach: 'blocked' },
    );
  } finally {
    await stop(program);
  }
});

test('a page of another origin is refused by the access check', async () => {
  const program = session.launch({ home: await session.newHome(), url: 'https://evil.example/app/' });
  try {
    const evil = await session.origin.report('evil');
    assert.deepEqual(evil.status, { error: 'Command watch_folder_status not allowed by ACL' });
  } finally {
    await stop(program);
  }
});
