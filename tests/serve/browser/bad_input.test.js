// What a page, another site or a broken client may send, each answered
// without harm: the panel runs on through all of it.
import { test, before, after, afterEach } from "node:test";
import assert from "node:assert/strict";
import net from "node:net";
import { startSession, until, state, rawExchange, updatesPass, restoreSession, kWaitBoundMs, hellos } from "./live_server.js";

let session, server, browser, page;

before(async () => {
  session = await startSession();
  ({ server, browser, page } = session);
});

after(() => session?.close());

afterEach(() => restoreSession(server, page));

// The panel still updates, and still answers a page.
async function stillRunning() {
  await updatesPass(server, 3);
  assert.equal(server.alive, true);
}

// A WebSocket of the page's own origin, opened in the page, sending
// `messages` and then a hover, collecting what comes back until the hover's
// answer (the server answers a connection's messages in order) or until
// the server closes it: `closed` is then its code.
function exchange(messages) {
  return page.evaluate(([messages, bound]) => new Promise((resolve) => {
    const socket = new WebSocket("ws://" + location.host + "/live");
    const texts = [];
    const timer = setTimeout(() => {
      socket.close();
      resolve({ texts, closed: `no answer to the hover within ${bound / 1000} s` });
    }, bound);
    socket.onopen = () => {
      for (const m of messages) socket.send(m);
      socket.send("hover 0 0");
    };
    socket.onmessage = (e) => {
      if (typeof e.data !== "string") return;
      const message = JSON.parse(e.data);
      if (message.t !== "hover") return texts.push(message);
      clearTimeout(timer);
      resolve({ texts, closed: null });
      socket.close();
    };
    socket.onclose = (e) => {
      clearTimeout(timer);
      resolve({ texts, closed: e.code });
    };
  }), [messages, kWaitBoundMs]);
}

test("malformed messages are answered with what is wrong, the connection kept", async () => {
  const before = (await state(server)).malformed;
  const { texts, closed } = await exchange(["down 1 2", "hello", "down one two", "\u0000\u0001", "hold 61 1e400",
    "hello gauge ../../etc/passwd", "rate 100000", "hold 61 100 junk", "release 61 62"]);
  const errors = texts.filter((t) => t.t === "error").map((t) => t.what);
  assert.equal(errors.length, 8, errors.join("; "));
  assert.match(errors[0], /hello first/);
  assert.match(errors[1], /expected: down X Y/);
  assert.match(errors[6], /expected: hold TOKEN VALUE/);
  assert.match(errors[7], /expected: release TOKEN/);
  assert.ok(texts.some((t) => t.t === "hello"), "the hello between them was answered");
  assert.equal(closed, null, "the server kept the connection");
  const after = await state(server);
  assert.equal(after.malformed, before + 8);
  assert.equal(after.held["61"], undefined, "the hold with a word too many held nothing");
  await stillRunning();
});

test("an oversized message closes that connection alone", async () => {
  const { closed } = await exchange(["hello", "down 1 2" + " ".repeat(5000)]);
  assert.equal(closed, 1009, "closed as too big");
  assert.equal(await page.evaluate(() => window.live.connected), true, "the panel's page is still connected");
  await stillRunning();
});

test("a click flood is bounded, reported and never stalls the panel", async () => {
  const before = (await state(server)).dropped_inputs;
  const flood = Array.from({ length: 4000 }, (_, i) => (i % 2 ? "up" : "down 900 300"));
  const { closed } = await exchange(["hello", ...flood]);
  assert.equal(closed, null, "the flood was read to its end");
  const after = await state(server);
  assert.ok(after.dropped_inputs > before, "some of the flood was dropped");
  await page.waitForFunction(() => window.live.log.some((l) => /server: \d+ pointer events dropped/.test(l)));
  await stillRunning();
});

test("a client that vanishes mid-message changes nothing", async () => {
  const before = await state(server);
  // A WebSocket handshake, then the first bytes of a masked text frame that
  // announces 120 bytes, and the connection dropped.
  const key = Buffer.from("0123456789abcdef").toString("base64");
  const handshake = `GET /live HTTP/1.1\r\nHost: 127.0.0.1:${server.port}\r\nUpgrade: websocket\r\n` +
    `Connection: Upgrade\r\nSec-WebSocket-Key: ${key}\r\nSec-WebSocket-Version: 13\r\n\r\n`;
  const frame = Buffer.concat([Buffer.from([0x81, 0x80 | 120, 1, 2, 3, 4]), Buffer.from("down 900 ")]);
  // Dropped once the half frame is on its way: the server reads it, or the
  // end of the connection behind it, in that order.
  await new Promise((resolve, reject) => {
    const socket = net.connect(server.port, "127.0.0.1", () => socket.write(handshake));
    socket.once("data", () => socket.write(frame, () => {
      socket.destroy();
      resolve();
    }));
    socket.on("error", reject);
  });
  await stillRunning();
  const after = await until("the dropped client gone", async () => {
    const s = await state(server);
    return s.clients === 1 ? s : null;
  });
  assert.equal(after.tokens["392"], before.tokens["392"], "the throttle did not move");
});

