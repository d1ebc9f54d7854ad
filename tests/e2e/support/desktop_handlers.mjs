// A desktop's default applications of the test's own, for the program's real system opener (no
// BRENVO_TEST_OPENER_LOG stand-in): desktop entries in the home's XDG data folder handle web
// addresses, mail addresses and PDF files, and each one's Exec line runs a small recorder that
// appends the arguments it was started with to a file. XDG_DATA_DIRS names a folder that holds
// the system's MIME database and no application, so that nothing installed on the machine can
// answer in their place.

import { mkdir, readdir, readFile, symlink, writeFile } from 'node:fs/promises';
import { join } from 'node:path';

import { waitUntil } from './harness.mjs';

// What each entry handles, and the Exec field code that the entry passes its target with: the
// browser and the mail program take the address (%u), the PDF viewer a list of files given as
// URIs (%U), as the usual viewers declare. No entry handles http or tel addresses.
const HANDLERS = {
  browser: { mime: ['x-scheme-handler/https'], code: '%u' },
  mail: { mime: ['x-scheme-handler/mailto'], code: '%u' },
  pdf: { mime: ['application/pdf'], code: '%U' },
};

const RECORDER = (log) => `#!${process.execPath}
// Appends one line per start: the handler's name and the arguments it got, as JSON.
const { appendFileSync } = require('node:fs');
const [handler, ...args] = process.argv.slice(2);
appendFileSync(${JSON.stringify(log)}, JSON.stringify({ handler, args }) + '\\n');
`;

// Writes the recorder, the three desktop entries and the defaults that name them into `home`
// (a home of the harness, before the program starts); gives the environment the program needs
// for them and the reader of what the handlers got.
export async function installDesktopHandlers(home) {
  const folder = join(home.root, 'handlers');
  await mkdir(folder);
  const log = join(folder, 'started.jsonl');
  const recorder = join(folder, 'record-start');
  await writeFile(recorder, RECORDER(log), { mode: 0o755 });

  const applications = join(home.data, 'applications');
  await mkdir(applications, { recursive: true });
  const defaults = ['[Default Applications]'];
  for (const [name, { mime, code }] of Object.entries(HANDLERS)) {
    const id = `test-${name}.desktop`;
    await writeFile(join(applications, id), [
      '[Desktop Entry]',
      'Type=Application',
      `Name=Test ${name}`,
      `Exec=${recorder} ${name} ${code}`,
      `MimeType=${mime.join(';')};`,
      '',
    ].join('\n'));
    for (const type of mime) defaults.push(`${type}=${id}`);
  }
  await writeFile(join(home.config, 'mimeapps.list'), defaults.join('\n') + '\n');

  // The MIME database tells a PDF file by its name; no application of the machine is listed.
  const systemData = join(home.root, 'system-data');
  await mkdir(systemData);
  await symlink('/usr/share/mime', join(systemData, 'mime'));

  return {
    // The program's real opener, with these applications only.
    env: { BRENVO_TEST_OPENER_LOG: undefined, XDG_DATA_DIRS: systemData },
    log,
    started: () => startedHandlers(log),
  };
}

// Every start of a handler so far: { handler, args }, in order.
async function startedHandlers(log) {
  try {
    return (await readFile(log, 'utf8')).split('\n').filter(Boolean).map((line) => JSON.parse(line));
  } catch (error) {
    if (error.code === 'ENOENT') return [];
    throw error;
  }
}

// Waits until the handlers have been started more than `count` times; gives the starts after the
// first `count`.
export async function startsAfter(handlers, count, what, timeout = 15000) {
  const all = await waitUntil(what, async () => {
    const now = await handlers.started();
    return now.length > count ? now : null;
  }, timeout);
  return all.slice(count);
}

// The children of process `pid` that have ended without being waited for (zombies), as
// "pid name" texts.
export async function zombieChildren(pid) {
  const zombies = [];
  for (const entry of await readdir('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    let stat;
    try {
      stat = await readFile(`/proc/${entry}/stat`, 'utf8');
    } catch {
      continue;
    }
    // "pid (name) state ppid ...": the name may hold blanks and brackets.
    const close = stat.lastIndexOf(')');
    const [state, ppid] = stat.slice(close + 2).split(' ');
    if (state === 'Z' && Number(ppid) === pid) zombies.push(`${entry} ${stat.slice(stat.indexOf('(') + 1, close)}`);
  }
  return zombies;
}
