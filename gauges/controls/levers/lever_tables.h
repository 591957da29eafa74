// The throttle and mixture levers' numbers: bitmaps, the knob's rest
// positions and travel, and the two click areas. Both modules build their
// records from them, and the artwork generator draws the rod and the knob
// from the same numbers. Plain constants only: this header needs nothing
// from the gauge framework.
//
// Background pixels: x to the right, y downward from the top-left corner.
#pragma once

// Bitmap resources, both 24-bit and the same images in both modules.
constexpr int LeverBitmapDepth = 24;         // bits per pixel
constexpr unsigned LeverRodBitmap = 0x1000;  // the vertical rod, the background
constexpr int LeverRodWidth = 109;
constexpr int LeverRodHeight = 105;
constexpr unsigned LeverKnobBitmap = 0x1003;  // the ball knob
constexpr int LeverKnobWidth = 110;
constexpr int LeverKnobHeight = 110;

// The knob is a slider the host places from the simulator's lever position
// v: its top-left corner at (KnobRestX, KnobRestY + KnobScaleY x v). The
// scale is negative because a larger v raises the knob: 1.0 lifts the
// throttle knob 60 rows, to row 10, and the mixture knob 35 rows, to row 0.
constexpr int ThrottleKnobRestX = 0;
constexpr int ThrottleKnobRestY = 70;
constexpr double ThrottleKnobScaleY = -60.0;  // pixels per unit of token 392
constexpr int MixtureKnobRestX = 0;
constexpr int MixtureKnobRestY = 35;
constexpr double MixtureKnobScaleY = -35.0;  // pixels per unit of token 393

// The simulator's lever positions the knobs follow.
constexpr int ThrottleLeverToken = 392;
constexpr int MixtureLeverToken = 393;

// Key events of the two click areas, sent with the value 0.
constexpr unsigned ThrottleUpEvent = 0x1003E;    // 65598
constexpr unsigned ThrottleDownEvent = 0x10042;  // 65602
constexpr unsigned MixtureUpEvent = 0x100EF;     // 65775
constexpr unsigned MixtureDownEvent = 0x100F1;   // 65777

// Click areas: x, y, width, height. Fixed halves of the gauge, whatever
// the knob's height: the upper area covers rows 0 to 49, the lower rows 46
// to 98, both over columns 0 to 107. They overlap in rows 46 to 49; rows 99
// to 104 and column 108 lie in neither.
#define LEVER_BOX_UP 0, 0, 108, 50
#define LEVER_BOX_DOWN 0, 46, 108, 53

// The host's tooltip text numbers.
constexpr unsigned ThrottleHelpId = 0xA8A7;  // 43175
constexpr unsigned MixtureHelpId = 0xA8A8;   // 43176
