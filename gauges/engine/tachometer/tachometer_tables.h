// The tachometer's numbers: bitmaps, pivots and the dial calibration. The
// module builds its records from them and the artwork generator draws the
// dial from the same rows, so the printed scale and the needle placement
// cannot drift apart. Plain constants only: this header needs nothing from
// the gauge framework.
#pragma once

// Bitmap resources: id, width and height in pixels.
constexpr int RpmBitmapDepth = 8;              // bits per pixel, every bitmap
constexpr unsigned RpmFaceBitmap = 0x1000;     // dial face, the background
constexpr unsigned RpmOverlayBitmap = 0x1003;  // lit overlay over the whole face
constexpr int RpmFaceWidth = 365;              // face and overlay alike
constexpr int RpmFaceHeight = 365;
constexpr unsigned RpmNeedleBitmap = 0x1006;     // needle, normal
constexpr unsigned RpmNeedleLitBitmap = 0x1009;  // needle, lit
constexpr int RpmNeedleWidth = 210;
constexpr int RpmNeedleHeight = 35;

// Both needles turn about the dial's centre.
constexpr int RpmPivotX = 183;
constexpr int RpmPivotY = 183;
// Pivot inside the needle bitmaps.
constexpr int RpmNeedlePivotX = 72;
constexpr int RpmNeedlePivotY = 17;

// RpmDial, the calibration of both needles, in revolutions per minute:
// ROW(x, y, value) for the face pixel a needle points at when it shows that
// value. About the pivot the rows run clockwise: 0 just right of straight
// up, 600 at three o'clock, 1000 just left of straight down, 1300 at nine
// o'clock, 1600 and 1700 just left of straight up. The first step, 0 to
// 300, is only about 7 degrees; every later step of 100 about 26. The 1700
// row is printed on the dial but never reached: the needle stops at
// RpmLimit.
#define RPM_DIAL_ROWS(ROW)             \
    ROW(194, 58, 0.0)     /* row 0 */  \
    ROW(209, 59, 300.0)   /* row 1 */  \
    ROW(259, 84, 400.0)   /* row 2 */  \
    ROW(291, 129, 500.0)  /* row 3 */  \
    ROW(302, 182, 600.0)  /* row 4 */  \
    ROW(292, 235, 700.0)  /* row 5 */  \
    ROW(257, 278, 800.0)  /* row 6 */  \
    ROW(208, 298, 900.0)  /* row 7 */  \
    ROW(156, 298, 1000.0) /* row 8 */  \
    ROW(108, 273, 1100.0) /* row 9 */  \
    ROW(76, 233, 1200.0)  /* row 10 */ \
    ROW(62, 182, 1300.0)  /* row 11 */ \
    ROW(73, 130, 1400.0)  /* row 12 */ \
    ROW(106, 86, 1500.0)  /* row 13 */ \
    ROW(155, 62, 1600.0)  /* row 14 */ \
    ROW(170, 56, 1700.0)  /* row 15 */
constexpr unsigned RpmDialRowCount = 16;

// The highest engine speed the needle shows, rpm. There is no lower limit.
constexpr double RpmLimit = 1600.0;

// The host's tooltip text number for this gauge.
constexpr unsigned RpmHelpId = 0xAB58;
