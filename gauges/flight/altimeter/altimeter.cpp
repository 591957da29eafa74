// The altimeter, gauge "altimeter": a dial in metres from 0 to 8000 with the
// altitude needle and a reference needle that the pilot sets by clicking the
// right or left half of the face; two knob areas at the top send key events
// to the simulator. A lit overlay and lit needles replace the normal needles
// when the panel light is on.
#include "altimeter_tables.h"
#include "element_chain.h"
#include "host_panel.h"

namespace {

extern GAUGE_HEADER AltimeterHeader;
extern ELEMENT_ICON AltimeterOverlay;
extern ELEMENT_NEEDLE AltitudeNeedleLit;
extern ELEMENT_NEEDLE ReferenceNeedleLit;
extern ELEMENT_NEEDLE AltitudeNeedleNormal;
extern ELEMENT_NEEDLE ReferenceNeedleNormal;

// Altitude in feet.
constexpr SINT32 AltitudeToken = 74;

// Key events of the two knobs, 0x10000 + 347 and 0x10000 + 348, always sent
// with the value 0. The gauge shows nothing of their effect itself.
constexpr UINT32 KnobLeftEvent = 65883;
constexpr UINT32 KnobRightEvent = 65884;

constexpr UINT32 FaceFlags = ImageTransparent;
constexpr UINT32 LitSetFlags = ImageHidden | ImageBright | ImageErase | ImageTransparent;
constexpr UINT32 NormalSetFlags = ImageHidden | ImageErase | ImageTransparent;

// ---------------------------------------------------------------------------
// Module state: lives from load to unload, never saved.
// ---------------------------------------------------------------------------

// The panel-light value that chooses between the lit and the normal set.
MODULE_VAR LightVar = {LIGHT_TOKEN, 0, 0, 0.0, 0.0};
// The altitude, looked up by the altitude needles themselves: their own
// variables carry no token.
MODULE_VAR AltitudeVar = {AltitudeToken, 0, 0, 0.0, 0.0};

// Where the reference needle points, in metres. Clicks move it by
// ReferenceStep without a limit; ReferenceNeedleValue brings it back into
// the dial's range.
FLOAT64 ReferenceAltitude = 0.0;

// ---------------------------------------------------------------------------
// Update routines: each returns the value its needle shows, in metres.
// ---------------------------------------------------------------------------

// Feet to metres, kept within the dial. A value that is not a number fails
// every comparison; it is taken as below the dial and gives 0.
FLOAT64 GAUGE_CALL AltitudeNeedleValue(ELEMENT_NEEDLE* element) {
    (void)element;
    LookupVar(&AltitudeVar);
    FLOAT64 altitude = AltitudeVar.var_value * FeetToMetres;
    if (!(altitude >= AltimeterMinimum)) return AltimeterMinimum;
    if (altitude > AltimeterMaximum) return AltimeterMaximum;
    return altitude;
}

// The reference's bounds are applied here, in place: between a click and
// the next update it may stand beyond them. Both reference needles call
// this; the second call of an update finds nothing more to do.
FLOAT64 GAUGE_CALL ReferenceNeedleValue(ELEMENT_NEEDLE* element) {
    (void)element;
    if (ReferenceAltitude < AltimeterMinimum) {
        ReferenceAltitude = AltimeterMinimum;
        return AltimeterMinimum;
    }
    if (ReferenceAltitude > AltimeterMaximum) {
        ReferenceAltitude = AltimeterMaximum;
        return AltimeterMaximum;
    }
    return ReferenceAltitude;
}

// ---------------------------------------------------------------------------
// Mouse routines: once per click and per repeat while held.
// ---------------------------------------------------------------------------

SINT32 GAUGE_CALL KnobLeftClick(PIXPOINT* point, UINT32 flags) {
    (void)point;
    (void)flags;
    TriggerKeyEvent(KnobLeftEvent, 0);
    return 0;
}

SINT32 GAUGE_CALL KnobRightClick(PIXPOINT* point, UINT32 flags) {
    (void)point;
    (void)flags;
    TriggerKeyEvent(KnobRightEvent, 0);
    return 0;
}

SINT32 GAUGE_CALL ReferenceUpClick(PIXPOINT* point, UINT32 flags) {
    (void)point;
    (void)flags;
    ReferenceAltitude += ReferenceStep;
    return 0;
}

SINT32 GAUGE_CALL ReferenceDownClick(PIXPOINT* point, UINT32 flags) {
    (void)point;
    (void)flags;
    ReferenceAltitude -= ReferenceStep;
    return 0;
}

// ---------------------------------------------------------------------------
// Gauge callback: the lit-set switching on every pre-update.
// ---------------------------------------------------------------------------

// Lit set: the overlay, the lit altitude and reference needles. Normal set:
// the normal altitude and reference needles.
const UINT32 AltimeterLitIndexes[] = {1, 2, 3};
const UINT32 AltimeterNormalIndexes[] = {4, 5};
const LIT_SETS AltimeterLitSets = {AltimeterLitIndexes, 3, AltimeterNormalIndexes, 2};

void GAUGE_CALL AltimeterGaugeCallback(GAUGE_HEADER* header, SINT32 service_id, UINT32 extra) {
    (void)extra;
    if (service_id != ServicePreUpdate) return;
    SwitchLitSets(header, &LightVar, &AltimeterLitSets);
}

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

#define ALTIMETER_DIAL_POINT(x, y, value) {{x, y}, value, 0, 0},
NONLINEARITY_POINT AltimeterDial[AltimeterDialRowCount] = {ALTIMETER_DIAL_ROWS(ALTIMETER_DIAL_POINT)};
#undef ALTIMETER_DIAL_POINT

// Failure table F, shared by the face and the four needles; the overlay
// carries none.
FAILURE_ENTRY AltimeterFailures[] = {{20, 2}, {0, 0}};

ELEMENT_HEADER* AltimeterOverlayNext[] = {&AltimeterOverlay.header, 0};
ELEMENT_HEADER* AltitudeNeedleLitNext[] = {&AltitudeNeedleLit.header, 0};
ELEMENT_HEADER* ReferenceNeedleLitNext[] = {&ReferenceNeedleLit.header, 0};
ELEMENT_HEADER* AltitudeNeedleNormalNext[] = {&AltitudeNeedleNormal.header, 0};
ELEMENT_HEADER* ReferenceNeedleNormalNext[] = {&ReferenceNeedleNormal.header, 0};

// The chain: the face, then the lit set (indexes 1 to 3) and the normal set
// (4 and 5). Every needle's own variable carries token 0, so it shows what
// its update routine returns. Header fields: kind, bitmap, position (a
// needle's pivot on the face), previous position, pivot in the bitmap, gauge
// header, previous element, next list, failure table, image flags, second
// flags, reserved.

// Index 0.
ELEMENT_STATIC_IMAGE AltimeterFace = {
    {ELEMENT_TYPE_STATIC_IMAGE, AltimeterFaceBitmap, {0, 0}, {0, 0}, {0, 0}, &AltimeterHeader, 0,
     AltimeterOverlayNext, AltimeterFailures, FaceFlags, 0, 0},
    {0}};

// Index 1: one picture, no variable, no routine; only shown or hidden.
// Then: variable, host word, switch type, host word, scale, host word,
// picture count, host words, update routine.
ELEMENT_ICON AltimeterOverlay = {
    {ELEMENT_TYPE_ICON, AltimeterOverlayBitmap, {0, 0}, {0, 0}, {0, 0}, &AltimeterHeader, 0,
     AltitudeNeedleLitNext, 0, LitSetFlags, 0, 0},
    {0, 0, 0, 0.0, 0.0}, 0, 0, 0, 0.0, 0, 1, {0}, 0};

// Index 2. Then: variable, host words, table, row count, host words, update
// routine, host words.
ELEMENT_NEEDLE AltitudeNeedleLit = {
    {ELEMENT_TYPE_NEEDLE, AltitudeNeedleLitBitmap, {AltimeterPivotX, AltimeterPivotY}, {0, 0},
     {AltitudeNeedlePivotX, AltitudeNeedlePivotY}, &AltimeterHeader, 0, ReferenceNeedleLitNext,
     AltimeterFailures, LitSetFlags, 0, 0},
    {0, 0, 0, 0.0, 0.0}, {0}, AltimeterDial, AltimeterDialRowCount, {0}, AltitudeNeedleValue, {0}};

// Index 3.
ELEMENT_NEEDLE ReferenceNeedleLit = {
    {ELEMENT_TYPE_NEEDLE, ReferenceNeedleBitmap, {AltimeterPivotX, AltimeterPivotY}, {0, 0},
     {ReferenceNeedlePivotX, ReferenceNeedlePivotY}, &AltimeterHeader, 0, AltitudeNeedleNormalNext,
     AltimeterFailures, LitSetFlags, 0, 0},
    {0, 0, 0, 0.0, 0.0}, {0}, AltimeterDial, AltimeterDialRowCount, {0}, ReferenceNeedleValue, {0}};

// Index 4.
ELEMENT_NEEDLE AltitudeNeedleNormal = {
    {ELEMENT_TYPE_NEEDLE, AltitudeNeedleBitmap, {AltimeterPivotX, AltimeterPivotY}, {0, 0},
     {AltitudeNeedlePivotX, AltitudeNeedlePivotY}, &AltimeterHeader, 0, ReferenceNeedleNormalNext,
     AltimeterFailures, NormalSetFlags, 0, 0},
    {0, 0, 0, 0.0, 0.0}, {0}, AltimeterDial, AltimeterDialRowCount, {0}, AltitudeNeedleValue, {0}};

// Index 5, the end of the chain.
ELEMENT_NEEDLE ReferenceNeedleNormal = {
    {ELEMENT_TYPE_NEEDLE, ReferenceNeedleBitmap, {AltimeterPivotX, AltimeterPivotY}, {0, 0},
     {ReferenceNeedlePivotX, ReferenceNeedlePivotY}, &AltimeterHeader, 0, 0, AltimeterFailures,
     NormalSetFlags, 0, 0},
    {0, 0, 0, 0.0, 0.0}, {0}, AltimeterDial, AltimeterDialRowCount, {0}, ReferenceNeedleValue, {0}};

ELEMENT_HEADER* AltimeterElements[] = {&AltimeterFace.header, 0};

// The knobs at the top, then the right half (up) and the left half (down).
// Columns: kind, box, cursor, help id, flags, event id, routine, extra.
constexpr UINT32 AltimeterClickFlags = MouseLeftClick | MouseRepeatWhileHeld;
MOUSE_RECT AltimeterMouse[] = {
    {MouseRectParent, {0, 0, 0, 0}, CursorNone, AltimeterHelpId, 0, 0, 0, 0},
    {MouseRectChild, {ALTIMETER_BOX_KNOB_LEFT}, CursorDownArrow, 0, AltimeterClickFlags, 0, KnobLeftClick, 0},
    {MouseRectChild, {ALTIMETER_BOX_KNOB_RIGHT}, CursorUpArrow, 0, AltimeterClickFlags, 0, KnobRightClick, 0},
    {MouseRectChild, {ALTIMETER_BOX_REFERENCE_UP}, CursorUpArrow, 0, AltimeterClickFlags, 0, ReferenceUpClick, 0},
    {MouseRectChild, {ALTIMETER_BOX_REFERENCE_DOWN}, CursorDownArrow, 0, AltimeterClickFlags, 0, ReferenceDownClick, 0},
    {MouseRectEndParent, {0, 0, 0, 0}, CursorNone, 0, 0, 0, 0, 0},
    {MouseRectEnd, {0, 0, 0, 0}, CursorNone, 0, 0, 0, 0, 0},
};

GAUGE_HEADER AltimeterHeader = {
    GAUGE_HEADER_VERSION_700,  //  1 version
    "altimeter",               //  2 name
    AltimeterElements,         //  3 element list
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
    AltimeterMouse,            // 21 mouse table
    AltimeterGaugeCallback,    // 22 gauge callback
    0,                         // 23 user data
    {0},                       // 24 to 30
};

}  // namespace

GAUGE_MODULE_EXPORTS(&AltimeterHeader, 0)
