// The panel's state told on the picture itself, not only in the side
// panel: the connection lost and found again (to the same session or to a
// server started afresh), the pause, each value held by hand with the
// button that lets it go, and where the model's flight stands.
"use strict";

(function () {
  const live = window.live;
  const box = document.createElement("div");
  box.id = "notices";
  box.setAttribute("role", "status");
  box.setAttribute("aria-live", "polite");
  const phase = document.createElement("p");
  phase.id = "phase";
  phase.hidden = true;
  document.body.append(box, phase);

  // One notice: its line of text and, where the pilot can act on it, a button.
  function notice(id, kind) {
    const line = document.createElement("p");
    line.id = id;
    line.className = "notice " + kind;
    line.hidden = true;
    const text = document.createElement("span");
    line.append(text);
    box.append(line);
    return { line, text };
  }
  function withButton(n, label, onClick) {
    const button = document.createElement("button");
    button.type = "button";
    button.textContent = label;
    button.addEventListener("click", onClick);
    n.line.append(button);
    return button;
  }

  const connection = notice("notice-connection", "alert");
  const dismiss = withButton(connection, "dismiss", () => {
    connection.line.hidden = true;
  });
  const paused = notice("notice-paused", "info");
  withButton(paused, "resume", () => live.send("pause 0"));
  const heldBox = document.createElement("div");
  heldBox.id = "notice-held";
  box.append(heldBox);

  // For tests: the session the page first met, and what the connection's
  // notice says now.
  live.session = null;
  let wasLost = false;
  let fadeTimer = null;

  function tell(text, kind, lasting) {
    clearTimeout(fadeTimer);
    connection.text.textContent = text;
    connection.line.className = "notice " + kind;
    connection.line.hidden = false;
    dismiss.hidden = !lasting;
    // "reconnected" needs no answer: it goes by itself.
    if (!lasting) fadeTimer = setTimeout(() => (connection.line.hidden = true), 4000);
  }

  // The phase in the page's corner, clear of the help's column.
  function placePhase() {
    phase.style.right = 6 + (live.reservedRight || 0) + "px";
  }
  window.addEventListener("live-layout", placePhase);

  window.addEventListener("live-close", () => {
    clearTimeout(fadeTimer);
    wasLost = true;
    connection.text.textContent = "disconnected from the server: the picture stands still; trying again";
    connection.line.className = "notice alert";
    connection.line.hidden = false;
    dismiss.hidden = true;
  });

  let sliders = new Map();
  window.addEventListener("live-message", (event) => {
    const m = event.detail;
    if (m.t === "hello") {
      sliders = new Map(m.sliders.map((s) => [String(s.token), s]));
      if (live.session === null) {
        live.session = m.session;
      } else if (m.session !== live.session) {
        // Another start of the server: what was set before is gone.
        live.session = m.session;
        tell("reconnected to a new session: the server started again, the panel as at its start " +
             "(engine off, nothing held by hand)", "alert", true);
      } else if (wasLost) {
        tell("reconnected: the same session", "info", false);
      }
      wasLost = false;
    } else if (m.t === "state") {
      showPause(m);
      showHeld(m);
      showPhase(m);
    }
  });

  function showPause(state) {
    paused.text.textContent = "paused at update " + state.update;
    paused.line.hidden = !state.paused;
  }

  // One line a held value, in the order of the sliders, each with its release.
  const heldLines = new Map();
  function showHeld(state) {
    for (const [token, line] of heldLines)
      if (state.held[token] === undefined) {
        line.remove();
        heldLines.delete(token);
      }
    for (const [token, s] of sliders) {
      const value = state.held[token];
      if (value === undefined) continue;
      let line = heldLines.get(token);
      if (!line) {
        line = document.createElement("p");
        line.className = "notice held";
        line.dataset.token = token;
        const text = document.createElement("span");
        const release = document.createElement("button");
        release.type = "button";
        release.textContent = "release";
        release.title = "let the model have " + s.label + " back";
        release.addEventListener("click", () => live.send("release " + token));
        line.append(text, release);
        heldLines.set(token, line);
      }
      // In the panel's units where the page knows them, as the sliders show it.
      const unit = live.sliderUnit && live.sliderUnit(s);
      line.firstChild.textContent = unit
        ? unit.label + " held by hand at " + unit.text(unit.fromSim(value))
        : s.label + " held by hand at " + Math.round(value * 100) / 100;
      heldBox.append(line);  // in slider order
    }
  }

  // The flight's phase; armed, what the take-off still waits for.
  const kThrottle = "392";
  function showPhase(state) {
    if (!state.phase) return;
    let text = state.phase;
    if (state.phase === "take-off armed") {
      if (!state.running) text += ": waiting for the engine to run";
      else if (!(state.tokens[kThrottle] >= 0.75)) text += ": waiting for the throttle three quarters open";
    }
    phase.textContent = text;
    placePhase();
    phase.className = state.phase === "take-off armed" ? "armed" : "";
    phase.hidden = false;
  }
})();
