// A client that does its worst within the protocol, and the server's limits
// that hold it: messages it never reads, views past the pixels the server
// keeps, pictures asked at ever other sizes, connections past the file
// descriptors, and a request without the headers a page always sends. Each
// time the panel's own page keeps getting its updates.
import { test, before, after, afterEach } from "node:test";
import assert from "node:assert/strict";
import net from "node:net";
import { mkdtemp, rm } from "node:fs/promises";
import { readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { startSession, startServer, until, state, rawExchange, restoreSession, target, hostPath, hellos, pairingCookie }
  from "./live_server.js";
import { connect, textFrame, sendAll } from "./raw_websocket.js";

// The server's limits, as its README states them.
const kQueuedMiB = 16;
const kViewPixels = 4 * 1024 * 1024;
const kWaitingPictures = 16;

let session, server, page;

before(async () => {
  session = await startSession();
  ({ server, page } = session);
});

after(() => session?.close());

afterEach(() => restoreSession(server, page));

// The panel's page goes on getting the panel's updates (its state comes
// every six).
async function pageKeepsUpdating(p = page, count = 12) {
  const first = await p.evaluate(() => window.live.state.update);
  await p.waitForFunction(([first, count]) => window.live.connected && window.live.state.update >= first + count,
    [first, count]);
}

async function onlyThePage(s = server) {
  await until("the misbehaving client gone", async () => (await state(s)).clients === 1);
}

test(`a client that never reads is let go past ${kQueuedMiB} MiB of text, and the page runs on`, async () => {
  // Each hello is answered with the greeting and the state: some kilobytes
  // for eleven bytes. Read by nobody, they would pile up for ever.
  const bad = await connect(server.port, { read: false });
  const flood = sendAll(bad, Array.from({ length: 15000 }, () => textFrame("hello")));
  await pageKeepsUpdating();
  await onlyThePage();
  bad.socket.destroy();
  await flood;
  const pattern = new RegExp(`server: client \\d+ left more than ${kQueuedMiB} MiB of messages unread and was let go`);
  await page.waitForFunction((source) => window.live.log.some((l) => new RegExp(source).test(l)), pattern.source);
  await pageKeepsUpdating();
});

test(`the gauge views together hold at most ${kViewPixels} pixels; the panel's page is always served`, async () => {
  const answers = await hellos(page, ["hello gauge Kesk_Ravik_rpm_100 2048x2048", "hello gauge Kesk_Ravik_rpm_100 1x1",
    "hello gauge Kesk_Ravik_rpm_100 2048x2048", "hello"]);
  assert.equal(answers[0], "hello", "one view of the whole budget");
  assert.match(answers[1], new RegExp(`would hold ${kViewPixels + 1} pixels, more than ${kViewPixels}`));
  assert.equal(answers[2], "hello", "a page of a view already held");
  assert.equal(answers[3], "hello", "the whole panel's page beside them");
  await onlyThePage();
  // Too large alone: refused before any page is sent or anything drawn.
  for (const path of ["/gauge/Kesk_Ravik_rpm_100?size=4096x4096",
                      "/picture.png?gauge=Kesk_Ravik_rpm_100&size=2049x2048"]) {
    const answer = await rawExchange(server.port,
      `GET ${path} HTTP/1.1\r\nHost: 127.0.0.1:${server.port}\r\nConnection: close\r\n\r\n`);
    assert.match(answer, /^HTTP\/1\.1 413/, path);
    assert.match(answer, new RegExp(`more than the ${kViewPixels} pixels the gauge views may hold together`), path);
  }
  await pageKeepsUpdating();
});

async function pictureAt(size) {
  const response = await fetch(`${server.url}/picture.png?gauge=Kesk_Ravik_rpm_100&size=${size}`);
  await response.arrayBuffer();
  return { status: response.status, update: response.headers.get("X-Panel-Update") };
}

test("pictures at ever other sizes are drawn one an update, and a queue of them is bounded", async () => {
  // About the largest a picture may be, at four sizes at once: each is
  // drawn from nothing, and each after an update of its own.
  const [large] = await Promise.all([
    Promise.all(["2048x2048", "2047x2048", "2048x2047", "2047x2047"].map(pictureAt)),
    pageKeepsUpdating(),
  ]);
  assert.deepEqual(large.map((p) => p.status), [200, 200, 200, 200]);
  assert.equal(new Set(large.map((p) => p.update)).size, 4, `updates ${large.map((p) => p.update)}`);
  // Asked all at once, more than wait their turn are refused.
  const many = await Promise.all(Array.from({ length: 40 }, (_, i) => fetch(
    `${server.url}/picture.png?gauge=Kesk_Ravik_rpm_100&size=${100 + i}x100`).then(async (r) => ({
    status: r.status, update: r.headers.get("X-Panel-Update"), body: await r.text() }))));
  const refused = many.filter((r) => r.status === 503);
  const drawn = many.filter((r) => r.status === 200);
  assert.ok(refused.length > 0 && drawn.length + refused.length === 40, many.map((r) => r.status).join(" "));
  assert.match(refused[0].body, new RegExp(`already ${kWaitingPictures} pictures wait to be drawn`));
  assert.equal(new Set(drawn.map((r) => r.update)).size, drawn.length, "one picture an update");
  await pageKeepsUpdating();
});

test("an upgrade without an Origin, and a request with two Host headers, are refused", async () => {
  const host = `127.0.0.1:${server.port}`;
  const noOrigin = await connect(server.port, { headers: { Origin: null } });
  assert.match(noOrigin.status, /^HTTP\/1\.1 403/);
  noOrigin.socket.destroy();
  const twoHosts = await connect(server.port, { headers: { Host: [host, host] } });
  assert.match(twoHosts.status, /^HTTP\/1\.1 400/);
  twoHosts.socket.destroy();
  const plain = await rawExchange(server.port, `GET /state HTTP/1.1\r\nHost: ${host}\r\nHost: evil.example\r\n` +
    "Connection: close\r\n\r\n");
  assert.match(plain, /^HTTP\/1\.1 400/);
  assert.match(plain, /more than one Host header/);
  await pageKeepsUpdating();
});

// The CPU seconds a process has used (user and system).
function cpuSeconds(pid) {
  const fields = readFileSync(`/proc/${pid}/stat`, "utf8").split(") ")[1].split(" ");
  return (Number(fields[11]) + Number(fields[12])) / 100;
}

test("out of file descriptors the server waits, closes idle connections, and accepts again",
  { skip: target !== "native" && "a file descriptor limit is set on the native program" }, async () => {
    const limited = await startSession([], { nofile: 64 });
    const hogs = [];
    try {
      // Connections that send nothing, more than the server has descriptors.
      for (let i = 0; i < 200; ++i) {
        const socket = net.connect(limited.server.port, "127.0.0.1");
        socket.on("error", () => {});
        socket.closedByServer = false;
        socket.on("end", () => (socket.closedByServer = true));
        hogs.push(socket);
      }
      await until("the server out of descriptors", async () => /cannot accept a connection/.test(limited.server.output()));
      // While saturated it sleeps between tries: over three seconds' worth
      // of updates it uses far less than the one core a busy loop takes.
      const cpu = cpuSeconds(limited.server.pid), start = Date.now();
      await pageKeepsUpdating(limited.page, 54);
      const used = cpuSeconds(limited.server.pid) - cpu, elapsed = (Date.now() - start) / 1000;
      assert.ok(used < 0.5 * elapsed, `${used} s of CPU in ${elapsed} s`);
      assert.ok(hogs.some((s) => s.closedByServer), "idle connections were closed to make room");
      for (const socket of hogs) socket.destroy();
      await until("the state answered again", async () => {
        try {
          return (await fetch(limited.server.url + "/state")).status === 200;
        } catch {
          return false;
        }
      });
    } finally {
      for (const socket of hogs) socket.destroy();
      await limited.close();
    }
  });

test("the server answers at the address it prints, a v4-mapped loopback as the loopback", async () => {
  for (const address of ["127.0.0.2", "::ffff:127.0.0.1"]) {
    const own = await startServer(["--listen", address], { pairing: true });
    try {
      assert.doesNotMatch(own.output(), /warning/, address);
      const response = await fetch(own.url + "/state", { headers: { cookie: await pairingCookie(own) } });
      assert.equal(response.status, 200, `${address}: ${own.url}`);
      if (address === "127.0.0.2") {
        const socket = net.connect(own.port, address);
        const other = await new Promise((resolve, reject) => {
          let answer = "";
          socket.on("connect", () => socket.write(`GET /state HTTP/1.1\r\nHost: 127.0.0.3:${own.port}\r\n` +
            "Connection: close\r\n\r\n"));
          socket.on("data", (data) => (answer += data.toString("latin1")));
          socket.on("close", () => resolve(answer));
          socket.on("error", reject);
        });
        assert.match(other, /^HTTP\/1\.1 421/, "another loopback address's name");
      }
    } finally {
      await own.stop();
    }
  }
});

test("a record that cannot be written at the end is said, and the exit status says so", async () => {
  const folder = await mkdtemp(join(tmpdir(), "live-record-"));
  const own = await startServer(["--record", hostPath(join(folder, "session.scn"))]);
  try {
    await rm(folder, { recursive: true, force: true });
    // Saved from a page, as its button saves.
    const client = await connect(own.port);
    await sendAll(client, [textFrame("hello"), textFrame("save")]);
    await until("the failure said", async () => /cannot write the record .*session\.scn/.test(own.output()));
    client.socket.destroy();
  } finally {
    await own.stop();
  }
  // Under Wine the signal ends the program without its own end.
  if (target === "native") assert.equal(own.exitCode, 1, own.output());
});
