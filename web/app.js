// The gateway's web panel: one channel (a WebSocket of JSON messages) carries the
// whole state in and every request out. Nothing is fetched but the page's own
// files, /session, /login and the channel.
'use strict';

(() => {
  const kMaxUmdUnits = 16;
  const kFirstRetryMs = 1000;
  const kLastRetryMs = 10000;
  const kPingEveryMs = 15000;
  const kMessagesKept = 6;

  // The multiviewer's colour table, index 0..15, as the panel paints it.
  const kColours = [
    ['Black', '#000000'], ['Blue', '#0000ff'], ['Red', '#ff0000'], ['Magenta', '#ff00ff'],
    ['Green', '#00ff00'], ['Cyan', '#00ffff'], ['Yellow', '#ffff00'], ['White', '#ffffff'],
    ['Gray', '#bab7ba'], ['VioletRed', '#db7093'], ['LightBlue', '#add8e6'],
    ['LightGreen', '#90ee90'], ['LightCyan', '#e0ffff'], ['LightYellow', '#ffffe0'],
    ['Trans', '#ffffff'], ['HalfTrans', '#f5f5f5'],
  ];

  // The preview canvas is 720 x 480; each layout (by its window count) places its
  // windows on it as the panel's preview does.
  const kCanvasWidth = 720;
  const kCanvasHeight = 480;

  function rows(first, count, columns, left, top, width, height) {
    const out = [];
    for (let i = 0; i < count; ++i) {
      out.push({
        window: first + i,
        left: left + width * (i % columns),
        top: top + height * Math.floor(i / columns),
        width,
        height,
      });
    }
    return out;
  }

  const kLayouts = {
    1: [{window: 1, left: 0, top: 0, width: 720, height: 480}],
    4: rows(1, 4, 2, 0, 0, 360, 240),
    6: [
      {window: 1, left: 0, top: 0, width: 480, height: 320},
      {window: 2, left: 480, top: 0, width: 240, height: 160},
      {window: 3, left: 480, top: 160, width: 240, height: 160},
      {window: 4, left: 0, top: 320, width: 240, height: 160},
      {window: 5, left: 240, top: 320, width: 240, height: 160},
      {window: 6, left: 480, top: 320, width: 240, height: 160},
    ],
    // Two rows of four in the middle band; the bands above and below stay empty.
    8: rows(1, 8, 4, 0, 120, 180, 120),
    9: rows(1, 9, 3, 0, 0, 240, 160),
    10: rows(1, 2, 2, 0, 0, 360, 240).concat(rows(3, 8, 4, 0, 240, 180, 120)),
    16: rows(1, 16, 4, 0, 0, 180, 120),
  };

  // ---- Small helpers ------------------------------------------------------------

  const $ = (id) => document.getElementById(id);

  function el(tag, props = {}, children = []) {
    const node = document.createElement(tag);
    for (const [key, value] of Object.entries(props)) {
      if (key === 'class') {
        node.className = value;
      } else if (key === 'text') {
        // Labels come from router clients and TSL senders: always text, never markup.
        node.textContent = value;
      } else if (key.startsWith('aria-') || key.startsWith('data-') || key === 'role' ||
                 key === 'tabindex' || key === 'for' || key === 'enterkeyhint') {
        node.setAttribute(key, value);
      } else {
        node[key] = value;
      }
    }
    for (const child of children) {
      node.append(child);
    }
    return node;
  }

  function labelOf(labels, index) {
    const text = Array.isArray(labels) ? labels[index] : null;
    return typeof text === 'string' ? text : '';
  }

  // Why a UMD text cannot go out, or null. JavaScript strings count UTF-16 code
  // units, which is what the unit's text slot holds.
  function umdProblem(text) {
    if (text.length > kMaxUmdUnits) {
      return `is ${text.length} UTF-16 code units long; at most ${kMaxUmdUnits} fit`;
    }
    const control = text.match(/[\u0000-\u001f\u007f-\u009f]/);
    if (control) {
      const code = control[0].charCodeAt(0).toString(16).toUpperCase().padStart(4, '0');
      return `holds the control character U+${code}`;
    }
    if (/[\ud800-\udbff](?![\udc00-\udfff])|(?:^|[^\ud800-\udbff])[\udc00-\udfff]/.test(text)) {
      return 'holds half of a character (a lone surrogate)';
    }
    return null;
  }

  // ---- Messages shown to the operator ---------------------------------------------

  function showMessage(text, kind = 'error') {
    const box = $('messages');
    const item = el('div', {class: `message ${kind}`, role: kind === 'error' ? 'alert' : 'status'});
    item.append(el('span', {class: 'message-text', text}));
    const close = el('button', {type: 'button', class: 'message-close', text: 'Dismiss',
                                'aria-label': 'Dismiss this message'});
    close.addEventListener('click', () => item.remove());
    item.append(close);
    box.prepend(item);
    while (box.children.length > kMessagesKept) {
      box.lastElementChild.remove();
    }
  }

  // ---- The channel ------------------------------------------------------------------

  const channel = {
    socket: null,
    open: false,
    everOpen: false,
    retryMs: kFirstRetryMs,
    retryTimer: null,
    pingTimer: null,
    pingUnanswered: false,
    nextRequest: 1,
    // request number -> {what, done(result)}
    pending: new Map(),
  };

  function send(message, what, done) {
    if (!channel.open) {
      showMessage(`${what}: not sent, the gateway is not connected`);
      return false;
    }
    const request = channel.nextRequest++;
    channel.pending.set(request, {what, done});
    channel.socket.send(JSON.stringify({...message, request}));
    return true;
  }

  function setConnection(text, connected) {
    $('connection').textContent = text;
    document.body.classList.toggle('disconnected', !connected);
  }

  function connect() {
    clearTimeout(channel.retryTimer);
    channel.retryTimer = null;
    const scheme = location.protocol === 'https:' ? 'wss:' : 'ws:';
    let socket;
    try {
      socket = new WebSocket(`${scheme}//${location.host}/channel`);
    } catch (e) {
      scheduleReconnect();
      return;
    }
    channel.socket = socket;
    socket.addEventListener('open', () => {
      channel.open = true;
      channel.everOpen = true;
      channel.retryMs = kFirstRetryMs;
      channel.pingUnanswered = false;
      $('banner').hidden = true;
      setConnection('Connected', true);
      clearInterval(channel.pingTimer);
      channel.pingTimer = setInterval(ping, kPingEveryMs);
    });
    socket.addEventListener('message', (event) => receive(event.data));
    socket.addEventListener('close', () => {
      if (channel.socket !== socket) {
        return;
      }
      lost();
    });
  }

  // A channel that stops answering pings is as good as lost (a phone that left the
  // Wi-Fi keeps a socket open for minutes).
  function ping() {
    if (!channel.open) {
      return;
    }
    if (channel.pingUnanswered) {
      channel.socket.close();
      return;
    }
    channel.pingUnanswered = true;
    send({type: 'ping'}, 'Ping', () => { channel.pingUnanswered = false; });
  }

  function lost() {
    channel.open = false;
    channel.socket = null;
    clearInterval(channel.pingTimer);
    for (const [, entry] of channel.pending) {
      if (entry.what !== 'Ping') {
        showMessage(`${entry.what}: no answer, the connection was lost`);
      }
      if (entry.done) {
        entry.done({ok: false, error: 'connection lost'});
      }
    }
    channel.pending.clear();
    if (channel.everOpen) {
      $('banner').hidden = false;
      setConnection('Connection lost - reconnecting...', false);
    } else {
      setConnection('Cannot reach the gateway - retrying...', false);
    }
    scheduleReconnect();
  }

  function scheduleReconnect() {
    const wait = channel.retryMs;
    channel.retryMs = Math.min(kLastRetryMs, channel.retryMs * 2);
    channel.retryTimer = setTimeout(start, wait);
  }

  function receive(data) {
    let message;
    try {
      message = JSON.parse(data);
    } catch (e) {
      return;
    }
    if (!message || typeof message !== 'object') {
      return;
    }
    switch (message.type) {
      case 'hello':
        hello(message);
        break;
      case 'switcher':
        updateSwitcher(message);
        break;
      case 'multiviewer':
        updateMultiviewer(message);
        break;
      case 'result':
        result(message);
        break;
      case 'error':
        showMessage(`The gateway could not read a message: ${message.error}`);
        break;
      default:
        break;
    }
  }

  function result(message) {
    const entry = channel.pending.get(message.request);
    if (!entry) {
      return;
    }
    channel.pending.delete(message.request);
    if (message.ok !== true) {
      showMessage(`${entry.what}: ${message.error || 'refused'}`);
    }
    if (entry.done) {
      entry.done(message);
    }
  }

  // ---- Session and login ------------------------------------------------------------

  // /session answers {"valid": the cookie names a live session, "password": one is
  // set}. A page that cannot tell goes on to the channel, whose upgrade is refused
  // anyway without a valid session.
  async function readSession() {
    try {
      const reply = await fetch('/session', {cache: 'no-store', credentials: 'same-origin'});
      const body = await reply.json().catch(() => ({}));
      const required = body.password === true;
      const valid = body.valid === true;
      return {reachable: true, needsLogin: required && !valid,
              passwordSet: required};
    } catch (e) {
      return {reachable: false, needsLogin: false, passwordSet: false};
    }
  }

  async function start() {
    const session = await readSession();
    if (!session.reachable) {
      if (channel.everOpen) {
        $('banner').hidden = false;
        setConnection('Connection lost - reconnecting...', false);
      } else {
        setConnection('Cannot reach the gateway - retrying...', false);
      }
      scheduleReconnect();
      return;
    }
    if (session.needsLogin) {
      showLogin();
      return;
    }
    $('login').hidden = true;
    $('logout').hidden = !session.passwordSet;
    connect();
  }

  function showLogin() {
    $('banner').hidden = true;
    setConnection('Password needed', false);
    $('login').hidden = false;
    $('devices').hidden = true;
    $('clear-text-warning').hidden = location.protocol === 'https:';
    $('password').focus();
  }

  async function login(event) {
    event.preventDefault();
    const field = $('password');
    const button = $('login-button');
    // The password leaves the page's hands here: the field is emptied before the
    // request goes, and nothing else keeps it.
    const body = JSON.stringify({password: field.value});
    field.value = '';
    button.disabled = true;
    $('login-error').textContent = 'Checking...';
    let status = 0;
    let waitMs = 0;
    try {
      const reply = await fetch('/login', {
        method: 'POST',
        credentials: 'same-origin',
        headers: {'Content-Type': 'application/json'},
        body,
      });
      status = reply.status;
      if (status === 429) {
        const answer = await reply.json().catch(() => ({}));
        waitMs = Number(answer.retry_after_ms) ||
                 1000 * Number(reply.headers.get('Retry-After') || 0);
      }
    } catch (e) {
      status = 0;
    }
    button.disabled = false;
    if (status >= 200 && status < 300) {
      $('login-error').textContent = '';
      $('login').hidden = true;
      $('devices').hidden = false;
      $('logout').hidden = false;
      connect();
      return;
    }
    $('login-error').textContent = status === 0 ? 'The gateway did not answer. Try again.'
      : status === 429
        ? `Too many wrong passwords: try again in ${Math.max(1, Math.ceil(waitMs / 1000))} s.`
        : 'Wrong password.';
    field.focus();
  }

  async function logout() {
    try {
      await fetch('/logout', {method: 'POST', credentials: 'same-origin'});
    } catch (e) {
      // The page forgets the session either way; the gateway's copy times out.
    }
    $('logout').hidden = true;
    channel.everOpen = false;
    if (channel.socket) {
      const socket = channel.socket;
      channel.socket = null;
      channel.open = false;
      clearInterval(channel.pingTimer);
      socket.close();
    }
    clearTimeout(channel.retryTimer);
    showLogin();
  }

  // ---- Whole state ------------------------------------------------------------------

  const switchers = new Map();      // id -> view
  const multiviewers = new Map();   // id -> view
  let viewCount = 0;

  function hello(message) {
    $('session').textContent = message.session ? `Session ${message.session}` : '';
    $('devices').hidden = false;
    const seen = {sw: new Set(), mv: new Set()};
    for (const s of Array.isArray(message.switchers) ? message.switchers : []) {
      seen.sw.add(s.id);
      updateSwitcher(s);
    }
    for (const m of Array.isArray(message.multiviewers) ? message.multiviewers : []) {
      seen.mv.add(m.id);
      updateMultiviewer(m);
    }
    for (const [id, view] of switchers) {
      if (!seen.sw.has(id)) {
        view.root.remove();
        switchers.delete(id);
      }
    }
    for (const [id, view] of multiviewers) {
      if (!seen.mv.has(id)) {
        view.root.remove();
        multiviewers.delete(id);
      }
    }
    $('no-devices').hidden = switchers.size + multiviewers.size > 0;
  }

  // ---- Switchers ----------------------------------------------------------------------

  function buildSwitcher(state) {
    const inputs = Number.isInteger(state.inputs) ? state.inputs : 8;
    const outputs = Number.isInteger(state.outputs) ? state.outputs : 8;
    const key = `sw-${++viewCount}`;
    const view = {
      id: state.id, inputs, outputs, state, preselect: false,
      pending: new Map(),          // output -> input, waiting for TAKE
      cells: [],                   // [output-1][input-1] -> button
      inputHeads: [], outputHeads: [], locks: [],
      focus: {output: 1, input: 1},
    };
    const title = el('h2', {id: `${key}-title`});
    const model = el('span', {class: 'model'});
    const presence = el('span', {class: 'presence', text: 'not answering'});
    const mode = el('button', {type: 'button', class: 'mode', 'aria-pressed': 'false',
                               text: 'Preselect'});
    const take = el('button', {type: 'button', class: 'take', text: 'TAKE', disabled: true});
    const clear = el('button', {type: 'button', class: 'clear', text: 'Clear', disabled: true});
    const hint = el('p', {class: 'hint'});
    const table = el('table', {class: 'grid', role: 'grid', 'aria-labelledby': `${key}-title`,
                               'aria-describedby': `${key}-hint`});
    hint.id = `${key}-hint`;

    const head = el('tr');
    head.append(el('th', {class: 'corner', scope: 'col'},
                   [el('span', {text: 'Output'}), el('span', {class: 'corner-sep', text: ' / '}),
                    el('span', {text: 'Input'})]));
    for (let i = 1; i <= inputs; ++i) {
      const name = el('span', {class: 'name'});
      const th = el('th', {scope: 'col', class: 'input-head'},
                    [el('span', {class: 'number', text: String(i)}), name]);
      view.inputHeads.push(name);
      head.append(th);
    }
    head.append(el('th', {scope: 'col', class: 'lock-head', text: 'Lock'}));
    const thead = el('thead', {}, [head]);
    const tbody = el('tbody');
    for (let o = 1; o <= outputs; ++o) {
      const row = el('tr');
      const name = el('span', {class: 'name'});
      row.append(el('th', {scope: 'row', class: 'output-head'},
                    [el('span', {class: 'number', text: String(o)}), name]));
      view.outputHeads.push(name);
      const line = [];
      for (let i = 1; i <= inputs; ++i) {
        const cell = el('button', {
          type: 'button', class: 'xp', tabindex: '-1',
          'data-output': String(o), 'data-input': String(i),
          'aria-label': `Output ${o} from input ${i}`, 'aria-pressed': 'false',
        });
        cell.addEventListener('click', () => crosspoint(view, o, i));
        cell.addEventListener('focus', () => { view.focus = {output: o, input: i}; rove(view); });
        line.push(cell);
        row.append(el('td', {role: 'gridcell'}, [cell]));
      }
      view.cells.push(line);
      const lock = el('button', {type: 'button', class: 'lock', 'data-output': String(o)});
      lock.addEventListener('click', () => lockClick(view, o));
      view.locks.push(lock);
      row.append(el('td', {class: 'lock-cell'}, [lock]));
      tbody.append(row);
    }
    table.append(thead, tbody);
    table.addEventListener('keydown', (event) => gridKey(view, event));
    view.cells[0][0].tabIndex = 0;

    mode.addEventListener('click', () => {
      view.preselect = !view.preselect;
      if (!view.preselect) {
        view.pending.clear();
      }
      drawSwitcher(view);
    });
    take.addEventListener('click', () => takePending(view));
    clear.addEventListener('click', () => { view.pending.clear(); drawSwitcher(view); });

    const root = el('section', {class: 'device switcher', 'data-id': state.id,
                                'aria-labelledby': `${key}-title`}, [
      el('div', {class: 'device-head'}, [title, model, presence]),
      el('div', {class: 'toolbar'}, [mode, take, clear]),
      hint,
      el('div', {class: 'grid-scroll'}, [table]),
    ]);
    Object.assign(view, {root, title, model, presence, mode, take, clear, hint, table});
    $('switchers').append(root);
    return view;
  }

  function updateSwitcher(state) {
    if (!state || typeof state.id !== 'string') {
      return;
    }
    let view = switchers.get(state.id);
    if (!view) {
      view = buildSwitcher(state);
      switchers.set(state.id, view);
      $('no-devices').hidden = true;
    }
    view.state = state;
    drawSwitcher(view);
  }

  function lockOf(view, output) {
    const locks = view.state.locks;
    return Array.isArray(locks) && typeof locks[output - 1] === 'string' ? locks[output - 1] : 'U';
  }

  function drawSwitcher(view) {
    const s = view.state;
    const name = s.name || s.id;
    view.title.textContent = name;
    view.model.textContent = s.model_name || '';
    const present = s.present === true;
    view.root.classList.toggle('absent', !present);
    view.presence.hidden = present;
    view.root.setAttribute('aria-disabled', present ? 'false' : 'true');
    for (let i = 0; i < view.inputs; ++i) {
      view.inputHeads[i].textContent = labelOf(s.input_labels, i);
    }
    for (let o = 0; o < view.outputs; ++o) {
      view.outputHeads[o].textContent = labelOf(s.output_labels, o);
    }
    const routes = Array.isArray(s.routes) ? s.routes : null;
    for (let o = 1; o <= view.outputs; ++o) {
      const lock = lockOf(view, o);
      const pendingInput = view.pending.get(o);
      for (let i = 1; i <= view.inputs; ++i) {
        const cell = view.cells[o - 1][i - 1];
        const on = routes !== null && routes[o - 1] === i;
        cell.classList.toggle('on', on);
        cell.setAttribute('aria-pressed', on ? 'true' : 'false');
        cell.classList.toggle('pending', pendingInput === i);
        cell.parentElement.setAttribute('aria-selected', pendingInput === i ? 'true' : 'false');
        cell.classList.toggle('locked', lock === 'L');
        cell.classList.toggle('mine', lock === 'O');
      }
      const button = view.locks[o - 1];
      button.dataset.lock = lock;
      button.className = `lock lock-${lock}`;
      if (lock === 'O') {
        button.textContent = 'Mine';
        button.setAttribute('aria-label', `Output ${o} is locked by this browser: release it`);
      } else if (lock === 'L') {
        button.textContent = 'Locked';
        button.setAttribute('aria-label', `Output ${o} is locked by someone else: force it free`);
      } else {
        button.textContent = 'Free';
        button.setAttribute('aria-label', `Output ${o} is free: lock it`);
      }
    }
    view.mode.setAttribute('aria-pressed', view.preselect ? 'true' : 'false');
    view.mode.textContent = view.preselect ? 'Preselect: on' : 'Preselect';
    view.take.disabled = view.pending.size === 0;
    view.clear.disabled = view.pending.size === 0;
    view.take.textContent = view.pending.size > 0 ? `TAKE (${view.pending.size})` : 'TAKE';
    view.root.classList.toggle('preselecting', view.preselect);
    view.hint.textContent = !present ? `${name} is not answering.`
      : routes === null ? 'The routes are not known yet.'
      : view.preselect ? 'Pick crosspoints, then TAKE sends them together.'
      : 'A click on a crosspoint takes it at once.';
  }

  function crosspoint(view, output, input) {
    view.focus = {output, input};
    rove(view);
    // A locked output is still sent: the gateway decides and says why it refused,
    // which also covers a lock that arrived while this click was on its way.
    if (view.preselect) {
      if (view.pending.get(output) === input) {
        view.pending.delete(output);
      } else {
        view.pending.set(output, input);
      }
      drawSwitcher(view);
      return;
    }
    send({type: 'take', switcher: view.id, routes: [{output, input}]},
         `Take of input ${input} to output ${output} on ${view.state.name || view.id}`);
  }

  function takePending(view) {
    if (view.pending.size === 0) {
      return;
    }
    const routes = [...view.pending.entries()].sort((a, b) => a[0] - b[0])
      .map(([output, input]) => ({output, input}));
    const sent = send({type: 'take', switcher: view.id, routes},
                      `Take of ${routes.length} crosspoints on ${view.state.name || view.id}`,
                      (reply) => {
                        if (reply.ok === true) {
                          view.pending.clear();
                          drawSwitcher(view);
                        }
                      });
    if (sent) {
      view.take.disabled = true;
    }
  }

  async function lockClick(view, output) {
    const lock = lockOf(view, output);
    const name = view.state.name || view.id;
    let action = lock === 'O' ? 'release' : 'own';
    if (lock === 'L') {
      const sure = await confirmDialog(
        `Output ${output} of ${name} is locked by someone else. Force its lock free?`);
      if (!sure) {
        return;
      }
      action = 'force';
    }
    const what = {own: 'Lock', release: 'Release', force: 'Forced release'}[action];
    send({type: 'lock', switcher: view.id, output, action}, `${what} of output ${output} on ${name}`);
  }

  function confirmDialog(text) {
    const dialog = $('confirm');
    $('confirm-text').textContent = text;
    return new Promise((resolve) => {
      dialog.addEventListener('close', () => resolve(dialog.returnValue === 'ok'), {once: true});
      dialog.returnValue = '';
      dialog.showModal();
      $('confirm-cancel').focus();
    });
  }

  // One tab stop for the whole grid: the arrows move it.
  function rove(view) {
    for (const line of view.cells) {
      for (const cell of line) {
        cell.tabIndex = -1;
      }
    }
    view.cells[view.focus.output - 1][view.focus.input - 1].tabIndex = 0;
  }

  function gridKey(view, event) {
    const target = event.target;
    if (!target.classList || !target.classList.contains('xp')) {
      return;
    }
    let output = Number(target.dataset.output);
    let input = Number(target.dataset.input);
    switch (event.key) {
      case 'ArrowLeft': input = Math.max(1, input - 1); break;
      case 'ArrowRight': input = Math.min(view.inputs, input + 1); break;
      case 'ArrowUp': output = Math.max(1, output - 1); break;
      case 'ArrowDown': output = Math.min(view.outputs, output + 1); break;
      case 'Home': input = 1; break;
      case 'End': input = view.inputs; break;
      default: return;
    }
    event.preventDefault();
    view.focus = {output, input};
    rove(view);
    view.cells[output - 1][input - 1].focus();
  }

  // ---- Multiviewers -------------------------------------------------------------------

  function layoutOf(state) {
    return kLayouts[state.layout] ? state.layout : null;
  }

  function buildMultiviewer(state) {
    const key = `mv-${++viewCount}`;
    const title = el('h2', {id: `${key}-title`});
    const presence = el('span', {class: 'presence', text: 'not answering'});
    const note = el('p', {class: 'hint'});
    const screen = el('div', {class: 'mv-screen', role: 'group', 'aria-labelledby': `${key}-title`});
    const root = el('section', {class: 'device multiviewer', 'data-id': state.id,
                                'aria-labelledby': `${key}-title`}, [
      el('div', {class: 'device-head'}, [title, presence]),
      note,
      el('div', {class: 'mv-scroll'}, [screen]),
    ]);
    const view = {id: state.id, state, root, title, presence, note, screen, layout: undefined,
                  windows: new Map()};
    $('multiviewers').append(root);
    return view;
  }

  function windowState(state, number) {
    const list = Array.isArray(state.windows) ? state.windows : [];
    return list.find((w) => w && w.window === number) || {window: number};
  }

  function buildWindows(view, layout) {
    // A redraw after a layout change keeps the operator's place.
    const active = document.activeElement;
    const focused = active && active.classList.contains('umd') ? Number(active.dataset.window) : 0;
    view.screen.replaceChildren();
    view.windows.clear();
    for (const place of kLayouts[layout || 16]) {
      const n = place.window;
      const source = el('span', {class: 'source'});
      const swatch = el('span', {class: 'swatch', 'aria-hidden': 'true', text: 'A'});
      const input = el('input', {
        type: 'text', class: 'umd', spellcheck: false, autocomplete: 'off',
        'data-window': String(n), 'aria-label': `UMD text of window ${n}`, enterkeyhint: 'send',
      });
      const count = el('span', {class: 'count', 'aria-hidden': 'true'});
      const box = el('div', {class: 'mv-window', 'data-window': String(n)}, [
        el('div', {class: 'window-head'},
           [el('span', {class: 'window-number', text: `Window ${n}`}), source]),
        el('div', {class: 'umd-row'}, [swatch, input, count]),
      ]);
      box.style.left = `${(100 * place.left) / kCanvasWidth}%`;
      box.style.top = `${(100 * place.top) / kCanvasHeight}%`;
      box.style.width = `${(100 * place.width) / kCanvasWidth}%`;
      box.style.height = `${(100 * place.height) / kCanvasHeight}%`;
      const w = {number: n, box, source, swatch, input, count, known: '', editing: false,
                 sending: false};
      wireUmd(view, w);
      view.windows.set(n, w);
      view.screen.append(box);
    }
    view.layout = layout;
    if (focused && view.windows.has(focused)) {
      view.windows.get(focused).input.focus();
    }
  }

  function updateMultiviewer(state) {
    if (!state || typeof state.id !== 'string') {
      return;
    }
    let view = multiviewers.get(state.id);
    if (!view) {
      view = buildMultiviewer(state);
      multiviewers.set(state.id, view);
      $('no-devices').hidden = true;
    }
    view.state = state;
    drawMultiviewer(view);
  }

  function drawMultiviewer(view) {
    const s = view.state;
    const name = s.name || s.id;
    const present = s.present === true;
    const layout = layoutOf(s);
    if (view.layout !== layout) {
      buildWindows(view, layout);
    }
    view.title.textContent = name;
    view.presence.hidden = present;
    view.root.classList.toggle('absent', !present);
    view.root.setAttribute('aria-disabled', present ? 'false' : 'true');
    view.note.textContent = !present ? `${name} is not answering.`
      : layout === null ? 'The layout is not known yet: all 16 windows are shown.'
      : `${layout} window${layout === 1 ? '' : 's'}. Type a UMD text, Enter sends it, Escape cancels.`;
    for (const w of view.windows.values()) {
      const ws = windowState(s, w.number);
      w.source.textContent = Number.isInteger(ws.source) ? `Source ${ws.source}` : 'Source ?';
      w.known = typeof ws.umd_text === 'string' ? ws.umd_text : '';
      if (!w.editing && !w.sending) {
        w.input.value = w.known;
        showCount(w);
      }
      const back = kColours[ws.umd_back_color];
      const text = kColours[ws.umd_text_color];
      w.swatch.style.background = back ? back[1] : 'transparent';
      w.swatch.style.color = text ? text[1] : 'inherit';
      w.swatch.title = `${text ? text[0] : '?'} on ${back ? back[0] : '?'}`;
      w.input.readOnly = !present;
    }
  }

  function showCount(w) {
    const n = w.input.value.length;
    w.count.textContent = `${n}/${kMaxUmdUnits}`;
    const problem = umdProblem(w.input.value);
    w.box.classList.toggle('invalid', problem !== null);
    w.input.setAttribute('aria-invalid', problem !== null ? 'true' : 'false');
  }

  function wireUmd(view, w) {
    const input = w.input;
    input.addEventListener('input', () => {
      w.editing = input.value !== w.known;
      showCount(w);
    });
    input.addEventListener('keydown', (event) => {
      if (event.key === 'Escape') {
        event.preventDefault();
        w.editing = false;
        input.value = w.known;
        showCount(w);
        input.select();
      } else if (event.key === 'Enter') {
        event.preventDefault();
        sendUmd(view, w);
      }
    });
    // Only Enter sends: leaving the field puts back what the unit shows.
    input.addEventListener('blur', () => {
      if (!w.sending) {
        w.editing = false;
        input.value = w.known;
        showCount(w);
      }
    });
  }

  function sendUmd(view, w) {
    const text = w.input.value;
    const name = view.state.name || view.id;
    const problem = umdProblem(text);
    if (problem !== null) {
      showMessage(`UMD text of window ${w.number} on ${name} not sent: it ${problem}`);
      return;
    }
    const sent = send({type: 'umd_text', multiviewer: view.id, window: w.number, text},
                      `UMD text of window ${w.number} on ${name}`, (reply) => {
                        w.sending = false;
                        w.box.classList.remove('sending');
                        // Sent: the text stays until the unit's next state replaces it.
                        // Refused: it stays for the operator to fix.
                        if (reply.ok === true) {
                          w.editing = false;
                        }
                      });
    if (sent) {
      w.sending = true;
      w.box.classList.add('sending');
    }
  }

  // ---- Start ----------------------------------------------------------------------------

  document.addEventListener('DOMContentLoaded', () => {
    $('login-form').addEventListener('submit', login);
    $('logout').addEventListener('click', logout);
    start();
  });
})();
