// The side panel's values in the units the panel's instruments show: the
// sliders and their readouts in km/h, m, litres and kg/cm², a value set by
// hand reaching the simulator in its own unit (knots, feet, US gallons, the
// pressure gauges' units).
import { test, before, after, afterEach } from "node:test";
import assert from "node:assert/strict";
import { startSession, until, state, restoreSession } from "./live_server.js";

let session, server, page;

before(async () => {
  session = await startSession();
  ({ server, page } = session);
  await page.click("#menu");
});

after(() => session?.close());

afterEach(async () => {
  await restoreSession(server, page);
  await page.click("#menu");
});

const kLitresPerGallon = 3.785411784;  // the US gallon, exactly
const kFeetPerMetre = 1 / 0.3048;      // the international foot, exactly

async function label(token) {
  return page.locator(`input[type=range][data-token="${token}"]`).locator("xpath=..").locator("label").textContent();
}

test("each slider names the panel's unit and reads in it", async () => {
  const units = { 61: "km/h", 74: "(m)", 303: "litres", 304: "litres", 418: "kg/cm²", 425: "kg/cm²" };
  for (const [token, unit] of Object.entries(units)) assert.ok((await label(token)).includes(unit), `token ${token}: ${await label(token)}`);
  for (const token of [61, 74, 303, 304, 418, 425])
    assert.doesNotMatch(await label(token), /\((kt|ft|US gal|gauge units)\)/);
  // The scene's 40 US gallons a tank, as litres.
  const s = await state(server);
  assert.equal(s.tokens["304"], 40);
  await page.waitForFunction((expected) => {
    const value = document.querySelector('input[type=range][data-token="304"]').parentElement.querySelector(".value");
    return value && value.textContent.trim() === expected;
  }, (40 * kLitresPerGallon).toFixed(1));
});

test("a value set by hand in the panel's unit reaches the simulator in its own", async () => {
  const cases = [
    // token, the slider's value, the simulator's value it stands for, the tolerance
    [304, "150", 150 / kLitresPerGallon, 1e-4],
    [74, "1000", 1000 * kFeetPerMetre, 1e-4],
    [61, "185", 185 / 1.852, 1e-5],
    // The oil gauge's 2048 units a kg/cm²; the fuel gauge's 2048 a tenth of one.
    [418, "3", 6144, 1e-3],
    [425, "0.25", 5120, 1e-3],
  ];
  for (const [token, value, expected, tolerance] of cases) {
    await page.locator(`input[type=range][data-token="${token}"]`).fill(value);
    const s = await until(`token ${token} held at ${expected}`, async () => {
      const now = await state(server);
      return Math.abs(now.held[token] - expected) < tolerance && Math.abs(now.tokens[token] - expected) < tolerance
        ? now : null;
    });
    assert.equal(s.held[token], s.tokens[token], `token ${token}`);
  }
});
