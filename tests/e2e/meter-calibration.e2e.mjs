// The calibration panel with the real meter in Chromium: JX7M calibrated in
// the Select Input dialog on the 94 dB calibrator (the constants file has it
// 2.9 dB off), a check before the tests, a test, a check after it on a
// calibrator that has drifted 0.6 dB, Save As; then the record in the panel
// (per input, the constant drawn over time), the sidecar beside the saved
// measurement with both checks and the drift marked, and checks refused: a
// level no calibrator gives, and an unsteady reading (the street).
//
//   node meter-calibration.e2e.mjs --tvk7 PATH --tvkdump PATH [--artefacts DIR]
// Exit codes: 0 all passed, 1 a check failed or a tool is missing.
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { begin, expect, launch } from './browser-test.mjs';
import { checkSigtermEnds, installCanvasProbe, run, sleep, startMeter, tap, until } from './meter-harness.mjs';

const START_MS = 30000, WAIT_MS = 10000, STOP_MS = 8000, SETTLE_MS = 2000;
const MENU_CALIBRATE = [123, 614], MENU_FILE = [28, 614], SAVE_AS_ITEM = [62, 520];
const INPUT_JX7M = [124, 120], TOGGLE = [92, 262], OK = [292, 262], CALIBRATE = [400, 348];
const QUESTION_YES = [108, 400];
const START_STOP = [431, 529];
const HEADER_LINE = [0, 94, 480, 2];

const { paths, artefacts, chromium, checks, check } = await begin('meter-calibration.e2e.mjs', [['tvk7', 'tvk7'], ['tvkdump', 'tvkdump']], 'calibration-artefacts');
const tvk7Path = paths.tvk7, tvkdumpPath = paths.tvkdump;

const root = mkdtempSync(join(tmpdir(), 'tvk-meter-calibration-'));
mkdirSync(join(root, 'My Documents'));
writeFileSync(join(root, 'My Documents', 'JX7v1.cfg'), 'Calibrations: 45.0 42.1 42.1 42.1 42.1 42.1 42.1 42.1 42.1\n');
const saved = join(root, 'My Documents', 'checked.tvk');
const sidecar = join(root, 'My Documents', 'checked.json');
const recordFile = join(root, 'Calibration Record.jsonl');

