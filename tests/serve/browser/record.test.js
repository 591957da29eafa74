// A session recorded with --record replays as a scenario to the same
// picture: the clicks, a held press, a hand-set value and night, each at its
// update, ending in `expect picture`.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { startSession, until, state, pagePoint, clickGauge, hostCommand, hostPath } from "./live_server.js";

let session, server, page;
const folder = mkdtempSync(join(tmpdir(), "live-panel-record-"));
const scenario = join(folder, "session.scn");

before(async () => {
  session = await startSession(["--record", hostPath(scenario)]);
  ({ server, page } = session);
});

after(async () => {
  await session?.close();
  rmSync(folder, { recursive: true, force: true });
});

test("a recorded session replays to the same picture", async () => {
  await clickGauge(page, "Kesk_Ravik_magsw_100", 250, 150);
  await until("M1 on", async () => (await state(server)).tokens["400"] === 1);
  await clickGauge(page, "Kesk_Ravik_ts_100", 230, 90);
  const upper = await pagePoint(page, "Kesk_Ravik_thr_100", 50, 10);
  await page.mouse.move(upper.x, upper.y);
  await page.mouse.down();
  await until("the throttle opening", async () => (await state(server)).tokens["392"] >= 0.2);
  await page.mouse.up();
  await page.evaluate(() => window.live.send("hold 83 45"));
  await until("heading 45 by hand", async () => (await state(server)).tokens["83"] === 45);
  await page.evaluate(() => window.live.send("release 83"));
  await page.evaluate(() => window.live.send("night 1"));
  await until("night", async () => (await state(server)).night);
  await page.evaluate(() => window.live.send("save"));
  await until("the record written", async () => server.output().includes("recorded"));
  const text = readFileSync(scenario, "utf8");
  assert.match(text, /^press Kesk_Ravik_magsw_100 \d+ \d+$/m);
  assert.match(text, /^token 83 45$/m);
  assert.match(text, /^token 10 1$/m);
  assert.match(text, /^expect picture "session.png"$/m);
  assert.ok(existsSync(join(folder, "session.png")));
  const command = hostCommand([hostPath(scenario)]);
  // The bound only ends a replay that hangs: a loaded machine under Wine is slow.
  const replay = spawnSync(command.file, command.args, { env: command.env, encoding: "utf8", timeout: 600000 });
  assert.equal(replay.status, 0, replay.stdout + replay.stderr);
  assert.match(replay.stdout, /passed/);
});
