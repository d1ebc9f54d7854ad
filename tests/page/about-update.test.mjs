// The about dialog and the start-up update check against the update feed.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { eventually, newShellPage, useBrowserAndServer } from './support/browser.mjs';

let pageUrl;

const shared = useBrowserAndServer((server) => {
  pageUrl = server.page('/app.html', '<!doctype html><html><head></head><body><main>Ledger</main></body></html>');
});

const MARKUP_VERSION = '9.0.0<img src=x onerror="window.__injected=1">';

async function openAbout(shell) {
  await shell.page.evaluate(() => window.__brenvoShowAbout());
  await shell.page.waitForFunction(
    () => document.getElementById('brenvo-update-status').textContent !== 'Checking for updates...',
  );
  return shell.page.evaluate(() => {
    const line = document.getElementById('brenvo-update-status');
    return { text: line.textContent, links: line.querySelectorAll('a').length, elements: line.querySelectorAll('*').length };
  });
}

test('the dialog: fixed markup with the mark, hidden until opened', async () => {
  const shell = await newShellPage(shared.browser, { feed: { body: { version: '1.2.0' } } });
  try {
    await shell.page.goto(pageUrl);
    const dialog = await shell.page.evaluate(() => {
      const overlay = document.getElementById('brenvo-about-overlay');
      const box = document.getElementById('brenvo-about-dialog');
      const mark = box.firstElementChild;
      return {
        inBody: overlay.parentNode === document.body,
        display: getComputedStyle(overlay).display,
        children: Array.from(box.children).map((child) => child.getAttribute('class')),
        name: box.querySelector('.about-name').textContent,
        version: box.querySelector('.about-version').textContent,
        copy: box.querySelector('.about-copy').textContent,
        status: document.getElementById('brenvo-update-status').textContent,
        markNamespace: mark.namespaceURI,
        viewBox: mark.getAttribute('viewBox'),
        shapes: Array.from(mark.querySelectorAll('circle, line')).map((shape) => shape.tagName).join(','),
        gradient: mark.querySelector('radialGradient').id,
      };
    });
    assert.deepEqual(dialog, {
      inBody: true,
      display: 'none',
      children: ['about-mark', 'about-name', 'about-version', 'about-update', 'about-copy'],
      name: 'BRENVO_HQ',
      version: 'Version 1.2.0',
      copy: '\u00A9 2026 Brenvo',
      status: '',
      markNamespace: 'http://www.w3.org/2000/svg',
      viewBox: '6 -2 88 93',
      shapes: 'circle,circle,circle,circle,circle,circle,line,line,line,line',
      gradient: 'glow-about',
    });
    await shell.page.evaluate(() => window.__brenvoShowAbout());
    const shown = await shell.page.evaluate(() => {
      const overlay = getComputedStyle(document.getElementById('brenvo-about-overlay'));
      return [overlay.display, overlay.zIndex, getComputedStyle(document.getElementById('electron-titlebar')).zIndex];
    });
    assert.deepEqual(shown, ['flex', '200000', '99999']);
  } finally {
    await shell.close();
  }
});

test('the dialog\'s update line for each kind of feed', async () => {
  const cases = [
    { name: 'same version', feed: { body: { version: '1.2.0' } }, text: "You're up to date", links: 0 },
    { name: 'older version', feed: { body: { version: '1.1.9', url: 'https://brenvohq.com/old' } }, text: "You're up to date", links: 0 },
    { name: 'two numbers equal to x.y.0', feed: { body: { version: '1.2' } }, text: "You're up to date", links: 0 },
    { name: 'no version', feed: { body: { url: 'https://brenvohq.com/get' } }, text: "You're up to date", links: 0 },
    {
      name: 'newer, second number 10',
      feed: { body: { version: '1.10.0', url: 'https://brenvohq.com/get', downloads: { linux: 'https://brenvohq.com/l' } } },
      text: 'Update available: v1.10.0 \u2014 Download',
      links: 1,
    },
    { name: 'newer, no url', feed: { body: { version: '2.0.0', downloads: { linux: 'x' } } }, text: 'Update available: v2.0.0', links: 0 },
    { name: 'a non-numeric piece counts 0', feed: { body: { version: '1.2.0-beta.4' } }, text: "You're up to date", links: 0 },
    { name: 'body not JSON, status 404 not looked at', feed: { status: 404, body: '<html>nope</html>', contentType: 'text/html' }, text: '', links: 0 },
    { name: 'JSON despite status 500', feed: { status: 500, body: { version: '1.3.0' } }, text: 'Update available: v1.3.0', links: 0 },
    { name: 'version not text', feed: { body: { version: 2 } }, text: '', links: 0 },
    { name: 'no network', feed: 'abort', text: '', links: 0 },
    { name: 'markup in the feed', feed: { body: { version: MARKUP_VERSION } }, text: 'Update available: v' + MARKUP_VERSION, links: 0 },
  ];
  // One document: every opening of the dialog starts a new check.
  const shell = await newShellPage(shared.browser);
  try {
    await shell.page.goto(pageUrl);
    for (const { name, feed, text, links } of cases) {
      shell.setFeed(feed);
      const line = await openAbout(shell);
      assert.deepEqual(line, { text, links, elements: links }, name);
    }
    assert.equal(shell.feedRequests.length, cases.length);
    assert.equal(await shell.page.evaluate(() => window.__injected), undefined);
  } finally {
    await shell.close();
  }
});

