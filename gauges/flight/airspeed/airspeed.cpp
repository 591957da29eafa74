// The airspeed indicator, gauge "speed": a dial in km/h with the speed
// needle and two marks on the rim, LowMark and HighMark, that the pilot sets
// by clicking the four quarters of the face. A lit set of the three needles
// replaces the normal set when the panel light is on.
#include "airspeed_tables.h"
#include "element_chain.h"
#include "host_panel.h"

namespace {

extern GAUGE_HEADER SpeedHeader;
extern ELEMENT_NEEDLE SpeedNeedleLit;
extern ELEMENT_NEEDLE HighMarkLit;
extern ELEMENT_NEEDLE LowMarkLit;
extern ELEMENT_NEEDLE SpeedNeedleNormal;
extern ELEMENT_NEEDLE HighMarkNormal;
extern ELEMENT_NEEDLE LowMarkNormal;

// Indicated airspeed in knots, refreshed by the host into each needle's own
// variable before its update routine runs.
constexpr SINT32 AirspeedToken = 61;

constexpr UINT32 FaceFlags = ImageTransparent;
constexpr UINT32 LitSetFlags = ImageHidden | ImageBright | ImageErase | ImageTransparent;
constexpr UINT32 NormalSetFlags = ImageHidden | ImageErase | ImageTransparent;

// ---------------------------------------------------------------------------
// Module state: lives from load to unload, never saved.
// ---------------------------------------------------------------------------

// The panel-light value that chooses between the lit and the normal set.
MODULE_VAR LightVar = {LIGHT_TOKEN, 0, 0, 0.0, 0.0};

// The marks in km/h. They start whole and change only by 1 or to a limit,
// so the equality tests of the click routines are exact.
FLOAT64 LowMark = LowMarkStart;
FLOAT64 HighMark = HighMarkStart;

// ---------------------------------------------------------------------------
// Update routines: each returns the value its needle shows, in km/h.
// ---------------------------------------------------------------------------

// Knots to km/h, kept within 0..255. Speeds from 250 to 255 lie beyond the
// dial's last row; the host places them. A speed that is not a number
// shows 0, as a negative one does.
FLOAT64 GAUGE_CALL SpeedNeedleValue(ELEMENT_NEEDLE* element) {
    FLOAT64 speed = element->source_var.var_value * KnotsToKmh;
    if (!(speed >= 0.0)) return 0.0;
    if (speed > SpeedNeedleMaximum) return SpeedNeedleMaximum;
    return speed;
}

// The marks are limited here, not in the clicks, and the limited value is
// stored back: a mark stands out of range only until its next update.
FLOAT64 GAUGE_CALL LowMarkValue(ELEMENT_NEEDLE* element) {
    (void)element;
    if (LowMark < LowMarkMinimum)
        LowMark = LowMarkMinimum;
    else if (LowMark > MarkMaximum)
        LowMark = MarkMaximum;
    return LowMark;
}

FLOAT64 GAUGE_CALL HighMarkValue(ELEMENT_NEEDLE* element) {
    (void)element;
    if (HighMark < HighMarkMinimum)
        HighMark = HighMarkMinimum;
    else if (HighMark > MarkMaximum)
        HighMark = MarkMaximum;
    return HighMark;
}

// ---------------------------------------------------------------------------
// Mouse routines: one step of 1 km/h per click and per repeat while held.
// Only two of the four moves test the other mark, and only for one exact
// gap, so the marks can still pass each other.
// ---------------------------------------------------------------------------

// Stops 20 km/h below HighMark under 50 km/h, 5 km/h below it from 50 up.
SINT32 GAUGE_CALL LowMarkUpClick(PIXPOINT* point, UINT32 flags) {
    (void)point;
    (void)flags;
    if (LowMark < 50.0) {
        if (LowMark + 20.0 == HighMark) return 0;
    } else {
        if (LowMark + 5.0 == HighMark) return 0;
    }
    LowMark = LowMark + 1.0;
    return 0;
}

SINT32 GAUGE_CALL LowMarkDownClick(PIXPOINT* point, UINT32 flags) {
    (void)point;
    (void)flags;
    LowMark = LowMark - 1.0;
    return 0;
}

SINT32 GAUGE_CALL HighMarkUpClick(PIXPOINT* point, UINT32 flags) {
    (void)point;
    (void)flags;
    HighMark = HighMark + 1.0;
    return 0;
}

// Stops 5 km/h above LowMark, whatever LowMark is.
SINT32 GAUGE_CALL HighMarkDownClick(PIXPOINT* point, UINT32 flags) {
    (void)point;
    (void)flags;
    if (HighMark - 5.0 == LowMark) return 0;
    HighMark = HighMark - 1.0;
    return 0;
}

// ---------------------------------------------------------------------------
// Gauge callback: the lit-set switching on every pre-update.
// ---------------------------------------------------------------------------

const UINT32 SpeedLitIndexes[] = {1, 2, 3};
const UINT32 SpeedNormalIndexes[] = {4, 5, 6};
const LIT_SETS SpeedLitSets = {SpeedLitIndexes, 3, SpeedNormalIndexes, 3};

void GAUGE_CALL SpeedGaugeCallback(GAUGE_HEADER* header, SINT32 service_id, UINT32 extra) {
    (void)extra;
    if (service_id != ServicePreUpdate) return;
    SwitchLitSets(header, &LightVar, &SpeedLitSets);
}

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

#define SPEED_DIAL_POINT(x, y, value) {{x, y}, value, 0, 0},
NONLINEARITY_POINT SpeedDial[SpeedDialRowCount] = {SPEED_DIAL_ROWS(SPEED_DIAL_POINT)};
#undef SPEED_DIAL_POINT

// Failure table F, shared by all seven elements.
FAILURE_ENTRY SpeedFailures[] = {{20, 2}, {0, 0}};

ELEMENT_HEADER* SpeedNeedleLitNext[] = {&SpeedNeedleLit.header, 0};
ELEMENT_HEADER* HighMarkLitNext[] = {&HighMarkLit.header, 0};
ELEMENT_HEADER* LowMarkLitNext[] = {&LowMarkLit.header, 0};
ELEMENT_HEADER* SpeedNeedleNormalNext[] = {&SpeedNeedleNormal.header, 0};
ELEMENT_HEADER* HighMarkNormalNext[] = {&HighMarkNormal.header, 0};
ELEMENT_HEADER* LowMarkNormalNext[] = {&LowMarkNormal.header, 0};

// The chain: the face, then the lit set (indexes 1 to 3) and the normal set
// (4 to 6). Within each set the speed needle comes first, so both marks are
// drawn over it. Header fields: kind, bitmap, pivot on the face, previous
// position, pivot in the bitmap, gauge header, previous element, next list,
// failure table, image flags, second flags, reserved. Then the needle's
// variable, host words, table, row count, host words, update routine.

// Index 0.
ELEMENT_STATIC_IMAGE SpeedFace = {
    {ELEMENT_TYPE_STATIC_IMAGE, SpeedFaceBitmap, {0, 0}, {0, 0}, {0, 0}, &SpeedHeader, 0,
     SpeedNeedleLitNext, SpeedFailures, FaceFlags, 0, 0},
    {0}};

// Index 1.
ELEMENT_NEEDLE SpeedNeedleLit = {
    {ELEMENT_TYPE_NEEDLE, SpeedNeedleLitBitmap, {SpeedPivotX, SpeedPivotY}, {0, 0},
     {SpeedNeedlePivotX, SpeedNeedlePivotY}, &SpeedHeader, 0, HighMarkLitNext, SpeedFailures,
     LitSetFlags, 0, 0},
    {AirspeedToken, 0, 0, 0.0, 0.0}, {0}, SpeedDial, SpeedDialRowCount, {0}, SpeedNeedleValue, {0}};

// Index 2.
ELEMENT_NEEDLE HighMarkLit = {
    {ELEMENT_TYPE_NEEDLE, HighMarkLitBitmap, {SpeedPivotX, SpeedPivotY}, {0, 0},
     {MarkPivotX, MarkPivotY}, &SpeedHeader, 0, LowMarkLitNext, SpeedFailures, LitSetFlags, 0, 0},
    {AirspeedToken, 0, 0, 0.0, 0.0}, {0}, SpeedDial, SpeedDialRowCount, {0}, HighMarkValue, {0}};

// Index 3.
ELEMENT_NEEDLE LowMarkLit = {
    {ELEMENT_TYPE_NEEDLE, LowMarkLitBitmap, {SpeedPivotX, SpeedPivotY}, {0, 0},
     {MarkPivotX, MarkPivotY}, &SpeedHeader, 0, SpeedNeedleNormalNext, SpeedFailures, LitSetFlags,
     0, 0},
    {AirspeedToken, 0, 0, 0.0, 0.0}, {0}, SpeedDial, SpeedDialRowCount, {0}, LowMarkValue, {0}};

// Index 4.
ELEMENT_NEEDLE SpeedNeedleNormal = {
    {ELEMENT_TYPE_NEEDLE, SpeedNeedleBitmap, {SpeedPivotX, SpeedPivotY}, {0, 0},
     {SpeedNeedlePivotX, SpeedNeedlePivotY}, &SpeedHeader, 0, HighMarkNormalNext, SpeedFailures,
     NormalSetFlags, 0, 0},
    {AirspeedToken, 0, 0, 0.0, 0.0}, {0}, SpeedDial, SpeedDialRowCount, {0}, SpeedNeedleValue, {0}};

// Index 5.
ELEMENT_NEEDLE HighMarkNormal = {
    {ELEMENT_TYPE_NEEDLE, HighMarkBitmap, {SpeedPivotX, SpeedPivotY}, {0, 0},
     {MarkPivotX, MarkPivotY}, &SpeedHeader, 0, LowMarkNormalNext, SpeedFailures, NormalSetFlags,
     0, 0},
    {AirspeedToken, 0, 0, 0.0, 0.0}, {0}, SpeedDial, SpeedDialRowCount, {0}, HighMarkValue, {0}};

// Index 6, the end of the chain.
ELEMENT_NEEDLE LowMarkNormal = {
    {ELEMENT_TYPE_NEEDLE, LowMarkBitmap, {SpeedPivotX, SpeedPivotY}, {0, 0},
     {MarkPivotX, MarkPivotY}, &SpeedHeader, 0, 0, SpeedFailures, NormalSetFlags, 0, 0},
    {AirspeedToken, 0, 0, 0.0, 0.0}, {0}, SpeedDial, SpeedDialRowCount, {0}, LowMarkValue, {0}};

ELEMENT_HEADER* SpeedElements[] = {&SpeedFace.header, 0};

// Upper quarters move LowMark, lower quarters HighMark; left down, right up.
// Columns: kind, box, cursor, help id, flags, event id, routine, extra.
constexpr UINT32 MarkClickFlags = MouseLeftClick | MouseRepeatWhileHeld;
MOUSE_RECT SpeedMouse[] = {
    {MouseRectParent, {0, 0, 0, 0}, CursorNone, SpeedHelpId, 0, 0, 0, 0},
    {MouseRectChild, {SPEED_BOX_HIGH_MARK_DOWN}, CursorDownArrow, 0, MarkClickFlags, 0, HighMarkDownClick, 0},
    {MouseRectChild, {SPEED_BOX_LOW_MARK_DOWN}, CursorDownArrow, 0, MarkClickFlags, 0, LowMarkDownClick, 0},
    {MouseRectChild, {SPEED_BOX_LOW_MARK_UP}, CursorUpArrow, 0, MarkClickFlags, 0, LowMarkUpClick, 0},
    {MouseRectChild, {SPEED_BOX_HIGH_MARK_UP}, CursorUpArrow, 0, MarkClickFlags, 0, HighMarkUpClick, 0},
    {MouseRectEndParent, {0, 0, 0, 0}, CursorNone, 0, 0, 0, 0, 0},
    {MouseRectEnd, {0, 0, 0, 0}, CursorNone, 0, 0, 0, 0, 0},
};

GAUGE_HEADER SpeedHeader = {
    GAUGE_HEADER_VERSION_700,  //  1 version
    "speed",                   //  2 name
    SpeedElements,             //  3 element list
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
    SpeedMouse,                // 21 mouse table
    SpeedGaugeCallback,        // 22 gauge callback
    0,                         // 23 user data
    {0},                       // 24 to 30
};

}  // namespace

GAUGE_MODULE_EXPORTS(&SpeedHeader, 0)
