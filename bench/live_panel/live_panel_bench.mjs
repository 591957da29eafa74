// The live panel's figures, measured on the loopback in Debian's chromium:
// click-to-picture latency (from the pointer event to the page having drawn
// the frame that repaints the pressed gauge, measured in the page; and on a
// phone, held touches against held mouse presses, median of 50 each), bytes a
// second sent to one client at rest and in the climb (on the wire, as the
// server wrote them to the socket, and as the page took them in,
// decompressed), and the server's CPU time a second with one client and
// the panel's updates a second with four. Writes a table (markdown) to the file given.
// GAUGE_SERVE_TARGET=win32 measures the Windows program under Wine (its own
// process's CPU; Wine's server is not counted).
//
//   node bench/live_panel/live_panel_bench.mjs OUT.md
import { readFileSync } from "node:fs";
import { percentile, ms, writeTable } from "./figures.js";
import {
  startServer, startBrowser, openPanel, pagePoint, clickGauge, until, state, target,
} from "../../tests/serve/browser/live_server.js";
import { kPhoneOptions, heldPressLatencies, median as medianOf } from "../../tests/serve/browser/press_latency.js";

const out = process.argv[2];
if (!out) {
  console.error("usage: live_panel_bench.mjs OUT.md");
  process.exit(2);
}
const kClicks = 120;
const kWindowS = 10;
const kPhonePresses = 50;

// CPU seconds the process has used (user and system), from /proc.
function cpuSeconds(pid) {
  const fields = readFileSync(`/proc/${pid}/stat`, "utf8").split(") ")[1].split(" ");
  return (Number(fields[11]) + Number(fields[12])) / 100;  // utime, stime in clock ticks of 1/100 s
}

// Over a window: the bytes the page took in (its messages as they were
// sent, decompressed), the bytes on the wire (what the server wrote to the
// WebSockets' sockets, compressed and framed: /state's "wire_bytes"; one
// page is open), and the server's CPU.
async function windowFigures(page, server) {
  const bytes0 = await page.evaluate(() => window.live.bytes);
  const wire0 = (await state(server)).wire_bytes;
  const cpu0 = cpuSeconds(server.pid);
  const t0 = Date.now();
  await page.waitForTimeout(kWindowS * 1000);
  const seconds = (Date.now() - t0) / 1000;
  const cpu = cpuSeconds(server.pid);
  return {
    bytesPerSecond: ((await page.evaluate(() => window.live.bytes)) - bytes0) / seconds,
    wirePerSecond: ((await state(server)).wire_bytes - wire0) / seconds,
    cpuPerSecond: (cpu - cpu0) / seconds,
  };
}

