// The compass's numbers: bitmaps, the needle's pivots and its dial. The
// module builds its records from them and the artwork generator draws the
// card and the needle from the same rows. Plain constants only: this header
// needs nothing from the gauge framework.
//
// Face pixels: x to the right, y downward from the face's top-left corner.
#pragma once

// Bitmap resources: id, width and height in pixels.
constexpr int CompassBitmapDepth = 8;          // bits per pixel, both bitmaps
constexpr unsigned CompassFaceBitmap = 0x100;  // the face, the background
constexpr int CompassFaceWidth = 347;
constexpr int CompassFaceHeight = 282;
constexpr unsigned CompassNeedleBitmap = 0x1100;
constexpr int CompassNeedleWidth = 119;
constexpr int CompassNeedleHeight = 31;

// The needle's pivot on the face and inside its bitmap; the needle is drawn
// pointing towards its larger x.
constexpr int CompassPivotX = 172;
constexpr int CompassPivotY = 143;
constexpr int CompassNeedlePivotX = 5;
constexpr int CompassNeedlePivotY = 19;

// CompassDial, in degrees of heading: ROW(x, y, value) for the face pixel
// the needle points at when it shows that value. Row 0 lies about 3 degrees
// and row 1 about 8 degrees left of straight up; from row 0 clockwise to
// row 1 the needle covers about 355 degrees for 358 units, close to one
// degree per degree of heading.
#define COMPASS_DIAL_ROWS(ROW)      \
    ROW(166, 36, 1.0)   /* row 0 */ \
    ROW(157, 38, 359.0) /* row 1 */
constexpr unsigned CompassDialRowCount = 2;