test('the dialog checks afresh each time it opens; its link opens `url`, never `downloads`', async () => {
  let release;
  const gate = new Promise((resolve) => (release = resolve));
  const shell = await newShellPage(shared.browser, {
    feed: { body: { version: '3.0.0', url: 'https://brenvohq.com/install', downloads: { linux: 'https://brenvohq.com/linux' } } },
  });
  try {
    await shell.context.route('https://brenvohq.com/desktop-version.json', async (route) => {
      await gate;
      await route.fallback();
    });
    await shell.page.goto(pageUrl);
    await shell.page.evaluate(() => window.__brenvoShowAbout());
    assert.equal(await shell.page.textContent('#brenvo-update-status'), 'Checking for updates...');
    release();
    await shell.page.waitForSelector('#brenvo-update-status a');
    await shell.page.click('#brenvo-update-status a');
    await shell.page.waitForFunction(() => window.__transportCalls.length === 1);
    assert.deepEqual(await shell.calls(), [
      { cmd: 'open_external', argsText: '{"url":"https://brenvohq.com/install"}', args: { url: 'https://brenvohq.com/install' } },
    ]);
    assert.equal(shell.page.url(), pageUrl, 'the link\'s own navigation is prevented');
    assert.equal(shell.feedRequests.length, 1);
    assert.equal(shell.feedRequests[0].headers()['cookie'], undefined);

    await shell.page.keyboard.press('Escape');
    await shell.page.evaluate(() => window.__brenvoShowAbout());
    await shell.page.waitForSelector('#brenvo-update-status a');
    assert.equal(shell.feedRequests.length, 2);
  } finally {
    await shell.close();
  }
});

test('the overlay closes on Escape and on the dimmed area, not on a click inside the box', async () => {
  const shell = await newShellPage(shared.browser, { feed: { body: { version: '1.2.0' } } });
  try {
    await shell.page.goto(pageUrl);
    const visible = () => shell.page.evaluate(() => document.getElementById('brenvo-about-overlay').classList.contains('visible'));
    const escape = () =>
      shell.page.evaluate(() => {
        const event = new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true });
        document.body.dispatchEvent(event);
        return event.defaultPrevented;
      });
    assert.equal(await escape(), false, 'Escape while hidden is left alone');

    await openAbout(shell);
    await shell.page.click('#brenvo-about-dialog .about-version');
    assert.equal(await visible(), true);
    assert.equal(await escape(), true);
    assert.equal(await visible(), false);

    await openAbout(shell);
    await shell.page.mouse.click(10, 300);
    assert.equal(await visible(), false);
  } finally {
    await shell.close();
  }
});

// The start-up check, under Playwright's clock so the ten seconds pass at once.
async function bannerAfterTenSeconds(options, expectBanner = true) {
  const shell = await newShellPage(shared.browser, { ...options, clock: true });
  await shell.page.goto(pageUrl);
  await shell.page.clock.runFor(9990);
  await shell.page.waitForTimeout(50);
  const early = shell.feedRequests.length;
  await shell.page.clock.runFor(20);
  await eventually(() => shell.feedRequests.length > 0, 'the feed is fetched after ten seconds');
  // The answer arrives in real time.
  if (expectBanner) await shell.page.waitForSelector('#brenvo-update-banner');
  else await shell.page.waitForTimeout(200);
  return { shell, early };
}

