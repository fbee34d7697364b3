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

// ---- Fitting the screen. It takes all the room it has: beside the panels
// and with the keys beside it on a wide window, above the panels on a
// narrow one. Crisp where a whole number of device pixels per screen pixel
// loses little room, smoothly filtered where the scale must be fractional
// (nearest-neighbour at odd factors would break strokes).
const PANELS_MIN = 300, PANELS_MAX = 440, GAP = 12;

function fit() {
  const layout = $('layout'), device = $('device'), panels = $('panels');
  const vw = document.documentElement.clientWidth, vh = window.innerHeight;
  const dpr = window.devicePixelRatio || 1;
  const pad = 2 * parseFloat(getComputedStyle(layout).paddingTop || '0');
  device.dataset.keys = vw > vh ? 'beside' : 'below';
  // What the device needs around its screen, at the screen's present size.
  const shown = canvas.getBoundingClientRect();
  const chromeW = device.offsetWidth - shown.width, chromeH = device.offsetHeight - shown.height;
  const byHeight = (vh - pad - chromeH) / H;
  const room = vw - pad - (W * byHeight + chromeW) - GAP;
  const beside = vw > vh && room >= PANELS_MIN;
  layout.dataset.panels = beside ? 'beside' : 'below';
  const panelsW = beside ? Math.min(PANELS_MAX, room) : Math.min(PANELS_MAX, vw - pad);
  panels.style.width = panelsW + 'px';
  const availW = vw - pad - chromeW - (beside ? panelsW + GAP : 0);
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
  if (state !== 'up') showUnknown();
  updateControls();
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
      const r = await fetch('/api/frame?after=' + frameNumber + '&viewer=' + viewerId + patches, { cache: 'no-store' });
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
        await sleep(r.status === 401 ? 5000 : 1000);
      }
    } catch (e) {
      unreachable(0);
      await sleep(1000);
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
  if (document.activeElement !== sip) canvas.focus({ preventScroll: true });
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

// ---- Hardware keys around the screen. The keyboard goes back to the
// screen after one, as it would on the handheld.
for (const b of document.querySelectorAll('.key[data-vk]')) {
  b.addEventListener('click', () => {
    send({ type: 'key', vk: Number(b.dataset.vk) });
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

function meterKey(e) {
  if (e.isComposing || e.altKey) return;
  if (e.key in NAMED) {
    // In the panel's field, Backspace on nothing is told by beforeinput.
    if (e.target === sip && e.key === 'Backspace') return;
    e.preventDefault();
    send({ type: 'key', vk: NAMED[e.key], ctrl: e.ctrlKey, shift: e.shiftKey });
    return;
  }
  if (e.ctrlKey || e.metaKey) {
    // The browser's own: reload, and what it never hands to a page.
    if (/^[rltwn]$/i.test(e.key)) return;
    const vk = keyCodeOf(e.key);
    if (vk) {
      e.preventDefault();
      send({ type: 'key', vk, ctrl: true, shift: e.shiftKey });
    }
    return;
  }
  if (e.key.length === 1 && e.target === canvas) {
    e.preventDefault();
    send({ type: 'text', text: e.key });
  }
}
canvas.addEventListener('keydown', meterKey);
sip.addEventListener('keydown', meterKey);

// The soft input panel is the browser's own keyboard: while the meter's
// panel is up, this field takes what is typed (phones included).
sip.addEventListener('input', () => {
  if (sip.value) send({ type: 'text', text: sip.value });
  sip.value = '';
});
sip.addEventListener('beforeinput', (e) => {
  if (e.inputType === 'deleteContentBackward' && !sip.value) send({ type: 'key', vk: 8 });
});

function isPanelControl(el) {
  return el && el !== sip && el.closest && el.closest('#panels') !== null;
}

function showPanel(up) {
  const was = sip.classList.contains('up');
  sip.classList.toggle('up', up);
  document.body.dataset.panel = up ? 'up' : 'down';
  if (up && !was && !isPanelControl(document.activeElement)) sip.focus({ preventScroll: true });
  if (!up && was && document.activeElement === sip) canvas.focus({ preventScroll: true });
  if (up !== was) { fit(); fit(); }
}

// ---- State: the jacket and the meter, polled and refreshed after frames.
let stateTimer = null;
let lastState = 0;
let sourceShown = false;
let jacketAttached = null;  // null: not known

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
  updateControls();
}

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
  if (!('level' in s)) { line.hidden = true; return; }
  line.hidden = false;
  $('m-run').textContent = s.running ? 'Running' : 'Stopped';
  $('m-run').classList.toggle('running', !!s.running);
  $('m-test').textContent = String(s.test);
  $('m-level').textContent = s.level === null ? '\u2013' : s.level.toFixed(1);
  $('m-over').hidden = !s.over;
  $('m-under').hidden = !s.under;
  const v = $('viewers');
  v.hidden = !(s.viewers > 1);
  v.textContent = s.viewers + ' viewers';
}

async function refreshState() {
  lastState = performance.now();
  try {
    const r = await fetch('/api/state?viewer=' + viewerId, { cache: 'no-store' });
    if (!r.ok) { unreachable(r.status); return; }
    const s = await r.json();
    if (s.ended) { setLink('ended', s.ended); return; }
    answered(s.run);
    showJacket(s.jacket);
    if (s.jacket && !sourceShown) { sourceShown = true; pickSource(s.jacket.source); }
    if ('panel' in s) showPanel(s.panel);
    showMeter(s);
    document.body.dataset.viewers = String(s.viewers);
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
    const r = await fetch('/api/jacket', {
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
    const r = await fetch('/api/limits', { cache: 'no-store' });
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
    const r = await fetch('/api/sources', { cache: 'no-store' });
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
    const r = await fetch('/api/sources?name=' + encodeURIComponent(file.name), {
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

function downloadLink(path, format) {
  const a = document.createElement('a');
  a.href = '/api/files/download?path=' + encodeURIComponent(path) + '&format=' + format;
  a.textContent = '.' + format;
  a.setAttribute('download', '');
  a.dataset.format = format;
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
    const r = await fetch('/api/files', { cache: 'no-store' });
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
  fetch('/api/leave', {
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
setInterval(refreshState, 1000);
setInterval(() => { if (link === 'up') loadFiles(); }, 10000);
