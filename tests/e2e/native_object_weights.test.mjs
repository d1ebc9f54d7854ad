// What a page's native objects keep alive counts against its caps, through the real program:
// menu entries a menu still holds after the page closed them, the copy of an image's pixels that
// a menu item's icon keeps, decodes sent at once (weighed from the image's header before they
// start) and the Base64 answers of image.rgba under way. Over a cap the page gets the cap's text,
// the program's own resident memory stays near the cap (a loose bound: the faults took GiBs), and
// freeing what was kept alive makes room again.

import assert from 'node:assert/strict';
import { readFileSync, writeFileSync } from 'node:fs';
import { test } from 'node:test';
import { crc32, deflateSync } from 'node:zlib';

import { testPage } from './support/harness.mjs';
import { useSession } from './support/session.mjs';

const MiB = 1024 * 1024;
const SIDE = 4096;
const PIXEL_BYTES = SIDE * SIDE * 4;

// A PNG of one colour, 8-bit RGBA: about 70 KB that decode to 64 MiB of pixels.
function solidPng(side) {
  const chunk = (type, data) => {
    const length = Buffer.alloc(4);
    length.writeUInt32BE(data.length);
    const typed = Buffer.concat([Buffer.from(type, 'latin1'), data]);
    const check = Buffer.alloc(4);
    check.writeUInt32BE(crc32(typed));
    return Buffer.concat([length, typed, check]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(side, 0);
  header.writeUInt32BE(side, 4);
  header.set([8, 6, 0, 0, 0], 8);
  const row = Buffer.alloc(1 + side * 4);
  for (let x = 0; x < side; x++) row.set([30, 120, 200, 255], 1 + x * 4);
  const rows = Buffer.concat(Array(side).fill(row));
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(rows, { level: 9 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

const pages = {
  'brenvohq.com': {
    '/app/': testPage('await report("ready"); serveOrders();'),
    '/big.png': { headers: { 'content-type': 'image/png' }, body: solidPng(SIDE) },
  },
};

const session = useSession({ pages, ready: 'ready' });

const IMAGE_BYTES_CAP = "A page's images may take at most 256 MiB together; close some first";
const ENTRY_CAP = 'A page may hold at most 4096 menu entries at once; close some first';
const ANSWER_CAP = "A page's answers under way may take at most 128 MiB together; wait for some first";

// What every order below starts with: the page's namespaces and the large PNG's bytes.
const PRELUDE = `
  const { image, menu, resources } = window.__hostShell;
  const png = new Uint8Array(await (await fetch('/big.png')).arrayBuffer());
`;

// The program's own process (not the page's renderer), in MiB.
function memoryField(field) {
  const status = readFileSync(`/proc/${session.program.pid}/status`, 'utf8');
  return Number(status.match(new RegExp(`^${field}:\\s+(\\d+) kB`, 'm'))[1]) / 1024;
}

// How far the program's resident memory rose above where it stood while `work` ran: the peak
// ("high water mark") is set back to the present first.
async function peakRise(t, what, work) {
  writeFileSync(`/proc/${session.program.pid}/clear_refs`, '5');
  const before = memoryField('VmRSS');
  const outcome = await work();
  const rise = memoryField('VmHWM') - before;
  t.diagnostic(`${what}: resident ${before.toFixed(0)} MiB, peak +${rise.toFixed(0)} MiB`);
  return { outcome, rise };
}

function ok(outcome) {
  assert.equal(outcome.error, undefined, outcome.error);
  return outcome.ok;
}

test('a burst of decodes is weighed from the image headers before it is decoded', async (t) => {
  const { outcome, rise } = await peakRise(t, '24 fromBytes at once', () => session.origin.run(`${PRELUDE}
    const settled = await Promise.all(Array.from({length: 24}, () => settle(image.fromBytes(png))));
    const kept = settled.filter((one) => one.ok !== undefined).map((one) => one.ok);
    const sizes = await Promise.all(kept.map((rid) => image.size(rid)));
    for (const rid of kept) await resources.close(rid);
    return {kept: kept.length, sizes, errors: [...new Set(settled.filter((one) => one.error).map((one) => one.error))]};
  `, 120000));
  const burst = ok(outcome);
  assert.deepEqual(burst, {
    kept: 4,
    sizes: Array(4).fill({ width: SIDE, height: SIDE }),
    errors: [IMAGE_BYTES_CAP],
  });
  // Four images of 64 MiB are kept; the fault decoded all 24 at once (+2.1 GiB).
  assert.ok(rise < 640, `the burst took the program's memory up by ${rise.toFixed(0)} MiB`);
});

test('the answers of image.rgba under way are weighed against their cap', async (t) => {
  const { outcome, rise } = await peakRise(t, 'six rgba at once', () => session.origin.run(`${PRELUDE}
    const picture = await image.fromBytes(png);
    const settled = await Promise.all(Array.from({length: 6}, () => settle(image.rgba(picture).then((bytes) => bytes.length))));
    const after = await settle(image.rgba(picture).then((bytes) => bytes.length));
    await resources.close(picture);
    return {
      lengths: settled.filter((one) => one.ok !== undefined).map((one) => one.ok),
      errors: settled.filter((one) => one.error).map((one) => one.error),
      after,
    };
  `, 120000));
  const answers = ok(outcome);
  // One answer of the largest image (85.3 MiB of Base64) at a time; the others are refused at once.
  assert.ok(answers.lengths.length >= 1 && answers.lengths.length <= 2, JSON.stringify(answers.lengths));
  for (const length of answers.lengths) assert.equal(length, PIXEL_BYTES);
  assert.deepEqual(answers.errors, Array(6 - answers.lengths.length).fill(ANSWER_CAP));
  // Once the answers have left, the next one is answered.
  assert.deepEqual(answers.after, { ok: PIXEL_BYTES });
  // The fault sent all six at once (+1.6 GiB).
  assert.ok(rise < 640, `the answers took the program's memory up by ${rise.toFixed(0)} MiB`);
});

test("an icon's copy of an image counts against the pixel cap until the item is freed", async (t) => {
  const { outcome, rise } = await peakRise(t, 'icon rounds', () => session.origin.run(`${PRELUDE}
    // Each round: a large image made an item's icon, then closed; the item keeps it alive.
    const rounds = {made: 0, error: null};
    const items = [];
    while (!rounds.error && rounds.made < 8) {
      const picture = await settle(image.fromBytes(png));
      if (picture.error) { rounds.error = picture.error; break; }
      const item = await settle(menu.new('menuitem', {text: 'Pictured', icon: picture.ok}));
      await resources.close(picture.ok);
      if (item.error) { rounds.error = item.error; break; }
      items.push(item.ok.rid);
      rounds.made++;
    }
    for (const rid of items) await resources.close(rid);
    const again = await settle(image.fromBytes(png));
    if (again.ok !== undefined) await resources.close(again.ok);
    return {rounds, again: again.error ?? 'made'};
  `, 120000));
  // An item's image and its icon's copy: 128 MiB a round.
  assert.deepEqual(ok(outcome), { rounds: { made: 2, error: IMAGE_BYTES_CAP }, again: 'made' });
  // The fault kept 128 MiB a round, uncounted (+1 GiB in eight rounds).
  assert.ok(rise < 640, `the icon rounds took the program's memory up by ${rise.toFixed(0)} MiB`);
});

test('menu entries a menu holds count after the page closed them, until they are freed', async () => {
  const outcome = await session.origin.run(`${PRELUDE}
    // Each round: a submenu of 999 items, its items closed, the submenu appended to a menu of its
    // own and closed: the menu keeps all 1,000 alive, and holds a place itself.
    const rounds = {made: 0, error: null};
    const holders = [];
    while (!rounds.error && rounds.made < 6) {
      const submenu = await settle(menu.new('submenu', {text: 'Round', items: Array(999).fill({text: 'x'})}));
      if (submenu.error) { rounds.error = submenu.error; break; }
      const items = await menu.items(submenu.ok.rid);
      await Promise.all(items.map((item) => resources.close(item.rid)));
      holders.push((await menu.new('menu', {items: [submenu.ok.rid]})).rid);
      await resources.close(submenu.ok.rid);
      rounds.made++;
    }
    for (const rid of holders) await resources.close(rid);
    const again = await settle(menu.new('submenu', {items: Array(999).fill({text: 'x'})}));
    if (again.ok) {
      await Promise.all((await menu.items(again.ok.rid)).map((item) => resources.close(item.rid)));
      await resources.close(again.ok.rid);
    }
    return {rounds, again: again.error ?? 'made'};
  `, 120000);
  assert.deepEqual(ok(outcome), { rounds: { made: 4, error: ENTRY_CAP }, again: 'made' });
});
