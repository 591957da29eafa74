// A home cockpit: host A, the simulator, runs the panel with the link module
// beside the seventeen gauges; host B, the live panel on a tablet, is fed by
// the module's lines through panel/feeds/link.cfg and sends back what its
// gauges send. B's tokens follow A's model, B's page shows B's picture, and
// a finger on B's throttle, magneto switch and crank moves A's model through
// the module's key events.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { until, state, pagePoint, pauseAndSettle, unpause, pictureOf, pixelsOff, canvasPixels } from "./live_server.js";
import { startHomeCockpit, tabletPage, simulatorPage, kLinkFields, kLinkModule } from "./home_cockpit.js";

// The line's numbers carry six digits after the point.
const kLineDigits = 1e-6;

let cockpit, a, b, pageA, pageB;

before(async () => {
  cockpit = await startHomeCockpit();
  ({ a, b } = cockpit);
  pageA = await simulatorPage(cockpit);
  pageB = await tabletPage(cockpit);
});

after(async () => {
  await cockpit?.close();
});

// The tokens of the module's line on which B differs from A (beyond the
// line's digits), with both values.
function differences(tokensA, tokensB) {
  const off = [];
  for (const token of Object.keys(kLinkFields)) {
    const [va, vb] = [tokensA[token], tokensB[token]];
    if (!(Math.abs(va - vb) <= kLineDigits)) off.push(`${kLinkFields[token]} (${token}): A ${va}, B ${vb}`);
  }
  return off;
}

// A's event log lines holding `text` (its page keeps the last 500).
function logOfA(text) {
  return pageA.evaluate((text) => window.live.log.filter((line) => line.includes(text)), text);
}

async function tap(module, x, y) {
  const at = await pagePoint(pageB, module, x, y);
  await pageB.touchscreen.tap(at.x, at.y);
}

test("B's tokens follow A's model, and B's page shows B's picture", async () => {
  // Values set on A the model would not reach on its own, fractions whose
  // last digits the line must carry.
  const held = { 61: 87.123456, 74: 4321.5, 83: 123.25, 390: 1234.5 };
  await pageA.evaluate((held) => {
    for (const [token, value] of Object.entries(held)) window.live.send(`hold ${token} ${value}`);
  }, held);
  await until("B's tokens at A's held values", async () => {
    const tokens = (await state(b)).tokens;
    return Object.entries(held).every(([token, value]) => Math.abs(tokens[token] - value) <= kLineDigits);
  });

  // A paused: its last line stays B's, and every field of it is A's.
  await pauseAndSettle(a, pageA);
  try {
    const tokensA = (await state(a)).tokens;
    let off;
    await until("every token of the line equal on A and B", async () => {
      off = differences(tokensA, (await state(b)).tokens);
      return off.length === 0;
    }).catch((error) => assert.fail(`${error.message}: ${off.join("; ")}`));
  } finally {
    await unpause(a, pageA);
  }

  // B's page: its canvas holds the renderer's picture of B, at the tablet's
  // size as everywhere.
  await pauseAndSettle(b, pageB);
  try {
    const result = pixelsOff(await canvasPixels(pageB), await pictureOf(b));
    assert.equal(result.off, 0, `${result.off} pixels off (largest difference ${result.largest})`);
  } finally {
    await unpause(b, pageB);
  }
  await pageA.evaluate((held) => {
    for (const token of Object.keys(held)) window.live.send(`release ${token}`);
  }, held);
});

test("a finger on B's throttle, magneto switch and crank moves A's model through the link's key events", async () => {
  const before = (await state(a)).tokens;

  // The throttle's upper area: a step open on A.
  await tap("Kesk_Ravik_thr_100", 30, 20);
  await until("A's throttle opened by B's", async () => (await state(a)).tokens["392"] > before["392"]);
  await until("the throttle's event in A's log", async () => (await logOfA(`${kLinkModule} key 65598:0`)).length > 0);

  // The magneto switch's right half: from off to M1 on A, and B shows A's.
  assert.equal(before["400"], 0);
  await tap("Kesk_Ravik_magsw_100", 250, 150);
  await until("A's magneto M1 on by B's switch", async () => (await state(a)).tokens["400"] === 1);
  await until("the magneto's event in A's log", async () => (await logOfA(`${kLinkModule} key 65635:0`)).length > 0);
  await until("B's magneto M1 as A's", async () => (await state(b)).tokens["400"] === 1);

  // The crank held: it turns a step each repeat until its starting phase
  // turns A's starter.
  const cdp = await pageB.context().newCDPSession(pageB);
  try {
    const crank = await pagePoint(pageB, "Kesk_Ravik_stupmag_100", 200, 200);
    await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x: crank.x, y: crank.y }] });
    await until("the crank's starting phase in A's log", async () =>
      (await logOfA(`${kLinkModule} key 65931:0`)).length > 0);
  } finally {
    await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
    await cdp.detach();
  }
});
