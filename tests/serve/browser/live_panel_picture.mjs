// The README's picture of the live panel: the page in Debian's chromium with
// the side panel open, after the magneto has been switched to both and the
// fuel cock opened, so that the event log has lines in it.
//   node tests/serve/browser/live_panel_picture.mjs OUT.png
// (GAUGE_SERVE_TARGET=win32 takes the Windows program under Wine.)
import { writeFile } from "node:fs/promises";
import { startSession, clickGauge, until, logLines, caughtUp } from "./live_server.js";

const out = process.argv[2];
if (!out || !out.endsWith(".png")) {
  console.error("usage: node live_panel_picture.mjs OUT.png");
  process.exit(2);
}
const session = await startSession();
try {
  const { page } = session;
  for (let n = 1; n <= 3; ++n) {
    await clickGauge(page, "Kesk_Ravik_magsw_100", 250, 150);
    await until(`the magneto's event ${n} in the log`, async () =>
      (await logLines(page, "Kesk_Ravik_magsw_100 key 65635")).length === n);
  }
  await page.click("#menu");
  await page.locator("#side").waitFor({ state: "visible" });
  await caughtUp(page);
  await writeFile(out, await page.screenshot());
  console.log(`wrote ${out}`);
} finally {
  await session.close();
}
