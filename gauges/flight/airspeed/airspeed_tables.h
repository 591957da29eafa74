// The airspeed indicator's numbers: bitmaps, pivots, the dial calibration
// and the click boxes. The module builds its records from them and the
// artwork generator draws the dial from the same rows, so the printed scale
// and the needle placement cannot drift apart. Plain constants only: this
// header needs nothing from the gauge framework.
#pragma once

// Bitmap resources: id, width and height in pixels.
constexpr int SpeedBitmapDepth = 8;           // bits per pixel, every bitmap
constexpr unsigned SpeedFaceBitmap = 0x1000;  // dial face, the background
constexpr int SpeedFaceWidth = 385;
constexpr int SpeedFaceHeight = 385;
constexpr unsigned SpeedNeedleBitmap = 0x1002;     // speed needle, normal
constexpr unsigned SpeedNeedleLitBitmap = 0x1008;  // speed needle, lit
constexpr int SpeedNeedleWidth = 240;
constexpr int SpeedNeedleHeight = 31;
constexpr unsigned LowMarkBitmap = 0x1004;      // LowMark, normal
constexpr unsigned LowMarkLitBitmap = 0x2000;   // LowMark, lit
constexpr unsigned HighMarkBitmap = 0x1006;     // HighMark, normal
constexpr unsigned HighMarkLitBitmap = 0x2002;  // HighMark, lit
constexpr int MarkWidth = 200;
constexpr int MarkHeight = 31;

// Every needle and mark turns about the dial's centre.
constexpr int SpeedPivotX = 193;
constexpr int SpeedPivotY = 193;
// Pivot inside the speed needle bitmap.
constexpr int SpeedNeedlePivotX = 91;
constexpr int SpeedNeedlePivotY = 15;
// Pivot inside a mark bitmap: its left end; the mark itself sits near the
// far end, so it shows only at the rim.
constexpr int MarkPivotX = 6;
constexpr int MarkPivotY = 15;

// SpeedDial, the calibration of the speed needle and both marks, in km/h:
// ROW(x, y, value) for the face pixel the needle points at when it shows
// that value. The values fall from 250 to 0; about the pivot the rows follow
// one another clockwise, the scale reading anticlockwise from 0 at the upper
// left through 100 on the left, 150 straight down and 200 on the right to
// 250 at the upper right. The last step, 50 down to 0, is as long as the
// 10 km/h steps before it.
#define SPEED_DIAL_ROWS(ROW)          \
    ROW(284, 95, 250.0)  /* row 0 */  \
    ROW(310, 113, 240.0) /* row 1 */  \
    ROW(326, 144, 230.0) /* row 2 */  \
    ROW(332, 177, 220.0) /* row 3 */  \
    ROW(331, 210, 210.0) /* row 4 */  \
    ROW(320, 241, 200.0) /* row 5 */  \
    ROW(306, 272, 190.0) /* row 6 */  \
    ROW(282, 294, 180.0) /* row 7 */  \
    ROW(256, 313, 170.0) /* row 8 */  \
    ROW(226, 327, 160.0) /* row 9 */  \
    ROW(192, 328, 150.0) /* row 10 */ \
    ROW(160, 325, 140.0) /* row 11 */ \
    ROW(128, 315, 130.0) /* row 12 */ \
    ROW(100, 295, 120.0) /* row 13 */ \
    ROW(77, 273, 110.0)  /* row 14 */ \
    ROW(64, 243, 100.0)  /* row 15 */ \
    ROW(53, 211, 90.0)   /* row 16 */ \
    ROW(53, 179, 80.0)   /* row 17 */ \
    ROW(60, 146, 70.0)   /* row 18 */ \
    ROW(75, 117, 60.0)   /* row 19 */ \
    ROW(96, 91, 50.0)    /* row 20 */ \
    ROW(117, 64, 0.0)    /* row 21 */
constexpr unsigned SpeedDialRowCount = 22;

// Limits of what the gauge shows, km/h. The needle may stand up to 255,
// beyond the dial's last row.
constexpr double SpeedNeedleMaximum = 255.0;
constexpr double KnotsToKmh = 1.852;
constexpr double LowMarkMinimum = 0.0;
constexpr double HighMarkMinimum = 20.0;
constexpr double MarkMaximum = 250.0;
// Marks as loaded, km/h.
constexpr double LowMarkStart = 137.0;
constexpr double HighMarkStart = 147.0;

// Click boxes in face pixels: x, y, width, height. The face splits into
// quarters about the centre; the two left boxes overlap in rows 182 to 192,
// and column 192 lies in no box.
#define SPEED_BOX_HIGH_MARK_DOWN 19, 182, 173, 175  // lower left
#define SPEED_BOX_LOW_MARK_DOWN 19, 18, 173, 175    // upper left
#define SPEED_BOX_LOW_MARK_UP 193, 18, 173, 175     // upper right
#define SPEED_BOX_HIGH_MARK_UP 193, 193, 173, 175   // lower right

// The host's tooltip text number for this gauge.
constexpr unsigned SpeedHelpId = 0xAB02;
