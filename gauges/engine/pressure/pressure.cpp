// The oil and fuel pressure gauges, both gauge "pressure": a dial with a
// short scale arc near its top and one needle. One source for both modules:
// the build passes in the token read (PRESSURE_TOKEN), the needle routine's
// name (PRESSURE_NEEDLE_VALUE) and the labels of the module's face
// (PRESSURE_FACE_LABELS). No click areas, no lit set, no state of their own.
#include "host_panel.h"
#include "pressure_tables.h"

#if !defined(PRESSURE_TOKEN) || !defined(PRESSURE_NEEDLE_VALUE) || !defined(PRESSURE_FACE_LABELS)
#error "the module declaration passes PRESSURE_TOKEN, PRESSURE_NEEDLE_VALUE and PRESSURE_FACE_LABELS"
#endif

// The face the artwork generator draws for this module has one label per
// calibration row.
static_assert(sizeof(PRESSURE_FACE_LABELS) / sizeof(PRESSURE_FACE_LABELS[0]) == PressureDialRowCount,
              "one face label per scale mark");

namespace {

extern GAUGE_HEADER PressureHeader;
extern ELEMENT_NEEDLE PressureNeedle;

// The oil pressure (418) or the fuel pressure (425), in the simulator's
// units; PressureFactor turns them into scale units.
constexpr SINT32 PressureToken = PRESSURE_TOKEN;

constexpr UINT32 FaceFlags = ImageTransparent;
constexpr UINT32 NeedleFlags = ImageErase | ImageTransparent;

// ---------------------------------------------------------------------------
// Module state: the source variable, refreshed only by the needle routine.
// ---------------------------------------------------------------------------

MODULE_VAR PressureVar = {PressureToken, 0, 0, 0.0, 0.0};

// ---------------------------------------------------------------------------
// Update routine of the needle: the pressure in scale units.
// ---------------------------------------------------------------------------

// No limits, no smoothing: a value off the scale is returned as it is and
// the host's table rule places it.
FLOAT64 GAUGE_CALL PRESSURE_NEEDLE_VALUE(ELEMENT_NEEDLE* element) {
    (void)element;
    LookupVar(&PressureVar);
    return PressureVar.var_value * PressureFactor;
}

// ---------------------------------------------------------------------------
// Gauge callback: nothing to do on any service.
// ---------------------------------------------------------------------------

void GAUGE_CALL PressureGaugeCallback(GAUGE_HEADER* header, SINT32 service_id, UINT32 extra) {
    (void)header;
    (void)service_id;
    (void)extra;
}

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

#define PRESSURE_DIAL_POINT(x, y, value) {{x, y}, value, 0, 0},
NONLINEARITY_POINT PressureDial[PressureDialRowCount] = {PRESSURE_DIAL_ROWS(PRESSURE_DIAL_POINT)};
#undef PRESSURE_DIAL_POINT

// Failure table F, shared by both elements.
FAILURE_ENTRY PressureFailures[] = {{20, 2}, {0, 0}};

ELEMENT_HEADER* PressureNeedleNext[] = {&PressureNeedle.header, 0};

// The chain: the face, then the needle. Header fields: kind, bitmap,
// position (the needle's pivot on the face), previous position, pivot in
// the bitmap, gauge header, previous element, next list, failure table,
// image flags, second flags, reserved.

// Index 0.
ELEMENT_STATIC_IMAGE PressureFace = {
    {ELEMENT_TYPE_STATIC_IMAGE, PressureFaceBitmap, {0, 0}, {0, 0}, {0, 0}, &PressureHeader, 0,
     PressureNeedleNext, PressureFailures, FaceFlags, 0, 0},
    {0}};

// Index 1, the end of the chain. Its own variable carries no token: it
// shows what its routine returns. Then: variable, host words, table, row
// count, host words, update routine, host words.
ELEMENT_NEEDLE PressureNeedle = {
    {ELEMENT_TYPE_NEEDLE, PressureNeedleBitmap, {PressurePivotX, PressurePivotY}, {0, 0},
     {PressureNeedlePivotX, PressureNeedlePivotY}, &PressureHeader, 0, 0, PressureFailures,
     NeedleFlags, 0, 0},
    {0, 0, 0, 0.0, 0.0}, {0}, PressureDial, PressureDialRowCount, {0}, PRESSURE_NEEDLE_VALUE, {0}};

ELEMENT_HEADER* PressureElements[] = {&PressureFace.header, 0};

// No click areas, only the tooltip of the whole gauge.
// Columns: kind, box, cursor, help id, flags, event id, routine, extra.
MOUSE_RECT PressureMouse[] = {
    {MouseRectParent, {0, 0, 0, 0}, CursorNone, PressureHelpId, 0, 0, 0, 0},
    {MouseRectEndParent, {0, 0, 0, 0}, CursorNone, 0, 0, 0, 0, 0},
    {MouseRectEnd, {0, 0, 0, 0}, CursorNone, 0, 0, 0, 0, 0},
};

GAUGE_HEADER PressureHeader = {
    GAUGE_HEADER_VERSION_700,  //  1 version
    "pressure",                //  2 name
    PressureElements,          //  3 element list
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
    PressureMouse,             // 21 mouse table
    PressureGaugeCallback,     // 22 gauge callback
    0,                         // 23 user data
    {0},                       // 24 to 30
};

}  // namespace

GAUGE_MODULE_EXPORTS(&PressureHeader, 0)
