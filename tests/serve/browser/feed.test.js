// The live panel fed from outside over UDP, as a flight simulator beside it
// feeds it through panel/feeds/flightgear.cfg: the gauges take the lines'
// values, a line that does not parse is counted and never applied, a click
// on the throttle goes back as a line, and when the lines stop the panel
// keeps their last values and the page says so.
import { test, before, after, afterEach } from "node:test";
import assert from "node:assert/strict";
import dgram from "node:dgram";
import { join } from "node:path";
import { startSession, until, state, clickGauge, hostPath, sourceDir, restoreSession } from "./live_server.js";

let session, server, page, source, back;
const received = [];

// A free UDP port on the loopback, let go again for the server to take.
async function freePort(socket) {
  await new Promise((r) => socket.bind(0, "127.0.0.1", r));
  return socket.address().port;
}

before(async () => {
  const probe = dgram.createSocket("udp4");
  const feedPort = await freePort(probe);
  probe.close();
  back = dgram.createSocket("udp4");
  const backPort = await freePort(back);
  back.on("message", (message) => received.push(message.toString()));
  source = dgram.createSocket("udp4");
  session = await startSession([
    "--feed", `udp:127.0.0.1:${feedPort}`,
    "--map", hostPath(join(sourceDir, "panel", "feeds", "flightgear.cfg")),
    "--send", `udp:127.0.0.1:${backPort}`,
  ]);
  ({ server, page } = session);
  session.feedPort = feedPort;
});

after(async () => {
  await session?.close();
  source?.close();
  back?.close();
});

afterEach(() => restoreSession(server, page));

function send(line) {
  return new Promise((r) => source.send(line + "\n", session.feedPort, "127.0.0.1", r));
}

const kLine = "airspeed-kt=100 altitude-ft=3280.84 heading-deg=90 rpm=2700 left-selected=1 right-selected=0 " +
  "throttle=0.5 magnetos=3";

test("the gauges take the feed's values, the page shows it live, a refused line changes nothing", async () => {
  await until("the feed's values in the tokens", async () => {
    await send(kLine);
    const s = await state(server);
    return s.tokens["61"] === 100 && s.tokens["390"] === 1600 && s.feed.state === "live";
  });
  await send("airspeed-kt=300 rpm=x");
  const refused = await until("the refused line counted", async () => {
    const s = await state(server);
    return s.feed.refused === 1 ? s : null;
  });
  assert.equal(refused.tokens["61"], 100, "none of a refused line is applied");
  assert.match(refused.feed.last_refused, /rpm=x/);
  await page.click("#menu");
  await until("the feed's line in the side panel", () =>
    page.evaluate(() => /live, \d+ lines, 1 refused/.test(document.getElementById("feed").textContent)));
  assert.equal(await page.locator("#feed-alert").isHidden(), true);
});

test("a click on the throttle goes back to the source as a line", async () => {
  received.length = 0;
  for (let i = 0; i < 3; ++i) await send(kLine);
  await clickGauge(page, "Kesk_Ravik_thr_100", 30, 20);
  await until("the throttle's step sent back", async () => {
    await send(kLine);
    return received.some((line) => line.startsWith("0.05 "));
  });
});

test("when the lines stop the panel keeps their last values and the page says so", async () => {
  await until("the feed stale", async () => (await state(server)).feed.state === "stale");
  const s = await state(server);
  assert.equal(s.tokens["61"], 100);
  await page.waitForFunction(() => !document.getElementById("feed-alert").hidden);
  assert.match(await page.locator("#feed-alert").textContent(), /keeps its last values/);
});
