// The Debian package: made with cpack from the build folder, its fields and files checked,
// its desktop entry and metainfo validated, unpacked into a temporary root, and the program
// installed there started once under Xvfb, where a page finds it registered as a mail program
// and opens the desktop's default-applications settings, and its window carries every icon size.

import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { chmod, mkdir, mkdtemp, readFile, readdir, rm, stat, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { promisify } from 'node:util';

import {
  launch, mainWindow, makeHome, startDisplay, startOrigin, stop, stopAll, testPage, waitUntil, windowInfo, x,
} from '../e2e/support/harness.mjs';

const run = promisify(execFile);
const BUILD = process.env.BRENVO_BUILD_DIR;
if (!BUILD) throw new Error('BRENVO_BUILD_DIR must name the build folder');

const ICON_SIZES = [16, 22, 24, 32, 48, 64, 128, 256, 512];
const EXPECTED_FILES = [
  './usr/bin/brenvo',
  './usr/share/applications/brenvo.desktop',
  './usr/share/doc/brenvo/changelog.gz',
  './usr/share/doc/brenvo/copyright',
  './usr/share/man/man1/brenvo.1.gz',
  './usr/share/metainfo/ai.brenvo.mail.metainfo.xml',
  ...ICON_SIZES.map((size) => `./usr/share/icons/hicolor/${size}x${size}/apps/brenvo.png`),
].sort();

let work;
let deb;
let root;

before(async () => {
  work = await mkdtemp(join(tmpdir(), 'brenvo-package-'));
  await run('cpack', ['-G', 'DEB', '--config', join(BUILD, 'CPackConfig.cmake'), '-B', join(work, 'out')], {
    cwd: BUILD,
    maxBuffer: 16 << 20,
  });
  const made = (await readdir(join(work, 'out'))).filter((name) => name.endsWith('.deb'));
  assert.deepEqual(made, ['brenvo_1.2.0_amd64.deb']);
  deb = join(work, 'out', made[0]);
  root = join(work, 'root');
  await run('dpkg', ['-x', deb, root]);
});

after(async () => {
  await stopAll();
  if (work) await rm(work, { recursive: true, force: true });
});

test('the package declares itself and its libraries\' packages', async () => {
  const field = async (name) => (await run('dpkg-deb', ['-f', deb, name])).stdout.trim();
  assert.equal(await field('Package'), 'brenvo');
  assert.equal(await field('Version'), '1.2.0');
  const depends = (await field('Depends')).split(',').map((d) => d.trim().split(' ')[0]);
  for (const needed of ['libqt6webenginecore6', 'libqt6webenginecore6-bin', 'libqt6widgets6', 'libqt6gui6']) {
    assert.ok(depends.includes(needed), `Depends names ${needed}: ${depends}`);
  }
  assert.ok(depends.some((d) => /^libicu\d+$/.test(d)), `Depends names ICU: ${depends}`);
});

test('the package holds the program, its desktop entry, icons, metainfo and documents, and nothing else', async () => {
  const { stdout } = await run('dpkg-deb', ['-c', deb]);
  const files = stdout
    .split('\n')
    .filter((line) => line && !line.startsWith('d'))
    .map((line) => line.split(/\s+/).slice(5).join(' '))
    .sort();
  assert.deepEqual(files, EXPECTED_FILES);
  assert.ok(((await stat(join(root, 'usr/bin/brenvo'))).mode & 0o111) !== 0, 'the program is executable');
  for (const size of ICON_SIZES) {
    const png = await readFile(join(root, `usr/share/icons/hicolor/${size}x${size}/apps/brenvo.png`));
    assert.equal(png.subarray(1, 4).toString(), 'PNG');
    assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [size, size], `icon ${size}`);
  }
});

// Debian's package checker, where it is installed (the dependency script installs it).
const lintian = await run('lintian', ['--version']).then(() => true, () => false);

test('lintian reports no error and no warning', { skip: !lintian && 'lintian is not installed' }, async () => {
  const result = await run('lintian', ['--fail-on', 'error,warning', deb], { maxBuffer: 16 << 20 })
    .then((done) => ({ code: 0, stdout: done.stdout }), (failed) => failed);
  const tags = result.stdout.split('\n').filter((line) => /^[EW]: /.test(line));
  assert.deepEqual(tags, []);
  assert.equal(result.code, 0, result.stderr);
});

test('the changelog and the manual page carry the version, compressed as Debian asks', async () => {
  const gunzip = async (path) => (await run('sh', ['-c', 'gzip -dc "$0"', join(root, path)])).stdout;
  assert.match(await gunzip('usr/share/doc/brenvo/changelog.gz'), /^brenvo \(1\.2\.0\) /);
  assert.match(await gunzip('usr/share/man/man1/brenvo.1.gz'), /^\.TH BRENVO 1 .*"Brenvo 1\.2\.0"/);
  // No name or time stamp in the gzip header: the same sources make the same package.
  const header = (await readFile(join(root, 'usr/share/man/man1/brenvo.1.gz'))).subarray(0, 10);
  assert.equal(header[3] & 0x08, 0, 'no file name');
  assert.equal(header.readUInt32LE(4), 0, 'no time stamp');
});

