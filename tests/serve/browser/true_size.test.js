// The panel at true size on a screen of known size: a 10.1-inch tablet of
// 2560 x 1600 pixels at a device scale of 2. Calibrated by its diagonal or
// by a card's outline, a gauge asked 82 mm wide covers 82 mm of it, drawn
// by the renderer at the device pixels it covers; the whole panel takes a
// panel unit a millimetre; without a calibration the page says so.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import {
  startServer, startBrowser, pauseAndSettle, unpause, canvasShot, pictureOf, pixelsOff,
} from "./live_server.js";

const kScreen = { width: 1280, height: 800 };  // CSS pixels
const kScale = 2;
const kInches = 10.1;
// The pretended screen's own device pixels a millimetre, from its size.
const kDevicePxPerMm = Math.hypot(kScreen.width * kScale, kScreen.height * kScale) / (kInches * 25.4);
const kCardMm = 85.6;
const kGauge = "/gauge/Kesk_Ravik_rpm_100";

let server, browser;

before(async () => {
  server = await startServer();
  browser = await startBrowser({ viewport: kScreen, screen: kScreen, deviceScaleFactor: kScale });
});

after(async () => {
  await browser?.close();
  await server?.stop();
});

// The calibration page, with nothing kept from a test before.
async function openCalibration() {
  const page = await browser.context.newPage();
  await page.goto(server.url + "/calibrate");
  await page.evaluate(() => localStorage.clear());
  await page.reload();
  return page;
}

async function calibrateByDiagonal() {
  const page = await openCalibration();
  await page.locator("#diagonal").fill(String(kInches));
  await page.locator("#use-diagonal").click();
  await page.close();
}

