// A whole measurement with the real meter in Chromium, as a user makes
// one: the input "JX7M" selected and calibrated with the jacket panel's
// 94 dB calibrator (the constants file of a first start has it 2.9 dB
// off), the current SPL then 94.0 ± 0.1 and a 114 dB calibrator read
// without calibrating again; then the street scene, job and area typed
// into their dialog, Start, a marker, Stop, Save As into \My Documents
// typed on the page's keyboard, and the file's CSV from the files panel,
// whose intervals carry the job, the area and the levels. Everything goes
// through taps on the screen, the page's keyboard and its panels.
//
// Figures (printed, never asserted): the time from a tap on Calibrate to
// the dialog drawn in the page, and the levels read on both calibrators.
//
//   node meter-measurement.e2e.mjs --tvk7 PATH [--artefacts DIR]
// Exit codes: 0 all passed, 1 a check failed or a tool is missing.
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { begin, expect, launch } from './browser-test.mjs';
import { checkSigtermEnds, installCanvasProbe, parseCsv, sleep, startMeter, tap, until } from './meter-harness.mjs';

const START_MS = 30000, WAIT_MS = 10000, STOP_MS = 8000;
// Time for the levels to settle after the analyzers restart (the Slow
// weighting and the octave filters; the Fast level is there sooner).
const SETTLE_MS = 2000;

// Screen coordinates (the client area starts 52 pixels down).
const MENU_CALIBRATE = [123, 614], MENU_JOB_AREA = [244, 614], MENU_FILE = [28, 614], SAVE_AS_ITEM = [62, 520];
// The Select Input dialog, upright: design units at 192 dpi, doubled.
const INPUT_JX7M = [124, 120], TOGGLE = [92, 262], OK = [292, 262], CALIBRATE = [400, 348];
const QUESTION_YES = [108, 400];
// The main page.
const START_STOP = [431, 529], MARKER_3 = [141, 331];
// The header line of a titled dialog: two black rows across the screen.
const HEADER_LINE = [0, 94, 480, 2];

const { paths, artefacts, chromium, checks, check } = await begin('meter-measurement.e2e.mjs', [['tvk7', 'tvk7']], 'measurement-artefacts');
const tvk7Path = paths.tvk7;
const figures = [];
const figure = (line) => { console.log(`# figure: ${line}`); figures.push(line); };


const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// A first start: no settings, and a constants file that has JX7M's constant
// at 45.0 + 0.7 dB, 2.9 dB above what the simulated microphone needs.
const root = mkdtempSync(join(tmpdir(), 'tvk-meter-measurement-'));
mkdirSync(join(root, 'My Documents'));
writeFileSync(join(root, 'My Documents', 'JX7v1.cfg'), 'Calibrations: 45.0 42.1 42.1 42.1 42.1 42.1 42.1 42.1 42.1\n');
const saved = join(root, 'My Documents', 'street1.tvk');