const server = await startServer();
const browser = await startBrowser();
const rows = [];
try {
  const page = await openPanel(browser.context, server);
  // The engine instruments' pop-up open (it starts closed): the screen the
  // figures have always been taken on.
  await page.evaluate(() => window.live.send("window 1 1"));
  await until("the engine pop-up open", async () => (await state(server)).windows.includes(1), 30000);
  await page.waitForTimeout(1000);
  const rest = await windowFigures(page, server);
  await page.evaluate(() => window.live.send("pause 1"));
  await page.waitForTimeout(500);
  const paused = await windowFigures(page, server);
  await page.evaluate(() => window.live.send("pause 0"));

  // The magneto up and down, one click at a time, each waited for.
  for (let i = 0; i < kClicks; ++i) {
    const before = await page.evaluate(() => window.live.latencies.length);
    await clickGauge(page, "Kesk_Ravik_magsw_100", i % 2 ? 70 : 250, 150);
    await page.waitForFunction((n) => window.live.latencies.length > n, before, { timeout: 5000 });
    await page.waitForTimeout(20 + (i * 7) % 50);  // clicks at every phase of the update
  }
  const latencies = await page.evaluate(() => window.live.latencies);
  const arrivals = await page.evaluate(() => window.live.arrivals);

  // A phone: held touches, then held mouse presses, on its page.
  const phone = await startBrowser(kPhoneOptions);
  let touch, mouse;
  try {
    const phonePage = await openPanel(phone.context, server);
    touch = await heldPressLatencies(server, phonePage, "touch", kPhonePresses);
    mouse = await heldPressLatencies(server, phonePage, "mouse", kPhonePresses);
  } finally {
    await phone.close();
  }

  // The climb: magnetos both, the crank held until the engine runs, the
  // throttle open, the flight profile begun.
  for (let i = 0; i < 3; ++i) await clickGauge(page, "Kesk_Ravik_magsw_100", 250, 150);
  const crank = await pagePoint(page, "Kesk_Ravik_stupmag_100", 200, 200);
  await page.mouse.move(crank.x, crank.y);
  await page.mouse.down();
  await until("the engine running", async () => (await state(server)).running, 30000);
  await page.mouse.up();
  const throttle = await pagePoint(page, "Kesk_Ravik_thr_100", 50, 10);
  await page.mouse.move(throttle.x, throttle.y);
  await page.mouse.down();
  await until("the throttle open", async () => (await state(server)).tokens["392"] >= 1, 30000);
  await page.mouse.up();
  await page.evaluate(() => window.live.send("fly"));
  await page.waitForTimeout(25000);  // the take-off roll; then the climb
  const climb = await windowFigures(page, server);

  // Three more pages in the climb: each message is deflated once for each,
  // on the server's one thread; the panel's updates a second meanwhile.
  const others = [];
  for (let i = 0; i < 3; ++i) others.push(await openPanel(browser.context, server));
  await page.waitForTimeout(2000);
  const update0 = (await state(server)).update, cpuFour0 = cpuSeconds(server.pid), tFour = Date.now();
  await page.waitForTimeout(kWindowS * 1000);
  const fourSeconds = (Date.now() - tFour) / 1000;
  const four = {
    updatesPerSecond: ((await state(server)).update - update0) / fourSeconds,
    cpuPerSecond: (cpuSeconds(server.pid) - cpuFour0) / fourSeconds,
  };
  for (const other of others) await other.close();

  const rate = (v) => (v >= 1 << 20 ? `${(v / (1 << 20)).toFixed(2)} MiB/s` : v >= 1024 ? `${(v / 1024).toFixed(1)} KiB/s` : `${v.toFixed(0)} B/s`);
  const median = percentile(latencies, 50), p99 = percentile(latencies, 99);
  rows.push([`Live panel: click-to-picture latency, median of ${latencies.length} clicks`, ms(median), "under 30 ms", median < 30]);
  rows.push(["Live panel: click-to-picture latency, 99th percentile", ms(p99), "", null]);
  rows.push(["Live panel: click to the answering frame's arrival in the page (before it is drawn), median", ms(percentile(arrivals, 50)), "", null]);
  rows.push([`Live panel on a phone (844 x 390, touch): touch-to-picture latency, a touch held, median of ${touch.length}`, ms(medianOf(touch)), "under 40 ms", medianOf(touch) < 40]);
  rows.push([`Live panel on a phone: mouse-to-picture latency, a press held, median of ${mouse.length}`, ms(medianOf(mouse)), "under 40 ms", medianOf(mouse) < 40]);
  rows.push(["Live panel: bytes a second on the wire to one client at rest (engine off: the clock's hands)", rate(rest.wirePerSecond), "at most 2 KiB/s", rest.wirePerSecond <= 2048]);
  rows.push(["... the same messages uncompressed (as the page takes them in)", rate(rest.bytesPerSecond), "", null]);
  rows.push(["Live panel: bytes a second on the wire to one client, paused (the heartbeat alone)", rate(paused.wirePerSecond), "a heartbeat", paused.wirePerSecond < 64]);
  rows.push(["Live panel: bytes a second on the wire to one client in the climb", rate(climb.wirePerSecond), "at most 100 KiB/s", climb.wirePerSecond <= 100 * 1024]);
  rows.push(["... the same messages uncompressed (as the page takes them in)", rate(climb.bytesPerSecond), "", null]);
  rows.push(["Live panel: server CPU a second, one client at rest", `${(rest.cpuPerSecond * 1000).toFixed(1)} ms`, "", null]);
  rows.push(["Live panel: server CPU a second, one client in the climb", `${(climb.cpuPerSecond * 1000).toFixed(1)} ms`, "", null]);
  rows.push(["Live panel: server CPU a second, four clients in the climb", `${(four.cpuPerSecond * 1000).toFixed(1)} ms`, "", null]);
  rows.push(["Live panel: updates a second, four clients in the climb", four.updatesPerSecond.toFixed(1), "18", four.updatesPerSecond >= 17.5]);
} finally {
  await browser.close();
  await server.stop();
}
const program = target === "win32" ? "the Windows server under Wine, on the real .gau files" : "the native server";
writeTable(out, `The live panel (\`bench/live_panel/live_panel_bench.mjs\`: ${program} and one chromium page on the loopback, 18 updates a second):`, rows);
