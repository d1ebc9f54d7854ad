// Downloads and printing through the native side, link patching and toasts.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { eventually, newShellPage, toastTexts, useBrowserAndServer } from './support/browser.mjs';


// Every byte value, more than one 8192-byte chunk of the Base64 encoder.
const BINARY = Buffer.from(Array.from({ length: 20000 }, (_, i) => (i * 7 + (i >> 8)) % 256));
// Large enough to be encoded in several steps, the last one of a length that is no multiple of 3.
const LARGE_BINARY = Buffer.from(Array.from({ length: 3 * 3 * 64 * 1024 + 2 }, (_, i) => (i * 13 + (i >> 9)) % 256));

const shared = useBrowserAndServer((server) => {
  server.route('/files/report', {
    headers: { 'content-disposition': 'attachment; filename="Quarterly report.pdf"' },
    body: 'report bytes',
  });
  server.route('/files/plain/statement.csv', { headers: { 'content-type': 'text/csv' }, body: 'a,b\n1,2\n' });
  server.route('/files/binary', { headers: { 'content-type': 'application/octet-stream' }, body: BINARY });
  server.route('/files/large', { headers: { 'content-type': 'application/octet-stream' }, body: LARGE_BINARY });
  server.route('/files/missing', { status: 404, body: 'gone' });
  server.route('/files/broken', { status: 500, body: 'broken' });
  server.route('/site/downloads/guide.pdf', { body: 'guide' });
  server.route('/files/first', { body: 'first' });
  server.route('/files/second', { body: 'second' });
  server.route('/files/invoice.pdf', { headers: { 'content-type': 'application/pdf' }, body: '%PDF-1.7' });
});

function linksPage(path) {
  return shared.server.page(
    path,
    '<!doctype html><html><head></head><body>' +
      '<a id="empty" download href="/files/plain/statement.csv">statement</a>' +
      '<a id="named" download="hint.txt" href="/files/report">report</a>' +
      '<a id="hash" download href="#">hash</a>' +
      '<a id="nohref" download>no address</a>' +
      '<a id="folder" href="/site/downloads/guide.pdf">guide</a>' +
      '<a id="plain" href="/about">about</a>' +
      '</body></html>',
  );
}

const saveCalls = async (shell) => (await shell.callsTo('save_to_downloads')).map((call) => call.args);

async function waitForToast(shell, text) {
  await shell.page.waitForFunction(
    (wanted) => Array.from(document.querySelectorAll('body > div')).some((d) => d.textContent === wanted),
    text,
  );
}

test('links with a download attribute or "/download" in their address are taken over', async () => {
  const shell = await newShellPage(shared.browser, {
    answers: { save_to_downloads: { ok: true, body: '"statement.csv"' } },
  });
  try {
    await shell.page.goto(linksPage('/links/index.html'));
    const marks = await shell.page.evaluate(() =>
      Array.from(document.querySelectorAll('a')).map((a) => [
        a.id,
        a.getAttribute('data-desktop-patched'),
        a.getAttribute('data-desktop-name'),
        a.hasAttribute('download'),
      ]),
    );
    assert.deepEqual(marks, [
      ['empty', '1', null, false],
      ['named', '1', 'hint.txt', false],
      ['hash', '1', null, false],
      ['nohref', '1', null, false],
      ['folder', '1', null, false],
      ['plain', null, null, false],
    ]);

    // An empty download attribute: no header, so the name comes from the address.
    await shell.page.click('#empty');
    await waitForToast(shell, 'Saved to Downloads/statement.csv');
    assert.deepEqual(await saveCalls(shell), [
      { filename: 'statement.csv', dataB64: Buffer.from('a,b\n1,2\n').toString('base64') },
    ]);
    // The header's name wins over the link's own hint.
    await shell.page.click('#named');
    await shell.page.waitForFunction(() => window.__transportCalls.length === 2);
    assert.equal((await saveCalls(shell))[1].filename, 'Quarterly report.pdf');

    await shell.page.click('#folder');
    await shell.page.waitForFunction(() => window.__transportCalls.length === 3);
    assert.equal((await saveCalls(shell))[2].filename, 'guide.pdf');

    // "#" and a missing href: nothing at all, and the page stays where it is.
    const requestsBefore = shared.server.requests.length;
    const toastsBefore = (await toastTexts(shell.page)).length;
    await shell.page.click('#hash');
    await shell.page.click('#nohref');
    await shell.page.waitForTimeout(200);
    assert.equal(shared.server.requests.length, requestsBefore);
    assert.equal((await toastTexts(shell.page)).length, toastsBefore);
    assert.equal((await shell.calls()).length, 3);
    assert.equal(shell.page.url(), shared.server.origin + '/links/index.html');
    assert.deepEqual(shell.errors, []);
  } finally {
    await shell.close();
  }
});

