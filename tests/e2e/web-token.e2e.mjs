// The access token in Chromium: it lives in the tab that was opened with
// it, goes to its own meter only as a header, and reaches no other port of
// the host, though a cookie would. Two meters with tokens of their own in
// one browser both keep working, and a download goes by a short-lived link
// that names no token.
//
// Exit codes: 0 all passed, 1 a check failed or a tool is missing.
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { arg, CHROMIUM, Checks, expect, launch } from './browser-test.mjs';
import { freePort, run, startMeter, until, writeToneWav } from './meter-harness.mjs';

const demoPath = arg('--demo');
const analyzePath = arg('--analyze');
if (!demoPath || !existsSync(demoPath) || !analyzePath || !existsSync(analyzePath) || !existsSync(CHROMIUM)) {
  console.error(`usage: node web-token.e2e.mjs --demo PATH/tvk7-demo --analyze PATH/tvk7-analyze (and ${CHROMIUM})`);
  process.exit(1);
}
const { chromium } = await import('playwright-core');

const root = mkdtempSync(join(tmpdir(), 'tvk-token-e2e-'));
const wav = join(root, 'tone.wav');
writeToneWav(wav, { seconds: 0.3, hz: 1000, amplitude: 0.3 });
mkdirSync(join(root, 'My Documents'), { recursive: true });
await run(analyzePath, [wav, '--tvk', join(root, 'My Documents', 'tone.tvk')]);

// Another service of the same host, on a port of its own: it keeps every
// request's headers.
const heard = [];
const other = createServer((req, res) => {
  heard.push({ url: req.url, headers: req.headers });
  res.setHeader('Set-Cookie', 'other=1; Path=/');
  res.end('<!doctype html><title>other</title><img src="/pixel.png">');
});
const otherPort = await freePort();
await new Promise((resolve) => other.listen(otherPort, '127.0.0.1', resolve));

const TOKENS = ['first-meter-token-0123456789', 'second-meter-token-9876543210'];
// One meter a root: the second has a root of its own.
const roots = [root, mkdtempSync(join(tmpdir(), 'tvk-token-e2e-second-'))];
mkdirSync(join(roots[1], 'My Documents'), { recursive: true });
const meters = [];
for (const [i, token] of TOKENS.entries()) {
  meters.push(await startMeter(demoPath, (listen) =>
    ['--ui', 'web', '--root', roots[i], '--listen', listen, '--token', token], 20000));
}

