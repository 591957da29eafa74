// One gauge a page: at a fixed size its pixels are the renderer's at that
// size; without one it fills the window; a touch operates it as a click does.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import {
  startServer, startBrowser, until, state, pictureOf, pixelsOff, canvasShot, logLines, pauseAndSettle, unpause,
  resizeWindow,
} from "./live_server.js";

let server, browser;

before(async () => {
  server = await startServer();
  browser = await startBrowser({ hasTouch: true });
});

after(async () => {
  await browser?.close();
  await server?.stop();
});

async function openGauge(path) {
  const page = await browser.context.newPage();
  await page.goto(server.url + path);
  await page.waitForFunction(() => window.live && window.live.frames > 0);
  return page;
}

test("a gauge page at a fixed size shows the renderer's picture at that size", async () => {
  const page = await openGauge("/gauge/Kesk_Ravik_rpm_100?size=300x240");
  try {
    const box = await page.locator("#view").boundingBox();
    assert.deepEqual([box.width, box.height], [300, 240]);
    await pauseAndSettle(server, page);
    const shot = await canvasShot(page);
    const picture = await pictureOf(server, "?gauge=Kesk_Ravik_rpm_100&size=300x240");
    assert.deepEqual([picture.width, picture.height], [300, 240]);
    // The page is black where the gauge is transparent.
    const result = pixelsOff(shot, picture, [0, 0, 0]);
    assert.equal(result.off, 0, `${result.off} pixels beyond the tolerance (largest ${result.largest})`);
  } finally {
    await unpause(server, page);
    await page.close();
  }
});

test("a gauge page without a size fills the window, keeping its shape", async () => {
  const page = await openGauge("/gauge/Kesk_Ravik_rpm_100");
  try {
    await resizeWindow(page, 500, 900);
    const box = await page.locator("#view").boundingBox();
    const own = await page.evaluate(() => [document.getElementById("view").width, document.getElementById("view").height]);
    assert.equal(box.width, 500);
    assert.ok(Math.abs(box.height - (500 * own[1]) / own[0]) <= 1, `${box.height} high for ${own}`);
  } finally {
    await page.close();
  }
});

test("a touch on a gauge page operates the control", async () => {
  const page = await openGauge("/gauge/Kesk_Ravik_magsw_100?size=300x300");
  try {
    const before = (await state(server)).tokens["400"];
    const box = await page.locator("#view").boundingBox();
    // The right half of the switch (its up box), at background (250, 150).
    const g = await page.evaluate(() => window.live.gauges.find((g) => g.module === "Kesk_Ravik_magsw_100"));
    await page.touchscreen.tap(box.x + (250.5 * 300) / g.background_width, box.y + (150.5 * 300) / g.background_height);
    await until("the magneto one position up", async () => (await state(server)).tokens["400"] !== before);
    await until("the touch in the log", async () => (await logLines(page, "Kesk_Ravik_magsw_100 key 65635")).length === 1);
  } finally {
    await page.close();
  }
});

test("a page for a gauge the panel does not have is not served", async () => {
  for (const path of ["/gauge/no_such_gauge", "/gauge/Kesk_Ravik_rpm_100?size=0x10", "/gauge/Kesk_Ravik_rpm_100?size=9000x9000"]) {
    const response = await fetch(server.url + path);
    assert.ok(response.status === 404 || response.status === 400, `${path}: ${response.status}`);
  }
});
