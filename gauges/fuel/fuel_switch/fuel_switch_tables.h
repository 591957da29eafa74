// The fuel switch's numbers: bitmaps and the two click boxes over the lever.
// The module builds its records from them and the artwork generator draws
// the face and the three lever pictures to the same sizes. Plain constants
// only: this header needs nothing from the gauge framework.
#pragma once

// Bitmap resources, all 385 x 285 pixels at 8 bits per pixel. The lever
// pictures cover the whole face and have consecutive ids, picture k being
// FuelLeverBitmap + k.
constexpr int FuelSwitchBitmapDepth = 8;
constexpr int FuelSwitchWidth = 385;
constexpr int FuelSwitchHeight = 285;
constexpr unsigned FuelSwitchFaceBitmap = 0x1000;  // the face, the background
constexpr unsigned FuelLeverBitmap = 0x2000;       // 0x2000 open left, 0x2001 closed, 0x2002 open right
constexpr unsigned FuelLeverPictureCount = 3;

// Lever positions, as the face marks them from left to right.
constexpr int FuelSwitchOpenLeft = 0;
constexpr int FuelSwitchClosed = 1;
constexpr int FuelSwitchOpenRight = 2;

// Click boxes in face pixels: x, y, width, height. Two boxes side by side
// over the lever, meeting at column 191.
#define FUEL_SWITCH_BOX_UP 191, 5, 85, 170    // right half: towards open right
#define FUEL_SWITCH_BOX_DOWN 106, 5, 85, 170  // left half: towards open left
