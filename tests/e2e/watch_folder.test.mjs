// The watched folder as the pages use it through the real program: the status of the stored
// choice, the scan of a folder of accepted, refused and nested documents, the read of one of
// them, names the read cannot express, a stored folder swapped for the whole disk under the
// page's reads, a settings file edited by another program, a folder that went away, and clearing
// the choice. Beside it, a named folder of the desktop reached through a link, as a page reads it.

import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { access, mkdir, readFile, realpath, rename, rm, symlink, utimes, writeFile } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { test } from 'node:test';
import { promisify } from 'node:util';

import { testPage } from './support/harness.mjs';
import { startLinkSwapper } from './support/link_swapper.mjs';
import { useSession } from './support/session.mjs';

const pages = { 'brenvohq.com': { '/app/': testPage(`await report('ready'); serveOrders();`) } };

// A byte of every value, so that the read is seen to give the bytes themselves.
const BINARY = Buffer.from(Array.from({ length: 256 }, (_, i) => i));
const WRITTEN_MS = Date.UTC(2026, 0, 2, 3, 4, 5, 500);

// Path (relative to the watched folder) -> content; folders come with their files.
const FIXTURE = {
  'B.pdf': BINARY,
  'REPORT.PDF': 'upper-case kind',
  'a/x.csv': 'date,amount\n2026-01-02,12.50\n',
  'a.pdf': '%PDF-1.4 a',
  'c.txt': 'before 1970',
  'deep/1/2/3/4/5/6/f.pdf': 'seven folders down',
  'deep/1/2/3/4/5/6/7/g.pdf': 'eight folders down',
  'empty.pdf': '',
  'notes.md': 'not a kind of document',
  'Thumbs.db': 'excluded name',
  '~$Budget.xlsx': 'excluded name',
  '.DS_Store': 'hidden',
  '.git/config.pdf': 'inside a hidden folder',
  '__MACOSX/y.pdf': 'inside an excluded folder',
  ...unexpressible(),
};

// Plain names on Linux that a relative path of the read cannot say, as the rel_paths a scan
// would list them: "\\" separates parts there, and a first part of a letter and ":" is a drive.
function unexpressible() {
  return { 'back\\slash.pdf': 'x', 'C:drive.pdf': 'x', 'x:y.pdf': 'x', 'C:/in.pdf': 'x', 'a\\b/c.pdf': 'x' };
}

// The documents a scan lists: by name in byte order, depth first, nothing refused.
const LISTED = ['B.pdf', 'REPORT.PDF', 'a/x.csv', 'a.pdf', 'c.txt', 'deep/1/2/3/4/5/6/f.pdf'];

// A 1 x 1 PNG.
const PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==', 'base64');

let home;
let watched;
let configFile;

const session = useSession({
  pages,
  ready: 'ready',
  async prepare(session) {
    home = session.home;
    watched = join(home.home, 'Documents', 'watched');
    for (const [path, content] of Object.entries(FIXTURE)) {
      await mkdir(dirname(join(watched, path)), { recursive: true });
      await writeFile(join(watched, path), content);
    }
    await utimes(join(watched, 'a.pdf'), WRITTEN_MS / 1000, WRITTEN_MS / 1000);
    // Node's utimes takes a time before 1970 for now; touch does not.
    await promisify(execFile)('touch', ['-d', '@-86400', join(watched, 'c.txt')]);
    // Links are never followed, whether they lead inside the folder or out of it.
    await writeFile(join(home.root, 'outside.pdf'), 'outside the watched folder');
    await symlink(join(home.root, 'outside.pdf'), join(watched, 'outside.pdf'));
    await symlink(join(watched, 'a.pdf'), join(watched, 'link.pdf'));
    await symlink(join(watched, 'a'), join(watched, 'linked'));
    // The stored choice, as the folder dialog leaves it.
    const settings = join(home.config, 'ai.brenvo.mail');
    await mkdir(settings, { recursive: true });
    configFile = join(settings, 'watch_folder.json');
    await writeFile(configFile, JSON.stringify({ path: watched }));
    // The desktop's Pictures folder is a link to a folder elsewhere in the home.
    await mkdir(join(home.home, 'Media', 'Pics'), { recursive: true });
    await writeFile(join(home.home, 'Media', 'Pics', 'dot.png'), PNG);
    await symlink(join(home.home, 'Media', 'Pics'), join(home.home, 'PicsLink'));
    await writeFile(join(home.config, 'user-dirs.dirs'), 'XDG_PICTURES_DIR="$HOME/PicsLink"\n');
  },
});

const invoke = (cmd, args) => session.origin.invoke(cmd, args);
const read = (relPath) => invoke('read_watch_file', { relPath });

