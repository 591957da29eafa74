// The help a new pilot opens: every control of the shipped panel named
// with what it does, in a column beside the picture (never over it); the
// tooltips saying what a click or a hold does in the area under the
// pointer; the first visit's hint, remembered once the help has been seen.
import { test, before, after, afterEach } from "node:test";
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import { join } from "node:path";
import { startSession, pagePoint, restoreSession, sourceDir, kWindow } from "./live_server.js";

let session, server, page;

before(async () => {
  session = await startSession();
  ({ server, page } = session);
});

after(() => session?.close());

afterEach(async () => {
  await page.evaluate(() => window.live.showHelp(false));
  await restoreSession(server, page);
});

// The words a pilot looks for, by module: one each, and the two pressure
// gauges, the two tanks and the two cranks each told apart.
const kNames = {
  Kesk_Ravik_spd_100: /airspeed/i,
  Kesk_Ravik_alt_100: /altimeter/i,
  Kesk_Ravik_clk_100: /clock/i,
  Zo_Compass: /compass/i,
  Kesk_Ravik_rpm_100: /tachometer/i,
  Kesk_Ravik_oilpress_100: /oil pressure/i,
  Kesk_Ravik_fuelpre_100: /fuel pressure/i,
  Kesk_Ravik_cw_100: /coolant/i,
  Kesk_Ravik_fuelanl_100: /left tank/i,
  Kesk_Ravik_fuelanr_100: /right tank/i,
  Kesk_Ravik_fs_100: /fuel cock/i,
  Kesk_Ravik_ts_100: /tank selector/i,
  Kesk_Ravik_magsw_100: /magneto switch/i,
  Kesk_Ravik_stupmag_100: /left crank/i,
  Kesk_stupmag_velt_100: /right crank/i,
  Kesk_Ravik_thr_100: /throttle/i,
  Kesk_Ravik_Mix_100: /mixture/i,
};

// The modules the shipped panel file lists, read from the file itself.
async function panelModules() {
  const text = await readFile(join(sourceDir, "panel", "panel.cfg"), "utf8");
  return [...new Set([...text.matchAll(/^gauge\d+=([^!]+)!/gm)].map((m) => m[1].trim()))];
}

async function helpItems() {
  return page.evaluate(() => Object.fromEntries([...document.querySelectorAll("#help li.help-control")].map((li) => [
    li.dataset.module, { name: li.querySelector(".help-name").textContent, text: li.textContent },
  ])));
}

async function boxOf(selector) {
  return page.locator(selector).boundingBox();
}

test("the help names every control of the shipped panel, beside the picture", async () => {
  const modules = await panelModules();
  assert.deepEqual([...modules].sort(), Object.keys(kNames).sort(), "the panel file's modules");
  await page.keyboard.press("?");
  await page.locator("#help").waitFor({ state: "visible" });
  await page.waitForFunction(() => window.live.laidOut && document.getElementById("view").getBoundingClientRect().right <=
    document.getElementById("help").getBoundingClientRect().left);
  const items = await helpItems();
  for (const module of modules) {
    assert.ok(items[module], `the help has no entry for ${module}`);
    assert.match(items[module].name, kNames[module], `${module} is named "${items[module].name}"`);
  }
  const names = Object.values(items).map((i) => i.name);
  assert.equal(new Set(names).size, names.length, `two controls share a name: ${names.join(", ")}`);
  // The picture keeps its shape in the room left of the column, whole.
  const picture = await boxOf("#view"), column = await boxOf("#help");
  assert.ok(picture.x >= 0 && picture.x + picture.width <= column.x, "the picture lies left of the help");
  assert.ok(Math.abs(picture.width / picture.height - 1024 / 768) < 0.01, "the picture keeps its shape");
  const keys = await page.locator("#help table.help-keys").textContent();
  for (const what of [/magneto/i, /crank/i, /throttle/i, /mixture/i, /night/i, /pause/i])
    assert.match(keys, what, "the keyboard's table");
  // Shut again, the picture fills the window as before.
  await page.keyboard.press("h");
  await page.locator("#help").waitFor({ state: "hidden" });
  await page.waitForFunction((w) => document.getElementById("view").getBoundingClientRect().width === w, kWindow.width);
});

