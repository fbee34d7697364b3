// The meter in the browser: draws the frames the server sends, sends
// stylus, keys and text back, and tells honestly whether the meter is
// there. Everything goes through the /api endpoints.
'use strict';

const W = 480, H = 640;
const canvas = document.getElementById('screen');
const ctx = canvas.getContext('2d');
const sip = document.getElementById('sip');
const $ = (id) => document.getElementById(id);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// This page among the meter's viewers; random, so two tabs count as two.
const viewerId = Array.from(crypto.getRandomValues(new Uint8Array(8)), (b) => b.toString(16).padStart(2, '0')).join('');

// ---- The access token, when the meter asks for one: taken from the
// address into this tab's session storage (kept per origin, so per port)
// and out of the address bar, and sent as a header with every request.
// Never a cookie, which the browser would send to every port of the host.
// A download, which cannot carry the header, goes by a short-lived link.
const accessToken = (() => {
  const here = new URL(location.href);
  const given = here.searchParams.get('token');
  if (given !== null) {
    sessionStorage.setItem('tvk7-token', given);
    here.searchParams.delete('token');
    history.replaceState(null, '', here.pathname + here.search + here.hash);
  }
  return sessionStorage.getItem('tvk7-token') || '';
})();

function authFetch(resource, init = {}) {
  if (!accessToken) return fetch(resource, init);
  const headers = new Headers(init.headers || {});
  headers.set('Authorization', 'Bearer ' + accessToken);
  return fetch(resource, { ...init, headers });
}

async function downloadByLink(path, format) {
  const r = await authFetch('/api/files/link', {
    method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ path, format }),
  });
  if (!r.ok) throw new Error('no link (' + r.status + ')');
  const a = document.createElement('a');
  a.href = (await r.json()).url;
  a.setAttribute('download', '');
  a.click();
}

// A download from a route that takes the token as a header (a report, a
// table, a clip): fetched, then saved from a blob under the name the
// server gives, or else `name`. Without a token a plain link would do, but
// one way for both keeps the errors in the page.
async function downloadWithToken(url, name) {
  const r = await authFetch(url, { cache: 'no-store' });
  if (!r.ok) {
    const reply = await r.json().catch(() => ({}));
    throw new Error(reply.error || 'the download was refused (' + r.status + ')');
  }
  const given = /filename="([^"]+)"/.exec(r.headers.get('Content-Disposition') || '');
  const blob = await r.blob();
  const a = document.createElement('a');
  a.href = URL.createObjectURL(blob);
  a.download = given ? given[1] : name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 60000);
}

// ---- Fitting the screen. It takes all the room it has: on a wide window
// with the keys beside it and the live level and the panels beside it; on a
// low one (a phone on its side) the whole height, the live level beside it
// and the panels folded behind a button; on a narrow one the live level
// above it and the panels below. Crisp where a whole number of device
// pixels per screen pixel loses little room, smoothly filtered where the
// scale must be fractional (nearest-neighbour at odd factors would break
// strokes).
const PANELS_MIN = 300, PANELS_MAX = 440, GAP = 12, LOW = 600, READOUT_MIN = 170;

function fit() {
  const layout = $('layout'), device = $('device'), panels = $('panels'), readout = $('readout');
  const vw = document.documentElement.clientWidth, vh = window.innerHeight;
  const dpr = window.devicePixelRatio || 1;
  const wide = vw > vh;
  device.dataset.keys = wide ? 'beside' : 'below';
  const mode = !wide ? 'tall' : vh < LOW ? 'fold' : 'wide';
  layout.dataset.mode = mode;
  const pad = 2 * parseFloat(getComputedStyle(layout).paddingTop || '0');
  // What the device needs around its screen, at the screen's present size.
  const shown = canvas.getBoundingClientRect();
  const chromeW = device.offsetWidth - shown.width, chromeH = device.offsetHeight - shown.height;
  const above = mode === 'tall' ? readout.offsetHeight + GAP : 0;
  const byHeight = (vh - pad - chromeH - above) / H;
  const room = vw - pad - (W * byHeight + chromeW) - GAP;
  const beside = mode === 'fold' || (mode === 'wide' && room >= PANELS_MIN);
  if (mode === 'wide' && !beside) layout.dataset.mode = 'tall';
  layout.dataset.panels = mode === 'fold' ? 'folded' : beside ? 'beside' : 'below';
  const sideW = mode === 'fold' ? Math.max(READOUT_MIN, Math.min(PANELS_MAX, room))
    : beside ? Math.min(PANELS_MAX, room) : Math.min(PANELS_MAX, vw - pad);
  panels.style.width = mode === 'fold' ? '' : sideW + 'px';
  readout.style.width = mode === 'tall' ? Math.min(PANELS_MAX, vw - pad) + 'px' : sideW + 'px';
  const availW = vw - pad - chromeW - (beside ? sideW + GAP : 0);
  const fitted = Math.max(0.1, Math.min(availW / W, byHeight));
  const whole = Math.floor(fitted * dpr + 1e-6) / dpr;
  const crisp = whole * dpr >= 1 && whole >= 0.9 * fitted;
  const scale = crisp ? whole : fitted;
  canvas.style.width = (W * scale) + 'px';
  canvas.style.height = (H * scale) + 'px';
  canvas.style.imageRendering = crisp ? 'pixelated' : 'auto';
  document.body.dataset.scale = String(scale);
  document.body.dataset.rendering = crisp ? 'crisp' : 'smooth';
}
let fitTimer = null;
window.addEventListener('resize', () => {
  clearTimeout(fitTimer);
  fitTimer = setTimeout(() => { fit(); fit(); }, 30);
});

