// A test-only module for the renderer: one element of each kind the host
// draws, on a small face whose colours the tests know (render_fixture.h).
#include "element_chain.h"
#include "host_panel.h"
#include "render_fixture.h"

namespace {

// Builds one gauge wholly from static records: RenderHeader lists the root RenderFace, and from
// there each element leads to the next through a one-entry list, face, bright, hidden, needle,
// icon, slider. The records are defined last element first, so a next list names a record above
// it, while all six point back to RenderHeader and need it declared here. At run time the callback
// answers the pre-update service by switching the hidden patch with the light variable. The mouse
// table sends both its boxes to one click routine.
extern GAUGE_HEADER RenderHeader;
extern ELEMENT_STATIC_IMAGE RenderBright;
extern ELEMENT_STATIC_IMAGE RenderHidden;
extern ELEMENT_NEEDLE RenderNeedle;
extern ELEMENT_ICON RenderIcon;
extern ELEMENT_SLIDER RenderSlider;

// Key 20 with action 2, then the key 0 entry that ends the table. The face and the needle share
// it; the other four elements carry no table.
FAILURE_ENTRY RenderFailures[] = {{20, 2}, {0, 0}};

MODULE_VAR RenderLight = {LIGHT_TOKEN, 0, 0, 0.0, 0.0};
// A position in the element chain, counted from the face as 0: bright is 1, hidden is 2. Putting
// an element in front of RenderHidden shifts this number.
const UINT32 RenderLitIndexes[] = {2};
// The 1 is the length of RenderLitIndexes and has to grow with it.
const LIT_SETS RenderLitSets = {RenderLitIndexes, 1, 0, 0};

// All three points lie 20 pixels from the pivot (32, 24): 52 - 32 = 20 to the east, 44 - 24 = 20
// downwards, 12 - 32 = -20 to the west. RenderNeedle repeats the row count, 3.
NONLINEARITY_POINT RenderTable[] = {
    {{52, 24}, 0.0, 0, 0},
    {{32, 44}, 10.0, 0, 0},
    {{12, 24}, 20.0, 0, 0},
};

SINT32 GAUGE_CALL RenderClick(PIXPOINT* point, UINT32 flags) {
    (void)point;
    (void)flags;
    // Both child mouse rows share this routine, so its 0 is the answer for either box.
    return 0;
}

void GAUGE_CALL RenderCallback(GAUGE_HEADER* header, SINT32 service, UINT32 extra) {
    (void)extra;
    // Other services fall through with nothing done. The light is looked at before an update, so
    // the hidden patch's state is settled by the time the elements are updated.
    if (service == ServicePreUpdate) SwitchLitSets(header, &RenderLight, &RenderLitSets);
}

// Last in the chain, hence no next list. The x side has token 0, no routine and scale 0.0, so the
// y variable alone drives it.
ELEMENT_SLIDER RenderSlider = {{ELEMENT_TYPE_SLIDER,
                                0x3000,
                                {RENDER_SLIDER_X, RENDER_SLIDER_Y},
                                {0, 0},
                                {0, 0},
                                &RenderHeader,
                                0,
                                0,
                                0,
                                ImageTransparent | ImageErase,
                                0,
                                0},
                               {0, 0, 0, 0.0, 0.0},  // x variable
                               0,                    // x update routine
                               0.0,                  // x scale
                               0,
                               {RENDER_SLIDER_TOKEN, 0, 0, 0.0, 0.0},  // y variable
                               0,                                      // y update routine
                               -10.0,                                  // y scale
                               {0}};
// The one next element, then the 0 that ends the list; the other next lists have the same shape.
ELEMENT_HEADER* RenderIconNext[] = {&RenderSlider.header, 0};

// No update routine, so the token's own value picks the picture. The 2 is the number of pictures
// and must match the bitmaps.
ELEMENT_ICON RenderIcon = {{ELEMENT_TYPE_ICON,
                            0x2000,
                            {RENDER_ICON_X, RENDER_ICON_Y},
                            {0, 0},
                            {0, 0},
                            &RenderHeader,
                            0,
                            RenderIconNext,
                            0,
                            ImageTransparent | ImageErase,
                            0,
                            0},
                           {RENDER_ICON_TOKEN, 0, 0, 0.0, 0.0},
                           0,
                           3,
                           0,
                           0.0,
                           0,
                           2,
                           {0, 0, 0, 0},
                           0};
ELEMENT_HEADER* RenderNeedleNext[] = {&RenderIcon.header, 0};

// The offset (1, 1) is the pivot inside the 26 x 3 bitmap, its middle row, and the position puts
// that pixel on the face. Needle, icon and slider, the elements that follow a value, carry
// ImageErase; the static ones do not.
ELEMENT_NEEDLE RenderNeedle = {{ELEMENT_TYPE_NEEDLE,
                                0x1200,
                                {RENDER_PIVOT_X, RENDER_PIVOT_Y},
                                {0, 0},
                                {1, 1},
                                &RenderHeader,
                                0,
                                RenderNeedleNext,
                                RenderFailures,
                                ImageTransparent | ImageErase,
                                0,
                                0},
                               {RENDER_NEEDLE_TOKEN, 0, 0, 0.0, 0.0},
                               {0},
                               RenderTable,
                               3,
                               {0},
                               0,
                               {0}};
ELEMENT_HEADER* RenderHiddenNext[] = {&RenderNeedle.header, 0};

// Starts with ImageHidden in the record itself, so the patch stays out of sight until the callback
// first sees the light on.
ELEMENT_STATIC_IMAGE RenderHidden = {{ELEMENT_TYPE_STATIC_IMAGE,
                                      0x1300,
                                      {RENDER_HIDDEN_X, RENDER_HIDDEN_Y},
                                      {0, 0},
                                      {0, 0},
                                      &RenderHeader,
                                      0,
                                      RenderHiddenNext,
                                      0,
                                      ImageHidden | ImageBright | ImageTransparent,
                                      0,
                                      0},
                                     {0}};
ELEMENT_HEADER* RenderBrightNext[] = {&RenderHidden.header, 0};

// Chain position 1 is not in RenderLitIndexes, so the light does not switch this patch.
ELEMENT_STATIC_IMAGE RenderBright = {{ELEMENT_TYPE_STATIC_IMAGE,
                                      0x1100,
                                      {RENDER_BRIGHT_X, RENDER_BRIGHT_Y},
                                      {0, 0},
                                      {0, 0},
                                      &RenderHeader,
                                      0,
                                      RenderBrightNext,
                                      0,
                                      ImageBright | ImageTransparent,
                                      0,
                                      0},
                                     {0}};
ELEMENT_HEADER* RenderFaceNext[] = {&RenderBright.header, 0};

// The root, at the face's origin. ImageTransparent matters here: the face's pure black pixel (1,
// 1) is left out, while (1, 0, 0) beside it has to be drawn.
ELEMENT_STATIC_IMAGE RenderFace = {{ELEMENT_TYPE_STATIC_IMAGE,
                                    0x1000,
                                    {0, 0},
                                    {0, 0},
                                    {0, 0},
                                    &RenderHeader,
                                    0,
                                    RenderFaceNext,
                                    RenderFailures,
                                    ImageTransparent,
                                    0,
                                    0},
                                   {0}};

// Holds the root alone; the other five elements are reached through the next lists.
ELEMENT_HEADER* RenderElements[] = {&RenderFace.header, 0};

// Boxes are x, y, width, height: the hand covers x 40 to 49 and y 30 to 39. The up arrow's box, x
// 0 to 19 and y 0 to 9, also covers the whole icon, which spans 4 to 9 both ways.
MOUSE_RECT RenderMouse[] = {
    {MouseRectParent, {0, 0, 0, 0}, CursorNone, 0, 0, 0, 0, 0},
    {MouseRectChild, {40, 30, 10, 10}, CursorHand, 0, MouseLeftClick, 0, RenderClick, 0},
    {MouseRectChild, {0, 0, 20, 10}, CursorUpArrow, 0, MouseLeftClick, 0, RenderClick, 0},
    {MouseRectEndParent, {0, 0, 0, 0}, CursorNone, 0, 0, 0, 0, 0},
    {MouseRectEnd, {0, 0, 0, 0}, CursorNone, 0, 0, 0, 0, 0},
};

// Apart from the version, name and element list, content sits in the seven life-cycle routines,
// the mouse table and the callback; the remaining words are 0.
GAUGE_HEADER RenderHeader = {GAUGE_HEADER_VERSION_700,
                             "dial",
                             RenderElements,
                             GaugeQuery,
                             GaugeInstall,
                             GaugeInitialize,
                             GaugeUpdate,
                             GaugeGenerate,
                             GaugeDraw,
                             GaugeKill,
                             0,
                             0,
                             0,
                             0.0f,
                             0.0f,
                             0,
                             0,
                             0,
                             0,
                             0,
                             RenderMouse,
                             RenderCallback,
                             0,
                             {0}};

}  // namespace

// Stands after the unnamed namespace closes, since a name declared inside it has internal linkage
// and could not be exported.
GAUGE_MODULE_EXPORTS(&RenderHeader, 0)
