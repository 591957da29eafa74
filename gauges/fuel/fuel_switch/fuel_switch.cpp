// The fuel switch, gauge "switch": a fuel cock whose lever stands open on
// the left (0), closed (1) or open on the right (2), set by clicks alone.
// The module owns the named variable selpos, into which the tank selector
// writes the tank it is set to, and on every pre-update it tells the
// simulator the fuel supply: closed, or open from the left or right tank.
#include "click_sound.h"
#include "fuel_switch_tables.h"
#include "host_panel.h"

namespace {

extern GAUGE_HEADER FuelSwitchHeader;
extern ELEMENT_ICON FuelLever;

// Fuel supply events, 0x10000 + n, always sent with the value 0.
constexpr UINT32 FuelClosedEvent = 65955;
constexpr UINT32 FuelLeftTankEvent = 65957;
constexpr UINT32 FuelRightTankEvent = 65958;

// What selpos holds: the selector's position.
constexpr SINT32 SelposLeftTank = 0;
constexpr SINT32 SelposRightTank = 1;
// The host's type code for a signed 32-bit integer.
constexpr VAR_TYPE SelposVarType = 19;

constexpr UINT32 FaceFlags = ImageTransparent;
constexpr UINT32 LeverFlags = ImageTransparent | ImageErase;
// Under switch type 3 a value of k shows picture k.
constexpr UINT32 LeverSwitchType = 3;

// ---------------------------------------------------------------------------
// Module state: lives from load to unload, never saved. No life-cycle call
// resets it, so a freshly loaded switch stands open on the left.
// ---------------------------------------------------------------------------

SINT32 FuelSwitchPosition = FuelSwitchOpenLeft;

// The storage published as selpos. Only the tank selector writes it, through
// the address the host gives it for the name; it keeps its value while the
// name is withdrawn.
SINT32 Selpos = SelposLeftTank;

ClickSound FuelSwitchSound = {0, 0, "SOUND\\Kesk_Ravik_sw2.wav"};

// ---------------------------------------------------------------------------
// Update routine: the lever picture follows the position.
// ---------------------------------------------------------------------------

FLOAT64 GAUGE_CALL FuelSwitchValue(ELEMENT_ICON* element) {
    (void)element;
    return static_cast<FLOAT64>(FuelSwitchPosition);
}

// ---------------------------------------------------------------------------
// Mouse routines: one step per click. The click sounds only when the lever
// leaves the closed position; the moves into it are silent. The new supply
// state goes out with the next pre-update, not from here.
// ---------------------------------------------------------------------------

SINT32 GAUGE_CALL FuelSwitchStepUp(PIXPOINT* point, UINT32 flags) {
    (void)point;
    (void)flags;
    FuelSwitchPosition = FuelSwitchPosition + 1;
    if (FuelSwitchPosition > FuelSwitchOpenRight) {
        FuelSwitchPosition = FuelSwitchOpenRight;
        return 0;
    }
    if (FuelSwitchPosition == FuelSwitchOpenRight) PlayClickSound(&FuelSwitchSound);
    return 0;
}

SINT32 GAUGE_CALL FuelSwitchStepDown(PIXPOINT* point, UINT32 flags) {
    (void)point;
    (void)flags;
    FuelSwitchPosition = FuelSwitchPosition - 1;
    if (FuelSwitchPosition < FuelSwitchOpenLeft) {
        FuelSwitchPosition = FuelSwitchOpenLeft;
        return 0;
    }
    if (FuelSwitchPosition == FuelSwitchOpenLeft) PlayClickSound(&FuelSwitchSound);
    return 0;
}

// ---------------------------------------------------------------------------
// Gauge callback
// ---------------------------------------------------------------------------

// Sent on every pre-update, changed or not: closed whatever selpos holds;
// open, the tank selpos names; open with selpos naming no tank, nothing.
void SendFuelSupply(void) {
    if (FuelSwitchPosition == FuelSwitchClosed) {
        TriggerKeyEvent(FuelClosedEvent, 0);
        return;
    }
    if (Selpos == SelposLeftTank)
        TriggerKeyEvent(FuelLeftTankEvent, 0);
    else if (Selpos == SelposRightTank)
        TriggerKeyEvent(FuelRightTankEvent, 0);
}

void GAUGE_CALL FuelSwitchGaugeCallback(GAUGE_HEADER* header, SINT32 service_id, UINT32 extra) {
    (void)header;
    (void)extra;
    switch (service_id) {
        case ServicePostInstall:
            ClickSoundPostInstall(&FuelSwitchSound);
            break;
        case ServicePreInitialize:
            RegisterVarByName(&Selpos, SelposVarType, "selpos");
            break;
        case ServicePreUpdate:
            SendFuelSupply();
            break;
        case ServicePreKill:
            UnregisterVarByName("selpos");
            ClickSoundPreKill(&FuelSwitchSound);
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

// Failure table F, on the face only.
FAILURE_ENTRY FuelSwitchFailures[] = {{20, 2}, {0, 0}};

ELEMENT_HEADER* FuelLeverNext[] = {&FuelLever.header, 0};

// The chain: the face, then the lever. Header fields: kind, bitmap, position,
// previous position, offset, gauge header, previous element, next list,
// failure table, image flags, second flags, reserved.

// Index 0.
ELEMENT_STATIC_IMAGE FuelSwitchFace = {
    {ELEMENT_TYPE_STATIC_IMAGE, FuelSwitchFaceBitmap, {0, 0}, {0, 0}, {0, 0}, &FuelSwitchHeader, 0,
     FuelLeverNext, FuelSwitchFailures, FaceFlags, 0, 0},
    {0}};

// Index 1, the end of the chain: no variable of its own, the picture follows
// FuelSwitchValue. Then: variable, host word, switch type, host word, scale,
// host word, picture count, host words, update routine.
ELEMENT_ICON FuelLever = {
    {ELEMENT_TYPE_ICON, FuelLeverBitmap, {0, 0}, {0, 0}, {0, 0}, &FuelSwitchHeader, 0, 0, 0, LeverFlags, 0,
     0},
    {0, 0, 0, 0.0, 0.0}, 0, LeverSwitchType, 0, 0.0, 0, FuelLeverPictureCount, {0}, FuelSwitchValue};

ELEMENT_HEADER* FuelSwitchElements[] = {&FuelSwitchFace.header, 0};

// One call per click, no repeat while held.
// Columns: kind, box, cursor, help id, flags, event id, routine, extra.
MOUSE_RECT FuelSwitchMouse[] = {
    {MouseRectParent, {0, 0, 0, 0}, CursorNone, 0, 0, 0, 0, 0},
    {MouseRectChild, {FUEL_SWITCH_BOX_UP}, CursorUpArrow, 0, MouseLeftClick, 0, FuelSwitchStepUp, 0},
    {MouseRectChild, {FUEL_SWITCH_BOX_DOWN}, CursorDownArrow, 0, MouseLeftClick, 0, FuelSwitchStepDown, 0},
    {MouseRectEndParent, {0, 0, 0, 0}, CursorNone, 0, 0, 0, 0, 0},
    {MouseRectEnd, {0, 0, 0, 0}, CursorNone, 0, 0, 0, 0, 0},
};

GAUGE_HEADER FuelSwitchHeader = {
    GAUGE_HEADER_VERSION_700,  //  1 version
    "switch",                  //  2 name
    FuelSwitchElements,        //  3 element list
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
    FuelSwitchMouse,           // 21 mouse table
    FuelSwitchGaugeCallback,   // 22 gauge callback
    0,                         // 23 user data
    {0},                       // 24 to 30
};

}  // namespace

GAUGE_MODULE_EXPORTS(&FuelSwitchHeader, 0)
