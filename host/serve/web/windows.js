// The panel file's windows opened and closed as in the simulator: each
// title in the side panel's list, Shift and a digit for Window00 to
// Window08 (Shift+2 the engine instruments), and a close button on the
// corner of each open pop-up.
"use strict";

(function () {
  const live = window.live;
  const list = document.getElementById("windows");
  const canvas = document.getElementById("view");
  const onGaugePage = /^\/gauge\//.test(location.pathname);
  live.windows = [];   // as the hello gave them
  live.open = [];      // the indexes of the windows open, as the state last said
  let buttons = new Map();
  let closers = new Map();

  function name(w) {
    return w.title || w.ident || w.section;
  }
  function keyName(w) {
    return w.key ? "Shift+" + w.key : "";
  }
  // Shown at once as asked, so that a second press of the key toggles
  // again. A state the server sent before it had the change must not undo
  // it: what was asked stands until the server agrees (or a second has
  // passed), as the side panel's boxes do.
  const asked = new Map();  // window index -> { open, until }
  function withAsked(open) {
    let result = open;
    for (const [index, wish] of asked) {
      if (open.includes(index) === wish.open || performance.now() >= wish.until) {
        asked.delete(index);
        continue;
      }
      result = wish.open ? [...result, index] : result.filter((i) => i !== index);
    }
    return result;
  }
  function toggle(w, open) {
    if (!live.send("window " + w.index + " " + (open ? 1 : 0))) return;
    asked.set(w.index, { open, until: performance.now() + 1000 });
    show(open ? [...live.open.filter((i) => i !== w.index), w.index] : live.open.filter((i) => i !== w.index));
  }

  function build(windows) {
    live.windows = windows;
    list.textContent = "";
    for (const closer of closers.values()) closer.remove();
    buttons = new Map();
    closers = new Map();
    if (!windows.length) return;
    const heading = document.createElement("h3");
    heading.textContent = "Windows";
    list.append(heading);
    for (const w of windows) {
      const button = document.createElement("button");
      button.type = "button";
      button.className = "window";
      button.dataset.index = w.index;
      button.setAttribute("aria-pressed", "false");
      button.textContent = name(w) + (w.key ? " (" + keyName(w) + ")" : "");
      button.title = "open or close " + name(w);
      button.addEventListener("click", () => toggle(w, !live.open.includes(w.index)));
      list.append(button);
      buttons.set(w.index, button);
      // The main window (the first) has no close button of its own.
      if (onGaugePage || w.index === windows[0].index) continue;
      const closer = document.createElement("button");
      closer.type = "button";
      closer.className = "window-close";
      closer.dataset.index = w.index;
      closer.textContent = "\u00d7";
      closer.title = "close " + name(w) + (w.key ? " (" + keyName(w) + ")" : "");
      closer.hidden = true;
      closer.addEventListener("click", () => toggle(w, false));
      document.body.append(closer);
      closers.set(w.index, closer);
    }
    place();
  }

  // Each close button on its window's top-right corner, as the picture is
  // scaled into the page.
  function place() {
    if (!canvas.width || canvas.width < 2) return;
    const view = canvas.getBoundingClientRect();
    const scale = view.width / canvas.width;
    for (const w of live.windows) {
      const closer = closers.get(w.index);
      if (!closer) continue;
      closer.hidden = !live.open.includes(w.index);
      closer.style.left = Math.round(view.left + (w.x + w.width) * scale - 26) + "px";
      closer.style.top = Math.round(view.top + w.y * scale + 4) + "px";
    }
  }

  function show(open) {
    live.open = open;
    for (const [index, button] of buttons) button.setAttribute("aria-pressed", String(open.includes(index)));
    place();
  }

  window.addEventListener("live-message", (event) => {
    const m = event.detail;
    if (m.t === "hello") {
      asked.clear();
      build(m.windows || []);
    } else if (m.t === "state" && m.windows) show(withAsked(m.windows));
  });
  window.addEventListener("resize", place);
  // The picture's first frame sets its size: the buttons follow it.
  new ResizeObserver(place).observe(canvas);

  // The simulator's keys: Shift and the digit, not while typing in a field.
  window.addEventListener("keydown", (event) => {
    if (!event.shiftKey || event.ctrlKey || event.altKey || event.metaKey) return;
    const digit = /^Digit([1-9])$/.exec(event.code);
    if (!digit) return;
    const target = event.target;
    if (target && (target.tagName === "INPUT" || target.tagName === "TEXTAREA" || target.isContentEditable)) return;
    const w = live.windows.find((candidate) => candidate.key === Number(digit[1]));
    if (!w) return;
    event.preventDefault();
    toggle(w, !live.open.includes(w.index));
  });
})();
