// The real meter in Debian's Chromium: tvk7 --ui web with the street scene
// in real time. The page shows the program's frames, a tap on the menu bar
// opens the About box and its ok box closes it, a key press closes a menu,
// the jacket panel's detach and attach reach the meter's driver (seen in
// the jacket trace), a measurement file made by tvk7-analyze downloads as
// .tvk and as CSV, and SIGTERM ends the program as Exit does. The page
// beside it shows the meter's state from the program itself, and tells
// how the program ended (a signal, its own Exit), that it restarted, and
// that it is not running once killed. Screenshots of a desktop and a phone
// viewport are kept in --artefacts.
//
//   node meter.e2e.mjs --tvk7 PATH --analyze PATH [--artefacts DIR]
// Exit codes: 0 all passed, 1 a check failed or a tool is missing.
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { begin, expect, launch } from './browser-test.mjs';
import {
  frameNumber, installCanvasProbe, Meter, pagePoint, run, sleep, startMeter, tap, until, writeToneWav,
} from './meter-harness.mjs';

// Bounds for waits; generous, since the test also runs under the sanitizers.
const START_MS = 30000, WAIT_MS = 10000, STOP_MS = 8000;

// Where things are on the meter's 480 x 640 screen, from a snapshot: the
// title bar (its ok box while a dialog is up), the menu bar's items, the
// Help menu's first item.
const TITLE = [0, 0, 480, 52];
const MENU_BAR = [0, 588, 480, 52];
const CLIENT = [0, 52, 480, 536];
const OK_BOX = [408, 8, 64, 36];
const FILE_ITEM = [28, 614], HELP_ITEM = [344, 614], ABOUT_ITEM = [388, 520], OK = [440, 26];
const EXIT_ITEM = [45, 432];
// Inside the pop-up menus, clear of their texts; and a spot of the menu
// bar's own background, the colour the pop-ups share.
const HELP_POPUP = [310, 540, 150, 12], FILE_POPUP = [4, 540, 160, 12];
const BAR_BACKGROUND = [470, 630];

const { paths, artefacts, chromium, checks, check } = await begin('meter.e2e.mjs', [['tvk7', 'tvk7'], ['analyze', 'tvk7-analyze']], 'artefacts');
const tvk7Path = paths.tvk7, analyzePath = paths.analyze;

const crop = (page, r) => page.evaluate((a) => window.__crop(...a), r);
const count = (page, r, rgb) => page.evaluate(([a, c]) => window.__count(...a, ...c), [r, rgb]);
async function waitForCrop(page, r, test, what) {
  await page.waitForFunction(([a, want, differ]) => (window.__crop(...a) === want) !== differ,
    [r, test.equals ?? test.differs, !!test.differs], { timeout: WAIT_MS, polling: 20 })
    .catch(() => { throw new Error(`timed out waiting for ${what}`); });
}
// Waits until most of the rectangle has the colour `rgb`.
async function waitForColour(page, r, rgb, what) {
  await page.waitForFunction(([a, c]) => window.__count(...a, ...c, 8) > 0.9 * a[2] * a[3],
    [r, rgb], { timeout: WAIT_MS, polling: 20 })
    .catch(() => { throw new Error(`timed out waiting for ${what}`); });
}
async function waitForFrameAfter(page, n) {
  await page.waitForFunction((m) => Number(document.body.dataset.frame || 0) > m, n, { timeout: WAIT_MS });
}

// ---- The device root: a tone as a recording, and a measurement file of it.
const root = mkdtempSync(join(tmpdir(), 'tvk-meter-e2e-'));
const trace = join(root, 'trace.txt');
mkdirSync(join(root, 'Sources'));
mkdirSync(join(root, 'My Documents'));
const wav = join(root, 'Sources', 'tone-1k.wav');
writeToneWav(wav, { seconds: 3, hz: 1000, amplitude: 0.3 });
const tvkFile = join(root, 'My Documents', 'demo.tvk');
const analyzedCsv = join(root, 'analyzed.csv');
await run(analyzePath, [wav, '--tvk', tvkFile, '--job', 'J', '--area', 'A', '--csv', analyzedCsv]);
// The analyzer's table: a comment line with its settings, the header, a row per interval.
const intervals = readFileSync(analyzedCsv, 'utf8').trim().split('\n').filter((l) => !l.startsWith('#')).length - 1;

const traceLines = () => (existsSync(trace) ? readFileSync(trace, 'utf8').split('\n').filter(Boolean) : []);
// Driver lines after the first line matching `after`, once `wanted` shows.
function traceAfter(after, wanted) {
  const lines = traceLines().map((l) => l.replace(/^\d+\.\d+ /, ''));
  const i = lines.findLastIndex((l) => after.test(l));
  return i >= 0 && lines.slice(i + 1).some((l) => wanted.test(l)) ? lines.slice(i) : null;
}

