// The panel at true size, for a screen behind a cut-out panel: how many
// pixels a millimetre of this screen takes (the calibration /calibrate
// keeps in the browser, or the CSS reference of 96 pixels an inch without
// one), and the pages sized by it: /gauge/MODULE?mm=WIDTH draws the gauge
// WIDTH millimetres wide, / ?mm the panel with a panel unit a millimetre
// (the panel file's size_mm and its gauges' places and widths are in those
// units, as the key's name says: a builder measures the cut-out and writes
// the same numbers). The calibration page uses the first half alone.
"use strict";

(function () {
  const kKey = "live-panel-calibration";
  const kReferencePxPerMm = 96 / 25.4;  // the CSS inch is 96 CSS pixels
  const kLeastMm = 1, kMostMm = 1000;

  // The calibration is kept in device pixels a millimetre: a CSS pixel
  // grows with the browser's zoom (and devicePixelRatio with it), a device
  // pixel does not. Null when there is none or what is kept is unreadable.
  function read() {
    try {
      const kept = JSON.parse(localStorage.getItem(kKey));
      if (kept && Number.isFinite(kept.devicePxPerMm) && kept.devicePxPerMm > 0) return kept;
    } catch (e) { /* nothing usable kept */ }
    return null;
  }
  function write(devicePxPerMm, how) {
    const kept = { devicePxPerMm, how, when: new Date().toISOString() };
    localStorage.setItem(kKey, JSON.stringify(kept));
    return kept;
  }
  function forget() {
    localStorage.removeItem(kKey);
  }
  // CSS pixels a millimetre at the page's zoom now.
  function cssPxPerMm() {
    const kept = read();
    return kept ? kept.devicePxPerMm / (window.devicePixelRatio || 1) : kReferencePxPerMm;
  }
  window.trueSize = { read, write, forget, cssPxPerMm, kReferencePxPerMm, kLeastMm, kMostMm };

  // The rest sizes the live panel's page; the calibration page has none.
  const live = window.live;
  if (!live) return;
  const query = new URLSearchParams(location.search);
  if (!query.has("mm")) return;
  const gaugeMatch = /^\/gauge\//.test(location.pathname);
  // The server has refused any other ?mm= already (400): this is its rule.
  const mm = gaugeMatch ? Number(query.get("mm")) : null;
  if (gaugeMatch && !(/^\d+(\.\d+)?$/.test(query.get("mm")) && mm >= kLeastMm && mm <= kMostMm)) return;
  document.documentElement.classList.add("true-size");
  document.body.classList.add("true-size");

  // A length in whole CSS pixels: the browser draws a canvas of a
  // fractional CSS size resampled, blurred, even where it covers whole
  // device pixels. Half a CSS pixel is a tenth of a millimetre or less.
  function snapped(cssLength) {
    return Math.max(1, Math.round(cssLength));
  }

  // The window whose scale the whole panel is drawn at: Window00, the main
  // panel a cut-out stands in front of, else the first of the screen.
  function mainWindow() {
    const windows = (live.windows || []).filter((w) => w.panel_width > 0 && w.width > 0);
    return windows.find((w) => w.section.toLowerCase() === "window00") || windows[0] || null;
  }

  // live.js asks for the picture's size in CSS pixels for its shape (the
  // gauge's on the panel, or the pilot's screen).
  live.sizeFor = function (shape) {
    const perMm = cssPxPerMm();
    if (gaugeMatch) {
      const w = snapped(mm * perMm);
      return [w, snapped((w * shape[1]) / shape[0])];
    }
    const main = mainWindow();
    if (!main) return null;
    // Screen pixels a panel unit, where the screen draws the main window.
    const unit = main.width / main.panel_width;
    const w = snapped((shape[0] * perMm) / unit), h = snapped((shape[1] * perMm) / unit);
    // The screen the server would have to draw for a sharp picture, at
    // most the renderer's side.
    const ratio = window.devicePixelRatio || 1;
    const fit = Math.min(1, kMostSide / (w * ratio), kMostSide / (h * ratio));
    sharpScreen = [Math.round(w * ratio * fit), Math.round(h * ratio * fit)];
    drawnScreen = [shape[0], shape[1]];
    mainBox = [(main.x * w) / shape[0], (main.y * h) / shape[1]];
    return [w, h];
  };
  const kMostSide = 4096;
  let sharpScreen = null, drawnScreen = null, mainBox = null, scrolled = false;
  live.onHello.push(() => setTimeout(() => live.layout(), 0));
  // The panel's page opens on the main window's corner, not on the screen
  // around it (the sky above the panel).
  window.addEventListener("live-layout", () => {
    tell();
    if (scrolled || !mainBox) return;
    scrolled = true;
    window.scrollTo(mainBox[0], mainBox[1]);
  });

  // What the size rests on, with the way to calibrate.
  const note = document.createElement("p");
  note.id = "true-size-note";
  const text = document.createElement("span");
  const link = document.createElement("a");
  link.href = "/calibrate?back=" + encodeURIComponent(location.pathname + location.search);
  const sharp = document.createElement("span");
  sharp.id = "true-size-sharp";
  note.append(text, " ", link, sharp);
  document.body.append(note);
  function tell() {
    const kept = read();
    const perMm = cssPxPerMm().toFixed(3);
    note.classList.toggle("uncalibrated", !kept);
    if (kept) {
      text.textContent = "True size: " + perMm + " CSS px a millimetre, calibrated by " +
        (kept.how === "card" ? "a card" : "the screen's diagonal") + ".";
      link.textContent = "Calibrate again";
    } else {
      text.textContent = "Not calibrated: drawn at the CSS reference of 96 px an inch (" + perMm +
        " px a millimetre), which few screens are.";
      link.textContent = "Calibrate this screen";
    }
    // The pilot's screen as the server draws it is stretched over more
    // pixels than it has: a larger --screen draws it sharp.
    const blurred = sharpScreen && drawnScreen && sharpScreen[0] > 1.25 * drawnScreen[0];
    sharp.textContent = blurred ? " The server draws a " + drawnScreen.join(" x ") + " screen: gauge-host serve --screen " +
      sharpScreen.join("x") + " draws it sharp here." : "";
  }
  tell();
  // What is placed over the picture by its place in the window (an open
  // pop-up's close button) follows the page as it scrolls, as on a resize.
  let placing = false;
  window.addEventListener("scroll", () => {
    if (placing) return;
    placing = true;
    requestAnimationFrame(() => {
      placing = false;
      window.dispatchEvent(new Event("resize"));
    });
  });
  // A calibration made in another tab of this panel.
  window.addEventListener("storage", (event) => {
    if (event.key !== kKey) return;
    tell();
    live.layout();
  });
  window.addEventListener("resize", tell);
})();
