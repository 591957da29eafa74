// The tank selector's numbers: bitmaps, the two click boxes over the handle
// and the tooltip. The module builds its records from them and the artwork
// generator draws the face and the two handle pictures to the same sizes.
// Plain constants only: this header needs nothing from the gauge framework.
#pragma once

// Bitmap resources, all 385 x 285 pixels at 8 bits per pixel. The handle
// pictures cover the whole face and have consecutive ids, picture k being
// SelectorHandleBitmap + k.
constexpr int SelectorBitmapDepth = 8;
constexpr int SelectorWidth = 385;
constexpr int SelectorHeight = 285;
constexpr unsigned SelectorFaceBitmap = 0x1000;    // the face, the background
constexpr unsigned SelectorHandleBitmap = 0x2000;  // 0x2000 left tank, 0x2001 right tank
constexpr unsigned SelectorHandlePictureCount = 2;

// Handle positions, as the face marks them; also what selpos holds.
constexpr int SelectorLeftTank = 0;
constexpr int SelectorRightTank = 1;

// Click boxes in face pixels: x, y, width, height. The fuel switch's boxes:
// side by side over the handle, meeting at column 191.
#define SELECTOR_BOX_UP 191, 5, 85, 170    // right half: towards the right tank
#define SELECTOR_BOX_DOWN 106, 5, 85, 170  // left half: towards the left tank

// The host's tooltip text number for this gauge.
constexpr unsigned SelectorHelpId = 0xAB2D;
