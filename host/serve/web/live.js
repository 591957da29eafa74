// The live panel's page: draws the pixels the server sends (a full frame,
// then the rectangles that changed), sends pointer events at the picture's
// own pixels, shows the cursor and tooltip the host answers, plays the
// gauges' sounds and holds the side panel's controls.
"use strict";

(function () {
  const canvas = document.getElementById("view");
  const context = canvas.getContext("2d", { alpha: true });
  const side = document.getElementById("side");
  const menu = document.getElementById("menu");
  const logView = document.getElementById("log");
  const status = document.getElementById("status");
  const kLogLines = 500;

  // What the page is: the whole panel, or one gauge at its panel size or a
  // size given in the address (?size=WxH).
  const gaugeMatch = location.pathname.match(/^\/gauge\/([A-Za-z0-9_.-]+)$/);
  const sizeMatch = new URLSearchParams(location.search).get("size");
  const fixedSize = gaugeMatch && sizeMatch && /^\d+x\d+$/.test(sizeMatch) ? sizeMatch : null;
  const hello = gaugeMatch ? "hello gauge " + gaugeMatch[1] + (fixedSize ? " " + fixedSize : "") : "hello";
  if (fixedSize) document.body.classList.add("fixed");
  // A gauge's page without a size asks for its picture at the size it shows
  // it, in device pixels, so that the renderer draws it crisp rather than the
  // page stretching its panel-size picture. `natural` is the gauge's size on
  // the panel (its first hello's), `askedSize` the size last asked for.
  const fitsWindow = Boolean(gaugeMatch) && !fixedSize;
  let natural = null, askedSize = "";
  // How far a finger's press reaches to a clickable area when it lands in
  // none, in CSS pixels: with it the smallest controls take a touch on a
  // phone over at least 40 pixels.
  const kTouchReach = 20;

  // For tests and the benchmark: what the page has seen. `laidOut` is the
  // window size ("WxH") the picture was last fitted to; `hoversAsked` and
  // `hoversAnswered` count the hover messages sent and answered: the server
  // answers in order, so once they are equal everything it sent before the
  // last answer has been drawn.
  const live = (window.live = {
    connected: false, update: -1, frames: 0, differences: 0, bytes: 0, log: [], errors: [], sounds: [], state: null,
    hover: null, latencies: [], arrivals: [], pendingDown: null, laidOut: "", hoversAsked: 0, hoversAnswered: 0,
    onHello: [],
  });

  let socket = null;
  let width = 0, height = 0;
  let hoverBusy = false, hoverNext = null;

  // What the page's other scripts (notices.js, windows.js) follow: the
  // connection opened or lost, every text message once handled, and the
  // picture laid out anew.
  function emit(type, detail) {
    window.dispatchEvent(new CustomEvent("live-" + type, { detail }));
  }

  function send(text) {
    if (!socket || socket.readyState !== WebSocket.OPEN) return false;
    socket.send(text);
    if (text.startsWith("hover ")) live.hoversAsked += 1;
    return true;
  }
  live.send = send;

  // The picture fills the window without distortion, unless its size is fixed.
  function layout() {
    if (!width || !height) return;
    live.laidOut = window.innerWidth + "x" + window.innerHeight;
    if (fixedSize) {
      canvas.style.width = width + "px";
      canvas.style.height = height + "px";
      return;
    }
    const shape = natural || [width, height];
    // A column at the right (the help) keeps the picture out of its way.
    const room = Math.max(1, window.innerWidth - (live.reservedRight || 0));
    // At a size of its own (true_size.js: millimetres), centred, the page
    // scrolling where it is larger than the window; else fitted to it.
    const own = live.sizeFor ? live.sizeFor(shape) : null;
    const scale = Math.min(room / shape[0], window.innerHeight / shape[1]);
    const w = own ? own[0] : Math.max(1, Math.floor(shape[0] * scale));
    const h = own ? own[1] : Math.max(1, Math.floor(shape[1] * scale));
    canvas.style.width = w + "px";
    canvas.style.height = h + "px";
    canvas.style.left = Math.max(0, Math.floor((room - w) / 2)) + "px";
    canvas.style.top = Math.max(0, Math.floor((window.innerHeight - h) / 2)) + "px";
    if (fitsWindow && natural) askSize(w, h);
    emit("layout");
  }

  // The gauge's picture at w x h CSS pixels, in device pixels: at most the
  // renderer's side, and at most the pixels the server's gauge views hold
  // together (past them it refuses the size), keeping the shape.
  const kViewPixels = 4194304;
  function askSize(w, h) {
    const ratio = window.devicePixelRatio || 1;
    const fit = Math.min(1, 4096 / (w * ratio), 4096 / (h * ratio), Math.sqrt(kViewPixels / (w * ratio * h * ratio)));
    // Down, within the bounds (less a rounding error of the division).
    const side = (v) => Math.max(1, fit < 1 ? Math.floor(v * ratio * fit + 1e-6) : Math.round(v * ratio));
    const size = side(w) + "x" + side(h);
    if (size === askedSize) return;
    if (send("hello gauge " + gaugeMatch[1] + " " + size)) askedSize = size;
  }
  window.addEventListener("resize", layout);
  live.layout = layout;

  // A point of the page as a pixel of the picture.
  function pixelOf(event) {
    const box = canvas.getBoundingClientRect();
    return [Math.floor((event.clientX - box.left) * width / box.width),
            Math.floor((event.clientY - box.top) * height / box.height)];
  }

  // A frame message (the server's serve/frame_stream.h), little-endian:
  // u8 'F', u8 flags (1: full, 2: a difference), u16 width, u16 height,
  // u16 rectangles, u32 update; then per rectangle u16 x, y, width, height
  // and its RGBA pixels (a difference's: XOR with the pixels shown). Null
  // for a message that is not one whole.
  function parseFrame(buffer) {
    const view = new DataView(buffer);
    if (view.byteLength < 12 || view.getUint8(0) !== 0x46) return null;
    const flags = view.getUint8(1);
    const frame = {
      width: view.getUint16(2, true), height: view.getUint16(4, true), update: view.getUint32(8, true), rects: [],
      difference: (flags & 2) !== 0,
    };
    const count = view.getUint16(6, true);
    let at = 12;
    for (let i = 0; i < count; ++i) {
      if (at + 8 > view.byteLength) return null;
      const rect = {
        x: view.getUint16(at, true), y: view.getUint16(at + 2, true),
        w: view.getUint16(at + 4, true), h: view.getUint16(at + 6, true), at: at + 8,
      };
      at = rect.at + rect.w * rect.h * 4;
      if (at > view.byteLength || rect.w === 0 || rect.h === 0 ||
          rect.x + rect.w > frame.width || rect.y + rect.h > frame.height) return null;
      frame.rects.push(rect);
    }
    return frame;
  }

  // The page's own copy of the view's pixels, straight RGBA, as the server
  // last sent them: a difference applies to it, never to the canvas (whose
  // pixels need not read back as they were put).
  let shown = null;

  // A frame's rectangles into the copy, then onto the canvas. False for a
  // difference the page has no picture of that size for (the server sends
  // one only after a full frame of the size).
  function applyFrame(frame, buffer) {
    if (frame.width !== width || frame.height !== height || !shown) {
      if (frame.difference) return false;
      width = frame.width;
      height = frame.height;
      canvas.width = width;
      canvas.height = height;
      shown = new ImageData(width, height);
      layout();
    }
    const pixels = shown.data, bytes = new Uint8Array(buffer);
    // Every rectangle's pixels start on a whole word of the message (a
    // header of 12 bytes, 8 a rectangle, 4 a pixel): a difference is applied
    // a word at a time, the unchanged pixels' zeros skipped.
    const words = new Uint32Array(buffer, 0, buffer.byteLength >> 2), shownWords = new Uint32Array(pixels.buffer);
    for (const r of frame.rects) {
      const rowBytes = r.w * 4;
      for (let y = 0; y < r.h; ++y) {
        const from = r.at + y * rowBytes, to = ((r.y + y) * width + r.x) * 4;
        if (!frame.difference) {
          pixels.set(bytes.subarray(from, from + rowBytes), to);
          continue;
        }
        const a = from >> 2, b = to >> 2;
        for (let i = 0; i < r.w; ++i) {
          const d = words[a + i];
          if (d !== 0) shownWords[b + i] ^= d;
        }
      }
      context.putImageData(shown, 0, 0, r.x, r.y, r.w, r.h);
    }
    return true;
  }

  function drawFrame(buffer) {
    const frame = parseFrame(buffer);
    if (!frame) return;
    if (!applyFrame(frame, buffer)) {
      live.errors.push("a difference frame of " + frame.width + "x" + frame.height + " without its picture");
      return;
    }
    live.frames += 1;
    if (frame.difference) live.differences += 1;
    live.update = frame.update;
    // Click-to-picture latency: from the pointer event to the first frame
    // that repaints the pressed gauge, once drawn.
    if (live.pendingDown && answersPress(frame.rects, live.pendingDown.box)) {
      const started = live.pendingDown.at;
      live.pendingDown = null;
      live.arrivals.push(performance.now() - started);
      requestAnimationFrame(() => live.latencies.push(performance.now() - started));
    }
  }

  function answersPress(rects, box) {
    return rects.some((r) => r.x < box[0] + box[2] && box[0] < r.x + r.w &&
                             r.y < box[1] + box[3] && box[1] < r.y + r.h);
  }

  // The box of the gauge under a point of the view (the whole view on a
  // gauge's own page).
  function gaugeBoxAt(x, y) {
    if (gaugeMatch || !live.gauges) return [0, 0, width, height];
    for (let i = live.gauges.length - 1; i >= 0; --i) {
      const g = live.gauges[i];
      if (x >= g.x && y >= g.y && x < g.x + g.width && y < g.y + g.height) return [g.x, g.y, g.width, g.height];
    }
    return [x, y, 1, 1];
  }

  // `fresh`: the lines a new connection's hello brings, from the start.
  function addLog(lines, fresh) {
    for (const line of lines) live.log.push(line);
    if (live.log.length > kLogLines) live.log.splice(0, live.log.length - kLogLines);
    if (live.onLog) return live.onLog(lines, fresh);
    logView.textContent = live.log.slice(-200).join("\n");
    logView.scrollTop = logView.scrollHeight;
  }

  // The CSS cursor of each cursor id a hover answer gives, as the server's
  // hello names them.
  let cursors = {};

  function onText(message) {
    if (message.t === "hello") {
      if (fitsWindow && !natural) natural = [message.width, message.height];
      live.log = [];
      live.gauges = message.gauges;
      cursors = message.cursors;
      for (const hook of live.onHello) hook(message);
      addLog(message.log, true);
      buildSliders(message.sliders);
      document.getElementById("save").hidden = !message.recording;
    } else if (message.t === "state") {
      live.state = message;
      showState(message);
    } else if (message.t === "log") {
      addLog(message.lines);
    } else if (message.t === "sound") {
      for (const file of message.files) {
        live.sounds.push(file);
        new Audio("/sound/" + encodeURIComponent(file)).play().catch(() => {});
      }
    } else if (message.t === "hover") {
      live.hoversAnswered += 1;
      live.hover = message;
      canvas.style.cursor = cursors[message.cursor] || "default";
      canvas.title = live.tooltipOf ? live.tooltipOf(message) : message.tooltip;
      if (live.onHover) live.onHover(message);
      hoverBusy = false;
      if (hoverNext) {
        const next = hoverNext;
        hoverNext = null;
        hover(next);
      }
    } else if (message.t === "error") {
      live.errors.push(message.what);
    }
    emit("message", message);
  }

  function connect() {
    socket = new WebSocket((location.protocol === "https:" ? "wss://" : "ws://") + location.host + "/live");
    socket.binaryType = "arraybuffer";
    socket.onopen = () => {
      live.connected = true;
      status.textContent = "connected";
      hoverBusy = false;
      // The gauge's size on the panel may have changed meanwhile (a module
      // loaded again): it is asked for again.
      natural = null;
      askedSize = "";
      // The server begins each connection with a full frame.
      shown = null;
      emit("open");
      send(hello);
    };
    socket.onmessage = (event) => {
      if (typeof event.data === "string") {
        live.bytes += event.data.length;
        try { onText(JSON.parse(event.data)); } catch (e) { live.errors.push(String(e)); }
      } else {
        live.bytes += event.data.byteLength;
        drawFrame(event.data);
      }
    };
    socket.onclose = () => {
      live.connected = false;
      // What that connection was asked is answered no more.
      live.hoversAsked = live.hoversAnswered;
      status.textContent = "disconnected: trying again";
      emit("close");
      setTimeout(connect, 1000);
    };
  }

  function hover(point) {
    if (hoverBusy) {
      hoverNext = point;
      return;
    }
    hoverBusy = true;
    send("hover " + point[0] + " " + point[1]);
  }

  // Pointer events, mouse and touch alike: the press goes to the host's hit
  // test and is held (the host repeats it) until the pointer lets go.
  let held = null;
  canvas.addEventListener("pointerdown", (event) => {
    if (event.button !== 0) return;
    event.preventDefault();
    canvas.setPointerCapture(event.pointerId);
    held = event.pointerId;
    const [x, y] = pixelOf(event);
    live.pendingDown = { at: performance.now(), box: gaugeBoxAt(x, y) };
    if (event.pointerType === "touch") {
      const reach = Math.min(512, Math.ceil((kTouchReach * width) / canvas.getBoundingClientRect().width));
      send("touch " + x + " " + y + " " + reach);
    } else {
      send("down " + x + " " + y);
    }
    if (live.onPress) live.onPress(x, y);
  });
  function letGo(event) {
    if (held !== event.pointerId) return;
    held = null;
    send("up");
    if (live.onRelease) live.onRelease();
  }
  canvas.addEventListener("pointerup", letGo);
  canvas.addEventListener("pointercancel", letGo);
  canvas.addEventListener("pointermove", (event) => {
    if (held === null) hover(pixelOf(event));
  });
  canvas.addEventListener("contextmenu", (event) => event.preventDefault());

  // The controls' button shows while the pointer moves and fades after a
  // while, so that the page is the picture alone (a stream's overlay).
  let menuTimer = null;
  function wakeMenu() {
    menu.classList.remove("asleep");
    clearTimeout(menuTimer);
    menuTimer = setTimeout(() => { if (side.hidden) menu.classList.add("asleep"); }, 3000);
  }
  window.addEventListener("pointermove", wakeMenu);
  window.addEventListener("pointerdown", wakeMenu);
  wakeMenu();

  menu.addEventListener("click", () => {
    side.hidden = !side.hidden;
    menu.setAttribute("aria-expanded", String(!side.hidden));
  });
  // A box the user has just changed keeps its state until the server's
  // agrees with it (or a second has passed): a state sent before the
  // server had the change must not undo it.
  const pendingBoxes = new Map();
  function changedByUser(box) {
    pendingBoxes.set(box, { want: box.checked, until: performance.now() + 1000 });
  }
  function showBox(box, on) {
    const pending = pendingBoxes.get(box);
    if (pending && pending.want !== on && performance.now() < pending.until) return;
    pendingBoxes.delete(box);
    box.checked = on;
  }
  for (const id of ["night", "pause"])
    document.getElementById(id).addEventListener("change", (e) => {
      changedByUser(e.target);
      send(id + " " + (e.target.checked ? 1 : 0));
    });
  document.getElementById("step").addEventListener("click", () => send("step"));
  document.getElementById("fly").addEventListener("click", () => send("fly"));
  document.getElementById("save").addEventListener("click", () => send("save"));
  document.getElementById("rate").addEventListener("change", (e) => {
    const rate = Math.round(Number(e.target.value));
    if (rate >= 1 && rate <= 60) send("rate " + rate);
  });

  const sliderViews = new Map();
  // A slider just moved shows it held until the server agrees (or a
  // second has passed), as the boxes above do.
  const heldUntil = new Map();
  function showHeld(row, hand, held) {
    hand.hidden = !held;
    row.classList.toggle("held", held);
  }
  function buildSliders(sliders) {
    const box = document.getElementById("sliders");
    box.textContent = "";
    sliderViews.clear();
    for (const s of sliders) {
      // The value as the panel shows it (units.js); the server's own unit
      // where no other is known.
      const unit = (live.sliderUnit && live.sliderUnit(s)) ||
        { label: s.label, min: s.min, max: s.max, step: s.step, toSim: (v) => v, fromSim: (v) => v, text: (v) => String(Math.round(v * 100) / 100) };
      const row = document.createElement("div");
      row.className = "slider";
      const label = document.createElement("label");
      // Moving the slider holds its value; only this button lets it go,
      // and it shows only while the value is held (no key press on a
      // focused box can hold a value by accident).
      const hand = document.createElement("button");
      hand.type = "button";
      hand.className = "release";
      hand.textContent = "release";
      hand.title = "let the model have " + s.label + " back";
      hand.hidden = true;
      const value = document.createElement("span");
      value.className = "value";
      const range = document.createElement("input");
      range.type = "range";
      range.min = unit.min;
      range.max = unit.max;
      range.step = unit.step;
      range.dataset.token = s.token;
      label.append(unit.label, value);
      row.append(label, hand, range);
      box.append(row);
      range.addEventListener("input", () => {
        showHeld(row, hand, true);
        heldUntil.set(hand, performance.now() + 1000);
        send("hold " + s.token + " " + unit.toSim(Number(range.value)));
      });
      hand.addEventListener("click", () => {
        showHeld(row, hand, false);
        heldUntil.delete(hand);
        send("release " + s.token);
      });
      sliderViews.set(String(s.token), { range, hand, value, row, unit });
    }
  }

  // The feed's state in the side panel; while it has stopped (or not yet
  // begun) a line over the panel says that the gauges show its last values.
  function showFeed(feed) {
    const line = document.getElementById("feed"), alert = document.getElementById("feed-alert");
    line.hidden = !feed;
    if (!feed) {
      alert.hidden = true;
      return;
    }
    line.textContent = "feed " + feed.source + ": " + feed.state + ", " + feed.lines + " lines, " + feed.refused +
      " refused" + (feed.last_refused ? " (last: " + feed.last_refused + ")" : "") +
      (feed.problem ? "; " + feed.problem : "");
    alert.hidden = feed.state === "live";
    alert.textContent = feed.state === "stale"
      ? "feed " + feed.source + ": no line for " + feed.since_line_s + " s; the panel keeps its last values"
      : "feed " + feed.source + ": waiting for its first line";
  }

  function showState(state) {
    showBox(document.getElementById("night"), state.night);
    showBox(document.getElementById("pause"), state.paused);
    const rate = document.getElementById("rate");
    if (document.activeElement !== rate) rate.value = state.rate;
    status.textContent = "update " + state.update + (state.paused ? " (paused)" : "") + ", " + state.clients +
      " client" + (state.clients === 1 ? "" : "s") + (state.running ? ", engine running" : "");
    showFeed(state.feed);
    for (const [token, view] of sliderViews) {
      const value = state.tokens[token];
      const heldValue = state.held[token];
      const until = heldUntil.get(view.hand);
      if (heldValue !== undefined || !until || performance.now() >= until) {
        heldUntil.delete(view.hand);
        showHeld(view.row, view.hand, heldValue !== undefined);
      }
      if (value !== undefined) {
        view.value.textContent = " " + view.unit.text(view.unit.fromSim(value));
        if (document.activeElement !== view.range)
          view.range.value = view.unit.fromSim(heldValue !== undefined ? heldValue : value);
      }
    }
  }

  // The page's other scripts hook in first (help, event log, keys).
  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", connect);
  else connect();
})();
