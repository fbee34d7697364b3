'use strict';
// The history panel: the whole test as a chart, the LAF range of each
// column as a band and its LAeq as a line, reduced by the meter to one
// column per pixel of the plot; markers, events and excluded spans over
// it. Zoom (drag, the wheel, the keys) and pan ask for the reduced history
// of the new range. A drag with Shift (or in "select" mode) selects a span:
// its octave spectrum is drawn below, and the excluded spans' form takes it.
(() => {
  const M = Measurement;
  const { el } = M;
  const HEIGHT = 260, MIN_SPAN_S = 1, MAX_COLUMNS = 4000;
  const COLOURS = { band: 'rgba(31, 111, 235, 0.28)', edge: '#1f6feb', laeq: '#cf222e', marker: '#8250df',
    event: 'rgba(191, 135, 0, 0.35)', eventEdge: '#bf8700', excluded: 'rgba(87, 96, 106, 0.30)' };

  const chartBox = el('div', { id: 'history-chart', tabIndex: 0, role: 'img',
    'aria-label': 'The test\u2019s history: the LAF range and LAeq of each moment. Arrow keys move the cursor, ' +
      'Shift and the arrows pan, + and - zoom, 0 resets the zoom.' });
  const title = el('span', { id: 'history-title', textContent: 'History' });
  const source = el('span', { id: 'history-source', className: 'note' });
  const live = el('button', { id: 'history-live', className: 'small', textContent: 'Running test', hidden: true,
    title: 'Show the running test of the meter again' });
  const mode = el('select', { id: 'history-drag', title: 'What a drag across the chart does' },
    el('option', { value: 'zoom', textContent: 'Drag zooms' }),
    el('option', { value: 'select', textContent: 'Drag selects a span' }));
  const zoomIn = el('button', { id: 'history-zoom-in', textContent: '+', 'aria-label': 'Zoom in' });
  const zoomOut = el('button', { id: 'history-zoom-out', textContent: '\u2212', 'aria-label': 'Zoom out' });
  const panLeft = el('button', { id: 'history-pan-left', textContent: '\u25C0', 'aria-label': 'Pan to earlier' });
  const panRight = el('button', { id: 'history-pan-right', textContent: '\u25B6', 'aria-label': 'Pan to later' });
  const reset = el('button', { id: 'history-reset', textContent: 'Reset zoom', disabled: true });
  const range = el('p', { id: 'history-range', className: 'note' });
  const cursorLine = el('output', { id: 'history-cursor', className: 'readout', 'aria-live': 'off' });
  const atLine = el('output', { id: 'history-at', className: 'readout' });
  const spanLine = el('p', { id: 'history-span', className: 'note' });
  const spectrum = document.createElementNS('http://www.w3.org/2000/svg', 'svg');
  spectrum.id = 'history-spectrum';
  spectrum.setAttribute('role', 'img');
  spectrum.setAttribute('viewBox', '0 0 360 150');
  const spectrumTitle = el('p', { id: 'history-spectrum-title', className: 'note' });
  const msg = el('p', { id: 'history-message', className: 'message', role: 'alert' });
  const panel = el('section', { className: 'panel', id: 'history-panel', 'aria-labelledby': 'history-title' },
    el('h2', {}, title, source, live),
    el('div', { className: 'row' }, mode, zoomIn, zoomOut, panLeft, panRight, reset),
    chartBox, range, cursorLine, atLine, spanLine, msg,
    el('h3', { textContent: 'Octave spectrum' }), spectrumTitle, spectrum);
  document.getElementById('whole').append(panel);

  let chart = null;
  let total = 0;            // seconds of the shown test
  let view = null;          // { from, to } shown; null: the whole test
  let overlay = { markers: [], events: [], excluded: [] };
  let span = null;          // the selected span { from, to }
  let request = 0;          // the newest history request's number
  let fetchTimer = null, atTimer = null, spectrumRequest = 0;
  let dragShift = false;

  const shownRange = () => view || { from: 0, to: Math.max(total, MIN_SPAN_S) };
  const plotWidth = () => (chart ? Math.max(1, Math.round(chart.bbox.width / uPlot.pxRatio)) : 0);
  const say = (text, ok) => M.say(msg, text, ok);

  // ---- The chart.
  function drawOverlay(u) {
    const c = u.ctx, { left, top, width, height } = u.bbox;
    const x = (t) => u.valToPos(t, 'x', true);
    c.save();
    c.beginPath();
    c.rect(left, top, width, height);
    c.clip();
    for (const s of overlay.excluded) {
      const x0 = x(s.from_s), x1 = x(s.to_s);
      c.fillStyle = COLOURS.excluded;
      c.fillRect(x0, top, Math.max(1, x1 - x0), height);
    }
    for (const e of overlay.events) {
      const x0 = x(e.start_s), x1 = x(e.start_s + (e.duration_s || 0));
      c.fillStyle = COLOURS.event;
      c.fillRect(x0, top, Math.max(2 * uPlot.pxRatio, x1 - x0), height);
      c.fillStyle = COLOURS.eventEdge;
      c.fillRect(x0, top, Math.max(2 * uPlot.pxRatio, x1 - x0), 6 * uPlot.pxRatio);
    }
    c.strokeStyle = COLOURS.marker;
    c.fillStyle = COLOURS.marker;
    c.lineWidth = 2 * uPlot.pxRatio;
    c.font = `${11 * uPlot.pxRatio}px system-ui, sans-serif`;
    for (const m of overlay.markers) {
      const mx = Math.round(x(m.t));
      c.beginPath();
      c.moveTo(mx, top);
      c.lineTo(mx, top + height);
      c.stroke();
      c.fillText(String(m.number), mx + 3 * uPlot.pxRatio, top + 12 * uPlot.pxRatio);
    }
    c.restore();
  }

  function build() {
    if (typeof uPlot !== 'function') throw new Error('the chart library did not load (/vendor/uPlot.iife.min.js)');
    const width = Math.max(200, chartBox.clientWidth);
    chart = new uPlot({
      width, height: HEIGHT,
      // Fixed room round the plot, so that its width (the columns asked
      // for) does not hang on the labels of the data drawn.
      padding: [12, 36, 0, 0],
      legend: { show: false },
      scales: { x: { time: false, auto: false }, y: { range: (u, min, max) => yRange(min, max) } },
      axes: [
        { values: (u, ticks) => ticks.map((t) => M.clockText(t, u.scales.x.max - u.scales.x.min < 20)), size: 36, space: 90 },
        { label: 'dB', size: 46 },
      ],
      series: [
        {},
        { label: 'LAFmax', stroke: COLOURS.edge, width: 1, points: { show: false } },
        { label: 'LAFmin', stroke: COLOURS.edge, width: 1, points: { show: false } },
        { label: 'LAeq', stroke: COLOURS.laeq, width: 1.5, points: { show: false } },
      ],
      bands: [{ series: [1, 2], fill: COLOURS.band }],
      cursor: { drag: { x: true, y: false, setScale: false }, points: { show: false } },
      hooks: {
        draw: [drawOverlay],
        setCursor: [readCursor],
        setSelect: [selected],
      },
    }, [[], [], [], []], chartBox);
    // The box is the chart for assistive technology; its drawing has a name too.
    chart.ctx.canvas.setAttribute('aria-label', 'The history chart');
    chart.over.addEventListener('mousedown', (e) => { dragShift = e.shiftKey; }, true);
    chart.over.addEventListener('wheel', wheel, { passive: false });
    chartBox.uplot = chart;
  }

  function yRange(min, max) {
    if (min === null || max === null || !Number.isFinite(min)) return [20, 120];
    return [Math.floor((min - 2) / 10) * 10, Math.ceil((max + 2) / 10) * 10];
  }

  // ---- Asking for the history: the newest request alone is drawn.
  async function load() {
    clearTimeout(fetchTimer);
    fetchTimer = null;
    try {
      if (!chart) build();
    } catch (e) {
      say(M.reason(e));
      return;
    }
    const n = ++request;
    const started = performance.now();
    const columns = Math.min(MAX_COLUMNS, plotWidth());
    const r = view ? { from: view.from, to: view.to } : {};
    try {
      const h = await M.get('/api/history', { ...r, columns });
      if (n !== request) return;
      total = h.seconds;
      if (view && (view.to > total || view.from < 0)) clampView();
      overlay = { markers: h.markers || [], events: h.events || [], excluded: h.excluded || [] };
      const cols = h.columns || [];
      const data = [cols.map((c) => (c.t + c.t1) / 2), cols.map((c) => (c.n ? c.LAFmax : null)),
        cols.map((c) => (c.n ? c.LAFmin : null)), cols.map((c) => (c.n ? c.LAeq : null))];
      chart.setData(data, true);
      const shown = view || { from: h.from, to: Math.max(h.to, h.from + MIN_SPAN_S) };
      chart.setScale('x', { min: shown.from, max: shown.to });
      const ms = performance.now() - started;
      chartBox.dataset.drawMs = ms.toFixed(1);
      chartBox.dataset.columns = String(cols.length);
      chartBox.dataset.draws = String(Number(chartBox.dataset.draws || 0) + 1);
      chartBox.dataset.test = String(h.test);
      chartBox.dataset.path = M.path;
      showRange(h);
      say('');
      if (!span) loadSpectrum();
      // The plot changed width while the request was out: ask for its columns.
      if (columns !== Math.min(MAX_COLUMNS, plotWidth()) && !fetchTimer) loadSoon();
    } catch (e) {
      if (n === request) say(M.reason(e));
    }
  }

  function loadSoon() {
    clearTimeout(fetchTimer);
    fetchTimer = setTimeout(() => { if (M.up) load(); }, 120);
  }

  function showRange(h) {
    const s = shownRange();
    const label = (M.live ? 'The running test' : M.name) + (h ? ', test ' + h.test : '');
    source.textContent = label;
    range.textContent = 'Shown: ' + M.clockText(s.from) + ' to ' + M.clockText(Math.min(s.to, total)) + ' of ' +
      M.clockText(total) + (view ? ' (zoomed)' : '') + '; ' + overlay.markers.length + ' markers, ' +
      overlay.events.length + ' events, ' + overlay.excluded.length + ' excluded spans.';
    chartBox.setAttribute('aria-description', range.textContent);
    reset.disabled = !view;
  }

  // ---- Zoom and pan: the scale moves at once, the data follows.
  function clampView() {
    if (!view) return;
    const end = Math.max(total, MIN_SPAN_S);
    let w = Math.min(end, Math.max(MIN_SPAN_S, view.to - view.from));
    let from = Math.max(0, Math.min(view.from, end - w));
    view = { from, to: from + w };
    if (from <= 0 && w >= end) view = null;
  }

  // A selected span belongs to the view it was drawn on.
  function setView(from, to) {
    clearSpan();
    view = { from, to };
    clampView();
    const s = shownRange();
    chart.setScale('x', { min: s.from, max: s.to });
    showRange();
    loadSoon();
  }

  function zoom(factor, at) {
    const s = shownRange();
    const centre = at === undefined ? (s.from + s.to) / 2 : at;
    setView(centre - (centre - s.from) * factor, centre + (s.to - centre) * factor);
  }

  function pan(fraction) {
    const s = shownRange();
    const d = (s.to - s.from) * fraction;
    setView(s.from + d, s.to + d);
  }

  function wheel(e) {
    e.preventDefault();
    const s = shownRange();
    if (e.shiftKey || Math.abs(e.deltaX) > Math.abs(e.deltaY)) {
      pan(Math.sign(e.deltaX || e.deltaY) * 0.1);
      return;
    }
    const at = chart.posToVal(e.offsetX, 'x');
    zoom(e.deltaY > 0 ? 1.25 : 0.8, Number.isFinite(at) ? at : (s.from + s.to) / 2);
  }

  // A drag: a zoom into it, or (with Shift, or in select mode) a span.
  function selected(u) {
    const w = u.select.width;
    if (w < 2) return;
    const from = u.posToVal(u.select.left, 'x'), to = u.posToVal(u.select.left + w, 'x');
    if (dragShift || mode.value === 'select') {
      selectSpan(Math.max(0, from), Math.min(total, to), false);
      return;
    }
    u.setSelect({ left: 0, top: 0, width: 0, height: 0 }, false);
    setView(from, to);
  }

  function selectSpan(from, to, mark) {
    if (!(to > from)) return;
    span = { from, to };
    if (mark) {
      const l = chart.valToPos(from, 'x'), r = chart.valToPos(to, 'x');
      chart.setSelect({ left: l, top: 0, width: Math.max(1, r - l), height: chart.bbox.height / uPlot.pxRatio }, false);
    }
    spanLine.textContent = 'Selected: ' + M.clockText(from, true) + ' to ' + M.clockText(to, true) + ' (' +
      M.clockText(to - from, true) + ').';
    document.dispatchEvent(new CustomEvent('historyspan', { detail: { ...span } }));
    loadSpectrum();
  }

  function clearSpan() {
    span = null;
    spanLine.textContent = '';
    if (chart) chart.setSelect({ left: 0, top: 0, width: 0, height: 0 }, false);
  }

  // ---- The cursor: the column under it at once, the interval itself soon after.
  function readCursor(u) {
    const i = u.cursor.idx;
    if (i === null || i === undefined || !u.data[0].length) {
      cursorLine.textContent = '';
      return;
    }
    const t = u.posToVal(u.cursor.left, 'x');
    const lo = u.data[2][i], hi = u.data[1][i], eq = u.data[3][i];
    cursorLine.textContent = M.clockText(t, true) + ': ' + (lo === null ? 'no intervals'
      : 'LAF ' + M.levelText(lo) + ' to ' + M.levelText(hi) + ' dB, LAeq ' + M.levelText(eq) + ' dB');
    cursorLine.dataset.t = String(t);
    clearTimeout(atTimer);
    atTimer = setTimeout(() => readAt(t), 150);
  }

  async function readAt(t) {
    if (!(t >= 0 && t < total) || !M.up) return;
    try {
      const a = await M.get('/api/history/at', { t: t.toFixed(2) });
      atLine.textContent = 'The interval at ' + M.clockText(a.t, true) + ': LAF ' + M.levelText(a.LAF) +
        ' dB, LAeq ' + M.levelText(a.LAeq) + ' dB';
      atLine.dataset.t = String(a.t);
    } catch (e) {
      atLine.textContent = '';
      say(M.reason(e));
    }
  }

  // The keyboard moves the cursor a pixel (ten with Page keys), pans and zooms.
  chartBox.addEventListener('keydown', (e) => {
    if (!chart) return;
    const width = plotWidth();
    let left = chart.cursor.left;
    if (!(left >= 0)) left = width / 2;
    const keys = {
      ArrowLeft: () => (e.shiftKey ? pan(-0.1) : move(left - 1)),
      ArrowRight: () => (e.shiftKey ? pan(0.1) : move(left + 1)),
      PageUp: () => move(left - 10), PageDown: () => move(left + 10),
      '+': () => zoom(0.5, chart.posToVal(left, 'x')), '=': () => zoom(0.5, chart.posToVal(left, 'x')),
      '-': () => zoom(2, chart.posToVal(left, 'x')), 0: () => resetZoom(),
      Home: () => move(0), End: () => move(width - 1),
    };
    const act = keys[e.key];
    if (!act) return;
    e.preventDefault();
    act();
    function move(x) {
      chart.setCursor({ left: Math.max(0, Math.min(width - 1, x)), top: chart.bbox.height / uPlot.pxRatio / 2 });
    }
  });

  function resetZoom() {
    view = null;
    clearSpan();
    if (chart) chart.setScale('x', { min: 0, max: Math.max(total, MIN_SPAN_S) });
    showRange();
    load();
  }

  zoomIn.addEventListener('click', () => zoom(0.5));
  zoomOut.addEventListener('click', () => zoom(2));
  panLeft.addEventListener('click', () => pan(-0.25));
  panRight.addEventListener('click', () => pan(0.25));
  reset.addEventListener('click', resetZoom);
  live.addEventListener('click', () => M.show('', ''));

  // ---- The spectrum of the selected span, or of what is shown.
  async function loadSpectrum() {
    const s = span || shownRange();
    const n = ++spectrumRequest;
    try {
      const sp = await M.get('/api/spectrum', { from: s.from.toFixed(1), to: Math.min(s.to, total).toFixed(1) });
      if (n !== spectrumRequest) return;
      drawSpectrum(sp, !!span);
    } catch (e) {
      if (n === spectrumRequest) say(M.reason(e));
    }
  }

  function svg(name, attributes, text) {
    const node = document.createElementNS('http://www.w3.org/2000/svg', name);
    for (const [k, v] of Object.entries(attributes)) node.setAttribute(k, v);
    if (text !== undefined) node.textContent = text;
    return node;
  }

  // Bars from 31.5 Hz on the left to 8 kHz on the right.
  function drawSpectrum(sp, ofSpan) {
    spectrumTitle.textContent = 'Octave Leq ' + (ofSpan ? 'of the selected span, ' : 'of what is shown, ') +
      M.clockText(sp.from, true) + ' to ' + M.clockText(sp.to, true) + '.';
    const bands = sp.bands.map((b, i) => ({ band: b, level: sp.bandEq[i] })).reverse();
    const levels = bands.map((b) => b.level).filter((v) => typeof v === 'number' && Number.isFinite(v));
    spectrum.replaceChildren();
    if (!levels.length) {
      spectrum.append(svg('text', { x: 180, y: 75, 'text-anchor': 'middle', 'font-size': 12 }, 'No intervals in the span'));
      spectrum.setAttribute('aria-label', 'No octave spectrum: the span holds no intervals');
      return;
    }
    const top = Math.ceil(Math.max(...levels) / 10) * 10, bottom = Math.min(top - 20, Math.floor((Math.min(...levels) - 5) / 10) * 10);
    const y = (v) => 130 - ((v - bottom) / (top - bottom)) * 120;
    spectrum.append(svg('line', { x1: 34, y1: 10, x2: 34, y2: 130, stroke: '#8c959f' }),
      svg('text', { x: 30, y: 14, 'text-anchor': 'end', 'font-size': 10 }, String(top)),
      svg('text', { x: 30, y: 132, 'text-anchor': 'end', 'font-size': 10 }, String(bottom)));
    const w = 320 / bands.length;
    bands.forEach((b, i) => {
      const x = 38 + i * w;
      const ok = typeof b.level === 'number' && Number.isFinite(b.level);
      const rect = svg('rect', { x: x.toFixed(1), y: ok ? y(b.level).toFixed(1) : 130, width: (w - 4).toFixed(1),
        height: ok ? (130 - y(b.level)).toFixed(1) : 0, fill: '#1f6feb', class: 'spectrum-bar',
        'data-band': b.band, 'data-level': ok ? b.level : '' });
      rect.append(svg('title', {}, b.band + ' Hz: ' + M.levelText(b.level) + ' dB'));
      spectrum.append(rect, svg('text', { x: (x + (w - 4) / 2).toFixed(1), y: 145, 'text-anchor': 'middle',
        'font-size': 9 }, b.band.replace('000', 'k')));
    });
    spectrum.setAttribute('aria-label', 'Octave Leq: ' + bands.map((b) => b.band + ' Hz ' + M.levelText(b.level) + ' dB').join(', '));
  }

  // ---- What to show, and when to ask again.
  document.addEventListener('measurementchange', () => {
    view = null;
    total = 0;
    clearSpan();
    live.hidden = M.live;
    load();
  });
  document.addEventListener('measurementnews', (e) => {
    if (!M.live) return;
    // A zoomed view stays where it is; the whole test follows its end.
    if (e.detail.grew && !view) load();
    else if (e.detail.events || e.detail.excluded) load();
  });
  document.addEventListener('excludedchange', () => load());
  new ResizeObserver(() => {
    if (!chart) return;
    const width = Math.max(200, chartBox.clientWidth);
    if (Math.abs(width - chart.width) < 2) return;
    chart.setSize({ width, height: HEIGHT });
    loadSoon();
  }).observe(chartBox);

  window.tvkHistory = { load, selectSpan, clearSpan, get view() { return shownRange(); }, get total() { return total; } };
})();
