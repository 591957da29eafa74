// The clock's numbers: bitmaps, pivots, the three dials and the two setting
// areas. The module builds its records from them and the artwork generator
// draws the face marks and the hands from the same rows, so the printed
// hours and the hands cannot drift apart. Plain constants only: this header
// needs nothing from the gauge framework.
//
// Face pixels: x to the right, y downward from the face's top-left corner.
#pragma once

// Bitmap resources: id, width and height in pixels.
constexpr int ClockBitmapDepth = 8;           // bits per pixel, every bitmap
constexpr unsigned ClockFaceBitmap = 0x1000;  // clock face, the background
constexpr int ClockFaceWidth = 359;
constexpr int ClockFaceHeight = 359;
constexpr unsigned MinuteHandBitmap = 0x1002;
constexpr int MinuteHandWidth = 121;
constexpr int MinuteHandHeight = 31;
constexpr unsigned HourHandBitmap = 0x1004;
constexpr int HourHandWidth = 102;
constexpr int HourHandHeight = 31;
constexpr unsigned SecondHandBitmap = 0x1006;
constexpr int SecondHandWidth = 49;
constexpr int SecondHandHeight = 23;

// The hour and minute hands turn about the face's centre, the second hand
// about the small dial's centre below it.
constexpr int ClockPivotX = 179;
constexpr int ClockPivotY = 179;
constexpr int SecondDialPivotX = 179;
constexpr int SecondDialPivotY = 231;
// Pivots inside the hand bitmaps; each hand is drawn pointing towards its
// larger x.
constexpr int MinuteHandPivotX = 15;
constexpr int MinuteHandPivotY = 15;
constexpr int HourHandPivotX = 15;
constexpr int HourHandPivotY = 15;
constexpr int SecondHandPivotX = 11;
constexpr int SecondHandPivotY = 11;

// The dials: ROW(x, y, value) for the face pixel a hand points at when it
// shows that value. Value 0 lies straight up and the rows run clockwise; the
// last row of each dial repeats the point of its first, closing the turn.

// HourDial, in hour x 100 + minute x 1.66666666: two turns, one per twelve
// hours, so 0, 1200 and 2400 point the same way (rows 12 to 24 repeat rows 0
// to 12).
#define HOUR_DIAL_ROWS(ROW)            \
    ROW(178, 82, 0.0)     /* row 0 */  \
    ROW(227, 96, 100.0)   /* row 1 */  \
    ROW(261, 131, 200.0)  /* row 2 */  \
    ROW(276, 179, 300.0)  /* row 3 */  \
    ROW(262, 225, 400.0)  /* row 4 */  \
    ROW(229, 262, 500.0)  /* row 5 */  \
    ROW(178, 274, 600.0)  /* row 6 */  \
    ROW(131, 260, 700.0)  /* row 7 */  \
    ROW(96, 226, 800.0)   /* row 8 */  \
    ROW(83, 180, 900.0)   /* row 9 */  \
    ROW(95, 131, 1000.0)  /* row 10 */ \
    ROW(129, 95, 1100.0)  /* row 11 */ \
    ROW(178, 82, 1200.0)  /* row 12 */ \
    ROW(227, 96, 1300.0)  /* row 13 */ \
    ROW(261, 131, 1400.0) /* row 14 */ \
    ROW(276, 179, 1500.0) /* row 15 */ \
    ROW(262, 225, 1600.0) /* row 16 */ \
    ROW(229, 262, 1700.0) /* row 17 */ \
    ROW(178, 274, 1800.0) /* row 18 */ \
    ROW(131, 260, 1900.0) /* row 19 */ \
    ROW(96, 226, 2000.0)  /* row 20 */ \
    ROW(83, 180, 2100.0)  /* row 21 */ \
    ROW(95, 131, 2200.0)  /* row 22 */ \
    ROW(129, 95, 2300.0)  /* row 23 */ \
    ROW(178, 82, 2400.0)  /* row 24 */
constexpr unsigned HourDialRowCount = 25;

// MinuteDial, in minutes: one turn on the hour dial's twelve points.
#define MINUTE_DIAL_ROWS(ROW)        \
    ROW(178, 82, 0.0)   /* row 0 */  \
    ROW(227, 96, 5.0)   /* row 1 */  \
    ROW(261, 131, 10.0) /* row 2 */  \
    ROW(276, 179, 15.0) /* row 3 */  \
    ROW(262, 225, 20.0) /* row 4 */  \
    ROW(229, 262, 25.0) /* row 5 */  \
    ROW(178, 274, 30.0) /* row 6 */  \
    ROW(131, 260, 35.0) /* row 7 */  \
    ROW(96, 226, 40.0)  /* row 8 */  \
    ROW(83, 180, 45.0)  /* row 9 */  \
    ROW(95, 131, 50.0)  /* row 10 */ \
    ROW(129, 95, 55.0)  /* row 11 */ \
    ROW(178, 82, 60.0)  /* row 12 */
constexpr unsigned MinuteDialRowCount = 13;

// SecondDial, in seconds: one turn about the small dial's centre, a row
// every ten seconds.
#define SECOND_DIAL_ROWS(ROW)       \
    ROW(179, 193, 0.0)  /* row 0 */ \
    ROW(208, 214, 10.0) /* row 1 */ \
    ROW(209, 246, 20.0) /* row 2 */ \
    ROW(178, 263, 30.0) /* row 3 */ \
    ROW(151, 250, 40.0) /* row 4 */ \
    ROW(150, 216, 50.0) /* row 5 */ \
    ROW(179, 193, 60.0) /* row 6 */
constexpr unsigned SecondDialRowCount = 7;

// The setting areas, side by side at the top edge of the face, left and
// right of its centre line: x, y, width, height.
#define CLOCK_BOX_SET_BACK 150, 0, 30, 25
#define CLOCK_BOX_SET_FORWARD 180, 0, 30, 25

// The host's tooltip text number for the clock.
constexpr unsigned ClockHelpId = 0xAB16;
