// The home cockpit's figures, on the loopback in Debian's chromium: host A
// (the simulator, the link module beside its gauges) and host B (the live
// panel fed by the module's lines), as tests/serve/browser/home_cockpit.js
// starts them.
// - End-to-end latency: from a value held on A (`hold 61 V` over A's
//   WebSocket, timed in A's page) to B's page having drawn the frame that
//   shows it (the airspeed's pixels changed in B's canvas, looked at every
//   animation frame). Both pages are in one browser, their times on one
//   clock (each page's time origin added). Median and 95th percentile.
// - A flood of lines back: event datagrams sent from the loopback (the
//   module's allowed sender) to its listening port as fast as the socket
//   takes them for a few seconds; A's update rate meanwhile (/state's
//   update count against the wall clock), and how many the module
//   triggered (A's event log) against those sent, and the most in one
//   update.
// Writes a table (markdown) to the file given; GAUGE_SERVE_TARGET=win32
// measures the Windows programs under Wine.
//
//   node bench/live_panel/home_cockpit_bench.mjs OUT.md
import dgram from "node:dgram";
import { state, until, target } from "../../tests/serve/browser/live_server.js";
import { percentile, ms, writeTable } from "./figures.js";
import {
  startHomeCockpit, tabletPage, simulatorPage, kLinkModule,
} from "../../tests/serve/browser/home_cockpit.js";

const out = process.argv[2];
if (!out) {
  console.error("usage: home_cockpit_bench.mjs OUT.md");
  process.exit(2);
}
const kChanges = 50;
const kFloodS = 4;
const kRate = 18;

const cockpit = await startHomeCockpit();
const rows = [];
try {
  const { a } = cockpit;
  const pageA = await simulatorPage(cockpit);
  const pageB = await tabletPage(cockpit);

  // B's airspeed indicator looked at every animation frame: the times
  // (on the shared clock) at which its pixels changed.
  await pageB.evaluate(() => {
    const g = window.live.gauges.find((gauge) => gauge.module === "Kesk_Ravik_spd_100");
    const canvas = document.getElementById("view");
    const context = canvas.getContext("2d");
    const changes = (window.speedChanges = []);
    let last = null;
    const look = () => {
      const { data } = context.getImageData(g.x, g.y, g.width, g.height);
      let hash = 0;
      for (let i = 0; i < data.length; i += 4) hash = (Math.imul(hash, 31) + data[i] + data[i + 1] * 7 + data[i + 2] * 13) | 0;
      if (last !== null && hash !== last) changes.push(performance.timeOrigin + performance.now());
      last = hash;
      requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
  });

  const latencies = [];
  for (let i = 0; i < kChanges; ++i) {
    const value = i % 2 ? 60 : 120;
    const sent = await pageA.evaluate((value) => {
      const at = performance.timeOrigin + performance.now();
      if (!window.live.send(`hold 61 ${value}`)) throw new Error("A's page is not connected");
      return at;
    }, value);
    const shown = await pageB.waitForFunction((sent) => window.speedChanges.find((t) => t > sent), sent, { timeout: 30000 });
    latencies.push((await shown.jsonValue()) - sent);
    // The needle at rest again before the next change, at another phase of
    // both hosts' updates.
    await pageB.waitForTimeout(250 + ((i * 37) % 120));
  }
  await pageA.evaluate(() => window.live.send("release 61"));

  // The flood: A's log lines of the module's throttle events counted by
  // update, from before the first datagram until they stop coming.
  await pageA.evaluate((module) => {
    const counts = (window.floodCounts = {});
    const pattern = new RegExp(`^update (\\d+): ${module} key (65598|65602):`);
    window.addEventListener("live-message", (event) => {
      if (event.detail.t !== "log") return;
      for (const line of event.detail.lines) {
        const match = line.match(pattern);
        if (match) counts[match[1]] = (counts[match[1]] || 0) + 1;
      }
    });
  }, kLinkModule);
  const socket = dgram.createSocket("udp4");
  await new Promise((r) => socket.bind(0, "127.0.0.1", r));
  const lines = [Buffer.from("event=65598 value=0 gauge=Kesk_Ravik_thr_100\n"), Buffer.from("event=65602 value=0 gauge=Kesk_Ravik_thr_100\n")];
  let sent = 0, failed = 0;
  const first = await state(a);
  const t0 = Date.now();
  await new Promise((resolve) => {
    const burst = () => {
      if (Date.now() - t0 >= kFloodS * 1000) return resolve();
      let pending = 64;
      for (let i = 0; i < 64; ++i)
        socket.send(lines[(sent + failed + i) % 2], cockpit.ports.link, "127.0.0.1", (error) => {
          error ? ++failed : ++sent;
          if (--pending === 0) setImmediate(burst);
        });
    };
    burst();
  });
  const last = await state(a);
  const seconds = (Date.now() - t0) / 1000;
  socket.close();
  // Until the datagrams the system still held have been taken.
  let triggered = -1;
  await until("the module's triggered events settled", async () => {
    await pageA.waitForTimeout(1500);
    const now = await pageA.evaluate(() => Object.values(window.floodCounts).reduce((s, n) => s + n, 0));
    const settled = now === triggered;
    triggered = now;
    return settled;
  });
  const perUpdate = await pageA.evaluate(() => Object.values(window.floodCounts));
  const updateRate = (last.update - first.update) / seconds;

  rows.push([`Home cockpit: a value held on A to B's page having drawn it, median of ${latencies.length}`, ms(percentile(latencies, 50)), "", null]);
  rows.push(["Home cockpit: the same, 95th percentile", ms(percentile(latencies, 95)), "", null]);
  rows.push([`Home cockpit: A's updates a second while ${kFloodS} s of event datagrams flood the module`, updateRate.toFixed(1), `${kRate}`, updateRate >= kRate * 0.9]);
  rows.push(["Home cockpit: datagrams sent in the flood (failed sends)", `${sent} (${failed})`, "", null]);
  rows.push(["Home cockpit: events the module triggered of those", `${triggered} (${((100 * triggered) / sent).toFixed(1)}%)`, "", null]);
  rows.push(["Home cockpit: the most triggered in one update", String(Math.max(0, ...perUpdate)), "at most 32", Math.max(0, ...perUpdate) <= 32]);
} finally {
  await cockpit.close();
}
const programs = target === "win32" ? "both Windows servers under Wine, on the real .gau files" : "both native servers";
writeTable(out, `The home cockpit (\`bench/live_panel/home_cockpit_bench.mjs\`: ${programs}, host A with the link module, host B fed by it, B's page at a tablet's size in chromium on the loopback):`, rows);
