// The whole panel in a browser, operated as a pilot would: the magneto
// through its positions, the fuel cock and a tank, the crank held until the
// engine runs, the throttle's upper area held; what the page shows is the
// renderer's own picture, by day and by night, and a second page sees the
// same panel.
import { test, before, after, afterEach } from "node:test";
import assert from "node:assert/strict";
import {
  startSession, until, state, pixelsOff, openPanel, pagePoint, clickGauge, logLines, canvasShot,
  updatesPass, caughtUp, pauseAndSettle, unpause, resizeWindow, restoreSession, pausedPictureOff,
} from "./live_server.js";

// A second of the panel's time: what has not happened after it (a step
// repeated after the release, a click reaching the gauges twice) does not.
const kQuietUpdates = 18;

let session, server, browser, page;

before(async () => {
  session = await startSession();
  ({ server, browser, page } = session);
});

after(() => session?.close());

// One failure stays one: whatever a test leaves, the next begins as the first did.
afterEach(() => restoreSession(server, page));

async function tokenBecomes(token, check, what) {
  return until(what, async () => {
    const s = await state(server);
    return check(s.tokens[token]) ? s : null;
  });
}

// Paused, so that the page's last frame and the renderer's picture show one
// state; then the canvas against /picture.png.
async function pageMatchesRenderer(what) {
  const result = await pausedPictureOff(server, page);
  assert.equal(result.off, 0, `${what}: ${result.off} pixels beyond the tolerance (largest ${result.largest}` +
    `${result.why ? "; " + result.why : ""})`);
}

test("the first frame is the renderer's picture, filling the window without distortion", async () => {
  const box = await page.locator("#view").boundingBox();
  // The pilot's screen of 1024 x 768, every window where the panel file puts it.
  assert.deepEqual([box.width, box.height], [1024, 768]);
  await pageMatchesRenderer("by day");
  // A window of another shape: the panel keeps its own.
  await resizeWindow(page, 800, 800);
  const scaled = await page.locator("#view").boundingBox();
  assert.equal(scaled.width, 800);
  assert.equal(scaled.height, 600);
});

test("the cursor and tooltip over a control are its mouse row's", async () => {
  const up = await pagePoint(page, "Kesk_Ravik_magsw_100", 250, 150);
  await page.mouse.move(up.x, up.y);
  await page.waitForFunction(() => window.live.hover && window.live.hover.cursor === 1);
  assert.equal(await page.locator("#view").evaluate((c) => c.style.cursor), "n-resize");
  // The host's name for the gauge, and the page's words for the area.
  assert.equal(await page.evaluate(() => window.live.hover.tooltip), "Magneto switch");
  assert.match(await page.locator("#view").getAttribute("title"), /^Magneto switch: right of the key: /);
  const crank = await pagePoint(page, "Kesk_Ravik_stupmag_100", 200, 200);
  await page.mouse.move(crank.x, crank.y);
  await page.waitForFunction(() => window.live.hover && window.live.hover.cursor === 5);
  assert.equal(await page.locator("#view").evaluate((c) => c.style.cursor), "pointer");
});

test("the magneto clicks through its positions, each once, with its sound", async () => {
  // Up from off: M1, M2, both; then down to M2 again.
  const positions = [[1, 0], [0, 1], [1, 1]];
  for (const [m1, m2] of positions) {
    await clickGauge(page, "Kesk_Ravik_magsw_100", 250, 150);
    await until(`magnetos M1 ${m1} M2 ${m2}`, async () => {
      const s = await state(server);
      return s.tokens["400"] === m1 && s.tokens["399"] === m2;
    });
  }
  await clickGauge(page, "Kesk_Ravik_magsw_100", 70, 150);
  await until("magneto back to M2", async () => (await state(server)).tokens["400"] === 0);
  await until("four magneto events in the log", async () =>
    (await logLines(page, "Kesk_Ravik_magsw_100 key")).length === 4);
  // No fifth: time enough for one, and everything sent since taken in.
  await updatesPass(server, kQuietUpdates);
  await caughtUp(page);
  const events = await logLines(page, "Kesk_Ravik_magsw_100 key");
  assert.deepEqual(events.map((l) => l.match(/key (\d+)/)[1]), ["65635", "65635", "65635", "65634"]);
  await page.waitForFunction(() => window.live.sounds.includes("Kesk_Ravik_sw1.wav"));
  await clickGauge(page, "Kesk_Ravik_magsw_100", 250, 150);
  await until("both magnetos on", async () => (await state(server)).tokens["400"] === 1);
});

