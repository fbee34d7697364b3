'use strict';

// The calibration panel: a check of the selected input against a calibrator
// (before and after the tests of a measurement, or on its own), the
// calibration record per input, and each input's constant over time.
(() => {
  const SVG = 'http://www.w3.org/2000/svg';
  const panel = document.createElement('section');
  panel.className = 'panel';
  panel.id = 'calibration-panel';
  panel.innerHTML = `
    <h2>Calibration <button id="refresh-calibration" class="small">Refresh</button></h2>
    <div class="row">
      <label for="cal-level">Calibrator</label>
      <input id="cal-level" type="number" value="94" min="80" max="130" step="0.1" list="cal-levels"> dB
      <datalist id="cal-levels"><option value="94"><option value="104"><option value="114"></datalist>
      <label for="cal-background">Background</label>
      <input id="cal-background" type="number" min="0" max="130" step="0.1" placeholder="optional"> dB
    </div>
    <div class="row">
      <button id="check-before" title="Check the calibrator before the tests of this measurement">Check before tests</button>
      <button id="check-after" title="Check the calibrator after the tests of this measurement">Check after tests</button>
      <button id="check-only" title="Check the calibrator without keeping it with the measurement">Check</button>
    </div>
    <p id="cal-result" class="message" role="status"></p>
    <p id="cal-measurement" class="note"></p>
    <svg id="cal-plot" width="100%" height="120" viewBox="0 0 320 120" role="img"
         aria-label="Each input's calibration constant over time"></svg>
    <div id="cal-record"></div>`;
  const files = document.getElementById('files-panel');
  files.parentNode.insertBefore(panel, files);
  const $ = (id) => document.getElementById(id);
  const colours = ['#0969da', '#cf222e', '#1a7f37', '#8250df', '#bf8700', '#57606a', '#e16f24', '#0a7f8f'];
  const db = (v) => (v >= 0 ? '+' : '') + v.toFixed(2) + ' dB';

  function say(text, ok) {
    $('cal-result').textContent = text;
    $('cal-result').classList.toggle('ok', !!ok);
  }

  async function check(role) {
    const level = Number($('cal-level').value);
    const background = $('cal-background').value.trim();
    const body = { calibrator: level, role };
    if (background !== '')
      body.background = Number(background);
    try {
      const r = await authFetch('/api/calibration/check', {
        method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body),
      });
      const reply = await r.json().catch(() => ({}));
      if (r.ok)
        say(`${reply.inputName} reads ${reply.reading.toFixed(2)} dB off the ${reply.calibrator.toFixed(1)} dB ` +
            `calibrator: ${db(reply.difference)}.`, true);
      else
        say(reply.error || ('refused (' + r.status + ')'));
    } catch (e) {
      say('the meter does not answer');
    }
    load();
  }

  function showMeasurement(kept) {
    const p = $('cal-measurement');
    const m = kept ? { ...kept.checks, drift: kept.drift, drifted: kept.drifted, mostDrift: kept.mostDrift } : null;
    p.classList.toggle('drifted', !!(m && m.drifted));
    if (!m || (!m.before && !m.after)) {
      p.textContent = 'No check is kept with the measurement yet.';
      return;
    }
    const part = (name, e) => (e ? `${name} ${db(e.difference)}` : `${name} not made`);
    let text = 'With the measurement: ' + part('before', m.before) + ', ' + part('after', m.after);
    if (m.drift !== undefined)
      text += `; drift ${db(m.drift)}` + (m.drifted ? ` \u2014 more than ${m.mostDrift} dB` : '');
    p.textContent = text + '.';
  }

  function node(name, attributes, text) {
    const n = document.createElementNS(SVG, name);
    for (const [k, v] of Object.entries(attributes))
      n.setAttribute(k, v);
    if (text !== undefined)
      n.textContent = text;
    return n;
  }

  // Each input's constant against time: a calibration is a step from the
  // constant before to the one after; every entry is a point.
  function plot(record, inputs) {
    const svg = $('cal-plot');
    svg.replaceChildren();
    const points = record.map((e) => ({ t: Date.parse(e.time), c: e.constantAfter, before: e.constantBefore,
      input: e.input }));
    if (points.length === 0) {
      svg.append(node('text', { x: 160, y: 64, 'text-anchor': 'middle', 'font-size': 12, fill: '#57606a' },
        'No calibration recorded yet'));
      return;
    }
    const t0 = Math.min(...points.map((p) => p.t));
    const t1 = Math.max(...points.map((p) => p.t));
    let c0 = Math.min(...points.map((p) => Math.min(p.c, p.before)));
    let c1 = Math.max(...points.map((p) => Math.max(p.c, p.before)));
    if (c1 - c0 < 1) {
      c0 -= 0.5;
      c1 += 0.5;
    }
    const x = (t) => 40 + (t1 > t0 ? ((t - t0) / (t1 - t0)) * 270 : 135);
    const y = (c) => 105 - ((c - c0) / (c1 - c0)) * 90;
    svg.append(node('line', { x1: 40, y1: 10, x2: 40, y2: 105, stroke: '#8c959f' }));
    svg.append(node('line', { x1: 40, y1: 105, x2: 315, y2: 105, stroke: '#8c959f' }));
    svg.append(node('text', { x: 36, y: 14, 'text-anchor': 'end', 'font-size': 10 }, c1.toFixed(1)));
    svg.append(node('text', { x: 36, y: 108, 'text-anchor': 'end', 'font-size': 10 }, c0.toFixed(1)));
    for (const input of inputs) {
      const own = points.filter((p) => p.input === input);
      const colour = colours[input % colours.length];
      const at = (t, c) => x(t).toFixed(1) + ' ' + y(c).toFixed(1);
      const path = own.map((p, n) => (n ? 'L' : 'M') + (p.before !== p.c ? at(p.t, p.before) + ' L' : '') + at(p.t, p.c))
        .join(' ');
      svg.append(node('path', { d: path, fill: 'none', stroke: colour, 'stroke-width': 1.5, class: 'cal-line',
        'data-input': input }));
      for (const p of own)
        svg.append(node('circle', { cx: x(p.t).toFixed(1), cy: y(p.c).toFixed(1), r: 2.5, fill: colour,
          class: 'cal-point', 'data-input': input }));
    }
  }

  function table(record, inputs) {
    const box = $('cal-record');
    box.replaceChildren();
    for (const input of inputs) {
      const own = record.filter((e) => e.input === input);
      const h = document.createElement('h3');
      h.textContent = own[own.length - 1].inputName || ('Input ' + (input + 1));
      h.style.color = colours[input % colours.length];
      const t = document.createElement('table');
      t.className = 'cal-table';
      t.dataset.input = input;
      t.innerHTML = '<thead><tr><th>Time (UTC)</th><th>Kind</th><th>Calibrator</th><th>Reading</th>' +
        '<th>Difference</th><th>Constant</th><th>Background</th></tr></thead>';
      const body = document.createElement('tbody');
      for (const e of own.slice().reverse()) {
        const row = document.createElement('tr');
        const constant = e.constantBefore === e.constantAfter ? e.constantAfter.toFixed(2)
          : `${e.constantBefore.toFixed(2)} \u2192 ${e.constantAfter.toFixed(2)}`;
        const cells = [e.time.replace('T', ' ').replace('Z', ''), e.kind, e.calibrator.toFixed(1),
          e.reading !== undefined ? e.reading.toFixed(2) : '\u2013',
          e.difference !== undefined ? db(e.difference) : '\u2013', constant,
          e.background !== undefined ? e.background.toFixed(1) : '\u2013'];
        for (const c of cells) {
          const td = document.createElement('td');
          td.textContent = c;
          row.append(td);
        }
        body.append(row);
      }
      t.append(body);
      box.append(h, t);
    }
  }

  async function load() {
    try {
      const r = await authFetch('/api/calibration', { cache: 'no-store' });
      if (!r.ok)
        return;
      const c = await r.json();
      for (const id of ['check-before', 'check-after', 'check-only'])
        $(id).disabled = !c.checks;
      const inputs = [...new Set(c.record.map((e) => e.input))].sort((a, b) => a - b);
      plot(c.record, inputs);
      table(c.record, inputs);
      showMeasurement(c.measurement);
    } catch (e) {
      // The link's own status tells of a meter that does not answer.
    }
  }

  $('check-before').addEventListener('click', () => check('before'));
  $('check-after').addEventListener('click', () => check('after'));
  $('check-only').addEventListener('click', () => check('none'));
  $('refresh-calibration').addEventListener('click', load);
  load();
})();
