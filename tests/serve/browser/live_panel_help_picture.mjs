// The README's picture of the live panel's help: the page in Debian's
// chromium with the help open beside the picture, after the magneto has
// been switched on from the keyboard.
//   node tests/serve/browser/live_panel_help_picture.mjs OUT.png
// (GAUGE_SERVE_TARGET=win32 takes the Windows program under Wine.)
import { writeFile } from "node:fs/promises";
import { startSession, until, state, caughtUp } from "./live_server.js";

const out = process.argv[2];
if (!out || !out.endsWith(".png")) {
  console.error("usage: node live_panel_help_picture.mjs OUT.png");
  process.exit(2);
}
const session = await startSession();
try {
  const { page, server } = session;
  for (let n = 1; n <= 3; ++n) await page.keyboard.press("ArrowRight");
  await until("both magnetos on", async () => {
    const s = await state(server);
    return s.tokens["400"] === 1 && s.tokens["399"] === 1;
  });
  await page.keyboard.press("?");
  await page.locator("#help").waitFor({ state: "visible" });
  await caughtUp(page);
  await writeFile(out, await page.screenshot());
  console.log(`wrote ${out}`);
} finally {
  await session.close();
}
