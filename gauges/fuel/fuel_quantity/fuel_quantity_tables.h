// The fuel quantity gauges' numbers, the same in both tank modules:
// bitmaps, pivots, the dial calibration in litres and the tooltip. The
// module builds its records from them and the artwork generator draws the
// dial from the same rows, so the printed scale and the needle placement
// cannot drift apart. Plain constants only: this header needs nothing from
// the gauge framework.
#pragma once

// Bitmap resources: id, width and height in pixels, 8 bits per pixel.
constexpr int FuelBitmapDepth = 8;
constexpr unsigned FuelFaceBitmap = 0x1000;  // dial face, the background
constexpr int FuelFaceWidth = 365;
constexpr int FuelFaceHeight = 365;
constexpr unsigned FuelNeedleBitmap = 0x1003;     // needle, normal
constexpr unsigned FuelNeedleLitBitmap = 0x1006;  // needle, lit
constexpr int FuelNeedleWidth = 144;
constexpr int FuelNeedleHeight = 39;
constexpr unsigned FuelOverlayBitmap = 0x1009;  // night overlay over the whole face, 365 x 365

// Both needles turn about the dial's centre; the pivot inside the needle
// bitmap is near its left end.
constexpr int FuelPivotX = 182;
constexpr int FuelPivotY = 182;
constexpr int FuelNeedlePivotX = 19;
constexpr int FuelNeedlePivotY = 19;

// FuelDial, the calibration of both needles, in litres: ROW(x, y, value) for
// the face pixel the needle points at when it shows that value. The values
// fall from 175 to 0; about the pivot the rows follow one another
// clockwise, the scale reading anticlockwise from 0 a little left of
// straight up through 75 just left of straight down to 175 a little right
// of straight up, about 45 degrees to every 25 litres, with the gap between
// 175 and 0 at the top.
#define FUEL_DIAL_ROWS(ROW)          \
    ROW(227, 73, 175.0)  /* row 0 */ \
    ROW(293, 136, 150.0) /* row 1 */ \
    ROW(292, 227, 125.0) /* row 2 */ \
    ROW(227, 289, 100.0) /* row 3 */ \
    ROW(140, 289, 75.0)  /* row 4 */ \
    ROW(78, 226, 50.0)   /* row 5 */ \
    ROW(78, 139, 25.0)   /* row 6 */ \
    ROW(140, 76, 0.0)    /* row 7 */
constexpr unsigned FuelDialRowCount = 8;

// The simulator gives the tank contents in US gallons; the dial reads litres.
constexpr double LitresPerGallon = 3.785412;

// The host's tooltip text number for both gauges.
constexpr unsigned FuelHelpId = 0xAB26;
