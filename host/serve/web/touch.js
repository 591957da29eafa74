// The live panel on a phone or a tablet: a finger's press answered as
// promptly as a mouse's, and in portrait a notice that the panel is larger
// with the device turned on its side (the panel stays usable under it).
"use strict";

(function () {
  const canvas = document.getElementById("view");

  // The page takes every touch on the picture itself. Until a touch's
  // start is consumed, the browser waits to see whether it begins a scroll
  // or a zoom, and meanwhile holds back the page's network and timer tasks:
  // the frame answering a press held down sat unread for some 85 ms, until
  // the finger lifted or the browser gave up waiting. Consuming it ends
  // that wait at once (and no compatibility mouse events follow).
  canvas.addEventListener("touchstart", (event) => event.preventDefault(), { passive: false });

  // The whole panel is wider than high: on a touch screen held upright it
  // fills a third of the screen. The notice stands below the picture and
  // lets every touch through to it.
  const isPanel = location.pathname === "/";
  const coarse = window.matchMedia("(pointer: coarse)");
  const notice = document.createElement("p");
  notice.id = "turn-notice";
  notice.hidden = true;
  notice.setAttribute("role", "status");
  notice.textContent = "Turn the device on its side for a larger panel.";
  document.body.append(notice);

  function showNotice() {
    notice.hidden = !(isPanel && coarse.matches && window.innerHeight > window.innerWidth);
    document.body.classList.toggle("touch-screen", coarse.matches);
  }
  window.addEventListener("resize", showNotice);
  coarse.addEventListener("change", showNotice);
  showNotice();
})();
