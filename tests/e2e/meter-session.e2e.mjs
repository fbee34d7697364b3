// A test of the real meter run from Chromium, as a user runs one: tvk7
// --ui web with the 94 dB calibrator in real time; taps on the page's
// screen start a test, set the markers pictured 3 and 10 and stop it; the
// Start/Stop label and the elapsed time change on the canvas; SIGTERM ends
// the program as Exit does; tvkdump then finds in the data file one
// start-of-test item, the intervals oldest first and the two markers in
// order. Screenshots are kept in --artefacts.
//
//   node meter-session.e2e.mjs --tvk7 PATH --tvkdump PATH [--artefacts DIR]
// Exit codes: 0 all passed, 1 a check failed or a tool is missing.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { begin, expect, launch } from './browser-test.mjs';
import { checkSigtermEnds, installCanvasProbe, run, sleep, startMeter, tap } from './meter-harness.mjs';

const START_MS = 30000, WAIT_MS = 10000, STOP_MS = 8000;

// Screen coordinates (the view's client area starts 52 pixels down).
const START_STOP = [431, 529];
const MARKER_3 = [141, 331], MARKER_10 = [396, 331];
const START_STOP_LABEL = [401, 519, 58, 20];
const ELAPSED = [385, 564, 90, 21];

const { paths, artefacts, chromium, checks, check } = await begin('meter-session.e2e.mjs', [['tvk7', 'tvk7'], ['tvkdump', 'tvkdump']], 'session-artefacts');
const tvk7Path = paths.tvk7, tvkdumpPath = paths.tvkdump;
const crop = (page, r) => page.evaluate((a) => window.__crop(...a), r);
async function waitForChange(page, r, from, what) {
  await page.waitForFunction(([a, before]) => window.__crop(...a) !== before, [r, from],
    { timeout: WAIT_MS, polling: 20 }).catch(() => { throw new Error(`timed out waiting for ${what}`); });
}

const root = mkdtempSync(join(tmpdir(), 'tvk-meter-session-'));
const dataFile = join(root, 'Program Files', 'TVK-7', 'tempdata.tvk');
let meter = null, browser = null;
try {
  let url;
  ({ meter, url } = await startMeter(tvk7Path, (listen) => ['--ui', 'web', '--listen', listen, '--root', root,
    '--jacket', 'calibrator:94', '--pace', 'realtime'], START_MS));
  browser = await launch(chromium);
  const page = await (await browser.newContext({ viewport: { width: 1280, height: 900 } })).newPage();
  page.on('pageerror', (e) => console.log(`# page error: ${e.message}`));
  await page.goto(url);
  await page.waitForFunction(() => Number(document.body.dataset.frame || 0) > 0, null, { timeout: WAIT_MS });
  await installCanvasProbe(page);

  let stopped, elapsedAtStop;
  await check('a tap on the Start box starts a test: the label and the elapsed time change', async () => {
    // Past the jacket's priming, so that the meter measures.
    await sleep(2500);
    const startLabel = await crop(page, START_STOP_LABEL);
    const elapsed = await crop(page, ELAPSED);
    await tap(page, ...START_STOP);
    await waitForChange(page, START_STOP_LABEL, startLabel, 'the label to read Stop');
    await waitForChange(page, ELAPSED, elapsed, 'the elapsed time to run');
    stopped = startLabel;
    await page.screenshot({ path: join(artefacts, 'running.png') });
  });

  await check('two markers and a tap on the box again stop the test', async () => {
    await sleep(600);
    await tap(page, ...MARKER_3);
    await sleep(400);
    await tap(page, ...MARKER_10);
    await sleep(600);
    await tap(page, ...START_STOP);
    await page.waitForFunction(([a, want]) => window.__crop(...a) === want, [START_STOP_LABEL, stopped],
      { timeout: WAIT_MS, polling: 20 }).catch(() => { throw new Error('timed out waiting for the label to read Start'); });
    // Stopped: the elapsed time stands still.
    elapsedAtStop = await crop(page, ELAPSED);
    await sleep(600);
    expect(await crop(page, ELAPSED) === elapsedAtStop, 'the elapsed time still runs after Stop');
    await page.screenshot({ path: join(artefacts, 'stopped.png') });
  });

  await browser.close();
  browser = null;

  await checkSigtermEnds(check, meter, STOP_MS);

  await check('tvkdump finds one test, its intervals oldest first and the markers 3 and 0 in order', async () => {
    const dump = JSON.parse(await run(tvkdumpPath, ['--json', dataFile]));
    expect(dump.markers.length === 0, `${dump.markers.length} markers before the start`);
    expect(dump.tests.length === 1, `${dump.tests.length} start-of-test items`);
    const [test] = dump.tests;
    expect(test.number === 1 && test.job === 'Untitled Job', `test ${test.number}, job ${test.job}`);
    const n = test.intervals.length;
    // About two seconds at 10 intervals a second.
    expect(n >= 10 && n <= 60, `${n} intervals`);
    for (let i = 1; i < n; i++)
      expect(test.intervals[i].exposure > test.intervals[i - 1].exposure, `interval ${i} is not after ${i - 1}`);
    expect(Math.abs(test.intervals[n - 1].levelA.F - 94) < 0.2, `LAF ${test.intervals[n - 1].levelA.F}`);
    const markers = test.markers.map((m) => m.number);
    expect(JSON.stringify(markers) === '[3,0]', `markers ${JSON.stringify(markers)}`);
    expect(test.markers[0].afterIntervals > 0 && test.markers[0].afterIntervals <= test.markers[1].afterIntervals &&
      test.markers[1].afterIntervals <= n, `marker positions ${JSON.stringify(test.markers)}`);
  });
} catch (e) {
  checks.fail('the test could not go on', e);
} finally {
  if (browser) await browser.close().catch(() => {});
  if (meter && !meter.exit) await meter.stop(STOP_MS);
  rmSync(root, { recursive: true, force: true });
}

checks.finish();