// ---- Whether the meter answers. "up": it does; "down": it does not;
// "ended": the program said it ended; "waiting": not heard from yet. Each
// start of the program has its own run id: another one means it restarted.
let link = 'waiting', endedHow = '', knownRun = null;
// The newest readings the meter gave, with the page's time of them.
let lastKnown = null;

const LINK_TEXT = {
  waiting: 'Waiting for the meter\u2026',
  down: 'The meter is not running',
  exit: 'The meter program has ended: it was closed with Exit.',
  signal: 'The meter program has ended: it was stopped from outside.',
  token: 'This page needs the meter\u2019s access token: open the address with ?token= that the program printed.',
};

function setLink(state, how = '') {
  if (state === link && how === endedHow) return;
  link = state;
  endedHow = how;
  document.body.dataset.link = state === 'ended' ? 'ended' : state;
  const text = state === 'ended' ? (LINK_TEXT[how] || 'The meter program has ended.') : LINK_TEXT[state] || '';
  $('offline').textContent = text;
  if (state !== 'up') linkMessage(text, state === 'ended' ? 'ended' : 'down');
  else if ($('link-message').classList.contains('down') || $('link-message').classList.contains('ended'))
    linkMessage('', '');
  if (state !== 'up') {
    showUnknown();
    showGone();
    meterBack();
  }
  updateControls();
  showTitle();
  speak();
}

let linkTimer = null;
function linkMessage(text, kind) {
  const m = $('link-message');
  m.textContent = text;
  m.className = 'link ' + kind;
  clearTimeout(linkTimer);
  if (kind === 'ok') linkTimer = setTimeout(() => { if (m.classList.contains('ok')) linkMessage('', ''); }, 15000);
}

// A reply from the server: the meter is there, and maybe a new run of it.
function answered(run) {
  if (!run) return;
  // A late answer of the run that said it ended changes nothing; only a
  // new run of the program brings the page back.
  if (link === 'ended' && run === knownRun) return;
  const restarted = knownRun !== null && run !== knownRun;
  knownRun = run;
  setLink('up');
  if (restarted) {
    frameNumber = 0;
    inputNeeded = 0;  // a new run counts afresh
    detachedSince = null;
    $('gap-note').hidden = true;
    linkMessage('The meter restarted; the page has loaded its state again.', 'ok');
    message('jacket-message', '');
    document.body.dataset.restarts = String(Number(document.body.dataset.restarts || 0) + 1);
    sourceShown = false;
    loadLimits();
    loadSources();
    loadFiles();
    refreshState();
  }
}

function unreachable(status) {
  if (link === 'ended') return;  // it said so itself
  setLink(status === 401 ? 'token' : 'down');
}

// ---- While the meter does not answer, one probe at a time asks for it, ever
// more rarely, so that a page left open beside a stopped meter stays quiet.
const BACKOFF_MS = [1000, 2000, 4000, 8000, 10000];
let probing = null;

// Settles once the meter answers again.
function meterBack() {
  if (!probing) {
    probing = (async () => {
      for (let i = 0; link !== 'up'; i++) {
        await sleep(BACKOFF_MS[Math.min(i, BACKOFF_MS.length - 1)]);
        await refreshState();
      }
      probing = null;
    })();
  }
  return probing;
}

// ---- Frames: one long poll at a time; the server answers when the
// screen changed (200 with X-Frame) or after a while (204). A page that
// shows the frame before gets only the rows that changed (X-Patch: "X,W;"
// then "Y:H" for each band, stacked in the picture).
let frameNumber = 0;
let frameRun = '';

function drawFrame(bitmap, patch) {
  if (!patch) {
    ctx.drawImage(bitmap, 0, 0);
    return;
  }
  document.body.dataset.patches = String(Number(document.body.dataset.patches || 0) + 1);
  const [columns, bands] = patch.split(';');
  const [x, w] = columns.split(',').map(Number);
  let from = 0;
  for (const band of bands.split(',')) {
    const [y, h] = band.split(':').map(Number);
    ctx.drawImage(bitmap, 0, from, w, h, x, y, w, h);
    from += h;
  }
}

async function pollFrames() {
  for (;;) {
    try {
      const patches = frameNumber > 0 && frameRun ? '&patch=1&run=' + encodeURIComponent(frameRun) : '';
      const r = await authFetch('/api/frame?after=' + frameNumber + '&viewer=' + viewerId + patches, { cache: 'no-store' });
      if (r.status === 200 || r.status === 204) {
        answered(r.headers.get('X-Run'));
        if (r.status === 200) {
          const n = Number(r.headers.get('X-Frame'));
          const bitmap = await createImageBitmap(await r.blob());
          drawFrame(bitmap, r.headers.get('X-Patch'));
          bitmap.close();
          frameNumber = n;
          frameRun = r.headers.get('X-Run') || '';
          document.body.dataset.frame = String(n);
          stateSoon();
        }
      } else {
        const reply = await r.json().catch(() => ({}));
        if (reply.ended) setLink('ended', reply.ended);
        else unreachable(r.status);
        await meterBack();
      }
    } catch (e) {
      unreachable(0);
      await meterBack();
    }
  }
}