let meter = null, browser = null;
try {
  let url;
  ({ meter, url } = await startMeter(tvk7Path, (listen) => ['--ui', 'web', '--listen', listen, '--root', root,
    '--jacket', 'scene:street', '--pace', 'realtime'], START_MS));
  const api = async (path) => {
    const r = await fetch(new URL(path, url));
    if (!r.ok) throw new Error(`${path}: ${r.status} ${await r.text()}`);
    return r.json();
  };
  const state = () => api('/api/state');
  // The current level once it has stood within 0.05 dB for half a second.
  const steadyLevel = async (what) => {
    let last = null, since = Date.now();
    return until(what, async () => {
      const s = await state();
      if (typeof s.level !== 'number') return null;
      if (last === null || Math.abs(s.level - last) > 0.05) { last = s.level; since = Date.now(); return null; }
      return Date.now() - since >= 500 ? s.level : null;
    }, 3 * WAIT_MS);
  };

  browser = await launch(chromium);
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 }, acceptDownloads: true });
  const page = await context.newPage();
  page.on('pageerror', (e) => console.log(`# page error: ${e.message}`));
  await page.goto(url);
  await page.waitForFunction(() => Number(document.body.dataset.frame || 0) > 0, null, { timeout: WAIT_MS });
  await installCanvasProbe(page);
  const dialogDrawn = () => page.evaluate((r) => window.__count(...r, 0, 0, 0, 8) > 0.95 * r[2] * r[3], HEADER_LINE);
  const setSource = async (source) => {
    await page.selectOption('#source-kind', source);
    await page.click('#apply-source');
    await until(`the jacket to play ${source}`, async () => (await state()).jacket.source === source);
  };

  await check('the jacket panel puts the 94 dB calibrator on; the first start reads it 2.9 dB high', async () => {
    await page.waitForSelector('#apply-source:not([disabled])', { timeout: WAIT_MS });
    await setSource('calibrator:94');
    const level = await steadyLevel('a steady level on the calibrator');
    figure(`94 dB calibrator before calibration (constants file): ${level.toFixed(1)} dB`);
    expect(Math.abs(level - 96.9) <= 0.2, `read ${level} dB, not 96.9`);
  });

  let testBefore;
  await check('a tap on Calibrate draws the Select Input dialog (timed); Escape closes it', async () => {
    testBefore = (await state()).test;
    const times = [];
    for (let i = 0; i < 5; i++) {
      const t0 = Date.now();
      await tap(page, ...MENU_CALIBRATE);
      await until('the dialog to be drawn', dialogDrawn);
      times.push(Date.now() - t0);
      if (i === 0) await page.screenshot({ path: join(artefacts, 'select-input.png') });
      await page.keyboard.press('Escape');
      await until('the dialog to close', async () => !(await dialogDrawn()));
    }
    figure(`Calibrate tap to dialog drawn in the page: median ${median(times)} ms, ` +
      `min ${Math.min(...times)}, max ${Math.max(...times)} (${times.length} taps)`);
    const s = await state();
    // Each use of the dialog begins a new test, cancelled or not.
    expect(s.test === testBefore + 5 && s.running === false, JSON.stringify(s));
  });

  await check('JX7M calibrated with 94.0: the current SPL reads 94.0 ± 0.1', async () => {
    await tap(page, ...MENU_CALIBRATE);
    await until('the dialog to be drawn', dialogDrawn);
    await tap(page, ...INPUT_JX7M);
    await tap(page, ...TOGGLE);
    // While the dialog is open the meter records for it.
    await until('the meter to record for the dialog', async () => (await state()).running === true);
    const before = await steadyLevel('the level before calibrating');
    expect(Math.abs(before - 96.9) <= 0.2, `read ${before} dB before calibrating`);
    await page.screenshot({ path: join(artefacts, 'calibration-part.png') });
    // The calibrator field shows 94.0 from the start.
    await tap(page, ...CALIBRATE);
    await sleep(SETTLE_MS);
    const after = await steadyLevel('the level after calibrating');
    figure(`94 dB calibrator after calibration: ${after.toFixed(1)} dB`);
    expect(Math.abs(after - 94.0) <= 0.1, `read ${after} dB after calibrating with 94.0`);
    await page.screenshot({ path: join(artefacts, 'calibrated.png') });
  });

  await check('OK asks whether to keep the new constant; Yes keeps it and a 114 dB calibrator reads 114', async () => {
    await tap(page, ...OK);
    await sleep(500);
    await page.screenshot({ path: join(artefacts, 'question.png') });
    await tap(page, ...QUESTION_YES);
    await until('the dialog to close', async () => !(await dialogDrawn()));
    const s = await until('the meter to stop recording', async () => {
      const now = await state();
      return now.running === false ? now : null;
    });
    expect(s.test === testBefore + 6, `test ${s.test}`);
    expect(Math.abs((await steadyLevel('the level on the main page')) - 94.0) <= 0.1, 'the main page reads otherwise');
    await setSource('calibrator:114');
    const level = await steadyLevel('a steady level on the 114 dB calibrator');
    figure(`114 dB calibrator afterwards, not calibrated again: ${level.toFixed(1)} dB`);
    expect(Math.abs(level - 114.0) <= 0.2, `read ${level} dB`);
  });

  await check('the street scene, the job and the area typed into their dialog', async () => {
    await setSource('scene:street');
    await tap(page, ...MENU_JOB_AREA);
    await until('the Job / Area dialog', async () => (await page.evaluate(() => window.__count(0, 60, 480, 40, 255, 255, 255, 8))) > 15000);
    // The job field has the focus with its text selected: typing replaces it.
    await page.keyboard.type('Bridge Rd');
    // The area field: a tap, then its old text taken away.
    await tap(page, 240, 201);
    await page.keyboard.press('End');
    for (let i = 0; i < 20; i++) await page.keyboard.press('Backspace');
    await page.keyboard.type('North, kerb');
    await sleep(300);
    await page.screenshot({ path: join(artefacts, 'job-area.png') });
    const before = (await state()).test;
    await page.keyboard.press('Enter');
    await until('the Job / Area OK to begin a new test', async () => (await state()).test === before + 1);
  });

  await check('Start, a marker, Stop', async () => {
    await sleep(SETTLE_MS);
    await tap(page, ...START_STOP);
    await until('the test to run', async () => (await state()).running === true);
    await sleep(1500);
    await tap(page, ...MARKER_3);
    await sleep(1000);
    await tap(page, ...START_STOP);
    await until('the test to stop', async () => (await state()).running === false);
    await page.screenshot({ path: join(artefacts, 'stopped.png') });
  });

  await check('Save As into \\My Documents with the name typed on the page', async () => {
    await tap(page, ...MENU_FILE);
    await sleep(300);
    await tap(page, ...SAVE_AS_ITEM);
    await sleep(500);
    await page.screenshot({ path: join(artefacts, 'save-as.png') });
    await page.keyboard.type('street1');
    await page.keyboard.press('Enter');
    await until('the measurement file', async () => existsSync(saved));
    await until('the test number to start again at 1', async () => (await state()).test === 1);
  });

  await check('the files panel downloads it as CSV: its intervals carry the job, the area and the levels', async () => {
    await page.click('#refresh-files');
    const row = page.locator('#files tbody tr', { hasText: 'street1.tvk' });
    await row.waitFor({ timeout: WAIT_MS });
    const [csv] = await Promise.all([page.waitForEvent('download', { timeout: WAIT_MS }),
      row.locator('a[data-format="csv"]').click()]);
    expect(csv.suggestedFilename() === 'street1.csv', csv.suggestedFilename());
    const csvPath = join(artefacts, 'street1.csv');
    await csv.saveAs(csvPath);
    const text = readFileSync(csvPath, 'utf8');
    expect(text.includes('"North, kerb"'), 'the area with its comma is not quoted');
    const [header, ...rows] = parseCsv(text);
    expect(header.slice(0, 4).join(',') === 'test,job,area,interval', `header ${header.slice(0, 6)}`);
    const col = (name) => header.indexOf(name);
    // About 2.5 s of recording at 10 intervals a second.
    expect(rows.length >= 15 && rows.length <= 60, `${rows.length} intervals`);
    for (const r of rows) {
      expect(r.length === header.length, `a row of ${r.length} fields: ${r.slice(0, 4)}`);
      expect(r[col('job')] === 'Bridge Rd' && r[col('area')] === 'North, kerb', `job ${r[1]}, area ${r[2]}`);
      expect(r[col('interval')] !== '' && Number(r[col('test')]) === Number(rows[0][col('test')]), `test ${r[0]}`);
    }
    expect(rows.every((r, i) => Number(r[col('interval')]) === i + 1), 'intervals not numbered 1, 2, ...');
    // The street, not the calibrator: levels of a street, changing.
    const laf = rows.map((r) => Number(r[col('LAF')]));
    expect(laf.every((v) => v > 40 && v < 100), `LAF ${laf.slice(0, 5)}`);
    expect(Math.max(...laf) - Math.min(...laf) > 0.5, `LAF hardly changes: ${laf.slice(0, 5)}`);
    const laeq = Number(rows[rows.length - 1][col('LAeq')]);
    expect(laeq > 50 && laeq < 90 && Math.abs(laeq - 94) > 5, `LAeq ${laeq}`);
  });

  await browser.close();
  browser = null;

  await checkSigtermEnds(check, meter, STOP_MS);
} catch (e) {
  checks.fail('the test could not go on', e);
} finally {
  if (browser) await browser.close().catch(() => {});
  if (meter && !meter.exit) await meter.stop(STOP_MS);
  if (figures.length) writeFileSync(join(artefacts, 'figures.txt'), figures.join('\n') + '\n');
  rmSync(root, { recursive: true, force: true });
}

checks.finish();
