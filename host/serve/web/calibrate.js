// The calibration page: the screen's pixels a millimetre measured by
// matching an outline to an ID-1 card (85.60 x 53.98 mm) held against it,
// or from its diagonal in inches and its size in pixels; kept in the
// browser (true_size.js) for the true-size pages.
"use strict";

(function () {
  const trueSize = window.trueSize;
  const kCardWidthMm = 85.6, kCardHeightMm = 53.98, kCardCornerMm = 3.18;
  const kMmPerInch = 25.4;
  const $ = (id) => document.getElementById(id);
  const ratio = () => window.devicePixelRatio || 1;

  // Back to the page that sent here: a path of this server only.
  const back = new URLSearchParams(location.search).get("back");
  if (back && /^\/(gauge\/[A-Za-z0-9_.-]+)?(\?[A-Za-z0-9_.=&%-]*)?$/.test(back)) $("back").href = back;

  function showResult() {
    const kept = trueSize.read();
    const perMm = trueSize.cssPxPerMm();
    $("result").textContent = kept
      ? "Calibrated by " + (kept.how === "card" ? "a card" : "the screen's diagonal") + ": " + perMm.toFixed(3) +
        " CSS px a millimetre (" + kept.devicePxPerMm.toFixed(3) + " device px; " +
        (perMm * kMmPerInch).toFixed(1) + " CSS px an inch)."
      : "Not calibrated: the true-size pages use the CSS reference of 96 px an inch, " + perMm.toFixed(3) +
        " px a millimetre.";
    $("forget").hidden = !kept;
  }

  // The card's outline, `width` CSS pixels wide, in the card's shape.
  const slider = $("card-width"), card = $("card");
  function drawCard(width) {
    const w = Math.min(Number(slider.max), Math.max(Number(slider.min), width));
    slider.value = String(w);
    card.style.width = w + "px";
    card.style.height = (w * kCardHeightMm) / kCardWidthMm + "px";
    card.style.borderRadius = (w * kCardCornerMm) / kCardWidthMm + "px";
    $("card-size").textContent = Number(w).toFixed(1) + " CSS px wide";
  }
  slider.addEventListener("input", () => drawCard(Number(slider.value)));
  // Dragging the outline's corner: the card's width follows the pointer.
  const grip = $("card-grip");
  let drag = null;
  grip.addEventListener("pointerdown", (event) => {
    event.preventDefault();
    grip.setPointerCapture(event.pointerId);
    drag = { id: event.pointerId, x: event.clientX, width: Number(slider.value) };
  });
  grip.addEventListener("pointermove", (event) => {
    if (drag && drag.id === event.pointerId) drawCard(drag.width + event.clientX - drag.x);
  });
  const letGo = (event) => { if (drag && drag.id === event.pointerId) drag = null; };
  grip.addEventListener("pointerup", letGo);
  grip.addEventListener("pointercancel", letGo);
  $("use-card").addEventListener("click", () => {
    trueSize.write((Number(slider.value) * ratio()) / kCardWidthMm, "card");
    showResult();
  });

  // The diagonal: the screen's size in device pixels over its length.
  function screenPixels() {
    return [Math.round(screen.width * ratio()), Math.round(screen.height * ratio())];
  }
  const [sw, sh] = screenPixels();
  $("screen-size").textContent = "This screen: " + sw + " x " + sh + " pixels (" + screen.width + " x " +
    screen.height + " CSS px at a device pixel ratio of " + ratio() + ").";
  $("use-diagonal").addEventListener("click", () => {
    const error = $("diagonal-error");
    const text = $("diagonal").value.trim();
    const inches = Number(text);
    if (!/^\d+(\.\d+)?$/.test(text) || !(inches >= 1 && inches <= 200)) {
      error.textContent = "The diagonal is a number of inches from 1 to 200, such as 10.1.";
      error.hidden = false;
      return;
    }
    error.hidden = true;
    const [w, h] = screenPixels();
    trueSize.write(Math.hypot(w, h) / (inches * kMmPerInch), "diagonal");
    drawCard(kCardWidthMm * trueSize.cssPxPerMm());
    showResult();
  });

  $("forget").addEventListener("click", () => {
    trueSize.forget();
    drawCard(kCardWidthMm * trueSize.cssPxPerMm());
    showResult();
  });

  drawCard(kCardWidthMm * trueSize.cssPxPerMm());
  showResult();
  window.addEventListener("resize", showResult);
})();
