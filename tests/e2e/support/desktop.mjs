// A desktop with a notification area on a test's own display, and the user's hands on it.
// fluxbox is the window manager; its toolbar holds a system tray that docks the program's tray
// icon. The input goes through the X server (xdotool), as a user's would. The window manager is
// started here and stopped with the test's other processes (stopAll of the harness).

import { spawn } from 'node:child_process';
import { mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';

import {
  PATIENCE, START_TIMEOUT, track, waitUntil, waitWhileStarting, windowInfo, windowsNamed, windowTreeText, x,
} from './harness.mjs';

export function xdotool(display, ...args) {
  return x(display, 'xdotool', args.map(String));
}

// The whole window tree as { id, name, width, height, x, y, depth } (absolute positions).
export async function windowTree(display) {
  const tree = await windowTreeText(display);
  const windows = [];
  for (const line of tree.split('\n')) {
    const match = line.match(/^(\s+)(0x[0-9a-f]+) (?:"([^"]*)"|\(has no name\)).*?\s(\d+)x(\d+)[+-]-?\d+[+-]-?\d+\s+\+?(-?\d+)\+?(-?\d+)\s*$/);
    if (!match) continue;
    windows.push({
      depth: match[1].length,
      id: match[2],
      name: match[3] ?? null,
      width: Number(match[4]),
      height: Number(match[5]),
      x: Number(match[6]),
      y: Number(match[7]),
    });
  }
  return windows;
}

// A fluxbox configuration of its own in `home`: the toolbar along the bottom with the system
// tray, nothing started with it, no wallpaper.
async function writeFluxboxConfig(home) {
  const folder = join(home, '.fluxbox');
  await mkdir(folder, { recursive: true });
  await writeFile(
    join(folder, 'init'),
    [
      'session.screen0.toolbar.visible: true',
      'session.screen0.toolbar.placement: BottomCenter',
      'session.screen0.toolbar.widthPercent: 100',
      'session.screen0.toolbar.tools: iconbar, systemtray',
      'session.screen0.workspaces: 1',
      `session.keyFile: ${join(folder, 'keys')}`,
      `session.menuFile: ${join(folder, 'menu')}`,
      `session.appsFile: ${join(folder, 'apps')}`,
      `session.styleFile: ${join(folder, 'style')}`,
      '',
    ].join('\n'),
  );
  // The keys a user closes a window with; nothing else is bound.
  await writeFile(join(folder, 'keys'), 'Mod1 F4 :Close\n');
  await writeFile(join(folder, 'menu'), '[begin] (fluxbox)\n[end]\n');
  await writeFile(join(folder, 'apps'), '');
  await writeFile(join(folder, 'style'), 'background: none\n');
  // fluxbox hands the wallpaper to fbsetbg, which finds no program to set it with and puts up a
  // note that outlives fluxbox: a do-nothing fbsetbg of its own comes first on its PATH.
  const bin = join(folder, 'bin');
  await mkdir(bin, { recursive: true });
  await writeFile(join(bin, 'fbsetbg'), '#!/bin/sh\nexit 0\n', { mode: 0o755 });
  return bin;
}

// Starts fluxbox with its system tray on `display`; resolves once its toolbar is on screen.
export async function startTrayDesktop(display, home) {
  const bin = await writeFluxboxConfig(home.home);
  const child = track(spawn('fluxbox', ['-rc', join(home.home, '.fluxbox', 'init')], {
    env: { PATH: `${bin}:${process.env.PATH}`, DISPLAY: display, HOME: home.home },
    stdio: 'ignore',
  }));
  await waitUntil('the fluxbox toolbar', async () => (await toolbar(display)) !== null, 15000);
  return child;
}

// The toolbar: the top-level window along the bottom edge as wide as (nearly) the screen.
async function toolbar(display) {
  const windows = await windowTree(display);
  return windows.find((w) => w.width >= 1800 && w.height <= 40 && w.y > 1000) ?? null;
}

// The icons named `name` that the system tray holds now (windows inside the toolbar), each with
// its geometry and centre.
export async function dockedTrayIcons(display, name) {
  const bar = await toolbar(display);
  if (!bar) return [];
  return (await windowTree(display))
    .filter(
      (w) =>
        w.name === name && w.width > 0 && w.width <= 64 &&
        w.x >= bar.x && w.y >= bar.y && w.y + w.height <= bar.y + bar.height + 2,
    )
    .map((icon) => ({ ...icon, centerX: icon.x + Math.floor(icon.width / 2), centerY: icon.y + Math.floor(icon.height / 2) }));
}

// The program's tray icon once the system tray has docked it: the window named `name` that sits
// inside the toolbar.
export async function dockedTrayIcon(display, name, timeout = PATIENCE) {
  return waitUntil('the tray icon docked in the toolbar', async () => (await dockedTrayIcons(display, name))[0] ?? null,
    timeout);
}

// Window "main" (titled "Brenvo") once it is on screen; the docked tray icon carries the same
// title and is told apart by its size. The wait follows the start as mainWindow's does.
export async function mainWindowBesideTray(display, timeout = START_TIMEOUT, { program, ceiling } = {}) {
  return waitWhileStarting(
    'window "main" on screen',
    async () => {
      for (const id of await windowsNamed(display, 'Brenvo')) {
        const info = await windowInfo(display, id).catch(() => ({ mapped: false }));
        if (info.mapped && info.width > 100) return id;
      }
      return null;
    },
    { display, program, timeout, ceiling },
  );
}

// Whether `id` is mapped and a pop-up (override-redirect: a window the window manager leaves
// alone, as menus are); false for a window that is gone.
export async function isMappedPopup(display, id) {
  try {
    const info = await x(display, 'xwininfo', ['-id', id]);
    return /Map State: IsViewable/.test(info) && /Override Redirect State: yes/.test(info);
  } catch {
    return false;
  }
}
