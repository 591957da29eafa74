// A server started with --listen pairs a device: the address it prints
// holds a token; a browser that opens it is given the token as a cookie and
// sent on to the page without it, and flies the panel; a page, the state
// or a WebSocket without it (or with a wrong token) is refused.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdtemp, readFile, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { startServer, startBrowser, until, clickGauge, hostPath } from "./live_server.js";
import { connect } from "./raw_websocket.js";

let server, paired, pairedPage, stranger, token, folder;

before(async () => {
  folder = await mkdtemp(join(tmpdir(), "live-pairing-"));
  server = await startServer(["--listen", "127.0.0.1", "--record", hostPath(join(folder, "session.scn"))],
    { pairing: true });
  token = new URL(server.pairingUrl).searchParams.get("token");
});

after(async () => {
  await paired?.close();
  await stranger?.close();
  await server?.stop();
  await rm(folder, { recursive: true, force: true });
});

const kRefusal = "This panel is paired: open the address gauge-host serve printed, with its token";

// The state as a client with these cookies reads it: the status and the state.
async function stateWith(cookie) {
  const response = await fetch(server.url + "/state", cookie ? { headers: { cookie } } : {});
  return { status: response.status, state: response.status === 200 ? await response.json() : null };
}

async function cookieOf(browser) {
  return (await browser.context.cookies(server.url)).map((c) => `${c.name}=${c.value}`).join("; ");
}

// Whether a WebSocket opened by the page to its own server opens, or is
// closed unopened.
function webSocketOpens(page) {
  return page.evaluate(() => new Promise((resolve) => {
    const socket = new WebSocket("ws://" + location.host + "/live");
    socket.onopen = () => {
      socket.close();
      resolve(true);
    };
    socket.onclose = () => resolve(false);
  }));
}

test("the address printed pairs with a token of its own, said only there", () => {
  const address = new URL(server.pairingUrl);
  assert.equal(address.origin, server.url);
  assert.equal(address.pathname, "/");
  // At least 128 bits, in characters a URL carries as they are.
  assert.match(token, /^[A-Za-z0-9_-]{22,}$/);
  assert.equal(server.output().split(token).length - 1, 1, "the token in the one line:\n" + server.output());
});

test("a page without the token is refused, its WebSocket and the state too", async () => {
  stranger = await startBrowser();
  const page = await stranger.context.newPage();
  const response = await page.goto(server.url + "/");
  assert.equal(response.status(), 403);
  assert.equal((await page.locator("body").textContent()).trim(), kRefusal);
  assert.equal(await webSocketOpens(page), false);
  assert.equal((await stateWith()).status, 403);
  assert.equal((await stateWith(`gauge_pair_${server.port}=${token.slice(1)}`)).status, 403, "a wrong cookie");
});

test("the token's address sets the cookie, leaves the address bar, and the panel flies", async () => {
  paired = await startBrowser();
  const page = pairedPage = await paired.context.newPage();
  const response = await page.goto(server.pairingUrl);
  const redirect = await response.request().redirectedFrom().response();
  assert.equal(redirect.status(), 303);
  assert.equal(response.status(), 200);
  assert.equal(page.url(), server.url + "/", "the token taken out of the address");
  const [cookie, ...others] = await paired.context.cookies(server.url);
  assert.equal(others.length, 0);
  assert.equal(cookie.value, token);
  assert.equal(cookie.path, "/");
  assert.equal(cookie.httpOnly, true);
  assert.equal(cookie.sameSite, "Lax");
  const days = (cookie.expires - Date.now() / 1000) / 86400;
  assert.ok(days > 364 && days <= 365, `kept ${days} days`);
  await page.waitForFunction(() => window.live && window.live.frames > 0 && window.live.gauges);
  // What the page sends reaches the panel: a click on the throttle's upper
  // half opens it.
  const cookies = await cookieOf(paired);
  const before = await stateWith(cookies);
  assert.equal(before.status, 200);
  await clickGauge(page, "Kesk_Ravik_thr_100", 30, 20);
  await until("the throttle opening", async () => (await stateWith(cookies)).state.tokens["392"] >
    before.state.tokens["392"]);
  // The refused WebSocket of the page without the token was counted.
  assert.ok(before.state.refused >= 1, `refused ${before.state.refused}`);
});

test("a wrong token is refused as none, and pairs nothing", async () => {
  const { context } = stranger;
  const page = await context.newPage();
  const wrong = token.slice(0, -1) + (token.endsWith("A") ? "B" : "A");
  for (const path of ["/?token=" + wrong, "/gauge/Kesk_Ravik_thr_100?size=200x300&token=" + wrong]) {
    const response = await page.goto(server.url + path);
    assert.equal(response.status(), 403, path);
    assert.equal((await page.locator("body").textContent()).trim(), kRefusal, path);
  }
  assert.deepEqual(await context.cookies(server.url), []);
  // The right one on a gauge's page keeps its size in the address.
  const response = await page.goto(server.url + "/gauge/Kesk_Ravik_thr_100?size=200x300&token=" + token);
  assert.equal(response.status(), 200);
  assert.equal(page.url(), server.url + "/gauge/Kesk_Ravik_thr_100?size=200x300");
  await page.waitForFunction(() => window.live && window.live.frames > 0);
});

test("the token is in no event log, state or record", async () => {
  const cookies = await cookieOf(paired);
  const response = await fetch(server.url + "/state", { headers: { cookie: cookies } });
  assert.equal((await response.text()).includes(token), false, "the state");
  // A refused WebSocket's line reaches the paired page's event log, without it.
  const refused = await connect(server.port);
  assert.match(refused.status, / 403 /);
  refused.socket.destroy();
  await until("the refusal in the page's event log", () =>
    pairedPage.evaluate(() => window.live.log.some((line) => line.includes("refused a WebSocket"))));
  assert.equal(await pairedPage.evaluate((token) => window.live.log.some((line) => line.includes(token)), token),
    false, "the event log");
  await pairedPage.evaluate(() => window.live.send("save"));
  await until("the record written", async () => /recorded .*session\.scn/.test(server.output()));
  for (const file of ["session.scn", "session.png"])
    assert.equal((await readFile(join(folder, file))).includes(token), false, file);
});