test('a link added later is taken over; a changed href downloads the new address', async () => {
  const shell = await newShellPage(shared.browser);
  try {
    await shell.page.goto(linksPage('/links/later.html'));
    await shell.page.evaluate(() => {
      const holder = document.createElement('div');
      holder.innerHTML = '<a id="late" download="late.txt" href="/files/first">late</a>';
      document.body.appendChild(holder);
    });
    await shell.page.waitForSelector('#late[data-desktop-patched="1"]');
    await shell.page.evaluate(() => document.getElementById('late').setAttribute('href', '/files/second'));
    await shell.page.click('#late');
    await shell.page.waitForFunction(() => window.__transportCalls.length === 1);
    assert.deepEqual(await saveCalls(shell), [{ filename: 'late.txt', dataB64: Buffer.from('second').toString('base64') }]);
    assert.equal(shared.server.requestsFor('/files/first').length, 0);
  } finally {
    await shell.close();
  }
});

test('file names from Content-Disposition, the hint, the address or "download"', async () => {
  const cases = [
    ['quoted', 'attachment; filename="Bank export.csv"', '', 'Bank export.csv'],
    ['utf-8 with escapes', "attachment; filename*=UTF-8''na%C3%AFve%20caf%C3%A9%20%E2%82%AC.txt", '', 'naïve café €.txt'],
    ['plain before filename*', "attachment; filename=plain.csv; filename*=UTF-8''other.csv", '', 'plain.csv'],
    ['case and white space', 'INLINE; FILENAME=  spaced.txt  ', '', 'spaced.txt'],
    ['no file named, hint', 'attachment', 'hint.pdf', 'hint.pdf'],
    ['no header, last path piece', null, '', 'last.bin'],
  ];
  const shell = await newShellPage(shared.browser);
  try {
    cases.forEach(([name, header], i) => {
      const headers = header ? { 'content-disposition': header } : {};
      shared.server.route(`/names/${i}/last.bin`, { headers, body: name });
    });
    shared.server.route('/names/folder/', { body: 'folder' });
    await shell.page.goto(linksPage('/names/index.html'));
    for (const [i, [name, , hint, expected]] of cases.entries()) {
      await shell.page.evaluate(([url, hintedName]) => window.__desktopDownload(url, hintedName), [
        `/names/${i}/last.bin?query=1#fragment`,
        hint,
      ]);
      await shell.page.waitForFunction((count) => window.__transportCalls.length === count, i + 1);
      assert.equal((await saveCalls(shell))[i].filename, expected, name);
    }
    // A path ending in "/" with no hint.
    await shell.page.evaluate(() => window.__desktopDownload('/names/folder/'));
    await shell.page.waitForFunction((count) => window.__transportCalls.length === count, cases.length + 1);
    assert.equal((await saveCalls(shell))[cases.length].filename, 'download');
  } finally {
    await shell.close();
  }
});

test('a relative address is taken from the origin\'s root, not from the page\'s folder', async () => {
  const shell = await newShellPage(shared.browser);
  try {
    await shell.page.goto(linksPage('/deep/folder/page.html'));
    await shell.page.evaluate(() => window.__desktopDownload('files/invoice.pdf'));
    await shell.page.waitForFunction(() => window.__transportCalls.length === 1);
    assert.equal((await saveCalls(shell))[0].filename, 'invoice.pdf');
    assert.equal(shared.server.requestsFor('/files/invoice.pdf').length, 1);
    const starting = shell.consoleLines.find((line) => line.text.startsWith('[Download] Starting:'));
    assert.equal(starting.text, `[Download] Starting: ${shared.server.origin}/files/invoice.pdf`);
  } finally {
    await shell.close();
  }
});

test('bytes reach the native side as padded standard Base64', async () => {
  const shell = await newShellPage(shared.browser);
  try {
    await shell.page.goto(linksPage('/bytes/index.html'));
    await shell.page.evaluate(() => window.__desktopDownload('/files/binary', 'data.bin'));
    await shell.page.waitForFunction(() => window.__transportCalls.length === 1);
    assert.equal((await saveCalls(shell))[0].dataB64, BINARY.toString('base64'));
    assert.ok(shell.consoleLines.some((line) => line.text === '[Download] Got 20000 bytes as data.bin'));
    await shell.page.evaluate(() => window.__desktopDownload('/files/large', 'large.bin'));
    await shell.page.waitForFunction(() => window.__transportCalls.length === 2);
    assert.equal((await saveCalls(shell))[1].dataB64, LARGE_BINARY.toString('base64'));
  } finally {
    await shell.close();
  }
});