let meter = null, browser = null;
try {
  let url;
  ({ meter, url } = await startMeter(tvk7Path, (listen) => ['--ui', 'web', '--listen', listen, '--root', root,
    '--jacket', 'calibrator:94', '--pace', 'realtime'], START_MS));
  const api = async (path, body) => {
    const r = await fetch(new URL(path, url), body === undefined ? {} : {
      method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) });
    if (!r.ok) throw new Error(`${path}: ${r.status} ${await r.text()}`);
    return r.json();
  };
  const state = () => api('/api/state');
  const setSource = async (source) => {
    await api('/api/jacket', { action: 'source', source });
    await until(`the jacket to play ${source}`, async () => (await state()).jacket.source === source);
    await sleep(SETTLE_MS);
  };

  browser = await launch(chromium);
  const context = await browser.newContext({ viewport: { width: 1280, height: 1400 } });
  const page = await context.newPage();
  page.on('pageerror', (e) => console.log(`# page error: ${e.message}`));
  await page.goto(url);
  await page.waitForFunction(() => Number(document.body.dataset.frame || 0) > 0, null, { timeout: WAIT_MS });
  await installCanvasProbe(page);
  const dialogDrawn = () => page.evaluate((r) => window.__count(...r, 0, 0, 0, 8) > 0.95 * r[2] * r[3], HEADER_LINE);
  const result = () => page.locator('#cal-result').textContent();
  const checkOn = async (button) => {
    const before = await result();
    await page.click(button);
    await until('the check to be answered', async () => (await result()) !== before || null);
    return result();
  };

  await check('the panel shows an empty record and offers the checks', async () => {
    await page.waitForSelector('#calibration-panel #check-before:not([disabled])', { timeout: WAIT_MS });
    const text = await page.locator('#cal-plot').textContent();
    expect(text.includes('No calibration recorded yet'), `plot says ${text}`);
  });

  await check('a calibration in the Select Input dialog is recorded', async () => {
    await tap(page, ...MENU_CALIBRATE);
    await until('the dialog to be drawn', dialogDrawn);
    await tap(page, ...INPUT_JX7M);
    await tap(page, ...TOGGLE);
    await until('the meter to record for the dialog', async () => (await state()).running === true);
    await sleep(SETTLE_MS);
    await tap(page, ...CALIBRATE);
    await sleep(500);
    await tap(page, ...OK);
    await sleep(500);
    await tap(page, ...QUESTION_YES);
    await until('the dialog to close', async () => !(await dialogDrawn()));
    await until('the meter to stop recording', async () => (await state()).running === false);
    const lines = readFileSync(recordFile, 'utf8').trim().split('\n').map((l) => JSON.parse(l));
    expect(lines.length === 1, `${lines.length} lines`);
    const e = lines[0];
    expect(e.kind === 'calibration' && e.input === 0 && e.inputName === 'JX7M' && e.calibrator === 94,
      JSON.stringify(e));
    expect(Math.abs(e.constantBefore - 45.7) < 1e-6 && Math.abs(e.constantAfter - 42.8) <= 0.15, JSON.stringify(e));
    expect(Math.abs(e.reading - 96.9) <= 0.15, `read ${e.reading}`);
  });

  await check('a check before the tests reads the calibrator and keeps the constant', async () => {
    await sleep(SETTLE_MS);
    const text = await checkOn('#check-before');
    expect(/JX7M reads 9[34]\.\d\d dB off the 94\.0 dB calibrator: [+-]0\.\d\d dB/.test(text), text);
    const c = await api('/api/calibration');
    expect(c.record.length === 2 && c.record[1].kind === 'check', JSON.stringify(c.record));
    expect(Math.abs(c.record[1].difference) <= 0.1, `difference ${c.record[1].difference}`);
    expect(c.record[1].constantBefore === c.record[1].constantAfter, 'a check changed the constant');
    expect(c.measurement && c.measurement.checks.before && !c.measurement.checks.after, JSON.stringify(c.measurement));
  });

  await check('checks are refused for a level no calibrator gives and for an unsteady reading', async () => {
    await page.fill('#cal-level', '140');
    let text = await checkOn('#check-only');
    expect(/no calibrator/.test(text), text);
    await page.fill('#cal-level', '94');
    await setSource('scene:street');
    text = await checkOn('#check-only');
    expect(/unsteady/.test(text), text);
    const c = await api('/api/calibration');
    expect(c.record.length === 2, `a refused check was recorded: ${c.record.length}`);
  });

  await check('a test, then a check after it on a calibrator 0.6 dB higher, with a background level', async () => {
    await setSource('calibrator:94');
    await tap(page, ...START_STOP);
    await until('the test to run', async () => (await state()).running === true);
    await sleep(1500);
    await tap(page, ...START_STOP);
    await until('the test to stop', async () => (await state()).running === false);
    await setSource('tone:1000:94.6');
    await page.fill('#cal-background', '38.5');
    const text = await checkOn('#check-after');
    expect(/: \+0\.[5-7]\d dB/.test(text), text);
    await page.click('#refresh-calibration');
    await until('the drift to be shown', async () =>
      /drift \+0\.\d\d dB .*more than 0\.5 dB/.test(await page.locator('#cal-measurement').textContent()));
  });

  await check('Save As keeps both checks and the drift beside the measurement; tvkdump shows them', async () => {
    await tap(page, ...MENU_FILE);
    await sleep(300);
    await tap(page, ...SAVE_AS_ITEM);
    await sleep(500);
    await page.keyboard.type('checked');
    await page.keyboard.press('Enter');
    await until('the measurement file', async () => existsSync(saved));
    await until('the sidecar', async () => existsSync(sidecar));
    await sleep(500);
    await page.screenshot({ path: join(artefacts, 'drift-told.png') });
    await page.keyboard.press('Enter');  // the drift's notice
    const s = JSON.parse(readFileSync(sidecar, 'utf8'));
    expect(s.checks.before.kind === 'check' && s.checks.after.kind === 'check', JSON.stringify(s));
    expect(s.checks.after.background === 38.5 && s.checks.before.background === undefined, JSON.stringify(s));
    expect(Math.abs(s.drift - (s.checks.after.difference - s.checks.before.difference)) < 0.002, JSON.stringify(s));
    expect(s.drift > 0.5 && s.drifted === true, JSON.stringify(s));
    // The data file starts the next measurement without them.
    const c = await api('/api/calibration');
    expect(!c.measurement.checks.before && !c.measurement.checks.after, JSON.stringify(c.measurement));
    const dump = JSON.parse(await run(tvkdumpPath, [saved, '--json']));
    expect(dump.calibratorChecks && dump.calibratorChecks.drifted === true, JSON.stringify(dump.calibratorChecks));
  });

  await check('the panel lists the record for JX7M and draws its constant over time', async () => {
    await page.click('#refresh-calibration');
    await until('the record table', async () => (await page.locator('.cal-table[data-input="0"] tbody tr').count()) === 3);
    const kinds = await page.locator('.cal-table[data-input="0"] tbody tr td:nth-child(2)').allTextContents();
    expect(kinds.join(',') === 'check,check,calibration', kinds.join(','));
    expect(await page.locator('#cal-plot circle.cal-point[data-input="0"]').count() === 3, 'three points on the plot');
    const path = await page.locator('#cal-plot path.cal-line[data-input="0"]').getAttribute('d');
    // The calibration's step from 45.7 down to 42.8, then the two checks.
    const ys = [...path.matchAll(/[ML]([\d.]+) ([\d.]+)/g)].map((m) => Number(m[2]));
    expect(ys.length === 4 && ys[0] < ys[1] && ys[1] === ys[2] && ys[2] === ys[3], path);
    await page.locator('#calibration-panel').screenshot({ path: join(artefacts, 'calibration-panel.png') });
  });

  await browser.close();
  browser = null;

  await checkSigtermEnds(check, meter, STOP_MS);
} catch (e) {
  checks.fail('the test could not go on', e);
} finally {
  if (browser) await browser.close().catch(() => {});
  if (meter && !meter.exit) await meter.stop(STOP_MS);
  rmSync(root, { recursive: true, force: true });
}

checks.finish();