// ---- Input: sent one at a time, in order; moves waiting to be sent are
// merged into the newest.
const pending = [];
let sending = false;

function send(event) {
  if (link !== 'up') return;
  const last = pending[pending.length - 1];
  if (event.type === 'move' && last && last.type === 'move') pending[pending.length - 1] = event;
  else pending.push(event);
  if (!sending) drain();
}

async function drain() {
  sending = true;
  while (pending.length) {
    const event = pending.shift();
    try {
      const r = await authFetch('/api/input', {
        method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(event),
      });
      // A refused event (too many at once) is dropped, as a busy device would.
      if (!r.ok) await r.text();
      inputNeeded = Math.max(inputNeeded, Number(r.headers.get('X-Input') || 0));
    } catch (e) {
      pending.length = 0;  // the meter is gone; stale input must not replay later
    }
  }
  sending = false;
}

// Everything goes out in the order it was done: a page key first waits
// until the meter has handled all the page sent before it (so that the
// reading truly says whether its screens are in front), and what follows
// waits for it.
let inputChain = Promise.resolve();
function inOrder(fn) { inputChain = inputChain.then(fn).catch(() => {}); }
const sendInOrder = (event) => inOrder(() => send(event));

function screenPoint(e) {
  const r = canvas.getBoundingClientRect();
  const x = Math.floor((e.clientX - r.left) * W / r.width);
  const y = Math.floor((e.clientY - r.top) * H / r.height);
  return { x: Math.min(W - 1, Math.max(0, x)), y: Math.min(H - 1, Math.max(0, y)) };
}

// A second press soon after and near the first is the double tap.
const DOUBLE_MS = 400, DOUBLE_PX = 16;
let lastPress = null;
let stylusDown = false;

canvas.addEventListener('pointerdown', (e) => {
  if (e.button !== 0 || stylusDown) return;
  e.preventDefault();
  canvas.setPointerCapture(e.pointerId);
  const p = screenPoint(e);
  const now = performance.now();
  const isDouble = lastPress && now - lastPress.t < DOUBLE_MS &&
    Math.abs(p.x - lastPress.x) <= DOUBLE_PX && Math.abs(p.y - lastPress.y) <= DOUBLE_PX;
  lastPress = isDouble ? null : { t: now, x: p.x, y: p.y };
  stylusDown = true;
  sendInOrder({ type: isDouble ? 'dbl' : 'down', x: p.x, y: p.y });
  if (document.activeElement !== sip) canvas.focus({ preventScroll: true });
});
canvas.addEventListener('pointermove', (e) => {
  if (!stylusDown) return;
  const p = screenPoint(e);
  sendInOrder({ type: 'move', x: p.x, y: p.y });
});
function lift(e) {
  if (!stylusDown) return;
  stylusDown = false;
  const p = screenPoint(e);
  sendInOrder({ type: 'up', x: p.x, y: p.y });
}
canvas.addEventListener('pointerup', lift);
canvas.addEventListener('pointercancel', lift);
canvas.addEventListener('contextmenu', (e) => e.preventDefault());

// ---- Hardware keys around the screen. The keyboard goes back to the
// screen after one, as it would on the handheld.
for (const b of document.querySelectorAll('.key[data-vk]')) {
  b.addEventListener('click', () => {
    sendInOrder({ type: 'key', vk: Number(b.dataset.vk) });
    if (document.activeElement !== sip) canvas.focus({ preventScroll: true });
  });
}

// ---- Keyboard: only while the screen (or the soft input panel) has the
// focus. Named keys and accelerators go as virtual keys, characters as
// text. Tab is left to the browser, so that the focus can always leave.
const NAMED = {
  ArrowUp: 38, ArrowDown: 40, ArrowLeft: 37, ArrowRight: 39, Enter: 13, Backspace: 8,
  Escape: 27, Delete: 46, Home: 36, End: 35, PageUp: 33, PageDown: 34,
};

function keyCodeOf(key) {
  if (/^[a-z0-9]$/i.test(key)) return key.toUpperCase().charCodeAt(0);
  return 0;
}


// The number of the newest event sent, and how many the newest reading
// says the meter had handled.
let inputNeeded = 0, inputHandled = 0;
const settled = () => !sending && !pending.length && inputHandled >= inputNeeded;
async function whenSettled() {
  for (let i = 0; i < 30 && link === 'up' && !settled(); i++) {
    await sleep(60);
    if (!sending && !pending.length) await refreshState();
  }
  return settled();
}

