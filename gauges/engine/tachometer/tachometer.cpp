// The tachometer, gauge "rpm": a dial in revolutions per minute from 0 to
// 1600 with one needle. A lit overlay over the face and a lit needle replace
// the normal needle when the panel light is on. No click areas: the mouse
// table only gives the host the gauge's tooltip.
#include "element_chain.h"
#include "host_panel.h"
#include "tachometer_tables.h"

namespace {

extern GAUGE_HEADER RpmHeader;
extern ELEMENT_ICON RpmOverlay;
extern ELEMENT_NEEDLE RpmNeedleLit;
extern ELEMENT_NEEDLE RpmNeedleNormal;

// Engine speed in revolutions per minute, shown as delivered.
constexpr SINT32 EngineSpeedToken = 390;

constexpr UINT32 FaceFlags = ImageTransparent;
constexpr UINT32 LitSetFlags = ImageHidden | ImageBright | ImageErase | ImageTransparent;
constexpr UINT32 NormalSetFlags = ImageHidden | ImageErase | ImageTransparent;

// ---------------------------------------------------------------------------
// Module state: the two variables the host refreshes on each LookupVar.
// ---------------------------------------------------------------------------

// The panel-light value that chooses between the lit and the normal set.
MODULE_VAR LightVar = {LIGHT_TOKEN, 0, 0, 0.0, 0.0};
// The engine speed, looked up by the needles themselves: their own
// variables carry no token.
MODULE_VAR EngineSpeedVar = {EngineSpeedToken, 0, 0, 0.0, 0.0};

// ---------------------------------------------------------------------------
// Update routine of both needles: the engine speed in rpm, at most RpmLimit.
// ---------------------------------------------------------------------------

// Only the top is limited, so the needle stops on the 1600 row and never
// reaches the 1700 one; a negative speed is passed on for the host's table
// rule to place.
FLOAT64 GAUGE_CALL RpmNeedleValue(ELEMENT_NEEDLE* element) {
    (void)element;
    LookupVar(&EngineSpeedVar);
    if (EngineSpeedVar.var_value > RpmLimit) return RpmLimit;
    return EngineSpeedVar.var_value;
}

// ---------------------------------------------------------------------------
// Gauge callback: the lit-set switching on every pre-update.
// ---------------------------------------------------------------------------

// Lit set: the overlay and the lit needle. Normal set: the normal needle.
// Both change in the same pre-update, before the elements are drawn.
const UINT32 RpmLitIndexes[] = {1, 2};
const UINT32 RpmNormalIndexes[] = {3};
const LIT_SETS RpmLitSets = {RpmLitIndexes, 2, RpmNormalIndexes, 1};

void GAUGE_CALL RpmGaugeCallback(GAUGE_HEADER* header, SINT32 service_id, UINT32 extra) {
    (void)extra;
    if (service_id != ServicePreUpdate) return;
    SwitchLitSets(header, &LightVar, &RpmLitSets);
}

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

#define RPM_DIAL_POINT(x, y, value) {{x, y}, value, 0, 0},
NONLINEARITY_POINT RpmDial[RpmDialRowCount] = {RPM_DIAL_ROWS(RPM_DIAL_POINT)};
#undef RPM_DIAL_POINT

// Failure table F, shared by the face and both needles; the overlay
// carries none.
FAILURE_ENTRY RpmFailures[] = {{20, 2}, {0, 0}};

ELEMENT_HEADER* RpmOverlayNext[] = {&RpmOverlay.header, 0};
ELEMENT_HEADER* RpmNeedleLitNext[] = {&RpmNeedleLit.header, 0};
ELEMENT_HEADER* RpmNeedleNormalNext[] = {&RpmNeedleNormal.header, 0};

// The chain: the face, then the lit set (indexes 1 and 2) and the normal
// set (3). Header fields: kind, bitmap, position (a needle's pivot on the
// face), previous position, pivot in the bitmap, gauge header, previous
// element, next list, failure table, image flags, second flags, reserved.

// Index 0.
ELEMENT_STATIC_IMAGE RpmFace = {
    {ELEMENT_TYPE_STATIC_IMAGE, RpmFaceBitmap, {0, 0}, {0, 0}, {0, 0}, &RpmHeader, 0,
     RpmOverlayNext, RpmFailures, FaceFlags, 0, 0},
    {0}};

// Index 1: one picture, no variable, no routine; only shown or hidden.
// Then: variable, host word, switch type, host word, scale, host word,
// picture count, host words, update routine.
ELEMENT_ICON RpmOverlay = {
    {ELEMENT_TYPE_ICON, RpmOverlayBitmap, {0, 0}, {0, 0}, {0, 0}, &RpmHeader, 0,
     RpmNeedleLitNext, 0, LitSetFlags, 0, 0},
    {0, 0, 0, 0.0, 0.0}, 0, 0, 0, 0.0, 0, 1, {0}, 0};

// Index 2. Then: variable, host words, table, row count, host words, update
// routine, host words.
ELEMENT_NEEDLE RpmNeedleLit = {
    {ELEMENT_TYPE_NEEDLE, RpmNeedleLitBitmap, {RpmPivotX, RpmPivotY}, {0, 0},
     {RpmNeedlePivotX, RpmNeedlePivotY}, &RpmHeader, 0, RpmNeedleNormalNext, RpmFailures,
     LitSetFlags, 0, 0},
    {0, 0, 0, 0.0, 0.0}, {0}, RpmDial, RpmDialRowCount, {0}, RpmNeedleValue, {0}};

// Index 3, the end of the chain.
ELEMENT_NEEDLE RpmNeedleNormal = {
    {ELEMENT_TYPE_NEEDLE, RpmNeedleBitmap, {RpmPivotX, RpmPivotY}, {0, 0},
     {RpmNeedlePivotX, RpmNeedlePivotY}, &RpmHeader, 0, 0, RpmFailures, NormalSetFlags, 0, 0},
    {0, 0, 0, 0.0, 0.0}, {0}, RpmDial, RpmDialRowCount, {0}, RpmNeedleValue, {0}};

ELEMENT_HEADER* RpmElements[] = {&RpmFace.header, 0};

// No click areas, only the tooltip of the whole gauge.
// Columns: kind, box, cursor, help id, flags, event id, routine, extra.
MOUSE_RECT RpmMouse[] = {
    {MouseRectParent, {0, 0, 0, 0}, CursorNone, RpmHelpId, 0, 0, 0, 0},
    {MouseRectEndParent, {0, 0, 0, 0}, CursorNone, 0, 0, 0, 0, 0},
    {MouseRectEnd, {0, 0, 0, 0}, CursorNone, 0, 0, 0, 0, 0},
};

GAUGE_HEADER RpmHeader = {
    GAUGE_HEADER_VERSION_700,  //  1 version
    "rpm",                     //  2 name
    RpmElements,               //  3 element list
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
    RpmMouse,                  // 21 mouse table
    RpmGaugeCallback,          // 22 gauge callback
    0,                         // 23 user data
    {0},                       // 24 to 30
};

}  // namespace

GAUGE_MODULE_EXPORTS(&RpmHeader, 0)