test('download failures: HTTP status, malformed escape, cancel, command failure', async () => {
  shared.server.route('/files/malformed', {
    headers: { 'content-disposition': "attachment; filename*=UTF-8''bad%E0%A4%A.txt" },
    body: 'x',
  });
  const cases = [
    { name: '404', url: '/files/missing', toast: 'Download failed: HTTP 404', sent: 0 },
    { name: 'malformed escape', url: '/files/malformed', toast: 'Download failed: URI malformed', sent: 0 },
    { name: 'cancelled', url: '/files/report', answer: { ok: false, body: 'cancelled' }, toast: null, sent: 1 },
    {
      name: 'native failure',
      url: '/files/report',
      answer: { ok: false, body: 'Permission denied (os error 13)' },
      toast: 'Download failed: Permission denied (os error 13)',
      sent: 1,
    },
  ];
  const shell = await newShellPage(shared.browser);
  try {
    await shell.page.goto(linksPage('/failures/index.html'));
    for (const { name, url, answer, toast, sent } of cases) {
      await shell.page.reload();
      if (answer) await shell.setAnswers({ save_to_downloads: answer });
      shell.consoleLines.length = 0;
      await shell.page.evaluate((address) => window.__desktopDownload(address), url);
      if (toast) {
        await waitForToast(shell, toast);
        const colour = await shell.page.evaluate(
          (text) => Array.from(document.querySelectorAll('body > div')).find((d) => d.textContent === text).style.color,
          toast,
        );
        assert.equal(colour, 'rgb(196, 92, 92)', name);
        assert.ok(shell.consoleLines.some((line) => line.type === 'error' && line.text.startsWith('[Download] Failed:')));
      } else {
        await shell.page.waitForFunction(() => window.__transportCalls.length === 1);
        await eventually(() => shell.consoleLines.some((line) => line.text === '[Download] User cancelled save dialog'), name);
      }
      const expectedToasts = toast ? ['Downloading...', toast] : ['Downloading...'];
      assert.deepEqual(await toastTexts(shell.page), expectedToasts, name);
      assert.equal((await saveCalls(shell)).length, sent, name);
      if (name === '404') assert.ok(shell.consoleLines.some((line) => line.text === '[Download] Response: 404'));
    }
  } finally {
    await shell.close();
  }
});

test('printing: the PDF goes to print_pdf; failures, "cancelled" included, show a toast', async () => {
  const cases = [
    { name: 'printed', url: '/files/invoice.pdf', answer: { ok: true, body: 'null' }, toasts: ['Opening print\u2026'] },
    { name: 'HTTP 500', url: '/files/broken', toasts: ['Opening print\u2026', 'Print failed: HTTP 500'] },
    {
      name: 'no cancel case',
      url: '/files/invoice.pdf',
      answer: { ok: false, body: 'cancelled' },
      toasts: ['Opening print\u2026', 'Print failed: cancelled'],
    },
  ];
  const shell = await newShellPage(shared.browser);
  try {
    await shell.page.goto(linksPage('/print/index.html'));
    for (const { name, url, answer, toasts } of cases) {
      await shell.page.reload();
      if (answer) await shell.setAnswers({ print_pdf: answer });
      shell.consoleLines.length = 0;
      await shell.page.evaluate((address) => window.electronAPI.printPdf(address), url);
      await shell.page.waitForFunction(
        (last) => Array.from(document.querySelectorAll('body > div')).some((d) => d.textContent === last),
        toasts[toasts.length - 1],
      );
      await shell.page.waitForTimeout(100);
      assert.deepEqual(await toastTexts(shell.page), toasts, name);
      if (name === 'printed') {
        assert.deepEqual((await shell.callsTo('print_pdf')).map((call) => call.args), [
          { filename: 'invoice.pdf', dataB64: Buffer.from('%PDF-1.7').toString('base64') },
        ]);
      }
      if (toasts.length > 1) assert.ok(shell.consoleLines.some((line) => line.text.startsWith('[Print] Failed:')));
    }
  } finally {
    await shell.close();
  }
});

