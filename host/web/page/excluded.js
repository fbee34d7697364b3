'use strict';
// Excluded spans of the shown test: marked from-to (typed, or a span
// selected on the history), or the last seconds of the running test, each
// with its reason; the list, each with its Remove; and the test's figures
// with every interval and with the spans left out.
(() => {
  const M = Measurement;
  const { el } = M;
  const from = el('input', { id: 'excluded-from', type: 'text', size: 9, placeholder: 'h:mm:ss' });
  const to = el('input', { id: 'excluded-to', type: 'text', size: 9, placeholder: 'h:mm:ss' });
  const reason = el('input', { id: 'excluded-reason', type: 'text', size: 24, maxLength: 200,
    placeholder: 'dog barking, door slam\u2026' });
  const mark = el('button', { id: 'excluded-mark', textContent: 'Exclude' });
  const selection = el('button', { id: 'excluded-selection', className: 'small', textContent: 'Use the selection',
    disabled: true, title: 'Take the span selected on the history (Shift and drag)' });
  const lasts = [5, 10, 30].map((s) => el('button', { id: 'excluded-last-' + s, className: 'small',
    textContent: 'Last ' + s + ' s', title: 'Exclude the last ' + s + ' s of the running test', 'data-seconds': s }));
  const list = el('table', { id: 'excluded-list', className: 'figures' });
  const listHead = el('tr', {});
  for (const h of ['From', 'To', 'Length', 'Reason', '']) listHead.append(el('th', { scope: 'col', textContent: h }));
  list.append(el('thead', {}, listHead), el('tbody'));
  const none = el('p', { id: 'excluded-none', className: 'note', textContent: 'No span is excluded.' });
  const figures = el('table', { id: 'figures-table', className: 'figures' });
  figures.append(el('thead', {}, el('tr', {}, el('th', { textContent: '' }),
    el('th', { scope: 'col', textContent: 'All' }), el('th', { scope: 'col', textContent: 'Kept' }))), el('tbody'));
  const msg = el('p', { id: 'excluded-message', className: 'message', role: 'alert' });
  const panel = el('section', { className: 'panel', id: 'excluded-panel', 'aria-labelledby': 'excluded-title' },
    el('h2', {}, el('span', { id: 'excluded-title', textContent: 'Excluded spans and figures' })),
    el('div', { className: 'row' }, el('label', { for: 'excluded-from', textContent: 'From' }), from,
      el('label', { for: 'excluded-to', textContent: 'to' }), to, selection),
    el('div', { className: 'row' }, el('label', { for: 'excluded-reason', textContent: 'Reason' }), reason, mark),
    el('div', { className: 'row' }, ...lasts),
    msg, none, el('div', { className: 'scroll' }, list),
    el('h3', { textContent: 'Figures' }), el('div', { className: 'scroll' }, figures));
  document.getElementById('whole').append(panel);

  let selected = null, loadedAt = 0, timer = null, request = 0;
  const REFRESH_MS = 10000;

  const FIGURES = [['LAeq', 'LAeq (dB)'], ['LAFmax', 'LAFmax (dB)'], ['LAFmin', 'LAFmin (dB)'],
    ['LCpeak', 'LCpeak (dB)'], ['L10', 'L10 (dB)'], ['L50', 'L50 (dB)'], ['L90', 'L90 (dB)']];

  function showList(spans) {
    none.hidden = spans.length > 0;
    list.hidden = spans.length === 0;
    list.tBodies[0].replaceChildren(...spans.map((s, i) => {
      const remove = el('button', { className: 'small', textContent: 'Remove',
        'aria-label': 'Remove the excluded span ' + M.clockText(s.from_s, true) + ' to ' + M.clockText(s.to_s, true) });
      remove.addEventListener('click', () => change(() => M.send('DELETE', '/api/excluded', undefined, { index: i })));
      return el('tr', { 'data-from': s.from_s, 'data-to': s.to_s },
        el('td', { textContent: M.clockText(s.from_s, true) }), el('td', { textContent: M.clockText(s.to_s, true) }),
        el('td', { textContent: M.clockText(s.to_s - s.from_s, true) }), el('td', { textContent: s.reason }),
        el('td', {}, remove));
    }));
  }

  function showFigures(f) {
    const rows = FIGURES.map(([key, label]) => el('tr', { 'data-figure': key }, el('th', { scope: 'row', textContent: label }),
      el('td', { className: 'all', textContent: M.levelText(f.all && f.all[key]) }),
      el('td', { className: 'kept', textContent: M.levelText(f.kept && f.kept[key]) })));
    rows.push(el('tr', { 'data-figure': 'covered' }, el('th', { scope: 'row', textContent: 'Counted' }),
      el('td', { className: 'all', textContent: M.clockText(f.all && f.all.covered_s) }),
      el('td', { className: 'kept', textContent: M.clockText(f.kept && f.kept.covered_s) })));
    for (const d of f.dosimeters || []) {
      const dose = (x) => (x && typeof x.dose === 'number' ? x.dose.toFixed(2) : '\u2013');
      rows.push(el('tr', { 'data-figure': 'dose', 'data-dosimeter': d.name },
        el('th', { scope: 'row', textContent: 'Dose, ' + d.name + ' (%)' }),
        el('td', { className: 'all', textContent: dose(d.all) }), el('td', { className: 'kept', textContent: dose(d.kept) })));
    }
    figures.tBodies[0].replaceChildren(...rows);
  }

  async function load() {
    clearTimeout(timer);
    timer = null;
    loadedAt = performance.now();
    const n = ++request;  // only the newest answer is shown
    try {
      const f = await M.get('/api/figures');
      if (n !== request) return;
      showFigures(f);
      showList(f.excluded || []);
    } catch (e) {
      if (n === request) M.say(msg, M.reason(e));
    }
  }

  // A change of the list: the answer is the new list; every panel that
  // counts the spans hears of it.
  async function change(act) {
    try {
      const answer = await act();
      showList(answer.excluded || []);
      M.say(msg, 'done', true);
      document.dispatchEvent(new CustomEvent('excludedchange'));
      load();
      return true;
    } catch (e) {
      M.say(msg, M.reason(e));
      return false;
    }
  }

  mark.addEventListener('click', async () => {
    const f = M.parseClock(from.value), t = M.parseClock(to.value);
    if (!Number.isFinite(f) || !Number.isFinite(t)) {
      M.say(msg, 'type the span\u2019s start and end as h:mm:ss or seconds');
      return;
    }
    if (await change(() => M.send('POST', '/api/excluded', { path: M.path, from_s: f, to_s: t, reason: reason.value })))
      reason.value = '';
  });
  for (const b of lasts) {
    b.addEventListener('click', () => change(() => M.send('POST', '/api/excluded',
      { path: '', last_s: Number(b.dataset.seconds), reason: reason.value })));
  }
  selection.addEventListener('click', () => {
    if (!selected) return;
    from.value = M.clockText(selected.from, true);
    to.value = M.clockText(selected.to, true);
    reason.focus();
  });
  document.addEventListener('historyspan', (e) => {
    selected = e.detail;
    selection.disabled = false;
    from.value = M.clockText(selected.from, true);
    to.value = M.clockText(selected.to, true);
  });
  document.addEventListener('measurementchange', () => {
    selected = null;
    selection.disabled = true;
    for (const b of lasts) b.disabled = !M.live;
    M.say(msg, '');
    load();
  });
  document.addEventListener('measurementnews', (e) => {
    if (e.detail.excluded) load();
    else if (e.detail.grew && !timer) {
      timer = setTimeout(() => { timer = null; if (M.up) load(); }, Math.max(0, loadedAt + REFRESH_MS - performance.now()));
    }
  });
})();