function readBanner(page) {
  return page.evaluate(() => {
    const banner = document.getElementById('brenvo-update-banner');
    if (!banner) return null;
    return {
      lastInBody: document.body.lastElementChild === banner,
      children: Array.from(banner.children).map((child) => [child.tagName, child.textContent]),
      top: getComputedStyle(banner).top,
      zIndex: getComputedStyle(banner).zIndex,
      elements: banner.querySelectorAll('*').length,
    };
  });
}

test('banner ten seconds after start: the platform\'s downloads entry, else url, else no link', async () => {
  const cases = [
    {
      name: 'Windows entry',
      platform: 'windows',
      body: { version: '1.3.0', url: 'https://brenvohq.com/guide', downloads: { win32: 'https://brenvohq.com/win.exe', linux: 'https://brenvohq.com/l' } },
      target: 'https://brenvohq.com/win.exe',
    },
    {
      name: 'empty entry falls back to url',
      platform: 'linux',
      body: { version: '1.2.1', url: 'https://brenvohq.com/guide', downloads: { linux: '' } },
      target: 'https://brenvohq.com/guide',
    },
    { name: 'no address', platform: 'mac', body: { version: '2.0', downloads: { win32: 'https://brenvohq.com/w' } }, target: null },
  ];
  for (const { name, platform, body, target } of cases) {
    const { shell, early } = await bannerAfterTenSeconds({ platform, feed: { body } });
    try {
      assert.equal(early, 0, `${name}: nothing is fetched before ten seconds`);
      const banner = await readBanner(shell.page);
      const expectedChildren = [
        ['SPAN', '\u25CF'],
        ['SPAN', `Brenvo ${body.version} is available`],
        ...(target ? [['A', 'Download']] : []),
        ['BUTTON', '\u00D7'],
      ];
      assert.deepEqual(banner, { lastInBody: true, children: expectedChildren, top: '30px', zIndex: '99997', elements: expectedChildren.length }, name);
      if (target) {
        await shell.page.click('#brenvo-update-banner a');
        await shell.page.waitForFunction(() => window.__transportCalls.length === 1);
        assert.deepEqual((await shell.calls()).map((call) => call.args), [{ url: target }], name);
      }
      await shell.page.click('#brenvo-update-banner button');
      assert.equal(await readBanner(shell.page), null, `${name}: the close button removes it`);
      await shell.page.clock.runFor(30000);
      assert.equal(shell.feedRequests.length, 1, `${name}: the check does not repeat`);
    } finally {
      await shell.close();
    }
  }
});

test('no banner for the same or an older version, a body that is not JSON, or no network', async () => {
  const feeds = [{ body: { version: '1.2.0' } }, { body: { version: '1.1.99', url: 'https://brenvohq.com/' } }, { body: 'oops' }, 'abort'];
  const { shell } = await bannerAfterTenSeconds({ feed: feeds[0] }, false);
  try {
    for (const [i, feed] of feeds.entries()) {
      if (i > 0) {
        // A new document schedules its own check.
        shell.setFeed(feed);
        await shell.page.reload();
        await shell.page.clock.runFor(10010);
        await eventually(() => shell.feedRequests.length === i + 1, 'the new document fetches the feed');
      }
      await shell.page.waitForTimeout(150);
      assert.equal(shell.feedRequests.length, i + 1);
      assert.equal(await readBanner(shell.page), null, JSON.stringify(feed));
    }
    assert.deepEqual(shell.errors, []);
  } finally {
    await shell.close();
  }
});

test('feed values in the banner stay text', async () => {
  const { shell } = await bannerAfterTenSeconds({ feed: { body: { version: MARKUP_VERSION, url: 'javascript:alert(1)' } } });
  try {
    const banner = await readBanner(shell.page);
    assert.equal(banner.children[1][1], `Brenvo ${MARKUP_VERSION} is available`);
    assert.equal(banner.elements, 4);
    assert.equal(await shell.page.getAttribute('#brenvo-update-banner a', 'href'), '#');
    assert.equal(await shell.page.evaluate(() => window.__injected), undefined);
  } finally {
    await shell.close();
  }
});