test("pages at ever more sizes are bounded: each view has a renderer", async () => {
  // Opened one after another, all held open until every one has answered.
  const answers = await hellos(page, Array.from({ length: 18 },
    (_, i) => (i < 17 ? `hello gauge Kesk_Ravik_rpm_100 ${100 + i}x100` : "hello")));
  // Sixteen gauge views, then no more; the panel's own page is not one of
  // them, and a new page of it is served beside them (the seventeenth hello).
  assert.equal(answers.filter((a) => a === "hello").length, 17, answers.join("; "));
  assert.equal(answers[17], "hello", "the whole panel's page beside sixteen gauge views");
  assert.equal(answers.filter((a) => /16 gauge views at once/.test(a)).length, 1);
  await stillRunning();
});

test("a page of another origin cannot open the panel's WebSocket", async () => {
  for (const [origin, host] of [["http://evil.example", `127.0.0.1:${server.port}`],
                                 [`http://evil.example:${server.port}`, `evil.example:${server.port}`],
                                 ["null", `127.0.0.1:${server.port}`]]) {
    const answer = await rawExchange(server.port,
      `GET /live HTTP/1.1\r\nHost: ${host}\r\nOrigin: ${origin}\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n` +
      `Sec-WebSocket-Key: ${Buffer.from("0123456789abcdef").toString("base64")}\r\nSec-WebSocket-Version: 13\r\n\r\n`);
    assert.match(answer, /^HTTP\/1\.1 403/, `origin ${origin} host ${host}: ${answer.split("\r\n")[0]}`);
  }
  assert.ok((await state(server)).refused >= 3);
  await stillRunning();
});

test("no path leaves the server's pages and sounds", async () => {
  const paths = ["/sound/../panel/panel.cfg", "/sound/..%2fpanel%2fpanel.cfg", "/../../../../etc/passwd",
    "/sound/%2e%2e/%2e%2e/etc/passwd", "/gauge/..%2f..%2fetc", "/live.js/../../etc/passwd", "//etc/passwd",
    "/sound/Kesk_Ravik_sw1.wav/..", "/sound/.hidden.wav", "/panel.cfg", "/CMakeLists.txt",
    "/sound/C:\\Windows\\win.ini", "/sound/..\\..\\panel\\panel.cfg"];
  for (const path of paths) {
    const answer = await rawExchange(server.port, `GET ${path} HTTP/1.1\r\nHost: 127.0.0.1:${server.port}\r\nConnection: close\r\n\r\n`);
    const status = answer.split("\r\n")[0];
    assert.match(status, /^HTTP\/1\.1 (400|404)/, `${path}: ${status}`);
    assert.doesNotMatch(answer, /root:|\[Window|cmake_minimum/, `${path} gave a file away`);
  }
  // Another site may link to the panel, but not load its state, pictures or
  // sounds into its own page.
  const crossSite = (path, mode) => rawExchange(server.port, `GET ${path} HTTP/1.1\r\nHost: 127.0.0.1:${server.port}\r\n` +
    `Sec-Fetch-Site: cross-site\r\nSec-Fetch-Mode: ${mode}\r\nConnection: close\r\n\r\n`);
  for (const path of ["/state", "/picture.png", "/sound/Kesk_Ravik_sw1.wav", "/live.js"])
    assert.match((await crossSite(path, "no-cors")).split("\r\n")[0], /^HTTP\/1\.1 403/, `${path} loaded by another site`);
  assert.match((await crossSite("/", "navigate")).split("\r\n")[0], /^HTTP\/1\.1 200/, "a link from another site");
  // A host name not its own (a rebound name) is refused too.
  const rebound = await rawExchange(server.port, "GET /state HTTP/1.1\r\nHost: evil.example\r\nConnection: close\r\n\r\n");
  assert.match(rebound.split("\r\n")[0], /^HTTP\/1\.1 421/);
  // A request with a body over the bound is cut off.
  const big = await rawExchange(server.port, `POST / HTTP/1.1\r\nHost: 127.0.0.1:${server.port}\r\nContent-Length: 100000\r\n\r\n` + "x".repeat(100000));
  assert.doesNotMatch(big, /^HTTP\/1\.1 200/);
  await stillRunning();
});
