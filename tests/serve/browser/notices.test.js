// What the panel tells on its own picture, and its windows as the simulator
// opens them: a value held by hand named with its release, the pause, the
// take-off armed while the engine stands, the engine instruments' pop-up
// closed at the start and opened and closed from the page (its list, its
// close button, Shift+2) and in the recording; then the server stopped
// ("disconnected") and started again on its port ("a new session").
import { test, before, after, afterEach } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import {
  startSession, startServer, until, state, updatesPass, restoreSession, pausedPictureOff, hostCommand, hostPath,
} from "./live_server.js";

const kEngineWindow = 1;  // Window01, the engine instruments
const kAirspeed = "61";

let session, server, page;
const folder = mkdtempSync(join(tmpdir(), "live-panel-notices-"));
const scenario = join(folder, "session.scn");

before(async () => {
  session = await startSession(["--record", hostPath(scenario)]);
  ({ server, page } = session);
});

after(async () => {
  await session?.close();
  await server?.stop();  // the one started again
  rmSync(folder, { recursive: true, force: true });
});

afterEach(async () => {
  if (!server.alive) return;
  await restoreSession(server, page);
  if ((await state(server)).windows.includes(kEngineWindow)) {
    await page.evaluate((w) => window.live.send("window " + w + " 0"), kEngineWindow);
    await until("the pop-up closed", async () => !(await state(server)).windows.includes(kEngineWindow));
  }
});

async function openSide() {
  if (await page.locator("#side").isHidden()) await page.click("#menu");
  await page.locator("#side").waitFor({ state: "visible" });
}

async function windowsOpen() {
  return (await state(server)).windows;
}

test("no key press in the side panel holds a value: each control focused and Space pressed", async () => {
  await openSide();
  const controls = await page.locator("#sliders input, #sliders button:visible").count();
  assert.ok(controls > 0);
  for (let i = 0; i < controls; ++i) {
    await page.locator("#sliders input, #sliders button:visible").nth(i).focus();
    await page.keyboard.press("Space");
  }
  // A second of the panel's time for a hold that would come.
  const after = await updatesPass(server, 18);
  assert.deepEqual(after.held, {});
  assert.equal(await page.locator("#notice-held .held").count(), 0);
});

test("a value held by moving its slider is named on the panel and released from its notice", async () => {
  await openSide();
  await page.locator(`#sliders input[type=range][data-token="${kAirspeed}"]`).fill("0");
  await until("the airspeed held at 0", async () => (await state(server)).held[kAirspeed] === 0);
  await page.click("#menu");  // the side panel shut: the notice is on the picture
  const notice = page.locator(`#notice-held .held[data-token="${kAirspeed}"]`);
  await notice.waitFor({ state: "visible" });
  assert.match(await notice.textContent(), /held by hand at 0/);
  await notice.locator("button").click();
  await until("the airspeed let go", async () => (await state(server)).held[kAirspeed] === undefined);
  await notice.waitFor({ state: "detached" });
});

test("the pause is shown on the panel and resumed from its notice", async () => {
  await openSide();
  await page.click("#pause");
  await until("the pause", async () => (await state(server)).paused);
  const notice = page.locator("#notice-paused");
  await notice.waitFor({ state: "visible" });
  assert.match(await notice.textContent(), /paused at update \d+/);
  await notice.locator("button").click();
  await until("the panel running again", async () => !(await state(server)).paused);
  await notice.waitFor({ state: "hidden" });
});

test("fly with the engine standing arms the take-off, and the panel says what it waits for", async () => {
  const phase = page.locator("#phase");
  await page.waitForFunction(() => document.getElementById("phase").textContent === "on the ground");
  await openSide();
  await page.click("#fly");
  await until("the take-off armed", async () => (await state(server)).phase === "take-off armed");
  await page.waitForFunction(() => /^take-off armed: waiting for the engine to run$/
    .test(document.getElementById("phase").textContent));
  assert.match(await phase.getAttribute("class"), /armed/);
});

test("the engine pop-up starts closed, and opens and closes from its list, its close button and Shift+2",
  async () => {
    assert.deepEqual(await windowsOpen(), [0], "the main panel alone");
    await openSide();
    const listed = page.locator(`#windows button.window[data-index="${kEngineWindow}"]`);
    assert.equal(await listed.textContent(), "Engine Instruments (Shift+2)");
    assert.equal(await listed.getAttribute("aria-pressed"), "false");
    await listed.click();
    await until("the pop-up open", async () => (await windowsOpen()).includes(kEngineWindow));
    await page.waitForFunction((w) => document.querySelector(`#windows button[data-index="${w}"]`)
      .getAttribute("aria-pressed") === "true", kEngineWindow);
    await page.click("#menu");
    // What the page shows is the renderer's screen with the pop-up over it.
    const off = await pausedPictureOff(server, page);
    assert.equal(off.off, 0, `${off.off} pixels beyond the tolerance (largest ${off.largest})`);
    const closer = page.locator(`.window-close[data-index="${kEngineWindow}"]`);
    await closer.waitFor({ state: "visible" });
    await closer.click();
    await until("the pop-up closed", async () => !(await windowsOpen()).includes(kEngineWindow));
    await closer.waitFor({ state: "hidden" });
    await page.keyboard.press("Shift+Digit2");
    await until("the pop-up open by its key", async () => (await windowsOpen()).includes(kEngineWindow));
    await page.keyboard.press("Shift+Digit2");
    await until("the pop-up closed by its key", async () => !(await windowsOpen()).includes(kEngineWindow));
  });

test("the pop-up opened from the page is in the recording and opens in its replay", async () => {
  await page.keyboard.press("Shift+Digit2");
  await until("the pop-up open", async () => (await windowsOpen()).includes(kEngineWindow));
  await updatesPass(server, 3);
  await page.evaluate(() => window.live.send("save"));
  await until("the record written", async () => server.output().includes("recorded"));
  const text = readFileSync(scenario, "utf8");
  assert.match(text, /^window open Window01$/m);
  // The replay ends in the picture of the screen with the pop-up open.
  const command = hostCommand([hostPath(scenario)]);
  const replay = spawnSync(command.file, command.args, { env: command.env, encoding: "utf8", timeout: 600000 });
  assert.equal(replay.status, 0, replay.stdout + replay.stderr);
  assert.match(replay.stdout, /passed/);
});

test("a stopped server is said on the panel, and one started again as a new session", async () => {
  const notice = page.locator("#notice-connection");
  const first = await page.evaluate(() => window.live.session);
  assert.match(first, /^[0-9a-f]{16}$/);
  assert.ok(await notice.isHidden());
  const port = server.port;
  await server.stop();
  await page.waitForFunction(() => /disconnected/.test(document.getElementById("notice-connection").textContent) &&
    !document.getElementById("notice-connection").hidden);
  await page.waitForFunction(() => window.live.connected === false);
  server = await startServer([], { port });
  session.server = server;
  await page.waitForFunction(() => window.live.connected && /a new session/
    .test(document.getElementById("notice-connection").textContent));
  assert.notEqual(await page.evaluate(() => window.live.session), first);
  assert.ok(await notice.isVisible(), "it stays until dismissed");
  await notice.locator("button").click();
  await notice.waitFor({ state: "hidden" });
});
