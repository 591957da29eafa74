// A WebSocket client of raw bytes, for the clients a browser never is: one
// that sends and never reads, one that leaves out a header or repeats one.
// Text frames go out masked, as a client's must; what comes back is parsed
// only as far as a test asks (the frames' kinds and their text).
import net from "node:net";
import { randomBytes } from "node:crypto";

// The upgrade request for /live, with `headers` (name: value; a value of
// null leaves that header out, an array repeats it).
export function upgradeRequest(port, headers = {}) {
  const all = {
    Host: `127.0.0.1:${port}`,
    Origin: `http://127.0.0.1:${port}`,
    Upgrade: "websocket",
    Connection: "Upgrade",
    "Sec-WebSocket-Key": randomBytes(16).toString("base64"),
    "Sec-WebSocket-Version": "13",
    ...headers,
  };
  let text = "GET /live HTTP/1.1\r\n";
  for (const [name, value] of Object.entries(all)) {
    if (value === null) continue;
    for (const one of Array.isArray(value) ? value : [value]) text += `${name}: ${one}\r\n`;
  }
  return text + "\r\n";
}

// One masked text frame.
export function textFrame(text) {
  const payload = Buffer.from(text);
  const mask = randomBytes(4);
  let head;
  if (payload.length < 126) head = Buffer.from([0x81, 0x80 | payload.length]);
  else head = Buffer.from([0x81, 0x80 | 126, payload.length >> 8, payload.length & 0xff]);
  const masked = Buffer.alloc(payload.length);
  for (let i = 0; i < payload.length; ++i) masked[i] = payload[i] ^ mask[i % 4];
  return Buffer.concat([head, mask, masked]);
}

// Connects and upgrades; resolves with the socket and the status line of the
// answer once the server has answered the upgrade. With `read: false` the
// socket is paused from then on: the client reads nothing more, and the
// server's messages pile up on its side.
export function connect(port, { headers = {}, read = true } = {}) {
  return new Promise((resolve, reject) => {
    const socket = net.connect(port, "127.0.0.1", () => socket.write(upgradeRequest(port, headers)));
    let answer = Buffer.alloc(0);
    const onData = (data) => {
      answer = Buffer.concat([answer, data]);
      const end = answer.indexOf("\r\n\r\n");
      if (end < 0) return;
      socket.off("data", onData);
      const head = answer.subarray(0, end).toString("latin1");
      const client = { socket, status: head.split("\r\n")[0], head, rest: answer.subarray(end + 4), closed: false };
      socket.on("close", () => (client.closed = true));
      if (!read) socket.pause();
      resolve(client);
    };
    socket.on("data", onData);
    socket.on("error", (error) => {
      if (!socket.readyState || socket.readyState === "opening") reject(error);
    });
  });
}

// Writes `frames` as fast as the socket takes them; resolves with how many
// went out before the server closed the connection (all of them if it never
// did).
export function sendAll(client, frames) {
  return new Promise((resolve) => {
    let sent = 0;
    const next = () => {
      while (sent < frames.length && !client.closed && !client.socket.destroyed) {
        const more = client.socket.write(frames[sent++]);
        if (!more) return client.socket.once("drain", next);
      }
      resolve(sent);
    };
    client.socket.once("close", () => resolve(sent));
    next();
  });
}
