// Figures of the real meter's web backend (measured, never asserted): the
// time from an input sent by the page to its effect drawn in the page's
// canvas, and, with the Help menu toggled every 200 ms and with a test
// running (started with the screen's Start button), frames and bytes per
// second to one viewer and tvk7's CPU with one and with eight viewers
// (through web-load.mjs), next to the same with the screen left alone (its
// readouts still change as the meter measures); and
// what one page in Chromium receives in all while a test runs.
//   node meter-figures.mjs --tvk7 PATH/tvk7 [--seconds 15] [--out FILE]
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { arg, requireChromium, launch } from './browser-test.mjs';
import { installCanvasProbe, sleep, startMeter } from './meter-harness.mjs';

const chromium = await requireChromium();
const here = dirname(fileURLToPath(import.meta.url));
const tvk7Path = arg('--tvk7');
const seconds = Number(arg('--seconds') || 15);
const out = arg('--out');
const HELP = { x: 344, y: 614 };
const START = { x: 430, y: 530 };  // Start / Stop on the main page
const HELP_POPUP = [310, 540, 150, 12], MENU_BAR = [0, 588, 480, 52];

const report = [];
const say = (line) => { console.log(line); report.push(line); };

function cpuSeconds(pid) {
  const f = readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
  return (Number(f[11]) + Number(f[12])) / 100;
}

function load(url, pid, viewers) {
  return new Promise((resolve, reject) => {
    const p = spawn(process.execPath, [join(here, 'web-load.mjs'), '--url', url, '--viewers', String(viewers),
      '--seconds', String(seconds), '--pid', String(pid)], { stdio: ['ignore', 'pipe', 'inherit'] });
    let text = '';
    p.stdout.on('data', (d) => { text += d; });
    p.on('close', (code) => (code === 0 ? resolve(text.trim()) : reject(new Error(`web-load: exit ${code}`))));
  });
}

const root = mkdtempSync(join(tmpdir(), 'tvk-meter-figures-'));
const { meter, url } = await startMeter(tvk7Path, (listen) => ['--ui', 'web', '--listen', listen, '--root', root,
  '--jacket', 'scene:street', '--pace', 'realtime'], 30000);