test('the engine\'s own downloads and prints: the program\'s reports give the page flows\' toasts and lines', async () => {
  const cases = [
    {
      name: 'saved',
      calls: [['__desktopEngineDownload', 'started', 'https://x.example/a'], ['__desktopEngineDownload', 'saved', 'a.pdf']],
      toasts: ['Downloading...', 'Saved to Downloads/a.pdf'],
      lines: [{ type: 'log', text: '[Download] Starting: https://x.example/a' }, { type: 'log', text: '[Download] Saved: a.pdf' }],
    },
    {
      name: 'cancelled',
      calls: [['__desktopEngineDownload', 'started', 'https://x.example/a'], ['__desktopEngineDownload', 'cancelled', '']],
      toasts: ['Downloading...'],
      lines: [{ type: 'log', text: '[Download] Starting: https://x.example/a' }, { type: 'log', text: '[Download] User cancelled save dialog' }],
    },
    {
      name: 'download failed',
      calls: [['__desktopEngineDownload', 'started', 'https://x.example/a'], ['__desktopEngineDownload', 'failed', 'Network Failed']],
      toasts: ['Downloading...', 'Download failed: Network Failed'],
      lines: [{ type: 'log', text: '[Download] Starting: https://x.example/a' }, { type: 'error', text: '[Download] Failed: Network Failed' }],
    },
    {
      name: 'print failed',
      calls: [['__desktopEnginePrint', 'started', ''], ['__desktopEnginePrint', 'failed', 'no PDF application']],
      toasts: ['Opening print\u2026', 'Print failed: no PDF application'],
      lines: [{ type: 'error', text: '[Print] Failed: no PDF application' }],
    },
    { name: 'an unknown stage', calls: [['__desktopEngineDownload', 'other', 'x']], toasts: [], lines: [] },
  ];
  const shell = await newShellPage(shared.browser);
  try {
    await shell.page.goto(linksPage('/engine/index.html'));
    for (const { name, calls, toasts, lines } of cases) {
      await shell.page.reload();
      shell.consoleLines.length = 0;
      await shell.page.evaluate((list) => list.forEach(([fn, stage, detail]) => window[fn](stage, detail)), calls);
      if (toasts.length) await waitForToast(shell, toasts[toasts.length - 1]);
      assert.deepEqual(await toastTexts(shell.page), toasts, name);
      await eventually(() => shell.consoleLines.length >= lines.length, name);
      assert.deepEqual(shell.consoleLines.filter((line) => line.text.startsWith('[')), lines, name);
    }
  } finally {
    await shell.close();
  }
});

test('toasts fade in, fade out after 3 s, go after 3.3 s, and overlap at one spot', async () => {
  const shell = await newShellPage(shared.browser, { clock: true });
  try {
    await shell.page.goto(linksPage('/toasts/index.html'));
    const opacities = () =>
      shell.page.evaluate(() =>
        Array.from(document.querySelectorAll('body > div'))
          .filter((d) => d.style.zIndex === '999999')
          .map((d) => d.style.opacity),
      );
    // The print flow shows its first toast at once; its fetch never gets an answer here.
    shared.server.route('/files/hang', () => {});
    await shell.page.evaluate(() => window.__desktopPrint('/files/hang'));
    assert.deepEqual(await opacities(), ['0']);
    await shell.page.clock.runFor(50);
    assert.deepEqual(await opacities(), ['1']);
    await shell.page.clock.runFor(1000);
    await shell.page.evaluate(() => window.__desktopPrint('/files/hang'));
    await shell.page.clock.runFor(50);
    assert.deepEqual(await opacities(), ['1', '1']);
    const boxes = await shell.page.evaluate(() =>
      Array.from(document.querySelectorAll('body > div'))
        .filter((d) => d.style.zIndex === '999999')
        .map((d) => {
          const box = d.getBoundingClientRect();
          return [Math.round(box.bottom), Math.round(box.left + box.width / 2)];
        }),
    );
    assert.deepEqual(boxes[0], boxes[1], 'both toasts are centred at the same spot');
    assert.deepEqual(boxes[0], [640 - 24, 500]);
    await shell.page.clock.runFor(1900); // 3000 ms after the first toast
    assert.deepEqual(await opacities(), ['0', '1']);
    await shell.page.clock.runFor(300);
    assert.deepEqual(await opacities(), ['1']);
    await shell.page.clock.runFor(1100);
    assert.deepEqual(await opacities(), []);
  } finally {
    await shell.close();
  }
});
