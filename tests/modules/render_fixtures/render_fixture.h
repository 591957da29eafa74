// The renderer's fixture module, render_dial: its geometry and colours,
// shared with the renderer's tests so that a test names the pixels the
// module's records and bitmaps put where.
#pragma once

// Background 64 x 48: the face, (200, 200, 200), with pixel (1, 1) pure
// black (the transparent colour) and pixel (2, 1) one step from it, (1, 0, 0).
#define RENDER_FACE_WIDTH 64
#define RENDER_FACE_HEIGHT 48
#define RENDER_FACE_GREY 200

// Element 1: a bright patch, (255, 255, 0), 8 x 8 at (2, 38); ImageBright.
#define RENDER_BRIGHT_X 2
#define RENDER_BRIGHT_Y 38
// Element 2: a green patch, 6 x 6 at (56, 2), hidden until the panel light
// (token 10) is exactly 1, hidden again at exactly 0.
#define RENDER_HIDDEN_X 56
#define RENDER_HIDDEN_Y 2
// Element 3: a white needle 26 x 3, its pivot pixel (1, 1) on the face's
// (32, 24); rows 0 -> (52, 24), 10 -> (32, 44), 20 -> (12, 24): east, south,
// west. It shows token 3003.
#define RENDER_PIVOT_X 32
#define RENDER_PIVOT_Y 24
#define RENDER_NEEDLE_TOKEN 3003
// Element 4: an icon of two 6 x 6 pictures at (4, 4), red then blue; shows token 3004.
#define RENDER_ICON_X 4
#define RENDER_ICON_Y 4
#define RENDER_ICON_TOKEN 3004
// Element 5: a slider, 4 x 4 (0, 128, 255) at (58, 40), y scale -10; y value token 3005.
#define RENDER_SLIDER_X 58
#define RENDER_SLIDER_Y 40
#define RENDER_SLIDER_TOKEN 3005

// Mouse rows: (40, 30, 10, 10) hand, (0, 0, 20, 10) up arrow.
