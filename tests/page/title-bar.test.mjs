// The drawn title bar and the loading bar, from the initialization script and after load.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { eventually, newShellPage, useBrowserAndServer } from './support/browser.mjs';
import { bridgeScript, bridgeSections, titleBarScript } from './support/scripts.mjs';

let pageUrl;
let slowUrl;

const shared = useBrowserAndServer((server) => {
  pageUrl = server.page(
    '/app.html',
    '<!doctype html><html><head><style>body { padding-top: 100px; margin: 0 }</style></head>' +
      '<body style="padding-top: 4px"><main id="content">Ledger</main></body></html>',
  );
  // The image keeps the load event back long after the document has been parsed.
  server.route('/slow.png', (request, response) => {
    setTimeout(() => {
      response.writeHead(200, { 'content-type': 'image/png' });
      response.end();
    }, 1500);
  });
  slowUrl = server.page(
    '/slow.html',
    '<!doctype html><html><head></head><body><p>first</p><img src="/slow.png">' +
      '<script>document.addEventListener("DOMContentLoaded", () => { window.__atParsed = {' +
      ' bar: document.querySelectorAll("#electron-titlebar").length,' +
      ' firstChild: document.body.firstElementChild.id,' +
      ' loadingBar: !!document.getElementById("brenvo-loading-bar"),' +
      ' overlay: !!document.getElementById("brenvo-about-overlay") }; });</script></body></html>',
  );
});