test('the status names the stored folder by its label', async () => {
  assert.deepEqual(await invoke('watch_folder_status'), {
    ok: { configured: true, path_label: 'watched', available: true },
  });
});

test('the scan lists exactly the accepted documents, with their sizes and times', async () => {
  const { ok: entries } = await invoke('scan_watch_folder');
  assert.deepEqual(entries.map((entry) => entry.rel_path), LISTED);
  const byPath = Object.fromEntries(entries.map((entry) => [entry.rel_path, entry]));
  for (const path of LISTED) assert.equal(byPath[path].size, Buffer.byteLength(FIXTURE[path]), path);
  assert.equal(byPath['a.pdf'].modified_ms, WRITTEN_MS);
  assert.equal(byPath['c.txt'].modified_ms, 0, 'a time before 1970 is 0');
  // A second scan starts afresh.
  assert.deepEqual((await invoke('scan_watch_folder')).ok, entries);
});

test('a read gives the document\'s bytes; paths the scan would not list are refused', async () => {
  assert.deepEqual(Buffer.from((await read('B.pdf')).ok, 'base64'), BINARY);
  assert.equal(Buffer.from((await read('a\\x.csv')).ok, 'base64').toString(), FIXTURE['a/x.csv']);
  assert.equal(Buffer.from((await read('deep/1/2/3/4/5/6/f.pdf')).ok, 'base64').toString(), 'seven folders down');
  // An empty file is not listed, but it is a document and reads as nothing.
  assert.deepEqual(await read('empty.pdf'), { ok: '' });

  const refused = {
    '': 'empty path',
    '/etc/passwd': 'absolute paths are not allowed',
    '../outside.pdf': 'path escapes the watched folder',
    'a/./x.csv': 'invalid path',
    'Thumbs.db': 'not a document',
    '.git/config.pdf': 'not a document',
    'notes.md': "Brenvo can't read this kind of file",
    'deep/1/2/3/4/5/6/7/g.pdf': 'path is too deep',
    'missing.pdf': 'File not found',
    'link.pdf': 'File not found',
    'outside.pdf': 'File not found',
    'linked/x.csv': 'File not found',
    'a.pdf/x.pdf': 'File not found',
  };
  for (const [relPath, error] of Object.entries(refused)) {
    assert.deepEqual(await read(relPath), { error }, JSON.stringify(relPath));
  }
  assert.match((await invoke('read_watch_file', { relPath: 7 })).error, /^invalid args `relPath` for command `read_watch_file`/);
});

test('names the read cannot express are left out of the scan, and every listed path reads', async () => {
  const { ok: entries } = await invoke('scan_watch_folder');
  const listed = entries.map((entry) => entry.rel_path);
  for (const name of Object.keys(unexpressible())) assert.ok(!listed.includes(name), `${name} is listed`);
  for (const relPath of listed) {
    const answer = await read(relPath);
    assert.ok('ok' in answer, `${relPath}: ${answer.error}`);
    assert.equal(Buffer.from(answer.ok, 'base64').length, entries.find((e) => e.rel_path === relPath).size, relPath);
  }
});

// The stored folder is a link that another process points at the watched folder and at "/" in
// turn while the page reads and scans: the folder that was checked is the one read and listed,
// so nothing outside the home ever comes back, only the race folder's own file or a refusal.
test('a stored folder swapped for a link to "/" during reads and scans gives nothing outside the home', async () => {
  const race = join(home.home, 'Documents', 'race');
  // The same relative path names a file in the race folder and, from "/", one outside the home.
  const relPath = join((await realpath(home.root)).slice(1), 'outside.pdf');
  await mkdir(dirname(join(race, relPath)), { recursive: true });
  await writeFile(join(race, relPath), 'inside the race folder');
  const link = join(home.home, 'Documents', 'race-link');
  await symlink(race, link);
  await writeFile(configFile, JSON.stringify({ path: link }));
  const swapper = await startLinkSwapper(link, [race, '/']);
  let tally;
  try {
    ({ ok: tally } = await session.origin.run(`
      const tally = { inside: 0, outside: 0, refused: {}, scans: 0, listedOutside: [] };
      for (let round = 0; round < 100; round++) {
        const reads = Array.from({ length: 8 }, () => settle(invoke('read_watch_file', { relPath: ${JSON.stringify(relPath)} })));
        const scan = settle(invoke('scan_watch_folder'));
        for (const answer of await Promise.all(reads)) {
          if ('error' in answer) tally.refused[answer.error] = (tally.refused[answer.error] || 0) + 1;
          else if (atob(answer.ok) === 'inside the race folder') tally.inside++;
          else tally.outside++;
        }
        const listing = await scan;
        if ('ok' in listing) {
          tally.scans++;
          for (const entry of listing.ok) {
            if (entry.rel_path !== ${JSON.stringify(relPath)}) tally.listedOutside.push(entry.rel_path);
          }
        }
      }
      tally.listedOutside = tally.listedOutside.slice(0, 20);
      return tally;
    `, 120000));
  } finally {
    await swapper.stop();
    await writeFile(configFile, JSON.stringify({ path: watched }));
    await rm(link, { force: true });
    await rm(`${link}.next`, { force: true });
  }
  assert.equal(tally.outside, 0, JSON.stringify(tally));
  assert.deepEqual(tally.listedOutside, [], JSON.stringify(tally));
  // Both sides of the race were seen: the folder read, and "/" refused.
  assert.ok(tally.inside > 0, JSON.stringify(tally));
  assert.ok(Object.keys(tally.refused).length > 0, JSON.stringify(tally));
  for (const error of Object.keys(tally.refused)) {
    assert.ok(['No folder is being watched', "The watched folder can't be found"].includes(error), JSON.stringify(tally));
  }
});

