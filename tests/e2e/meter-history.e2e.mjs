// The whole measurement in the page, with the real meter in Chromium, over
// a day-long measurement file of known levels (tvk7-daylong: hour h at
// LAeq 50 + h dB, LAF from 4.5 dB below to 4.5 dB above, band k of the
// octaves at 40 + h + k dB, markers 3 and 5 at 2 h and 12 h) with its
// sidecar: the test's clock, an event with its clip and an excluded span.
// The history drawn (one column per pixel of the plot, the band's extremes,
// markers, the event and the span over it), a zoom into an hour by a drag,
// the wheel and the pan, the cursor read, a span selected and its
// spectrum, the hourly table, an excluded span marked and removed with the
// kept LAeq worked out by hand, the event's clip played from a blob, the
// triggers form, the report; then the running test followed as it grows.
//
// Figures (printed, never asserted): the history panel's draw time, from
// its request to the drawn chart. bench/history-panel.mjs measures it for
// a day and a week.
//
//   node meter-history.e2e.mjs --tvk7 PATH --daylong PATH [--artefacts DIR]
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { begin, expect, launch } from './browser-test.mjs';
import { checkSigtermEnds, run, sleep, startMeter, until, writeToneWav } from './meter-harness.mjs';

const START_MS = 30000, WAIT_MS = 20000, STOP_MS = 8000;
const HOURS = 24, PER_HOUR = 36000;
// The sidecar's excluded span and event.
const SPAN = { from_s: 3600, to_s: 3660 }, EVENT = { start_s: 50000, duration_s: 30 };

const { paths, artefacts, chromium, checks, check } = await begin('meter-history.e2e.mjs',
  [['tvk7', 'tvk7'], ['daylong', 'tvk7-daylong']], 'history-artefacts');
const figures = [];
const figure = (line) => { console.log(`# figure: ${line}`); figures.push(line); };
const near = (a, b, tol = 0.051) => typeof a === 'number' && Math.abs(a - b) <= tol;

// The LAeq of the day's intervals, with those of the spans left out,
// worked out from the levels the file was made of.
function keptLaeq(spans) {
  let energy = 0, n = 0;
  for (let h = 0; h < HOURS; h++) {
    let count = PER_HOUR;
    for (const s of spans) {
      const from = Math.max(h * 3600, s.from_s), to = Math.min((h + 1) * 3600, s.to_s);
      if (to > from) count -= Math.round((to - from) * 10);
    }
    energy += count * 10 ** ((50 + h) / 10);
    n += count;
  }
  return 10 * Math.log10(energy / n);
}

const root = mkdtempSync(join(tmpdir(), 'tvk-meter-history-'));
const folder = join(root, 'My Documents');
mkdirSync(folder);
await run(paths.daylong, [join(folder, 'day.tvk'), '--hours', String(HOURS)]);
writeToneWav(join(folder, 'day-event001.wav'), { seconds: 2, hz: 1000, amplitude: 0.3 });
writeFileSync(join(folder, 'day.json'), JSON.stringify({
  tests: [{ test: 1, startUnixMs: Date.UTC(2027, 0, 1), utcOffset_s: 0, start: '2027-01-01T00:00:00+00:00' }],
  events: [{ test: 1, number: 1, trigger: 'level', detail: 'LAF above 85.0 dB for 1.0 s', ...EVENT,
    maximum: 91.2, LAeq: 88.0, clip: 'day-event001.wav', clipStart_s: EVENT.start_s - 5, clipSeconds: 2 }],
  excluded: [{ test: 1, ...SPAN, reason: 'the fixture\u2019s span' }],
}));

