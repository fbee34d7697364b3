// The real meter's four dosimeters in Chromium: the page's Dosimeters
// panel shows them, a choice made there is kept in dosimeters.txt and comes
// back after a restart, and a test's figures in the page are those that
// tvkdump --exposure recomputes from the data file's intervals.
//
//   node meter-dosimeters.e2e.mjs --tvk7 PATH --tvkdump PATH [--artefacts DIR]
// Exit codes: 0 all passed, 1 a check failed or a tool is missing.
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { begin, expect, launch } from './browser-test.mjs';
import { run, sleep, startMeter, tap } from './meter-harness.mjs';

const START_MS = 30000, WAIT_MS = 10000, STOP_MS = 8000;
const START_STOP = [431, 529];

const { paths, artefacts, chromium, checks, check } = await begin('meter-dosimeters.e2e.mjs', [['tvk7', 'tvk7'], ['tvkdump', 'tvkdump']], 'dosimeter-artefacts');
const tvk7Path = paths.tvk7, tvkdumpPath = paths.tvkdump;
const root = mkdtempSync(join(tmpdir(), 'tvk-meter-dosimeters-'));
const programDir = join(root, 'Program Files', 'TVK-7');
const dataFile = join(programDir, 'tempdata.tvk');
const args = (listen) => ['--ui', 'web', '--listen', listen, '--root', root, '--jacket', 'calibrator:94',
  '--pace', 'realtime'];

async function openPage(browser, url) {
  const page = await (await browser.newContext({ viewport: { width: 1280, height: 1000 } })).newPage();
  page.on('pageerror', (e) => console.log(`# page error: ${e.message}`));
  await page.goto(url);
  await page.waitForFunction(() => Number(document.body.dataset.frame || 0) > 0, null, { timeout: WAIT_MS });
  await page.waitForFunction(() => document.querySelector('#dosimeter-table td')?.textContent !== '\u2013',
    null, { timeout: WAIT_MS });
  return page;
}
// The four cells of the row labelled `label`.
const cells = (page, label) => page.$$eval('#dosimeter-table tbody tr', (trs, want) => {
  const tr = trs.find((r) => r.querySelector('th').textContent === want);
  return tr ? [...tr.querySelectorAll('td')].map((td) => td.textContent) : [];
}, label);

let meter = null, browser = null;
try {
  let url;
  ({ meter, url } = await startMeter(tvk7Path, args, START_MS));
  browser = await launch(chromium);
  let page = await openPage(browser, url);

  await check('the panel shows four dosimeters: the Dose screen\'s, OSHA PEL, NIOSH and ISO/EU', async () => {
    const rules = await cells(page, 'Rule');
    expect(JSON.stringify(rules) === JSON.stringify(['Dose screen', 'OSHA PEL', 'NIOSH', 'ISO/EU']),
      `rules ${JSON.stringify(rules)}`);
  });

  await check('a choice is kept in dosimeters.txt and counts before the first interval', async () => {
    await page.selectOption('#dosimeter-2', 'acgih');
    await page.fill('#dosimeter-keys-2', '');
    await page.selectOption('#dosimeter-4', 'custom');
    await page.fill('#dosimeter-keys-4', 'criterion=90,exchange=5,weighting=fast');
    await page.click('#apply-dosimeters');
    await page.waitForFunction(() => document.getElementById('dosimeter-message').textContent === 'Chosen and kept.',
      null, { timeout: WAIT_MS });
    const kept = readFileSync(join(programDir, 'dosimeters.txt'), 'utf8').split('\n');
    expect(kept[1].startsWith('acgih:') && kept[3].startsWith('custom:criterion=90,') &&
      kept[3].includes('exchange=5,weighting=fast'), `dosimeters.txt ${JSON.stringify(kept)}`);
    await page.waitForFunction(() => document.querySelector('#dosimeter-table tbody tr td:nth-child(3)')
      .textContent === 'ACGIH', null, { timeout: WAIT_MS });
  });

  let shown;
  await check('a test at 94 dB gives every dosimeter a dose, and the page shows it', async () => {
    await sleep(2500);
    await tap(page, ...START_STOP);
    await sleep(3000);
    await tap(page, ...START_STOP);
    await sleep(1500);
    shown = (await page.evaluate(async () => (await (await fetch('/api/state')).json()).dosimeters));
    expect(shown.length === 4, `${shown.length} dosimeters`);
    for (const d of shown) expect(d.dose > 0 && d.duration_h > 0, `${d.name}: dose ${d.dose}`);
    await page.waitForFunction(() => {
      const tr = [...document.querySelectorAll('#dosimeter-table tbody tr')]
        .find((r) => r.querySelector('th').textContent === 'Dose (%)');
      return tr && [...tr.querySelectorAll('td')].every((td) => Number(td.textContent) > 0);
    }, null, { timeout: WAIT_MS });
    await page.screenshot({ path: join(artefacts, 'dosimeters.png'), fullPage: true });
  });

  await browser.close();
  browser = null;
  await check('SIGTERM ends the meter', async () => {
    const e = await meter.stop(STOP_MS);
    expect(e.code === 0, `tvk7 ended with ${e.signal ? 'signal ' + e.signal : 'exit ' + e.code}`);
  });

  await check('tvkdump --exposure over the data file gives the page\'s figures', async () => {
    const dump = JSON.parse(await run(tvkdumpPath, ['--exposure', dataFile, '--json', '--dosimeters',
      join(programDir, 'dosimeters.txt')]));
    expect(dump.tests.length === 1, `${dump.tests.length} tests`);
    const again = dump.tests[0].dosimeters;
    for (let i = 0; i < 4; i++) {
      expect(again[i].name === shown[i].name, `dosimeter ${i + 1}: ${again[i].name} for ${shown[i].name}`);
      for (const key of ['Lavg', 'TWA'])
        expect(Math.abs(again[i][key] - shown[i][key]) < 0.01, `${shown[i].name} ${key}: ${again[i][key]} for ${shown[i][key]}`);
      expect(Math.abs(again[i].dose - shown[i].dose) <= shown[i].dose * 1e-6, `${shown[i].name} dose`);
    }
  });

  await check('after a restart the panel shows the kept choice', async () => {
    ({ meter, url } = await startMeter(tvk7Path, args, START_MS));
    browser = await launch(chromium);
    page = await openPage(browser, url);
    const rules = await cells(page, 'Rule');
    expect(JSON.stringify(rules) === JSON.stringify(['Dose screen', 'ACGIH', 'NIOSH', 'Custom']),
      `rules ${JSON.stringify(rules)}`);
    expect(await page.inputValue('#dosimeter-4') === 'custom', 'the chooser of dosimeter 4');
    expect((await page.inputValue('#dosimeter-keys-4')).startsWith('criterion=90,'), 'the keys of dosimeter 4');
  });
} catch (e) {
  checks.fail('the test could not go on', e);
} finally {
  if (browser) await browser.close().catch(() => {});
  if (meter && !meter.exit) await meter.stop(STOP_MS);
  rmSync(root, { recursive: true, force: true });
}

checks.finish();
