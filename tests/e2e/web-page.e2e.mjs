// The web page in Debian's Chromium against tvk7-web-demo: frames arrive,
// taps and keys reach the input port at the right screen pixels, the jacket
// panel reaches the jacket, measurement files download. Screenshots of a
// desktop and a phone viewport are kept in --artefacts.
//
// Exit codes: 0 all passed, 1 a check failed, 77 skipped (no Chromium or
// no playwright-core: run `npm ci` in tests/e2e).
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { arg, Checks, chromiumOrSkip, expect, launch } from './browser-test.mjs';

const demoPath = arg('--demo');
const artefacts = arg('--artefacts') || join(process.cwd(), 'artefacts');

const chromium = await chromiumOrSkip();
if (!demoPath || !existsSync(demoPath)) {
  console.error('usage: node web-page.e2e.mjs --demo PATH/tvk7-web-demo [--artefacts DIR]');
  process.exit(1);
}
mkdirSync(artefacts, { recursive: true });

// ---- The demo program and what it logs.
const root = mkdtempSync(join(tmpdir(), 'tvk-web-e2e-'));
const demo = spawn(demoPath, ['--root', root, '--samples', '--listen', '127.0.0.1:0'],
  { stdio: ['ignore', 'pipe', 'inherit'] });
const lines = [];
const waiters = [];
createInterface({ input: demo.stdout }).on('line', (line) => {
  lines.push(line);
  for (const w of waiters.splice(0)) w();
});

async function waitForLine(wanted, ms = 5000) {
  const deadline = Date.now() + ms;
  for (;;) {
    const found = lines.find((l) => (typeof wanted === 'string' ? l === wanted : wanted.test(l)));
    if (found) return found;
    const left = deadline - Date.now();
    if (left <= 0) throw new Error(`no line ${wanted} from the demo; last lines: ${lines.slice(-8).join(' | ')}`);
    await new Promise((r) => { waiters.push(r); setTimeout(r, Math.min(left, 200)); });
  }
}
function forget() { lines.length = 0; }

const checks = new Checks();
const check = (name, fn) => checks.check(name, fn);

const url = (await waitForLine(/^listening /)).split(' ')[1];
const browser = await launch(chromium);

async function frameNumber(page) {
  return Number(await page.evaluate(() => document.body.dataset.frame || 0));
}
async function waitForFrameAfter(page, n) {
  await page.waitForFunction((m) => Number(document.body.dataset.frame || 0) > m, n, { timeout: 5000 });
}
// The page position of the middle of screen pixel (x, y).
async function pixel(page, x, y) {
  const box = await page.locator('#screen').boundingBox();
  return { px: box.x + (x + 0.5) * box.width / 480, py: box.y + (y + 0.5) * box.height / 640, box };
}

