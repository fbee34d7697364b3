// The page on a phone with the real meter: tvk7 --ui web on the 94 dB
// calibrator in a 390 x 844 touch viewport. Whenever an edit field of the
// meter has the focus the page's own text field has it, visible: the job
// and the area are typed into the Job / Area dialog and a name into Save
// As through it alone. A test with the markers 3 and 10 is taken by touch;
// the saved file's CSV from the files panel has them in its marker column,
// where tvkdump's listing has them. The sizes of the big readout and the
// device screen at six viewports are printed as figures.
//
//   node page-phone.e2e.mjs --tvk7 PATH --tvkdump PATH [--artefacts DIR]
// Exit codes: 0 all passed, 1 a check failed or a tool is missing.
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { begin, expect, launch } from './browser-test.mjs';
import { checkSigtermEnds, pagePoint, parseCsv, run, sleep, startMeter, until } from './meter-harness.mjs';

const START_MS = 30000, WAIT_MS = 10000, STOP_MS = 8000;

// Screen coordinates (the client area starts 52 pixels down).
const MENU_FILE = [28, 614], SAVE_AS_ITEM = [62, 520], MENU_JOB_AREA = [244, 614], AREA_FIELD = [240, 201];
const START_STOP = [431, 529], MARKER_3 = [141, 331], MARKER_10 = [396, 331];

const { paths, artefacts, chromium, checks, check } = await begin('page-phone.e2e.mjs', [['tvk7', 'tvk7'], ['tvkdump', 'tvkdump']], 'page-phone-artefacts');
const tvk7Path = paths.tvk7, tvkdumpPath = paths.tvkdump;
const figures = [];
const figure = (line) => { console.log(`# figure: ${line}`); figures.push(line); };


