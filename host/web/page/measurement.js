'use strict';
// What the panels of the whole measurement share: which measurement they
// show (the running test of the meter's data file, or a saved file chosen
// in the files panel), the queries of its routes, times as h:mm:ss, and
// the news of the state poll that the measurement grew or changed. They
// read the page's own state polls, never a poll of their own.
const Measurement = (() => {
  // path '' is the meter's data file: its running (or last) test.
  let shown = { path: '', name: '' };
  let news = null;  // the state's history figures last passed on
  let newsAt = 0, newsTimer = null;
  const NEWS_MS = 3000;

  function el(tag, props, ...children) {
    const e = document.createElement(tag);
    for (const [k, v] of Object.entries(props || {})) {
      if (k.startsWith('data-') || k.startsWith('aria-') || k === 'role' || k === 'for') e.setAttribute(k, v);
      else e[k] = v;
    }
    for (const c of children) if (c !== null && c !== undefined) e.append(c);
    return e;
  }

  // A panel's message line: errors stay until the next answer replaces them.
  function say(node, text, ok) {
    node.textContent = text ? sentence(text) : '';
    node.classList.toggle('ok', !!ok);
  }

  function params(extra) {
    const q = new URLSearchParams();
    q.set('path', shown.path);
    for (const [k, v] of Object.entries(extra || {})) if (v !== undefined && v !== null) q.set(k, String(v));
    return q;
  }

  // A JSON route of the shown measurement; a refusal becomes an Error with
  // the server's reason.
  async function get(route, extra) {
    const r = await authFetch(route + '?' + params(extra), { cache: 'no-store' });
    const body = await r.json().catch(() => null);
    if (!r.ok || !body) throw new Error((body && body.error) || route + ' answered ' + r.status);
    return body;
  }

  async function send(method, route, body, extra) {
    const init = { method };
    if (body !== undefined) {
      init.headers = { 'Content-Type': 'application/json' };
      init.body = JSON.stringify(body);
    }
    const r = await authFetch(route + (extra ? '?' + params(extra) : ''), init);
    const answer = await r.json().catch(() => null);
    if (!r.ok || !answer) throw new Error((answer && answer.error) || route + ' answered ' + r.status);
    return answer;
  }

  // A reason for the user, whatever failed: the server's, or the link's.
  function reason(e) {
    return e instanceof TypeError ? 'the meter does not answer' : String(e.message || e);
  }

  // Seconds from the test's start as h:mm:ss, with tenths when asked.
  function clockText(s, tenths) {
    if (typeof s !== 'number' || !Number.isFinite(s)) return '\u2013';
    const sign = s < 0 ? '-' : '';
    let t = Math.abs(s);
    const whole = tenths ? Math.round(t * 10) / 10 : Math.round(t);
    const h = Math.floor(whole / 3600), m = Math.floor((whole % 3600) / 60), sec = whole % 60;
    const ss = tenths ? sec.toFixed(1).padStart(4, '0') : String(Math.floor(sec)).padStart(2, '0');
    return sign + h + ':' + String(m).padStart(2, '0') + ':' + ss;
  }

  // "1:02:03", "2:03", "3723" or "3723.5" as seconds; NaN otherwise.
  function parseClock(text) {
    const t = String(text).trim();
    if (!/^\d+(\.\d+)?$|^\d+:\d{1,2}(\.\d+)?$|^\d+:\d{1,2}:\d{1,2}(\.\d+)?$/.test(t)) return NaN;
    return t.split(':').reduce((sum, part) => sum * 60 + Number(part), 0);
  }

  function levelText(v) { return typeof v === 'number' && Number.isFinite(v) ? v.toFixed(1) : '\u2013'; }

  // Whether the meter answers now (page.js's link): nothing is asked of a
  // meter that is away.
  const up = () => link === 'up';

  // The panels start with the first state that tells of a measurement
  // with intervals, or when a saved one is chosen; until then (and in a
  // program without the meter) they stay hidden and ask nothing.
  let started = false;

  function show(path, name) {
    shown = { path: path || '', name: name || '' };
    news = null;
    started = true;
    document.getElementById('whole').hidden = false;
    document.dispatchEvent(new CustomEvent('measurementchange', { detail: { ...shown } }));
  }

  // The state poll's history figures of the running test: passed on as
  // 'measurementnews' when they changed, at most every few seconds.
  document.addEventListener('meterstate', (e) => {
    const h = e.detail && e.detail.history;
    if (!h) return;
    if (!started) {
      if (!(h.seconds > 0)) return;
      show('', '');
    }
    if (shown.path !== '') return;
    const now = { seconds: h.seconds, events: h.events, excluded: h.excluded, test: e.detail.test };
    if (news && news.seconds === now.seconds && news.events === now.events && news.excluded === now.excluded &&
        news.test === now.test) return;
    const tell = () => {
      newsTimer = null;
      if (!up() || shown.path !== '') return;  // told again by the next state
      newsAt = performance.now();
      const before = news;
      news = now;
      document.dispatchEvent(new CustomEvent('measurementnews', { detail: {
        ...now,
        grew: !before || before.seconds !== now.seconds || before.test !== now.test,
        events: !before || before.events !== now.events || before.test !== now.test,
        excluded: !before || before.excluded !== now.excluded || before.test !== now.test,
      } }));
    };
    clearTimeout(newsTimer);
    newsTimer = setTimeout(tell, Math.max(0, newsAt + NEWS_MS - performance.now()));
  });

  // Folded (a phone on its side) the measurement's panels go with the
  // others behind their button; elsewhere they take a row of their own.
  const layout = document.getElementById('layout'), whole = document.getElementById('whole');
  function place() {
    const folded = layout.dataset.mode === 'fold';
    const into = folded ? document.getElementById('panels') : layout;
    if (whole.parentNode !== into) into.append(whole);
  }
  new MutationObserver(place).observe(layout, { attributes: true, attributeFilter: ['data-mode'] });
  place();

  return {
    el, say, get, send, reason, clockText, parseClock, levelText, show, params,
    get path() { return shown.path; },
    get name() { return shown.name; },
    get live() { return shown.path === ''; },
    get up() { return up(); },
  };
})();
