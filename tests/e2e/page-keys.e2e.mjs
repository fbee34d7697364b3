// The page with the keyboard alone and a screen reader's eyes, against the
// real meter (tvk7 --ui web on the 94 dB calibrator): Tab reaches every
// control, each with a name, and never the hidden text field; on the
// screen the page's keys switch the screens, start a test, set the markers
// 3 and 10 and stop it, send the range and the six device keys; the title
// follows the state; a polite live region tells the readings at most every
// few seconds; letters typed as a dialog opens stay its text. tvkdump then
// finds the two markers and the typed job in the data file.
//
//   node page-keys.e2e.mjs --tvk7 PATH --tvkdump PATH [--artefacts DIR]
// Exit codes: 0 all passed, 1 a check failed or a tool is missing.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { begin, expect, launch } from './browser-test.mjs';
import { checkSigtermEnds, installCanvasProbe, run, sleep, startMeter, tap, until } from './meter-harness.mjs';

const START_MS = 30000, WAIT_MS = 10000, STOP_MS = 8000;
// The tab strip of the screens, in screen pixels.
const TAB_STRIP = [0, 552, 480, 30];
const MENU_JOB_AREA = [244, 614];

const { paths, artefacts, chromium, checks, check } = await begin('page-keys.e2e.mjs', [['tvk7', 'tvk7'], ['tvkdump', 'tvkdump']], 'page-keys-artefacts');
const tvk7Path = paths.tvk7, tvkdumpPath = paths.tvkdump;

