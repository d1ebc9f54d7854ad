// The about dialog and the start-up update check through the real program, against an update
// feed the local origin serves at the maker's host: the dialog shows the program's version and
// the feed's answer, the banner comes for a newer version and not for the same one, and each
// "Download" the user clicks reaches the system's opener.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { openedTargets, sleep, testPage, waitUntil, windowInfo } from './support/harness.mjs';
import { useSession } from './support/session.mjs';

// The program's version, from the build's one source of it.
const VERSION = process.env.BRENVO_VERSION;
if (!VERSION) throw new Error('BRENVO_VERSION must name the version the program was built with');
const [major, minor] = VERSION.split('.').map(Number);
// Newer by its second number, which compares as a number ("1.10" is after "1.2").
const NEWER = `${major}.${minor + 8}.0`;

const GUIDE = 'https://brenvohq.com/desktop';
const LINUX_DOWNLOAD = 'https://brenvohq.com/desktop/brenvo_amd64.deb';
const FEED_PATH = '/desktop-version.json';

let feed = {
  version: NEWER,
  url: GUIDE,
  downloads: { linux: LINUX_DOWNLOAD, win32: 'https://brenvohq.com/desktop/setup.exe', darwin: 'https://brenvohq.com/desktop/app.dmg' },
};

const pages = {
  'brenvohq.com': {
    '/app/': testPage(`await report('ready', {version: await window.__hostShell.app.version()}); serveOrders();`),
    [FEED_PATH]: () => ({
      headers: { 'content-type': 'application/json', 'cache-control': 'no-store' },
      body: typeof feed === 'string' ? feed : JSON.stringify(feed),
    }),
  },
};

const session = useSession({ pages, ready: 'ready' });

// What the dialog shows, with the centre of its "Download" link (page pixels) when it has one.
function dialog() {
  return session.origin.run(`
    const overlay = document.getElementById('brenvo-about-overlay');
    const status = document.getElementById('brenvo-update-status');
    const link = status.querySelector('a');
    const box = link && link.getBoundingClientRect();
    return {
      visible: overlay.classList.contains('visible'),
      version: overlay.querySelector('.about-version').textContent,
      status: status.textContent,
      link: box && {x: box.x + box.width / 2, y: box.y + box.height / 2},
    };
  `).then((outcome) => outcome.ok);
}

async function openDialogAndWait() {
  await session.origin.run('window.__brenvoShowAbout();');
  return waitUntil('the update line', async () => {
    const now = await dialog();
    return now.status !== 'Checking for updates...' ? now : null;
  });
}

// The banner's parts and the centres of its link and close button, or null while there is none.
async function banner() {
  return (await session.origin.run(`
    const banner = document.getElementById('brenvo-update-banner');
    if (!banner) return null;
    const centre = (element) => {
      const box = element.getBoundingClientRect();
      return {x: box.x + box.width / 2, y: box.y + box.height / 2};
    };
    return {
      parts: [...banner.children].map((child) => child.textContent),
      link: banner.querySelector('a') && centre(banner.querySelector('a')),
      close: centre(banner.querySelector('button')),
    };
  `)).ok;
}

// A click at a point of the page, as the user makes it on the screen.
async function clickAt({ x, y }) {
  const window = await windowInfo(session.display, session.windowId);
  await session.xdotool('mousemove', Math.round(window.x + x), Math.round(window.y + y));
  await sleep(100);
  await session.xdotool('click', 1);
}

async function openedAfter(count, what) {
  const targets = await waitUntil(what, async () => {
    const now = await openedTargets(session.home);
    return now.length > count ? now : null;
  });
  return targets.slice(count);
}

const feedRequests = () => session.origin.requests.filter((r) => r.path === FEED_PATH).length;

test('the dialog shows the program\'s version and a newer one with its download', async () => {
  assert.equal(session.readyReport.version, VERSION);
  const shown = await openDialogAndWait();
  assert.equal(shown.visible, true);
  assert.equal(shown.version, `Version ${VERSION}`);
  assert.equal(shown.status, `Update available: v${NEWER} \u2014 Download`);

  // The dialog's link always goes to the feed's general address.
  await clickAt(shown.link);
  assert.deepEqual(await openedAfter(0, 'the download at the opener'), [GUIDE]);
  assert.equal((await dialog()).visible, true, 'a click inside the dialog leaves it open');
  // A click on the dimmed area around the dialog closes it.
  await clickAt({ x: 40, y: 400 });
  await waitUntil('the dialog closed', async () => !(await dialog()).visible);
});

test('a newer version brings the banner, whose download is the one for this platform', async () => {
  const shown = await waitUntil('the update banner', banner);
  assert.deepEqual(shown.parts, ['\u25CF', `Brenvo ${NEWER} is available`, 'Download', '\u00D7']);
  const before = (await openedTargets(session.home)).length;
  await clickAt(shown.link);
  assert.deepEqual(await openedAfter(before, 'the banner\'s download at the opener'), [LINUX_DOWNLOAD]);
  await clickAt(shown.close);
  await waitUntil('the banner closed', async () => (await banner()) === null);
});

test('the same version brings no banner; the dialog says so, and nothing for a feed it cannot read', async () => {
  feed = { version: VERSION, url: GUIDE };
  const fetched = feedRequests();
  await session.origin.run('setTimeout(() => location.reload(), 0);');
  await waitUntil('the page again', () => session.origin.reports.filter((r) => r.name === 'ready').length === 2);
  // The new document's start-up check has read the feed; the dialog's check reads it after that,
  // and once the dialog has its answer, the start-up check has shown what it shows.
  await waitUntil('the start-up check of the new page', () => feedRequests() > fetched);
  const upToDate = await openDialogAndWait();
  assert.equal(upToDate.status, "You're up to date");
  assert.equal(upToDate.link, null);
  assert.equal(await banner(), null);
  // Escape closes the dialog.
  await session.xdotool('windowfocus', '--sync', session.windowId);
  await session.xdotool('key', 'Escape');
  await waitUntil('the dialog closed', async () => !(await dialog()).visible);

  feed = 'not the feed';
  await session.origin.run('window.__brenvoShowAbout();');
  await waitUntil('the emptied update line', async () => (await dialog()).status === '');
});
