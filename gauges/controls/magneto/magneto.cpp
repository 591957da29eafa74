// The magneto switch, gauge "mag": a face with a lever drawn as one of four
// pictures. The gauge keeps no switch state of its own between updates:
// every update works the position out of the simulator's magneto values,
// so the lever always shows the simulator's state. A click on the right
// half steps one position up, on the left half one down; an accepted step
// plays the switch click and then sends its key event, which the simulator
// answers by changing the values the next update reads back.
#include "click_sound.h"
#include "host_panel.h"
#include "magneto_tables.h"

namespace {

extern GAUGE_HEADER MagnetoHeader;
extern ELEMENT_ICON MagnetoLever;

// ---------------------------------------------------------------------------
// Module state: lives from load to unload, never saved.
// ---------------------------------------------------------------------------

// The switch position: overwritten by every update from the simulator (0 to
// 4), stepped by the clicks in between (kept within 0 to 3).
SINT32 MagnetoPosition = 0;

ClickSound MagnetoClick = {0, 0, MAGNETO_CLICK_SOUND};

// ---------------------------------------------------------------------------
// Icon update routine
// ---------------------------------------------------------------------------

// The records are made afresh on every call and looked up in token order;
// none is bound. Every test is exact: a magneto value other than 0 and 1
// counts as "any other pair", position 3.
FLOAT64 GAUGE_CALL MagnetoPositionValue(ELEMENT_ICON* element) {
    (void)element;
    MODULE_VAR m2 = {MagnetoM2Token, 0, 0, 0.0, 0.0};
    MODULE_VAR m1 = {MagnetoM1Token, 0, 0, 0.0, 0.0};
    MODULE_VAR past = {MagnetoPastToken, 0, 0, 0.0, 0.0};
    LookupVar(&m2);
    LookupVar(&m1);
    LookupVar(&past);
    if (past.var_value != 0.0)
        MagnetoPosition = MagnetoPast;
    else if (m2.var_value == 0.0 && m1.var_value == 0.0)
        MagnetoPosition = MagnetoOff;
    else if (m2.var_value == 1.0 && m1.var_value == 0.0)
        MagnetoPosition = MagnetoM2;
    else if (m2.var_value == 0.0 && m1.var_value == 1.0)
        MagnetoPosition = MagnetoM1;
    else
        MagnetoPosition = MagnetoBoth;
    return MagnetoPosition;
}

// ---------------------------------------------------------------------------
// Mouse routines: one call per click, no repeat. A step past either end is
// cut back with nothing played or sent. The key event goes out whether or
// not the sound played.
// ---------------------------------------------------------------------------

SINT32 GAUGE_CALL MagnetoStepUp(PIXPOINT* point, UINT32 flags) {
    (void)point;
    (void)flags;
    MagnetoPosition = MagnetoPosition + 1;
    if (MagnetoPosition > MagnetoBoth) {
        MagnetoPosition = MagnetoBoth;
        return 0;
    }
    PlayClickSound(&MagnetoClick);
    TriggerKeyEvent(MagnetoUpEvent, 0);
    return 0;
}

SINT32 GAUGE_CALL MagnetoStepDown(PIXPOINT* point, UINT32 flags) {
    (void)point;
    (void)flags;
    MagnetoPosition = MagnetoPosition - 1;
    if (MagnetoPosition < MagnetoOff) {
        MagnetoPosition = MagnetoOff;
        return 0;
    }
    PlayClickSound(&MagnetoClick);
    TriggerKeyEvent(MagnetoDownEvent, 0);
    return 0;
}

// ---------------------------------------------------------------------------
// Gauge callback: the click sound's load and release.
// ---------------------------------------------------------------------------

void GAUGE_CALL MagnetoGaugeCallback(GAUGE_HEADER* header, SINT32 service_id, UINT32 extra) {
    (void)header;
    (void)extra;
    switch (service_id) {
    case ServicePostInstall:
        ClickSoundPostInstall(&MagnetoClick);
        break;
    case ServicePreKill:
        ClickSoundPreKill(&MagnetoClick);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

// Failure table F, on the face only.
FAILURE_ENTRY MagnetoFailures[] = {{20, 2}, {0, 0}};

ELEMENT_HEADER* MagnetoFaceNext[] = {&MagnetoLever.header, 0};

// Index 0.
ELEMENT_STATIC_IMAGE MagnetoFace = {
    {
        ELEMENT_TYPE_STATIC_IMAGE,  // kind
        MagnetoFaceBitmap,          // bitmap
        {0, 0},                     // position
        {0, 0},                     // previous position
        {0, 0},                     // offset
        &MagnetoHeader,             // gauge header
        0,                          // previous element
        MagnetoFaceNext,            // next list
        MagnetoFailures,            // failure table
        ImageTransparent,           // image flags
        0,                          // second flag word
        0,                          // reserved
    },
    {0},  // host words
};

// Index 1, the end of the chain. No variable of its own: the picture
// follows MagnetoPositionValue, 0 to 3 selecting 0x2000 to 0x2003.
ELEMENT_ICON MagnetoLever = {
    {
        ELEMENT_TYPE_ICON,                 // kind
        MagnetoLeverBitmap,                // bitmap of picture 0
        {MagnetoLeverX, MagnetoLeverY},    // position
        {0, 0},                            // previous position
        {0, 0},                            // offset
        &MagnetoHeader,                    // gauge header
        0,                                 // previous element
        0,                                 // next list: the end of the chain
        0,                                 // failure table
        ImageTransparent | ImageErase,     // image flags
        0,                                 // second flag word
        0,                                 // reserved
    },
    {0, 0, 0, 0.0, 0.0},    // own variable: none
    0,                      // host word
    1,                      // switch type
    0,                      // host word
    3.0,                    // scale
    0,                      // host word
    MagnetoLeverPictures,   // picture count
    {0},                    // host words
    MagnetoPositionValue,   // update routine
};

ELEMENT_HEADER* MagnetoElements[] = {&MagnetoFace.header, 0};

// The left button alone: every click gives one call, holding repeats
// nothing.
MOUSE_RECT MagnetoMouse[] = {
    // kind              box                 cursor           help id        flags           event  routine          extra
    {MouseRectParent,    {0, 0, 0, 0},       CursorNone,      MagnetoHelpId, 0,              0,     0,               0},
    {MouseRectChild,     {MAGNETO_BOX_UP},   CursorUpArrow,   0,             MouseLeftClick, 0,     MagnetoStepUp,   0},
    {MouseRectChild,     {MAGNETO_BOX_DOWN}, CursorDownArrow, 0,             MouseLeftClick, 0,     MagnetoStepDown, 0},
    {MouseRectEndParent, {0, 0, 0, 0},       CursorNone,      0,             0,              0,     0,               0},
    {MouseRectEnd,       {0, 0, 0, 0},       CursorNone,      0,             0,              0,     0,               0},
};

GAUGE_HEADER MagnetoHeader = {
    GAUGE_HEADER_VERSION_700,  //  1 version
    "mag",                     //  2 name
    MagnetoElements,           //  3 element list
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
    MagnetoMouse,              // 21 mouse table
    MagnetoGaugeCallback,      // 22 gauge callback
    0,                         // 23 user data
    {0},                       // 24 to 30
};

}  // namespace

GAUGE_MODULE_EXPORTS(&MagnetoHeader, 0)
