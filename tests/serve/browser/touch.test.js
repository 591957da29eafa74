// The live panel on a phone and a tablet: a finger's press answered as
// promptly as a mouse's, the panel filling the screen held on its side and a
// notice to turn it when upright, targets of at least 40 px for a finger,
// and a gauge's own page drawn by the renderer at its size in device pixels.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import {
  startServer, startBrowser, openPanel, until, state, logLines, caughtUp, pauseAndSettle, unpause, resizeWindow,
  pictureOf, pixelsOff, canvasShot,
} from "./live_server.js";
import { kPhoneLandscape, kPhoneOptions, heldPressLatencies, median } from "./press_latency.js";

// A finger is answered as promptly as a mouse: the two medians, measured on
// one page one after the other, within this of each other. A touch the
// browser sits on waits some 100 ms more; on two busy cores both medians
// move together. The 40 ms goal itself is the bench's.
const kTouchOverMouseMs = 25;
const kPresses = 50;

let server, phone, page;

before(async () => {
  server = await startServer();
  phone = await startBrowser(kPhoneOptions);
  page = await openPanel(phone.context, server);
});

after(async () => {
  await phone?.close();
  await server?.stop();
});

// A box of a gauge's background pixels (x, y, width, height) as a box of
// the page, in CSS pixels.
async function boxOnPage(module, x, y, width, height) {
  return page.evaluate(([module, x, y, width, height]) => {
    const g = window.live.gauges.find((gauge) => gauge.module === module);
    const canvas = document.getElementById("view");
    const box = canvas.getBoundingClientRect();
    // CSS pixels per background pixel.
    const sx = (g.width / g.background_width) * (box.width / canvas.width);
    const sy = (g.height / g.background_height) * (box.height / canvas.height);
    const left = box.left + g.x * (box.width / canvas.width), top = box.top + g.y * (box.height / canvas.height);
    return { left: left + x * sx, top: top + y * sy, width: width * sx, height: height * sy };
  }, [module, x, y, width, height]);
}

test("a finger held on a control is answered as promptly as a mouse", async (t) => {
  const touch = median(await heldPressLatencies(server, page, "touch", kPresses));
  const mouse = median(await heldPressLatencies(server, page, "mouse", kPresses));
  t.diagnostic(`press-to-picture median of ${kPresses}: touch ${touch.toFixed(1)} ms, mouse ${mouse.toFixed(1)} ms`);
  assert.ok(touch < mouse + kTouchOverMouseMs, `touch ${touch.toFixed(1)} ms against mouse ${mouse.toFixed(1)} ms`);
});

test("held on its side the panel fills the phone's height; upright it says to turn it and stays usable", async () => {
  const box = await page.locator("#view").boundingBox();
  assert.equal(box.height, kPhoneLandscape.height);
  assert.ok(Math.abs(box.x + box.width / 2 - kPhoneLandscape.width / 2) <= 1, `the picture at x ${box.x}`);
  assert.equal(await page.locator("#turn-notice").isVisible(), false);
  try {
    await resizeWindow(page, kPhoneLandscape.height, kPhoneLandscape.width);
    const notice = page.locator("#turn-notice");
    await notice.waitFor({ state: "visible" });
    assert.match(await notice.textContent(), /Turn the device on its side/);
    // Beside the picture, not over it: the panel stays whole and usable.
    const upright = await page.locator("#view").boundingBox(), over = await notice.boundingBox();
    assert.equal(upright.width, kPhoneLandscape.height);
    assert.ok(over.y >= upright.y + upright.height || over.y + over.height <= upright.y,
      `the notice ${JSON.stringify(over)} over the picture ${JSON.stringify(upright)}`);
    const before = (await state(server)).tokens["400"];
    const at = await boxOnPage("Kesk_Ravik_magsw_100", 250, 150, 1, 1);
    await page.touchscreen.tap(at.left, at.top);
    await until("the magneto one position up", async () => (await state(server)).tokens["400"] !== before);
  } finally {
    await resizeWindow(page, kPhoneLandscape.width, kPhoneLandscape.height);
  }
  assert.equal(await page.locator("#turn-notice").isVisible(), false);
});