let meter = null, browser = null;
try {
  let url;
  ({ meter, url } = await startMeter(paths.tvk7, (listen) => ['--ui', 'web', '--listen', listen, '--root', root,
    '--jacket', 'scene:quiet', '--pace', 'realtime'], START_MS));
  browser = await launch(chromium);
  const context = await browser.newContext({ viewport: { width: 1400, height: 1000 }, acceptDownloads: true });
  const page = await context.newPage();
  page.on('pageerror', (e) => console.log(`# page error: ${e.message}`));
  await page.goto(url);
  await page.waitForFunction(() => Number(document.body.dataset.frame || 0) > 0, null, { timeout: WAIT_MS });

  // The chart as uPlot holds it, and where its plot lies on the page.
  const chart = () => page.evaluate(() => {
    const u = document.getElementById('history-chart').uplot;
    const over = u.over.getBoundingClientRect();
    const numbers = (a) => a.filter((v) => v !== null);
    return {
      length: u.data[0].length, lengths: u.data.map((s) => s.length),
      plotWidth: Math.round(u.bbox.width / uPlot.pxRatio), columns: Number(u.root.parentNode.dataset.columns),
      min: Math.min(...numbers(u.data[2])), max: Math.max(...numbers(u.data[1])),
      laeq: numbers(u.data[3]), x: { min: u.scales.x.min, max: u.scales.x.max },
      draws: Number(u.root.parentNode.dataset.draws || 0), drawMs: Number(u.root.parentNode.dataset.drawMs),
      over: { x: over.x, y: over.y, w: over.width, h: over.height },
    };
  });
  const draws = async () => Number(await page.evaluate(() => document.getElementById('history-chart').dataset.draws || 0));
  const redrawn = async (before, what) => until(what, async () => (await draws()) > before, WAIT_MS);
  // Page x of a time on the plot.
  const xOf = (c, t) => c.over.x + (t - c.x.min) / (c.x.max - c.x.min) * c.over.w;
  // What the chart's canvas holds between two times, in the rows of the
  // whole day's plot above 78.5 dB (its scale ends at 80 dB, the levels at
  // 77.5): how many pixels are near a colour and opacity, of how many.
  const pixels = (t0, t1, rgb, alpha) => page.evaluate(([t0, t1, rgb, alpha]) => {
    const u = document.getElementById('history-chart').uplot;
    const x0 = Math.floor(u.valToPos(t0, 'x', true)), x1 = Math.max(x0 + 1, Math.floor(u.valToPos(t1, 'x', true)));
    const y0 = Math.ceil(u.valToPos(80, 'y', true)) + 2, y1 = Math.floor(u.valToPos(78.5, 'y', true));
    const d = u.ctx.getImageData(x0, y0, x1 - x0, Math.max(1, y1 - y0)).data;
    let n = 0;
    for (let i = 0; i < d.length; i += 4)
      if (Math.abs(d[i] - rgb[0]) < 12 && Math.abs(d[i + 1] - rgb[1]) < 12 && Math.abs(d[i + 2] - rgb[2]) < 12 &&
          Math.abs(d[i + 3] - alpha) < 12) n++;
    return { n, of: d.length / 4 };
  }, [t0, t1, rgb, alpha]);

  await check('the files panel shows the day-long file; its History draws one column per pixel of the plot', async () => {
    await page.click('#refresh-files');
    const row = page.locator('#files tbody tr', { hasText: 'day.tvk' });
    await row.waitFor({ timeout: WAIT_MS });
    const t0 = Date.now();
    await row.locator('button.history').click();
    // The first draw of the file, whatever the running test's drew before it
    // (it includes the meter's reading of the file) ...
    await until('the history of day.tvk', () => page.evaluate(() =>
      document.getElementById('history-chart').dataset.path === '\\My Documents\\day.tvk'), WAIT_MS);
    const first = await chart();
    // ... and the one after the panel has taken its width, if it changed meanwhile.
    const c = await until('a draw at the plot’s width', async () => {
      const now = await chart();
      return now.columns === now.plotWidth ? now : null;
    }, WAIT_MS);
    figure(`history panel, 24 h (864000 intervals) in ${first.length} columns: ${first.drawMs.toFixed(0)} ms from the ` +
      `request to the drawn chart, the file read by the meter first (${Date.now() - t0} ms from the click to a ` +
      `draw at the plot's width)` + (c.draws > first.draws ? `; drawn again at its width in ${c.drawMs.toFixed(0)} ms` : ''));
    await page.locator('#history-panel').screenshot({ path: join(artefacts, 'history-24h.png') });
    expect(c.length === c.plotWidth && c.columns === c.plotWidth, `${c.length} points, plot ${c.plotWidth} px`);
    expect(c.lengths.every((n) => n === c.length), `series of ${c.lengths}`);
    expect(near(c.min, 45.5) && near(c.max, 77.5), `LAF drawn from ${c.min} to ${c.max}`);
    expect(near(c.laeq[0], 50) && near(c.laeq[c.laeq.length - 1], 73), `LAeq ${c.laeq[0]} ... ${c.laeq.at(-1)}`);
    expect(c.laeq.every((v) => v >= 49.95 && v <= 73.05), 'an LAeq outside the day\u2019s levels');
    expect(near(c.x.min, 0, 1e-6) && near(c.x.max, 86400, 1e-6), `x from ${c.x.min} to ${c.x.max}`);
    const text = await page.textContent('#history-range');
    expect(/2 markers, 1 events, 1 excluded spans/.test(text), text);
  });

  await check('markers and the event are drawn over the history at their times', async () => {
    // Marker lines (#8250df) at 2 h and 12 h; the event's strip (#bf8700) at its start.
    for (const t of [7200, 43200]) {
      const p = await pixels(t - 300, t + 300, [0x82, 0x50, 0xdf], 255);
      expect(p.n >= 4, `marker at ${t} s: ${p.n} of ${p.of} pixels`);
    }
    const e = await pixels(EVENT.start_s - 300, EVENT.start_s + 300, [0xbf, 0x87, 0x00], 255);
    expect(e.n >= 4, `event strip: ${e.n} of ${e.of} pixels`);
    const none = await pixels(30000, 31000, [0x82, 0x50, 0xdf], 255);
    expect(none.n === 0, `a marker drawn where there is none: ${none.n}`);
  });

  await check('a drag zooms into an hour; the cursor reads the hour\u2019s levels and the interval under it', async () => {
    const c = await chart();
    const before = await draws();
    const y = c.over.y + c.over.h / 2;
    // Inside hour 10 by more than a pixel of the day (126 s at 687 px).
    await page.mouse.move(xOf(c, 36000 + 300), y);
    await page.mouse.down();
    await page.mouse.move(xOf(c, 37800), y, { steps: 4 });
    await page.mouse.move(xOf(c, 39600 - 300), y, { steps: 4 });
    await page.mouse.up();
    await redrawn(before, 'the zoomed history');
    const z = await chart();
    expect(z.x.min > 36000 && z.x.min < 36600 && z.x.max > 39000 && z.x.max < 39600, `zoomed to ${JSON.stringify(z.x)}`);
    expect(z.length === z.plotWidth, `${z.length} columns for ${z.plotWidth} px`);
    expect(near(z.min, 55.5) && near(z.max, 64.5), `LAF from ${z.min} to ${z.max} in hour 10`);
    expect(z.laeq.every((v) => near(v, 60)), 'the hour\u2019s LAeq is not 60 dB throughout');
    await page.mouse.move(xOf(z, 37800), y);
    const cursor = await until('the cursor\u2019s reading', async () => {
      const t = await page.textContent('#history-cursor');
      return /LAeq/.test(t) ? t : null;
    });
    expect(/^10:(29|30):\d\d\.\d: LAF 55\.5 to 64\.5 dB, LAeq 60\.0 dB$/.test(cursor), cursor);
    const at = await until('the interval under the cursor', async () => {
      const t = await page.textContent('#history-at');
      return /LAeq/.test(t) ? t : null;
    });
    const m = /^The interval at (\d+):(\d\d):(\d\d\.\d): LAF (\d+\.\d) dB, LAeq 60\.0 dB$/.exec(at);
    expect(m, at);
    const t = Number(m[1]) * 3600 + Number(m[2]) * 60 + Number(m[3]);
    const laf = Number(m[4]);
    // Interval i ends at (i + 1)/10 s; its LAF is 60 + (i % 10) - 4.5.
    expect(Math.abs(t - 37800) < 20 && laf >= 55.5 && laf <= 64.5, at);
    await page.locator('#history-panel').screenshot({ path: join(artefacts, 'history-hour.png') });
  });

  await check('the wheel zooms around the cursor and the pan moves on, each asking again', async () => {
    const z = await chart();
    let before = await draws();
    await page.mouse.move(xOf(z, 37800), z.over.y + z.over.h / 2);
    await page.mouse.wheel(0, -120);
    await redrawn(before, 'the history after the wheel');
    const w = await chart();
    expect(w.x.max - w.x.min < 0.9 * (z.x.max - z.x.min), `wheel: ${JSON.stringify(z.x)} -> ${JSON.stringify(w.x)}`);
    expect(w.x.min < 37800 && w.x.max > 37800 && w.length === w.plotWidth, JSON.stringify(w.x));
    before = await draws();
    await page.click('#history-pan-right');
    await redrawn(before, 'the history after the pan');
    const p = await chart();
    const width = w.x.max - w.x.min;
    expect(near(p.x.min - w.x.min, width / 4, 1) && near(p.x.max - p.x.min, width, 1), JSON.stringify(p.x));
  });

  await check('Shift and a drag select a span: its octave spectrum is drawn as bars, the exclusion form takes it', async () => {
    await page.click('#history-reset');
    await until('the whole day again', async () => (await chart()).x.max === 86400);
    // Hour 20 alone: bands 8 kHz..31.5 Hz at 60..68 dB.
    const c = await chart();
    const y = c.over.y + c.over.h / 2;
    await page.keyboard.down('Shift');
    await page.mouse.move(xOf(c, 20 * 3600 + 300), y);
    await page.mouse.down();
    await page.mouse.move(xOf(c, 20 * 3600 + 1800), y, { steps: 4 });
    await page.mouse.move(xOf(c, 21 * 3600 - 300), y, { steps: 4 });
    await page.mouse.up();
    await page.keyboard.up('Shift');
    const bars = await until('the span\u2019s spectrum', async () => {
      const title = await page.textContent('#history-spectrum-title');
      if (!/selected span/.test(title)) return null;
      return page.$$eval('#history-spectrum .spectrum-bar', (r) => r.map((b) => ({ band: b.dataset.band,
        level: Number(b.dataset.level), height: Number(b.getAttribute('height')) })));
    });
    const order = ['31.5', '63', '125', '250', '500', '1000', '2000', '4000', '8000'];
    expect(bars.map((b) => b.band).join() === order.join(), bars.map((b) => b.band).join());
    bars.forEach((b, i) => expect(near(b.level, 68 - i, 0.01), `${b.band} Hz at ${b.level} dB`));
    expect(bars.every((b, i) => i === 0 || b.height < bars[i - 1].height), 'the bars do not fall with frequency');
    expect((await chart()).x.max === 86400, 'the selection zoomed');
    const from = await page.inputValue('#excluded-from'), to = await page.inputValue('#excluded-to');
    expect(/^20:0\d:\d\d\.\d$/.test(from) && /^20:5\d:\d\d\.\d$/.test(to), `form ${from} to ${to}`);
    await page.locator('#history-panel').screenshot({ path: join(artefacts, 'history-span.png') });
  });

  await check('the periodic table of 60 min: 24 rows at the known LAeq, the excluded minute left out of hour 1', async () => {
    await page.selectOption('#periods-length', '60m');
    const rows = await until('24 hourly rows', async () => {
      const r = await page.$$eval('#periods-table tbody tr', (trs) => trs.map((tr) => [...tr.cells].map((c) => c.textContent)));
      return r.length === 24 ? r : null;
    });
    // No answer for another length (the one shown before) comes after it.
    await sleep(1500);
    expect((await page.locator('#periods-table tbody tr').count()) === 24, 'the table changed under the 60 min chosen');
    rows.forEach((r, h) => {
      expect(r[0] === `${h}:00:00` && r[1] === `${h + 1}:00:00`, `row ${h}: ${r.slice(0, 2)}`);
      expect(r[3] === (50 + h).toFixed(1), `hour ${h}: LAeq ${r[3]}`);
      expect(r[2] === (h === 1 ? '0:59:00' : '1:00:00'), `hour ${h} counted ${r[2]}`);
      expect(r[4] === (50 + h + 4.5).toFixed(1) && r[5] === (50 + h - 4.5).toFixed(1), `hour ${h}: ${r[4]}, ${r[5]}`);
    });
    expect(/24 periods; 23:59:00 counted of 24:00:00/.test(await page.textContent('#periods-covered')),
      await page.textContent('#periods-covered'));
    await page.locator('#periods-panel').screenshot({ path: join(artefacts, 'periods-60m.png') });
    // Its CSV, downloaded with the token as the other downloads are.
    const [download] = await Promise.all([page.waitForEvent('download', { timeout: WAIT_MS }), page.click('#periods-csv')]);
    const saved = join(artefacts, 'periods.csv');
    await download.saveAs(saved);
    const lines = readFileSync(saved, 'utf8').trim().split('\n');
    expect(lines.length === 25 && /LAeq/.test(lines[0]), `${lines.length} lines: ${lines[0]}`);
  });

  const figure2 = (which) => page.textContent(`#figures-table tr[data-figure="LAeq"] td.${which}`);
  await check('the figures with and without the spans: the kept LAeq as worked out by hand', async () => {
    await until('the figures', async () => (await figure2('all')) === keptLaeq([]).toFixed(1));
    expect((await figure2('kept')) === keptLaeq([SPAN]).toFixed(1), `kept ${await figure2('kept')}`);
    const max = await page.textContent('#figures-table tr[data-figure="LAFmax"] td.kept');
    expect(max === '77.5', `LAFmax ${max}`);
  });

  await check('a span marked with its reason: listed, drawn, the kept LAeq falls as worked out; Remove takes it back', async () => {
    const hour23 = { from_s: 23 * 3600, to_s: 24 * 3600 };
    await page.fill('#excluded-from', '23:00:00');
    await page.fill('#excluded-to', '24:00:00');
    await page.fill('#excluded-reason', 'rain on the microphone');
    const before = await draws();
    await page.click('#excluded-mark');
    await until('two spans in the list', async () => (await page.locator('#excluded-list tbody tr').count()) === 2);
    const want = keptLaeq([SPAN, hour23]).toFixed(1);
    await until(`the kept LAeq ${want}`, async () => (await figure2('kept')) === want);
    expect((await figure2('all')) === keptLaeq([]).toFixed(1), 'the LAeq of all intervals changed');
    await redrawn(before, 'the history with the new span');
    const shaded = await pixels(23 * 3600 + 600, 24 * 3600 - 600, [87, 96, 106], 77);
    expect(shaded.n > 0.5 * shaded.of, `the span drawn: ${shaded.n} of ${shaded.of} pixels`);
    expect((await page.locator('#excluded-list tbody tr').nth(1).textContent()).includes('rain on the microphone'),
      'the reason is not listed');
    // A span that ends before it starts: the meter's reason in the panel.
    await page.fill('#excluded-from', '2:00:00');
    await page.fill('#excluded-to', '1:00:00');
    await page.click('#excluded-mark');
    await until('the refusal', async () => (await page.textContent('#excluded-message')).length > 3 &&
      !(await page.locator('#excluded-message').evaluate((m) => m.classList.contains('ok'))));
    expect((await page.locator('#excluded-list tbody tr').count()) === 2, 'a refused span was listed');
    await page.locator('#excluded-panel').screenshot({ path: join(artefacts, 'excluded.png') });
    await page.locator('#excluded-list tbody tr').nth(1).locator('button').click();
    await until('one span again', async () => (await page.locator('#excluded-list tbody tr').count()) === 1);
    await until('the kept LAeq back', async () => (await figure2('kept')) === keptLaeq([SPAN]).toFixed(1));
  });

  await check('the event is listed; Play fetches its clip with the token into a blob the audio element plays', async () => {
    const row = page.locator('#events-list tbody tr[data-event="1"]');
    await row.waitFor({ timeout: WAIT_MS });
    const cells = await row.locator('td').allTextContents();
    expect(cells[1] === '13:53:20.0' && cells[2] === 'level' && cells[3] === '30.0 s' && cells[4] === '91.2', cells.join('|'));
    await row.locator('button', { hasText: 'Play' }).click();
    const bytes = await until('the clip in the audio element', async () => page.evaluate(async () => {
      const a = document.getElementById('events-player');
      if (!a.src.startsWith('blob:') || !a.clip) return null;
      const b = new Uint8Array(await a.clip.arrayBuffer());
      return { head: String.fromCharCode(...b.slice(0, 4)) + String.fromCharCode(...b.slice(8, 12)), size: b.length };
    }));
    expect(bytes.head === 'RIFFWAVE', `the clip starts with ${bytes.head}`);
    expect(bytes.size === readFileSync(join(folder, 'day-event001.wav')).length, `${bytes.size} bytes`);
    const duration = await until('the clip to be read', () => page.evaluate(() => {
      const d = document.getElementById('events-player').duration;
      return Number.isFinite(d) && d > 0 ? d : null;
    }));
    expect(Math.abs(duration - 2) < 0.05, `the clip lasts ${duration} s`);
  });

  await check('the triggers form: the meter\u2019s refusal shown, a good change saved and read back', async () => {
    await until('the triggers', async () => (await page.inputValue('#trigger-pre')) !== '');
    await page.fill('#trigger-seconds', '-3');
    await page.click('#triggers-save');
    await until('the refusal', async () => (await page.textContent('#triggers-message')).length > 3);
    expect(!(await page.locator('#triggers-message').evaluate((m) => m.classList.contains('ok'))),
      await page.textContent('#triggers-message'));
    await page.check('#trigger-level-on');
    await page.fill('#trigger-level', '80');
    await page.fill('#trigger-seconds', '2');
    await page.click('#triggers-save');
    await until('saved', async () => /saved/i.test(await page.textContent('#triggers-message')));
    const t = await page.evaluate(async () => (await authFetch('/api/triggers')).json());
    expect(t.level.on === true && t.level.level === 80 && t.level.seconds === 2, JSON.stringify(t));
  });

  await check('the report beside the file downloads as one HTML file', async () => {
    const row = page.locator('#files tbody tr', { hasText: 'day.tvk' });
    const [download] = await Promise.all([page.waitForEvent('download', { timeout: 60000 }),
      row.locator('a[data-format="report"]').click()]);
    expect(download.suggestedFilename() === 'day.html', download.suggestedFilename());
    const saved = join(artefacts, 'day.html');
    await download.saveAs(saved);
    const html = readFileSync(saved, 'utf8');
    expect(/^<!doctype html>/i.test(html.trimStart()) && /<svg/.test(html), html.slice(0, 80));
  });

  await check('the running test: the history follows it as it grows, and rests while nothing changes', async () => {
    await page.click('#history-live');
    await page.locator('#screen').focus();
    await page.keyboard.press('s');
    await until('the test to run', () => page.evaluate(async () => (await (await authFetch('/api/state')).json()).running));
    const first = await draws();
    await sleep(7000);
    const running = await draws();
    const c = await chart();
    expect(running - first >= 1 && running - first <= 4, `${running - first} draws in 7 s of a running test`);
    expect(c.length === c.plotWidth && c.x.max >= 5, `running: ${c.length} columns to ${c.x.max} s`);
    // The last 5 s of the running test left out.
    await page.click('#excluded-last-5');
    await until('the span of the last 5 s', async () => {
      const rows = await page.locator('#excluded-list tbody tr').allTextContents();
      return rows.length === 1 && rows[0].includes('0:00:05.0');
    });
    await page.locator('#screen').focus();
    await page.keyboard.press('s');
    await until('the test to stop', async () => !(await page.evaluate(async () =>
      (await (await authFetch('/api/state')).json()).running)));
    await sleep(4000);
    const stopped = await draws();
    await sleep(5000);
    expect((await draws()) === stopped, `redrawn while nothing changed: ${(await draws()) - stopped} times`);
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