function meterKey(e) {
  if (e.isComposing || e.altKey) return;
  if (e.target === canvas && isPageKey(e)) {
    e.preventDefault();
    const typed = { key: e.key, code: e.code, shift: e.shiftKey };
    inOrder(() => pageKeyOrText(typed));
    return;
  }
  if (e.key in NAMED) {
    // In the panel's field, Backspace on nothing is told by beforeinput.
    if (e.target === sip && e.key === 'Backspace') return;
    e.preventDefault();
    sendInOrder({ type: 'key', vk: NAMED[e.key], ctrl: e.ctrlKey, shift: e.shiftKey });
    return;
  }
  if (e.ctrlKey || e.metaKey) {
    // The browser's own: reload, and what it never hands to a page.
    if (/^[rltwn]$/i.test(e.key)) return;
    const vk = keyCodeOf(e.key);
    if (vk) {
      e.preventDefault();
      sendInOrder({ type: 'key', vk, ctrl: true, shift: e.shiftKey });
    }
    return;
  }
  if (e.key.length === 1 && e.target === canvas) {
    e.preventDefault();
    sendInOrder({ type: 'text', text: e.key });
  }
}
canvas.addEventListener('keydown', meterKey);
sip.addEventListener('keydown', meterKey);

// The soft input panel is the browser's own keyboard: while the meter's
// panel is up or one of its edit fields has the focus, this field takes
// what is typed (phones included). The keyboard button raises it for what
// the page cannot tell.
sip.addEventListener('input', () => {
  if (sip.value) sendInOrder({ type: 'text', text: sip.value });
  sip.value = '';
});
sip.addEventListener('beforeinput', (e) => {
  if (e.inputType === 'deleteContentBackward' && !sip.value) sendInOrder({ type: 'key', vk: 8 });
});

function isPanelControl(el) {
  return el && el !== sip && el.closest && el.closest('#panels') !== null;
}

let meterPanel = false, meterEditing = false, typingAsked = false;

function showTyping() {
  const up = meterPanel || meterEditing || typingAsked;
  const was = sip.classList.contains('up');
  sip.classList.toggle('up', up);
  sip.tabIndex = up ? 0 : -1;
  sip.setAttribute('aria-hidden', String(!up));
  $('keyboard').setAttribute('aria-pressed', String(up));
  document.body.dataset.panel = meterPanel ? 'up' : 'down';
  document.body.dataset.typing = meterEditing ? 'edit' : meterPanel ? 'panel' : typingAsked ? 'asked' : 'none';
  if (up && !was && !isPanelControl(document.activeElement)) sip.focus({ preventScroll: true });
  if (!up && was && document.activeElement === sip) canvas.focus({ preventScroll: true });
  if (up !== was) { fit(); fit(); }
}

function showPanel(panel, editing) {
  meterPanel = !!panel;
  meterEditing = !!editing;
  showTyping();
}

// Focused here, in the tap itself, so that a phone opens its keyboard.
function askKeyboard() {
  typingAsked = true;
  showTyping();
  sip.focus({ preventScroll: true });
}
$('keyboard').addEventListener('click', askKeyboard);
sip.addEventListener('blur', () => {
  if (!typingAsked) return;
  typingAsked = false;
  showTyping();
});

// ---- The page's own keys, while the screen has the keyboard and the
// meter's screens are in front (no dialog, panel or menu, no edit field):
// each does what the matching tap or key of the device does. Screen pixels
// of the five tabs, Start/Stop and the ten markers of the main screen.
const TABS = { m: [29, 567], o: [141, 567], l: [230, 567], d: [292, 567], n: [350, 567] };
const START_STOP = [431, 529];
const MARKERS = [[70, 331], [106, 331], [141, 331], [176, 331], [211, 331],
  [246, 331], [281, 331], [316, 331], [351, 331], [396, 331]];
let screensInFront = false;

function tapAt([x, y]) {
  send({ type: 'down', x, y });
  send({ type: 'up', x, y });
}

const PAGE_LETTERS = /^[smoldnp]$/;

function isPageKey(e) {
  if (e.ctrlKey || e.metaKey) return false;
  const digit = /^Digit([0-9])$/.exec(e.code);
  if (digit) return !e.shiftKey || (digit[1] >= '1' && digit[1] <= '6');
  return !e.shiftKey && PAGE_LETTERS.test(e.key);
}

// What the key does once the meter has caught up: the page's action while
// its screens are in front, else the character typed, as ever.
async function pageKeyOrText(typed) {
  const known = await whenSettled();
  if (!(known && screensInFront && !meterPanel && !meterEditing && link === 'up')) {
    send({ type: 'text', text: typed.key });
    return;
  }
  const digit = /^Digit([0-9])$/.exec(typed.code);
  if (digit && typed.shift) send({ type: 'key', vk: 192 + Number(digit[1]) });
  else if (digit) {
    // Markers are the main screen's: it comes to the front first.
    tapAt(TABS.m);
    tapAt(MARKERS[(Number(digit[1]) + 9) % 10]);
  } else if (typed.key === 's') tapAt(START_STOP);
  else if (typed.key === 'p') togglePanels();
  else tapAt(TABS[typed.key]);
}

// ---- Folded panels (a phone on its side): behind a button.
function togglePanels(open) {
  const show = open === undefined ? document.body.dataset.panelsOpen !== 'open' : open;
  document.body.dataset.panelsOpen = show ? 'open' : 'closed';
  $('show-panels').setAttribute('aria-expanded', String(show));
  $('show-panels').textContent = show ? 'Hide panels' : 'Panels';
}
$('show-panels').addEventListener('click', () => togglePanels());

// ---- State: the jacket and the meter, polled and refreshed after frames.
let stateTimer = null;
let lastState = 0;
let sourceShown = false;
let jacketAttached = null;  // null: not known
// Since when the page has seen the jacket detached (its clock), and
// whether it was so when the page first heard of it.
let detachedSince = null, detachedAtFirst = false, jacketSeen = false;