// A true-size page once the renderer's picture fills the canvas at the
// device pixels the canvas covers; what it covers on the screen.
async function openTrueSize(path) {
  const page = await browser.context.newPage();
  await page.goto(server.url + path);
  await page.waitForFunction(() => {
    const canvas = document.getElementById("view");
    const box = canvas.getBoundingClientRect();
    return window.live && window.live.frames > 0 && window.live.gauges &&
      (!/^\/gauge\//.test(location.pathname) || canvas.width === Math.round(box.width * devicePixelRatio));
  });
  const drawn = await page.evaluate(() => {
    const canvas = document.getElementById("view");
    const box = canvas.getBoundingClientRect();
    return { css: [box.width, box.height], pixels: [canvas.width, canvas.height], ratio: devicePixelRatio };
  });
  return { page, drawn };
}

// Millimetres of the pretended screen that `css` CSS pixels cover.
const mmOf = (css) => (css * kScale) / kDevicePxPerMm;

function assertMm(measured, expected, what) {
  assert.ok(Math.abs(measured - expected) <= 1, `${what}: ${measured.toFixed(2)} mm, not ${expected} within 1 mm`);
}

// The gauge's page at 82 mm: that wide, drawn at its device pixels, and
// the renderer's picture at that size.
async function checkGaugeAt82(withPicture) {
  const { page, drawn } = await openTrueSize(kGauge + "?mm=82");
  try {
    assertMm(mmOf(drawn.css[0]), 82, "the gauge's width");
    assert.deepEqual(drawn.pixels, drawn.css.map((v) => Math.round(v * kScale)), "drawn at its device pixels");
    assert.match(await page.locator("#true-size-note").textContent(), /^True size: .* calibrated/);
    if (!withPicture) return;
    await pauseAndSettle(server, page);
    const shot = await canvasShot(page);
    const picture = await pictureOf(server, `?gauge=Kesk_Ravik_rpm_100&size=${drawn.pixels[0]}x${drawn.pixels[1]}`);
    const result = pixelsOff(shot, picture, [0, 0, 0]);
    assert.equal(result.off, 0, `${result.off} pixels beyond the tolerance (largest ${result.largest}${result.why || ""})`);
  } finally {
    await unpause(server, page).catch(() => {});
    await page.close();
  }
}

test("without a calibration a true-size page draws at 96 px an inch and says so, linking to the calibration", async () => {
  const calibration = await openCalibration();
  await calibration.close();
  const { page, drawn } = await openTrueSize(kGauge + "?mm=82");
  try {
    const expected = (82 / 25.4) * 96;  // CSS pixels of 82 mm at the CSS reference
    assert.ok(Math.abs(drawn.css[0] - expected) <= 0.5, `${drawn.css[0]} CSS px, not ${expected}`);
    const note = page.locator("#true-size-note");
    assert.match(await note.textContent(), /Not calibrated/);
    await note.locator("a").click();
    await page.waitForURL(/\/calibrate\?/);
    assert.match(await page.locator("#result").textContent(), /Not calibrated/);
    await page.locator("#back").click();
    await page.waitForURL((url) => url.pathname + url.search === kGauge + "?mm=82");
  } finally {
    await page.close();
  }
});

test("calibrated by the typed diagonal, the gauge asked 82 mm wide is 82 mm on the screen, the renderer's picture", async () => {
  const page = await openCalibration();
  try {
    assert.match(await page.locator("#screen-size").textContent(), /2560 x 1600 pixels/);
    await page.locator("#diagonal").fill(String(kInches));
    await page.locator("#use-diagonal").click();
    const result = await page.locator("#result").textContent();
    const perMm = Number(result.match(/([\d.]+) CSS px a millimetre/)[1]);
    assert.ok(Math.abs(perMm - kDevicePxPerMm / kScale) < 0.001, result);
  } finally {
    await page.close();
  }
  await checkGaugeAt82(true);
});

test("calibrated by matching the card's outline, slid and dragged, the gauge is 82 mm again", async () => {
  const page = await openCalibration();
  try {
    const cardCss = (kCardMm * kDevicePxPerMm) / kScale;  // the card's width in CSS pixels
    // Slid to 40 px short of the card, then the outline's corner dragged
    // out to the card's edge.
    await page.locator("#card-width").fill((cardCss - 40).toFixed(1));
    const grip = await page.locator("#card-grip").boundingBox();
    const x = grip.x + grip.width / 2, y = grip.y + grip.height / 2;
    await page.mouse.move(x, y);
    await page.mouse.down();
    await page.mouse.move(x + 20, y, { steps: 4 });
    await page.mouse.move(x + 40, y, { steps: 4 });
    await page.mouse.up();
    const outline = await page.locator("#card").boundingBox();
    assert.ok(Math.abs(outline.width - cardCss) <= 1, `the outline ${outline.width} CSS px wide, the card ${cardCss}`);
    assert.ok(Math.abs(outline.height - (cardCss * 53.98) / 85.6) <= 1, `the outline ${outline.height} CSS px high`);
    await page.locator("#use-card").click();
    assert.match(await page.locator("#result").textContent(), /Calibrated by a card/);
  } finally {
    await page.close();
  }
  await checkGaugeAt82(false);
});

test("a gauge wider than the server's gauge views hold is drawn at the most pixels they hold", async () => {
  await calibrateByDiagonal();
  const page = await browser.context.newPage();
  try {
    await page.goto(server.url + kGauge + "?mm=1000");
    // 1000 mm of this screen is some 11,800 device pixels a side: the page
    // asks for 2048 x 2048 (4 Mi pixels) and the browser stretches it.
    await page.waitForFunction(() => document.getElementById("view").width === 2048);
    const drawn = await page.evaluate(() => {
      const canvas = document.getElementById("view");
      return { css: canvas.getBoundingClientRect().width, pixels: [canvas.width, canvas.height], errors: window.live.errors };
    });
    assertMm(mmOf(drawn.css), 1000, "the gauge's width");
    assert.deepEqual(drawn.pixels, [2048, 2048]);
    assert.deepEqual(drawn.errors, []);
  } finally {
    await page.close();
  }
});

test("the whole panel at true size takes a panel unit a millimetre: the main window and each gauge", async () => {
  await calibrateByDiagonal();
  const { page, drawn } = await openTrueSize("/?mm");
  try {
    const { windows, gauges } = await page.evaluate(() => ({ windows: window.live.windows, gauges: window.live.gauges }));
    const perScreenPixel = drawn.css[0] / drawn.pixels[0];  // CSS pixels a pixel of the pilot's screen
    const main = windows.find((w) => w.section === "Window00");
    assertMm(mmOf(main.width * perScreenPixel), 1024, "the main window's width");
    assertMm(mmOf(main.height * perScreenPixel), 640, "the main window's height");
    // The tachometer as the panel file lists it, 200 units wide.
    const rpm = gauges.find((g) => g.module === "Kesk_Ravik_rpm_100");
    assertMm(mmOf(rpm.width * perScreenPixel), 200, "the tachometer's width");
    // Larger than the window, the page scrolls over the whole screen, and
    // opens on the main window's corner (not on the sky above it).
    const scroll = await page.evaluate(() => [document.documentElement.scrollWidth, document.documentElement.scrollHeight,
                                              window.scrollX, window.scrollY]);
    assert.ok(scroll[0] >= Math.floor(drawn.css[0]) && scroll[1] >= Math.floor(drawn.css[1]), `scrolls over ${scroll}`);
    assert.ok(Math.abs(scroll[3] - main.y * perScreenPixel) <= 1 && scroll[2] === 0, `scrolled to ${scroll.slice(2)}`);
    assert.match(await page.locator("#true-size-sharp").textContent(), /--screen \d+x\d+ draws it sharp/);
  } finally {
    await page.close();
  }
});

test("a true-size address the server cannot take is refused with one sentence", async () => {
  const cases = [
    [kGauge + "?mm=0", 400], [kGauge + "?mm=0.99", 400], [kGauge + "?mm=1000.5", 400], [kGauge + "?mm=", 400],
    [kGauge + "?mm", 400], [kGauge + "?mm=8e1", 400], [kGauge + "?mm=-82", 400], [kGauge + "?mm=82mm", 400],
    [kGauge + "?mm=82&size=300x300", 400], ["/?mm=82", 400],
    [kGauge + "?mm=1", 200], [kGauge + "?mm=1000", 200], [kGauge + "?mm=82.5", 200], ["/?mm", 200], ["/?mm=", 200],
    ["/calibrate", 200], ["/gauge/no_such_gauge?mm=82", 404],
  ];
  for (const [path, status] of cases) {
    const response = await fetch(server.url + path);
    const body = await response.text();
    assert.equal(response.status, status, `${path}: ${response.status} ${body}`);
    if (status === 400) assert.match(body, /^[^\n]+\n$/, `${path}: one sentence, not ${JSON.stringify(body)}`);
  }
});