const post = (body) => fetch(new URL('/api/input', url), {
  method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body),
});
try {
  // ---- Latency, in the page: the input sent as the page sends it, the
  // effect seen in the canvas the page draws into.
  const browser = await launch(chromium);
  const page = await (await browser.newContext({ viewport: { width: 1280, height: 900 } })).newPage();
  await page.goto(url);
  await page.waitForFunction(() => Number(document.body.dataset.frame || 0) > 0);
  await installCanvasProbe(page);
  const bar = await page.evaluate((r) => window.__crop(...r), MENU_BAR);
  const barColour = await page.evaluate(() => window.__color(470, 630));
  const opens = [], closes = [], firstFrames = [];
  for (let i = 0; i < 20; i++) {
    const t = await page.evaluate(async ({ help, popup, bar, colour, open }) => {
      const send = (b) => fetch('/api/input', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(b) });
      const before = Number(document.body.dataset.frame);
      const start = performance.now();
      let first = null;
      const done = open
        ? () => window.__count(...popup, ...colour, 8) > 0.9 * popup[2] * popup[3]
        : () => window.__crop(...[0, 588, 480, 52]) === bar;
      // A tap is a press and a lift; the menu opens on the lift.
      if (open) { await send({ type: 'down', ...help }); await send({ type: 'up', ...help }); } else { await send({ type: 'key', vk: 27 }); }
      while (!done() && performance.now() - start < 3000) {
        if (first === null && Number(document.body.dataset.frame) > before) first = performance.now() - start;
        await new Promise((r) => setTimeout(r, 1));
      }
      const ms = performance.now() - start;
      return { ms, first: first ?? ms };
    }, { help: HELP, popup: HELP_POPUP, bar, colour: barColour, open: i % 2 === 0 });
    (i % 2 === 0 ? opens : closes).push(t.ms);
    firstFrames.push(t.first);
    await sleep(150);
  }
  await browser.close();
  const stats = (a) => {
    const s = [...a].sort((x, y) => x - y);
    return `median ${s[Math.floor(s.length / 2)].toFixed(1)} ms, max ${s[s.length - 1].toFixed(1)} ms`;
  };
  const all = [...opens, ...closes];
  say(`input to its effect in the page's canvas (20 inputs: 10 taps opening Help, 10 Escapes closing it): ${stats(all)}`);
  say(`  opening: ${stats(opens)}; closing: ${stats(closes)}; to the first newer frame: ${stats(firstFrames)}`);

  // ---- The program alone, and with viewers while nothing changes.
  const c0 = cpuSeconds(meter.pid), t0 = performance.now();
  await sleep(seconds * 1000);
  say(`no viewer, screen left alone: tvk7 CPU ${(100 * (cpuSeconds(meter.pid) - c0) / ((performance.now() - t0) / 1000)).toFixed(2)} % of one core`);
  for (const n of [1, 8]) say(`screen left alone, ${await load(url, meter.pid, n)}`);

  // ---- The Help menu opened and closed every 200 ms.
  let toggling = true;
  const toggler = (async () => {
    let open = false, next = performance.now();
    while (toggling) {
      if (open) await post({ type: 'key', vk: 27 });
      else { await post({ type: 'down', ...HELP }); await post({ type: 'up', ...HELP }); }
      open = !open;
      next += 200;
      await sleep(Math.max(0, next - performance.now()));
    }
    if (open) await post({ type: 'key', vk: 27 });
  })();
  await sleep(1000);
  const c1 = cpuSeconds(meter.pid), t1 = performance.now();
  await sleep(seconds * 1000);
  say(`no viewer, menu toggled every 200 ms: tvk7 CPU ${(100 * (cpuSeconds(meter.pid) - c1) / ((performance.now() - t1) / 1000)).toFixed(2)} % of one core`);
  for (const n of [1, 8]) say(`menu toggled every 200 ms, ${await load(url, meter.pid, n)}`);
  toggling = false;
  await toggler;

  // ---- A test running.
  const state = async () => (await fetch(new URL('/api/state', url))).json();
  const tapStart = async () => { await post({ type: 'down', ...START }); await post({ type: 'up', ...START }); };
  await tapStart();
  for (let i = 0; i < 50 && !(await state()).running; i++) await sleep(100);
  if (!(await state()).running) {
    say('a test could not be started from the screen; no figures with a running test');
  } else {
    await sleep(1000);
    const c2 = cpuSeconds(meter.pid), t2 = performance.now();
    await sleep(seconds * 1000);
    say(`no viewer, test running: tvk7 CPU ${(100 * (cpuSeconds(meter.pid) - c2) / ((performance.now() - t2) / 1000)).toFixed(2)} % of one core`);
    for (const n of [1, 8]) say(`test running, ${await load(url, meter.pid, n)}`);
    // One page in Chromium: its frames, and every byte of every answer it
    // gets (frames, state, file lists), as a user's browser would.
    const b2 = await launch(chromium);
    const p2 = await (await b2.newContext({ viewport: { width: 1280, height: 900 } })).newPage();
    // Bytes as the network saw them, headers included.
    let bytes = 0, frames = 0, counting = false;
    const cdp = await p2.context().newCDPSession(p2);
    await cdp.send('Network.enable');
    cdp.on('Network.loadingFinished', (e) => { if (counting) bytes += e.encodedDataLength; });
    p2.on('response', (r) => {
      if (counting && r.status() === 200 && new URL(r.url()).pathname === '/api/frame') frames++;
    });
    await p2.goto(url);
    await p2.waitForFunction(() => Number(document.body.dataset.frame || 0) > 0);
    await sleep(1000);
    const c3 = cpuSeconds(meter.pid), t3 = performance.now();
    counting = true;
    await sleep(seconds * 1000);
    counting = false;
    const el = (performance.now() - t3) / 1000;
    say(`test running, one page in Chromium, ${el.toFixed(1)} s: ${(frames / el).toFixed(2)} frames/s, ` +
      `${(bytes / 1024 / el).toFixed(1)} KiB/s received in all; tvk7 CPU ` +
      `${(100 * (cpuSeconds(meter.pid) - c3) / el).toFixed(2)} % of one core`);
    await b2.close();
    await tapStart();
  }
} finally {
  const e = await meter.stop(5000);
  say(`tvk7 ended: ${JSON.stringify(e)}`);
  rmSync(root, { recursive: true, force: true });
  if (out) writeFileSync(out, report.join('\n') + '\n');
}
