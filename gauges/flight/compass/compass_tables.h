// The compass's numbers: bitmap sizes, the needle's pivots and its dial. The
// module builds its records from them, and the artwork generator draws the
// card and the needle from the same numbers.
//
// Face pixels: x to the right, y downward from the face's top-left corner.
#pragma once

#include "gauge_records.h"

// Bitmap resources, both 8-bit.
constexpr UINT32 CompassFaceBitmap = 0x100;     // the background
constexpr UINT32 CompassNeedleBitmap = 0x1100;

constexpr PIXPOINT CompassFaceSize = {347, 282};  // width, height
constexpr PIXPOINT CompassNeedleSize = {119, 31};

// The needle's pivot on the face and inside its bitmap; the needle is drawn
// pointing towards its larger x.
constexpr PIXPOINT CompassPivot = {172, 143};
constexpr PIXPOINT CompassNeedleOffset = {5, 19};

// Heading in degrees. Row 0 lies about 3 degrees and row 1 about 8 degrees
// left of straight up; from row 0 clockwise to row 1 the needle covers about
// 355 degrees for 358 units, close to one degree per degree of heading.
constexpr UINT32 CompassDialRows = 2;
constexpr NONLINEARITY_POINT CompassDial[CompassDialRows] = {
    {{166, 36}, 1.0, 0, 0},    // 0
    {{157, 38}, 359.0, 0, 0},  // 1
};
