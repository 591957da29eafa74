// The clock's numbers: bitmap sizes, pivots, the three dials and the two
// setting areas. The module builds its records from them, and the artwork
// generator draws the face marks and the hands from the same numbers.
//
// Face pixels: x to the right, y downward from the face's top-left corner.
#pragma once

#include "gauge_records.h"

// Bitmap resources, all 8-bit.
constexpr UINT32 ClockFaceBitmap = 0x1000;    // the background
constexpr UINT32 MinuteHandBitmap = 0x1002;
constexpr UINT32 HourHandBitmap = 0x1004;
constexpr UINT32 SecondHandBitmap = 0x1006;

constexpr PIXPOINT ClockFaceSize = {359, 359};  // width, height
constexpr PIXPOINT MinuteHandSize = {121, 31};
constexpr PIXPOINT HourHandSize = {102, 31};
constexpr PIXPOINT SecondHandSize = {49, 23};

// Pivots on the face: the hour and minute hands turn about the centre, the
// second hand on the small dial below it.
constexpr PIXPOINT ClockCentre = {179, 179};
constexpr PIXPOINT SecondDialCentre = {179, 231};

// Pivots inside the hand bitmaps; each hand is drawn pointing towards its
// larger x.
constexpr PIXPOINT MinuteHandOffset = {15, 15};
constexpr PIXPOINT HourHandOffset = {15, 15};
constexpr PIXPOINT SecondHandOffset = {11, 11};

// Rows of a dial: the face point the hand points at for the value. Value 0
// lies straight up and the rows run clockwise; the last row of each dial
// repeats the point of its first, closing the turn.

// Hour x 100 + minute x 1.66666666: two turns, one per twelve hours, so 0,
// 1200 and 2400 point the same way (rows 12 to 24 repeat rows 0 to 12).
constexpr UINT32 HourDialRows = 25;
constexpr NONLINEARITY_POINT HourDial[HourDialRows] = {
    {{178, 82}, 0.0, 0, 0},      //  0
    {{227, 96}, 100.0, 0, 0},    //  1
    {{261, 131}, 200.0, 0, 0},   //  2
    {{276, 179}, 300.0, 0, 0},   //  3
    {{262, 225}, 400.0, 0, 0},   //  4
    {{229, 262}, 500.0, 0, 0},   //  5
    {{178, 274}, 600.0, 0, 0},   //  6
    {{131, 260}, 700.0, 0, 0},   //  7
    {{96, 226}, 800.0, 0, 0},    //  8
    {{83, 180}, 900.0, 0, 0},    //  9
    {{95, 131}, 1000.0, 0, 0},   // 10
    {{129, 95}, 1100.0, 0, 0},   // 11
    {{178, 82}, 1200.0, 0, 0},   // 12
    {{227, 96}, 1300.0, 0, 0},   // 13
    {{261, 131}, 1400.0, 0, 0},  // 14
    {{276, 179}, 1500.0, 0, 0},  // 15
    {{262, 225}, 1600.0, 0, 0},  // 16
    {{229, 262}, 1700.0, 0, 0},  // 17
    {{178, 274}, 1800.0, 0, 0},  // 18
    {{131, 260}, 1900.0, 0, 0},  // 19
    {{96, 226}, 2000.0, 0, 0},   // 20
    {{83, 180}, 2100.0, 0, 0},   // 21
    {{95, 131}, 2200.0, 0, 0},   // 22
    {{129, 95}, 2300.0, 0, 0},   // 23
    {{178, 82}, 2400.0, 0, 0},   // 24
};

// Minutes: one turn on the hour dial's twelve points.
constexpr UINT32 MinuteDialRows = 13;
constexpr NONLINEARITY_POINT MinuteDial[MinuteDialRows] = {
    {{178, 82}, 0.0, 0, 0},    //  0
    {{227, 96}, 5.0, 0, 0},    //  1
    {{261, 131}, 10.0, 0, 0},  //  2
    {{276, 179}, 15.0, 0, 0},  //  3
    {{262, 225}, 20.0, 0, 0},  //  4
    {{229, 262}, 25.0, 0, 0},  //  5
    {{178, 274}, 30.0, 0, 0},  //  6
    {{131, 260}, 35.0, 0, 0},  //  7
    {{96, 226}, 40.0, 0, 0},   //  8
    {{83, 180}, 45.0, 0, 0},   //  9
    {{95, 131}, 50.0, 0, 0},   // 10
    {{129, 95}, 55.0, 0, 0},   // 11
    {{178, 82}, 60.0, 0, 0},   // 12
};

// Seconds: one turn about the small dial's centre, a row every ten seconds.
constexpr UINT32 SecondDialRows = 7;
constexpr NONLINEARITY_POINT SecondDial[SecondDialRows] = {
    {{179, 193}, 0.0, 0, 0},   // 0
    {{208, 214}, 10.0, 0, 0},  // 1
    {{209, 246}, 20.0, 0, 0},  // 2
    {{178, 263}, 30.0, 0, 0},  // 3
    {{151, 250}, 40.0, 0, 0},  // 4
    {{150, 216}, 50.0, 0, 0},  // 5
    {{179, 193}, 60.0, 0, 0},  // 6
};

// The setting areas, side by side at the top edge of the face, left and
// right of its centre line: x, y, width, height.
constexpr MOUSE_BOX SetBackBox = {150, 0, 30, 25};
constexpr MOUSE_BOX SetForwardBox = {180, 0, 30, 25};

// The host's tooltip text for the clock.
constexpr UINT32 ClockHelpId = 0xAB16;