let meter = null, browser = null, stopped = null;
const meterArgs = (listen) => ['--ui', 'web', '--listen', listen, '--root', root, '--jacket', 'scene:street',
  '--pace', 'realtime', '--jacket-trace', trace];
const startMeterOn = (listen) => new Meter(tvk7Path, meterArgs(listen));
try {
  let url;
  ({ meter, url } = await startMeter(tvk7Path, meterArgs, START_MS));
  const api = async (path, body) => {
    const r = await fetch(new URL(path, url), body === undefined ? {} : {
      method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body),
    });
    if (!r.ok) throw new Error(`${path}: ${r.status} ${await r.text()}`);
    return r.json();
  };

  browser = await launch(chromium);
  const desktop = await browser.newContext({ viewport: { width: 1280, height: 900 }, acceptDownloads: true });
  const page = await desktop.newPage();
  page.on('pageerror', (e) => console.log(`# page error: ${e.message}`));
  await page.goto(url);

  let mainTitle, mainMenuBar, barColour;
  await check('the page loads and shows the program\'s frames', async () => {
    await waitForFrameAfter(page, 0);
    await installCanvasProbe(page);
    // The canvas holds exactly the picture the server has.
    const same = await until('the canvas to match /api/frame', async () => {
      const s = await page.evaluate(() => window.__sameAsServer());
      return s.same ? s : null;
    });
    expect(same.size[0] === 480 && same.size[1] === 640, `frame ${same.size}`);
    mainTitle = await crop(page, TITLE);
    mainMenuBar = await crop(page, MENU_BAR);
    barColour = await page.evaluate((p) => window.__color(...p), BAR_BACKGROUND);
    const state = await api('/api/state');
    expect(state.jacket.attached === true && state.jacket.source === 'scene:street', JSON.stringify(state));
    expect(state.frame === Number(same.frame) || state.frame > Number(same.frame), JSON.stringify(state));
  });

  await check('the meter\'s own state is in /api/state and beside the screen', async () => {
    // The street scene is loud enough for a level within a few seconds.
    const state = await until('a level from the meter', async () => {
      const s = await api('/api/state');
      return typeof s.level === 'number' && s.level > 30 ? s : null;
    });
    expect(state.running === false && state.test === 1 && state.over === false && state.under === false,
      JSON.stringify(state));
    await page.waitForSelector('#meter-line:not([hidden])', { timeout: WAIT_MS });
    await page.waitForFunction(() => document.getElementById('m-run').textContent === 'Stopped' &&
      document.getElementById('m-test').textContent === '1' &&
      /^\d+\.\d$/.test(document.getElementById('m-level').textContent), null, { timeout: WAIT_MS });
    const files = await api('/api/files');
    const working = files.filter((f) => f.working);
    expect(working.length === 1 && /\\Program Files\\TVK-7\\tempdata\.tvk$/i.test(working[0].path), JSON.stringify(files));
  });

  await check('a tap on Help opens its menu; About TVK-7 opens the About box; its ok box closes it', async () => {
    const before = await frameNumber(page);
    await tap(page, ...HELP_ITEM);
    await waitForCrop(page, MENU_BAR, { differs: mainMenuBar }, 'the Help item to be highlighted');
    await waitForColour(page, HELP_POPUP, barColour, 'the Help menu to open');
    expect(await frameNumber(page) > before, 'no newer X-Frame');
    await page.screenshot({ path: join(artefacts, 'desktop-help-menu.png'), fullPage: true });

    const menuOpen = await frameNumber(page);
    await tap(page, ...ABOUT_ITEM);
    await waitForCrop(page, TITLE, { differs: mainTitle }, 'the title bar to change');
    expect(await frameNumber(page) > menuOpen, 'no newer X-Frame');
    // The dialog's ok box: white border and text on the caption colour,
    // where the main window's title bar has only the caption colour.
    const okWhite = await count(page, OK_BOX, [255, 255, 255]);
    expect(okWhite > 100, `${okWhite} white pixels in the ok box`);
    // The About box fills the client area, mostly white.
    const white = await count(page, CLIENT, [255, 255, 255]);
    expect(white > 0.8 * 480 * 536, `${white} white pixels in the client area`);
    await page.screenshot({ path: join(artefacts, 'desktop-about.png'), fullPage: true });

    await tap(page, ...OK);
    await waitForCrop(page, TITLE, { equals: mainTitle }, 'the main window\'s title bar to come back');
    await waitForCrop(page, MENU_BAR, { equals: mainMenuBar }, 'the menu bar to come back');
    const okAfter = await count(page, OK_BOX, [255, 255, 255]);
    expect(okAfter < okWhite / 4, `the ok box is still shown (${okAfter} white pixels)`);
  });

  await check('a key press in the page reaches the program: Escape closes the File menu', async () => {
    await tap(page, ...FILE_ITEM);
    await waitForCrop(page, MENU_BAR, { differs: mainMenuBar }, 'the File item to be highlighted');
    await waitForColour(page, FILE_POPUP, barColour, 'the File menu to open');
    const open = await frameNumber(page);
    await page.keyboard.press('Escape');
    await waitForCrop(page, MENU_BAR, { equals: mainMenuBar }, 'the menu bar to come back after Escape');
    expect(await frameNumber(page) > open, 'no newer X-Frame');
    expect(await crop(page, TITLE) === mainTitle, 'the title bar changed');
  });

  await check('drawn patch by patch, the canvas still holds exactly the server\'s picture', async () => {
    const patches = await page.evaluate(() => Number(document.body.dataset.patches || 0));
    expect(patches > 0, 'the page drew no patch');
    await until('the canvas to match /api/frame', async () => (await page.evaluate(() => window.__sameAsServer())).same);
  });

  await check('the jacket panel\'s detach and attach reach the meter\'s driver', async () => {
    const detachesBefore = traceLines().filter((l) => / jacket detach$/.test(l)).length;
    await page.click('#detach');
    await page.waitForSelector('body[data-jacket="detached"]', { timeout: WAIT_MS });
    // The meter sees the removal and closes the driver.
    await until('a close line after the detach in the trace', () => {
      const detaches = traceLines().filter((l) => / jacket detach$/.test(l)).length;
      return detaches > detachesBefore && traceAfter(/^jacket detach$/, /^close$/);
    });
    const state = await api('/api/state');
    expect(state.jacket.attached === false, JSON.stringify(state));

    await page.click('#attach');
    await page.waitForSelector('body[data-jacket="attached"]', { timeout: WAIT_MS });
    // The meter opens the driver again and measures from it.
    const lines = await until('an open and samples after the attach in the trace', () => {
      const all = traceLines().map((l) => l.replace(/^\d+\.\d+ /, ''));
      const i = all.findLastIndex((l) => l.startsWith('jacket attach '));
      const after = all.slice(i + 1);
      const open = after.findIndex((l) => /^open .* ok$/.test(l));
      return open >= 0 && after.slice(open).some((l) => /^samples .* ok /.test(l)) ? after : null;
    }, 3 * WAIT_MS);
    expect(!lines.some((l) => l === 'close'), `closed again: ${lines.slice(0, 8).join(' | ')}`);
    expect((await api('/api/state')).jacket.attached === true, 'not attached');
  });

  await check('a measurement file downloads as .tvk and as CSV', async () => {
    const row = page.locator('#files tbody tr', { hasText: 'demo.tvk' });
    await row.waitFor({ timeout: WAIT_MS });
    const [tvk] = await Promise.all([page.waitForEvent('download', { timeout: WAIT_MS }),
      row.locator('a[data-format="tvk"]').click()]);
    const tvkPath = join(artefacts, 'demo.tvk');
    await tvk.saveAs(tvkPath);
    expect(tvk.suggestedFilename() === 'demo.tvk', tvk.suggestedFilename());
    expect(readFileSync(tvkPath).equals(readFileSync(tvkFile)), 'the .tvk bytes differ from the file');

    const [csv] = await Promise.all([page.waitForEvent('download', { timeout: WAIT_MS }),
      row.locator('a[data-format="csv"]').click()]);
    const csvPath = join(artefacts, 'demo.csv');
    await csv.saveAs(csvPath);
    expect(csv.suggestedFilename() === 'demo.csv', csv.suggestedFilename());
    const rows = readFileSync(csvPath, 'utf8').trim().split('\n');
    expect(rows[0].startsWith('test,job,area,interval,time_s,under,over,LApk,'), `header ${rows[0].slice(0, 60)}`);
    expect(intervals === 30, `tvk7-analyze made ${intervals} intervals of 3 s`);
    expect(rows.length === 1 + intervals, `${rows.length - 1} rows for ${intervals} intervals`);
    const columns = rows[0].split(',').length;
    expect(rows.slice(1).every((r) => r.startsWith('1,J,A,') && r.split(',').length === columns),
      `rows: ${rows.slice(1, 3).join(' | ')}`);
  });

  await page.screenshot({ path: join(artefacts, 'desktop.png'), fullPage: true });
  await desktop.close();

  const phone = await browser.newContext({
    viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
  });
  const mobile = await phone.newPage();
  await mobile.goto(url);
  await check('on a phone the screen fits and a touch tap opens the Help menu', async () => {
    await waitForFrameAfter(mobile, 0);
    await installCanvasProbe(mobile);
    const { box } = await pagePoint(mobile, 0, 0);
    expect(box.x >= 0 && box.x + box.width <= 390 && box.y + box.height <= 844, `screen runs off: ${JSON.stringify(box)}`);
    await mobile.screenshot({ path: join(artefacts, 'phone.png') });
    const bar = await crop(mobile, MENU_BAR);
    const { px, py } = await pagePoint(mobile, ...HELP_ITEM);
    await mobile.touchscreen.tap(px, py);
    await waitForCrop(mobile, MENU_BAR, { differs: bar }, 'the Help item to be highlighted');
    await waitForColour(mobile, HELP_POPUP, barColour, 'the Help menu to open');
    await mobile.screenshot({ path: join(artefacts, 'phone-help-menu.png') });
    await mobile.keyboard.press('Escape');
    await waitForCrop(mobile, MENU_BAR, { equals: bar }, 'the menu to close');
  });
  await mobile.screenshot({ path: join(artefacts, 'phone-full.png'), fullPage: true });
  await phone.close();

  // ---- How the program ends, told to an open page.
  const watcher = await (await browser.newContext({ viewport: { width: 1280, height: 900 } })).newPage();
  await watcher.goto(url);
  await waitForFrameAfter(watcher, 0);
  const linkSays = (text) => watcher.waitForFunction((t) => document.getElementById('offline').textContent.includes(t) ||
    document.getElementById('link-message').textContent.includes(t), text, { timeout: 3 * WAIT_MS })
    .catch(() => { throw new Error(`the page never said "${text}"`); });
  const listen = new URL(url).host;
  const restart = async () => {
    meter = startMeterOn(listen);
    await meter.url(START_MS);
    await linkSays('The meter restarted');
    await watcher.waitForSelector('body[data-link="up"]', { timeout: WAIT_MS });
    await waitForFrameAfter(watcher, 0);
  };

  await check('SIGTERM closes the meter as Exit does: exit 0, the settings are saved, and the page says so',
    async () => {
      const t0 = Date.now();
      stopped = await meter.stop(STOP_MS);
      const ms = Date.now() - t0;
      console.log(`# tvk7 ended ${JSON.stringify(stopped)} ${ms} ms after SIGTERM`);
      expect(stopped.code === 0, `tvk7 ended with ${stopped.signal ? 'signal ' + stopped.signal : 'exit ' + stopped.code}` +
        ` after ${ms} ms, not exit 0`);
      const settings = join(root, 'Program Files', 'TVK-7', 'settings.dat');
      expect(existsSync(settings), 'no Program Files/TVK-7/settings.dat');
      await linkSays('The meter program has ended: it was stopped from outside.');
    });

  await check('started again, the page says the meter restarted and loads its state again', restart);

  await check('ended through its own File > Exit, the program exits 0 and the page says so', async () => {
    await installCanvasProbe(watcher);
    const bar = await crop(watcher, MENU_BAR);
    const { px, py } = await pagePoint(watcher, ...FILE_ITEM);
    await watcher.mouse.click(px, py);
    await waitForCrop(watcher, MENU_BAR, { differs: bar }, 'the File menu to open');
    await watcher.screenshot({ path: join(artefacts, 'desktop-file-menu.png') });
    const exit = await pagePoint(watcher, ...EXIT_ITEM);
    await watcher.mouse.click(exit.px, exit.py);
    const ended = await Promise.race([meter.ended, sleep(STOP_MS).then(() => null)]);
    expect(ended && ended.code === 0, `tvk7 after Exit: ${JSON.stringify(ended)}`);
    await linkSays('The meter program has ended: it was closed with Exit.');
    await watcher.screenshot({ path: join(artefacts, 'desktop-exited.png') });
  });

  await check('killed, it is "not running": the page greys and the jacket is no longer shown attached', async () => {
    await restart();
    await watcher.waitForSelector('body[data-jacket="attached"]', { timeout: WAIT_MS });
    meter.proc.kill('SIGKILL');
    await meter.ended;
    await linkSays('The meter is not running');
    await watcher.waitForSelector('body[data-link="down"]', { timeout: WAIT_MS });
    const status = await watcher.evaluate(() => document.getElementById('jacket-status').className);
    expect(!status.includes('attached'), `jacket status ${status}`);
    await watcher.screenshot({ path: join(artefacts, 'desktop-not-running.png') });
  });
  await browser.close();
  browser = null;
} catch (e) {
  checks.fail('the test could not go on', e);
} finally {
  if (browser) await browser.close().catch(() => {});
  if (meter && !meter.exit) await meter.stop(STOP_MS);
  if (existsSync(trace)) writeFileSync(join(artefacts, 'trace-tail.txt'), traceLines().slice(-200).join('\n') + '\n');
  rmSync(root, { recursive: true, force: true });
}

checks.finish();
