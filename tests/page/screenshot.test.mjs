// One picture of window "main" with the title bar, a toast and the about dialog, for a person
// to look at; nothing is compared.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, statSync } from 'node:fs';
import { dirname } from 'node:path';
import { newShellPage, withBrowserAndServer } from './support/browser.mjs';

test('screenshot of the title bar, a toast and the about overlay', async (t) => {
  const target = process.env.BRENVO_PAGE_SCREENSHOT;
  if (!target) {
    t.skip('BRENVO_PAGE_SCREENSHOT is not set');
    return;
  }
  await withBrowserAndServer(async ({ browser, server }) => {
    server.route('/files/report.pdf', {
      headers: { 'content-disposition': 'attachment; filename="Q1 report.pdf"' },
      body: 'report',
    });
    const url = server.page(
      '/app/',
      '<!doctype html><html><head><style>body{margin:0;background:#0e1013;color:#c9c6c0;font:14px sans-serif}' +
        'main{padding:24px}</style></head><body><main><h1>Ledger</h1><p>March 2026 · 14 open invoices</p>' +
        '<a download href="/files/report.pdf" style="color:#b87a45">Download the quarterly report</a></main></body></html>',
    );
    const shell = await newShellPage(browser, {
      platform: 'windows',
      answers: { save_to_downloads: { ok: true, body: '"Q1 report.pdf"' } },
      feed: { body: { version: '1.3.0', url: 'https://brenvohq.com/download' } },
    });
    await shell.page.goto(url);
    await shell.page.click('a[data-desktop-patched]');
    await shell.page.waitForFunction(() => document.body.textContent.includes('Saved to Downloads/Q1 report.pdf'));
    await shell.page.evaluate(() => window.__brenvoShowAbout());
    await shell.page.waitForSelector('#brenvo-update-status a');
    await shell.page.waitForTimeout(400); // the toast's fade-in
    mkdirSync(dirname(target), { recursive: true });
    await shell.page.screenshot({ path: target });
    assert.ok(statSync(target).size > 1000);
    await shell.close();
  });
});
