// The keyboard: a key presses a control's area as a click there does, and
// holds it while the key is held (the host repeats a held press where the
// gauge repeats), letting go on the key's release and when the page loses
// the keyboard. Night, pause and the help too. Keys typed into a text box
// are the box's.
"use strict";

(function () {
  const live = window.live;
  const { controls, areaPoint } = window.panelControls;

  // What each key does; `module` and `row` name the area it presses.
  const shortcuts = [
    { keys: ["ArrowLeft", "["], label: "\u2190 or [", module: "Kesk_Ravik_magsw_100", row: 1, does: "magneto switch one position anticlockwise" },
    { keys: ["ArrowRight", "]"], label: "\u2192 or ]", module: "Kesk_Ravik_magsw_100", row: 0, does: "magneto switch one position clockwise" },
    { keys: ["c"], label: "C (hold)", module: "Kesk_Ravik_stupmag_100", row: 0, does: "turn the left crank (starter crank handle) while held" },
    { keys: ["v"], label: "V (hold)", module: "Kesk_stupmag_velt_100", row: 0, does: "turn the right crank (starter magneto crank) while held" },
    { keys: ["ArrowUp"], label: "\u2191", module: "Kesk_Ravik_thr_100", row: 0, does: "throttle a step open (hold to go on)" },
    { keys: ["ArrowDown"], label: "\u2193", module: "Kesk_Ravik_thr_100", row: 1, does: "throttle a step closed (hold to go on)" },
    { keys: ["PageUp"], label: "Page Up", module: "Kesk_Ravik_Mix_100", row: 0, does: "mixture a step richer (hold to go on)" },
    { keys: ["PageDown"], label: "Page Down", module: "Kesk_Ravik_Mix_100", row: 1, does: "mixture a step leaner (hold to go on)" },
    { keys: ["n"], label: "N", toggle: "night", does: "panel light (night) on or off" },
    { keys: ["p"], label: "P", toggle: "pause", does: "pause or run the panel" },
    { keys: ["?", "h"], label: "? or H", help: true, does: "this help, open or shut" },
  ];
  live.shortcuts = shortcuts;

  function shortcutOf(event) {
    const key = event.key.length === 1 ? event.key.toLowerCase() : event.key;
    return shortcuts.find((s) => s.keys.includes(key) || s.keys.includes(event.key)) || null;
  }

  // A text box, a number box or a list keeps its keys; so does anything
  // editable.
  function typing(target) {
    if (!target || !target.tagName) return false;
    if (target.isContentEditable) return true;
    if (target.tagName === "TEXTAREA" || target.tagName === "SELECT") return true;
    if (target.tagName !== "INPUT") return false;
    return !["checkbox", "radio", "button", "submit", "reset", "color", "file"].includes(target.type);
  }

  let heldKey = null;  // the key whose press the server holds

  function letGo() {
    if (heldKey === null) return;
    heldKey = null;
    live.send("up");
    if (live.noteRelease) live.noteRelease();
  }

  window.addEventListener("keydown", (event) => {
    if (event.ctrlKey || event.metaKey || event.altKey || typing(event.target)) return;
    const shortcut = shortcutOf(event);
    if (!shortcut) return;
    event.preventDefault();
    if (event.repeat) return;  // a held key stays one press
    if (shortcut.help) {
      if (live.toggleHelp) live.toggleHelp();
    } else if (shortcut.toggle) {
      document.getElementById(shortcut.toggle).click();
    } else {
      const point = areaPoint(shortcut.module, shortcut.row);
      if (!point) return;
      letGo();
      if (!live.send("down " + point[0] + " " + point[1])) return;
      heldKey = event.key.length === 1 ? event.key.toLowerCase() : event.key;
      if (live.notePress) live.notePress(shortcut.module, shortcut.row, "pressed " + shortcut.label.replace(/ \(hold\)$/, ""));
    }
  });
  window.addEventListener("keyup", (event) => {
    const key = event.key.length === 1 ? event.key.toLowerCase() : event.key;
    if (key === heldKey) letGo();
  });
  window.addEventListener("blur", letGo);
  document.addEventListener("visibilitychange", () => { if (document.hidden) letGo(); });

  // A press of the pointer takes over from a held key: the server holds one
  // press a client.
  document.getElementById("view").addEventListener("pointerdown", () => { heldKey = null; });

  live.heldKey = () => heldKey;
  // The controls a key presses, for the help: each shortcut with its
  // gauge's name.
  live.shortcutRows = () => shortcuts.map((s) => ({
    label: s.label, does: s.does, control: s.module && controls[s.module] ? controls[s.module].name : "",
  }));
})();
