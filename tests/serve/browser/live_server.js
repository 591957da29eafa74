// What the browser tests share: the server started on a free loopback port
// (the native program, or the Windows one under Wine: GAUGE_SERVE_TARGET),
// Debian's chromium driven through playwright-core, and pictures compared
// within the golden tolerance.
import { spawn, spawnSync } from "node:child_process";
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import net from "node:net";
import { PNG } from "pngjs";
import { chromium } from "playwright-core";

const here = dirname(fileURLToPath(import.meta.url));
export const sourceDir = resolve(here, "../../..");
export const target = process.env.GAUGE_SERVE_TARGET || "native";
export const buildDir = resolve(process.env.GAUGE_BUILD_DIR || join(sourceDir, "build", target));

// The renderer's golden tolerance: each of R, G, B within this.
export const kPictureTolerance = 2;

// The gauge-host program run: the build's, or another such as an unpacked
// release's (GAUGE_HOST_PROGRAM).
export const hostProgram = process.env.GAUGE_HOST_PROGRAM ||
  join(buildDir, "bin", target === "win32" ? "gauge-host.exe" : "gauge-host");

// The command that runs gauge-host on this target.
export function hostCommand(args) {
  if (target === "win32")
    return {
      file: join(sourceDir, "cmake", "wine-run"),
      args: [hostProgram, ...args],
      env: { ...process.env, WINE_BUILD_DIR: buildDir },
    };
  return { file: hostProgram, args, env: process.env };
}

// A path as the program of this target takes it (Wine maps / to Z:).
export function hostPath(path) {
  return target === "win32" ? "Z:" + path : path;
}

// Every wait is for a state; its bound only ends one that would never come,
// generous for a busy two-core machine running the server under Wine.
export const kWaitBoundMs = 120000;

// Starts `gauge-host serve --port 0 ARGS...` (or on `port`: a server
// started again where the last one was) and waits for the line naming its
// address (three minutes at most: a first Wine start on a busy machine is
// slow). With `nofile` (native only) it runs with that few file
// descriptors. With `pairing` (a server started with --listen) it waits for
// the line naming the address that pairs a device too: `pairingUrl`.
export async function startServer(args = [], { port: asked = 0, nofile, pairing = false } = {}) {
  const command = hostCommand(["serve", "--port", String(asked), ...args]);
  if (nofile) {
    command.args = ["-c", `ulimit -n ${nofile} && exec "$0" "$@"`, command.file, ...command.args];
    command.file = "sh";
  }
  const child = spawn(command.file, command.args, { env: command.env, stdio: ["ignore", "pipe", "pipe"] });
  let output = "";
  let pairingUrl;
  const url = await new Promise((resolvePromise, reject) => {
    const timer = setTimeout(() => reject(new Error("the server did not start within 180 s:\n" + output)), 180000);
    const onData = (data) => {
      output += data.toString();
      const match = output.match(/the panel is at (http:\/\/\S+:\d+)\//);
      const paired = output.match(/^pair a device: (http:\/\/\S+)$/m);
      if (match && (!pairing || paired)) {
        clearTimeout(timer);
        pairingUrl = paired?.[1];
        resolvePromise(match[1]);
      }
    };
    child.stdout.on("data", onData);
    child.stderr.on("data", onData);
    child.on("exit", (code) => {
      clearTimeout(timer);
      reject(new Error(`the server exited (${code}) before serving:\n${output}`));
    });
  });
  const port = Number(new URL(url).port);
  return {
    url,
    port,
    pairingUrl,
    pid: child.pid,
    output: () => output,
    // Ended: with a status, or by a signal (under Wine a SIGTERM ends the
    // program as a signal, with no status).
    async stop() {
      if (child.exitCode !== null || child.signalCode !== null) return;
      const exited = new Promise((r) => child.once("exit", r));
      child.kill("SIGTERM");
      const timer = setTimeout(() => child.kill("SIGKILL"), 30000);
      await exited;
      clearTimeout(timer);
    },
    get alive() {
      return child.exitCode === null && child.signalCode === null;
    },
    get exitCode() {
      return child.exitCode;
    },
  };
}

function onPath(name) {
  const found = spawnSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" });
  if (found.status !== 0) throw new Error(`${name} is not on PATH: scripts/setup.sh installs it`);
  return found.stdout.trim();
}

// The browser's window, as the pilot's screen of 1024 x 768.
export const kWindow = { width: 1024, height: 768 };

// The system's chromium, headless, on a new empty profile; a phone's or a
// tablet's screen with `viewport`, `deviceScaleFactor`, `hasTouch` and
// `isMobile` (and `screen`, the size the page's screen.width and height say).
export async function startBrowser(options = {}) {
  const profile = await mkdtemp(join(tmpdir(), "live-panel-chromium-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: onPath("chromium"),
    headless: true,
    // The sandbox needs an unprivileged user: as root chromium runs without it.
    chromiumSandbox: process.getuid() !== 0,
    args: ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync", "--disable-dev-shm-usage",
           "--force-color-profile=srgb", "--autoplay-policy=no-user-gesture-required"],
    viewport: options.viewport || kWindow,
    deviceScaleFactor: options.deviceScaleFactor || 1,
    hasTouch: options.hasTouch || false,
    isMobile: options.isMobile || false,
    ...(options.screen ? { screen: options.screen } : {}),
  });
  // Playwright's own waits (a page's function, a click's target) as ours.
  context.setDefaultTimeout(kWaitBoundMs);
  return {
    context,
    async close() {
      await context.close();
      await rm(profile, { recursive: true, force: true });
    },
  };
}

