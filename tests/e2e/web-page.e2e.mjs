// The web page in Debian's Chromium against tvk7-demo, the demonstration
// program of tests/ui on tvk7's start-up (its window system, web backend and
// simulated jacket): frames arrive, taps and keys reach the program's view
// at the right screen pixels (keys only while the screen has the focus), the screen fills phones, phone landscape
// and desktops with the right filtering, the jacket panel's buttons mean
// what they say and recordings upload, measurement files download with
// their names, the program's state and its viewers show beside the screen,
// and the page tells when the program stops, ends through its File > Exit
// and restarts. Screenshots of every size are kept in --artefacts.
//
// Exit codes: 0 all passed, 1 a check failed or a tool is missing.
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { arg, Checks, requireChromium, expect, launch } from './browser-test.mjs';
import { Meter, pagePoint, run, sleep, startMeter, writeToneWav } from './meter-harness.mjs';

const demoPath = arg('--demo');
const analyzePath = arg('--analyze');
const artefacts = arg('--artefacts') || join(process.cwd(), 'artefacts');

const chromium = await requireChromium();
if (!demoPath || !existsSync(demoPath) || !analyzePath || !existsSync(analyzePath)) {
  console.error('usage: node web-page.e2e.mjs --demo PATH/tvk7-demo --analyze PATH/tvk7-analyze [--artefacts DIR]');
  process.exit(1);
}
mkdirSync(artefacts, { recursive: true });

// Uploads above this are refused, the least tvk7 takes, so that "too large"
// is quick to show.
const MAX_UPLOAD_MB = 1, MAX_UPLOAD = MAX_UPLOAD_MB * 1024 * 1024;
const START_MS = 20000;

// ---- The device root: measurement files of 5, 3, 2 and 4 intervals made
// by tvk7-analyze (one in the place of the working file), and a recording.
const root = mkdtempSync(join(tmpdir(), 'tvk-web-e2e-'));
const scratch = mkdtempSync(join(tmpdir(), 'tvk-web-e2e-wav-'));
for (const [file, intervals] of [[['My Documents', 'street.tvk'], 5], [['My Documents', 'Jobs', 'office.tvk'], 3],
  [['My Documents', 'Zoë\'s room; 100% (日本).tvk'], 2], [['Program Files', 'TVK-7', 'tempdata.tvk'], 4]]) {
  const wav = join(scratch, `${intervals}.wav`);
  writeToneWav(wav, { seconds: intervals / 10, hz: 1000, amplitude: 0.3 });
  mkdirSync(dirname(join(root, ...file)), { recursive: true });
  await run(analyzePath, [wav, '--tvk', join(root, ...file)]);
}
mkdirSync(join(root, 'Sources'));
writeToneWav(join(root, 'Sources', 'street-30s.wav'), { seconds: 0.5, hz: 500, amplitude: 0.2 });

// ---- The demo program and the lines it prints: each input its view gets
// and the settings taken.
const demoArgs = (listen, ...extra) =>
  ['--ui', 'web', '--root', root, '--max-upload', String(MAX_UPLOAD_MB), '--listen', listen, ...extra];

async function waitForLine(wanted, ms = 5000) {
  const deadline = Date.now() + ms;
  for (;;) {
    const found = demo.lines.find((l) => (typeof wanted === 'string' ? l === wanted : wanted.test(l)));
    if (found) return found;
    if (Date.now() > deadline) {
      throw new Error(`no line ${wanted} from the demo; last lines: ${demo.lines.slice(-8).join(' | ')}`);
    }
    await sleep(20);
  }
}
function forget() { demo.lines.length = 0; }

const checks = new Checks();
const check = (name, fn) => checks.check(name, fn);

let { meter: demo, url } = await startMeter(demoPath, (listen) => demoArgs(listen), START_MS);
const port = new URL(url).port;
const browser = await launch(chromium);

async function frameNumber(page) {
  return Number(await page.evaluate(() => document.body.dataset.frame || 0));
}
async function waitForFrameAfter(page, n) {
  await page.waitForFunction((m) => Number(document.body.dataset.frame || 0) > m, n, { timeout: 5000 });
}
// The page position of the middle of screen pixel (x, y).
const pixel = pagePoint;
async function text(page, selector) { return (await page.locator(selector).textContent()).trim(); }
async function waitForText(page, selector, wanted, ms = 5000) {
  await page.waitForFunction(([s, w]) => (document.querySelector(s)?.textContent || '').includes(w),
    [selector, wanted], { timeout: ms })
    .catch(async () => { throw new Error(`${selector} never said "${wanted}": "${await text(page, selector)}"`); });
}
const quiet = (ms) => new Promise((r) => setTimeout(r, ms));