const checks = new Checks();
const check = (name, fn) => checks.check(name, fn);
const browser = await launch(chromium);
try {
  const context = await browser.newContext({ acceptDownloads: true });
  const sent = [];  // the headers of every request of the browser
  context.on('request', (r) => {
    r.allHeaders().then((headers) => sent.push({ url: r.url(), headers }), () => {});  // none once closed
  });
  const pages = [];
  for (const { url } of meters) {
    const page = await context.newPage();
    await page.goto(url);
    pages.push(page);
  }
  const frameAfter = (page, n) =>
    page.waitForFunction((m) => Number(document.body.dataset.frame || 0) > m, n, { timeout: 10000 });

  await check('each meter\u2019s page takes its token out of the address and shows its frames', async () => {
    for (const [i, page] of pages.entries()) {
      await frameAfter(page, 0);
      expect(!page.url().includes('token'), `still in the address: ${page.url()}`);
      const kept = await page.evaluate(() => sessionStorage.getItem('tvk7-token'));
      expect(kept === TOKENS[i], `tab ${i} holds ${kept}`);
    }
    const cookies = await context.cookies();
    expect(cookies.every((c) => !TOKENS.some((t) => c.value.includes(t))), JSON.stringify(cookies));
  });

  await check('every script and style sheet of the page loads without the token, and the panels they make are there', async () => {
    const page = pages[0];
    const files = await page.evaluate(() => [...document.querySelectorAll('script[src], link[rel="stylesheet"]')]
      .map((e) => e.getAttribute('src') || e.getAttribute('href')));
    expect(files.includes('/vendor/uPlot.iife.min.js') && files.includes('/history.js'), files.join(' '));
    for (const f of files) {
      const status = await page.evaluate(async (u) => (await fetch(u, { cache: 'no-store' })).status, f);
      expect(status === 200, `${f} without the token: ${status}`);
    }
    for (const id of ['dosimeter-panel', 'calibration-panel', 'history-panel', 'periods-panel', 'excluded-panel',
      'events-panel'])
      expect(await page.locator('#' + id).count() === 1, `no #${id}`);
    expect(await page.evaluate(() => typeof uPlot === 'function'), 'uPlot did not load');
  });

  await check('the token goes to its own meter as a header, and to nothing else', async () => {
    await until('a state request of each meter', () =>
      meters.every(({ url }) => sent.some((s) => s.url.startsWith(new URL(url).origin + '/api/state'))));
    for (const [i, { url }] of meters.entries()) {
      const origin = new URL(url).origin;
      for (const s of sent.filter((r) => r.url.startsWith(origin + '/api/'))) {
        expect(s.headers.authorization === 'Bearer ' + TOKENS[i], `${s.url}: ${s.headers.authorization}`);
      }
    }
  });

  await check('another port of the host hears no token, though it is a cookie site of the same host', async () => {
    const visitor = await context.newPage();
    await visitor.goto(`http://127.0.0.1:${otherPort}/`);
    await visitor.goto(`http://127.0.0.1:${otherPort}/again`);
    await until('the other service was asked', () => heard.some((h) => h.url === '/again'));
    for (const h of heard) {
      const raw = JSON.stringify(h.headers);
      expect(!TOKENS.some((t) => raw.includes(t)), `${h.url} got ${raw}`);
      expect(!h.headers.authorization, `${h.url} got Authorization`);
    }
    // A cookie of the host reaches the other port: what a token cookie would have done.
    expect(heard.some((h) => (h.headers.cookie || '').includes('other=1')), 'the other port got no cookie at all');
    await visitor.close();
  });

  await check('after a reload, both meters still have their own token', async () => {
    for (const page of pages) {
      const before = Number(await page.evaluate(() => document.body.dataset.frame || 0));
      await page.reload();
      await frameAfter(page, 0);
      expect(Number(await page.evaluate(() => document.body.dataset.frame || 0)) >= before, 'frames went back');
      expect(!(await page.evaluate(() => document.body.innerText)).includes('needs the meter\u2019s access token'),
        'the page asks for its token');
    }
  });

  await check('a download goes by a short-lived link that names no token', async () => {
    const page = pages[0];
    const row = page.locator('#files tbody tr', { hasText: 'tone.tvk' });
    await row.waitFor({ timeout: 10000 });
    const [csv] = await Promise.all([page.waitForEvent('download'), row.locator('a[data-format="csv"]').click()]);
    expect(csv.url().includes('&ticket=') && !TOKENS.some((t) => csv.url().includes(t)), csv.url());
    expect(csv.suggestedFilename() === 'tone.csv', csv.suggestedFilename());
    const path = join(root, 'tone.csv');
    await csv.saveAs(path);
    const text = readFileSync(path, 'utf8');
    expect(text.startsWith('test,job,area,'), text.slice(0, 40));
    // Without its ticket the same address is refused.
    const bare = csv.url().replace(/&ticket=[^&]*/, '');
    const status = await page.evaluate(async (u) => (await fetch(u)).status, bare);
    expect(status === 401, `without the ticket: ${status}`);
  });
  await context.close();
} catch (e) {
  checks.fail('the test could not go on', e);
} finally {
  await browser.close();
  for (const { meter } of meters) await meter.stop(5000);
  other.close();
  for (const r of roots) rmSync(r, { recursive: true, force: true });
}
checks.finish();
