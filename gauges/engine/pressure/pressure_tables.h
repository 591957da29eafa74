// The pressure gauges' numbers: bitmaps, pivots, the dial calibration and
// the labels of each module's face. The modules build their records from
// them and the artwork generator draws the dials from the same rows, so the
// printed scale and the needle placement cannot drift apart. Plain
// constants only: this header needs nothing from the gauge framework.
#pragma once

// Bitmap resources: id, width and height in pixels.
constexpr int PressureBitmapDepth = 8;           // bits per pixel, every bitmap
constexpr unsigned PressureFaceBitmap = 0x1000;  // dial face, the background; each module its own
constexpr int PressureFaceWidth = 259;
constexpr int PressureFaceHeight = 259;
constexpr unsigned PressureNeedleBitmap = 0x1003;  // needle, hub at its left end; both modules
constexpr int PressureNeedleWidth = 115;
constexpr int PressureNeedleHeight = 35;

// The needle turns about a point below the dial's centre, so the short
// scale arc near the top spans only about 62 degrees.
constexpr int PressurePivotX = 130;
constexpr int PressurePivotY = 180;
// Pivot inside the needle bitmap: the hub.
constexpr int PressureNeedlePivotX = 16;
constexpr int PressureNeedlePivotY = 17;

// PressureDial, the calibration of the needle, in scale units (the oil
// face's kilograms per square centimetre): ROW(x, y, value) for the face
// pixel the needle points at when it shows that value. About the pivot the
// rows run clockwise from about 31 degrees left of straight up (0) to about
// 31 degrees right of it (5), each step 12 to 13 degrees.
#define PRESSURE_DIAL_ROWS(ROW)   \
    ROW(79, 94, 0.0)  /* row 0 */ \
    ROW(99, 83, 1.0)  /* row 1 */ \
    ROW(119, 77, 2.0) /* row 2 */ \
    ROW(142, 78, 3.0) /* row 3 */ \
    ROW(163, 83, 4.0) /* row 4 */ \
    ROW(181, 95, 5.0) /* row 5 */
constexpr unsigned PressureDialRowCount = 6;

// Simulator units to scale units. Slightly less than 1/2048
// (0.00048828125), so a source value of 2048 shows 0.9999212544, a hair
// short of the 1 mark.
constexpr double PressureFactor = 0.0004882428;

// The labels printed at the six scale marks, one per row of PressureDial:
// the oil face in kilograms per square centimetre, the fuel face in tenths
// of them, written with a small leading zero. The needle is the same in
// both, so one source value stands at the same place on either face.
constexpr const char* OilPressureFaceLabels[PressureDialRowCount] = {"0", "1", "2", "3", "4", "5"};
constexpr const char* FuelPressureFaceLabels[PressureDialRowCount] = {"0", "01", "02", "03", "04", "05"};

// The host's tooltip text number for both gauges.
constexpr unsigned PressureHelpId = 0xAB2C;
