// The README's picture of the live panel: the page in Debian's chromium on a
// 1600 x 900 screen with the side panel open on its event log and the help
// open beside the picture. The pilot has switched the magnetos to both,
// opened the engine pop-up, held the airspeed by hand and pressed "fly" with
// the engine stopped, so that the log folds the fuel cock's repeats beside
// the pilot's own clicks and the picture shows the held value and the phase.
//   node tests/serve/browser/live_panel_picture.mjs OUT.png
// (GAUGE_SERVE_TARGET=win32 takes the Windows program under Wine.)
import { writeFile } from "node:fs/promises";
import { startSession, clickGauge, until, state, logLines, caughtUp, updatesPass } from "./live_server.js";

const out = process.argv[2];
if (!out || !out.endsWith(".png")) {
  console.error("usage: node live_panel_picture.mjs OUT.png");
  process.exit(2);
}
const session = await startSession([], { viewport: { width: 1600, height: 900 } });
try {
  const { page, server } = session;
  for (let n = 1; n <= 3; ++n) {
    await clickGauge(page, "Kesk_Ravik_magsw_100", 250, 150);
    await until(`the magneto's event ${n} in the log`, async () =>
      (await logLines(page, "Kesk_Ravik_magsw_100 key 65635")).length === n);
  }
  await page.keyboard.press("Shift+Digit2");
  await until("the engine pop-up open", async () => (await state(server)).windows.length === 2);
  await page.click("#menu");
  await page.locator("#side").waitFor({ state: "visible" });
  await page.locator('input[type=range][data-token="61"]').fill("90");
  await until("the airspeed held", async () => (await state(server)).held["61"] !== undefined);
  await page.click("#fly");
  await until("the take-off armed", async () => (await state(server)).phase === "take-off armed");
  await updatesPass(server, 36);
  await page.evaluate(() => document.getElementById("events").scrollIntoView({ block: "end" }));
  await page.mouse.move(800, 890);
  await page.keyboard.press("?");
  await page.locator("#help").waitFor({ state: "visible" });
  await caughtUp(page);
  await writeFile(out, await page.screenshot());
  console.log(`wrote ${out}`);
} finally {
  await session.close();
}
