// Headless Debian Chromium driven by playwright-core, and pages set up the way window "main"
// gets them: a recording native transport, the shell's global page API, then BRIDGE_SCRIPT.
import { before, after } from 'node:test';
import { chromium } from 'playwright-core';
import { bridgeScript, globalApiScripts } from './scripts.mjs';
import { startServer } from './server.mjs';

const CHROMIUM = process.env.BRENVO_CHROMIUM || '/usr/bin/chromium';

// Playwright gives every launch a new, empty --user-data-dir of its own.
export function launchBrowser() {
  return chromium.launch({
    executablePath: CHROMIUM,
    headless: true,
    timeout: 30000,
    args: [
      '--no-sandbox',
      '--headless',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  });
}

// One browser and one local server for the tests of a file: started before its first test,
// closed after its last. setup(server) adds the file's routes. The returned object's browser and
// server are there from the first test on.
export function useBrowserAndServer(setup) {
  const shared = { browser: null, server: null };
  before(async () => {
    shared.browser = await launchBrowser();
    shared.server = await startServer();
    if (setup) await setup(shared.server);
  });
  after(async () => {
    await shared.browser?.close();
    await shared.server?.close();
  });
  return shared;
}

// The same for a single test: runs run({browser, server}) and closes both afterwards.
export async function withBrowserAndServer(run) {
  const browser = await launchBrowser();
  const server = await startServer();
  try {
    return await run({ browser, server });
  } finally {
    await browser.close();
    await server.close();
  }
}

export const FEED_URL = 'https://brenvohq.com/desktop-version.json';
export const NOT_AVAILABLE = 'The desktop shell is not available';

export const USER_AGENTS = {
  linux: 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/156.0.0.0 Safari/537.36',
  windows:
    'Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/156.0.0.0 Safari/537.36',
  mac: 'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/156.0.0.0 Safari/537.36',
};

export const PLATFORMS = {
  linux: { userAgent: USER_AGENTS.linux, navigatorPlatform: 'Linux x86_64' },
  windows: { userAgent: USER_AGENTS.windows, navigatorPlatform: 'Win32' },
  mac: { userAgent: USER_AGENTS.mac, navigatorPlatform: 'MacIntel' },
};

// Runs first in every document: records each native call in window.__transportCalls and answers
// from window.__transportAnswers (command -> {ok, body}; default: ok with JSON null).
function installRecordingTransport({ answers, withWindowMove }) {
  const calls = [];
  const table = Object.assign({}, answers);
  window.__transportCalls = calls;
  window.__transportAnswers = table;
  const transport = {
    send(cmd, argsText, callback) {
      const text = Array.isArray(argsText) ? argsText.join('') : argsText;
      calls.push({ cmd, argsText: text, args: JSON.parse(text) });
      const answer = table[cmd] || { ok: true, body: 'null' };
      setTimeout(() => callback(answer.ok, answer.body), 0);
    },
  };
  if (withWindowMove) {
    transport.beginWindowMove = () => calls.push({ cmd: 'beginWindowMove' });
  }
  window.__hostShellTransport = transport;
}

function overrideNavigatorPlatform(value) {
  Object.defineProperty(navigator, 'platform', { configurable: true, get: () => value });
}

// Options:
//   platform      'linux' | 'windows' | 'mac', or {userAgent, navigatorPlatform}
//   transport     install the recording transport (default true)
//   answers       the transport's answers
//   withWindowMove  give the transport beginWindowMove (default true)
//   globalApi     the shell scripts to add: true (all six), false, or a list of texts
//   bridge        add BRIDGE_SCRIPT (default true)
//   feed          answer for the update feed: {status, body, contentType} or 'abort'
//   clock         install Playwright's fake clock, paused, before the first document
export async function newShellPage(browser, options = {}) {
  const platform =
    typeof options.platform === 'object' ? options.platform : PLATFORMS[options.platform || 'linux'];
  const context = await browser.newContext({ userAgent: platform.userAgent, viewport: { width: 1000, height: 640 } });
  // No network here: the web-font stylesheet and the feed are answered locally.
  await context.route('https://fonts.googleapis.com/**', (route) =>
    route.fulfill({ status: 200, contentType: 'text/css', body: '' }),
  );
  const feedRequests = [];
  let feed = options.feed;
  await context.route(FEED_URL, (route) => {
    feedRequests.push(route.request());
    if (!feed || feed === 'abort') return route.abort('internetdisconnected');
    return route.fulfill({
      status: feed.status || 200,
      contentType: feed.contentType || 'application/json',
      headers: { 'access-control-allow-origin': '*' },
      body: typeof feed.body === 'string' ? feed.body : JSON.stringify(feed.body),
    });
  });
  if (options.clock) {
    // Paused: page time moves only when a test runs the clock.
    await context.clock.install({ time: 0 });
    await context.clock.pauseAt(1000);
  }

  const page = await context.newPage();
  const errors = [];
  const consoleLines = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('console', (message) => consoleLines.push({ type: message.type(), text: message.text() }));

  await page.addInitScript(overrideNavigatorPlatform, platform.navigatorPlatform);
  if (options.transport !== false) {
    await page.addInitScript(installRecordingTransport, {
      answers: options.answers || {},
      withWindowMove: options.withWindowMove !== false,
    });
  }
  const globalApi = options.globalApi === undefined ? true : options.globalApi;
  const shellTexts = globalApi === true ? globalApiScripts : globalApi || [];
  for (const text of shellTexts) await page.addInitScript({ content: text });
  if (options.bridge !== false) await page.addInitScript({ content: bridgeScript });

  return {
    context,
    page,
    errors,
    consoleLines,
    feedRequests,
    setFeed: (next) => {
      feed = next;
    },
    // Changes the transport's answers in the current document.
    setAnswers: (answers) => page.evaluate((table) => Object.assign(window.__transportAnswers, table), answers),
    calls: () => page.evaluate(() => window.__transportCalls || []),
    callsTo: async (cmd) => (await page.evaluate(() => window.__transportCalls || [])).filter((c) => c.cmd === cmd),
    close: () => context.close(),
  };
}

// The texts of the toasts now in the document, in order.
export function toastTexts(page) {
  return page.evaluate(() =>
    Array.from(document.querySelectorAll('body > div'))
      .filter((element) => element.style.zIndex === '999999')
      .map((element) => element.textContent),
  );
}

// Polls check() until it returns a true value (events from the page reach the test a little
// later than the page's own state); fails after timeout milliseconds, a bound that leaves room
// for a loaded machine.
export async function eventually(check, message, timeout = 20000) {
  const deadline = Date.now() + timeout;
  for (;;) {
    if (await check()) return;
    if (Date.now() > deadline) throw new Error(`Timed out waiting: ${message}`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}