// The source picker starts at what the jacket plays.
function pickSource(form) {
  const kind = $('source-kind');
  const m = /^(tone):([^:]+):([^:]+)$/.exec(form) || /^(noise:\w+):([^:]+)$/.exec(form);
  if (m && m[1] === 'tone') { kind.value = 'tone'; $('tone-hz').value = m[2]; $('level-db').value = m[3]; }
  else if (m) { kind.value = m[1]; $('level-db').value = m[2]; }
  else if (form.startsWith('wav:')) kind.value = 'wav';
  else if ([...kind.options].some((o) => o.value === form)) kind.value = form;
  showParams();
}

function showJacket(jacket) {
  if (!jacket) return;
  const s = $('jacket-status');
  s.textContent = (jacket.attached ? 'Attached' : 'Detached') + ' \u2014 ' + jacket.source;
  s.className = 'status ' + (jacket.attached ? 'attached' : 'detached');
  document.body.dataset.jacket = jacket.attached ? 'attached' : 'detached';
  jacketAttached = jacket.attached;
  trackGap(jacket.attached);
  updateControls();
}

// A detached jacket gives no signal; once it is back, the page says how
// long the gap was.
function trackGap(attached) {
  const now = Date.now();
  if (!attached && detachedSince === null) {
    detachedSince = now;
    detachedAtFirst = !jacketSeen;
    $('gap-note').hidden = true;
  } else if (attached && detachedSince !== null) {
    const note = $('gap-note');
    note.textContent = 'The signal is back: it was missing for ' + (detachedAtFirst ? 'at least ' : '') +
      seconds(now - detachedSince) + ' while the jacket was detached (' + clock(new Date(detachedSince)) +
      '\u2013' + clock(new Date(now)) + ').';
    note.dataset.test = String(lastKnown ? lastKnown.test : '');
    note.hidden = false;
    detachedSince = null;
  }
  jacketSeen = true;
}

function seconds(ms) { return (ms / 1000).toFixed(1) + ' s'; }
function clock(d) { return d.toLocaleTimeString('en-GB', { hour12: false }); }

// The test's time as the meter shows it: m:ss.s, or h:mm:ss.s.
function elapsedText(s) {
  const tenths = Math.round(s * 10);
  const h = Math.floor(tenths / 36000), m = Math.floor(tenths / 600) % 60, sec = (tenths % 600) / 10;
  const ss = sec.toFixed(1).padStart(4, '0');
  return h ? h + ':' + String(m).padStart(2, '0') + ':' + ss : m + ':' + ss;
}

const levelText = (v) => (v === null || v === undefined ? '\u2013' : v.toFixed(1));

// What the page cannot know while the meter does not answer.
function showUnknown() {
  const s = $('jacket-status');
  s.textContent = 'Not known: the meter does not answer';
  s.className = 'status unknown';
  document.body.dataset.jacket = 'unknown';
  jacketAttached = null;
}

function showMeter(s) {
  const line = $('meter-line');
  $('last-known').hidden = true;
  if (!('level' in s)) { line.hidden = true; return; }
  const noSignal = !!(s.jacket && !s.jacket.attached);
  lastKnown = { level: s.level, laeq: s.laeq, running: !!s.running, test: s.test, elapsed: s.elapsed,
    noSignal, at: new Date() };
  line.hidden = false;
  // No signal: nothing is measured, whatever the meter's screen still shows.
  $('m-run').hidden = noSignal;
  $('m-reading').hidden = noSignal;
  $('m-signal').hidden = !noSignal;
  if (noSignal) $('m-signal').textContent = 'No signal: the jacket is detached' +
    (detachedSince !== null ? ' (' + (detachedAtFirst ? 'at least ' : '') + Math.round((Date.now() - detachedSince) / 1000) + ' s)' : '');
  $('m-run').textContent = s.running ? 'Running' : 'Stopped';
  $('m-run').classList.toggle('running', !!s.running);
  $('m-test').textContent = String(s.test);
  $('m-level').textContent = levelText(s.level);
  $('m-over').hidden = !s.over;
  $('m-under').hidden = !s.under;
  const v = $('viewers');
  v.hidden = !(s.viewers > 1);
  v.textContent = s.viewers + ' viewers';
  const gap = $('gap-note');
  if (!gap.hidden && gap.dataset.test !== String(s.test)) gap.hidden = true;
  showDose(s.doseNext);
  showReadout();
  showTitle();
  speak();
}

// The dose rule chosen on the Dose screen counts from the next cleared run.
function showDose(next) {
  const note = $('dose-note');
  note.hidden = !next;
  if (next) note.textContent = 'The new dose settings (criterion ' + next.criterion.toFixed(1) + ' dB, threshold ' +
    next.threshold.toFixed(1) + ' dB, exchange rate ' + next.exchangeRate +
    ' dB) wait for the next new test: they count once the run is cleared, not in the run that stands now.';
}

// The meter is gone: its state says so alone, and the last readings are
// shown as what they are.
function showGone() {
  $('meter-line').hidden = true;
  $('dose-note').hidden = true;
  const k = $('last-known');
  k.hidden = !lastKnown;
  if (lastKnown) k.textContent = 'Last known, at ' + clock(lastKnown.at) + ': ' +
    (lastKnown.noSignal ? 'no signal' : (lastKnown.running ? 'running' : 'stopped') + ', L\u2090F ' +
      levelText(lastKnown.level) + ' dB') + ', test ' + lastKnown.test + '.';
  showReadout();
}

