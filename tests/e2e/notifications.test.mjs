// Desktop notifications through the real program, on a private session bus with a notification
// server of the test's own: an action the user picks reaches the page's listener, cancel closes
// what is shown and get_active follows, a dismissal reaches the page too, and bad arguments are
// refused with clear texts while the program stays up.

import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { test } from 'node:test';

import { activatableNames } from './support/bus.mjs';
import { testPage, track, waitUntil } from './support/harness.mjs';
import { useSession } from './support/session.mjs';

const SERVER = process.env.NOTIFICATION_SERVER_BIN;
if (!SERVER) throw new Error('NOTIFICATION_SERVER_BIN must name the test notification server');

const pages = {
  'brenvohq.com': {
    '/app/': testPage(`
      const n = window.__hostShell.notification;
      const invoke = window.__hostShell.core.invoke;
      await n.registerActionTypes([{id: 'mail', actions: [{id: 'reply', title: 'Reply'}, {id: 'archive', title: 'Archive'}]}]);
      await n.onAction((payload) => report('action', {payload}));
      await n.onClosed((payload) => report('closed', {payload}));
      const bad = {
        title: await settle(n.sendNotification({title: 5})),
        type: await settle(n.sendNotification({title: 'x', actionTypeId: 'calendar'})),
        cancel: await settle(invoke('plugin:notification|cancel', {notifications: 'all'})),
        listener: await settle(invoke('plugin:notification|register_listener', {event: 'click'})),
      };
      const id = await n.sendNotification({title: 'New mail', body: 'From Ann', actionTypeId: 'mail', extra: {uid: 5}});
      const second = await n.sendNotification({id: 5, title: 'Invoice due'});
      await report('shown', {bad, id, second, active: await n.active()});
      await waitSignal('cancel');
      await n.cancel([5]);
      await report('cancelled', {active: await n.active()});
    `),
  },
};

let server;
const serverCalls = [];

// Starts the test's notification server on the session's bus; resolves once it owns its name.
function startServer(address) {
  const child = track(spawn(SERVER, [], {
    env: { PATH: process.env.PATH, DBUS_SESSION_BUS_ADDRESS: address },
    stdio: ['pipe', 'pipe', 'inherit'],
  }));
  return new Promise((resolve, reject) => {
    let text = '';
    child.stdout.on('data', (chunk) => {
      text += chunk;
      let end;
      while ((end = text.indexOf('\n')) >= 0) {
        const line = text.slice(0, end);
        text = text.slice(end + 1);
        serverCalls.push(JSON.parse(line));
        if (line.includes('"ready"')) resolve(child);
      }
    });
    child.once('exit', (code) => reject(new Error(`the notification server ended early (${code})`)));
  });
}

// Only the test's server answers on the bus: nothing installed on the machine can be started there.
const session = useSession({
  pages,
  async prepare({ bus }) {
    server = await startServer(bus.address);
  },
});

function notifyCall(summary) {
  return waitUntil(`the server to show "${summary}"`, () => serverCalls.find((c) => c.call === 'Notify' && c.summary === summary));
}

test('an action the user picks reaches the page, cancel closes what is shown, a dismissal is heard', async () => {
  const { origin } = session;
  assert.deepEqual(await activatableNames(session.bus.address), ['org.freedesktop.DBus']);
  const shown = await origin.report('shown');
  assert.deepEqual(shown.bad, {
    title: { error: 'invalid args `options` for command `notify`: invalid type for `title`: integer `5`, expected a string' },
    type: { error: 'There is no notification action type `calendar`: register it with registerActionTypes first' },
    cancel: { error: 'invalid args `notifications` for command `cancel`: invalid type: string "all", expected a sequence of ids' },
    listener: { error: 'invalid args `event` for command `register_listener`: string "click", expected "action" or "closed"' },
  });
  assert.equal(shown.id, 1);
  assert.equal(shown.second, 5);
  assert.deepEqual(shown.active.map((n) => [n.id, n.title]), [[1, 'New mail'], [5, 'Invoice due']]);

  const mail = await notifyCall('New mail');
  assert.equal(mail.app, 'Brenvo');
  assert.equal(mail.body, 'From Ann');
  assert.deepEqual(mail.actions, ['default', 'Open', 'reply', 'Reply', 'archive', 'Archive']);
  const invoice = await notifyCall('Invoice due');
  assert.deepEqual(invoice.actions, ['default', 'Open']);

  server.stdin.write(`invoke ${mail.id} reply\n`);
  const action = await origin.report('action');
  assert.deepEqual(action.payload, {
    actionId: 'reply',
    notification: { id: 1, title: 'New mail', body: 'From Ann', actionTypeId: 'mail', extra: { uid: 5 } },
  });

  origin.signal('cancel');
  const cancelled = await origin.report('cancelled');
  assert.deepEqual(cancelled.active.map((n) => n.id), [1]);
  assert.ok(serverCalls.some((c) => c.call === 'CloseNotification' && c.id === invoice.id));

  server.stdin.write(`close ${mail.id} 2\n`);
  const closed = await origin.report('closed');
  assert.equal(closed.payload.reason, 'dismissed');
  assert.equal(closed.payload.notification.id, 1);
  // The page's own cancel is no closing to report.
  assert.equal(origin.reports.filter((r) => r.name === 'closed').length, 1);
});
