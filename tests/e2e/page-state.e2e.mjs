// The page's state line against the real meter (tvk7 --ui web on the 94 dB
// calibrator): never more than the truth. Dose settings that wait for the
// next run say so until it begins; a detached jacket is "No signal" while
// it lasts and the gap is told once it ends; after kill -9 the page says
// the meter is not running, alone, with the last reading marked as the
// last known and its time, and stays quiet (backing off, nothing of its own
// in the console) for 15 s; after File > Exit it says the program ended.
//
//   node page-state.e2e.mjs --tvk7 PATH [--artefacts DIR]
// Exit codes: 0 all passed, 1 a check failed or a tool is missing.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { begin, expect, launch } from './browser-test.mjs';
import { Meter, sleep, startMeter, tap, until } from './meter-harness.mjs';

const START_MS = 30000, WAIT_MS = 10000, STOP_MS = 8000, DOWN_MS = 15000;

// Screen coordinates (the client area starts 52 pixels down).
const START_STOP = [431, 529], TAB_MAIN = [29, 567], TAB_DOSE = [292, 567];
const MENU_FILE = [28, 614], EXIT_ITEM = [44, 433], MENU_JOB_AREA = [244, 614], NOTICE_OK = [240, 400];
// The Dose screen's settings button; in its panel, exchange rate 3 and OK.
const DOSE_SETTINGS = [415, 233], RATE_3 = [193, 292], DOSE_OK = [288, 416];

const { paths, artefacts, chromium, checks, check } = await begin('page-state.e2e.mjs', [['tvk7', 'tvk7']], 'page-state-artefacts');
const tvk7Path = paths.tvk7;

const root = mkdtempSync(join(tmpdir(), 'tvk-page-state-'));
const meterArgs = (listen) => ['--ui', 'web', '--listen', listen, '--root', root, '--jacket', 'calibrator:94',
  '--pace', 'realtime'];