// The markers tvkdump lists after each interval row of a test, in order.
function markersFromListing(listing) {
  const after = [];
  for (const line of listing.split('\n')) {
    const m = /^  marker (\d+)$/.exec(line);
    if (/ intervals \(/.test(line)) continue;  // a test's count, after its intervals
    if (m && after.length) after[after.length - 1].push(m[1]);
    else if (/^ +\d+ /.test(line)) after.push([]);
  }
  return after.map((a) => a.join(' '));
}

const root = mkdtempSync(join(tmpdir(), 'tvk-page-phone-'));
mkdirSync(join(root, 'My Documents'));
const saved = join(root, 'My Documents', 'phone1.tvk');

let meter = null, browser = null;
try {
  let url;
  ({ meter, url } = await startMeter(tvk7Path, (listen) => ['--ui', 'web', '--listen', listen, '--root', root,
    '--jacket', 'calibrator:94', '--pace', 'realtime'], START_MS));
  const state = async () => (await fetch(new URL('/api/state', url))).json();

  browser = await launch(chromium);
  const context = await browser.newContext({
    viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true, acceptDownloads: true,
  });
  const page = await context.newPage();
  page.on('pageerror', (e) => console.log(`# page error: ${e.message}`));
  await page.goto(url);
  await page.waitForFunction(() => Number(document.body.dataset.frame || 0) > 0, null, { timeout: WAIT_MS });
  const touch = async (x, y) => {
    const { px, py } = await pagePoint(page, x, y);
    await page.touchscreen.tap(px, py);
  };
  // The page's field has the focus, on screen, while the meter's edit field has it.
  const typingField = async (what) => {
    await page.waitForFunction(() => document.body.dataset.typing === 'edit' && document.activeElement.id === 'sip',
      null, { timeout: WAIT_MS }).catch(() => { throw new Error(`the page's field did not take the focus for ${what}`); });
    const box = await page.locator('#sip').boundingBox();
    expect(box && box.width > 100 && box.height >= 20 && box.x >= 0 && box.x + box.width <= 390,
      `the field is not on screen: ${JSON.stringify(box)}`);
    expect(await page.getAttribute('#sip', 'tabindex') === '0', 'the field is out of the tab order while it is up');
  };

  await check('the text field is hidden and out of the tab order while nothing is edited', async () => {
    await sleep(2500);  // past the jacket's priming
    expect(await page.evaluate(() => document.body.dataset.typing) === 'none', 'typing before any edit field');
    expect(await page.getAttribute('#sip', 'tabindex') === '-1', 'the hidden field can be tabbed to');
    expect(await page.getAttribute('#sip', 'aria-hidden') === 'true', 'the hidden field is read out');
  });

  await check('Job / Area by touch: the page\'s field takes the job and the area, Enter closes the dialog', async () => {
    const before = (await state()).test;
    await touch(...MENU_JOB_AREA);
    await typingField('the job');
    // The job's text is selected: typing replaces it.
    await page.keyboard.type('Bridge Rd');
    await touch(...AREA_FIELD);
    await typingField('the area');
    await page.keyboard.press('End');
    for (let i = 0; i < 20; i++) await page.keyboard.press('Backspace');
    await page.keyboard.type('North, kerb');
    await sleep(300);
    await page.screenshot({ path: join(artefacts, 'phone-job-area.png') });
    await page.keyboard.press('Enter');
    await until('the Job / Area OK to begin a new test', async () => (await state()).test === before + 1);
    await page.waitForFunction(() => document.body.dataset.typing === 'none' && document.activeElement.id !== 'sip',
      null, { timeout: WAIT_MS });
  });

  await check('a test by touch with the markers 3 and 10', async () => {
    await touch(...START_STOP);
    await until('the test to run', async () => (await state()).running === true);
    await sleep(800);
    await touch(...MARKER_3);
    await sleep(600);
    await touch(...MARKER_10);
    await sleep(600);
    await touch(...START_STOP);
    await until('the test to stop', async () => (await state()).running === false);
  });

  await check('Save As by touch: the name typed through the page\'s field', async () => {
    await touch(...MENU_FILE);
    await sleep(300);
    await touch(...SAVE_AS_ITEM);
    await typingField('the file name');
    await page.screenshot({ path: join(artefacts, 'phone-save-as.png') });
    await page.keyboard.type('phone1');
    await page.keyboard.press('Enter');
    await until('the measurement file', async () => existsSync(saved));
  });

  let csvRows;
  await check('the CSV from the files panel has the markers where tvkdump\'s listing has them', async () => {
    await page.click('#refresh-files');
    const row = page.locator('#files tbody tr', { hasText: 'phone1.tvk' });
    await row.waitFor({ timeout: WAIT_MS });
    const link = row.locator('a[data-format="csv"]');
    expect(await link.getAttribute('aria-label') === 'Download phone1.csv', await link.getAttribute('aria-label'));
    const [download] = await Promise.all([page.waitForEvent('download', { timeout: WAIT_MS }), link.click()]);
    const csvPath = join(artefacts, 'phone1.csv');
    await download.saveAs(csvPath);
    const [header, ...rows] = parseCsv(readFileSync(csvPath, 'utf8'));
    csvRows = rows;
    expect(header[header.length - 1] === 'marker', `the last column is ${header[header.length - 1]}`);
    const col = (name) => header.indexOf(name);
    expect(rows.every((r) => r[col('job')] === 'Bridge Rd' && r[col('area')] === 'North, kerb'),
      `job ${rows[0][col('job')]}, area ${rows[0][col('area')]}`);
    const fromCsv = rows.map((r) => r[col('marker')]);
    const fromListing = markersFromListing(await run(tvkdumpPath, [saved]));
    expect(JSON.stringify(fromCsv) === JSON.stringify(fromListing),
      `CSV ${JSON.stringify(fromCsv.filter(Boolean))} against the listing ${JSON.stringify(fromListing.filter(Boolean))}`);
    expect(JSON.stringify(fromCsv.filter(Boolean).join(' ').split(' ')) === '["3","0"]',
      `markers ${JSON.stringify(fromCsv.filter(Boolean))}`);
  });

  await check('tvkdump --csv gives the same marker column', async () => {
    const [, ...rows] = parseCsv(await run(tvkdumpPath, ['--csv', saved]));
    expect(rows.length === csvRows.length, `${rows.length} rows against ${csvRows.length}`);
    expect(rows.every((r, i) => r[r.length - 1] === csvRows[i][csvRows[i].length - 1]), 'the marker columns differ');
  });
  await context.close();

  // ---- The big readout and the screen at each size. Pinch-zoom is the
  // browser's: the viewport allows it and the screen lets two fingers zoom.
  const sizes = [
    { name: '1280x900', viewport: { width: 1280, height: 900 }, dpr: 1 },
    { name: '1920x1080', viewport: { width: 1920, height: 1080 }, dpr: 1 },
    { name: '390x844 DPR 2', viewport: { width: 390, height: 844 }, dpr: 2, mobile: true },
    { name: '390x844 DPR 3', viewport: { width: 390, height: 844 }, dpr: 3, mobile: true },
    { name: '844x390', viewport: { width: 844, height: 390 }, dpr: 3, mobile: true },
    { name: '820x1180', viewport: { width: 820, height: 1180 }, dpr: 2, mobile: true },
  ];
  for (const s of sizes) {
    const c = await browser.newContext({ viewport: s.viewport, deviceScaleFactor: s.dpr, isMobile: !!s.mobile,
      hasTouch: !!s.mobile });
    const p = await c.newPage();
    await p.goto(url);
    await p.waitForFunction(() => Number(document.body.dataset.frame || 0) > 0, null, { timeout: WAIT_MS });
    await p.waitForFunction(() => /\d/.test(document.getElementById('r-level').textContent), null, { timeout: WAIT_MS });
    await sleep(300);
    const m = await p.evaluate(() => {
      const box = (id) => { const r = document.getElementById(id).getBoundingClientRect(); return { x: r.x, y: r.y, w: r.width, h: r.height }; };
      return {
        screen: box('screen'), readout: box('readout'), level: box('r-level'), laeq: box('r-laeq'),
        levelFont: parseFloat(getComputedStyle(document.getElementById('r-level')).fontSize),
        laeqFont: parseFloat(getComputedStyle(document.getElementById('r-laeq')).fontSize),
        scrollH: document.scrollingElement.scrollHeight, mode: document.getElementById('layout').dataset.mode,
        touchAction: getComputedStyle(document.getElementById('screen')).touchAction,
        viewportMeta: document.querySelector('meta[name=viewport]').content,
      };
    });
    const px = (b) => `${Math.round(b.w)}x${Math.round(b.h)}`;
    figure(`${s.name}: screen ${px(m.screen)} CSS px, readout ${px(m.readout)} (LAF ${m.levelFont} px text, ` +
      `${px(m.level)}; LAeq ${m.laeqFont} px), layout ${m.mode}`);
    await p.screenshot({ path: join(artefacts, `readout-${s.name.replace(/ /g, '-')}.png`) });
    await check(`${s.name}: the readout is large and the screen fills its place`, async () => {
      expect(m.levelFont >= 72, `LAF text ${m.levelFont} px`);
      expect(m.laeqFont >= 40, `LAeq text ${m.laeqFont} px`);
      // Beside the screen on a wide window, above it on a narrow one.
      const besides = m.readout.x >= m.screen.x + m.screen.w, over = m.readout.y + m.readout.h <= m.screen.y;
      expect(s.viewport.width > s.viewport.height ? besides : over, `readout ${JSON.stringify(m.readout)}`);
      expect(m.touchAction.includes('pinch-zoom'), `touch-action ${m.touchAction}`);
      expect(!/user-scalable\s*=\s*(no|0)|maximum-scale/.test(m.viewportMeta), m.viewportMeta);
      if (s.name === '844x390') {
        expect(m.screen.h >= 0.95 * 390 && m.scrollH <= 390, `screen ${px(m.screen)}, page ${m.scrollH} px high`);
        expect(await p.locator('#panels').isHidden(), 'the panels take room beside the screen');
        await p.click('#show-panels');
        expect(await p.locator('#panels').isVisible(), 'the button does not bring the panels');
        await p.screenshot({ path: join(artefacts, 'readout-844x390-panels.png') });
      }
    });
    await c.close();
  }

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
