// The desktop API object, the platform value and the user agent.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { newShellPage, NOT_AVAILABLE, PLATFORMS, toastTexts, useBrowserAndServer, USER_AGENTS } from './support/browser.mjs';
import { coreScript } from './support/scripts.mjs';

let pageUrl;

const shared = useBrowserAndServer((server) => {
  pageUrl = server.page(
    '/app/index.html',
    '<!doctype html><html><head><title>App</title>' +
      '<script>window.__seenAtFirstScript = {' +
      ' sameObject: window.electronAPI === window.desktopAPI,' +
      ' rootClass: document.documentElement.classList.contains("electron") };</script>' +
      '</head><body><p>Accounts</p></body></html>',
  );
  server.route('/files/statement.pdf', { headers: { 'content-type': 'application/pdf' }, body: '%PDF-1.4 test' });
});

const MEMBERS = [
  'isElectron',
  'isDesktopShell',
  'platform',
  'oauthViaBrowser',
  'workspaceTabs',
  'turnstileFrames',
  'watchFolder',
  'pickWatchFolder',
  'watchFolderStatus',
  'clearWatchFolder',
  'scanWatchFolder',
  'readWatchFile',
  'openExternal',
  'printPdf',
  'openOAuthWindow',
  'setBadgeCount',
  'mailtoHandler',
  'getDefaultMailApp',
  'setDefaultMailApp',
  'minimize',
  'maximize',
  'close',
];

test('one object under both names, members in order, before the page\'s first script, new in every document', async () => {
  const shell = await newShellPage(shared.browser);
  try {
    await shell.page.goto(pageUrl);
    const seen = await shell.page.evaluate(() => ({
      first: window.__seenAtFirstScript,
      same: window.electronAPI === window.desktopAPI,
      keys: Object.keys(window.electronAPI),
      flags: [window.electronAPI.isElectron, window.electronAPI.isDesktopShell, window.electronAPI.watchFolder],
    }));
    assert.deepEqual(seen.first, { sameObject: true, rootClass: true });
    assert.equal(seen.same, true);
    assert.deepEqual(seen.keys, MEMBERS);
    assert.deepEqual(seen.flags, [true, true, true]);

    await shell.page.evaluate(() => {
      window.electronAPI.markedByTest = true;
    });
    await shell.page.reload();
    const afterReload = await shell.page.evaluate(() => ({
      same: window.electronAPI === window.desktopAPI,
      marked: 'markedByTest' in window.electronAPI,
    }));
    assert.deepEqual(afterReload, { same: true, marked: false });
    assert.deepEqual(shell.errors, []);
  } finally {
    await shell.close();
  }
});

test('platform value: "Mac" wins over "Win", from navigator.platform or the user agent', async () => {
  const cases = [
    { name: 'Windows', platform: PLATFORMS.windows, expected: 'win32', viaBrowser: true },
    { name: 'macOS', platform: PLATFORMS.mac, expected: 'darwin', viaBrowser: true },
    { name: 'Linux', platform: PLATFORMS.linux, expected: 'linux', viaBrowser: false },
    {
      name: 'Win in navigator.platform only',
      platform: { userAgent: USER_AGENTS.linux, navigatorPlatform: 'Win32' },
      expected: 'win32',
      viaBrowser: true,
    },
    {
      name: 'Mac and Win together',
      platform: { userAgent: USER_AGENTS.windows + ' Macintosh', navigatorPlatform: 'Win32' },
      expected: 'darwin',
      viaBrowser: true,
    },
  ];
  for (const { name, platform, expected, viaBrowser } of cases) {
    const shell = await newShellPage(shared.browser, { platform });
    try {
      await shell.page.goto(pageUrl);
      const got = await shell.page.evaluate(() => [
        window.electronAPI.platform,
        window.electronAPI.oauthViaBrowser,
        window.electronAPI.mailtoHandler,
      ]);
      assert.deepEqual(got, [expected, viaBrowser, viaBrowser], name);
    } finally {
      await shell.close();
    }
  }
});

test('user agent ends in the shell word, reads the same every time and can be redefined by the page', async () => {
  const shell = await newShellPage(shared.browser);
  try {
    await shell.page.goto(pageUrl);
    const seen = await shell.page.evaluate(() => {
      const first = navigator.userAgent;
      const second = navigator.userAgent;
      const descriptor = Object.getOwnPropertyDescriptor(navigator, 'userAgent');
      Object.defineProperty(navigator, 'userAgent', { value: 'page-defined', configurable: true });
      return { first, second, configurable: descriptor.configurable, accessor: !!descriptor.get, redefined: navigator.userAgent };
    });
    assert.equal(seen.first, USER_AGENTS.linux + ' Electron/BrenvoShell');
    assert.equal(seen.second, seen.first);
    assert.equal(seen.configurable, true);
    assert.equal(seen.accessor, true);
    assert.equal(seen.redefined, 'page-defined');
  } finally {
    await shell.close();
  }
});

