// The meter in the browser: draws the frames the server sends, and sends
// stylus, keys and text back. Everything goes through the /api endpoints.
'use strict';

const W = 480, H = 640;
const canvas = document.getElementById('screen');
const ctx = canvas.getContext('2d');
const sip = document.getElementById('sip');
const $ = (id) => document.getElementById(id);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// ---- Fitting the screen: whole device pixels per screen pixel when it
// fits at least once, a plain downscale on screens smaller than that.
function fit() {
  const device = $('device');
  const cur = canvas.getBoundingClientRect();
  const chromeW = device.offsetWidth - cur.width;
  const chromeH = device.offsetHeight - cur.height;
  const dpr = window.devicePixelRatio || 1;
  const panelsBeside = window.innerWidth >= 1000 ? $('panels').offsetWidth + 16 : 0;
  const availW = window.innerWidth - 16 - chromeW - panelsBeside;
  const availH = window.innerHeight - 16 - chromeH;
  const s = Math.max(0.1, Math.min(availW / W, availH / H));
  const devicePixels = s * dpr;
  const scale = devicePixels >= 1 ? Math.floor(devicePixels) / dpr : s;
  canvas.style.width = (W * scale) + 'px';
  canvas.style.height = (H * scale) + 'px';
  document.body.dataset.scale = String(scale);
}
window.addEventListener('resize', fit);

// ---- Frames: one long poll at a time; the server answers when the
// screen changed (200 with X-Frame) or after a while (204).
let frameNumber = 0;
function setOnline(online) { $('offline').hidden = online; }

async function pollFrames() {
  for (;;) {
    try {
      const r = await fetch('/api/frame?after=' + frameNumber, { cache: 'no-store' });
      if (r.status === 200) {
        const n = Number(r.headers.get('X-Frame'));
        const bitmap = await createImageBitmap(await r.blob());
        ctx.drawImage(bitmap, 0, 0);
        bitmap.close();
        frameNumber = n;
        document.body.dataset.frame = String(n);
        setOnline(true);
        stateSoon();
      } else if (r.status === 204) {
        setOnline(true);
      } else {
        setOnline(false);
        await sleep(r.status === 401 ? 5000 : 1000);
      }
    } catch (e) {
      setOnline(false);
      await sleep(1000);
    }
  }
}

// ---- Input: sent one at a time, in order; moves waiting to be sent are
// merged into the newest.
const pending = [];
let sending = false;

function send(event) {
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
      const r = await fetch('/api/input', {
        method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(event),
      });
      if (!r.ok) console.warn('input refused', event, await r.text());
    } catch (e) {
      pending.length = 0;  // the meter is gone; stale input must not replay later
    }
  }
  sending = false;
}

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
  send({ type: isDouble ? 'dbl' : 'down', x: p.x, y: p.y });
  if (document.activeElement !== sip) canvas.focus();
});
canvas.addEventListener('pointermove', (e) => {
  if (!stylusDown) return;
  const p = screenPoint(e);
  send({ type: 'move', x: p.x, y: p.y });
});
function lift(e) {
  if (!stylusDown) return;
  stylusDown = false;
  const p = screenPoint(e);
  send({ type: 'up', x: p.x, y: p.y });
}
canvas.addEventListener('pointerup', lift);
canvas.addEventListener('pointercancel', lift);
canvas.addEventListener('contextmenu', (e) => e.preventDefault());
canvas.tabIndex = 0;

// ---- Hardware keys around the screen.
for (const b of document.querySelectorAll('.key[data-vk]')) {
  b.addEventListener('click', () => send({ type: 'key', vk: Number(b.dataset.vk) }));
}

// ---- Keyboard: named keys and accelerators as virtual keys, characters
// as text.
const NAMED = {
  ArrowUp: 38, ArrowDown: 40, ArrowLeft: 37, ArrowRight: 39, Enter: 13, Backspace: 8,
  Escape: 27, Tab: 9, Delete: 46, Home: 36, End: 35, PageUp: 33, PageDown: 34,
};

function keyCodeOf(key) {
  if (/^[a-z0-9]$/i.test(key)) return key.toUpperCase().charCodeAt(0);
  return 0;
}

function isPanelControl(el) {
  return el && el !== sip && el.closest && el.closest('#panels') !== null;
}

document.addEventListener('keydown', (e) => {
  if (isPanelControl(e.target) || e.isComposing) return;
  if (e.key in NAMED) {
    e.preventDefault();
    send({ type: 'key', vk: NAMED[e.key], ctrl: e.ctrlKey, shift: e.shiftKey });
    return;
  }
  if ((e.ctrlKey || e.metaKey) && !e.altKey) {
    const vk = keyCodeOf(e.key);
    if (vk) {
      e.preventDefault();
      send({ type: 'key', vk, ctrl: true, shift: e.shiftKey });
    }
    return;
  }
  if (e.key.length === 1 && !e.altKey && e.target !== sip) {
    e.preventDefault();
    send({ type: 'text', text: e.key });
  }
});