const root = mkdtempSync(join(tmpdir(), 'tvk-page-keys-'));
const dataFile = join(root, 'Program Files', 'TVK-7', 'tempdata.tvk');
let meter = null, browser = null;
try {
  let url;
  ({ meter, url } = await startMeter(tvk7Path, (listen) => ['--ui', 'web', '--listen', listen, '--root', root,
    '--jacket', 'calibrator:94', '--pace', 'realtime'], START_MS));
  const state = async () => (await fetch(new URL('/api/state', url))).json();

  browser = await launch(chromium);
  const page = await (await browser.newContext({ viewport: { width: 1280, height: 900 } })).newPage();
  page.on('pageerror', (e) => console.log(`# page error: ${e.message}`));
  // What the page sends the meter.
  const sent = [];
  page.on('request', (r) => { if (r.url().endsWith('/api/input')) sent.push(JSON.parse(r.postData())); });
  await page.goto(url);
  await page.waitForFunction(() => Number(document.body.dataset.frame || 0) > 0, null, { timeout: WAIT_MS });
  await installCanvasProbe(page);
  const crop = (r) => page.evaluate((a) => window.__crop(...a), r);
  const focused = () => page.evaluate(() => document.activeElement.id);
  // More than the page has controls, so that Tab comes round to any of them.
  const TAB_STOPS = 150;

  // The name a screen reader gives an element, as far as this page uses them.
  const nameOf = (handle) => handle.evaluate((el) => {
    const text = (e) => (e ? e.textContent.replace(/\s+/g, ' ').trim() : '');
    if (el.getAttribute('aria-label')) return el.getAttribute('aria-label');
    if (el.getAttribute('aria-labelledby'))
      return el.getAttribute('aria-labelledby').split(' ').map((id) => text(document.getElementById(id))).join(' ');
    if (el.labels && el.labels.length) return text(el.labels[0]);
    return text(el) || el.title || '';
  });

  await check('Tab goes through named controls only, the screen among them, never the hidden field', async () => {
    await page.waitForFunction(() => document.getElementById('files-message').textContent !== '', null,
      { timeout: WAIT_MS });
    await page.evaluate(() => document.activeElement.blur());
    const seen = [];
    // Every control of the page once, the whole measurement's panels among them.
    for (let i = 0; i < TAB_STOPS; i++) {
      await page.keyboard.press('Tab');
      const el = await page.evaluateHandle(() => document.activeElement);
      const id = await el.evaluate((e) => e.id || e.tagName.toLowerCase());
      if (id === 'body') break;
      const name = await nameOf(el);
      expect(name !== '', `${id} has no name`);
      seen.push(id);
    }
    expect(seen.includes('screen'), `the screen is not reached: ${seen.join(' ')}`);
    expect(!seen.includes('sip'), `the hidden field is reached: ${seen.join(' ')}`);
    const unnamed = [];
    for (const el of await page.$$('a, button, input, select, canvas')) {
      if (!(await nameOf(el))) unnamed.push(await el.evaluate((e) => e.outerHTML.slice(0, 80)));
    }
    expect(unnamed.length === 0, `unnamed: ${unnamed.join(' | ')}`);
  });

  await check('a download link is named with its file', async () => {
    const link = page.locator('#working-file a');
    await link.waitFor({ timeout: WAIT_MS });
    const label = await link.getAttribute('aria-label');
    expect(label === 'Download tempdata.tvk', label);
  });

  await check('the help line and the tooltips list the page\'s keys', async () => {
    const help = await page.locator('#key-help').textContent();
    for (const words of ['Start/Stop', 'markers 1\u201310', 'Main, Octave Leq, Leq, Dose and Ln', 'the range',
      'the device keys'])
      expect(help.includes(words), `the help line lacks "${words}": ${help}`);
    expect(await page.getAttribute('#screen', 'aria-describedby') === 'key-help', 'the screen does not point to it');
    for (let n = 1; n <= 6; n++)
      expect((await page.getAttribute(`.key[data-vk="${192 + n}"]`, 'title')).includes(`Shift+${n}`), `key ${n}`);
  });

  const screenWithKeyboard = async () => {
    await page.evaluate(() => document.activeElement.blur());
    for (let i = 0; i < TAB_STOPS && (await focused()) !== 'screen'; i++) await page.keyboard.press('Tab');
    expect(await focused() === 'screen', 'Tab never reached the screen');
  };

  await check('the title tells the stopped meter\'s level', async () => {
    await sleep(2500);  // past the jacket's priming
    await until('the screens in front', async () => (await state()).screensInFront === true);
    await page.waitForFunction(() => /^Stopped, \d+\.\d dB \u2014 TVK-7$/.test(document.title), null, { timeout: WAIT_MS });
  });

  await check('on the screen, O and M switch the screens; the arrows and Shift+1-6 are the device\'s keys', async () => {
    await screenWithKeyboard();
    const main = await crop(TAB_STRIP);
    await page.keyboard.press('o');
    await page.waitForFunction(([r, was]) => window.__crop(...r) !== was, [TAB_STRIP, main], { timeout: WAIT_MS });
    await page.keyboard.press('m');
    await page.waitForFunction(([r, was]) => window.__crop(...r) === was, [TAB_STRIP, main], { timeout: WAIT_MS });
    sent.length = 0;
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('ArrowDown');
    for (let n = 1; n <= 6; n++) await page.keyboard.press(`Shift+Digit${n}`);
    await until('the keys to be sent', async () => sent.length >= 8);
    const vks = sent.filter((e) => e.type === 'key').map((e) => e.vk);
    expect(JSON.stringify(vks) === '[38,40,193,194,195,196,197,198]', JSON.stringify(sent));
    expect(!sent.some((e) => e.type === 'text'), `typed instead: ${JSON.stringify(sent)}`);
  });

  const speech = [];
  await check('the keyboard alone starts a test; the title shows it running', async () => {
    await screenWithKeyboard();
    await page.exposeFunction('__spoken', (t) => speech.push({ t: Date.now(), text: t }));
    await page.evaluate(() => new MutationObserver(() => window.__spoken(document.getElementById('speech').textContent))
      .observe(document.getElementById('speech'), { childList: true, characterData: true, subtree: true }));
    await page.keyboard.press('s');
    await until('the test to run', async () => (await state()).running === true);
    await page.waitForFunction(() => /^\u25CF \d+\.\d dB \u2014 TVK-7$/.test(document.title), null, { timeout: WAIT_MS });
    await page.waitForFunction(() => /\d:\d\d\.\d/.test(document.getElementById('r-elapsed').textContent) &&
      document.getElementById('r-run').textContent === 'Running', null, { timeout: WAIT_MS });
  });

  await check('3 and 0 set the markers 3 and 10, S stops the test', async () => {
    await sleep(800);
    await page.keyboard.press('3');
    await sleep(600);
    await page.keyboard.press('0');
    await sleep(600);
    await page.keyboard.press('s');
    await until('the test to stop', async () => (await state()).running === false);
    await page.screenshot({ path: join(artefacts, 'keys-stopped.png') });
  });

  await check('the live region is polite and tells the readings at most every few seconds', async () => {
    expect(await page.getAttribute('#speech', 'aria-live') === 'polite', 'not polite');
    // Two announcements, however slowly a loaded machine brings the readings;
    // the spacing is what is checked.
    await until('two announcements', async () => speech.length >= 2, 60000);
    await sleep(6000);
    for (let i = 1; i < speech.length; i++)
      expect(speech[i].t - speech[i - 1].t >= 4500, `two announcements ${speech[i].t - speech[i - 1].t} ms apart`);
    expect(speech.some((s) => /L A F \d+\.\d dB, L A eq \d+\.\d dB/.test(s.text)), JSON.stringify(speech));
  });

  await check('letters of the page\'s keys typed as a dialog opens are its text, not taps behind it', async () => {
    await screenWithKeyboard();
    const before = (await state()).test;
    await tap(page, ...MENU_JOB_AREA);
    // At once, before the page can know of the dialog: M, O, L and D are page keys.
    await page.keyboard.type('mold');
    await page.keyboard.press('Enter');
    await until('the Job / Area OK to begin a new test', async () => (await state()).test === before + 1);
    await page.waitForFunction(() => document.body.dataset.typing === 'none', null, { timeout: WAIT_MS });
    await screenWithKeyboard();
    await page.keyboard.press('s');
    await until('the test to run', async () => (await state()).running === true);
    await sleep(500);
    await page.keyboard.press('s');
    await until('the test to stop', async () => (await state()).running === false);
  });

  await browser.close();
  browser = null;
  await checkSigtermEnds(check, meter, STOP_MS);

  await check('tvkdump finds the markers 3 and 0 in the test the keys took, then the job typed as "mold"', async () => {
    const dump = JSON.parse(await run(tvkdumpPath, ['--json', dataFile]));
    const last = dump.tests[dump.tests.length - 1];
    expect(last.job === 'mold', `job "${last.job}"`);
    const test = dump.tests[dump.tests.length - 2];
    const markers = test.markers.map((m) => m.number);
    expect(JSON.stringify(markers) === '[3,0]', `markers ${JSON.stringify(markers)}`);
    expect(test.intervals.length >= 10, `${test.intervals.length} intervals`);
  });
} catch (e) {
  checks.fail('the test could not go on', e);
} finally {
  if (browser) await browser.close().catch(() => {});
  if (meter && !meter.exit) await meter.stop(STOP_MS);
  rmSync(root, { recursive: true, force: true });
}

checks.finish();
