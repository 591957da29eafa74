// What each gauge of the panel is and what its click areas do, in the
// pilot's words: the help, the tooltips, the event log and the keyboard
// read it. A gauge's areas are its mouse table's child rows, in table order
// (the row a hover answer names), each with its box in the gauge's
// background pixels, what a click does there and whether holding the
// button repeats it. `place` says where the shipped panel puts the gauge.
"use strict";

(function () {
  const controls = {
    Kesk_Ravik_spd_100: {
      name: "Airspeed indicator", section: "flight",
      place: "top row, far left",
      shows: "indicated airspeed in km/h, with two marks on the rim that you set",
      areas: [
        { box: [19, 182, 173, 175], where: "lower left quarter", does: "moves the high mark down, 1 km/h a click", repeats: true },
        { box: [19, 18, 173, 175], where: "upper left quarter", does: "moves the low mark down, 1 km/h a click", repeats: true },
        { box: [193, 18, 173, 175], where: "upper right quarter", does: "moves the low mark up, 1 km/h a click (it stops short of the high mark)", repeats: true },
        { box: [193, 193, 173, 175], where: "lower right quarter", does: "moves the high mark up, 1 km/h a click", repeats: true },
      ],
    },
    Kesk_Ravik_alt_100: {
      name: "Altimeter", section: "flight",
      place: "top row, second from the left",
      shows: "altitude in metres (0 to 8000) and a reference needle that you set",
      areas: [
        { box: [166, 9, 30, 40], where: "setting knob, left part", does: "lowers the pressure setting by 1 hPa a click", repeats: true },
        { box: [203, 9, 22, 40], where: "setting knob, right part", does: "raises the pressure setting by 1 hPa a click", repeats: true },
        { box: [200, 50, 175, 355], where: "right half of the dial", does: "raises the reference needle by 50 m a click", repeats: true },
        { box: [20, 50, 179, 355], where: "left half of the dial", does: "lowers the reference needle by 50 m a click", repeats: true },
      ],
    },
    Kesk_Ravik_clk_100: {
      name: "Clock", section: "flight",
      place: "top row, in the middle",
      shows: "the time of day; the small dial below the centre is the seconds",
      areas: [
        { box: [150, 0, 30, 25], where: "top edge, left of twelve", does: "sets the time back a minute a click (into the hour before at minute 0)", repeats: true },
        { box: [180, 0, 30, 25], where: "top edge, right of twelve", does: "sets the time forward a minute a click (into the next hour at minute 59)", repeats: true },
      ],
    },
    Zo_Compass: {
      name: "Compass", section: "flight",
      place: "top row, right of the clock",
      shows: "the heading in degrees; it has nothing to click",
      areas: [],
    },
    Kesk_Ravik_rpm_100: {
      name: "Tachometer", section: "engine",
      place: "top row, far right; again, larger, in the engine instruments' pop-up at the top right",
      shows: "engine speed in revolutions a minute; lit at night",
      areas: [],
    },
    Kesk_Ravik_oilpress_100: {
      name: "Oil pressure gauge", section: "engine",
      place: "middle row, far left (marked OIL); again in the pop-up",
      shows: "oil pressure in kg/cm\u00b2, 0 to 5",
      areas: [],
    },
    Kesk_Ravik_fuelpre_100: {
      name: "Fuel pressure gauge", section: "engine",
      place: "middle row, second from the left (marked FUEL); again in the pop-up",
      shows: "fuel pressure in kg/cm\u00b2, marked 01 to 05 for 0.1 to 0.5",
      areas: [],
    },
    Kesk_Ravik_cw_100: {
      name: "Coolant thermometer", section: "engine",
      place: "middle row, third from the left",
      shows: "coolant temperature in \u00b0C, 30 to 100; it follows the engine speed slowly, so it rises as the engine warms up",
      areas: [],
    },
    Kesk_Ravik_fuelanl_100: {
      name: "Left tank fuel gauge", section: "fuel",
      place: "middle row, the left one of the two large fuel gauges",
      shows: "fuel in the left tank in litres, 0 to 175",
      areas: [],
    },
    Kesk_Ravik_fuelanr_100: {
      name: "Right tank fuel gauge", section: "fuel",
      place: "middle row, the right one of the two large fuel gauges",
      shows: "fuel in the right tank in litres, 0 to 175",
      areas: [],
    },
    Kesk_Ravik_fs_100: {
      name: "Fuel cock (on/off)", short: "fuel cock", section: "fuel",
      place: "bottom row, right of the cranks (marked FUEL)",
      shows: "the fuel cock's lever: upright is closed; turned left (L) or right (R) it is open, " +
        "and either way the fuel comes from the tank the tank selector picks",
      areas: [
        { box: [191, 5, 85, 170], where: "right of the lever", does: "turns the lever one position clockwise: open (L) \u2192 closed \u2192 open (R)" },
        { box: [106, 5, 85, 170], where: "left of the lever", does: "turns the lever one position anticlockwise: open (R) \u2192 closed \u2192 open (L)" },
      ],
    },
    Kesk_Ravik_ts_100: {
      name: "Tank selector", short: "tank selector", section: "fuel",
      place: "bottom row, far right (marked TANK)",
      shows: "which tank feeds the engine, LEFT or RIGHT, while the fuel cock is open",
      areas: [
        { box: [191, 5, 85, 170], where: "right of the handle", does: "turns the handle to the right tank" },
        { box: [106, 5, 85, 170], where: "left of the handle", does: "turns the handle to the left tank" },
      ],
    },
    Kesk_Ravik_magsw_100: {
      name: "Magneto switch", short: "magnetos", section: "controls",
      place: "bottom row, far left",
      shows: "the magnetos, marked from left to right 0 (both off), M1, M2 and 2 (both on)",
      areas: [
        { box: [152, 4, 146, 292], where: "right of the key", does: "turns it clockwise, one position a click (0 \u2192 M1 \u2192 M2 \u2192 2)" },
        { box: [6, 4, 146, 292], where: "left of the key", does: "turns it anticlockwise, one position a click (0 \u2190 M1 \u2190 M2 \u2190 2)" },
      ],
    },
    Kesk_Ravik_stupmag_100: {
      name: "Starter crank handle (left crank)", short: "left crank", section: "controls",
      place: "bottom row, second from the left",
      shows: "the starter crank, its housing seen at a slant: hold it to crank. The first four turns only wind it; " +
        "turns five to seven turn the engine over, each step with a spark from the starting magneto",
      areas: [
        { box: [51, 50, 300, 531], where: "the crank", does: "hold to turn it (an eighth of a turn a step; let go to stop)", repeats: true, hold: true },
      ],
    },
    Kesk_stupmag_velt_100: {
      name: "Starter magneto crank (right crank)", short: "right crank", section: "controls",
      place: "bottom row, third from the left",
      shows: "the starting magneto's crank, its housing seen face on: hold it to crank. The first four turns only wind it; " +
        "turns five to seven turn the engine over, without the left crank's spark",
      areas: [
        { box: [51, 50, 300, 531], where: "the crank", does: "hold to turn it (an eighth of a turn a step; let go to stop)", repeats: true, hold: true },
      ],
    },
    Kesk_Ravik_thr_100: {
      name: "Throttle lever", short: "throttle", section: "controls",
      place: "middle row at the right, the left one of the two small levers",
      shows: "the throttle's knob: high is open, low is closed",
      areas: [
        { box: [0, 0, 108, 50], where: "upper half", does: "opens the throttle a step (5 %) a click", repeats: true },
        { box: [0, 46, 108, 53], where: "lower half", does: "closes the throttle a step (5 %) a click", repeats: true },
      ],
    },
    Kesk_Ravik_Mix_100: {
      name: "Mixture lever", short: "mixture", section: "controls",
      place: "middle row at the right, the right one of the two small levers",
      shows: "the mixture's knob: high is full rich, low is lean (cut-off at the bottom)",
      areas: [
        { box: [0, 0, 108, 50], where: "upper half", does: "richens the mixture a step (5 %) a click", repeats: true },
        { box: [0, 46, 108, 53], where: "lower half", does: "leans the mixture a step (5 %) a click", repeats: true },
      ],
    },
  };

  const sections = [
    { id: "flight", title: "Flight instruments" },
    { id: "engine", title: "Engine instruments" },
    { id: "controls", title: "Engine controls" },
    { id: "fuel", title: "Fuel system" },
  ];

  // What a click in an area does, as a tooltip says it: the holding
  // hint for an area that repeats while the button stays down.
  function areaText(area) {
    const how = area.hold ? "" : area.repeats ? " (hold to repeat)" : "";
    return area.where + ": " + area.does + how;
  }

  // The tooltip for a hover answer: the gauge's name and what a click
  // there does; where no area takes a click, what the gauge shows. The
  // host's own text for a gauge this table does not know.
  function tooltipOf(answer) {
    const control = answer.module ? controls[answer.module] : null;
    if (!control) return answer.tooltip || "";
    const area = answer.row >= 0 ? control.areas[answer.row] : null;
    if (area) return control.name + ": " + areaText(area);
    if (control.areas.length) return control.name + ": " + control.shows + "; click " +
      control.areas.map((a) => a.where).join(" or ");
    return control.name + ": " + control.shows;
  }

  // A gauge's short name in the event log.
  function shortName(module) {
    const control = controls[module];
    return control ? control.short || control.name : module;
  }

  // The middle of an area as a point of the panel's view, for a press made
  // from the keyboard; null when the panel has no such gauge. The topmost
  // listing of the module (the last) is the one a press reaches.
  function areaPoint(module, row) {
    const control = controls[module];
    const gauges = window.live.gauges || [];
    const g = [...gauges].reverse().find((gauge) => gauge.module === module);
    if (!control || !g || !control.areas[row] || !g.background_width || !g.background_height) return null;
    const [x, y, w, h] = control.areas[row].box;
    // The box may reach past the background; its middle within it.
    const mx = Math.min(x + w / 2, g.background_width - 1), my = Math.min(y + h / 2, g.background_height - 1);
    // A gauge's own page shows that gauge alone, over the whole view.
    const own = location.pathname.match(/^\/gauge\/([A-Za-z0-9_.-]+)$/);
    if (own) {
      const canvas = document.getElementById("view");
      if (own[1] !== module) return null;
      return [Math.floor((mx * canvas.width) / g.background_width), Math.floor((my * canvas.height) / g.background_height)];
    }
    return [Math.floor(g.x + (mx * g.width) / g.background_width), Math.floor(g.y + (my * g.height) / g.background_height)];
  }

  window.panelControls = { controls, sections, areaText, tooltipOf, shortName, areaPoint };
  window.live.tooltipOf = tooltipOf;
})();