// The settings file is read again when another program changes it, and only then: an edit in
// place, a replacement, a removal and a new file each show in the very next answer.
test('the status follows the settings file as another program edits, replaces and removes it', async () => {
  const status = async () => (await invoke('watch_folder_status')).ok;
  const other = join(home.home, 'Documents', 'other');
  await mkdir(other, { recursive: true });
  const steps = [
    ['edited in place', () => writeFile(configFile, JSON.stringify({ path: other })), 'other'],
    ['replaced', async () => {
      await writeFile(`${configFile}.new`, JSON.stringify({ path: watched }));
      await rename(`${configFile}.new`, configFile);
    }, 'watched'],
    ['removed', () => rm(configFile), null],
    ['written anew', () => writeFile(configFile, JSON.stringify({ path: watched })), 'watched'],
  ];
  for (const [what, change, label] of steps) {
    await status();
    await change();
    const answer = await status();
    assert.equal(answer.path_label, label, what);
    assert.equal(answer.configured, label !== null, what);
  }
});

// resolveDirectory answers where a linked folder really lies inside the home, which the
// program's own reads accept; a path through the link, as a page would name it, stays refused.
test('a linked Pictures folder is answered where it lies, and an image in it reads', async () => {
  const { ok } = await session.origin.run(`
    const { path, image } = window.__hostShell;
    const pictures = await path.resolveDirectory('pictures');
    const inside = await path.resolveDirectory('pictures', 'dot.png');
    return {
      pictures,
      inside,
      read: await settle(image.fromPath(inside).then((rid) => image.size(rid))),
      throughTheLink: await settle(image.fromPath(${JSON.stringify(join(home.home, 'PicsLink', 'dot.png'))})),
    };
  `);
  assert.equal(ok.pictures, join(home.home, 'Media', 'Pics'));
  assert.equal(ok.inside, join(home.home, 'Media', 'Pics', 'dot.png'));
  assert.deepEqual(ok.read, { ok: { width: 1, height: 1 } });
  assert.match(ok.throughTheLink.error, /holds a link/);
});

test('a folder that went away is reported as such and comes back with its documents', async () => {
  const away = `${watched}-away`;
  await rename(watched, away);
  try {
    assert.deepEqual(await invoke('watch_folder_status'), {
      ok: { configured: true, path_label: 'watched', available: false },
    });
    assert.deepEqual(await invoke('scan_watch_folder'), { error: "The watched folder can't be found" });
    assert.deepEqual(await read('a.pdf'), { error: "The watched folder can't be found" });
  } finally {
    await rename(away, watched);
  }
  assert.deepEqual((await invoke('scan_watch_folder')).ok.map((entry) => entry.rel_path), LISTED);
});

test('clearing forgets the folder: its file is gone and every command says so', async () => {
  const stored = await readFile(configFile, 'utf8');
  assert.equal(stored, JSON.stringify({ path: watched }));
  assert.deepEqual(await invoke('clear_watch_folder'), { ok: null });
  await assert.rejects(access(configFile), { code: 'ENOENT' });
  assert.deepEqual(await invoke('watch_folder_status'), {
    ok: { configured: false, path_label: null, available: false },
  });
  assert.deepEqual(await invoke('scan_watch_folder'), { error: 'No folder is being watched' });
  assert.deepEqual(await read('a.pdf'), { error: 'No folder is being watched' });
  // Clearing again is no fault, and the documents themselves are untouched.
  assert.deepEqual(await invoke('clear_watch_folder'), { ok: null });
  assert.equal(await readFile(join(watched, 'a.pdf'), 'utf8'), FIXTURE['a.pdf']);
});
