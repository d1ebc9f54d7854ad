// Where one document of window "main" ends and the next begins, through the real program. A
// navigation that makes no new document — a link answered as an attachment, a 204, a slow load
// stopped with window.stop(), an address the window refuses — keeps the document and all it
// holds: its image, menu and tray, its listeners (its own, the menu's, the deep link's, the
// notification actions'), and a sliced call under way is answered; the loading bar that leaving
// showed is hidden again. What a document makes after a navigation away has begun goes with it:
// the next document cannot use it, finds its tray id free and may send its own sliced calls.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { testPage, waitUntil } from './support/harness.mjs';
import { useSession } from './support/session.mjs';

// Each case: the address the page goes to, and what it does then.
const KEPT = {
  attachment: { to: '/app/file.bin' },
  'no content': { to: '/app/nothing' },
  stopped: { to: '/app/never', stop: true },
  refused: { to: 'https://elsewhere.example/away' },
};

// The next document's answer waits until the test lets it go.
let releaseNext;
const nextHeld = new Promise((resolve) => (releaseNext = resolve));

// A call whose arguments (over 512 Ki characters) leave in slices.
const SLICED_PATH = `'x'.repeat(3 << 20)`;

const pages = {
  'brenvohq.com': {
    '/app/': testPage(`
      const { core, event, image, menu, tray, deepLink, notification } = window.__hostShell;
      const within = (promise, ms) => Promise.race([promise, new Promise((resolve) => setTimeout(() => resolve('no answer'), ms))]);
      const activeBars = () => document.querySelectorAll('#brenvo-loading-bar.active').length;
      const heardOnce = (listen) => new Promise((resolve) => listen(resolve));
      for (const [name, how] of Object.entries(${JSON.stringify(KEPT)})) {
        const picture = await image.new([1, 2, 3, 4], 1, 1);
        const held = await menu.new('menu', {items: [{text: 'Kept'}]});
        const trayId = 'kept-' + name.replace(' ', '-');
        await tray.new({id: trayId});
        const heard = {};
        const listeners = {
          own: (done) => event.listen('check:' + trayId, done),
          menu: (done) => menu.onEvent(done),
          deepLink: (done) => deepLink.onOpenUrl(done),
          action: (done) => notification.onAction(done),
        };
        for (const [kind, listen] of Object.entries(listeners)) {
          let done;
          heard[kind] = new Promise((resolve) => (done = resolve));
          await listen(done);
        }
        const sliced = settle(core.invoke('read_watch_file', {relPath: ${SLICED_PATH}}));
        location.href = how.to;
        const barShown = activeBars() > 0;
        if (how.stop) await new Promise((resolve) => setTimeout(() => { window.stop(); resolve(); }, 500));
        let barHidden = false;
        for (let i = 0; i < 50 && !barHidden; i++) {
          await new Promise((resolve) => setTimeout(resolve, 100));
          barHidden = activeBars() === 0;
        }
        const delivered = {};
        const emitted = {own: 'check:' + trayId, menu: 'menu://event', deepLink: 'deep-link://new-url', action: 'notification://action'};
        for (const [kind, name] of Object.entries(emitted)) {
          await core.invoke('plugin:event|emit_to', {target: 'main', event: name, payload: kind});
          delivered[kind] = await within(heard[kind].then(() => 'heard'), 3000);
        }
        await report('kept', {
          which: name,
          barShown,
          barHidden,
          sliced: await within(sliced, 10000),
          image: await settle(image.size(picture)),
          menu: (await settle(menu.items(held.rid))).ok?.length,
          tray: typeof (await tray.getById(trayId)),
          delivered,
        });
      }

      // Leaving: what is made once the navigation away has begun stays behind. Its answers are
      // held until the navigation commits or ends, so nothing here waits for one.
      location.href = '/app/next';
      await waitSignal('leaving');
      image.new([1, 2, 3, 4], 1, 1).catch(() => {});
      tray.new({id: 'late'}).catch(() => {});
      // The first slices of sixteen calls that never end, through a client of the page's own; the
      // reply to its last message comes once the program has taken all before it.
      await new Promise((resolve) => new QWebChannel(qt.webChannelTransport, (channel) => {
        const bridge = channel.objects.hostBridge;
        for (let i = 0; i < 16; i++) bridge.invokeFirstPart('read_watch_file', 'late-' + i, '{"relPath":"' + 'x'.repeat(600000));
        bridge.beginWindowMove(resolve);
      }));
      await report('made');
    `),
    '/app/file.bin': {
      headers: { 'content-type': 'application/octet-stream', 'content-disposition': 'attachment; filename="file.bin"' },
      body: 'attached',
    },
    '/app/nothing': { status: 204 },
    '/app/never': () => new Promise(() => {}),
    '/app/next': () => nextHeld.then(() => testPage(`
      const { core, image, tray } = window.__hostShell;
      // Ids are handed out in order: the leaving document's image has one of those just before.
      const own = await image.new([1, 2, 3, 4], 1, 1);
      const earlier = [];
      for (let rid = Math.max(1, own - 8); rid < own; rid++) earlier.push((await settle(image.size(rid))).ok);
      await report('next', {
        earlierImages: earlier.filter((size) => size !== undefined).length,
        trayFound: await tray.getById('late'),
        trayMade: (await settle(tray.new({id: 'late'}))).ok?.id,
        sliced: await settle(core.invoke('read_watch_file', {relPath: ${SLICED_PATH}})),
      });
    `)),
  },
};

const session = useSession({ pages });

test('a navigation that makes no new document keeps the document and all it holds', async () => {
  const rows = {};
  for (const name of Object.keys(KEPT)) {
    const kept = await session.origin.reportMatching((r) => r.name === 'kept' && r.which === name, 60000);
    rows[name] = {
      barShown: kept.barShown,
      barHidden: kept.barHidden,
      sliced: typeof kept.sliced === 'object' && 'error' in kept.sliced ? 'answered' : kept.sliced,
      image: kept.image,
      menu: kept.menu,
      tray: kept.tray,
      delivered: kept.delivered,
    };
  }
  const expected = Object.fromEntries(Object.keys(KEPT).map((name) => [name, {
    barShown: true,
    barHidden: true,
    sliced: 'answered',
    image: { ok: { width: 1, height: 1 } },
    menu: 1,
    tray: 'number',
    delivered: { own: 'heard', menu: 'heard', deepLink: 'heard', action: 'heard' },
  }]));
  assert.deepEqual(rows, expected);
});

test('what a leaving document makes goes with it, not to the next document', async () => {
  const { origin } = session;
  await waitUntil('the request for the next document', () => origin.requests.some((r) => r.path === '/app/next'), 60000);
  origin.signal('leaving');
  await origin.report('made', 30000);
  releaseNext();
  const next = await origin.report('next', 30000);
  assert.equal(next.earlierImages, 0);
  assert.equal(next.trayFound, null);
  assert.equal(next.trayMade, 'late');
  assert.ok(!/at most 16 calls/.test(next.sliced.error ?? ''), JSON.stringify(next.sliced));
});
