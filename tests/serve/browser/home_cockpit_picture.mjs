// The README's picture of the home cockpit: host B's page on a tablet held
// on its side (1180 x 820 CSS pixels at two device pixels each, touch)
// beside host A's page on a desktop screen, the simulator's panel it
// follows. From the tablet alone the pilot has switched the magnetos to
// both, cranked A's engine into life and opened its throttle; A flies and
// climbs, and B shows A's values.
//   node tests/serve/browser/home_cockpit_picture.mjs OUT.png
// (GAUGE_SERVE_TARGET=win32 takes the Windows programs under Wine.)
import { writeFile } from "node:fs/promises";
import { startBrowser, openPanel, pagePoint, until, state, caughtUp, kWindow } from "./live_server.js";
import { startHomeCockpit, tabletPage } from "./home_cockpit.js";

const out = process.argv[2];
if (!out || !out.endsWith(".png")) {
  console.error("usage: node home_cockpit_picture.mjs OUT.png");
  process.exit(2);
}

// A finger held on a point of a gauge of B's page until `done` holds.
async function holdTouch(page, module, x, y, what, done) {
  const cdp = await page.context().newCDPSession(page);
  try {
    const at = await pagePoint(page, module, x, y);
    await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x: at.x, y: at.y }] });
    await until(what, done);
  } finally {
    await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
    await cdp.detach();
  }
}

const cockpit = await startHomeCockpit();
const desktop = await startBrowser({ viewport: kWindow });
try {
  const { a, b } = cockpit;
  const pageB = await tabletPage(cockpit);
  const pageA = await openPanel(desktop.context, a);

  // The magneto switch up to both, a position a tap, each read back from A.
  const positions = [[1, 0], [0, 1], [1, 1]];  // M1 (400), M2 (399)
  for (const [m1, m2] of positions) {
    const at = await pagePoint(pageB, "Kesk_Ravik_magsw_100", 250, 150);
    await pageB.touchscreen.tap(at.x, at.y);
    await until(`B's magnetos at M1 ${m1} M2 ${m2}, as A's`, async () => {
      const tokens = (await state(b)).tokens;
      return tokens["400"] === m1 && tokens["399"] === m2;
    });
  }
  await holdTouch(pageB, "Kesk_Ravik_stupmag_100", 200, 200, "A's engine running", async () => (await state(a)).running);
  await holdTouch(pageB, "Kesk_Ravik_thr_100", 30, 20, "A's throttle full open", async () => (await state(a)).tokens["392"] >= 0.999);
  await pageA.evaluate(() => window.live.send("fly"));
  await until("A climbing through 300 ft", async () => {
    const s = await state(a);
    return s.phase === "flying" && s.tokens["74"] >= 300;
  });
  // B's last frames taken in, then both pictures at once.
  await until("B at A's altitude", async () => Math.abs((await state(b)).tokens["74"] - (await state(a)).tokens["74"]) < 30);
  await Promise.all([caughtUp(pageA), caughtUp(pageB)]);
  const [shotA, shotB] = await Promise.all([pageA.screenshot(), pageB.screenshot()]);

  // One picture of the two: A's screen and the tablet in its bezel.
  const sheet = await desktop.context.newPage();
  await sheet.setViewportSize({ width: 1800, height: 800 });
  const image = (png) => "data:image/png;base64," + png.toString("base64");
  await sheet.setContent(`<!doctype html>
<body style="margin:0;background:#202225;color:#d8d8d8;font:17px 'DejaVu Sans',sans-serif">
<div id="sheet" style="display:flex;gap:36px;padding:24px;align-items:flex-end;width:max-content">
  <figure style="margin:0">
    <img src="${image(shotA)}" style="width:800px;height:600px;display:block;border:1px solid #555">
    <figcaption style="margin-top:12px">Host A, the simulator: its panel lists the link module, whose lines feed B</figcaption>
  </figure>
  <figure style="margin:0">
    <div style="padding:22px;background:#0c0c0c;border:2px solid #4a4a4a;border-radius:34px">
      <img src="${image(shotB)}" style="width:885px;height:615px;display:block;border-radius:6px">
    </div>
    <figcaption style="margin-top:12px">Host B, the live panel on a tablet: A's values, and its controls move A's</figcaption>
  </figure>
</div></body>`);
  await sheet.waitForFunction(() => [...document.images].every((img) => img.complete && img.naturalWidth > 0));
  await writeFile(out, await sheet.locator("#sheet").screenshot());
  console.log(`wrote ${out}`);
} finally {
  await desktop.close();
  await cockpit.close();
}
