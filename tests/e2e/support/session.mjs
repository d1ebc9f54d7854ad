// The set-up every end-to-end test file shares: a display of its own, a temporary home, a
// session bus of its own (nothing of the machine's is activated on it), the local HTTPS origin
// with the file's pages, a desktop where the file needs one, and the program started against all
// of it. useSession() runs the set-up before the file's tests and the teardown after them; the
// session it gives holds what was started.

import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before } from 'node:test';

import { startPrivateBus } from './bus.mjs';
import { mainWindowBesideTray, startTrayDesktop, xdotool } from './desktop.mjs';
import {
  BRENVO, launch, mainWindow, makeHome, startDisplay, startOrigin, startTray, startWindowManager, stopAll,
  waitWhileStarting,
} from './harness.mjs';

export const APP_URL = 'https://brenvohq.com/app/';

// The desktops a file may ask for: a window manager (openbox), a bare system tray (trayer), or a
// desktop whose toolbar holds a system tray (fluxbox).
const DESKTOPS = {
  openbox: (display, home) => startWindowManager(display, home),
  tray: (display) => startTray(display),
  'tray-desktop': (display, home) => startTrayDesktop(display, home),
};

// Options:
//   pages     host -> path -> page, served by the local origin
//   desktop   'openbox', 'tray' or 'tray-desktop'; none by default (a bare X server)
//   fbdir     true: the screen's pixels can be read (session.fbdir, screenPixel of the harness)
//   prepare   async (session) => …: runs before the program starts (fixtures in the home, a
//             server on the bus)
//   program   the first launch's options (url, args, env, cwd, binary), or a function of the
//             session that gives them; false: the file starts the program itself. The url is
//             APP_URL unless given.
//   window    wait for window "main" (session.windowId); true unless another binary is started
//   ready     the name of a report of the page to wait for before the tests run (as long as the
//             start goes on, as the window is: waitWhileStarting of the harness)
//   started   async (session) => …: runs last, once all of the above is done (a file's own
//             before() hooks would not wait for the set-up: node runs a file's hooks at once)
export function useSession(options) {
  const session = new Session(options);
  before(() => session.start());
  after(() => session.end());
  return session;
}

class Session {
  constructor(options) {
    this.options = options;
    this.homes = [];
  }

  async start() {
    const { pages, desktop, fbdir, prepare, program = {}, ready, started } = this.options;
    if (fbdir) this.fbdir = await mkdtemp(join(tmpdir(), 'brenvo-e2e-fb-'));
    const [screen, home] = await Promise.all([startDisplay({ fbdir: this.fbdir }), this.newHome()]);
    this.display = screen.display;
    this.home = home;
    [this.bus, this.origin] = await Promise.all([
      startPrivateBus(join(home.root, 'bus')),
      startOrigin(home.root, pages),
    ]);
    // The desktop's window manager or tray process, for a test that must hold it back.
    if (desktop) this.desktopProcess = await DESKTOPS[desktop](this.display, home);
    if (prepare) await prepare(this);
    if (program !== false) await this.launchFirst(program, ready);
    if (started) await started(this);
  }

  async launchFirst(program, ready) {
    const first = typeof program === 'function' ? program(this) : program;
    this.program = this.launch(first);
    const waitForWindow = this.options.window ?? (first.binary === undefined || first.binary === BRENVO);
    const started = { program: this.program };
    if (waitForWindow) {
      this.windowId = this.options.desktop === 'tray-desktop'
        ? await mainWindowBesideTray(this.display, undefined, started)
        : await mainWindow(this.display, undefined, started);
    }
    if (ready) {
      this.readyReport = await waitWhileStarting(`the page's report "${ready}"`,
        () => this.origin.reports.find((r) => r.name === ready), started);
    }
  }

  // Starts the program on the session's display, bus and origin; with the session's home unless
  // `home` names another one, at APP_URL unless `url` names another address (null: none).
  launch({ home = this.home, url = APP_URL, env = {}, ...rest } = {}) {
    return launch({
      display: this.display,
      home,
      origin: this.origin,
      url: url ?? undefined,
      extraEnv: { DBUS_SESSION_BUS_ADDRESS: this.bus.address, ...env },
      ...rest,
    });
  }

  // A further temporary home, removed with the session.
  async newHome() {
    const home = await makeHome();
    this.homes.push(home);
    return home;
  }

  xdotool(...args) {
    return xdotool(this.display, ...args);
  }

  async end() {
    await stopAll();
    await this.origin?.close();
    for (const home of this.homes) await home.remove();
    if (this.fbdir) await rm(this.fbdir, { recursive: true, force: true });
  }
}
