// The altimeter's numbers: bitmaps, pivots, the dial calibration and the
// click boxes. The module builds its records from them and the artwork
// generator draws the dial from the same rows, so the printed scale and the
// needle placement cannot drift apart. Plain constants only: this header
// needs nothing from the gauge framework.
#pragma once

// Bitmap resources: id, width and height in pixels, bits per pixel.
constexpr unsigned AltimeterFaceBitmap = 0x1000;  // dial face, the background
constexpr int AltimeterFaceWidth = 400;
constexpr int AltimeterFaceHeight = 460;
constexpr int AltimeterFaceDepth = 24;
constexpr unsigned AltitudeNeedleBitmap = 0x1002;     // altitude needle, normal
constexpr unsigned AltitudeNeedleLitBitmap = 0x1004;  // altitude needle, lit
constexpr int AltitudeNeedleWidth = 241;
constexpr int AltitudeNeedleHeight = 33;
constexpr int AltitudeNeedleDepth = 24;
constexpr unsigned AltimeterOverlayBitmap = 0x1006;  // lit overlay over the whole face
constexpr int AltimeterOverlayWidth = 400;
constexpr int AltimeterOverlayHeight = 460;
constexpr int AltimeterOverlayDepth = 8;
constexpr unsigned ReferenceNeedleBitmap = 0x1008;  // reference needle, lit and normal
constexpr int ReferenceNeedleWidth = 160;
constexpr int ReferenceNeedleHeight = 30;
constexpr int ReferenceNeedleDepth = 8;

// Both needles turn about the dial's centre.
constexpr int AltimeterPivotX = 200;
constexpr int AltimeterPivotY = 230;
// Pivots inside the needle bitmaps.
constexpr int AltitudeNeedlePivotX = 93;
constexpr int AltitudeNeedlePivotY = 16;
constexpr int ReferenceNeedlePivotX = 5;
constexpr int ReferenceNeedlePivotY = 14;

// AltimeterDial, the calibration of all four needles, in metres:
// ROW(x, y, value) for the face pixel a needle points at when it shows that
// value. About the pivot the rows run clockwise: 0 just left of straight
// down, 2000 at nine o'clock, 4000 straight up, 6000 at three o'clock, 8000
// just right of straight down. Rows every 100 m up to 1300, then every
// 500 m from 2000; there is no row between 1300 and 2000.
#define ALTIMETER_DIAL_ROWS(ROW)       \
    ROW(179, 361, 0.0)    /* row 0 */  \
    ROW(170, 356, 100.0)  /* row 1 */  \
    ROW(160, 353, 200.0)  /* row 2 */  \
    ROW(151, 350, 300.0)  /* row 3 */  \
    ROW(143, 347, 400.0)  /* row 4 */  \
    ROW(134, 343, 500.0)  /* row 5 */  \
    ROW(126, 337, 600.0)  /* row 6 */  \
    ROW(119, 331, 700.0)  /* row 7 */  \
    ROW(111, 325, 800.0)  /* row 8 */  \
    ROW(104, 319, 900.0)  /* row 9 */  \
    ROW(96, 313, 1000.0)  /* row 10 */ \
    ROW(92, 302, 1100.0)  /* row 11 */ \
    ROW(87, 295, 1200.0)  /* row 12 */ \
    ROW(82, 286, 1300.0)  /* row 13 */ \
    ROW(62, 220, 2000.0)  /* row 14 */ \
    ROW(80, 172, 2500.0)  /* row 15 */ \
    ROW(107, 131, 3000.0) /* row 16 */ \
    ROW(151, 107, 3500.0) /* row 17 */ \
    ROW(199, 59, 4000.0)  /* row 18 */ \
    ROW(247, 107, 4500.0) /* row 19 */ \
    ROW(290, 130, 5000.0) /* row 20 */ \
    ROW(320, 172, 5500.0) /* row 21 */ \
    ROW(332, 220, 6000.0) /* row 22 */ \
    ROW(325, 268, 6500.0) /* row 23 */ \
    ROW(303, 312, 7000.0) /* row 24 */ \
    ROW(264, 341, 7500.0) /* row 25 */ \
    ROW(218, 361, 8000.0) /* row 26 */
constexpr unsigned AltimeterDialRowCount = 27;

// Feet to metres, and the range both needles show, in metres.
constexpr double FeetToMetres = 0.3048;
constexpr double AltimeterMinimum = 0.0;
constexpr double AltimeterMaximum = 8000.0;
// One click on the face moves the reference this far, in metres.
constexpr double ReferenceStep = 50.0;

// Click boxes in face pixels: x, y, width, height. The two knob areas sit
// side by side at the top with a gap (columns 196 to 202); below them the
// face splits into a right and a left half, with column 199 in neither.
#define ALTIMETER_BOX_KNOB_LEFT 166, 9, 30, 40
#define ALTIMETER_BOX_KNOB_RIGHT 203, 9, 22, 40
#define ALTIMETER_BOX_REFERENCE_UP 200, 50, 175, 355   // right half
#define ALTIMETER_BOX_REFERENCE_DOWN 20, 50, 179, 355  // left half

// The host's tooltip text number for this gauge.
constexpr unsigned AltimeterHelpId = 0xAB07;