test("on a phone a finger reaches a small control from 18 px beside it, and the page's own buttons are 40 px", async () => {
  // The throttle's areas: the upper over rows 0 to 49, the lower 46 to 98,
  // columns 0 to 107; on this phone the lever is some 30 px wide.
  const upper = await boxOnPage("Kesk_Ravik_thr_100", 0, 0, 108, 50);
  const lower = await boxOnPage("Kesk_Ravik_thr_100", 0, 46, 108, 53);
  assert.ok(upper.width < 40, `the throttle ${upper.width.toFixed(1)} px wide: a small control`);
  const cases = [
    ["left of the upper area", upper.left - 18, upper.top + upper.height / 2, "65598"],
    ["above the upper area", upper.left + upper.width / 2, upper.top - 18, "65598"],
    ["below the lower area", lower.left + lower.width / 2, lower.top + lower.height + 18, "65602"],
    ["left of the lower area", lower.left - 18, lower.top + lower.height * 0.75, "65602"],
  ];
  for (const [where, x, y, key] of cases) {
    const line = "Kesk_Ravik_thr_100 key " + key;
    await caughtUp(page);
    const seen = (await logLines(page, line)).length;
    await page.touchscreen.tap(x, y);
    await until(`a touch ${where} in the log`, async () => (await logLines(page, line)).length > seen);
  }
  // So the lever takes a finger over more than 40 px each way, and the
  // page's own controls are as large.
  assert.ok(upper.width + 18 >= 40 && upper.height + lower.height + 36 >= 40);
  const menu = await page.locator("#menu").boundingBox();
  assert.ok(menu.width >= 40 && menu.height >= 40, `the controls' button ${menu.width} x ${menu.height}`);
  await page.locator("#menu").tap();
  try {
    for (const selector of ["#step", "#fly", "label:has(#night)", "label:has(#pause)"]) {
      const box = await page.locator(selector).boundingBox();
      assert.ok(box.height >= 40, `${selector} ${box.width} x ${box.height}`);
    }
  } finally {
    await page.locator("#menu").tap();
  }
});

test("a gauge's page without a size is drawn by the renderer at its size in device pixels", async () => {
  const tablet = await startBrowser({ hasTouch: true, viewport: { width: 600, height: 500 }, deviceScaleFactor: 2 });
  let gauge;
  try {
    gauge = await tablet.context.newPage();
    await gauge.goto(server.url + "/gauge/Kesk_Ravik_rpm_100");
    // Its size on the panel first, then the size it shows it at.
    const size = await gauge.waitForFunction(() => {
      const canvas = document.getElementById("view"), box = canvas.getBoundingClientRect();
      return window.live.frames > 0 && canvas.width === Math.round(box.width * 2) && canvas.width > 2 * 200 &&
        canvas.height === Math.round(box.height * 2) && [canvas.width, canvas.height];
    });
    const [width, height] = await size.jsonValue();
    const box = await gauge.locator("#view").boundingBox();
    assert.equal(box.height, 500, "it fills the window's height");
    await pauseAndSettle(server, gauge);
    const shot = await canvasShot(gauge);
    const picture = await pictureOf(server, `?gauge=Kesk_Ravik_rpm_100&size=${width}x${height}`);
    const result = pixelsOff(shot, picture, [0, 0, 0]);
    assert.equal(result.off, 0, `${result.off} pixels beyond the tolerance (largest ${result.largest}` +
      `${result.why ? "; " + result.why : ""})`);
    // A smaller window, a smaller picture asked for.
    await unpause(server, gauge);
    await resizeWindow(gauge, 300, 400);
    await gauge.waitForFunction(() => document.getElementById("view").width === 600);
  } finally {
    await unpause(server, page);
    await tablet.close();
  }
});