test('without the page API: flags stay, seven methods reject, the rest do nothing, printPdf toasts the failure', async () => {
  // The recording transport is there, so anything sent would show up in its record.
  const shell = await newShellPage(shared.browser, { globalApi: false });
  try {
    await shell.page.goto(pageUrl);
    const seen = await shell.page.evaluate(async () => {
      const api = window.electronAPI;
      const rejecting = {};
      for (const name of [
        'pickWatchFolder',
        'watchFolderStatus',
        'clearWatchFolder',
        'scanWatchFolder',
        'readWatchFile',
        'getDefaultMailApp',
        'setDefaultMailApp',
      ]) {
        try {
          await api[name]('x');
          rejecting[name] = 'resolved';
        } catch (error) {
          rejecting[name] = error instanceof Error ? error.message : 'not an Error: ' + String(error);
        }
      }
      const silent = {};
      for (const name of ['openExternal', 'openOAuthWindow', 'setBadgeCount', 'minimize', 'maximize', 'close']) {
        silent[name] = typeof api[name]('https://example.com/');
      }
      return { rejecting, silent, platform: api.platform, flags: [api.isElectron, api.workspaceTabs, api.turnstileFrames] };
    });
    for (const [name, message] of Object.entries(seen.rejecting)) assert.equal(message, NOT_AVAILABLE, name);
    for (const [name, kind] of Object.entries(seen.silent)) assert.equal(kind, 'undefined', name);
    assert.equal(seen.platform, 'linux');
    assert.deepEqual(seen.flags, [true, true, true]);

    await shell.page.evaluate(() => window.electronAPI.printPdf('/files/statement.pdf'));
    await shell.page.waitForFunction(
      (text) => document.body.textContent.includes(text),
      'Print failed: ' + NOT_AVAILABLE,
    );
    assert.equal(shared.server.requestsFor('/files/statement.pdf').length > 0, true, 'the document is fetched first');
    assert.deepEqual(await toastTexts(shell.page), ['Opening print\u2026', 'Print failed: ' + NOT_AVAILABLE]);
    assert.deepEqual(await shell.calls(), []);
  } finally {
    await shell.close();
  }
});

test('a page API that arrives after the bridge is used by the next call', async () => {
  const shell = await newShellPage(shared.browser, {
    globalApi: false,
    answers: { watch_folder_status: { ok: true, body: '{"configured":true,"path_label":"Invoices","available":true}' } },
  });
  try {
    await shell.page.goto(pageUrl);
    const before = await shell.page.evaluate(() => window.electronAPI.watchFolderStatus().catch((e) => e.message));
    assert.equal(before, NOT_AVAILABLE);
    await shell.page.evaluate(coreScript);
    const status = await shell.page.evaluate(() => window.electronAPI.watchFolderStatus());
    assert.deepEqual(status, { configured: true, path_label: 'Invoices', available: true });
    assert.deepEqual(await shell.calls(), [{ cmd: 'watch_folder_status', argsText: '{}', args: {} }]);
  } finally {
    await shell.close();
  }
});

test('each method sends its command and argument object', async () => {
  const shell = await newShellPage(shared.browser, {
    answers: { read_watch_file: { ok: true, body: '"aGVsbG8="' } },
  });
  try {
    await shell.page.goto(pageUrl);
    const results = await shell.page.evaluate(async () => {
      const api = window.electronAPI;
      const read = await api.readWatchFile('2024/march.pdf');
      const picked = await api.pickWatchFolder();
      await api.watchFolderStatus();
      await api.clearWatchFolder();
      await api.scanWatchFolder();
      await api.getDefaultMailApp();
      await api.setDefaultMailApp();
      api.openExternal('https://brenvohq.com/guide');
      api.openOAuthWindow('/oauth/start?provider=mail');
      api.setBadgeCount(7);
      api.minimize();
      api.maximize();
      api.close();
      return { read, picked };
    });
    assert.deepEqual(results, { read: 'aGVsbG8=', picked: null });
    // The calls nobody awaits have gone once the last of them has.
    await shell.page.waitForFunction(() => window.__transportCalls.some((call) => call.cmd === 'window_close'));
    const sent = (await shell.calls()).map((call) => [call.cmd, call.argsText]);
    assert.deepEqual(sent, [
      ['read_watch_file', '{"relPath":"2024/march.pdf"}'],
      ['pick_watch_folder', '{}'],
      ['watch_folder_status', '{}'],
      ['clear_watch_folder', '{}'],
      ['scan_watch_folder', '{}'],
      ['default_mail_app_status', '{}'],
      ['set_default_mail_app', '{}'],
      ['open_external', '{"url":"https://brenvohq.com/guide"}'],
      ['open_oauth_window', '{"url":"/oauth/start?provider=mail"}'],
      ['set_badge_count', '{"count":7}'],
      ['window_minimize', '{}'],
      ['window_maximize', '{}'],
      ['window_close', '{}'],
    ]);
  } finally {
    await shell.close();
  }
});

test('refusals reach the watched-folder and mail-app callers unchanged; setBadgeCount drops them', async () => {
  const refusal = (cmd) => ({ ok: false, body: `Command ${cmd} not allowed by ACL` });
  const shell = await newShellPage(shared.browser, {
    answers: {
      scan_watch_folder: refusal('scan_watch_folder'),
      default_mail_app_status: refusal('default_mail_app_status'),
      set_badge_count: refusal('set_badge_count'),
    },
  });
  try {
    await shell.page.goto(pageUrl);
    const seen = await shell.page.evaluate(async () => {
      const unhandled = [];
      window.addEventListener('unhandledrejection', (event) => unhandled.push(String(event.reason)));
      const outcome = async (promise) => promise.then(() => 'resolved', (reason) => [typeof reason, reason]);
      const scan = await outcome(window.electronAPI.scanWatchFolder());
      const mail = await outcome(window.electronAPI.getDefaultMailApp());
      window.electronAPI.setBadgeCount(3);
      await new Promise((resolve) => setTimeout(resolve, 50));
      return { scan, mail, unhandled };
    });
    assert.deepEqual(seen.scan, ['string', 'Command scan_watch_folder not allowed by ACL']);
    assert.deepEqual(seen.mail, ['string', 'Command default_mail_app_status not allowed by ACL']);
    assert.deepEqual(seen.unhandled, []);
  } finally {
    await shell.close();
  }
});
