// The event log as a pilot reads it: the fuel cock's event of every update
// folded into one line with its count, the left crank's pair of events a
// step into two; the pilot's own click by the control's name, its key event
// by name and its sound by file; a filter by text and by kind; the raw log
// still there to download as text.
import { test, before, after, afterEach } from "node:test";
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import { startSession, until, clickGauge, pagePoint, caughtUp, updatesPass, restoreSession } from "./live_server.js";

let session, server, page;

before(async () => {
  session = await startSession();
  ({ server, page } = session);
});

after(() => session?.close());

afterEach(() => restoreSession(server, page));

async function entries(module) {
  return page.evaluate((module) => window.live.events.filter((e) => !module || e.module === module)
    .map((e) => ({ kind: e.kind, text: e.text, count: e.count, event: e.event, mine: e.mine })), module);
}

// How many raw lines hold `text`.
async function rawCount(text) {
  return page.evaluate((text) => window.live.rawLog().split("\n").filter((l) => l.includes(text)).length, text);
}

async function shownItems() {
  return page.evaluate(() => [...document.querySelectorAll("#event-list li")].map((li) => li.textContent));
}

test("the fuel cock's event of every update is one line with its count", async () => {
  // Two seconds of updates, each with the cock's event.
  await until("36 fuel events", async () => (await rawCount("Kesk_Ravik_fs_100 key 65957:0")) >= 36);
  await caughtUp(page);
  // The lines and the raw log at one moment: a line comes every update.
  const [cock, raw] = await page.evaluate(() => [
    window.live.events.filter((e) => e.module === "Kesk_Ravik_fs_100").map((e) => ({ text: e.text, count: e.count })),
    window.live.rawLog().split("\n").filter((l) => l.includes("Kesk_Ravik_fs_100 key 65957:0")).length,
  ]);
  assert.equal(cock.length, 1, `the fuel cock's lines: ${JSON.stringify(cock)}`);
  assert.equal(cock[0].text, "fuel cock: fuel left tank (value 0)");
  assert.equal(cock[0].count, raw, "every raw line counted");
  await page.click("#menu");
  await page.waitForFunction(() => [...document.querySelectorAll("#event-list li")].some((li) =>
    /^fuel cock: fuel left tank \(value 0\) × \d+ /.test(li.textContent)));
});

test("a click shows by the control's name, its key event by name and its sound by file", async () => {
  await clickGauge(page, "Kesk_Ravik_magsw_100", 250, 150);
  await until("the magneto's event and sound", async () => {
    const all = await entries();
    return all.some((e) => e.kind === "key" && e.event === 65635) && all.some((e) => e.kind === "sound" &&
      e.text === "sound Kesk_Ravik_sw1.wav");
  });
  const all = await entries();
  const click = all.findIndex((e) => e.kind === "click");
  assert.ok(click >= 0, "the click is in the log");
  assert.match(all[click].text, /^you pressed: Magneto switch, right of the key \(turns it clockwise/);
  const key = all.findIndex((e) => e.kind === "key" && e.event === 65635);
  assert.ok(key > click, "the key event after the click");
  assert.equal(all[key].text, "magnetos: magneto up (value 0)");
  assert.equal(all[key].mine, true, "the pilot's own");
  await page.click("#menu");
  await page.waitForFunction(() => document.querySelector("#event-list li.click") &&
    document.querySelector("#event-list li.mine").textContent.includes("magneto up"));
  // Back to off for the next test, the side panel shut off the switch.
  await page.click("#menu");
  await clickGauge(page, "Kesk_Ravik_magsw_100", 70, 150);
  await until("the magneto off", async () => (await rawCount("Kesk_Ravik_magsw_100 key 65634")) === 1);
});

test("the left crank's two events a step fold into two lines, counted as sent", async () => {
  const crank = await pagePoint(page, "Kesk_Ravik_stupmag_100", 200, 200);
  await page.mouse.move(crank.x, crank.y);
  await page.mouse.down();
  try {
    await until("the crank turning the engine over", async () =>
      (await rawCount("Kesk_Ravik_stupmag_100 key 65931:0")) >= 6);
  } finally {
    await page.mouse.up();
  }
  // The release applied, and a step sent before it logged.
  await updatesPass(server, 4);
  await caughtUp(page);
  const lines = (await entries("Kesk_Ravik_stupmag_100")).filter((e) => e.kind === "key");
  assert.deepEqual(lines.map((e) => e.text), ["left crank: crank spark (value 0)", "left crank: crank turns engine (value 0)"]);
  assert.equal(lines[0].count, await rawCount("Kesk_Ravik_stupmag_100 key 65932:0"));
  assert.equal(lines[1].count, await rawCount("Kesk_Ravik_stupmag_100 key 65931:0"));
  assert.ok(lines.every((e) => e.mine), "the pilot's cranking");
});

test("the filter keeps the lines holding its words, and the kinds ticked", async () => {
  await clickGauge(page, "Kesk_Ravik_magsw_100", 250, 150);
  await until("the magneto's event", async () => (await entries()).some((e) => e.kind === "key" && e.event === 65635));
  await page.click("#menu");
  await page.fill("#event-search", "magneto");
  await page.waitForFunction(() => {
    const items = [...document.querySelectorAll("#event-list li")];
    return items.length > 0 && items.every((li) => /magneto/i.test(li.textContent + li.title));
  });
  assert.ok((await shownItems()).some((t) => t.includes("magneto up")));
  await page.fill("#event-search", "");
  await page.uncheck('#events input[data-kind="key"]');
  await page.waitForFunction(() => document.querySelectorAll("#event-list li").length > 0 &&
    document.querySelectorAll("#event-list li.key").length === 0);
  await page.check('#events input[data-kind="key"]');
  await page.waitForFunction(() => document.querySelectorAll("#event-list li.key").length > 0);
  await page.click("#menu");
  await clickGauge(page, "Kesk_Ravik_magsw_100", 70, 150);
  await until("the magneto off", async () => (await rawCount("Kesk_Ravik_magsw_100 key 65634")) === 2);
});

test("the raw log downloads as text, every line as the server sent it", async () => {
  await page.click("#menu");
  const seen = await page.evaluate(() => window.live.log.slice());
  assert.ok(seen.some((l) => /^update \d+: Kesk_Ravik_fs_100 key 65957:0$/.test(l)));
  const [download] = await Promise.all([page.waitForEvent("download"), page.click("#event-download")]);
  const text = await readFile(await download.path(), "utf8");
  const lines = new Set(text.split("\n"));
  for (const line of seen) assert.ok(lines.has(line), `the download lacks "${line}"`);
});
