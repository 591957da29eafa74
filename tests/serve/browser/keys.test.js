// The keyboard flies the panel: the magneto stepped each way, the throttle
// and the mixture a step a tap, a crank turned while its key is held and
// let go on the key's release or when the page loses the keyboard, night
// and pause; keys typed into a text box stay in the box.
import { test, before, after, afterEach } from "node:test";
import assert from "node:assert/strict";
import { startSession, until, state, updatesPass, caughtUp, restoreSession, logLines } from "./live_server.js";

// A second of the panel's time: what has not happened after it does not.
const kQuietUpdates = 18;

let session, server, page;

before(async () => {
  session = await startSession();
  ({ server, page } = session);
});

after(() => session?.close());

afterEach(async () => {
  await page.evaluate(() => document.activeElement && document.activeElement.blur());
  await restoreSession(server, page);
});

async function tokenBecomes(token, check, what) {
  return until(what, async () => {
    const s = await state(server);
    return check(s.tokens[token]) ? s : null;
  });
}

const near = (expected) => (v) => Math.abs(v - expected) < 1e-9;

// The value once the press is let go of and the model has had its steps:
// the same a second later.
async function settledValue(token) {
  await caughtUp(page);
  const held = (await updatesPass(server, 2)).tokens[token];
  const later = (await updatesPass(server, kQuietUpdates)).tokens[token];
  assert.equal(later, held, `token ${token} went on from ${held} to ${later} after the key's release`);
  return later;
}

test("the arrows and brackets step the magneto switch each way", async () => {
  const magnetos = async (m1, m2, what) => until(what, async () => {
    const s = await state(server);
    return s.tokens["400"] === m1 && s.tokens["399"] === m2;
  });
  await magnetos(0, 0, "the magnetos off at the start");
  await page.keyboard.press("ArrowRight");
  await magnetos(1, 0, "M1 after one step clockwise");
  await page.keyboard.press("]");
  await magnetos(0, 1, "M2 after another");
  await page.keyboard.press("ArrowRight");
  await magnetos(1, 1, "both");
  await page.keyboard.press("ArrowLeft");
  await magnetos(0, 1, "M2 again after a step anticlockwise");
  await page.keyboard.press("[");
  await magnetos(1, 0, "M1");
  await page.keyboard.press("[");
  await magnetos(0, 0, "off");
  await updatesPass(server, kQuietUpdates);
  await caughtUp(page);
  const steps = (await logLines(page, "Kesk_Ravik_magsw_100 key")).map((l) => l.match(/key (\d+)/)[1]);
  assert.deepEqual(steps, ["65635", "65635", "65635", "65634", "65634", "65634"], "one event a key press");
});

test("a tap moves the throttle or the mixture one step", async () => {
  const throttle = (await state(server)).tokens["392"];
  await page.keyboard.press("ArrowUp");
  await tokenBecomes("392", near(throttle + 0.05), "the throttle a step open");
  assert.ok(near(throttle + 0.05)(await settledValue("392")), "one step for one tap");
  await page.keyboard.press("ArrowDown");
  await tokenBecomes("392", near(throttle), "the throttle closed again");
  const mixture = (await state(server)).tokens["393"];
  await page.keyboard.press("PageDown");
  await tokenBecomes("393", near(mixture - 0.05), "the mixture a step leaner");
  assert.ok(near(mixture - 0.05)(await settledValue("393")), "one step for one tap");
  await page.keyboard.press("PageUp");
  await tokenBecomes("393", near(mixture), "the mixture rich again");
});

test("a crank's key held turns the engine over, and its release stops the crank", async () => {
  const turned = () => logLines(page, "Kesk_Ravik_stupmag_100 key 65931");
  await page.keyboard.down("c");
  try {
    await until("the engine turned over by the left crank", async () => (await turned()).length >= 4);
    await tokenBecomes("390", (rpm) => rpm > 0, "the engine turning");
  } finally {
    await page.keyboard.up("c");
  }
  await updatesPass(server, 2);
  await caughtUp(page);
  const atRelease = (await turned()).length;
  await updatesPass(server, kQuietUpdates);
  await caughtUp(page);
  assert.equal((await turned()).length, atRelease, "no step of the crank after the key's release");
});

test("a held key is let go of when the page loses the keyboard", async () => {
  const start = (await state(server)).tokens["392"];
  await page.keyboard.down("ArrowUp");
  try {
    await tokenBecomes("392", (v) => v >= start + 0.15, "the throttle opening while the key is held");
    await page.evaluate(() => window.dispatchEvent(new Event("blur")));
    const stopped = await settledValue("392");
    assert.ok(stopped < 1, `the throttle ran on to ${stopped} after the blur`);
  } finally {
    await page.keyboard.up("ArrowUp");
  }
  await page.keyboard.down("ArrowDown");
  await tokenBecomes("392", (v) => v === 0, "the throttle closed");
  await page.keyboard.up("ArrowDown");
});

test("N and P switch night and pause", async () => {
  await page.keyboard.press("n");
  await until("night", async () => (await state(server)).night);
  await page.keyboard.press("n");
  await until("day", async () => !(await state(server)).night);
  await page.keyboard.press("p");
  await until("paused", async () => (await state(server)).paused);
  await page.keyboard.press("p");
  await until("running", async () => !(await state(server)).paused);
});

test("keys typed into a text box stay in the box", async () => {
  await page.click("#menu");
  await page.focus("#event-search");
  const throttle = (await state(server)).tokens["392"];
  await page.keyboard.type("np");
  await page.keyboard.press("ArrowUp");
  await page.keyboard.press("ArrowRight");
  assert.equal(await page.inputValue("#event-search"), "np");
  const later = await updatesPass(server, kQuietUpdates);
  assert.equal(later.night, false, "no night");
  assert.equal(later.paused, false, "no pause");
  assert.equal(later.tokens["392"], throttle, "no throttle step");
  assert.equal(later.tokens["400"], 0, "no magneto step");
  await page.fill("#event-search", "");
});
