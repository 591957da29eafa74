// The event log as a pilot reads it: each key event by its gauge and its
// name, each sound by its file, the pilot's own presses marked, and a
// gauge that says the same again and again (the fuel cock, every update)
// folded into one line with a count. A filter by kind and by text; the raw
// lines, as the server sent them, to download as text.
"use strict";

(function () {
  const live = window.live;
  const { shortName, controls } = window.panelControls;
  const kEntries = 400;       // entries kept on the page
  const kRawLines = 200000;   // raw lines kept for the download
  const kYoursAfter = 4;      // updates after a release whose events are still the press's

  let eventNames = {};        // key event number -> name, from the hello
  const raw = [];
  const entries = (live.events = []);
  // A gauge's run of repeating events: its entries in the order they first
  // came, and which comes next if the run goes on.
  const runs = new Map();
  // A gauge the pilot is pressing (from the page's pointer or keyboard):
  // its events are the pilot's until a few updates after the release.
  const pressing = new Map();

  const view = document.createElement("div");
  view.id = "events";
  const bar = document.createElement("div");
  bar.className = "event-filter";
  const search = document.createElement("input");
  search.type = "search";
  search.id = "event-search";
  search.placeholder = "filter: a gauge, an event, a sound";
  const kinds = { click: "your presses", key: "key events", sound: "sounds", server: "server" };
  const shown = {};
  const boxes = [];
  for (const [kind, text] of Object.entries(kinds)) {
    const label = document.createElement("label");
    const box = document.createElement("input");
    box.type = "checkbox";
    box.checked = true;
    box.dataset.kind = kind;
    shown[kind] = true;
    box.addEventListener("change", () => {
      shown[kind] = box.checked;
      render();
    });
    boxes.push(box);
    label.append(box, " " + text);
    bar.append(label);
  }
  const download = document.createElement("button");
  download.id = "event-download";
  download.textContent = "download the raw log";
  const list = document.createElement("ol");
  list.id = "event-list";
  bar.prepend(search);
  view.append(bar, list, download);
  const old = document.getElementById("log");
  old.hidden = true;
  old.after(view);
  search.addEventListener("input", render);

  download.addEventListener("click", () => {
    const blob = new Blob([raw.join("\n") + "\n"], { type: "text/plain" });
    const link = document.createElement("a");
    link.href = URL.createObjectURL(blob);
    link.download = "live-panel-events.log";
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 0);
  });

  function eventName(number) {
    return eventNames[number] || "event " + number;
  }

  function addEntry(entry) {
    entry.count = entry.count || 1;
    entry.last = entry.first;
    entries.push(entry);
    if (entries.length > kEntries) {
      const gone = entries.splice(0, entries.length - kEntries);
      for (const [module, run] of runs) if (run.entries.some((e) => gone.includes(e))) runs.delete(module);
    }
    return entry;
  }

  function yours(module, update) {
    const until = pressing.get(module);
    return until !== undefined && update <= until;
  }

  // A key event: folded into the gauge's run when it is the one the run
  // expects next, else the start of a new run. A run learns its cycle from
  // its first events (the left crank sends two a step) until one comes round
  // again; `at` counts the events it has taken.
  function keyEvent(update, module, number, value, line) {
    const key = number + ":" + value;
    const mine = yours(module, update);
    const run = runs.get(module);
    if (run && run.mine === mine) {
      const next = run.entries[run.at % run.entries.length];
      if (next.key === key) {
        next.count += 1;
        next.last = update;
        run.at += 1;
        run.learning = false;
        return;
      }
      if (run.learning && !run.entries.some((e) => e.key === key)) {
        run.entries.push(keyEntry(update, module, number, value, key, mine, line));
        run.at += 1;
        return;
      }
    }
    runs.set(module, { entries: [keyEntry(update, module, number, value, key, mine, line)], at: 1, mine, learning: true });
  }

  function keyEntry(update, module, number, value, key, mine, line) {
    return addEntry({
      kind: "key", module, event: number, value, key, first: update, mine, line,
      text: shortName(module) + ": " + eventName(number) + " (value " + value + ")",
    });
  }

  function soundLine(update, call, file) {
    const load = call.match(/ SoundLoad .*path=\S*?([^\\/ ]+\.wav)/i);
    const what = file ? "sound " + file + (/-> 0$/.test(call) ? " (not played)" : "")
      : load ? "sound library loads " + load[1] + (/-> 0$/.test(call) ? " (failed)" : "")
      : "sound library: " + call.replace(/^(FSSound|GaugeSound) /, "");
    const last = entries[entries.length - 1];
    if (last && last.kind === "sound" && last.text === what) {
      last.count += 1;
      last.last = update;
      return;
    }
    addEntry({ kind: "sound", text: what, first: update, file, line: call });
  }

  // While a press waits for its name, the lines after it wait too: the
  // host may log the press's events before it answers the hover.
  const heldBack = [];

  function take(line) {
    raw.push(line);
    if (raw.length > kRawLines) raw.splice(0, raw.length - kRawLines);
    if (pressHovers.length) heldBack.push(line);
    else read(line);
  }

  function read(line) {
    let m = line.match(/^update (\d+): (\S+) key (\d+):(\d+)$/);
    if (m) {
      keyEvent(Number(m[1]), m[2], Number(m[3]), Number(m[4]), line);
      return;
    }
    m = line.match(/^update (\d+): sound (.*?)(?: \(([^()]+\.wav)\))?$/);
    if (m) {
      soundLine(Number(m[1]), m[2], m[3] || "");
      return;
    }
    m = line.match(/^update (\d+): (.*)$/);
    addEntry({ kind: "server", text: m ? m[2] : line, first: m ? Number(m[1]) : live.update, line });
  }

  // The pilot's own press: its gauge and area by name. Events the gauge
  // sends from now until shortly after the release are marked as the
  // press's; a run of events from before the press is not continued.
  // `entry`: the press's line, already in the log, named now.
  function notePress(module, row, how, entry) {
    const control = controls[module];
    const area = control && row >= 0 ? control.areas[row] : null;
    if (module) {
      pressing.set(module, Infinity);
      runs.delete(module);
    }
    const text = "you " + (how || "pressed") + ": " + (control ? control.name : module || "the panel") +
      (area ? ", " + area.where + " (" + area.does + ")" : module ? "" : " outside every gauge");
    if (entry) Object.assign(entry, { module, row, text });
    else addEntry({ kind: "click", module, row, first: Math.max(live.update, 0), text });
    render();
  }

  function noteRelease() {
    const until = Math.max(live.update, 0) + kYoursAfter;
    for (const [module, to] of pressing) if (to === Infinity) pressing.set(module, until);
  }

  // A press of the pointer: its gauge and area come with the answer to a
  // hover asked for its point (answers come in the order asked).
  // The press has its line at once, in the order of the pilot's presses.
  const pressHovers = [];
  live.onPress = (x, y) => {
    if (!live.send("hover " + x + " " + y)) return;
    const entry = addEntry({ kind: "click", first: Math.max(live.update, 0), text: "you pressed the panel" });
    pressHovers.push({ asked: live.hoversAsked, entry });
  };
  live.onRelease = noteRelease;
  live.onHover = (answer) => {
    while (pressHovers.length && pressHovers[0].asked < live.hoversAnswered) pressHovers.shift();
    if (pressHovers.length && pressHovers[0].asked === live.hoversAnswered)
      notePress(answer.module, answer.row, "pressed", pressHovers.shift().entry);
    if (!pressHovers.length) for (const line of heldBack.splice(0)) read(line);
  };
  live.notePress = notePress;
  live.noteRelease = noteRelease;
  live.rawLog = () => raw.join("\n");

  function entryText(e) {
    const updates = e.count > 1 ? "updates " + e.first + "\u2013" + e.last : "update " + e.first;
    return e.text + (e.count > 1 ? " \u00d7 " + e.count : "") + "  \u00b7 " + updates;
  }

  // Drawn at most once a frame, and only while the side panel shows it.
  const side = document.getElementById("side");
  let pending = false;
  function render() {
    if (pending || side.hidden) return;
    pending = true;
    requestAnimationFrame(draw);
  }
  new MutationObserver(render).observe(side, { attributes: true, attributeFilter: ["hidden"] });
  live.renderEvents = draw;

  function draw() {
    pending = false;
    const words = search.value.trim().toLowerCase();
    const atEnd = list.scrollTop + list.clientHeight >= list.scrollHeight - 4;
    list.textContent = "";
    for (const e of entries) {
      if (!shown[e.kind]) continue;
      const text = entryText(e);
      if (words && !(text + " " + (e.module || "") + " " + (e.line || "")).toLowerCase().includes(words)) continue;
      const item = document.createElement("li");
      item.className = "event " + e.kind + (e.mine ? " mine" : "");
      item.textContent = (e.mine ? "\u25b8 " : "") + text;
      if (e.line) item.title = e.line;
      list.append(item);
    }
    if (atEnd) list.scrollTop = list.scrollHeight;
  }

  live.onLog = (lines, fresh) => {
    if (fresh) {
      // A new connection: what the last one was asked is answered no more.
      entries.length = 0;
      runs.clear();
      pressHovers.length = 0;
      heldBack.length = 0;
    }
    for (const line of lines) take(line);
    render();
  };
  live.onHello.push((hello) => {
    eventNames = {};
    for (const e of hello.events || []) eventNames[e.number] = e.name;
  });
})();