let meter = null, browser = null;
try {
  let url;
  ({ meter, url } = await startMeter(tvk7Path, meterArgs, START_MS));
  const state = async () => (await fetch(new URL('/api/state', url))).json();

  browser = await launch(chromium);
  const page = await (await browser.newContext({ viewport: { width: 1280, height: 900 } })).newPage();
  page.on('pageerror', (e) => console.log(`# page error: ${e.message}`));
  const consoleLines = [], requests = [];
  page.on('console', (m) => consoleLines.push({ t: Date.now(), type: m.type(), text: m.text() }));
  page.on('request', (r) => requests.push({ t: Date.now(), url: r.url() }));
  await page.goto(url);
  await page.waitForFunction(() => Number(document.body.dataset.frame || 0) > 0, null, { timeout: WAIT_MS });
  await sleep(2500);  // past the jacket's priming
  const visible = (sel) => page.locator(sel).isVisible();
  const textOf = async (sel) => (await page.locator(sel).textContent()).replace(/\s+/g, ' ').trim();

  await check('dose settings say that they wait for the next cleared run, until it begins', async () => {
    await tap(page, ...TAB_DOSE);
    await sleep(400);
    await tap(page, ...DOSE_SETTINGS);
    await sleep(600);
    await tap(page, ...RATE_3);
    await sleep(300);
    await page.screenshot({ path: join(artefacts, 'dose-panel.png') });
    await tap(page, ...DOSE_OK);
    await until('the dose rule to wait', async () => (await state()).doseNext?.exchangeRate === 3);
    await page.waitForSelector('#dose-note:not([hidden])', { timeout: WAIT_MS });
    const note = await textOf('#dose-note');
    expect(/exchange rate 3 dB\) wait for the next new test/.test(note), note);
    await tap(page, ...TAB_MAIN);
    await sleep(400);
    // A start that does not clear the run keeps the rule waiting.
    await tap(page, ...START_STOP);
    await until('the test to run', async () => (await state()).running === true);
    await sleep(1500);
    expect(await visible('#dose-note') && (await state()).doseNext, 'the rule no longer waits in the same run');
    await tap(page, ...START_STOP);
    await until('the test to stop', async () => (await state()).running === false);
    // Job / Area's OK begins a new test: the run is cleared.
    const before = (await state()).test;
    await tap(page, ...MENU_JOB_AREA);
    await page.waitForFunction(() => document.body.dataset.typing === 'edit', null, { timeout: WAIT_MS });
    await page.keyboard.press('Enter');
    await until('a new test', async () => (await state()).test === before + 1);
    await page.waitForSelector('#dose-note[hidden]', { state: 'attached', timeout: WAIT_MS });
    expect(!('doseNext' in (await state())), 'the rule still waits after the run was cleared');
    await tap(page, ...START_STOP);
    await until('the test to run', async () => (await state()).running === true);
  });

  await check('a detached jacket is "No signal" while it lasts, not a running test', async () => {
    await sleep(1000);
    await page.click('#detach');
    await page.waitForSelector('#m-signal:not([hidden])', { timeout: WAIT_MS });
    expect((await textOf('#m-signal')).startsWith('No signal: the jacket is detached'), await textOf('#m-signal'));
    expect(!(await visible('#m-run')) && !(await visible('#m-reading')), 'the running test and its level are shown');
    expect(await textOf('#r-run') === 'No signal', await textOf('#r-run'));
    expect(await textOf('#r-note') === 'No signal: the jacket is detached', await textOf('#r-note'));
    await page.waitForFunction(() => document.title === 'No signal \u2014 TVK-7', null, { timeout: WAIT_MS });
    await sleep(2000);
    await page.screenshot({ path: join(artefacts, 'detached.png') });
  });

  await check('after Attach the page says how long the gap was', async () => {
    await page.click('#attach');
    await page.waitForSelector('#gap-note:not([hidden])', { timeout: WAIT_MS });
    const note = await textOf('#gap-note');
    const m = /missing for (\d+\.\d) s while the jacket was detached/.exec(note);
    expect(m && Number(m[1]) >= 2, note);
    await page.waitForSelector('#m-signal[hidden]', { state: 'attached', timeout: WAIT_MS });
    expect(await textOf('#m-run') === 'Running', await textOf('#m-run'));
    await sleep(1000);
  });

  let downAt = 0;
  await check('after kill -9 the page says the meter is not running, alone, with the last reading as last known', async () => {
    meter.proc.kill('SIGKILL');
    await meter.ended;
    await page.waitForSelector('body[data-link="down"]', { timeout: WAIT_MS });
    downAt = Date.now();
    expect(await textOf('#link-message') === 'The meter is not running', await textOf('#link-message'));
    expect(!(await visible('#meter-line')), 'the state line outlives the meter');
    const last = await textOf('#last-known');
    expect(/^Last known, at \d\d:\d\d:\d\d: running, L\u2090F 9\d\.\d dB, test \d+\.$/.test(last), last);
    expect(/^Last known, at \d\d:\d\d:\d\d$/.test(await textOf('#r-note')), await textOf('#r-note'));
    expect(await textOf('#r-run') === 'Not running', await textOf('#r-run'));
    expect(await page.title() === 'Not running \u2014 TVK-7', await page.title());
    const running = await page.evaluate(() => [...document.querySelectorAll('body *')]
      .filter((e) => e.id !== 'speech' && e.checkVisibility() && e.children.length === 0 &&
        /^Running/.test(e.textContent.trim()))
      .map((e) => e.id || e.tagName));
    expect(running.length === 0, `still said running: ${running.join(', ')}`);
    // The live region too, at its next turn.
    await page.waitForFunction(() => document.getElementById('speech').textContent === 'The meter is not running',
      null, { timeout: WAIT_MS });
    await page.screenshot({ path: join(artefacts, 'killed.png') });
  });

  await check(`while the meter is down for ${DOWN_MS / 1000} s the page backs off and logs nothing of its own`, async () => {
    await sleep(downAt + DOWN_MS - Date.now());
    const within = (x) => x.t >= downAt && x.t < downAt + DOWN_MS;
    const asked = requests.filter(within), logged = consoleLines.filter(within);
    const own = logged.filter((l) => !/^Failed to load resource: net::ERR_CONNECTION_REFUSED$/.test(l.text));
    expect(own.length === 0, `the console: ${own.map((l) => l.type + ' ' + l.text).join(' | ')}`);
    // One probe at a time, after 1, 2, 4, 8 s: at most five in 15 s.
    expect(asked.length <= 5, `${asked.length} requests: ${asked.map((r) => r.t - downAt + ' ' + r.url).join(' | ')}`);
    const gaps = asked.slice(1).map((r, i) => r.t - asked[i].t);
    expect(gaps.every((g, i) => i === 0 || g >= gaps[i - 1] - 200), `gaps ${gaps.join(', ')} ms`);
    console.log(`# figure: ${asked.length} requests and ${logged.length} console lines ` +
      `(the browser's own network errors) in ${DOWN_MS / 1000} s down; gaps ${gaps.join(', ')} ms`);
  });

  await check('the meter started again is found; File > Exit then ends it, and the page says so alone', async () => {
    meter = new Meter(tvk7Path, meterArgs(new URL(url).host));
    await meter.url(START_MS);
    await page.waitForSelector('body[data-link="up"]', { timeout: 3 * WAIT_MS });
    await page.waitForSelector('#meter-line:not([hidden])', { timeout: WAIT_MS });
    await sleep(2500);
    // It tells first of the measurement the kill left unsaved.
    await page.screenshot({ path: join(artefacts, 'restarted.png') });
    await tap(page, ...NOTICE_OK);
    await sleep(400);
    await tap(page, ...MENU_FILE);
    await sleep(400);
    await tap(page, ...EXIT_ITEM);
    const e = await Promise.race([meter.ended, sleep(STOP_MS).then(() => ({ code: 'still running' }))]);
    expect(e.code === 0, JSON.stringify(e));
    await page.waitForSelector('body[data-link="ended"]', { timeout: WAIT_MS });
    expect(await textOf('#link-message') === 'The meter program has ended: it was closed with Exit.',
      await textOf('#link-message'));
    expect(!(await visible('#meter-line')), 'the state line outlives the meter');
    expect(/^Last known, at \d\d:\d\d:\d\d: stopped, /.test(await textOf('#last-known')), await textOf('#last-known'));
    expect(await page.title() === 'Ended \u2014 TVK-7', await page.title());
    await page.screenshot({ path: join(artefacts, 'exited.png') });
  });
} catch (e) {
  checks.fail('the test could not go on', e);
} finally {
  if (browser) await browser.close().catch(() => {});
  if (meter && !meter.exit) await meter.stop(STOP_MS);
  rmSync(root, { recursive: true, force: true });
}

checks.finish();
