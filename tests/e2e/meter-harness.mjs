// Shared by the meter's browser test and its figures: a free loopback
// port, a tone as a WAV file, tvk7 started and stopped with its output
// kept, and the screen canvas of the page read back pixel by pixel.
import { spawn } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { createInterface } from 'node:readline';

export const SCREEN_W = 480, SCREEN_H = 640;


export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Polls fn every 20 ms until it gives something, for at most ms.
export async function until(what, fn, ms = 10000) {
  const deadline = Date.now() + ms;
  for (;;) {
    const v = await fn();
    if (v) return v;
    if (Date.now() > deadline) throw new Error(`timed out after ${ms} ms waiting for ${what}`);
    await sleep(20);
  }
}

// tvk7 takes no port 0, so one is asked of the system first; another
// program may take it before tvk7 binds it, which start() retries.
export function freePort() {
  return new Promise((resolve, reject) => {
    const s = createServer();
    s.unref();
    s.on('error', reject);
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

// A 16-bit mono PCM WAV at 44 100 Hz: a sine of `hz` at `amplitude`
// (0 to 1 of full scale).
export function writeToneWav(path, { seconds, hz, amplitude }) {
  const rate = 44100, n = Math.round(seconds * rate);
  const b = Buffer.alloc(44 + 2 * n);
  b.write('RIFF', 0); b.writeUInt32LE(36 + 2 * n, 4); b.write('WAVE', 8);
  b.write('fmt ', 12); b.writeUInt32LE(16, 16); b.writeUInt16LE(1, 20); b.writeUInt16LE(1, 22);
  b.writeUInt32LE(rate, 24); b.writeUInt32LE(2 * rate, 28); b.writeUInt16LE(2, 32); b.writeUInt16LE(16, 34);
  b.write('data', 36); b.writeUInt32LE(2 * n, 40);
  for (let i = 0; i < n; i++)
    b.writeInt16LE(Math.round(32767 * amplitude * Math.sin(2 * Math.PI * hz * i / rate)), 44 + 2 * i);
  writeFileSync(path, b);
}

// Runs a program to its end; rejects with its stderr when it fails.
export function run(path, args, ms = 60000) {
  return new Promise((resolve, reject) => {
    const p = spawn(path, args, { stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '', err = '';
    p.stdout.on('data', (d) => { out += d; });
    p.stderr.on('data', (d) => { err += d; });
    const timer = setTimeout(() => p.kill('SIGKILL'), ms);
    p.on('close', (code, signal) => {
      clearTimeout(timer);
      if (code === 0) resolve(out);
      else reject(new Error(`${path} ${args.join(' ')}: ${signal || 'exit ' + code}\n${err}`));
    });
  });
}

// One tvk7 with the web backend. Its stdout is read line by line; its
// stderr goes on to ours (sanitizer reports must reach the test log) and
// is kept for failure messages.
export class Meter {
  constructor(path, args) {
    this.lines = [];
    this.errTail = '';
    this.exit = null;  // { code, signal } once it has ended
    this.proc = spawn(path, args, { stdio: ['ignore', 'pipe', 'pipe'] });
    this.pid = this.proc.pid;
    this.ended = new Promise((resolve) => {
      this.proc.on('exit', (code, signal) => { this.exit = { code, signal }; resolve(this.exit); });
      this.proc.on('error', (e) => { this.exit = { code: null, signal: null, error: e }; resolve(this.exit); });
    });
    createInterface({ input: this.proc.stdout }).on('line', (l) => this.lines.push(l));
    this.proc.stderr.on('data', (d) => {
      process.stderr.write(d);
      this.errTail = (this.errTail + d).slice(-4000);
    });
  }

  // The address it prints once it listens.
  async url(ms) {
    const deadline = Date.now() + ms;
    for (;;) {
      const line = this.lines.find((l) => l.startsWith('tvk7: open '));
      if (line) return line.slice('tvk7: open '.length).trim();
      if (this.exit) throw new Error(`tvk7 ended before listening (${JSON.stringify(this.exit)}): ${this.errTail}`);
      if (Date.now() > deadline) throw new Error(`tvk7 printed no address in ${ms} ms: ${this.errTail}`);
      await sleep(20);
    }
  }

  // SIGTERM, then SIGKILL if it has not ended in `ms`; tells how it ended.
  async stop(ms) {
    if (!this.exit) this.proc.kill('SIGTERM');
    const timer = setTimeout(() => { if (!this.exit) this.proc.kill('SIGKILL'); }, ms);
    const e = await this.ended;
    clearTimeout(timer);
    return e;
  }
}

// Starts tvk7 on a free loopback port, trying another port when the one
// found was taken meanwhile.
export async function startMeter(path, argsFor, ms) {
  for (let attempt = 0; ; attempt++) {
    const port = await freePort();
    const meter = new Meter(path, argsFor(`127.0.0.1:${port}`));
    try {
      return { meter, url: await meter.url(ms) };
    } catch (e) {
      await meter.stop(2000);
      if (attempt < 2 && /cannot listen/.test(meter.errTail)) continue;
      throw e;
    }
  }
}

// Installs helpers in the page that read the screen canvas: a hash of a
// rectangle of it, and whether it equals the newest frame of the server.
export async function installCanvasProbe(page) {
  await page.evaluate(() => {
    const ctx = document.getElementById('screen').getContext('2d', { willReadFrequently: true });
    const pixels = (c, x, y, w, h) => c.getImageData(x, y, w, h).data;
    window.__crop = (x, y, w, h) => {
      const d = pixels(ctx, x, y, w, h);
      let a = 0x811c9dc5;
      for (let i = 0; i < d.length; i++) a = Math.imul(a ^ d[i], 0x01000193) >>> 0;
      return a.toString(16) + ':' + d.length;
    };
    window.__color = (x, y) => Array.from(pixels(ctx, x, y, 1, 1).slice(0, 3));
    // How many pixels of the rectangle are near the colour (r, g, b).
    window.__count = (x, y, w, h, r, g, b, tol = 24) => {
      const d = pixels(ctx, x, y, w, h);
      let n = 0;
      for (let i = 0; i < d.length; i += 4)
        if (Math.abs(d[i] - r) <= tol && Math.abs(d[i + 1] - g) <= tol && Math.abs(d[i + 2] - b) <= tol) n++;
      return n;
    };
    // The newest frame as the server has it, against what the canvas shows.
    window.__sameAsServer = async () => {
      const r = await fetch('/api/frame?after=0', { cache: 'no-store' });
      const n = r.headers.get('X-Frame');
      if (r.status !== 200 || n !== document.body.dataset.frame) return { same: false, frame: n };
      const bitmap = await createImageBitmap(await r.blob());
      const off = new OffscreenCanvas(bitmap.width, bitmap.height);
      const octx = off.getContext('2d');
      octx.drawImage(bitmap, 0, 0);
      const a = pixels(octx, 0, 0, off.width, off.height), b = pixels(ctx, 0, 0, 480, 640);
      let differ = a.length === b.length ? 0 : -1;
      for (let i = 0; differ >= 0 && i < a.length; i++) if (a[i] !== b[i]) differ++;
      return { same: differ === 0, frame: n, differ, size: [bitmap.width, bitmap.height] };
    };
  });
}

export async function frameNumber(page) {
  return Number(await page.evaluate(() => document.body.dataset.frame || 0));
}

// The page position of the middle of screen pixel (x, y), with the screen
// scrolled into view: a click at a point outside the viewport reaches nothing.
export async function pagePoint(page, x, y) {
  await page.locator('#screen').scrollIntoViewIfNeeded();
  const box = await page.locator('#screen').boundingBox();
  return { px: box.x + (x + 0.5) * box.width / SCREEN_W, py: box.y + (y + 0.5) * box.height / SCREEN_H, box };
}

export async function tap(page, x, y) {
  const { px, py } = await pagePoint(page, x, y);
  await page.mouse.click(px, py);
}

// RFC 4180: fields in quotes may hold commas, doubled quotes and line breaks.
export function parseCsv(text) {
  const rows = [];
  let row = [], field = '', quoted = false;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (quoted) {
      if (c === '"' && text[i + 1] === '"') { field += '"'; i++; }
      else if (c === '"') quoted = false;
      else field += c;
    } else if (c === '"') quoted = true;
    else if (c === ',') { row.push(field); field = ''; }
    else if (c === '\n') { row.push(field); rows.push(row); row = []; field = ''; }
    else if (c !== '\r') field += c;
  }
  if (field || row.length) { row.push(field); rows.push(row); }
  return rows;
}

// The last check of a test of the meter: SIGTERM ends it as its File > Exit
// does, with exit status 0.
export function checkSigtermEnds(check, meter, ms) {
  return check('SIGTERM ends the meter as Exit does', async () => {
    const e = await meter.stop(ms);
    if (e.code !== 0) throw new Error(`tvk7 ended with ${e.signal ? 'signal ' + e.signal : 'exit ' + e.code}`);
  });
}
