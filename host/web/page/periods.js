'use strict';
// The periodic table beside the history: the figures of each period of
// the shown test (1, 5, 15 or 60 minutes, or a length typed), aligned to
// the clock of the test's start, with the time each period counted and a
// CSV of it.
(() => {
  const M = Measurement;
  const { el } = M;
  const REFRESH_MS = 10000;
  const choice = el('select', { id: 'periods-length' },
    ...[['1m', '1 min'], ['5m', '5 min'], ['15m', '15 min'], ['60m', '60 min'], ['other', 'Other\u2026']]
      .map(([value, label]) => el('option', { value, textContent: label })));
  choice.value = '15m';
  const typed = el('input', { id: 'periods-typed', type: 'text', size: 8, placeholder: '10m, 2h, 90s', hidden: true,
    title: 'A length in seconds, or with s, m or h after it' });
  const csv = el('button', { id: 'periods-csv', className: 'small', textContent: 'CSV',
    title: 'Download the periodic table as CSV' });
  const covered = el('p', { id: 'periods-covered', className: 'note' });
  const table = el('table', { id: 'periods-table', className: 'figures' });
  table.append(el('caption', { className: 'visually-hidden', textContent: 'The figures of each period' }));
  const headRow = el('tr', {});
  for (const h of ['From', 'To', 'Counted', 'LAeq', 'LAFmax', 'LAFmin', 'L10', 'L50', 'L90'])
    headRow.append(el('th', { scope: 'col', textContent: h }));
  table.append(el('thead', {}, headRow), el('tbody'));
  const msg = el('p', { id: 'periods-message', className: 'message', role: 'alert' });
  const panel = el('section', { className: 'panel', id: 'periods-panel', 'aria-labelledby': 'periods-title' },
    el('h2', {}, el('span', { id: 'periods-title', textContent: 'Periods' }), csv),
    el('div', { className: 'row' }, el('label', { for: 'periods-length', textContent: 'Length' }), choice, typed),
    covered, el('div', { className: 'scroll' }, table), msg);
  document.getElementById('whole').append(panel);

  let loadedAt = 0, timer = null, request = 0;

  function length() {
    return choice.value === 'other' ? typed.value.trim() : choice.value;
  }

  async function load() {
    clearTimeout(timer);
    timer = null;
    const period = length();
    if (!period) { M.say(msg, 'type a length, such as 10m, 2h or 90s'); return; }
    loadedAt = performance.now();
    const n = ++request;  // only the newest answer is shown
    covered.textContent = 'Working out the periods of ' + period + '\u2026';
    try {
      const p = await M.get('/api/periods', { period });
      if (n !== request) return;
      show(p.periods || []);
      M.say(msg, '');
    } catch (e) {
      if (n === request) M.say(msg, M.reason(e));
    }
  }

  function show(periods) {
    const body = table.tBodies[0];
    const f = (v) => M.levelText(v);
    body.replaceChildren(...periods.map((p) => el('tr', {},
      el('td', { textContent: M.clockText(p.start_s) }), el('td', { textContent: M.clockText(p.end_s) }),
      el('td', { textContent: M.clockText(p.covered_s) }), el('td', { textContent: f(p.LAeq) }),
      el('td', { textContent: f(p.LAFmax) }), el('td', { textContent: f(p.LAFmin) }),
      el('td', { textContent: f(p.L10) }), el('td', { textContent: f(p.L50) }), el('td', { textContent: f(p.L90) }))));
    const counted = periods.reduce((sum, p) => sum + (p.covered_s || 0), 0);
    const span = periods.length ? periods[periods.length - 1].end_s - Math.max(0, periods[0].start_s) : 0;
    covered.textContent = periods.length + ' periods; ' + M.clockText(counted) + ' counted of ' + M.clockText(span) +
      (counted < span - 0.05 ? ' (excluded spans left out)' : '') + '.';
  }

  // At most every few seconds while the running test grows.
  function soon() {
    if (timer) return;
    timer = setTimeout(() => { timer = null; if (M.up) load(); }, Math.max(0, loadedAt + REFRESH_MS - performance.now()));
  }

  choice.addEventListener('change', () => {
    typed.hidden = choice.value !== 'other';
    if (choice.value === 'other') typed.focus();
    else load();
  });
  typed.addEventListener('change', load);
  csv.addEventListener('click', () => {
    const period = length();
    const base = (M.name || 'measurement').replace(/\.[^.]*$/, '');
    downloadWithToken('/api/periods?' + M.params({ period, format: 'csv' }), base + '-periods.csv')
      .catch((e) => M.say(msg, M.reason(e)));
  });
  document.addEventListener('measurementchange', load);
  document.addEventListener('excludedchange', load);
  document.addEventListener('measurementnews', (e) => {
    if (e.detail.excluded) load();
    else if (e.detail.grew) soon();
  });
})();
