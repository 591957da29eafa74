// The starter cranks' numbers: bitmaps, the arm's pivots, the dial of one
// turn, the crank's step and limits, its key events and its click area.
// Both modules build their records from them and the artwork generator
// draws the housing and the arm from the same numbers. Plain constants
// only: this header needs nothing from the gauge framework.
//
// Background pixels: x to the right, y downward from the top-left corner.
#pragma once

// Bitmap resources, all 8-bit. The housing is a different picture in each
// module (seen at a slant, or face on); the arm is the same.
constexpr int CrankBitmapDepth = 8;              // bits per pixel
constexpr unsigned CrankHousingBitmap = 0x1000;  // the background
constexpr int CrankHousingWidth = 355;
constexpr int CrankHousingHeight = 355;
constexpr unsigned CrankArmBitmap = 0x1003;  // shaft end left, ball grip right
constexpr int CrankArmWidth = 116;
constexpr int CrankArmHeight = 42;

// The arm turns about the crank shaft's boss on the housing; its own pivot
// is the shaft end inside the arm bitmap.
constexpr int CrankPivotX = 177;
constexpr int CrankPivotY = 122;
constexpr int CrankArmPivotX = 20;
constexpr int CrankArmPivotY = 20;

// CrankDial, one turn of the crank in table units: ROW(x, y, value) for
// the housing point the arm points at. About the pivot the rows run
// clockwise through one full turn, from almost straight down by the lower
// left and the upper right to the lower right and down again; the steps
// follow the arm's path on the housing picture (about 59, 168, 74 and 59
// degrees), not equal angles. Some points lie outside the background: only
// their direction from the pivot counts.
#define CRANK_DIAL_ROWS(ROW)          \
    ROW(205, 489, 0.0)    /* row 0 */ \
    ROW(47, 214, 2000.0)  /* row 1 */ \
    ROW(202, 95, 4000.0)  /* row 2 */ \
    ROW(358, 214, 6000.0) /* row 3 */ \
    ROW(205, 489, 8000.0) /* row 4 */
constexpr unsigned CrankDialRowCount = 5;

// One crank call advances an eighth of a turn; the angle is always a whole
// multiple of the step, so it meets the turn exactly.
constexpr double CrankStep = 1000.0;
constexpr double CrankTurn = 8000.0;
// Completed turns that start and end the starting phase.
constexpr int CrankStartingTurns = 4;
constexpr int CrankCycleTurns = 7;

// Key events of a crank step in the starting phase, sent with the value 0.
constexpr unsigned CrankHandleOnlyEvent = 0x1018C;  // 65932, the crank handle module only, first
constexpr unsigned CrankStartingEvent = 0x1018B;    // 65931, both modules

// The crank area: x, y, width, height. It reaches past the bottom of the
// housing, so every point from column 51 to 350 and row 50 down is in it.
#define CRANK_BOX 51, 50, 300, 531

// The host's tooltip text number.
constexpr unsigned CrankHelpId = 0xAB65;  // 43877