// The soft input panel is the browser's own keyboard: while the meter's
// panel is up, this field takes what is typed (phones included).
sip.addEventListener('input', () => {
  if (sip.value) send({ type: 'text', text: sip.value });
  sip.value = '';
});
sip.addEventListener('beforeinput', (e) => {
  if (e.inputType === 'deleteContentBackward' && !sip.value) send({ type: 'key', vk: 8 });
});

function showPanel(up) {
  const was = sip.classList.contains('up');
  sip.classList.toggle('up', up);
  document.body.dataset.panel = up ? 'up' : 'down';
  if (up && !was && !isPanelControl(document.activeElement)) sip.focus({ preventScroll: true });
  if (!up && was && document.activeElement === sip) sip.blur();
  if (up !== was) fit();
}

// ---- State: the jacket and the meter, polled and refreshed after frames.
let stateTimer = null;
let lastState = 0;
let sourceShown = false;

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
}

async function refreshState() {
  lastState = performance.now();
  try {
    const r = await fetch('/api/state', { cache: 'no-store' });
    if (!r.ok) return;
    const s = await r.json();
    showJacket(s.jacket);
    if (s.jacket && !sourceShown) { sourceShown = true; pickSource(s.jacket.source); }
    if ('panel' in s) showPanel(s.panel);
  } catch (e) { /* the frame poll shows that the meter is away */ }
}

function stateSoon() {
  if (stateTimer) return;
  const wait = Math.max(0, 250 - (performance.now() - lastState));
  stateTimer = setTimeout(() => { stateTimer = null; refreshState(); }, wait);
}

// ---- Jacket panel.
function message(id, text, ok) {
  const m = $(id);
  m.textContent = text;
  m.classList.toggle('ok', !!ok);
}

async function jacket(body) {
  try {
    const r = await fetch('/api/jacket', {
      method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body),
    });
    const reply = await r.json().catch(() => ({}));
    if (r.ok) {
      showJacket(reply.jacket);
      message('jacket-message', 'Done.', true);
    } else {
      message('jacket-message', reply.error || ('Refused (' + r.status + ')'));
    }
  } catch (e) {
    message('jacket-message', 'The meter does not answer.');
  }
}

$('attach').addEventListener('click', () => jacket({ action: 'attach' }));
$('detach').addEventListener('click', () => jacket({ action: 'detach' }));
$('codec-loss').addEventListener('click', () => jacket({ action: 'codec-loss' }));

function sourceForm() {
  const kind = $('source-kind').value;
  const db = $('level-db').value;
  if (kind === 'tone') return 'tone:' + $('tone-hz').value + ':' + db;
  if (kind.startsWith('noise:')) return kind + ':' + db;
  if (kind === 'wav') return 'wav:' + $('wav-file').value;
  return kind;
}

function showParams() {
  const kind = $('source-kind').value;
  $('hz-param').hidden = kind !== 'tone';
  $('db-param').hidden = !(kind === 'tone' || kind.startsWith('noise:'));
  $('wav-param').hidden = kind !== 'wav';
  if (kind === 'wav') loadSources();
}
$('source-kind').addEventListener('change', showParams);
$('apply-source').addEventListener('click', () => jacket({ action: 'source', source: sourceForm() }));

async function loadSources() {
  try {
    const r = await fetch('/api/sources', { cache: 'no-store' });
    const files = r.ok ? await r.json() : [];
    const select = $('wav-file');
    const keep = select.value;
    select.replaceChildren(...files.map((f) => new Option(f.path.replace(/^\\Sources\\/, ''), f.path)));
    if (!files.length) select.append(new Option('(no WAV files in \\Sources)', ''));
    if (files.some((f) => f.path === keep)) select.value = keep;
  } catch (e) { /* shown as an empty list */ }
}

// ---- Files panel.
function sizeText(n) {
  return n < 1024 ? n + ' B' : n < 1048576 ? (n / 1024).toFixed(1) + ' KB' : (n / 1048576).toFixed(1) + ' MB';
}

async function loadFiles() {
  try {
    const r = await fetch('/api/files', { cache: 'no-store' });
    if (!r.ok) { message('files-message', 'Cannot list the files (' + r.status + ').'); return; }
    const files = await r.json();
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
      // Long device paths break after their backslashes only.
      const path = cell('path', '');
      f.path.split('\\').forEach((part, i) => {
        if (i) path.append('\\', document.createElement('wbr'));
        path.append(part);
      });
      cell('size', sizeText(f.size));
      cell('time', f.time.replace('T', ' ').replace('Z', ''));
      const links = cell('links', '');
      for (const format of ['tvk', 'csv']) {
        const a = document.createElement('a');
        a.href = '/api/files/download?path=' + encodeURIComponent(f.path) + '&format=' + format;
        a.textContent = '.' + format;
        a.setAttribute('download', '');
        a.dataset.format = format;
        links.append(a);
      }
      return tr;
    }));
    message('files-message', files.length ? '' : 'No measurement files yet.', true);
  } catch (e) {
    message('files-message', 'The meter does not answer.');
  }
}
$('refresh-files').addEventListener('click', loadFiles);

// ---- Start.
fit();
showParams();
pollFrames();
refreshState();
loadFiles();
loadSources();
setInterval(refreshState, 1000);
setInterval(loadFiles, 10000);
