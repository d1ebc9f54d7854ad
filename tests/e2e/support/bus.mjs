// A session bus of the test's own. Its configuration is written here and names no folder of the
// machine: the only service folder is an empty one in the test's scratch folder, so nothing
// installed on the machine (a notification daemon, the accessibility bus, a settings service)
// can be started on demand. Only what the test itself puts on the bus answers there.

import { execFile, spawn } from 'node:child_process';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

import { stop, track } from './harness.mjs';

const run = promisify(execFile);

// The configuration the unit tests' private bus uses too, with this bus's socket and service folder.
const CONFIG_TEMPLATE = fileURLToPath(new URL('../../data/private-bus.conf', import.meta.url));

async function busConfig(socket, services) {
  const template = await readFile(CONFIG_TEMPLATE, 'utf8');
  return template.replaceAll('@SOCKET@', socket).replaceAll('@SERVICES@', services);
}

// Starts the bus in `folder` (made here); resolves to { address, services, child, stop() }.
// `services` is the bus's one service folder, empty unless the test puts a service file there.
export async function startPrivateBus(folder) {
  const services = join(folder, 'services');
  await mkdir(services, { recursive: true });
  const config = join(folder, 'bus.conf');
  await writeFile(config, await busConfig(join(folder, 'socket'), services));
  const child = track(
    spawn('dbus-daemon', [`--config-file=${config}`, '--nofork', '--print-address=1'], {
      env: { PATH: process.env.PATH },
      stdio: ['ignore', 'pipe', 'pipe'],
    }),
  );
  // Kept for a bus that does not start: as root it also notes that it may not raise its file limit.
  let said = '';
  child.stderr.on('data', (chunk) => (said += chunk));
  const address = await new Promise((resolve, reject) => {
    let text = '';
    child.stdout.on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) resolve(text.split('\n')[0].trim());
    });
    child.once('exit', (code) => reject(new Error(`dbus-daemon ended early (${code}): ${said}`)));
  });
  return { address, services, child, stop: () => stop(child) };
}

// The names the bus could start on demand (the bus's own name among them).
export async function activatableNames(address) {
  const { stdout } = await run('dbus-send', [
    `--bus=${address}`, '--print-reply', '--dest=org.freedesktop.DBus', '/org/freedesktop/DBus',
    'org.freedesktop.DBus.ListActivatableNames',
  ]);
  return [...stdout.matchAll(/string "([^"]*)"/g)].map((m) => m[1]);
}
