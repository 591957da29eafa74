// The side panel's values in the units the panel's instruments show (km/h,
// m, litres, kg/cm2), where the simulator gives them in others (knots, feet,
// US gallons, the pressure gauges' units). A value set by hand goes to the
// server in the simulator's unit.
"use strict";

(function () {
  // Per token: the panel's unit, how many of them one of the simulator's
  // units is, the slider's step and the digits a readout shows.
  const kKnotKmh = 1.852;          // km/h in a knot
  const kFootM = 0.3048;           // m in a foot
  const kGallonLitres = 3.785412;  // litres in a US gallon, the fuel gauges' own factor
  const kPressureUnits = 2048;     // the pressure gauges' units in one mark of their dial
  const units = {
    61: { unit: "km/h", factor: kKnotKmh, step: 1, digits: 0 },
    74: { unit: "m", factor: kFootM, step: 10, digits: 0 },
    303: { unit: "litres", factor: kGallonLitres, step: 1, digits: 1 },
    304: { unit: "litres", factor: kGallonLitres, step: 1, digits: 1 },
    // The oil gauge's marks are kg/cm2; the fuel gauge's are tenths of one.
    418: { unit: "kg/cm\u00b2", factor: 1 / kPressureUnits, step: 0.05, digits: 2 },
    425: { unit: "kg/cm\u00b2", factor: 0.1 / kPressureUnits, step: 0.005, digits: 3 },
    392: { unit: "% open", factor: 100, step: 5, digits: 0 },
    393: { unit: "% rich", factor: 100, step: 5, digits: 0 },
  };

  // A number the server reads: plain decimal, at most six places.
  function decimal(value) {
    return String(Number(value.toFixed(6)));
  }

  function sliderUnit(slider) {
    const u = units[slider.token];
    if (!u) return null;
    // The label's own unit, in brackets, gives way to the panel's.
    const name = slider.label.replace(/\s*\([^)]*\)\s*$/, "");
    const snap = (v) => Number((Math.round(v / u.step) * u.step).toFixed(6));
    return {
      label: name + " (" + u.unit + ")",
      min: snap(slider.min * u.factor),
      max: Number((Math.floor((slider.max * u.factor) / u.step) * u.step).toFixed(6)),
      step: u.step,
      toSim: (v) => decimal(v / u.factor),
      fromSim: (v) => v * u.factor,
      text: (v) => v.toFixed(u.digits),
    };
  }

  window.live.sliderUnit = sliderUnit;
})();
