'use strict';
// The dosimeters panel: the meter's four dosimeters over the run, and the
// choice of the rules of dosimeters 2 to 4. It reads the state on its own,
// once a second, and keeps to its own panel.
(() => {
  const presets = [
    ['osha-pel', 'OSHA PEL'], ['osha-hc', 'OSHA HC'], ['niosh', 'NIOSH'],
    ['acgih', 'ACGIH'], ['iso', 'ISO/EU'], ['custom', 'Custom'],
  ];
  const names = Object.fromEntries(presets);
  names.meter = 'Dose screen';
  const rows = [
    ['Rule', d => names[d.name] || d.name],
    ['Criterion (dB)', d => String(d.criterion)],
    ['Criterion time (h)', d => String(d.hours)],
    ['Threshold (dB)', d => d.threshold === null ? 'none' : String(d.threshold)],
    ['Exchange rate (dB)', d => String(d.exchangeRate)],
    ['Level', d => ({ slow: 'Slow', fast: 'Fast', leq: 'Leq' })[d.weighting] || d.weighting],
    ['Dose (%)', d => fixed(d.dose, 2)],
    ['Projected (%)', d => fixed(d.projectedDose, 1)],
    ['Lavg (dB)', d => fixed(d.Lavg, 1)],
    ['TWA, 8 h (dB)', d => fixed(d.TWA, 1)],
    ['LEX,8h (dB)', d => d.LEX8h === null ? '\u2013' : fixed(d.LEX8h, 1)],
    ['Exposure (Pa\u00b2h)', d => fixed(d.exposure_Pa2h, 4)],
    ['Above the ULT (s)', d => fixed(d.ULT_s, 1)],
    ['ULT (dB)', d => String(d.upperLevel)],
    ['C peaks > 135/137/140', d => d.peaks135 + '/' + d.peaks137 + '/' + d.peaks140],
  ];

  function fixed(v, decimals) { return v === null || v === undefined ? '\u2013' : Number(v).toFixed(decimals); }
  function el(tag, props, ...children) {
    const e = document.createElement(tag);
    Object.assign(e, props || {});
    for (const c of children) e.append(c);
    return e;
  }

  const table = el('table', { id: 'dosimeter-table' });
  const head = el('tr', {}, el('th', { textContent: '' }));
  for (let i = 1; i <= 4; i++) head.append(el('th', { textContent: String(i) }));
  table.append(el('thead', {}, head));
  const body = el('tbody');
  const cells = rows.map(([label]) => {
    const tr = el('tr', {}, el('th', { textContent: label, scope: 'row' }));
    const tds = [];
    for (let i = 0; i < 4; i++) { const td = el('td', { textContent: '\u2013' }); tds.push(td); tr.append(td); }
    body.append(tr);
    return tds;
  });
  table.append(body);

  // For dosimeters 2 to 4: a preset and the keys that change it.
  const choosers = [2, 3, 4].map(n => {
    const select = el('select', { id: 'dosimeter-' + n, title: 'The rule of dosimeter ' + n });
    for (const [value, label] of presets) select.append(el('option', { value, textContent: label }));
    const keys = el('input', {
      id: 'dosimeter-keys-' + n, type: 'text', size: 30, spellcheck: false,
      placeholder: 'criterion=85,threshold=80,exchange=3,weighting=slow,hours=8,ult=115',
      title: 'Keys that change the preset: criterion 60-140, threshold none or 40-140, exchange 3-6, ' +
             'weighting slow, fast or leq, hours, ult (the upper level, 80-150 dB)',
    });
    const row = el('div', { className: 'row' }, el('label', { htmlFor: select.id, textContent: String(n) }), select, keys);
    return { select, keys, row };
  });
  const apply = el('button', { id: 'apply-dosimeters', textContent: 'Choose', disabled: true });
  const note = el('p', { className: 'note', textContent:
    'Dosimeter 1 is the Dose screen\u2019s. A choice is kept for the next start and counts from the next test on ' +
    '(at once before the first interval).' });
  const pending = el('p', { id: 'dosimeter-pending', className: 'note', hidden: true });
  const msg = el('p', { id: 'dosimeter-message', className: 'message', role: 'status' });
  const panel = el('section', { className: 'panel', id: 'dosimeter-panel', ariaLabel: 'Dosimeters' },
    el('h2', { textContent: 'Dosimeters' }), table, ...choosers.map(c => c.row),
    el('div', { className: 'row' }, apply), pending, note, msg);
  const panels = document.getElementById('panels');
  panels.insertBefore(panel, document.getElementById('files-panel'));

  let shownChoice = null;
  function showChoice(choice) {
    shownChoice = choice.join('\n');
    choice.forEach((spec, i) => {
      const colon = spec.indexOf(':');
      const name = colon < 0 ? spec : spec.slice(0, colon);
      choosers[i].select.value = name;
      choosers[i].keys.value = colon < 0 ? '' : spec.slice(colon + 1);
    });
  }

  function show(s) {
    const all = s.dosimeters || [];
    apply.disabled = !all.length;
    rows.forEach(([, value], r) => {
      for (let i = 0; i < 4; i++) cells[r][i].textContent = all[i] ? value(all[i]) : '\u2013';
    });
    const choice = s.dosimeterChoice || [];
    if (choice.length && shownChoice === null) showChoice(choice);
    const waiting = choice.some((spec, i) => all[i + 1] && !sameRule(spec, all[i + 1]));
    pending.hidden = !waiting;
    pending.textContent = waiting ? 'A new choice waits for the next test.' : '';
  }

  function sameRule(spec, d) {
    const want = spec.split(/[:,]/);
    const rule = d.name + ':criterion=' + d.criterion + ',threshold=' + (d.threshold === null ? 'none' : d.threshold) +
      ',exchange=' + d.exchangeRate + ',weighting=' + d.weighting + ',hours=' + d.hours + ',ult=' + d.upperLevel;
    return rule.split(/[:,]/).join() === want.join();
  }


  apply.addEventListener('click', async () => {
    const dosimeters = choosers.map(c => c.select.value + (c.keys.value.trim() ? ':' + c.keys.value.trim() : ''));
    try {
      const r = await authFetch('/api/dosimeters', {
        method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ dosimeters }),
      });
      const answer = await r.json().catch(() => ({}));
      if (!r.ok) { msg.textContent = answer.error || ('The meter answered ' + r.status); msg.classList.remove('ok'); return; }
      msg.textContent = 'Chosen and kept.';
      msg.classList.add('ok');
      // The state in the answer may be a moment older than the choice.
      showChoice(dosimeters);
    } catch (e) {
      msg.textContent = 'The meter cannot be reached.';
      msg.classList.remove('ok');
    }
  });

  // The page's own state polls bring the readings (and back off while the
  // meter is down).
  document.addEventListener('meterstate', (e) => show(e.detail));
})();
