// open_external through the real program: web addresses reach the system's opener unchanged, one
// target each; anything else is refused and never reaches it.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { openedTargets, testPage, waitUntil } from './support/harness.mjs';
import { useSession } from './support/session.mjs';

const pages = { 'brenvohq.com': { '/app/': testPage(`await report('ready'); serveOrders();`) } };

const session = useSession({ pages, ready: 'ready' });

const ACCEPTED = [
  'https://brenvohq.com/help',
  'http://example.com/a?b=c#d',
  // Blanks and non-ASCII text go over as written: nothing encodes or trims them.
  'https://example.com/tax year 2026',
  'https://exämple.com/ünïcode',
];

const REFUSED = [
  '',
  'HTTPS://example.com/',
  ' https://example.com/',
  'https:/example.com/',
  'mailto:someone@example.com',
  'file:///etc/passwd',
  'javascript:alert(1)',
  // A web scheme without a host names nothing to open.
  'https://',
  'http://',
  // Control characters, which an address parser would drop without a word.
  'https://exa\u0007mple.com/',
  'https://example.com/\nnext',
  'https://example.com/\u007f',
];

test('web addresses go to the opener unchanged; everything else is refused before it', async () => {
  for (const url of ACCEPTED) {
    assert.deepEqual(await session.origin.invoke('open_external', { url }), { ok: null }, url);
  }
  for (const url of REFUSED) {
    assert.deepEqual(await session.origin.invoke('open_external', { url }), { error: 'Invalid URL scheme' },
      JSON.stringify(url));
  }
  assert.match((await session.origin.invoke('open_external', {})).error,
    /^invalid args `url` for command `open_external`/);
  assert.deepEqual(await openedTargets(session.home), ACCEPTED);
});

test('the desktop API\'s openExternal reaches the opener too', async () => {
  await session.origin.run(`window.electronAPI.openExternal('https://brenvohq.com/pricing');`);
  await waitUntil('the address at the opener',
    async () => (await openedTargets(session.home)).includes('https://brenvohq.com/pricing'));
});