// Polls until `check` returns a true value, or fails naming `what`.
export async function until(what, check, timeoutMs = kWaitBoundMs) {
  const end = Date.now() + timeoutMs;
  let last;
  for (;;) {
    last = await check();
    if (last) return last;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

// A request to the server, with the pairing's cookie once a device has
// been paired with it (pairedPanel).
function get(server, path) {
  return fetch(server.url + path, server.cookie ? { headers: { cookie: server.cookie } } : {});
}

export async function state(server) {
  const response = await get(server, "/state");
  return response.json();
}

// A paired server's cookie, as a Cookie header's value: what its pairing
// address answers a client that opens it.
export async function pairingCookie(server) {
  const response = await fetch(server.pairingUrl, { redirect: "manual" });
  if (response.status !== 303) throw new Error(`${server.pairingUrl}: ${response.status}, not the redirect that pairs`);
  return response.headers.getSetCookie().map((cookie) => cookie.split(";")[0]).join("; ");
}

// Waits until the panel has run `count` more updates, and returns the state
// then: where a test shows that something does not happen, these updates
// are the time it had to happen in.
export async function updatesPass(server, count) {
  const first = (await state(server)).update;
  return until(`${count} more updates of the panel`, async () => {
    const s = await state(server);
    return s.update >= first + count ? s : null;
  });
}

// Once the page has taken in everything the server sent it before now: a
// hover asked and answered, the server answering a page's messages in order
// and after what it had queued for it (frames, log lines, state).
export async function caughtUp(page) {
  const asked = await page.evaluate(() => {
    if (!window.live.send("hover 0 0")) throw new Error("the page is not connected to the server");
    return window.live.hoversAsked;
  });
  await page.waitForFunction((asked) => window.live.hoversAnswered >= asked, asked);
}

// The panel paused, and each page showing the paused picture: the server
// paused, a state saying so taken in by the page (an update after the pause
// sends it, and that update's frames follow it), then caught up.
export async function pauseAndSettle(server, ...pages) {
  await pages[0].evaluate(() => window.live.send("pause 1"));
  const paused = await until("the pause", async () => {
    const s = await state(server);
    return s.paused ? s : null;
  });
  for (const page of pages) {
    await page.waitForFunction((update) => window.live.state && window.live.state.paused &&
      window.live.state.update === update, paused.update);
    await caughtUp(page);
  }
}

export async function unpause(server, page) {
  await page.evaluate(() => window.live.send("pause 0"));
  await until("the panel running again", async () => !(await state(server)).paused);
}

// The window resized, once the page has fitted the picture to it.
export async function resizeWindow(page, width, height) {
  await page.setViewportSize({ width, height });
  await page.waitForFunction((size) => window.live.laidOut === size, `${width}x${height}`);
}

// The page and the server as a session begins, whatever a test left: the
// window of 1024 x 768, the side panel shut, no button held, the panel
// running, by day, no value held by hand.
export async function restoreSession(server, page) {
  await page.mouse.up();
  const size = page.viewportSize();
  if (size.width !== kWindow.width || size.height !== kWindow.height)
    await resizeWindow(page, kWindow.width, kWindow.height);
  await page.evaluate(() => {
    if (!document.getElementById("side").hidden) document.getElementById("menu").click();
  });
  const s = await state(server);
  await page.evaluate(([paused, night, held]) => {
    if (paused) window.live.send("pause 0");
    if (night) window.live.send("night 0");
    for (const token of held) window.live.send("release " + token);
  }, [s.paused, s.night, Object.keys(s.held)]);
  await until("the panel running by day, nothing held by hand", async () => {
    const now = await state(server);
    return !now.paused && !now.night && Object.keys(now.held).length === 0;
  });
}

export async function pictureOf(server, query = "") {
  const response = await get(server, "/picture.png" + query);
  if (response.status !== 200) throw new Error(`/picture.png${query}: ${response.status}`);
  return PNG.sync.read(Buffer.from(await response.arrayBuffer()));
}

export function decodePng(buffer) {
  return PNG.sync.read(buffer);
}

// Pixels beyond the tolerance between a screenshot (opaque) and the
// renderer's picture, composited over `under` (the page's colour) where it is
// not opaque.
export function pixelsOff(shot, picture, under = [0, 0, 0]) {
  if (shot.width !== picture.width || shot.height !== picture.height)
    return { off: Infinity, why: `sizes ${shot.width}x${shot.height} and ${picture.width}x${picture.height}` };
  let off = 0, largest = 0;
  for (let i = 0; i < shot.data.length; i += 4) {
    const alpha = picture.data[i + 3] / 255;
    for (let c = 0; c < 3; ++c) {
      const expected = Math.round(picture.data[i + c] * alpha + under[c] * (1 - alpha));
      const difference = Math.abs(shot.data[i + c] - expected);
      largest = Math.max(largest, difference);
      if (difference > kPictureTolerance) {
        ++off;
        break;
      }
    }
  }
  return { off, largest };
}

// The page of the whole panel, once it has drawn its first frame.
export async function openPanel(context, server, path = "/") {
  const page = await context.newPage();
  await page.goto(server.url + path);
  await page.waitForFunction(() => window.live && window.live.frames > 0 && window.live.gauges);
  return page;
}

// A server listening on a network (`--listen`) pairs a device first: its
// output names the address that does (`pair a device: URL`), whose page
// leaves the token in a cookie. The page of the whole panel as such a device
// reaches it, through that address first when there is one; this test's own
// requests to the server carry the cookie from then on.
export async function pairedPanel(context, server, path = "/") {
  const pairing = server.pairingUrl || server.output().match(/^pair a device: (http:\/\/\S+)$/m)?.[1];
  if (pairing) {
    const page = await context.newPage();
    await page.goto(pairing);
    await page.close();
    const cookies = await context.cookies(server.url);
    server.cookie = cookies.map((cookie) => `${cookie.name}=${cookie.value}`).join("; ");
  }
  return openPanel(context, server, path);
}

// The page's picture as its canvas holds it, at the canvas's own size
// whatever size the page shows it at (a tablet's screen scales it), over
// `under` where it is not opaque: the frames' pixels, comparable with the
// renderer's picture by pixelsOff.
export async function canvasPixels(page, under = [0, 0, 0]) {
  const { width, height, base64 } = await page.evaluate(() => {
    const canvas = document.getElementById("view");
    const { data } = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height);
    let text = "";
    for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode(...data.subarray(i, i + 0x8000));
    return { width: canvas.width, height: canvas.height, base64: btoa(text) };
  });
  const data = Buffer.from(base64, "base64");
  for (let i = 0; i < data.length; i += 4) {
    const alpha = data[i + 3] / 255;
    for (let c = 0; c < 3; ++c) data[i + c] = Math.round(data[i + c] * alpha + under[c] * (1 - alpha));
    data[i + 3] = 255;
  }
  return { width, height, data };
}

// A screenshot of the picture alone, without what lies over it (the
// controls' button, the notices, a window's close button), hidden through
// the DOM: the page's policy allows no injected style.
export async function canvasShot(page, selector = "#view") {
  const overlays = (visibility) => {
    for (const element of document.body.children)
      if (element.id !== "view" && element.tagName !== "SCRIPT") element.style.visibility = visibility;
  };
  await page.evaluate(overlays, "hidden");
  const shot = await page.locator(selector).screenshot();
  await page.evaluate(overlays, "");
  return decodePng(shot);
}

// The page's picture against the renderer's, paused so that both show one
// state; the panel runs on again whatever happens.
export async function pausedPictureOff(server, page) {
  try {
    await pauseAndSettle(server, page);
    return pixelsOff(await canvasShot(page), await pictureOf(server));
  } finally {
    await unpause(server, page);
  }
}

// A server, a browser and the whole panel's page in it; close() ends them.
export async function startSession(args = [], options = {}) {
  const server = await startServer(args, options);
  let browser;
  try {
    browser = await startBrowser(options);
    const page = await openPanel(browser.context, server);
    return {
      server, browser, page,
      async close() {
        await browser.close();
        await server.stop();
      },
    };
  } catch (error) {
    await browser?.close();
    await server.stop();
    throw error;
  }
}

// A point of a gauge's background as a point of the page.
export async function pagePoint(page, module, x, y) {
  return page.evaluate(([module, x, y]) => {
    const g = window.live.gauges.find((gauge) => gauge.module === module);
    const canvas = document.getElementById("view");
    const box = canvas.getBoundingClientRect();
    const scale = box.width / canvas.width;
    const px = g.x + ((x + 0.5) * g.width) / g.background_width;
    const py = g.y + ((y + 0.5) * g.height) / g.background_height;
    return { x: box.left + px * scale, y: box.top + py * scale };
  }, [module, x, y]);
}

export async function clickGauge(page, module, x, y) {
  const at = await pagePoint(page, module, x, y);
  await page.mouse.click(at.x, at.y);
}

// The page's event log lines holding `text`.
export async function logLines(page, text) {
  return page.evaluate((text) => window.live.log.filter((line) => line.includes(text)), text);
}

// Raw bytes to the server and what comes back until it closes (the bound
// only ends an answer that never closes).
export function rawExchange(port, bytes) {
  return new Promise((resolvePromise, reject) => {
    const socket = net.connect(port, "127.0.0.1");
    let answer = Buffer.alloc(0);
    socket.on("connect", () => socket.write(bytes));
    socket.on("data", (data) => (answer = Buffer.concat([answer, data])));
    socket.on("error", reject);
    socket.on("close", () => resolvePromise(answer.toString("latin1")));
    socket.setTimeout(kWaitBoundMs, () => {
      socket.destroy();
      reject(new Error(`the server did not close the connection within ${kWaitBoundMs / 1000} s: ` +
        answer.toString("latin1").split("\r\n")[0]));
    });
  });
}

// Opens a WebSocket in the page per hello, all held open until each has
// been answered; the answers ("hello" or the error's text).
export function hellos(page, messages) {
  return page.evaluate(async (messages) => {
    const sockets = [], answers = [];
    for (const hello of messages)
      answers.push(await new Promise((resolve) => {
        const socket = new WebSocket("ws://" + location.host + "/live");
        sockets.push(socket);
        socket.onopen = () => socket.send(hello);
        socket.onmessage = (e) => {
          if (typeof e.data !== "string") return;
          const message = JSON.parse(e.data);
          if (message.t === "hello" || message.t === "error") resolve(message.t === "error" ? message.what : "hello");
        };
      }));
    for (const socket of sockets) socket.close();
    return answers;
  }, messages);
}