// ---- The big live level.
function showReadout() {
  const up = link === 'up' && lastKnown;
  const k = lastKnown || {};
  const run = $('r-run');
  run.textContent = link === 'ended' ? 'Ended' : link !== 'up' ? 'Not running' : k.noSignal ? 'No signal'
    : k.running ? 'Running' : 'Stopped';
  run.classList.toggle('running', !!(up && k.running && !k.noSignal));
  $('r-elapsed').textContent = typeof k.elapsed === 'number' ? elapsedText(k.elapsed) : '';
  $('r-level').textContent = k.noSignal ? '\u2013' : levelText(k.level);
  $('r-laeq').textContent = levelText(k.laeq);
  const note = $('r-note');
  note.textContent = !lastKnown ? '' : link !== 'up' ? 'Last known, at ' + clock(k.at)
    : k.noSignal ? 'No signal: the jacket is detached' : '';
  $('readout').dataset.state = link !== 'up' ? 'gone' : k.noSignal ? 'nosignal' : k.running ? 'running' : 'stopped';
}

// The title follows the state, so that a tab among others tells it.
function showTitle() {
  const k = lastKnown;
  let t = 'TVK-7';
  if (link === 'ended') t = 'Ended \u2014 TVK-7';
  else if (link === 'down') t = 'Not running \u2014 TVK-7';
  else if (link === 'up' && k && k.noSignal) t = 'No signal \u2014 TVK-7';
  else if (link === 'up' && k && k.running) t = '\u25CF ' + levelText(k.level) + ' dB \u2014 TVK-7';
  else if (link === 'up' && k) t = 'Stopped, ' + levelText(k.level) + ' dB \u2014 TVK-7';
  if (document.title !== t) document.title = t;
}

// Screen readers hear the readings, politely and at most every few seconds.
const SPEAK_MS = 5000;
let spokenAt = 0, speakTimer = null;
function speak() {
  if (speakTimer) return;
  const wait = Math.max(0, spokenAt + SPEAK_MS - Date.now());
  speakTimer = setTimeout(() => {
    speakTimer = null;
    spokenAt = Date.now();
    const k = lastKnown;
    let text;
    if (link !== 'up') text = $('link-message').textContent;
    else if (!k) return;
    else if (k.noSignal) text = 'No signal: the jacket is detached.';
    else text = (k.running ? 'Running' : 'Stopped') + ', test ' + k.test + ': L A F ' + levelText(k.level) +
      ' dB, L A eq ' + levelText(k.laeq) + ' dB' + (typeof k.elapsed === 'number' ? ', ' + elapsedText(k.elapsed) : '') + '.';
    if ($('speech').textContent !== text) $('speech').textContent = text;
  }, wait);
}

async function refreshState() {
  lastState = performance.now();
  try {
    const r = await authFetch('/api/state?viewer=' + viewerId, { cache: 'no-store' });
    if (!r.ok) { unreachable(r.status); return; }
    const s = await r.json();
    if (s.ended) { setLink('ended', s.ended); return; }
    answered(s.run);
    if (link !== 'up') return;
    showJacket(s.jacket);
    if (s.jacket && !sourceShown) { sourceShown = true; pickSource(s.jacket.source); }
    if ('panel' in s) showPanel(s.panel, s.editing);
    screensInFront = !!s.screensInFront;
    inputHandled = Number(s.inputHandled || 0);
    showMeter(s);
    document.body.dataset.viewers = String(s.viewers);
    // Panels of their own files read the same state, never a poll of their own.
    document.dispatchEvent(new CustomEvent('meterstate', { detail: s }));
  } catch (e) {
    unreachable(0);
  }
}

function stateSoon() {
  if (stateTimer) return;
  const wait = Math.max(0, 250 - (performance.now() - lastState));
  stateTimer = setTimeout(() => { stateTimer = null; refreshState(); }, wait);
}

// Buttons that mean something now are the only ones enabled.
function updateControls() {
  const up = link === 'up';
  $('attach').disabled = !up || jacketAttached !== false;
  $('detach').disabled = !up || jacketAttached !== true;
  $('codec-loss').disabled = !up || jacketAttached !== true;
  $('apply-source').disabled = !up;
  $('upload').disabled = !up || !$('upload-file').files.length;
  $('refresh-files').disabled = !up;
  for (const k of document.querySelectorAll('.key')) k.disabled = !up;
}

// ---- Jacket panel.
// The server's reasons are phrases; the page shows them as sentences.
function sentence(text) {
  const t = String(text).trim();
  if (!t) return t;
  const s = t[0].toUpperCase() + t.slice(1);
  return /[.!?]$/.test(s) ? s : s + '.';
}

function message(id, text, ok) {
  const m = $(id);
  m.textContent = sentence(text);
  m.classList.toggle('ok', !!ok);
}

async function jacket(body) {
  try {
    const r = await authFetch('/api/jacket', {
      method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body),
    });
    const reply = await r.json().catch(() => ({}));
    if (r.ok) {
      showJacket(reply.jacket);
      message('jacket-message', 'done', true);
    } else {
      message('jacket-message', reply.error || ('refused (' + r.status + ')'));
    }
  } catch (e) {
    message('jacket-message', 'the meter does not answer');
  }
}

