'use strict';
// The events of the shown measurement, each with its clip to play or
// download, and the meter's triggers that make them. A clip is fetched with
// the token (a header, which an <audio> element cannot send) into a blob.
(() => {
  const M = Measurement;
  const { el } = M;

  const list = el('table', { id: 'events-list', className: 'figures' });
  const head = el('tr', {});
  for (const h of ['#', 'Time', 'Trigger', 'Length', 'Max (dB)', 'LAeq (dB)', 'Clip'])
    head.append(el('th', { scope: 'col', textContent: h }));
  list.append(el('thead', {}, head), el('tbody'));
  const none = el('p', { id: 'events-none', className: 'note', textContent: 'No event yet.' });
  const player = el('audio', { id: 'events-player', controls: true, hidden: true });
  const playing = el('p', { id: 'events-playing', className: 'note' });
  const msg = el('p', { id: 'events-message', className: 'message', role: 'alert' });

  // The triggers form.
  const input = (id, props) => el('input', { id, ...props });
  const choose = (id, values) => el('select', { id }, ...values.map((v) => el('option', { value: v, textContent: v })));
  const f = {
    levelOn: input('trigger-level-on', { type: 'checkbox' }),
    weighting: choose('trigger-weighting', ['A', 'C', 'Z']),
    time: choose('trigger-time', ['F', 'S', 'I']),
    level: input('trigger-level', { type: 'number', step: '0.1', size: 5 }),
    seconds: input('trigger-seconds', { type: 'number', step: '0.1', min: '0', size: 4 }),
    peakOn: input('trigger-peak-on', { type: 'checkbox' }),
    peak: input('trigger-peak', { type: 'number', step: '0.1', size: 5 }),
    markerOn: input('trigger-marker-on', { type: 'checkbox' }),
    pre: input('trigger-pre', { type: 'number', step: '0.1', min: '0', size: 4 }),
    post: input('trigger-post', { type: 'number', step: '0.1', min: '0', size: 4 }),
  };
  const label = (node, text) => el('label', { for: node.id, textContent: text });
  const save = el('button', { id: 'triggers-save', textContent: 'Save triggers' });
  const triggersMsg = el('p', { id: 'triggers-message', className: 'message', role: 'alert' });
  const form = el('fieldset', { id: 'triggers' }, el('legend', { textContent: 'Triggers' }),
    el('div', { className: 'row' }, f.levelOn, label(f.levelOn, 'Level:'), label(f.weighting, 'weighting'), f.weighting,
      label(f.time, 'time'), f.time, label(f.level, 'above'), f.level, 'dB', label(f.seconds, 'for'), f.seconds, 's'),
    el('div', { className: 'row' }, f.peakOn, label(f.peakOn, 'C peak:'), label(f.peak, 'above'), f.peak, 'dB'),
    el('div', { className: 'row' }, f.markerOn, label(f.markerOn, 'A marker')),
    el('div', { className: 'row' }, label(f.pre, 'Clip from'), f.pre, label(f.post, 's before to'), f.post, 's after'),
    el('div', { className: 'row' }, save), triggersMsg);

  const panel = el('section', { className: 'panel', id: 'events-panel', 'aria-labelledby': 'events-title' },
    el('h2', {}, el('span', { id: 'events-title', textContent: 'Events' })),
    none, el('div', { className: 'scroll' }, list), player, playing, msg, form);
  document.getElementById('whole').append(panel);

  let clipUrl = null;

  function clipRoute(e) { return '/api/events/clip?' + M.params({ event: e.number }); }

  async function play(e) {
    M.say(msg, '');
    try {
      const r = await authFetch(clipRoute(e), { cache: 'no-store' });
      if (!r.ok) {
        const body = await r.json().catch(() => ({}));
        throw new Error(body.error || 'the clip cannot be had (' + r.status + ')');
      }
      const blob = await r.blob();
      if (clipUrl) URL.revokeObjectURL(clipUrl);
      clipUrl = URL.createObjectURL(blob);
      player.clip = blob;  // what its source holds (the page's policy lets no script fetch a blob: address)
      player.src = clipUrl;
      player.hidden = false;
      player.dataset.event = String(e.number);
      playing.textContent = 'Event ' + e.number + ', ' + M.clockText(e.start_s, true) + ': ' + (e.clip || 'clip');
      await player.play().catch(() => {});
    } catch (err) {
      M.say(msg, M.reason(err));
    }
  }

  function show(events) {
    none.hidden = events.length > 0;
    list.hidden = events.length === 0;
    list.tBodies[0].replaceChildren(...events.map((e) => {
      const clip = el('td', {});
      if (e.clip) {
        const p = el('button', { className: 'small', textContent: 'Play', 'aria-label': 'Play the clip of event ' + e.number });
        p.addEventListener('click', () => play(e));
        const d = el('button', { className: 'small', textContent: 'Download', 'aria-label': 'Download ' + e.clip });
        d.addEventListener('click', () => downloadWithToken(clipRoute(e), e.clip).catch((x) => M.say(msg, M.reason(x))));
        clip.append(p, ' ', d);
      } else {
        clip.textContent = 'none';
      }
      return el('tr', { 'data-event': e.number },
        el('td', { textContent: String(e.number) }), el('td', { textContent: M.clockText(e.start_s, true) }),
        el('td', { textContent: e.trigger, title: e.detail || '' }),
        el('td', { textContent: (e.duration_s || 0).toFixed(1) + ' s' }),
        el('td', { textContent: M.levelText(e.maximum) }), el('td', { textContent: M.levelText(e.LAeq) }), clip);
    }));
  }

  let request = 0;
  async function load() {
    const n = ++request;  // only the newest answer is shown
    try {
      const r = await M.get('/api/events');
      if (n === request) show(r.events || []);
    } catch (e) {
      if (n === request) M.say(msg, M.reason(e));
    }
  }

  function showTriggers(t) {
    f.levelOn.checked = !!t.level.on;
    f.weighting.value = t.level.weighting;
    f.time.value = t.level.time;
    f.level.value = t.level.level;
    f.seconds.value = t.level.seconds;
    f.peakOn.checked = !!t.peak.on;
    f.peak.value = t.peak.level;
    f.markerOn.checked = !!t.marker.on;
    f.pre.value = t.pre_s;
    f.post.value = t.post_s;
  }

  async function loadTriggers() {
    try {
      const r = await authFetch('/api/triggers', { cache: 'no-store' });
      const t = await r.json().catch(() => null);
      if (!r.ok || !t) throw new Error((t && t.error) || '/api/triggers answered ' + r.status);
      showTriggers(t);
    } catch (e) {
      M.say(triggersMsg, M.reason(e));
    }
  }

  // The numbers go as typed; the meter says what it refuses.
  const number = (node) => (node.value.trim() === '' ? null : Number(node.value));
  save.addEventListener('click', async () => {
    const body = {
      level: { on: f.levelOn.checked, weighting: f.weighting.value, time: f.time.value, level: number(f.level),
        seconds: number(f.seconds) },
      peak: { on: f.peakOn.checked, level: number(f.peak) },
      marker: { on: f.markerOn.checked },
      pre_s: number(f.pre), post_s: number(f.post),
    };
    try {
      const t = await M.send('POST', '/api/triggers', body);
      if (t && t.level) showTriggers(t);
      M.say(triggersMsg, 'saved', true);
    } catch (e) {
      M.say(triggersMsg, M.reason(e));
    }
  });

  let triggersLoaded = false;
  document.addEventListener('measurementchange', () => {
    load();
    if (!triggersLoaded) {
      triggersLoaded = true;
      loadTriggers();
    }
  });
  document.addEventListener('measurementnews', (e) => { if (e.detail.events) load(); });
})();