// Where the demo's menu bar and its File menu have their items.
const FILE_MENU = [28, 614], START_ITEM = [104, 614], STOP_ITEM = [185, 614];
const SETTINGS_ITEM = [70, 423], EXIT_ITEM = [43, 564];
async function tapScreen(page, [x, y]) {
  const { px, py } = await pixel(page, x, y);
  await page.mouse.click(px, py);
}
// Clicks a button of the jacket panel; the server's answer.
async function jacketButton(page, id) {
  const [reply] = await Promise.all([
    page.waitForResponse((r) => r.url().endsWith('/api/jacket') && r.request().method() === 'POST'),
    page.click(id),
  ]);
  return { status: reply.status(), body: await reply.json() };
}

try {
  // ---- Desktop.
  const desktop = await browser.newContext({ viewport: { width: 1280, height: 900 }, acceptDownloads: true });
  const page = await desktop.newPage();
  const missing = [];
  page.on('response', (r) => { if (r.status() === 404) missing.push(r.url()); });
  page.on('console', (m) => { if (m.type() === 'error') missing.push('console: ' + m.text()); });
  await page.goto(url);

  await check('the page loads, frames arrive, and nothing it asks for is missing (the icon too)', async () => {
    await waitForFrameAfter(page, 0);
    const size = await page.evaluate(() => {
      const c = document.getElementById('screen');
      return { w: c.width, h: c.height };
    });
    expect(size.w === 480 && size.h === 640, `canvas ${size.w}x${size.h}`);
    await page.waitForFunction(() => document.querySelector('link[rel=icon]') !== null);
    await quiet(500);
    expect(missing.length === 0, `missing: ${missing.join(', ')}`);
  });

  await page.screenshot({ path: join(artefacts, 'desktop.png'), fullPage: true });

  await check('a tap reaches the program\'s view at its screen pixel', async () => {
    forget();
    const before = await frameNumber(page);
    const { px, py } = await pixel(page, 100, 200);
    await page.mouse.click(px, py);
    await waitForLine('input down 100 200');
    await waitForLine('input up 100 200');
    await waitForFrameAfter(page, before);  // the view drew its cross there
  });

  await check('a double tap sends dbl for its second press', async () => {
    forget();
    const { px, py } = await pixel(page, 300, 350);
    await page.mouse.dblclick(px, py);
    await waitForLine('input down 300 350');
    await waitForLine('input dbl 300 350');
    const ups = () => demo.lines.filter((l) => l === 'input up 300 350').length;
    await waitForLine(/^input up 300 350$/);
    for (let i = 0; i < 20 && ups() < 2; i++) await quiet(50);
    expect(ups() === 2, `${ups()} ups`);
  });

  await check('a stylus drag sends moves between down and up', async () => {
    forget();
    const a = await pixel(page, 50, 100), b = await pixel(page, 150, 100);
    await page.mouse.move(a.px, a.py);
    await page.mouse.down();
    await page.mouse.move(b.px, b.py, { steps: 5 });
    await page.mouse.up();
    await waitForLine('input up 150 100');
    const i = demo.lines.indexOf('input down 50 100'), j = demo.lines.indexOf('input up 150 100');
    expect(i >= 0 && j > i, demo.lines.join(' | '));
    expect(demo.lines.slice(i + 1, j).every((l) => l.startsWith('input move ')), demo.lines.join(' | '));
    expect(demo.lines.includes('input move 150 100'), demo.lines.join(' | '));
  });

  await check('with the screen focused (a visible ring), keys reach the program: arrows, Enter, Escape, ' +
    'accelerators, text, the hardware keys', async () => {
    forget();
    await page.locator('#screen').focus();
    const ring = await page.evaluate(() => {
      const s = getComputedStyle(document.getElementById('screen'));
      return { style: s.outlineStyle, width: parseFloat(s.outlineWidth) };
    });
    expect(ring.style !== 'none' && ring.width >= 2, `no focus ring: ${JSON.stringify(ring)}`);
    await page.keyboard.press('ArrowUp');
    await waitForLine('input key 38 ctrl=0 shift=0');
    await page.keyboard.press('Enter');
    await waitForLine('input key 13 ctrl=0 shift=0');
    await page.keyboard.press('Escape');
    await waitForLine('input key 27 ctrl=0 shift=0');
    await page.keyboard.press('Control+s');
    await waitForLine('input key 83 ctrl=1 shift=0');
    await page.keyboard.type('ok');
    await waitForLine('input text o');
    await waitForLine('input text k');
    await page.click('#key-down');
    await waitForLine('input key 40 ctrl=0 shift=0');
    await page.click('.key.app[data-vk="193"]');
    await waitForLine('input key 193 ctrl=0 shift=0');
    // After a hardware key the keyboard is the screen's again.
    expect(await page.evaluate(() => document.activeElement.id) === 'screen', 'the screen lost the focus');
  });

  await check('without the focus on the screen the browser keeps its keys: nothing reaches the program, ' +
    'and Tab leaves the screen', async () => {
    await page.locator('#screen').focus();
    await page.keyboard.press('Tab');
    expect(await page.evaluate(() => document.activeElement.id) !== 'screen', 'Tab stayed on the screen');
    await page.click('#meter-panel .hint');
    expect(await page.evaluate(() => document.activeElement === document.body), 'something kept the focus');
    forget();
    for (const key of ['ArrowDown', 'Enter', 'Escape', 'x', 'PageDown'])
      await page.keyboard.press(key);
    await quiet(400);
    const sent = demo.lines.filter((l) => l.startsWith('input '));
    expect(sent.length === 0, `sent without focus: ${sent.join(' | ')}`);
  });

  await check('the program\'s state shows beside the screen: stopped or running, test, level, over', async () => {
    await page.waitForSelector('#meter-line:not([hidden])', { timeout: 5000 });
    await waitForText(page, '#m-run', 'Stopped');
    expect(await text(page, '#m-test') === '1', await text(page, '#m-test'));
    expect(/^\d+\.\d$/.test(await text(page, '#m-level')), `level "${await text(page, '#m-level')}"`);
    expect(await page.locator('#m-over').isHidden(), 'over shown before it was seen');
    await tapScreen(page, START_ITEM);
    await waitForText(page, '#m-run', 'Running');
    // Over is seen once the view's bar reaches the end of its track, within
    // 20 ticks of 200 ms.
    await page.waitForSelector('#m-over:not([hidden])', { timeout: 15000 });
    // Outside the device picture, and small.
    const line = await page.locator('#meter-line').boundingBox(), device = await page.locator('#device').boundingBox();
    expect(line.x >= device.x + device.width || line.y >= device.y + device.height, 'the readout is on the device');
    expect(line.height < 40, `readout ${line.height}px high`);
    await tapScreen(page, STOP_ITEM);
    await waitForText(page, '#m-run', 'Stopped');
  });

  await check('the jacket buttons are enabled only when they mean something; "Codec loss" explains itself',
    async () => {
      const states = () => page.evaluate(() => ['attach', 'detach', 'codec-loss'].map((id) => !document.getElementById(id).disabled));
      await page.waitForSelector('body[data-jacket="attached"]', { timeout: 5000 });
      expect(JSON.stringify(await states()) === '[false,true,true]', `attached: ${await states()}`);
      const tip = await page.getAttribute('#codec-loss', 'title');
      expect(tip && /codec/i.test(tip) && /sets it up again/.test(tip), `tooltip: ${tip}`);
      const detach = await jacketButton(page, '#detach');
      expect(detach.status === 200 && detach.body.jacket.attached === false, JSON.stringify(detach));
      await page.waitForSelector('body[data-jacket="detached"]', { timeout: 5000 });
      expect(JSON.stringify(await states()) === '[true,false,false]', `detached: ${await states()}`);
      const attach = await jacketButton(page, '#attach');
      expect(attach.status === 200 && attach.body.jacket.attached === true, JSON.stringify(attach));
      await page.waitForSelector('body[data-jacket="attached"]', { timeout: 5000 });
      const lost = await jacketButton(page, '#codec-loss');
      expect(lost.status === 200 && lost.body.jacket.attached === true, JSON.stringify(lost));
      await waitForText(page, '#jacket-message', 'Done.');
    });

  await check('sources are set within the server\'s limits, with one plain sentence when out of them', async () => {
    await page.selectOption('#source-kind', 'tone');
    const limits = await page.evaluate(() => [document.getElementById('tone-hz').min, document.getElementById('tone-hz').max,
      document.getElementById('level-db').min, document.getElementById('level-db').max]);
    expect(JSON.stringify(limits) === '["1","22000","-20","180"]', `form limits ${limits}`);
    await page.fill('#tone-hz', '250');
    await page.fill('#level-db', '80');
    const tone = await jacketButton(page, '#apply-source');
    expect(tone.status === 200 && tone.body.jacket.source === 'tone:250:80', JSON.stringify(tone));
    await waitForText(page, '#jacket-status', 'tone:250:80');
    await page.fill('#tone-hz', '30000');
    await page.click('#apply-source');
    await waitForText(page, '#jacket-message', 'The frequency must be a number of Hz from 1 to 22000.');
    await page.selectOption('#source-kind', 'wav');
    await page.waitForFunction(() => document.querySelector('#wav-file').value !== '', null, { timeout: 5000 });
    await page.selectOption('#wav-file', '\\Sources\\street-30s.wav');
    // The jacket plays the recording itself: it is found where the page named it.
    const wav = await jacketButton(page, '#apply-source');
    expect(wav.status === 200, JSON.stringify(wav));
    await page.waitForFunction(() => document.querySelector('#jacket-status').textContent.includes('wav:\\Sources\\street-30s.wav'),
      null, { timeout: 5000 });
    await waitForText(page, '#sources-folder', '\\Sources');
    const note = await text(page, '#recordings .note');
    expect(!note.includes(root), `a host path on the page: ${note}`);
  });

  await check('recordings upload into \\Sources: a bad name and a too large one are refused, a good WAV is taken',
    async () => {
      const before = readdirSync(join(root, 'Sources')).sort().join(',');
      // A bad name: the page says why and sends nothing; the server refuses it too.
      await page.setInputFiles('#upload-file', { name: 'notes.txt', mimeType: 'text/plain', buffer: Buffer.from('hello') });
      await page.click('#upload');
      await waitForText(page, '#jacket-message', 'is not named as a sound file');
      const bad = await page.evaluate(async () => {
        const r = await fetch('/api/sources?name=' + encodeURIComponent('../../escape.wav'),
          { method: 'POST', headers: { 'Content-Type': 'application/octet-stream' }, body: 'RIFF' });
        return { status: r.status, body: await r.json() };
      });
      expect(bad.status === 400 && /plain file name/.test(bad.body.error), JSON.stringify(bad));
      // Too large: the page knows the server's limit; the server holds it.
      await page.setInputFiles('#upload-file', { name: 'big.wav', mimeType: 'audio/wav', buffer: Buffer.alloc(MAX_UPLOAD + 1) });
      await page.click('#upload');
      await waitForText(page, '#jacket-message', 'The recording is too large: the meter takes recordings of up to 1 MB.');
      const big = await page.evaluate(async (n) => {
        const r = await fetch('/api/sources?name=big.wav',
          { method: 'POST', headers: { 'Content-Type': 'application/octet-stream' }, body: new Uint8Array(n) });
        return { status: r.status, body: await r.json() };
      }, MAX_UPLOAD + 1);
      expect(big.status === 413 && /too large/.test(big.body.error), JSON.stringify(big));
      expect(readdirSync(join(root, 'Sources')).sort().join(',') === before, 'a refused upload left a file');
      // A good WAV: kept under its name, listed and chosen.
      const wavPath = join(root, 'upload.wav');
      writeToneWav(wavPath, { seconds: 0.5, hz: 1000, amplitude: 0.3 });
      await page.setInputFiles('#upload-file', { name: 'Zoë tone 1 kHz.wav', mimeType: 'audio/wav', buffer: readFileSync(wavPath) });
      await page.click('#upload');
      await waitForText(page, '#jacket-message', '\\Sources\\Zoë tone 1 kHz.wav is on the device');
      expect(readFileSync(join(root, 'Sources', 'Zoë tone 1 kHz.wav')).equals(readFileSync(wavPath)), 'bytes differ');
      expect(readdirSync(join(root, 'Sources')).every((n) => !n.startsWith('.')), 'a hidden file was left');
      // The list is loaded again after the message, and the new recording chosen in it.
      await page.waitForFunction(() => document.getElementById('wav-file').value === '\\Sources\\Zoë tone 1 kHz.wav',
        null, { timeout: 5000 })
        .catch(async () => { throw new Error(`the list chose "${await page.inputValue('#wav-file')}"`); });
      const played = await jacketButton(page, '#apply-source');
      expect(played.status === 200, JSON.stringify(played));
      await waitForText(page, '#jacket-status', 'wav:\\Sources\\Zoë tone 1 kHz.wav');
      await page.click('#detach');
      await page.waitForSelector('#detach:disabled', { timeout: 5000 });
    });

  await check('measurement files download as .tvk and as CSV, names intact; the working file is marked apart',
    async () => {
      const row = page.locator('#files tbody tr', { hasText: 'street.tvk' });
      await row.waitFor({ timeout: 5000 });
      const [tvk] = await Promise.all([page.waitForEvent('download'), row.locator('a[data-format="tvk"]').click()]);
      const tvkPath = join(artefacts, 'street.tvk');
      await tvk.saveAs(tvkPath);
      expect(tvk.suggestedFilename() === 'street.tvk', tvk.suggestedFilename());
      expect(readFileSync(tvkPath).equals(readFileSync(join(root, 'My Documents', 'street.tvk'))), 'tvk bytes differ');
      const [csv] = await Promise.all([page.waitForEvent('download'), row.locator('a[data-format="csv"]').click()]);
      const csvPath = join(artefacts, 'street.csv');
      await csv.saveAs(csvPath);
      expect(csv.suggestedFilename() === 'street.csv', csv.suggestedFilename());
      const csvText = readFileSync(csvPath, 'utf8');
      expect(csvText.trim().split('\n').length === 6, `csv has ${csvText.trim().split('\n').length} lines`);

      const odd = page.locator('#files tbody tr', { hasText: 'Zoë' });
      const [named] = await Promise.all([page.waitForEvent('download'), odd.locator('a[data-format="csv"]').click()]);
      expect(named.suggestedFilename() === 'Zoë\'s room; 100% (日本).csv', named.suggestedFilename());

      const listed = await page.locator('#files tbody').textContent();
      expect(!/tempdata/i.test(listed), 'the working file is listed as a measurement');
      await waitForText(page, '#working-file', 'The meter\u2019s working file');
      await waitForText(page, '#working-file', '\\Program Files\\TVK-7\\tempdata.tvk');
    });

  await check('the soft input panel takes the browser keyboard', async () => {
    forget();
    // File > Settings: its name field has the focus, which raises the panel.
    await tapScreen(page, FILE_MENU);
    await tapScreen(page, SETTINGS_ITEM);
    await page.waitForSelector('#sip.up', { timeout: 5000 });
    expect(await page.evaluate(() => document.activeElement.id) === 'sip', 'the field has no focus');
    // The name is selected: typing replaces it.
    await page.keyboard.type('hi');
    await page.keyboard.press('Backspace');
    await page.screenshot({ path: join(artefacts, 'desktop-panel.png'), fullPage: true });
    await page.keyboard.press('Enter');  // OK
    await waitForLine('settings h / Bench');
    // The dialog closed and the field with it: the panel goes down.
    await page.waitForSelector('#sip:not(.up)', { state: 'attached', timeout: 5000 });
  });

  await check('two viewers see each other ("2 viewers")', async () => {
    const second = await desktop.newPage();
    await second.goto(url);
    await waitForFrameAfter(second, 0);
    await waitForText(second, '#viewers', '2 viewers', 8000);
    await waitForText(page, '#viewers', '2 viewers', 8000);
    await second.close();
    await page.waitForSelector('#viewers[hidden]', { state: 'attached', timeout: 10000 });
  });

  // A figure, not a check: from the page sending a tap to the frame that
  // shows it drawn in the canvas (the view draws its cross at the tap; its
  // 200 ms timer draws too, so a figure near that is the timer's).
  const times = [];
  for (let i = 0; i < 20; i++) {
    times.push(await page.evaluate(async (x) => {
      const before = Number(document.body.dataset.frame);
      const start = performance.now();
      const post = (type) => fetch('/api/input', {
        method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ type, x, y: 300 }),
      });
      await post('down');
      while (Number(document.body.dataset.frame) <= before && performance.now() - start < 2000)
        await new Promise((r) => setTimeout(r, 1));
      const ms = performance.now() - start;
      await post('up');
      return ms;
    }, 20 + i * 20));
    await quiet(50);
  }
  times.sort((a, b) => a - b);
  const figure = `tap to frame in the page: median ${times[10].toFixed(1)} ms, max ${times[19].toFixed(1)} ms (20 taps)`;
  console.log('# ' + figure);
  writeFileSync(join(artefacts, 'latency.txt'), figure + '\n');

  // ---- The meter goes away under the open page, then comes back.
  await check('when the meter stops answering the page greys out and says "The meter is not running"', async () => {
    await page.click('#attach');
    await page.waitForSelector('body[data-jacket="attached"]', { timeout: 5000 });
    demo.proc.kill('SIGKILL');
    await demo.ended;
    await page.waitForSelector('body[data-link="down"]', { timeout: 5000 });
    await waitForText(page, '#offline', 'The meter is not running');
    await waitForText(page, '#link-message', 'The meter is not running');
    const status = await page.evaluate(() => {
      const s = document.getElementById('jacket-status');
      return { text: s.textContent, cls: s.className, dot: getComputedStyle(s, '::before').color };
    });
    expect(!status.text.includes('Attached') && !status.cls.includes('attached'), JSON.stringify(status));
    expect(status.dot !== 'rgb(26, 127, 55)', `still green: ${JSON.stringify(status)}`);
    const enabled = await page.evaluate(() => [...document.querySelectorAll('#jacket-panel button, .key')]
      .filter((b) => !b.disabled).map((b) => b.id || b.textContent));
    expect(enabled.length === 0, `still enabled: ${enabled.join(', ')}`);
    const grey = await page.evaluate(() => getComputedStyle(document.getElementById('screen')).filter);
    expect(grey.includes('grayscale'), `screen filter ${grey}`);
    await page.screenshot({ path: join(artefacts, 'desktop-not-running.png') });
  });

  await check('when it answers again the page says the meter restarted and loads its state again', async () => {
    forget();
    demo = new Meter(demoPath, demoArgs(`127.0.0.1:${port}`));
    await demo.url(START_MS);
    await page.waitForSelector('body[data-link="up"]', { timeout: 8000 });
    await waitForText(page, '#link-message', 'The meter restarted', 8000);
    // The new run's state: attached to its default source, its own frames.
    await waitForText(page, '#jacket-status', 'Attached \u2014 scene:street');
    const f = await frameNumber(page);
    expect(f >= 1, `frame ${f}`);
    await page.screenshot({ path: join(artefacts, 'desktop-restarted.png') });
  });

  await check('when the program ends through its own File > Exit the page says so', async () => {
    await tapScreen(page, FILE_MENU);
    await tapScreen(page, EXIT_ITEM);
    const ended = await demo.ended;
    expect(ended.code === 0, JSON.stringify(ended));
    await page.waitForSelector('body[data-link="ended"]', { timeout: 5000 });
    await waitForText(page, '#offline', 'The meter program has ended: it was closed with Exit.');
    // And it stays said, though nothing answers any more.
    await quiet(2500);
    expect(await page.evaluate(() => document.body.dataset.link) === 'ended', 'the page forgot how it ended');
    await page.screenshot({ path: join(artefacts, 'desktop-exited.png') });
  });
  await demo.stop(5000);
  demo = new Meter(demoPath, demoArgs(`127.0.0.1:${port}`));
  await demo.url(START_MS);
  await check('after its Exit too, the page finds the meter started again', async () => {
    await waitForText(page, '#link-message', 'The meter restarted', 8000);
  });
  await desktop.close();

  // ---- Every screen: the box the screen takes, the filtering chosen, and
  // a screenshot of each.
  const sizes = [
    { name: 'phone-dpr2', viewport: { width: 390, height: 844 }, dpr: 2, mobile: true,
      want: (b) => b.width >= 0.9 * 390 && b.x >= 0 && b.x + b.width <= 390, what: 'at least 90 % of the width' },
    { name: 'phone-dpr3', viewport: { width: 390, height: 844 }, dpr: 3, mobile: true,
      want: (b) => b.width >= 0.9 * 390 && b.x >= 0 && b.x + b.width <= 390, what: 'at least 90 % of the width' },
    { name: 'phone-landscape', viewport: { width: 844, height: 390 }, dpr: 3, mobile: true, keysBeside: true,
      want: (b) => b.height >= 0.9 * 390 && b.y >= 0 && b.y + b.height <= 390, what: 'the full height' },
    { name: 'desktop-1920', viewport: { width: 1920, height: 1080 }, dpr: 1,
      want: (b) => b.width >= 1.5 * 480 && b.y + b.height <= 1080, what: 'at least 1.5 times its size' },
    { name: 'desktop-1000', viewport: { width: 1000, height: 700 }, dpr: 1,
      want: (b) => b.width === 480, what: 'its own size (a whole scale)' },
    { name: 'small-phone', viewport: { width: 320, height: 480 }, dpr: 1, mobile: true,
      want: (b) => b.width < 480 && b.x + b.width <= 320, what: 'less than its size, to fit' },
  ];
  const rendered = [];
  for (const s of sizes) {
    const context = await browser.newContext({
      viewport: s.viewport, deviceScaleFactor: s.dpr, isMobile: !!s.mobile, hasTouch: !!s.mobile,
    });
    const p = await context.newPage();
    await p.goto(url);
    await check(`${s.name} (${s.viewport.width} x ${s.viewport.height} at ${s.dpr}x): the screen takes ${s.what}, ` +
      'crisp at whole device pixels and smooth otherwise', async () => {
      await waitForFrameAfter(p, 0);
      await p.waitForTimeout(300);
      const box = await p.locator('#screen').boundingBox();
      expect(s.want(box), `screen box ${JSON.stringify(box)}`);
      expect(Math.abs(box.height / box.width - 640 / 480) < 0.01, `not 3:4: ${JSON.stringify(box)}`);
      const devicePixels = box.width * s.dpr / 480;
      const whole = Math.abs(devicePixels - Math.round(devicePixels)) < 0.01;
      const rendering = await p.evaluate(() => getComputedStyle(document.getElementById('screen')).imageRendering);
      expect(rendering === (whole ? 'pixelated' : 'auto'),
        `${devicePixels.toFixed(3)} device pixels per screen pixel drawn "${rendering}"`);
      rendered.push(rendering);
      if (s.keysBeside) {
        const keys = await p.locator('#keys').boundingBox();
        expect(keys.x >= box.x + box.width && keys.y < box.y + box.height, `keys at ${JSON.stringify(keys)}`);
      }
      await p.screenshot({ path: join(artefacts, `${s.name}.png`) });
      await p.screenshot({ path: join(artefacts, `${s.name}-full.png`), fullPage: true });
    });
    if (s.name === 'phone-dpr3') {
      await check('a touch tap on the phone reaches its screen pixel', async () => {
        forget();
        const { px, py } = await pixel(p, 400, 500);
        await p.touchscreen.tap(px, py);
        await waitForLine('input down 400 500');
        await waitForLine('input up 400 500');
      });
    }
    await context.close();
  }
  await check('both kinds of filtering were chosen across the sizes', async () => {
    expect(rendered.includes('pixelated') && rendered.includes('auto'), rendered.join(', '));
  });

  // ---- A token given on loopback is asked for: the address with the
  // token, then the tab's session storage.
  await demo.stop(5000);
  const { meter: guarded, url: tokenUrl } =
    await startMeter(demoPath, (listen) => demoArgs(listen, '--token', 'loopback-token-0123456789'), START_MS);
  try {
    const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
    const guest = await context.newPage();
    await check('a token given on loopback is asked for: without it the page says so', async () => {
      expect(new URL(tokenUrl).hostname === '127.0.0.1' && tokenUrl.includes('?token=loopback-token-'), tokenUrl);
      const bare = tokenUrl.replace(/\?token=.*$/, '');
      await guest.goto(bare);
      await guest.waitForFunction(() => document.body.innerText.includes('access token'), null, { timeout: 5000 });
      const api = await guest.evaluate(async () => (await fetch('/api/state')).status);
      expect(api === 401, `/api/state ${api}`);
    });
    await check('the token in the address leaves it for the tab, is never a cookie, and frames arrive', async () => {
      await guest.goto(tokenUrl);
      await guest.waitForFunction(() => !location.search.includes('token'), null, { timeout: 5000 });
      await waitForFrameAfter(guest, 0);
      const cookies = await context.cookies();
      expect(cookies.length === 0, JSON.stringify(cookies));
      const kept = await guest.evaluate(() => sessionStorage.getItem('tvk7-token'));
      expect(kept === 'loopback-token-0123456789', `session storage holds ${kept}`);
    });
    await context.close();
  } finally {
    await guarded.stop(5000);
  }
} catch (e) {
  checks.fail('the test could not go on', e);
} finally {
  await browser.close();
  await demo.stop(5000);
  rmSync(root, { recursive: true, force: true });
  rmSync(scratch, { recursive: true, force: true });
}

checks.finish();