$('attach').addEventListener('click', () => jacket({ action: 'attach' }));
$('detach').addEventListener('click', () => jacket({ action: 'detach' }));
$('codec-loss').addEventListener('click', () => jacket({ action: 'codec-loss' }));

// The limits of the form are the server's; these stand until it tells them.
let limits = { toneHz: { min: 1, max: 22000 }, levelDb: { min: -20, max: 180 },
  upload: { maxBytes: 0, folder: '\\Sources', formats: [] } };

async function loadLimits() {
  try {
    const r = await authFetch('/api/limits', { cache: 'no-store' });
    if (!r.ok) return;
    limits = await r.json();
    $('tone-hz').min = limits.toneHz.min;
    $('tone-hz').max = limits.toneHz.max;
    $('level-db').min = limits.levelDb.min;
    $('level-db').max = limits.levelDb.max;
    $('sources-folder').textContent = limits.upload.folder;
    const f = limits.upload.formats;
    const common = ['wav', 'flac', 'aiff', 'ogg', 'mp3'].filter((e) => f.includes(e));
    $('formats').textContent = common.map((e) => e.toUpperCase()).join(', ') + ' and other sound files';
    $('formats').title = 'Every file named ' + f.map((e) => '.' + e).join(' ');
    $('upload-file').accept = f.map((e) => '.' + e).join(',');
  } catch (e) { /* the defaults stand */ }
}

// A number of the form within its limits, or a sentence saying why not.
function within(id, what, unit, range) {
  const v = $(id).value.trim();
  const n = Number(v);
  if (v === '' || !Number.isFinite(n) || n < range.min || n > range.max)
    return { error: 'the ' + what + ' must be a number of ' + unit + ' from ' + range.min + ' to ' + range.max };
  return { value: v };
}

function sourceForm() {
  const kind = $('source-kind').value;
  if (kind === 'wav') {
    const file = $('wav-file').value;
    return file ? { form: 'wav:' + file } : { error: 'there is no recording in ' + limits.upload.folder + ' yet' };
  }
  if (kind !== 'tone' && !kind.startsWith('noise:')) return { form: kind };
  const db = within('level-db', 'level', 'dB', limits.levelDb);
  if (db.error) return db;
  if (kind.startsWith('noise:')) return { form: kind + ':' + db.value };
  const hz = within('tone-hz', 'frequency', 'Hz', limits.toneHz);
  return hz.error ? hz : { form: 'tone:' + hz.value + ':' + db.value };
}

function showParams() {
  const kind = $('source-kind').value;
  $('hz-param').hidden = kind !== 'tone';
  $('db-param').hidden = !(kind === 'tone' || kind.startsWith('noise:'));
  $('wav-param').hidden = kind !== 'wav';
  if (kind === 'wav') loadSources();
}
$('source-kind').addEventListener('change', showParams);
$('apply-source').addEventListener('click', () => {
  const s = sourceForm();
  if (s.error) message('jacket-message', s.error);
  else jacket({ action: 'source', source: s.form });
});

async function loadSources(select) {
  try {
    const r = await authFetch('/api/sources', { cache: 'no-store' });
    const files = r.ok ? await r.json() : [];
    const list = $('wav-file');
    const keep = select || list.value;
    const prefix = limits.upload.folder + '\\';
    list.replaceChildren(...files.map((f) => new Option(f.path.startsWith(prefix) ? f.path.slice(prefix.length) : f.path, f.path)));
    if (!files.length) list.append(new Option('(no recordings in ' + limits.upload.folder + ' yet)', ''));
    if (files.some((f) => f.path === keep)) list.value = keep;
  } catch (e) { /* shown as an empty list */ }
}