try {
  // ---- Desktop.
  const desktop = await browser.newContext({ viewport: { width: 1280, height: 900 }, acceptDownloads: true });
  const page = await desktop.newPage();
  await page.goto(url);

  await check('the page loads and frames arrive', async () => {
    await waitForFrameAfter(page, 0);
    const size = await page.evaluate(() => {
      const c = document.getElementById('screen');
      return { w: c.width, h: c.height, rendering: getComputedStyle(c).imageRendering };
    });
    expect(size.w === 480 && size.h === 640, `canvas ${size.w}x${size.h}`);
    expect(size.rendering === 'pixelated', `image-rendering ${size.rendering}`);
  });

  await check('the screen is drawn at a whole-pixel scale on the desktop', async () => {
    const { box } = await pixel(page, 0, 0);
    const scale = box.width / 480;
    expect(Number.isInteger(scale) && scale >= 1, `scale ${scale}`);
    expect(box.height / 640 === scale, `height scale ${box.height / 640}`);
  });

  await page.screenshot({ path: join(artefacts, 'desktop.png'), fullPage: true });

  await check('a tap reaches the input port at its screen pixel', async () => {
    forget();
    const before = await frameNumber(page);
    const { px, py } = await pixel(page, 100, 200);
    await page.mouse.click(px, py);
    await waitForLine('input down 100 200');
    await waitForLine('input up 100 200');
    await waitForFrameAfter(page, before);  // the demo drew the crosshair
  });

  await check('a double tap sends dbl for its second press', async () => {
    forget();
    const { px, py } = await pixel(page, 300, 350);
    await page.mouse.dblclick(px, py);
    await waitForLine('input down 300 350');
    await waitForLine('input dbl 300 350');
    const ups = () => lines.filter((l) => l === 'input up 300 350').length;
    await waitForLine(/^input up 300 350$/);
    for (let i = 0; i < 20 && ups() < 2; i++) await new Promise((r) => setTimeout(r, 50));
    expect(ups() === 2, `${ups()} ups`);
  });

  await check('a stylus drag sends moves between down and up', async () => {
    forget();
    const a = await pixel(page, 50, 100), b = await pixel(page, 150, 100);
    await page.mouse.move(a.px, a.py);
    await page.mouse.down();
    await page.mouse.move(b.px, b.py, { steps: 5 });
    await page.mouse.up();
    await waitForLine('input up 150 100');
    const i = lines.indexOf('input down 50 100'), j = lines.indexOf('input up 150 100');
    expect(i >= 0 && j > i, lines.join(' | '));
    expect(lines.slice(i + 1, j).every((l) => l.startsWith('input move ')), lines.join(' | '));
    expect(lines.includes('input move 150 100'), lines.join(' | '));
  });

  await check('keys reach the input port: arrows, accelerators, text, the hardware keys', async () => {
    forget();
    await page.locator('#screen').focus();
    await page.keyboard.press('ArrowUp');
    await waitForLine('input key 38 ctrl=0 shift=0');
    await page.keyboard.press('Control+s');
    await waitForLine('input key 83 ctrl=1 shift=0');
    await page.keyboard.type('ok');
    await waitForLine('input text o');
    await waitForLine('input text k');
    await page.click('#key-down');
    await waitForLine('input key 40 ctrl=0 shift=0');
    await page.click('.key.app[data-vk="193"]');
    await waitForLine('input key 193 ctrl=0 shift=0');
  });

  await check('the jacket panel detaches, attaches, loses the codec and sets sources', async () => {
    forget();
    await page.click('#detach');
    await waitForLine('jacket detach');
    await page.waitForSelector('body[data-jacket="detached"]', { timeout: 5000 });
    await page.click('#attach');
    await waitForLine('jacket attach');
    await page.click('#codec-loss');
    await waitForLine('jacket codec-loss');
    await page.selectOption('#source-kind', 'tone');
    await page.fill('#tone-hz', '250');
    await page.fill('#level-db', '80');
    await page.click('#apply-source');
    await waitForLine('jacket source tone:250:80');
    await page.selectOption('#source-kind', 'wav');
    await page.waitForFunction(() => document.querySelector('#wav-file').value !== '', null, { timeout: 5000 });
    await page.click('#apply-source');
    const wav = await waitForLine(/^jacket source wav:/);
    expect(wav === `jacket source wav:${join(root, 'Sources', 'street-30s.wav')}`, wav);
    await page.waitForFunction(() => document.querySelector('#jacket-status').textContent.includes('wav:\\Sources\\street-30s.wav'),
      null, { timeout: 5000 });
    await page.click('#detach');
    await waitForLine('jacket detach');
    await page.click('#detach');  // already detached: the refusal is shown
    await page.waitForFunction(() => document.querySelector('#jacket-message').textContent.includes('not attached'),
      null, { timeout: 5000 });
  });

  await check('measurement files download as .tvk and as CSV', async () => {
    const row = page.locator('#files tbody tr', { hasText: 'street.tvk' });
    await row.waitFor({ timeout: 5000 });
    const [tvk] = await Promise.all([page.waitForEvent('download'), row.locator('a[data-format="tvk"]').click()]);
    const tvkPath = join(artefacts, 'street.tvk');
    await tvk.saveAs(tvkPath);
    expect(tvk.suggestedFilename() === 'street.tvk', tvk.suggestedFilename());
    expect(readFileSync(tvkPath).equals(readFileSync(join(root, 'My Documents', 'street.tvk'))), 'tvk bytes differ');
    const [csv] = await Promise.all([page.waitForEvent('download'), row.locator('a[data-format="csv"]').click()]);
    const csvPath = join(artefacts, 'street.csv');
    await csv.saveAs(csvPath);
    expect(csv.suggestedFilename() === 'street.csv', csv.suggestedFilename());
    const text = readFileSync(csvPath, 'utf8');
    expect(text.trim().split('\n').length === 6, `csv has ${text.trim().split('\n').length} lines`);
  });

  await check('the soft input panel takes the browser keyboard', async () => {
    forget();
    const { px, py } = await pixel(page, 240, 445);  // the demo's edit box raises its panel
    await page.mouse.click(px, py);
    await page.waitForSelector('#sip.up', { timeout: 5000 });
    expect(await page.evaluate(() => document.activeElement.id) === 'sip', 'the field has no focus');
    await page.keyboard.type('hi');
    await waitForLine('input text h');
    await waitForLine('input text i');
    await page.keyboard.press('Backspace');
    await waitForLine('input key 8 ctrl=0 shift=0');
    await page.screenshot({ path: join(artefacts, 'desktop-panel.png'), fullPage: true });
    await page.mouse.click(px, py);  // and down again
    await page.waitForSelector('#sip:not(.up)', { state: 'attached', timeout: 5000 });
  });

  // A figure, not a check: from the page sending a tap to the frame that
  // shows it drawn in the canvas (the demo draws and encodes on input).
  const times = [];
  for (let i = 0; i < 20; i++) {
    times.push(await page.evaluate(async (x) => {
      const before = Number(document.body.dataset.frame);
      const start = performance.now();
      const post = (type) => fetch('/api/input', {
        method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ type, x, y: 300 }),
      });
      await post('down');
      while (Number(document.body.dataset.frame) <= before && performance.now() - start < 2000)
        await new Promise((r) => setTimeout(r, 1));
      const ms = performance.now() - start;
      await post('up');
      return ms;
    }, 20 + i * 20));
    await new Promise((r) => setTimeout(r, 50));
  }
  times.sort((a, b) => a - b);
  const figure = `tap to frame in the page: median ${times[10].toFixed(1)} ms, max ${times[19].toFixed(1)} ms (20 taps)`;
  console.log('# ' + figure);
  writeFileSync(join(artefacts, 'latency.txt'), figure + '\n');
  await desktop.close();

  // ---- Phone.
  const phone = await browser.newContext({
    viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
  });
  const mobile = await phone.newPage();
  await mobile.goto(url);
  await check('on a phone the whole screen fits at whole device pixels', async () => {
    await waitForFrameAfter(mobile, 0);
    const { box } = await pixel(mobile, 0, 0);
    const devicePixels = box.width * 3 / 480;
    expect(Number.isInteger(Math.round(devicePixels * 1000) / 1000) && devicePixels >= 1, `device scale ${devicePixels}`);
    expect(box.x >= 0 && box.x + box.width <= 390, `screen runs off: ${JSON.stringify(box)}`);
    expect(box.y + box.height <= 844, `screen runs off: ${JSON.stringify(box)}`);
  });
  await mobile.screenshot({ path: join(artefacts, 'phone.png') });
  await mobile.screenshot({ path: join(artefacts, 'phone-full.png'), fullPage: true });
  await check('a touch tap on the phone reaches its screen pixel', async () => {
    forget();
    const { px, py } = await pixel(mobile, 400, 600);
    await mobile.touchscreen.tap(px, py);
    await waitForLine('input down 400 600');
    await waitForLine('input up 400 600');
  });
  await phone.close();

  // ---- A small phone: a plain downscale.
  const tiny = await browser.newContext({ viewport: { width: 320, height: 480 }, deviceScaleFactor: 1, hasTouch: true });
  const small = await tiny.newPage();
  await small.goto(url);
  await check('on a small phone the screen is scaled down to fit', async () => {
    await waitForFrameAfter(small, 0);
    const { box } = await pixel(small, 0, 0);
    expect(box.width < 480 && box.x + box.width <= 320, JSON.stringify(box));
  });
  await small.screenshot({ path: join(artefacts, 'small-phone.png') });
  await tiny.close();

  // ---- Beyond loopback: the address with the token, then the cookie.
  const guarded = spawn(demoPath, ['--root', root, '--listen', '127.0.0.1:0', '--require-token'],
    { stdio: ['ignore', 'pipe', 'inherit'] });
  try {
    const tokenUrl = await new Promise((resolve, reject) => {
      const rl = createInterface({ input: guarded.stdout });
      rl.on('line', (l) => { if (l.startsWith('listening ')) resolve(l.split(' ')[1]); });
      setTimeout(() => reject(new Error('the guarded demo did not start')), 5000);
    });
    const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
    const guest = await context.newPage();
    await check('without the token the page is refused', async () => {
      const bare = tokenUrl.replace(/\?token=.*$/, '');
      const r = await guest.goto(bare);
      expect(r.status() === 401, `status ${r.status()}`);
      expect((await guest.content()).includes('access token'), 'no explanation shown');
    });
    await check('the token in the address sets the cookie, leaves the address and frames arrive', async () => {
      await guest.goto(tokenUrl);
      expect(!guest.url().includes('token'), `still in the address: ${guest.url()}`);
      await waitForFrameAfter(guest, 0);
      const cookies = await context.cookies();
      const c = cookies.find((k) => k.name === 'tvk7_token');
      expect(c && c.httpOnly && c.sameSite === 'Strict', JSON.stringify(cookies));
      expect(await guest.evaluate(() => document.cookie) === '', 'the cookie is visible to scripts');
    });
    await context.close();
  } finally {
    guarded.kill('SIGTERM');
  }
} finally {
  await browser.close();
  demo.kill('SIGTERM');
  rmSync(root, { recursive: true, force: true });
}

checks.finish();
