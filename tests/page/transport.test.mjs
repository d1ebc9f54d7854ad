// The Qt shell's page transport over a stand-in web channel: small calls in one message, large
// arguments in slices that join into the text sent, never cut inside a character, the first of
// them naming the command, and large answers joined from their slices before the callback runs,
// once; a call answered before its last slice (refused at its first) sends no more of it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { newShellPage, useBrowserAndServer } from './support/browser.mjs';
import { transportScript } from './support/scripts.mjs';

let pageUrl;
const shared = useBrowserAndServer((server) => {
  pageUrl = server.page('/transport.html', '<!doctype html><html><head></head><body></body></html>');
});

// A web channel whose hostBridge records what it is sent and lets the test emit its signals.
function installStandInChannel() {
  const sent = [];
  const signal = () => {
    const handlers = [];
    return { connect: (h) => handlers.push(h), emit: (...args) => handlers.forEach((h) => h(...args)) };
  };
  // What carrying a slice costs the page, as the real channel's serializing does (none unless set).
  const carry = () => {
    const end = performance.now() + (window.__sliceCostMs || 0);
    while (performance.now() < end);
  };
  const hostBridge = {
    invoke: (cmd, text, id) => sent.push({ kind: 'invoke', cmd, text, id }),
    invokeFirstPart: (cmd, id, slice) => carry() || sent.push({ kind: 'part', first: true, cmd, id, slice }),
    invokePart: (id, slice) => carry() || sent.push({ kind: 'part', id, slice }),
    invokeAssembled: (id) => sent.push({ kind: 'assembled', id }),
    answered: signal(),
    answeredPart: signal(),
    answeredInParts: signal(),
  };
  window.__sent = sent;
  window.__hostBridge = hostBridge;
  window.qt = { webChannelTransport: {} };
  window.QWebChannel = function (transport, ready) {
    setTimeout(() => ready({ objects: { hostBridge } }), 0);
  };
}

// Runs `inPage` on a page that has the transport over the stand-in channel; resolves with its result.
async function onTransportPage(inPage) {
  const shell = await newShellPage(shared.browser, { transport: false, globalApi: false, bridge: false });
  try {
    await shell.page.addInitScript(installStandInChannel);
    await shell.page.addInitScript({ content: transportScript });
    await shell.page.goto(pageUrl);
    return await shell.page.evaluate(inPage);
  } finally {
    await shell.context.close();
  }
}

test('transport: slices of large arguments and answers join into the whole text', async () => {
  const seen = await onTransportPage(async () => {
    const transport = window.__hostShellTransport;
    const sliceChars = 512 * 1024;
    // A surrogate pair right across where the first slice would end.
    const large = 'a'.repeat(sliceChars - 1) + '\u{1F600}' + 'b'.repeat(2 * sliceChars);
    const answers = [];
    transport.send('small', '{"x":1}', (ok, body) => answers.push(['small', ok, body]));
    transport.send('large', large, (ok, body) => answers.push(['large', ok, body.length]));
    // Let the slices that yield in between go out.
    while (!window.__sent.some((m) => m.kind === 'assembled')) await new Promise((r) => setTimeout(r, 10));
    const parts = window.__sent.filter((m) => m.kind === 'part');
    const small = window.__sent.find((m) => m.kind === 'invoke');
    const assembled = window.__sent.find((m) => m.kind === 'assembled');
    const bridge = window.__hostBridge;
    // The large call's answer in three slices, then a stray second answer that must not count.
    bridge.answeredPart.emit(assembled.id, '"' + 'c'.repeat(10));
    bridge.answeredPart.emit(assembled.id, 'd'.repeat(10));
    bridge.answeredPart.emit(assembled.id, '"');
    bridge.answeredInParts.emit(assembled.id, true);
    bridge.answered.emit(assembled.id, false, 'again');
    bridge.answered.emit(small.id, true, 'null');
    return {
      smallText: small.text,
      joined: parts.map((p) => p.slice).join('') === large,
      sameId: parts.every((p) => p.id === assembled.id),
      longest: Math.max(...parts.map((p) => p.slice.length)),
      cutInsidePair: parts.some((p) => /[\uD800-\uDBFF]$/.test(p.slice)),
      // Only the first slice names the command.
      commands: parts.map((p) => (p.first ? p.cmd : null)),
      answers,
    };
  });
  assert.equal(seen.smallText, '{"x":1}');
  assert.ok(seen.joined, 'the slices join into the text sent');
  assert.ok(seen.sameId);
  assert.ok(seen.longest <= 512 * 1024);
  assert.equal(seen.cutInsidePair, false);
  assert.deepEqual(seen.commands, ['large', null, null, null]);
  assert.deepEqual(seen.answers, [['large', true, 22], ['small', true, 'null']]);
});

test('transport: a call given as pieces of its text is sent in the same slices as the joined text', async () => {
  const seen = await onTransportPage(async () => {
    const transport = window.__hostShellTransport;
    const sliceChars = 512 * 1024;
    // Pieces of every size: tiny ones, one longer than a slice, a surrogate pair across a slice's end.
    const pieces = ['{"n":"', 'x'.repeat(10), 'y'.repeat(sliceChars + 5), 'z'.repeat(sliceChars - 22) + '\u{1F600}',
                    'w'.repeat(3 * sliceChars), '', '"}'];
    const whole = pieces.join('');
    transport.send('pieces', pieces, () => {});
    transport.send('few', ['{"a":', '1}'], () => {});
    while (window.__sent.filter((m) => m.kind === 'assembled' || m.kind === 'invoke').length < 2) {
      await new Promise((r) => setTimeout(r, 10));
    }
    const parts = window.__sent.filter((m) => m.kind === 'part');
    return {
      joined: parts.map((p) => p.slice).join('') === whole,
      longest: Math.max(...parts.map((p) => p.slice.length)),
      fewest: parts.length === Math.ceil(whole.length / sliceChars),
      cutInsidePair: parts.some((p) => /[\uD800-\uDBFF]$/.test(p.slice)),
      small: window.__sent.find((m) => m.kind === 'invoke').text,
    };
  });
  assert.ok(seen.joined, 'the slices join into the pieces joined');
  assert.ok(seen.longest <= 512 * 1024);
  assert.ok(seen.fewest, 'slices are filled across pieces');
  assert.equal(seen.cutInsidePair, false);
  assert.equal(seen.small, '{"a":1}');
});

test('transport: a call refused at its first slice sends no more of it and is settled once', async () => {
  const seen = await onTransportPage(async () => {
    const transport = window.__hostShellTransport;
    const answers = [];
    // Ten slices of 3 ms each: the page yields after the third, and the refusal comes then.
    window.__sliceCostMs = 3;
    transport.send('refused', 'r'.repeat(10 * 512 * 1024), (ok, body) => answers.push([ok, body]));
    const first = window.__sent[0];
    window.__hostBridge.answered.emit(first.id, false, 'Command refused not allowed by ACL');
    const sentWhenRefused = window.__sent.length;
    await new Promise((r) => setTimeout(r, 200));
    return { first: first.first === true && first.cmd, sentWhenRefused, sentAfter: window.__sent.length,
             assembled: window.__sent.some((m) => m.kind === 'assembled'), answers };
  });
  assert.equal(seen.first, 'refused');
  assert.ok(seen.sentWhenRefused < 10, 'the refusal came before the last slice left');
  assert.equal(seen.sentAfter, seen.sentWhenRefused);
  assert.equal(seen.assembled, false);
  assert.deepEqual(seen.answers, [[false, 'Command refused not allowed by ACL']]);
});
