// The magneto switch's numbers: bitmaps, the lever's place on the face, the
// simulator values it reads back, its key events and its two click halves.
// The module builds its records from them and the artwork generator draws
// the face marks and the four lever pictures from the same numbers. Plain
// constants only: this header needs nothing from the gauge framework.
//
// Face pixels: x to the right, y downward from the face's top-left corner.
#pragma once

// Bitmap resources, all 8-bit.
constexpr int MagnetoBitmapDepth = 8;           // bits per pixel
constexpr unsigned MagnetoFaceBitmap = 0x1000;  // the switch face, the background
constexpr int MagnetoFaceWidth = 355;
constexpr int MagnetoFaceHeight = 355;
// The lever in positions 0 to 3 (marks 0, M1, M2, 2): pictures 0x2000 to
// 0x2003, consecutive as the host's icon rule needs.
constexpr unsigned MagnetoLeverBitmap = 0x2000;
constexpr unsigned MagnetoLeverPictures = 4;
constexpr int MagnetoLeverWidth = 355;
constexpr int MagnetoLeverHeight = 278;
// Top-left corner of the lever pictures on the face.
constexpr int MagnetoLeverX = 2;
constexpr int MagnetoLeverY = 77;

// Simulator values the position is read back from, each 0 off and 1 on.
constexpr int MagnetoM2Token = 399;    // the magneto of mark M2
constexpr int MagnetoM1Token = 400;    // the magneto of mark M1
constexpr int MagnetoPastToken = 401;  // non-zero: position 4, past the marks

// Switch positions, left to right on the face.
constexpr int MagnetoOff = 0;   // mark 0: both off
constexpr int MagnetoM1 = 1;    // mark M1 only
constexpr int MagnetoM2 = 2;    // mark M2 only
constexpr int MagnetoBoth = 3;  // mark 2: both on
constexpr int MagnetoPast = 4;  // beyond the four marks, while token 401 is set

// Key events, sent with the value 0 after the click sound.
constexpr unsigned MagnetoDownEvent = 0x10062;  // 65634, one position left
constexpr unsigned MagnetoUpEvent = 0x10063;    // 65635, one position right

// Click halves: x, y, width, height. They meet at x = 152.
#define MAGNETO_BOX_UP 152, 4, 146, 292  // right half
#define MAGNETO_BOX_DOWN 6, 4, 146, 292  // left half

// The host's tooltip text number.
constexpr unsigned MagnetoHelpId = 0xA206;  // 41478

// The click sound, relative to the simulator's folder.
#define MAGNETO_CLICK_SOUND "SOUND\\Kesk_Ravik_sw1.wav"
