// The live panel of an unpacked release, as its serve.cmd starts it: the
// release's own gauge-host serving the release's own panel, gauges and
// sounds, a page opened in the browser and a click on the magneto switch
// answered by the gauges. The release's folder is GAUGE_RELEASE_DIR, and
// GAUGE_HOST_PROGRAM names the gauge-host in it (live_server.js runs it).
//
//   GAUGE_SERVE_TARGET=win32 GAUGE_RELEASE_DIR=DIR GAUGE_HOST_PROGRAM=DIR/live/gauge-host.exe \
//       node --test tests/serve/browser/release_panel.mjs
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { startSession, until, state, clickGauge, hostPath } from "./live_server.js";

const release = process.env.GAUGE_RELEASE_DIR;
if (!release) throw new Error("GAUGE_RELEASE_DIR names no folder: the unpacked release to serve");

// serve.cmd's options after "serve", its folder (%~dp0) as the program sees
// it, the pilot's own options (%*) left out: the test gives its own port.
function serveCmdOptions() {
  const file = join(release, "serve.cmd");
  const line = readFileSync(file, "latin1").split(/\r?\n/).find((l) => l.includes("gauge-host.exe"));
  if (!line) throw new Error(`${file}: no line runs gauge-host.exe`);
  const words = line.match(/"[^"]*"|\S+/g).map((w) => w.replace(/^"|"$/g, ""));
  const serve = words.indexOf("serve");
  if (serve < 0) throw new Error(`${file}: gauge-host.exe is not run with serve`);
  return words.slice(serve + 1).filter((w) => w !== "%*").map((w) => w.replace("%~dp0", hostPath(release) + "/"));
}

test("the release's serve.cmd serves its panel, and a click on it is answered", async () => {
  const session = await startSession(serveCmdOptions());
  try {
    const { server, page } = session;
    assert.match(server.url, /^http:\/\/127\.0\.0\.1:/);
    const before = await state(server);
    assert.equal(before.tokens["400"], 0, "the magneto starts off");
    // Right of the key: one position up, off to M1.
    await clickGauge(page, "Kesk_Ravik_magsw_100", 250, 150);
    await until("the magneto on M1", async () => (await state(server)).tokens["400"] === 1);
  } finally {
    await session.close();
  }
});
