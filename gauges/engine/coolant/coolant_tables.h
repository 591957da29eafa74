// The coolant temperature gauge's numbers: bitmaps, pivots, the dial
// calibration and the needle's creeping. The module builds its records from
// them and the artwork generator draws the dial from the same rows, so the
// printed scale and the needle placement cannot drift apart. Plain
// constants only: this header needs nothing from the gauge framework.
#pragma once

// Bitmap resources: id, width and height in pixels.
constexpr int CoolantBitmapDepth = 8;           // bits per pixel, every bitmap
constexpr unsigned CoolantFaceBitmap = 0x1000;  // dial face, the background
constexpr int CoolantFaceWidth = 335;
constexpr int CoolantFaceHeight = 335;
constexpr unsigned CoolantNeedleBitmap = 0x1003;  // needle
constexpr int CoolantNeedleWidth = 150;
constexpr int CoolantNeedleHeight = 39;

// The needle turns about the dial's centre.
constexpr int CoolantPivotX = 168;
constexpr int CoolantPivotY = 168;
// Pivot inside the needle bitmap.
constexpr int CoolantNeedlePivotX = 56;
constexpr int CoolantNeedlePivotY = 19;

// CoolantDial: the needle follows the engine speed, so its values are
// engine speeds in rpm laid onto the temperature marks. ROW(x, y, value,
// celsius) for the face pixel the needle points at when it shows that
// value, and the mark printed there (0 for the rest position just short of
// the 30 mark). The marks run clockwise from the lower left to the lower
// right; the first step spans less than 5 degrees. The 100 mark is never
// reached: the needle stops at CoolantNeedleMaximum, on the 90 mark.
#define COOLANT_DIAL_ROWS(ROW)             \
    ROW(140, 250, 0.0, 0)      /* row 0 */ \
    ROW(134, 246, 300.0, 30)   /* row 1 */ \
    ROW(87, 199, 400.0, 40)    /* row 2 */ \
    ROW(90, 130, 500.0, 50)    /* row 3 */ \
    ROW(135, 85, 700.0, 60)    /* row 4 */ \
    ROW(200, 85, 900.0, 70)    /* row 5 */ \
    ROW(244, 130, 1100.0, 80)  /* row 6 */ \
    ROW(248, 196, 1300.0, 90)  /* row 7 */ \
    ROW(202, 245, 1600.0, 100) /* row 8 */
constexpr unsigned CoolantDialRowCount = 9;

// The needle's value before its first update: not yet set.
constexpr double CoolantNeedleUnset = -1.0;
// Below this the needle creeps CoolantCoarseStep per update, from it on
// CoolantFineStep: quickly up to the 30 mark, then slowly.
constexpr double CoolantFineFrom = 300.0;
constexpr double CoolantCoarseStep = 1.0;
constexpr double CoolantFineStep = 0.1;
// The highest value the needle shows: the 90 mark.
constexpr double CoolantNeedleMaximum = 1300.0;