test("the fuel cock closes and opens to the left, the selector chooses each tank", async () => {
  await clickGauge(page, "Kesk_Ravik_fs_100", 230, 90);
  await until("the cock closed", async () => (await logLines(page, "Kesk_Ravik_fs_100 key 65955")).length > 0);
  await clickGauge(page, "Kesk_Ravik_fs_100", 150, 90);
  await until("the cock open left", async () => (await logLines(page, "Kesk_Ravik_fs_100 key 65957")).length > 0);
  await clickGauge(page, "Kesk_Ravik_ts_100", 230, 90);
  await until("the right tank", async () => (await logLines(page, "key 65958")).length > 0);
  await clickGauge(page, "Kesk_Ravik_ts_100", 150, 90);
  await until("the left tank again", async () => (await logLines(page, "key 65957")).length > 1);
  await page.waitForFunction(() => window.live.sounds.includes("Kesk_Ravik_sw2.wav"));
  const sound = await fetch(server.url + "/sound/Kesk_Ravik_sw2.wav");
  assert.equal(sound.status, 200);
  assert.equal(sound.headers.get("content-type"), "audio/wav");
});

test("the crank held through its starting phase starts the engine", async () => {
  const crank = await pagePoint(page, "Kesk_Ravik_stupmag_100", 200, 200);
  await page.mouse.move(crank.x, crank.y);
  await page.mouse.down();
  try {
    await until("the engine running", async () => (await state(server)).running);
  } finally {
    await page.mouse.up();
  }
  await caughtUp(page);
  const turns = await logLines(page, "Kesk_Ravik_stupmag_100 key 65931");
  assert.ok(turns.length >= 6, `the engine turned over ${turns.length} times`);
});

test("the throttle's upper area held opens the throttle step by step", async () => {
  const start = (await state(server)).tokens["392"];
  const upper = await pagePoint(page, "Kesk_Ravik_thr_100", 50, 10);
  await page.mouse.move(upper.x, upper.y);
  await page.mouse.down();
  try {
    await tokenBecomes("392", (v) => v >= start + 0.3, "the throttle a third further open");
  } finally {
    await page.mouse.up();
  }
  // The release with the server, applied by the next update; a step sent
  // in the update before it reaches the model in the one after.
  await caughtUp(page);
  const held = (await updatesPass(server, 2)).tokens["392"];
  const later = (await updatesPass(server, kQuietUpdates)).tokens["392"];
  assert.equal(later, held, `the throttle went on from ${held} to ${later} after the release`);
  await caughtUp(page);
  const ups = await logLines(page, "Kesk_Ravik_thr_100 key 65598");
  assert.ok(ups.length >= 6, `${ups.length} throttle steps`);
});

test("night from the side panel darkens the panel as the renderer does", async () => {
  await page.click("#menu");
  assert.equal(await page.locator("#side").isVisible(), true);
  await page.check("#night");
  await until("night", async () => (await state(server)).night);
  await page.click("#menu");
  assert.equal(await page.locator("#side").isVisible(), false);
  await pageMatchesRenderer("at night");
  await page.click("#menu");
  await page.uncheck("#night");
  await page.click("#menu");
  await until("day", async () => !(await state(server)).night);
});

test("a slider set by hand wins over the model until released", async () => {
  await page.click("#menu");
  // The slider is in the airspeed indicator's km/h; the simulator's value in knots.
  const airspeed = page.locator('input[type=range][data-token="61"]');
  await airspeed.fill("150");
  const knots = 150 / 1.852;
  const near = (v) => Math.abs(v - knots) < 1e-5;
  await tokenBecomes("61", near, "airspeed 150 km/h by hand");
  // The model runs on meanwhile, and the hand-set value stays.
  const later = await updatesPass(server, kQuietUpdates);
  assert.ok(near(later.tokens["61"]), `airspeed ${later.tokens["61"]} kt`);
  assert.equal(later.held["61"], later.tokens["61"]);
  // Its row's release button, shown while the value is held, lets it go.
  await airspeed.locator("xpath=..").locator("button.release").click();
  await until("the model owns the airspeed again", async () => (await state(server)).held["61"] === undefined);
  await page.click("#menu");
});

test("a second page sees the same panel, and its click reaches the gauges once", async () => {
  const second = await openPanel(browser.context, server);
  try {
    assert.equal((await state(server)).clients, 2);
    const down = "Kesk_Ravik_magsw_100 key 65634";
    const before = (await logLines(page, down)).length, secondBefore = (await logLines(second, down)).length;
    await clickGauge(second, "Kesk_Ravik_magsw_100", 70, 150);
    await until("the first page logs the second's click", async () =>
      (await logLines(page, down)).length === before + 1);
    // No second event: time enough for one, and both pages caught up.
    await updatesPass(server, kQuietUpdates);
    await caughtUp(page);
    await caughtUp(second);
    assert.equal((await logLines(second, down)).length, secondBefore + 1);
    assert.equal((await logLines(page, down)).length, before + 1);
    // Both show one picture.
    let off;
    try {
      await pauseAndSettle(server, page, second);
      off = pixelsOff(await canvasShot(page), await canvasShot(second));
    } finally {
      await unpause(server, page);
    }
    assert.equal(off.off, 0, `${off.off} pixels differ between the pages${off.why ? ": " + off.why : ""}`);
  } finally {
    await second.close();
  }
  await until("one client again", async () => (await state(server)).clients === 1);
});
