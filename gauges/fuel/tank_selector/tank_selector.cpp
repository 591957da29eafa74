// The tank selector, gauge "selector": a handle on the left tank (0) or the
// right tank (1), set by clicks alone, each move with the switch click. It
// sends no key event itself: on every pre-update it writes its position into
// selpos, the named variable the fuel switch owns and turns into the
// simulator's fuel supply event.
#include "click_sound.h"
#include "host_panel.h"
#include "tank_selector_tables.h"

namespace {

extern GAUGE_HEADER SelectorHeader;
extern ELEMENT_ICON SelectorHandle;

constexpr UINT32 FaceFlags = ImageTransparent;
constexpr UINT32 HandleFlags = ImageTransparent | ImageErase;
// Under switch type 3 a value of k shows picture k.
constexpr UINT32 HandleSwitchType = 3;

// ---------------------------------------------------------------------------
// Module state: lives from load to unload, never saved. No life-cycle call
// resets the position.
// ---------------------------------------------------------------------------

SINT32 SelectorPosition = SelectorLeftTank;

// Bound by name to selpos on every pre-initialize: its pointer is then the
// address of the fuel switch's storage, a signed 32-bit integer, or 0.
MODULE_VAR SelposBinding = {0, 0, 0, 0.0, 0.0};

ClickSound SelectorSound = {0, 0, "SOUND\\Kesk_Ravik_sw2.wav"};

// ---------------------------------------------------------------------------
// Update routine: the handle picture follows the position.
// ---------------------------------------------------------------------------

FLOAT64 GAUGE_CALL SelectorValue(ELEMENT_ICON* element) {
    (void)element;
    return static_cast<FLOAT64>(SelectorPosition);
}

// ---------------------------------------------------------------------------
// Mouse routines: every real move clicks, a click against an end does not.
// ---------------------------------------------------------------------------

SINT32 GAUGE_CALL SelectorStepUp(PIXPOINT* point, UINT32 flags) {
    (void)point;
    (void)flags;
    SelectorPosition = SelectorPosition + 1;
    if (SelectorPosition > SelectorRightTank) {
        SelectorPosition = SelectorRightTank;
        return 0;
    }
    PlayClickSound(&SelectorSound);
    return 0;
}

SINT32 GAUGE_CALL SelectorStepDown(PIXPOINT* point, UINT32 flags) {
    (void)point;
    (void)flags;
    SelectorPosition = SelectorPosition - 1;
    if (SelectorPosition < SelectorLeftTank) {
        SelectorPosition = SelectorLeftTank;
        return 0;
    }
    PlayClickSound(&SelectorSound);
    return 0;
}

// ---------------------------------------------------------------------------
// Gauge callback
// ---------------------------------------------------------------------------

// The bound address lies in the fuel switch's module and is good only while
// the switch still publishes it: once the switch has withdrawn selpos (its
// pre-kill) or its module is gone, the address may point at nothing or at
// someone else's data. So before each write the name is looked up again,
// and the write goes ahead only while it still stands for the bound address;
// otherwise the binding is dropped, and the selector writes nothing until a
// later pre-initialize finds the name again.
void WriteSelpos(void) {
    if (SelposBinding.var_ptr == 0) return;
    MODULE_VAR published = {0, 0, 0, 0.0, 0.0};
    InitializeVarByName(&published, "selpos");
    if (published.var_ptr != SelposBinding.var_ptr) {
        SelposBinding.var_ptr = 0;
        return;
    }
    *static_cast<SINT32*>(SelposBinding.var_ptr) = SelectorPosition;
}

void GAUGE_CALL SelectorGaugeCallback(GAUGE_HEADER* header, SINT32 service_id, UINT32 extra) {
    (void)header;
    (void)extra;
    switch (service_id) {
        case ServicePostInstall:
            ClickSoundPostInstall(&SelectorSound);
            break;
        case ServicePreInitialize:
            // Without the fuel switch's selpos the pointer stays 0.
            InitializeVarByName(&SelposBinding, "selpos");
            break;
        case ServicePreUpdate:
            WriteSelpos();
            break;
        case ServicePreKill:
            // The binding is left as it is; the next pre-initialize binds afresh.
            ClickSoundPreKill(&SelectorSound);
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

// Failure table F, on the face only.
FAILURE_ENTRY SelectorFailures[] = {{20, 2}, {0, 0}};

ELEMENT_HEADER* SelectorHandleNext[] = {&SelectorHandle.header, 0};

// The chain: the face, then the handle. Header fields: kind, bitmap,
// position, previous position, offset, gauge header, previous element, next
// list, failure table, image flags, second flags, reserved.

// Index 0.
ELEMENT_STATIC_IMAGE SelectorFace = {
    {ELEMENT_TYPE_STATIC_IMAGE, SelectorFaceBitmap, {0, 0}, {0, 0}, {0, 0}, &SelectorHeader, 0,
     SelectorHandleNext, SelectorFailures, FaceFlags, 0, 0},
    {0}};

// Index 1, the end of the chain: no variable of its own, the picture follows
// SelectorValue. Then: variable, host word, switch type, host word, scale,
// host word, picture count, host words, update routine.
ELEMENT_ICON SelectorHandle = {
    {ELEMENT_TYPE_ICON, SelectorHandleBitmap, {0, 0}, {0, 0}, {0, 0}, &SelectorHeader, 0, 0, 0, HandleFlags,
     0, 0},
    {0, 0, 0, 0.0, 0.0}, 0, HandleSwitchType, 0, 0.0, 0, SelectorHandlePictureCount, {0}, SelectorValue};

ELEMENT_HEADER* SelectorElements[] = {&SelectorFace.header, 0};

// One call per click, no repeat while held.
// Columns: kind, box, cursor, help id, flags, event id, routine, extra.
MOUSE_RECT SelectorMouse[] = {
    {MouseRectParent, {0, 0, 0, 0}, CursorNone, SelectorHelpId, 0, 0, 0, 0},
    {MouseRectChild, {SELECTOR_BOX_UP}, CursorUpArrow, 0, MouseLeftClick, 0, SelectorStepUp, 0},
    {MouseRectChild, {SELECTOR_BOX_DOWN}, CursorDownArrow, 0, MouseLeftClick, 0, SelectorStepDown, 0},
    {MouseRectEndParent, {0, 0, 0, 0}, CursorNone, 0, 0, 0, 0, 0},
    {MouseRectEnd, {0, 0, 0, 0}, CursorNone, 0, 0, 0, 0, 0},
};

GAUGE_HEADER SelectorHeader = {
    GAUGE_HEADER_VERSION_700,  //  1 version
    "selector",                //  2 name
    SelectorElements,          //  3 element list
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
    SelectorMouse,             // 21 mouse table
    SelectorGaugeCallback,     // 22 gauge callback
    0,                         // 23 user data
    {0},                       // 24 to 30
};

}  // namespace

GAUGE_MODULE_EXPORTS(&SelectorHeader, 0)
