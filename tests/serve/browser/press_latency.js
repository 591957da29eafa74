// Press-to-picture latency as the page measures it: from the pointerdown to
// the first frame that repaints the pressed gauge, drawn (the page's
// `live.latencies`). Each press is held until its picture has come, then let
// go; the magneto switch goes one position up and down by turns.
import { pagePoint, caughtUp, updatesPass } from "./live_server.js";

// The phone of the finding: 390 x 844 CSS pixels at three device pixels
// each, touch, held on its side.
export const kPhoneLandscape = { width: 844, height: 390 };
export const kPhoneOptions = { hasTouch: true, isMobile: true, viewport: kPhoneLandscape, deviceScaleFactor: 3 };

export function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

// `count` presses by "touch" (a finger held down through the DevTools
// protocol, as a touch screen sends it) or "mouse"; their latencies in ms.
export async function heldPressLatencies(server, page, kind, count) {
  const cdp = kind === "touch" ? await page.context().newCDPSession(page) : null;
  const latencies = [];
  try {
    for (let i = 0; i < count; ++i) {
      const at = await pagePoint(page, "Kesk_Ravik_magsw_100", i % 2 ? 70 : 250, 150);
      const seen = await page.evaluate(() => window.live.latencies.length);
      if (cdp) {
        await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x: at.x, y: at.y }] });
      } else {
        await page.mouse.move(at.x, at.y);
        await page.mouse.down();
      }
      try {
        await page.waitForFunction((n) => window.live.latencies.length > n, seen);
      } finally {
        if (cdp) await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
        else await page.mouse.up();
      }
      latencies.push(await page.evaluate(() => window.live.latencies.at(-1)));
      // The release taken in and an update run before the next press: the
      // server's state polled 50 ms apart against its update period of some
      // 56 ms puts the presses at every phase of the update.
      await caughtUp(page);
      await updatesPass(server, 1);
    }
  } finally {
    await cdp?.detach();
  }
  return latencies;
}