// ---- Recordings into \Sources: checked here against the server's own
// limits first, so that the page says why before sending anything.
function uploadProblem(file) {
  const name = file.name;
  const dot = name.lastIndexOf('.');
  const ext = dot > 0 ? name.slice(dot + 1).toLowerCase() : '';
  if (/[\\/:*?"<>|\x00-\x1f\x7f]/.test(name) || /^[. ]|[. ]$/.test(name))
    return '"' + name + '" cannot be a name on the device: use letters, digits and spaces';
  if (limits.upload.formats.length && !limits.upload.formats.includes(ext))
    return '"' + name + '" is not named as a sound file the jacket can play (such as .wav, .flac or .aiff)';
  if (limits.upload.maxBytes && file.size > limits.upload.maxBytes)
    return 'the recording is too large: the meter takes recordings of up to ' +
      +(limits.upload.maxBytes / 1048576).toPrecision(3) + ' MB';
  return '';
}

$('upload-file').addEventListener('change', updateControls);
$('upload').addEventListener('click', async () => {
  const file = $('upload-file').files[0];
  if (!file) return;
  const problem = uploadProblem(file);
  if (problem) { message('jacket-message', problem); return; }
  message('jacket-message', 'sending ' + file.name + '\u2026', true);
  $('upload').disabled = true;
  try {
    const r = await authFetch('/api/sources?name=' + encodeURIComponent(file.name), {
      method: 'POST', headers: { 'Content-Type': 'application/octet-stream' }, body: file,
    });
    const reply = await r.json().catch(() => ({}));
    if (r.status === 201) {
      message('jacket-message', reply.path + ' is on the device; choose it and Set source to play it', true);
      $('source-kind').value = 'wav';
      showParams();
      await loadSources(reply.path);
      $('upload-file').value = '';
    } else {
      message('jacket-message', reply.error || ('refused (' + r.status + ')'));
    }
  } catch (e) {
    message('jacket-message', 'the recording did not reach the meter');
  }
  updateControls();
});

// ---- Files panel.
function sizeText(n) {
  return n < 1024 ? n + ' B' : n < 1048576 ? (n / 1024).toFixed(1) + ' KB' : (n / 1048576).toFixed(1) + ' MB';
}

// Named after the file it gives, for screen readers and tooltips alike.
function downloadLink(path, format) {
  const a = document.createElement('a');
  a.href = '/api/files/download?path=' + encodeURIComponent(path) + '&format=' + format;
  const base = path.slice(path.lastIndexOf('\\') + 1).replace(/\.[^.]*$/, '');
  const name = base + '.' + format;
  a.textContent = '.' + format;
  a.setAttribute('download', name);
  a.setAttribute('aria-label', 'Download ' + name);
  a.title = format === 'csv' ? 'Download ' + name + ': one row per 100 ms interval' : 'Download ' + name;
  a.dataset.format = format;
  if (accessToken) {
    a.addEventListener('click', (e) => {
      e.preventDefault();
      downloadByLink(path, format).catch(() => message('files-message', 'cannot download ' + path));
    });
  }
  return a;
}

// The measurement's report: one HTML file, fetched with the token.
function reportLink(path) {
  const base = path.slice(path.lastIndexOf('\\') + 1).replace(/\.[^.]*$/, '');
  const a = document.createElement('a');
  a.href = '/api/report?path=' + encodeURIComponent(path);
  a.textContent = 'Report';
  a.dataset.format = 'report';
  a.setAttribute('download', base + '.html');
  a.setAttribute('aria-label', 'Download the report of ' + base + ' (HTML)');
  a.addEventListener('click', (e) => {
    e.preventDefault();
    message('files-message', 'making the report of ' + base + '\u2026', true);
    downloadWithToken(a.href, base + '.html').then(() => message('files-message', '', true))
      .catch((x) => message('files-message', x.message || 'cannot download the report'));
  });
  return a;
}

// Long device paths break after their backslashes only.
function pathText(el, path) {
  path.split('\\').forEach((part, i) => {
    if (i) el.append('\\', document.createElement('wbr'));
    el.append(part);
  });
}

async function loadFiles() {
  try {
    const r = await authFetch('/api/files', { cache: 'no-store' });
    if (!r.ok) { message('files-message', 'cannot list the files (' + r.status + ')'); return; }
    const all = await r.json();
    const files = all.filter((f) => !f.working);
    const body = $('files').tBodies[0];
    body.replaceChildren(...files.map((f) => {
      const tr = document.createElement('tr');
      const cell = (cls, text) => {
        const td = document.createElement('td');
        td.className = cls;
        td.textContent = text;
        tr.append(td);
        return td;
      };
      pathText(cell('path', ''), f.path);
      cell('size', sizeText(f.size));
      cell('time', f.time.replace('T', ' ').replace('Z', ''));
      const links = cell('links', '');
      for (const format of f.checks ? ['tvk', 'csv', 'checks'] : ['tvk', 'csv']) links.append(downloadLink(f.path, format));
      links.append(reportLink(f.path));
      const name = f.path.slice(f.path.lastIndexOf('\\') + 1);
      const history = document.createElement('button');
      history.className = 'small history';
      history.textContent = 'History';
      history.setAttribute('aria-label', 'Show the history of ' + name);
      history.addEventListener('click', () => {
        Measurement.show(f.path, name);
        document.getElementById('history-panel').scrollIntoView({ block: 'nearest' });
      });
      cell('show', '').append(history);
      return tr;
    }));
    // The file the meter writes as it measures is its own, not a saved one.
    const working = all.find((f) => f.working);
    const w = $('working-file');
    w.hidden = !working;
    if (working) {
      const path = document.createElement('span');
      path.className = 'path';
      pathText(path, working.path);
      w.replaceChildren('The meter\u2019s working file, ', path, ' (' + sizeText(working.size) +
        '), holds the test being measured; File \u203a Save As on the meter keeps it as a measurement. As it is now: ',
        downloadLink(working.path, 'tvk'));
    }
    message('files-message', files.length ? '' : 'no saved measurement files yet', true);
  } catch (e) {
    message('files-message', 'the meter does not answer');
  }
}
$('refresh-files').addEventListener('click', loadFiles);

// A closed page stops counting among the viewers at once.
window.addEventListener('pagehide', () => {
  authFetch('/api/leave', {
    method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ viewer: viewerId }),
    keepalive: true,
  }).catch(() => {});
});

// ---- Start.
fit();
fit();
updateControls();
showParams();
loadLimits().then(() => loadSources());
pollFrames();
refreshState();
loadFiles();
setInterval(() => { if (link === 'up') refreshState(); }, 1000);
setInterval(() => { if (link === 'up') loadFiles(); }, 10000);
