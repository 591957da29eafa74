// The fuel quantity gauges, gauge "fuel": a dial from 0 to 175 litres with
// one needle showing the contents of one tank, built twice from this source,
// once for the right tank (token 303) and once for the left (token 304), as
// FUEL_TANK_TOKEN says. A lit overlay and a lit needle replace the normal
// needle when the panel light is on.
#include "element_chain.h"
#include "fuel_quantity_tables.h"
#include "host_panel.h"

namespace {

// Tank contents in US gallons.
constexpr SINT32 RightTankToken = 303;
constexpr SINT32 LeftTankToken = 304;

#if !defined(FUEL_TANK_TOKEN)
#error "FUEL_TANK_TOKEN: the token of the tank this module shows, 303 or 304"
#endif
static_assert(FUEL_TANK_TOKEN == RightTankToken || FUEL_TANK_TOKEN == LeftTankToken,
              "a fuel quantity module shows token 303 or 304");
constexpr bool ShowsRightTank = FUEL_TANK_TOKEN == RightTankToken;

// The token both needles carry in their own variable, in both modules. The
// host refreshes it, but TankNeedleValue reads the module variables instead.
constexpr SINT32 NeedleOwnToken = LeftTankToken;

constexpr UINT32 FaceFlags = ImageTransparent;
constexpr UINT32 LitSetFlags = ImageHidden | ImageBright | ImageErase | ImageTransparent;
constexpr UINT32 NormalSetFlags = ImageHidden | ImageErase | ImageTransparent;

extern GAUGE_HEADER FuelHeader;
extern ELEMENT_ICON FuelOverlay;
extern ELEMENT_NEEDLE FuelNeedleLit;
extern ELEMENT_NEEDLE FuelNeedleNormal;

// ---------------------------------------------------------------------------
// Module state: the three module variables, refreshed on each LookupVar.
// ---------------------------------------------------------------------------

// The panel-light value that chooses between the lit and the normal set.
MODULE_VAR LightVar = {LIGHT_TOKEN, 0, 0, 0.0, 0.0};
MODULE_VAR LeftTankVar = {LeftTankToken, 0, 0, 0.0, 0.0};
MODULE_VAR RightTankVar = {RightTankToken, 0, 0, 0.0, 0.0};

// ---------------------------------------------------------------------------
// Update routine of both needles: the tank contents in litres.
// ---------------------------------------------------------------------------

// Both modules look up both tanks, left first. No limits: a value past 175
// or below 0 goes to the host unchanged, and its table handling places it.
FLOAT64 GAUGE_CALL TankNeedleValue(ELEMENT_NEEDLE* element) {
    (void)element;
    LookupVar(&LeftTankVar);
    LookupVar(&RightTankVar);
    FLOAT64 gallons = ShowsRightTank ? RightTankVar.var_value : LeftTankVar.var_value;
    return gallons * LitresPerGallon;
}

// ---------------------------------------------------------------------------
// Gauge callback: the lit-set switching on every pre-update.
// ---------------------------------------------------------------------------

// Lit set: the overlay and the lit needle. Normal set: the normal needle.
const UINT32 FuelLitIndexes[] = {1, 2};
const UINT32 FuelNormalIndexes[] = {3};
const LIT_SETS FuelLitSets = {FuelLitIndexes, 2, FuelNormalIndexes, 1};

void GAUGE_CALL FuelGaugeCallback(GAUGE_HEADER* header, SINT32 service_id, UINT32 extra) {
    (void)extra;
    if (service_id != ServicePreUpdate) return;
    SwitchLitSets(header, &LightVar, &FuelLitSets);
}

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

#define FUEL_DIAL_POINT(x, y, value) {{x, y}, value, 0, 0},
NONLINEARITY_POINT FuelDial[FuelDialRowCount] = {FUEL_DIAL_ROWS(FUEL_DIAL_POINT)};
#undef FUEL_DIAL_POINT

// Failure table F, shared by the face and both needles; the overlay carries
// none.
FAILURE_ENTRY FuelFailures[] = {{20, 2}, {0, 0}};

ELEMENT_HEADER* FuelOverlayNext[] = {&FuelOverlay.header, 0};
ELEMENT_HEADER* FuelNeedleLitNext[] = {&FuelNeedleLit.header, 0};
ELEMENT_HEADER* FuelNeedleNormalNext[] = {&FuelNeedleNormal.header, 0};

// The chain: the face, then the lit set (indexes 1 and 2) and the normal set
// (3). Header fields: kind, bitmap, position (a needle's pivot on the face),
// previous position, pivot in the bitmap, gauge header, previous element,
// next list, failure table, image flags, second flags, reserved.

// Index 0.
ELEMENT_STATIC_IMAGE FuelFace = {
    {ELEMENT_TYPE_STATIC_IMAGE, FuelFaceBitmap, {0, 0}, {0, 0}, {0, 0}, &FuelHeader, 0, FuelOverlayNext,
     FuelFailures, FaceFlags, 0, 0},
    {0}};

// Index 1: one picture, no variable, no routine; only shown or hidden.
// Then: variable, host word, switch type, host word, scale, host word,
// picture count, host words, update routine.
ELEMENT_ICON FuelOverlay = {
    {ELEMENT_TYPE_ICON, FuelOverlayBitmap, {0, 0}, {0, 0}, {0, 0}, &FuelHeader, 0, FuelNeedleLitNext, 0,
     LitSetFlags, 0, 0},
    {0, 0, 0, 0.0, 0.0}, 0, 0, 0, 0.0, 0, 1, {0}, 0};

// Index 2. Then: variable, host words, table, row count, host words, update
// routine, host words.
ELEMENT_NEEDLE FuelNeedleLit = {
    {ELEMENT_TYPE_NEEDLE, FuelNeedleLitBitmap, {FuelPivotX, FuelPivotY}, {0, 0},
     {FuelNeedlePivotX, FuelNeedlePivotY}, &FuelHeader, 0, FuelNeedleNormalNext, FuelFailures, LitSetFlags, 0,
     0},
    {NeedleOwnToken, 0, 0, 0.0, 0.0}, {0}, FuelDial, FuelDialRowCount, {0}, TankNeedleValue, {0}};

// Index 3, the end of the chain.
ELEMENT_NEEDLE FuelNeedleNormal = {
    {ELEMENT_TYPE_NEEDLE, FuelNeedleBitmap, {FuelPivotX, FuelPivotY}, {0, 0},
     {FuelNeedlePivotX, FuelNeedlePivotY}, &FuelHeader, 0, 0, FuelFailures, NormalSetFlags, 0, 0},
    {NeedleOwnToken, 0, 0, 0.0, 0.0}, {0}, FuelDial, FuelDialRowCount, {0}, TankNeedleValue, {0}};

ELEMENT_HEADER* FuelElements[] = {&FuelFace.header, 0};

// No click areas: the parent row carries the tooltip alone.
// Columns: kind, box, cursor, help id, flags, event id, routine, extra.
MOUSE_RECT FuelMouse[] = {
    {MouseRectParent, {0, 0, 0, 0}, CursorNone, FuelHelpId, 0, 0, 0, 0},
    {MouseRectEndParent, {0, 0, 0, 0}, CursorNone, 0, 0, 0, 0, 0},
    {MouseRectEnd, {0, 0, 0, 0}, CursorNone, 0, 0, 0, 0, 0},
};

GAUGE_HEADER FuelHeader = {
    GAUGE_HEADER_VERSION_700,  //  1 version
    "fuel",                    //  2 name
    FuelElements,              //  3 element list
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
    FuelMouse,                 // 21 mouse table
    FuelGaugeCallback,         // 22 gauge callback
    0,                         // 23 user data
    {0},                       // 24 to 30
};

}  // namespace

GAUGE_MODULE_EXPORTS(&FuelHeader, 0)