test('the desktop entry and the metainfo pass their validators', async () => {
  const entry = join(root, 'usr/share/applications/brenvo.desktop');
  const { stdout: entryReport } = await run('desktop-file-validate', [entry]);
  assert.equal(entryReport.trim(), '');
  const text = await readFile(entry, 'utf8');
  assert.match(text, /^Exec=brenvo %u$/m);
  assert.match(text, /^MimeType=x-scheme-handler\/mailto;x-scheme-handler\/brenvo;$/m);
  const metainfo = join(root, 'usr/share/metainfo/ai.brenvo.mail.metainfo.xml');
  await run('appstreamcli', ['validate', '--no-net', metainfo]);
  assert.match(await readFile(metainfo, 'utf8'), /<release version="1\.2\.0"/);
  assert.match(await readFile(metainfo, 'utf8'), /<launchable type="desktop-id">brenvo\.desktop<\/launchable>/);
});

test('the installed program is a registered mail program that opens the desktop\'s settings', async () => {
  const display = await startDisplay();
  const home = await makeHome();
  const origin = await startOrigin(home.root, {
    'brenvohq.com': {
      '/app/': testPage(`
        const api = window.electronAPI;
        const before = await settle(api.getDefaultMailApp());
        const set = await settle(api.setDefaultMailApp());
        report('mail-app', {before: before, set: set});
      `),
    },
  });
  try {
    // Another mail program is the user's choice; the desktop is Xfce with its settings tool.
    await mkdir(join(home.data, 'applications'), { recursive: true });
    await writeFile(join(home.data, 'applications', 'other-mail.desktop'),
      '[Desktop Entry]\nType=Application\nName=Other\nExec=other %u\nMimeType=x-scheme-handler/mailto;\n');
    await writeFile(join(home.config, 'mimeapps.list'),
      '[Default Applications]\nx-scheme-handler/mailto=other-mail.desktop\n');
    const bin = join(home.root, 'bin');
    await mkdir(bin);
    const tool = (name, record) =>
      writeFile(join(bin, name), `#!/bin/sh\nprintf '%s\\n' "$@" > '${record}.part' && mv '${record}.part' '${record}'\n`)
        .then(() => chmod(join(bin, name), 0o755));
    await tool('xfce4-mime-settings', join(home.root, 'settings-opened'));
    await tool('xdg-mime', join(home.root, 'xdg-mime-args'));

    const program = launch({
      display: display.display, home, origin, url: 'https://brenvohq.com/app/',
      binary: join(root, 'usr/bin/brenvo'),
      extraEnv: {
        PATH: `${bin}:${process.env.PATH}`,
        XDG_DATA_DIRS: join(root, 'usr/share'),
        XDG_CONFIG_DIRS: join(home.root, 'etc'),
        XDG_CURRENT_DESKTOP: 'XFCE',
      },
    });
    const id = await mainWindow(display.display, 30000);
    const { before, set } = await origin.report('mail-app', 30000);
    assert.deepEqual(before, { ok: { supported: true, isDefault: false, opensSystemSettings: true } });
    assert.deepEqual(set, { ok: { supported: true, isDefault: false, opensSystemSettings: true } });
    await waitUntil('the settings tool to start', () => stat(join(home.root, 'settings-opened')).catch(() => null));

    // The window belongs to the desktop entry, and the entry stays the program's only one.
    const { props } = await windowInfo(display.display, id);
    assert.match(props, /WM_CLASS\(STRING\) = "brenvo", "Brenvo"/);
    // The installed program's window carries its icon at every size the package installs (xprop
    // lists them all only when its length is not cut short).
    const icon = await x(display.display, 'xprop', ['-id', id, '-len', '100000000', '_NET_WM_ICON']);
    assert.deepEqual([...icon.matchAll(/Icon \((\d+) x (\d+)\)/g)].map((m) => Number(m[1])), ICON_SIZES);
    const args = await waitUntil('xdg-mime to run', () => readFile(join(home.root, 'xdg-mime-args'), 'utf8').catch(() => ''));
    assert.equal(args, 'default\nbrenvo.desktop\nx-scheme-handler/brenvo\n');
    await assert.rejects(stat(join(home.data, 'applications', 'brenvo-url-handler.desktop')));

    await stop(program);
    const { code, signal } = await program.exited;
    assert.ok(code === 0 || signal === 'SIGTERM', `ended with ${code} ${signal}:\n${program.output}`);
  } finally {
    await stopAll();
    await origin.close();
    await home.remove();
  }
});
