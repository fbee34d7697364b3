// Measures a running web backend: N long-polling viewers for S seconds,
// asking for frames as the page does; prints frames and bytes per second
// per viewer and, given the server's pid, its CPU time over the run.
//   node web-load.mjs --url http://127.0.0.1:PORT/ --viewers 8 --seconds 20 --pid PID
import { readFileSync } from 'node:fs';

function arg(name, fallback) {
  const i = process.argv.indexOf(name);
  return i > 0 ? process.argv[i + 1] : fallback;
}
const url = new URL(arg('--url', 'http://127.0.0.1:8077/'));
const viewers = Number(arg('--viewers', '1'));
const seconds = Number(arg('--seconds', '10'));
const pid = arg('--pid');

function cpuSeconds() {
  if (!pid) return 0;
  const fields = readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
  return (Number(fields[11]) + Number(fields[12])) / 100;  // utime + stime, in clock ticks of 1/100 s
}

let stop = false;
async function viewer(stats) {
  // As the page asks: patches onto the frame it has, once it has one.
  let after = 0, run = '';
  while (!stop) {
    const patches = after > 0 && run ? '&patch=1&run=' + encodeURIComponent(run) : '';
    const r = await fetch(new URL('/api/frame?after=' + after + patches, url));
    const body = new Uint8Array(await r.arrayBuffer());
    if (r.status === 200) {
      after = Number(r.headers.get('X-Frame'));
      run = r.headers.get('X-Run') || '';
      if (r.headers.get('X-Patch')) stats.patches++;
      stats.frames++;
      stats.bytes += body.length;
    }
  }
}

const stats = Array.from({ length: viewers }, () => ({ frames: 0, bytes: 0, patches: 0 }));
const cpu0 = cpuSeconds();
const t0 = performance.now();
const running = stats.map((s) => viewer(s));
await new Promise((r) => setTimeout(r, seconds * 1000));
stop = true;
const elapsed = (performance.now() - t0) / 1000;
const cpu = cpuSeconds() - cpu0;
await Promise.race([Promise.all(running), new Promise((r) => setTimeout(r, 3000))]);

const frames = stats.reduce((a, s) => a + s.frames, 0) / viewers / elapsed;
const bytes = stats.reduce((a, s) => a + s.bytes, 0) / viewers / elapsed;
const patched = stats.reduce((a, s) => a + s.patches, 0) / Math.max(1, stats.reduce((a, s) => a + s.frames, 0));
console.log(`viewers ${viewers}, ${elapsed.toFixed(1)} s: ${frames.toFixed(2)} frames/s and ` +
  `${(bytes / 1024).toFixed(1)} KiB/s per viewer (${(100 * patched).toFixed(0)} % of frames as patches)` +
  (pid ? `; server CPU ${(100 * cpu / elapsed).toFixed(2)} % of one core` : ''));
process.exit(0);
