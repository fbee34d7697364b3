// The history panel's draw time: from its request for the reduced history
// to the drawn chart, in Chromium against the real meter, for a day (864 000
// intervals) and a week (6 048 000) of a measurement file of known levels.
// The first draw of a file includes the meter's reading of it; the others
// (Reset zoom, asking for the whole test again) are timed RUNS times.
//
//   make bench-page, or
//   node bench/history-panel.mjs --tvk7 build/release/host/tvk7 \
//     --daylong build/release/tests/e2e/tvk7-daylong [--runs 10]
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { arg, launch, requireChromium } from '../tests/e2e/browser-test.mjs';
import { run, startMeter, until } from '../tests/e2e/meter-harness.mjs';

const tvk7 = arg('--tvk7'), daylong = arg('--daylong'), runs = Number(arg('--runs') || 10);
if (!tvk7 || !daylong || !(runs > 0)) {
  console.error('usage: node bench/history-panel.mjs --tvk7 PATH --daylong PATH [--runs N]');
  process.exit(2);
}
const chromium = await requireChromium();
const root = mkdtempSync(join(tmpdir(), 'tvk-history-bench-'));
const folder = join(root, 'My Documents');
mkdirSync(folder);
const files = [['day', 24], ['week', 168]];
for (const [name, hours] of files) await run(daylong, [join(folder, name + '.tvk'), '--hours', String(hours)], 300000);

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
let meter = null, browser = null, failed = false;
try {
  let url;
  ({ meter, url } = await startMeter(tvk7, (listen) => ['--ui', 'web', '--listen', listen, '--root', root,
    '--jacket', 'silence'], 30000));
  browser = await launch(chromium);
  const page = await browser.newPage({ viewport: { width: 1400, height: 1000 } });
  await page.goto(url);
  const draws = async () => Number(await page.evaluate(() => document.getElementById('history-chart').dataset.draws || 0));
  const drawn = async (before) => {
    await until('the chart', async () => (await draws()) > before, 120000);
    return page.evaluate(() => {
      const c = document.getElementById('history-chart');
      return { ms: Number(c.dataset.drawMs), columns: Number(c.dataset.columns) };
    });
  };
  await page.click('#refresh-files');
  for (const [name, hours] of files) {
    const row = page.locator('#files tbody tr', { hasText: name + '.tvk' });
    await row.waitFor({ timeout: 20000 });
    let before = await draws();
    await row.locator('button.history').click();
    const first = await drawn(before);
    const times = [];
    for (let i = 0; i < runs; i++) {
      before = await draws();
      // Reset zoom asks for the whole test again.
      await page.evaluate(() => window.tvkHistory.load());
      times.push((await drawn(before)).ms);
    }
    console.log(`history panel, ${name} (${hours} h, ${hours * 36000} intervals) in ${first.columns} columns: ` +
      `first draw ${first.ms.toFixed(0)} ms; then median ${median(times).toFixed(1)} ms, ` +
      `min ${Math.min(...times).toFixed(1)}, max ${Math.max(...times).toFixed(1)} (${runs} draws)`);
  }
} catch (e) {
  console.error(`history-panel bench failed: ${e.stack || e}`);
  failed = true;
} finally {
  if (browser) await browser.close().catch(() => {});
  if (meter) await meter.stop(8000);
  rmSync(root, { recursive: true, force: true });
}
process.exit(failed ? 1 : 0);