test("the help tells the two cranks apart, says they are held, and tells the fuel cock from the tank selector", async () => {
  await page.evaluate(() => window.live.showHelp(true));
  const items = await helpItems();
  const left = items.Kesk_Ravik_stupmag_100.text, right = items.Kesk_stupmag_velt_100.text;
  for (const crank of [left, right]) {
    assert.match(crank, /hold/i);
    assert.match(crank, /four turns/i, "the turns that only wind the crank");
  }
  assert.match(left, /spark/i, "the left crank sparks the starting magneto");
  assert.doesNotMatch(items.Kesk_Ravik_stupmag_100.name, /magneto crank/i);
  assert.match(items.Kesk_stupmag_velt_100.name, /magneto crank/i);
  const cock = items.Kesk_Ravik_fs_100.text, selector = items.Kesk_Ravik_ts_100.text;
  assert.match(cock, /on\/off/i);
  assert.match(cock, /closed/i);
  assert.match(cock, /\(L\).*\(R\)|L\b.*\bR\b/, "L and R as the cock's positions");
  assert.match(cock, /tank selector/i, "the cock says where the tank is chosen");
  assert.match(selector, /left tank/i);
  assert.match(selector, /right tank/i);
});

// The tooltip over a point of a gauge, once the hover's answer is the one
// for that gauge and area.
async function tooltipAt(module, x, y, row) {
  const at = await pagePoint(page, module, x, y);
  await page.mouse.move(at.x, at.y);
  await page.waitForFunction(([module, row]) => window.live.hover && window.live.hover.module === module &&
    window.live.hover.row === row, [module, row]);
  return page.locator("#view").getAttribute("title");
}

test("a tooltip says what a click or a hold does in the area under the pointer", async () => {
  const cases = [
    ["Kesk_Ravik_magsw_100", 70, 150, 1, /^Magneto switch: left of the key: turns it anticlockwise, one position a click/],
    ["Kesk_Ravik_magsw_100", 250, 150, 0, /^Magneto switch: right of the key: turns it clockwise/],
    ["Kesk_Ravik_thr_100", 50, 10, 0, /^Throttle lever: upper half: opens the throttle.*hold to repeat/],
    ["Kesk_Ravik_Mix_100", 50, 90, 1, /^Mixture lever: lower half: leans the mixture/],
    ["Kesk_Ravik_stupmag_100", 200, 200, 0, /^Starter crank handle \(left crank\): the crank: hold to turn it/],
    ["Kesk_stupmag_velt_100", 200, 200, 0, /^Starter magneto crank \(right crank\): the crank: hold to turn it/],
    ["Kesk_Ravik_fs_100", 230, 90, 0, /^Fuel cock \(on\/off\): right of the lever: turns the lever one position clockwise/],
    ["Kesk_Ravik_ts_100", 150, 90, 1, /^Tank selector: left of the handle: turns the handle to the left tank/],
    ["Kesk_Ravik_alt_100", 300, 200, 2, /^Altimeter: right half of the dial: raises the reference needle by 50 m/],
    // No click areas: what the gauge shows, each pressure gauge its own.
    ["Kesk_Ravik_oilpress_100", 100, 100, -1, /^Oil pressure gauge: oil pressure in kg\/cm/],
    ["Kesk_Ravik_fuelpre_100", 100, 100, -1, /^Fuel pressure gauge: fuel pressure in kg\/cm/],
    ["Kesk_Ravik_cw_100", 100, 100, -1, /^Coolant thermometer: .*°C/],
    ["Zo_Compass", 170, 140, -1, /^Compass: the heading in degrees/],
  ];
  for (const [module, x, y, row, expected] of cases)
    assert.match(await tooltipAt(module, x, y, row), expected, `${module} at (${x}, ${y})`);
});

test("a first visit shows the hint until the help has been opened", async () => {
  const hint = page.locator("#help-hint");
  await page.evaluate(() => localStorage.removeItem("livePanel.helpSeen"));
  await page.reload();
  await page.waitForFunction(() => window.live && window.live.frames > 0);
  assert.equal(await hint.isVisible(), true, "the hint on a first visit");
  assert.match(await hint.textContent(), /\?/);
  // It is part of the controls' button, off the picture's pixels when the
  // button is hidden for a picture of the panel.
  assert.equal(await page.evaluate(() => document.getElementById("menu").contains(document.getElementById("help-hint"))), true);
  await hint.click();
  await page.locator("#help").waitFor({ state: "visible" });
  assert.equal(await hint.isVisible(), false);
  await page.evaluate(() => window.live.showHelp(false));
  await page.reload();
  await page.waitForFunction(() => window.live && window.live.frames > 0);
  assert.equal(await hint.isVisible(), false, "the hint once the help has been seen");
});
