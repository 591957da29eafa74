// --watch: a module rebuilt while the panel runs shows up on the open page,
// without a reload of the page, and the panel carries on.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { cpSync, copyFileSync, existsSync, mkdtempSync, renameSync, rmSync, utimesSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import {
  startSession, until, state, clickGauge, canvasShot, hostPath, pausedPictureOff,
  buildDir, target,
} from "./live_server.js";

let session, server, page;
const modules = mkdtempSync(join(tmpdir(), "live-panel-watch-"));
const suffix = target === "win32" ? ".gau" : ".so";

before(async () => {
  cpSync(join(buildDir, "modules"), modules, { recursive: true });
  session = await startSession(["--watch", "--modules", hostPath(modules)]);
  ({ server, page } = session);
});

after(async () => {
  await session?.close();
  rmSync(modules, { recursive: true, force: true });
});

// The fuel pressure gauge's box of a picture, as bytes.
function boxPixels(png, box) {
  const rows = [];
  for (let y = box.y; y < box.y + box.height; ++y)
    rows.push(png.data.subarray((y * png.width + box.x) * 4, (y * png.width + box.x + box.width) * 4));
  return Buffer.concat(rows);
}

test("a rebuilt module shows on the open page, the panel carrying on", async () => {
  await clickGauge(page, "Kesk_Ravik_magsw_100", 250, 150);
  await until("M1 on", async () => (await state(server)).tokens["400"] === 1);
  await page.evaluate(() => (window.notReloaded = true));
  const box = await page.evaluate(() => window.live.gauges.find((g) => g.module === "Kesk_Ravik_fuelpre_100"));
  const before = boxPixels(await canvasShot(page), box);
  // A rebuild writes a new file in the old one's place: the oil pressure
  // module (the same design, the other face) under the fuel pressure name.
  copyFileSync(join(modules, "Kesk_Ravik_oilpress_100" + suffix), join(modules, "rebuilt.tmp"));
  // Written later than the first build, as a rebuild is (file times may
  // count whole seconds, and the two modules are of one size).
  const later = new Date(Date.now() + 2000);
  utimesSync(join(modules, "rebuilt.tmp"), later, later);
  if (existsSync(join(modules, "Kesk_Ravik_oilpress_100.bitmaps"))) {
    rmSync(join(modules, "Kesk_Ravik_fuelpre_100.bitmaps"), { recursive: true });
    cpSync(join(modules, "Kesk_Ravik_oilpress_100.bitmaps"), join(modules, "Kesk_Ravik_fuelpre_100.bitmaps"), { recursive: true });
  }
  renameSync(join(modules, "rebuilt.tmp"), join(modules, "Kesk_Ravik_fuelpre_100" + suffix));
  await until("the page showing the new face", async () =>
    !boxPixels(await canvasShot(page), box).equals(before));
  assert.equal(await page.evaluate(() => window.notReloaded), true, "the page was not reloaded");
  assert.ok(await page.evaluate(() => window.live.log.some((l) => l.includes("loaded Kesk_Ravik_fuelpre_100 again"))));
  // The model carried on, and the page is the renderer's picture.
  assert.equal((await state(server)).tokens["400"], 1);
  const result = await pausedPictureOff(server, page);
  assert.equal(result.off, 0, `${result.off} pixels beyond the tolerance${result.why ? ": " + result.why : ""}`);
});
