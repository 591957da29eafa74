// The help: a column at the right of the window that names every control
// of the panel being served, where it is and what a click or a hold does
// in each of its areas, with a small map of the panel and the keyboard's
// shortcuts. The picture moves aside for it (it is never drawn over the
// renderer's pixels). `?` or `h` opens and shuts it; on a first visit a
// hint beside the controls' button says so, until the help has been opened.
"use strict";

(function () {
  const live = window.live;
  const { controls, sections, areaText } = window.panelControls;
  const kSeenKey = "livePanel.helpSeen";
  const kColumnWidth = 380;

  const column = document.createElement("aside");
  column.id = "help";
  column.hidden = true;
  column.setAttribute("aria-label", "The panel's controls");
  document.body.append(column);

  // The first visit's hint, part of the controls' button (so that it fades
  // with it, and never stays over the picture).
  const menu = document.getElementById("menu");
  const hint = document.createElement("span");
  hint.id = "help-hint";
  hint.textContent = "new here? press ? for what every control does";
  let seen = false;
  try { seen = localStorage.getItem(kSeenKey) === "1"; } catch (e) { seen = false; }
  hint.hidden = seen;
  menu.append(hint);
  hint.addEventListener("click", (event) => {
    event.stopPropagation();
    showHelp(true);
  });

  // The help's button on the side panel.
  const sideButton = document.createElement("button");
  sideButton.id = "help-open";
  sideButton.textContent = "help: every control (?)";
  sideButton.addEventListener("click", () => showHelp(column.hidden));
  document.querySelector("#side h2").after(sideButton);

  function markSeen() {
    hint.hidden = true;
    try { localStorage.setItem(kSeenKey, "1"); } catch (e) { /* a page without storage asks again */ }
  }

  function showHelp(open) {
    column.hidden = !open;
    if (open) {
      markSeen();
      build();
    }
    live.reservedRight = open ? Math.min(kColumnWidth, Math.floor(window.innerWidth / 2)) : 0;
    column.style.width = live.reservedRight + "px";
    live.helpOpen = open;
    live.layout();
  }
  live.toggleHelp = () => showHelp(column.hidden);
  live.showHelp = showHelp;
  window.addEventListener("resize", () => {
    if (!column.hidden) showHelp(true);
  });

  function element(tag, className, text) {
    const e = document.createElement(tag);
    if (className) e.className = className;
    if (text !== undefined) e.textContent = text;
    return e;
  }

  // Where a gauge sits on the screen, in words: thirds of the picture.
  function whereOnScreen(g, width, height) {
    const cx = (g.x + g.width / 2) / width, cy = (g.y + g.height / 2) / height;
    const row = cy < 1 / 3 ? "top" : cy < 2 / 3 ? "middle" : "bottom";
    const col = cx < 1 / 3 ? "left" : cx < 2 / 3 ? "centre" : "right";
    return row === "middle" && col === "centre" ? "in the middle" : row + " " + col;
  }

  // The map: each gauge's box on the screen with its number in the list.
  function map(gauges, width, height, numbers) {
    const ns = "http://www.w3.org/2000/svg";
    const svg = document.createElementNS(ns, "svg");
    svg.setAttribute("viewBox", "0 0 " + width + " " + height);
    svg.setAttribute("class", "help-map");
    svg.setAttribute("role", "img");
    svg.setAttribute("aria-label", "where each control is on the screen");
    const frame = document.createElementNS(ns, "rect");
    frame.setAttribute("x", 0);
    frame.setAttribute("y", 0);
    frame.setAttribute("width", width);
    frame.setAttribute("height", height);
    frame.setAttribute("class", "help-map-screen");
    svg.append(frame);
    gauges.forEach((g) => {
      const box = document.createElementNS(ns, "rect");
      box.setAttribute("x", g.x);
      box.setAttribute("y", g.y);
      box.setAttribute("width", g.width);
      box.setAttribute("height", g.height);
      box.setAttribute("class", "help-map-gauge" + (controls[g.module] && controls[g.module].areas.length ? " clickable" : ""));
      const number = document.createElementNS(ns, "text");
      number.setAttribute("x", g.x + g.width / 2);
      number.setAttribute("y", g.y + g.height / 2);
      number.setAttribute("class", "help-map-number");
      number.textContent = String(numbers.get(g.module));
      const title = document.createElementNS(ns, "title");
      title.textContent = controls[g.module] ? controls[g.module].name : g.module;
      box.append(title);
      svg.append(box, number);
    });
    return svg;
  }

  function build() {
    const gauges = live.gauges || [];
    const canvas = document.getElementById("view");
    const width = canvas.width > 1 ? canvas.width : viewSize[0], height = canvas.height > 1 ? canvas.height : viewSize[1];
    column.textContent = "";
    const head = element("div", "help-head");
    const close = element("button", "help-close", "\u00d7");
    close.title = "shut the help (? or h)";
    close.addEventListener("click", () => showHelp(false));
    head.append(element("h2", "", "The panel's controls"), close);
    column.append(head);
    column.append(element("p", "help-intro",
      "Click a control in the area named below; where it says hold, keep the button (or the key) down. " +
      "The pointer's tooltip over the panel says the same for the area under it."));

    // One entry a module, numbered in the panel's order; a module the panel
    // lists twice (the engine instruments' pop-up) is one control.
    const modules = [];
    for (const g of gauges) if (!modules.includes(g.module)) modules.push(g.module);
    const numbers = new Map(modules.map((m, i) => [m, i + 1]));
    if (width > 1 && height > 1) column.append(map(gauges, width, height, numbers));

    const bySection = new Map(sections.map((s) => [s.id, []]));
    bySection.set("other", []);
    for (const module of modules) {
      const control = controls[module];
      bySection.get(control ? control.section : "other").push(module);
    }
    for (const [id, list] of bySection) {
      if (!list.length) continue;
      const section = sections.find((s) => s.id === id);
      column.append(element("h3", "", section ? section.title : "Other gauges"));
      const items = element("ol", "help-controls");
      for (const module of list) {
        const control = controls[module];
        const listed = gauges.filter((g) => g.module === module);
        const item = element("li", "help-control");
        item.value = numbers.get(module);
        item.dataset.module = module;
        item.append(element("strong", "help-name", control ? control.name : module + "!" + listed[0].gauge));
        const where = control && control.place ? control.place
          : listed.map((g) => whereOnScreen(g, width, height)).join(", and again ");
        item.append(element("span", "help-where", " \u2014 " + where + " (" + module + ")"));
        item.append(element("p", "help-shows", control ? "Shows " + control.shows + "." : "A gauge this help does not know."));
        if (control && control.areas.length) {
          const areas = element("ul", "help-areas");
          for (const area of control.areas) areas.append(element("li", "", areaText(area)));
          item.append(areas);
        }
        items.append(item);
      }
      column.append(items);
    }

    column.append(element("h3", "", "Keyboard"));
    const keys = element("table", "help-keys");
    for (const row of live.shortcutRows ? live.shortcutRows() : []) {
      const tr = element("tr");
      tr.append(element("th", "", row.label), element("td", "", row.does));
      keys.append(tr);
    }
    column.append(keys);
    column.append(element("p", "help-intro", "Keys typed into a box (the log's filter, a number) stay in the box."));
    column.append(element("h3", "", "Starting the engine"));
    column.append(element("p", "help-intro",
      "Fuel cock open (lever turned L or R), the tank selector on a tank with fuel, magnetos on (2), " +
      "mixture rich; then hold a crank: after four turns that only wind it, its next three turns the engine over."));
  }

  // The help is built again when the panel's gauges change (a reload).
  let viewSize = [0, 0];
  live.onHello.push((hello) => {
    viewSize = [hello.width, hello.height];
    if (!column.hidden) build();
  });
})();