test('the joined texts: five sections with CR LF lines and LF joints; TITLE_BAR_SCRIPT is sections 2 and 3', () => {
  assert.equal(bridgeSections.length, 5);
  for (const section of bridgeSections) {
    assert.match(section, /^\(function \(\) \{|^\/\//);
    assert.ok(section.endsWith('})();\r\n'));
    assert.equal(section.replace(/\r\n/g, '').includes('\n'), false, 'no bare LF inside a section');
  }
  assert.equal(titleBarScript, bridgeSections[1] + '\n' + bridgeSections[2]);
  assert.ok(bridgeScript.includes(titleBarScript));
});

test('the bar is in place as soon as the body exists, and the after-load run adds no second bar', async () => {
  const shell = await newShellPage(shared.browser);
  try {
    await shell.page.goto(slowUrl, { waitUntil: 'domcontentloaded' });
    await shell.page.waitForFunction(() => window.__atParsed);
    assert.deepEqual(await shell.page.evaluate(() => window.__atParsed), {
      bar: 1,
      firstChild: 'electron-titlebar',
      loadingBar: true,
      overlay: true,
    });
    await shell.page.waitForLoadState('load');
    const before = await shell.page.evaluate(() => document.getElementById('electron-titlebar').outerHTML);
    await shell.page.evaluate(titleBarScript);
    const after = await shell.page.evaluate(() => ({
      bars: document.querySelectorAll('#electron-titlebar').length,
      html: document.getElementById('electron-titlebar').outerHTML,
      loadingBars: document.querySelectorAll('#brenvo-loading-bar').length,
    }));
    assert.deepEqual(after, { bars: 1, html: before, loadingBars: 2 });
    // The title-bar section alone leaves the document as it is.
    const documentBefore = await shell.page.evaluate(() => document.documentElement.outerHTML);
    await shell.page.evaluate(bridgeSections[1]);
    assert.equal(await shell.page.evaluate(() => document.documentElement.outerHTML), documentBefore);
    assert.deepEqual(shell.errors, []);
  } finally {
    await shell.close();
  }
});

test('TITLE_BAR_SCRIPT alone, after load, gives the page its one bar', async () => {
  const shell = await newShellPage(shared.browser, { bridge: false });
  try {
    await shell.page.goto(pageUrl);
    assert.equal(await shell.page.evaluate(() => document.getElementById('electron-titlebar')), null);
    await shell.page.evaluate(titleBarScript);
    await shell.page.evaluate(titleBarScript);
    assert.equal(await shell.page.evaluate(() => document.querySelectorAll('#electron-titlebar').length), 1);
    assert.equal(await shell.page.evaluate(() => document.body.firstElementChild.id), 'electron-titlebar');
  } finally {
    await shell.close();
  }
});

test('word mark alone on macOS; the same three window buttons on Linux and Windows', async () => {
  const mac = await newShellPage(shared.browser, { platform: 'mac' });
  try {
    await mac.page.goto(pageUrl);
    const bar = await mac.page.evaluate(() => {
      const element = document.getElementById('electron-titlebar');
      return {
        drag: element.getAttribute('data-drag-region'),
        children: Array.from(element.children).map((child) => child.id),
        text: element.textContent,
        sep: element.querySelector('#electron-titlebar-text .sep').textContent,
      };
    });
    assert.deepEqual(bar, { drag: '', children: ['electron-titlebar-text'], text: 'BRENVO_HQ', sep: '_' });
  } finally {
    await mac.close();
  }

  for (const platform of ['linux', 'windows']) {
    const shell = await newShellPage(shared.browser, { platform });
    try {
      await shell.page.goto(pageUrl);
      const group = await shell.page.evaluate(() => {
        const buttons = document.querySelectorAll('#electron-titlebar button');
        return {
          style: buttons[0].parentElement.getAttribute('style'),
          buttons: Array.from(buttons).map((button) => [
            button.className,
            button.title,
            button.textContent,
            button.getAttribute('onclick'),
          ]),
        };
      });
      assert.deepEqual(group, {
        style: 'position:absolute;right:0;top:0;display:flex;-webkit-app-region:no-drag;',
        buttons: [
          ['electron-titlebar-btn', 'Minimize', '\u2500', 'window.electronAPI.minimize()'],
          ['electron-titlebar-btn', 'Maximize', '\u25A1', 'window.electronAPI.maximize()'],
          ['electron-titlebar-btn close', 'Close', '\u2715', 'window.electronAPI.close()'],
        ],
      }, platform);
      await shell.page.click('button[title="Minimize"]');
      await shell.page.click('button[title="Maximize"]');
      await shell.page.click('button[title="Close"]');
      await shell.page.waitForFunction(() => window.__transportCalls.length >= 3);
      assert.deepEqual((await shell.calls()).map((call) => call.cmd), ['window_minimize', 'window_maximize', 'window_close']);

      // Without the desktop API object the inline handler throws and nothing is sent.
      await shell.page.evaluate(() => delete window.electronAPI);
      await shell.page.click('button[title="Close"]');
      await eventually(() => shell.errors.length === 1, 'the click throws in the page');
      assert.equal((await shell.calls()).length, 3);
    } finally {
      await shell.close();
    }
  }
});

test('presses on the bar move the window; a double press toggles maximize; buttons never count', async () => {
  const shell = await newShellPage(shared.browser, {
    platform: 'windows',
    answers: {
      'plugin:window|start_dragging': { ok: false, body: 'Command plugin:window|start_dragging not allowed by ACL' },
    },
  });
  try {
    await shell.page.goto(pageUrl);
    const unhandled = [];
    shell.page.on('console', (line) => line.text().includes('Uncaught') && unhandled.push(line.text()));
    const mark = await shell.page.locator('#electron-titlebar-text').boundingBox();
    const reset = () => shell.page.evaluate(() => (window.__transportCalls.length = 0));
    const sent = async () => (await shell.calls()).map((call) => call.cmd);
    const callsSoFar = (count) => shell.page.waitForFunction((n) => window.__transportCalls.length >= n, count);

    // The word mark lets presses through to the bar.
    await shell.page.mouse.move(mark.x + 5, mark.y + 5);
    await shell.page.mouse.down();
    await shell.page.mouse.up();
    await callsSoFar(2);
    assert.deepEqual(await sent(), ['plugin:window|start_dragging', 'beginWindowMove']);

    await reset();
    await shell.page.mouse.click(mark.x - 40, mark.y + 5, { button: 'right' });
    await shell.page.click('button[title="Maximize"]');
    // The right click came first: had it sent anything, that would come before.
    await callsSoFar(1);
    assert.deepEqual(await sent(), ['window_maximize']);

    await reset();
    await shell.page.waitForTimeout(600); // a fresh click sequence
    await shell.page.mouse.dblclick(mark.x - 40, mark.y + 5);
    await callsSoFar(3);
    assert.deepEqual(await sent(), ['plugin:window|start_dragging', 'beginWindowMove', 'plugin:window|internal_toggle_maximize']);
    assert.deepEqual(unhandled, []);
    assert.deepEqual(shell.errors, []);
  } finally {
    await shell.close();
  }
});

test('the body keeps 30 px of top padding whatever the page says', async () => {
  const shell = await newShellPage(shared.browser);
  try {
    await shell.page.goto(pageUrl);
    assert.equal(await shell.page.evaluate(() => getComputedStyle(document.body).paddingTop), '30px');
  } finally {
    await shell.close();
  }
});

test('loading bar: shown within 0.2 s and hidden again; each run adds its own; leaving the page shows it, staying hides it', async () => {
  const shell = await newShellPage(shared.browser);
  try {
    await shell.page.goto(pageUrl);
    const style = await shell.page.evaluate(() => {
      const computed = getComputedStyle(document.getElementById('brenvo-loading-bar'));
      return [computed.top, computed.zIndex, computed.opacity];
    });
    assert.deepEqual(style, ['30px', '100000', '0']);

    // Visible within 0.2 s: the opacity transition's length.
    assert.equal(
      await shell.page.evaluate(() => getComputedStyle(document.getElementById('brenvo-loading-bar')).transition),
      'opacity 0.2s',
    );
    await shell.page.evaluate(() => window.__brenvoLoading(true));
    await shell.page.waitForFunction(
      () => getComputedStyle(document.getElementById('brenvo-loading-bar')).opacity === '1',
    );
    await shell.page.evaluate(() => window.__brenvoLoading(0));
    assert.equal(await shell.page.evaluate(() => document.getElementById('brenvo-loading-bar').className), '');

    // The after-load run: two bars on one spot, __brenvoLoading drives the newer one.
    await shell.page.evaluate(titleBarScript);
    const classes = () =>
      shell.page.evaluate(() => Array.from(document.querySelectorAll('#brenvo-loading-bar')).map((bar) => bar.className));
    await shell.page.evaluate(() => window.__brenvoLoading(true));
    assert.deepEqual(await classes(), ['', 'active']);
    await shell.page.evaluate(() => window.__brenvoLoading(false));

    // A page listener added after the bars' own sees both shown while the page is left.
    await shell.page.evaluate(() =>
      window.addEventListener('beforeunload', () => {
        const bars = Array.from(document.querySelectorAll('#brenvo-loading-bar')).map((bar) => bar.className);
        sessionStorage.setItem('barsWhileLeaving', JSON.stringify(bars));
      }),
    );
    await shell.page.goto(pageUrl + '?next');
    assert.deepEqual(JSON.parse(await shell.page.evaluate(() => sessionStorage.getItem('barsWhileLeaving'))), [
      'active',
      'active',
    ]);
    assert.deepEqual(await classes(), [''], 'the new document has its own bar, hidden after load');

    // A navigation that ends without a new document: every bar that leaving showed hides again.
    await shell.page.evaluate(titleBarScript);
    await shell.page.evaluate(() => window.dispatchEvent(new Event('beforeunload')));
    assert.deepEqual(await classes(), ['active', 'active']);
    await shell.page.evaluate(() => window.dispatchEvent(new Event('brenvo:navigation-kept')));
    assert.deepEqual(await classes(), ['', '']);
  } finally {
    await shell.close();
  }
});
