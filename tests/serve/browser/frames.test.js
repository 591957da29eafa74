// The frames a page draws: after its first full frame each change comes as
// the difference from what the page shows, applied to the page's own copy
// of the picture. Many creeping updates later the canvas is still the
// renderer's picture; a full frame sent in the middle of them (the page's
// hello again) is taken whole, and the differences after it build on it.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startSession, state, until, pausedPictureOff } from "./live_server.js";

let session, server, page;

before(async () => {
  session = await startSession();
  ({ server, page } = session);
});

after(() => session?.close());

// The engine speed and the airspeed held by hand, stepped a little at a
// time: each step creeps two needles, and each is waited for in a
// difference the page has applied.
async function creep(from, steps) {
  for (let i = from; i < from + steps; ++i) {
    const seen = await page.evaluate(() => window.live.differences);
    await page.evaluate((i) => {
      window.live.send("hold 390 " + (600 + ((i * 5) % 1200)));
      window.live.send("hold 61 " + (i % 150));
    }, i);
    await page.waitForFunction((seen) => window.live.differences > seen, seen);
  }
}

async function matchesRenderer(what) {
  const result = await pausedPictureOff(server, page);
  assert.equal(result.off, 0, `${what}: ${result.off} pixels beyond the tolerance (largest ${result.largest}` +
    `${result.why ? "; " + result.why : ""})`);
}

test("a long creep of differences, a full frame among them, and the page is the renderer's picture", async () => {
  const first = await page.evaluate(() => [window.live.frames, window.live.differences]);
  assert.equal(first[0] - first[1], 1, "the page's first frame is its one full frame");
  await creep(0, 150);
  await matchesRenderer("after 150 creeping updates");
  // A full frame: the page says hello again, and is sent the picture whole.
  const frames = await page.evaluate(() => [window.live.frames, window.live.differences]);
  await page.evaluate(() => window.live.send("hello"));
  await page.waitForFunction(([frames, differences]) =>
    window.live.frames - window.live.differences > frames - differences, frames);
  await creep(150, 100);
  await matchesRenderer("after the full frame and 100 more");
  const seen = await page.evaluate(() => ({ errors: window.live.errors, differences: window.live.differences }));
  assert.deepEqual(seen.errors, []);
  assert.ok(seen.differences >= 250, `${seen.differences} differences applied`);
  for (const token of ["390", "61"]) await page.evaluate((t) => window.live.send("release " + t), token);
  await until("the values let go", async () => Object.keys((await state(server)).held).length === 0);
});
