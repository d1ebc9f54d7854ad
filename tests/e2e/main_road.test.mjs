// The main road: window "main" appears as the program sets it up, the page gets the desktop API,
// a command goes to the native side and back, and the access check and the frame boundary hold.
// Large calls through the real command bridge: a call of several slices reaches its command and
// its answer comes back whole; the slices of a page outside the grant are refused at their first
// slice, once per call; a new document drops the calls the one before it left unfinished.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { mainWindow, stop, testPage, windowInfo } from './support/harness.mjs';
import { useSession } from './support/session.mjs';

// A channel of the page's own to the bridge object, as any script of the page can open, and
// every answer the bridge gives on it.
const RAW_BRIDGE = `
  const bridge = await new Promise((resolve) => new QWebChannel(qt.webChannelTransport, (c) => resolve(c.objects.hostBridge)));
  const answers = [];
  bridge.answered.connect((id, ok, body) => answers.push({id, ok, body}));
  const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  // The bridge answers in the order the calls came: once the answer to \`id\` is in, every
  // answer to an earlier call is in too.
  const answerTo = async (id) => {
    while (!answers.some((answer) => answer.id === id)) await pause(20);
  };
`;

const pages = {
  'brenvohq.com': {
    '/slices/': testPage(`
      // A path of 1.5 Mi characters: three slices there, a sliced answer back.
      const name = 'n'.repeat(3 << 19);
      const answer = await settle(window.__hostShell.core.invoke('plugin:path|basename', {path: '/tmp/' + name}));
      report('large', {length: answer.ok && answer.ok.length, whole: answer.ok === name, error: answer.error});
      await waitSignal('leave');
      ${RAW_BRIDGE}
      // Begun and never assembled: its document goes before it ends.
      bridge.invokeFirstPart('plugin:app|version', 'left:1', '{');
      bridge.invokePart('left:1', '}');
      // A whole call after its parts: answered, it shows that the bridge has taken them.
      bridge.invokeFirstPart('plugin:app|version', 'taken:1', '{}');
      bridge.invokeAssembled('taken:1');
      await answerTo('taken:1');
      location.href = '/slices/next';
    `),
    '/slices/next': testPage(`
      ${RAW_BRIDGE}
      bridge.invokeAssembled('left:1');
      bridge.invokeFirstPart('plugin:app|version', 'fresh:1', '{');
      bridge.invokePart('fresh:1', '}');
      bridge.invokeAssembled('fresh:1');
      await answerTo('fresh:1');
      report('next', {answers});
    `),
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
    '/slices/': testPage(`
      ${RAW_BRIDGE}
      // 16 calls of 17 slices of 1 MiB (272 MiB), each to be answered once, at its first slice.
      const slice = 'A'.repeat(1 << 20);
      for (let call = 0; call < 16; call++) bridge.invokeFirstPart('save_to_downloads', 'evil:' + call, slice);
      for (let round = 0; round < 16; round++) {
        for (let call = 0; call < 16; call++) bridge.invokePart('evil:' + call, slice);
        await pause(0);
      }
      for (let call = 0; call < 16; call++) bridge.invokeAssembled('evil:' + call);
      // One more call after them: a second answer to any of them would come before its own.
      bridge.invokeFirstPart('save_to_downloads', 'after', '{}');
      bridge.invokeAssembled('after');
      await answerTo('after');
      report('evil slices', {answers: answers.filter((answer) => answer.id !== 'after')});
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

// Runs the program on `url` with a home of its own while `check` runs.
async function withProgram(url, check) {
  const program = session.launch({ home: await session.newHome(), url });
  try {
    await check();
  } finally {
    await stop(program);
  }
}

test('window "main" shows the maker\'s application with the desktop API and its commands', async () => {
  await withProgram('https://brenvohq.com/app/', async () => {
    const id = await mainWindow(session.display);
    const info = await windowInfo(session.display, id);
    assert.equal(info.width, 1280);
    assert.equal(info.height, 800);
    assert.equal(info.minWidth, 800);
    assert.equal(info.minHeight, 600);
    assert.ok(info.frameless, 'window "main" has no frame of the window manager');

    const loaded = await session.origin.report('loaded');
    assert.equal(loaded.sameObject, true);
    // A fresh home has no watched folder: the command ran natively and answered its record.
    assert.deepEqual(loaded.status, { ok: { configured: false, path_label: null, available: false } });

    const frame = await session.origin.report('frame');
    assert.deepEqual(
      { transport: frame.transport, channel: frame.channel, pageApi: frame.pageApi, parentReach: frame.parentReach },
      { transport: 'undefined', channel: 'undefined', pageApi: 'undefined', parentReach: 'blocked' },
    );
  });
});

test('a page of another origin is refused by the access check', async () => {
  await withProgram('https://evil.example/app/', async () => {
    const evil = await session.origin.report('evil');
    assert.deepEqual(evil.status, { error: 'Command watch_folder_status not allowed by ACL' });
  });
});

test('a large call crosses in slices, and a new document drops the calls left unfinished', async () => {
  await withProgram('https://brenvohq.com/slices/', async () => {
    const large = await session.origin.report('large', 60000);
    assert.deepEqual({ length: large.length, whole: large.whole, error: large.error },
                     { length: 3 << 19, whole: true, error: undefined });
    session.origin.signal('leave');
    const { answers } = await session.origin.report('next', 30000);
    // The call of the document before is gone: its end gets no answer, the fresh call one.
    assert.deepEqual(answers.map((a) => a.id), ['fresh:1']);
    assert.equal(answers[0].ok, true);
  });
});

test('a page outside the grant has each sliced call refused once and nothing of it kept', async () => {
  await withProgram('https://evil.example/slices/', async () => {
    const { answers } = await session.origin.report('evil slices', 120000);
    const expected = Array.from({ length: 16 }, (_, call) => ({
      id: 'evil:' + call, ok: false, body: 'Command save_to_downloads not allowed by ACL',
    }));
    assert.deepEqual(answers, expected);
  });
});
