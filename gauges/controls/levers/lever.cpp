// The throttle and mixture levers, gauges "thr" and "mixture": a ball knob
// on a vertical rod, placed by the host from the simulator's own lever
// position through the slider element. The gauge holds no state and no code
// for the knob; its two click areas each send one key event per click and
// per repeat while the button is held, and the simulator answers by moving
// its lever and so, through the token, the knob.
//
// One source for both modules: the build defines LEVER_THROTTLE or
// LEVER_MIXTURE.
#include "host_panel.h"
#include "lever_tables.h"

#if defined(LEVER_THROTTLE) == defined(LEVER_MIXTURE)
#error "define exactly one of LEVER_THROTTLE and LEVER_MIXTURE"
#endif

namespace {

extern GAUGE_HEADER LeverHeader;
extern ELEMENT_SLIDER LeverKnob;

// ---------------------------------------------------------------------------
// Mouse routines: one key event per call, always with the value 0. Both
// arguments are ignored.
// ---------------------------------------------------------------------------

#if defined(LEVER_THROTTLE)

const char LeverGaugeName[] = "thr";

SINT32 GAUGE_CALL ThrottleUpClick(PIXPOINT* point, UINT32 flags) {
    (void)point;
    (void)flags;
    TriggerKeyEvent(ThrottleUpEvent, 0);
    return 0;
}

SINT32 GAUGE_CALL ThrottleDownClick(PIXPOINT* point, UINT32 flags) {
    (void)point;
    (void)flags;
    TriggerKeyEvent(ThrottleDownEvent, 0);
    return 0;
}

constexpr MOUSE_FUNCTION LeverUpClick = ThrottleUpClick;
constexpr MOUSE_FUNCTION LeverDownClick = ThrottleDownClick;
constexpr PIXPOINT LeverKnobRest = {ThrottleKnobRestX, ThrottleKnobRestY};
constexpr SINT32 LeverToken = ThrottleLeverToken;
constexpr FLOAT64 LeverKnobScaleY = ThrottleKnobScaleY;
constexpr UINT32 LeverHelpId = ThrottleHelpId;

#else

const char LeverGaugeName[] = "mixture";

SINT32 GAUGE_CALL MixtureUpClick(PIXPOINT* point, UINT32 flags) {
    (void)point;
    (void)flags;
    TriggerKeyEvent(MixtureUpEvent, 0);
    return 0;
}

SINT32 GAUGE_CALL MixtureDownClick(PIXPOINT* point, UINT32 flags) {
    (void)point;
    (void)flags;
    TriggerKeyEvent(MixtureDownEvent, 0);
    return 0;
}

constexpr MOUSE_FUNCTION LeverUpClick = MixtureUpClick;
constexpr MOUSE_FUNCTION LeverDownClick = MixtureDownClick;
constexpr PIXPOINT LeverKnobRest = {MixtureKnobRestX, MixtureKnobRestY};
constexpr SINT32 LeverToken = MixtureLeverToken;
constexpr FLOAT64 LeverKnobScaleY = MixtureKnobScaleY;
constexpr UINT32 LeverHelpId = MixtureHelpId;

#endif

// ---------------------------------------------------------------------------
// Gauge callback: nothing to do on any service; the host reads the knob's
// variable itself.
// ---------------------------------------------------------------------------

void GAUGE_CALL LeverGaugeCallback(GAUGE_HEADER* header, SINT32 service_id, UINT32 extra) {
    (void)header;
    (void)service_id;
    (void)extra;
}

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

// On the rod only; the knob carries no table, so failure 20 leaves it alone.
FAILURE_ENTRY LeverFailures[] = {{20, 2}, {0, 0}};

ELEMENT_HEADER* LeverRodNext[] = {&LeverKnob.header, 0};

// Index 0.
ELEMENT_STATIC_IMAGE LeverRod = {
    {
        ELEMENT_TYPE_STATIC_IMAGE,  // kind
        LeverRodBitmap,             // bitmap
        {0, 0},                     // position
        {0, 0},                     // previous position
        {0, 0},                     // offset
        &LeverHeader,               // gauge header
        0,                          // previous element
        LeverRodNext,               // next list
        LeverFailures,              // failure table
        ImageTransparent,           // image flags
        0,                          // second flag word
        0,                          // reserved
    },
    {0},  // host words
};

// Index 1, the end of the chain. The host moves it from its rest position
// by the lever token times the y scale; no x variable, no x scale, no
// update routines, no limit.
ELEMENT_SLIDER LeverKnob = {
    {
        ELEMENT_TYPE_SLIDER,            // kind
        LeverKnobBitmap,                // bitmap
        LeverKnobRest,                  // position: top-left corner at v = 0
        {0, 0},                         // previous position
        {0, 0},                         // offset
        &LeverHeader,                   // gauge header
        0,                              // previous element
        0,                              // next list: the end of the chain
        0,                              // failure table
        ImageTransparent | ImageErase,  // image flags
        0,                              // second flag word
        0,                              // reserved
    },
    {0, 0, 0, 0.0, 0.0},           // x variable: none
    0,                             // x update callback
    0.0,                           // x scale
    0,                             // host word
    {LeverToken, 0, 0, 0.0, 0.0},  // y variable: the lever position
    0,                             // y update callback
    LeverKnobScaleY,               // y scale, pixels per unit
    {0},                           // host words
};

ELEMENT_HEADER* LeverElements[] = {&LeverRod.header, 0};

// The event ids are 0: the handlers send the events, not the host.
constexpr UINT32 LeverClickFlags = MouseLeftClick | MouseRepeatWhileHeld;
MOUSE_RECT LeverMouse[] = {
    // kind              box               cursor           help id      flags            event  routine         extra
    {MouseRectParent,    {0, 0, 0, 0},     CursorNone,      LeverHelpId, 0,               0,     0,              0},
    {MouseRectChild,     {LEVER_BOX_UP},   CursorUpArrow,   0,           LeverClickFlags, 0,     LeverUpClick,   0},
    {MouseRectChild,     {LEVER_BOX_DOWN}, CursorDownArrow, 0,           LeverClickFlags, 0,     LeverDownClick, 0},
    {MouseRectEndParent, {0, 0, 0, 0},     CursorNone,      0,           0,               0,     0,              0},
    {MouseRectEnd,       {0, 0, 0, 0},     CursorNone,      0,           0,               0,     0,              0},
};

GAUGE_HEADER LeverHeader = {
    GAUGE_HEADER_VERSION_700,  //  1 version
    LeverGaugeName,            //  2 name
    LeverElements,             //  3 element list
    GaugeQuery,                //  4
    GaugeInstall,              //  5
    GaugeInitialize,           //  6
    GaugeUpdate,               //  7
    GaugeGenerate,             //  8
    GaugeDraw,                 //  9
    GaugeKill,                 // 10
    0,                         // 11
    38,                        // 12 default width, mm
    0,                         // 13 default height
    0.0f,                      // 14 x adjust
    0.0f,                      // 15 y adjust
    0,                         // 16
    0,                         // 17
    0,                         // 18 position x
    0,                         // 19 position y
    0,                         // 20
    LeverMouse,                // 21 mouse table
    LeverGaugeCallback,        // 22 gauge callback
    0,                         // 23 user data
    {0},                       // 24 to 30
};

}  // namespace

GAUGE_MODULE_EXPORTS(&LeverHeader, 0)
