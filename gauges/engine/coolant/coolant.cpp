// The coolant temperature gauge, gauge "water": a thermometer dial in
// degrees Celsius from 30 to 100 with one needle. The gauge has no
// temperature of its own: the needle creeps after the engine speed, which
// its dial lays onto the temperature marks, and never passes the 90 mark.
// No lit set, no click areas.
#include "coolant_tables.h"
#include "host_panel.h"

namespace {

extern GAUGE_HEADER CoolantHeader;
extern ELEMENT_NEEDLE CoolantNeedleElement;

// Engine speed in revolutions per minute: the target the needle follows.
constexpr SINT32 EngineSpeedToken = 390;

constexpr UINT32 FaceFlags = ImageTransparent;
constexpr UINT32 NeedleFlags = ImageErase | ImageTransparent;

// ---------------------------------------------------------------------------
// Module state: lives from load to unload, never saved or reset.
// ---------------------------------------------------------------------------

MODULE_VAR EngineSpeedVar = {EngineSpeedToken, 0, 0, 0.0, 0.0};

// What the needle shows, carried from one update to the next. Unset until
// the first update puts it straight onto the engine speed.
FLOAT64 CoolantNeedle = CoolantNeedleUnset;

// ---------------------------------------------------------------------------
// Update routine of the needle: one creeping step towards the engine speed.
// ---------------------------------------------------------------------------

// The step is chosen by the needle's own value, not the target's. Below
// 300 a step ends the call, so near a target that is not a whole step away
// the needle swings one unit either side of it. From 300 on, a step down
// that passes the target is taken back by the step up of the same call, so
// the needle rests at its target or less than a step above it.
FLOAT64 GAUGE_CALL CoolantNeedleValue(ELEMENT_NEEDLE* element) {
    (void)element;
    LookupVar(&EngineSpeedVar);
    const FLOAT64 target = EngineSpeedVar.var_value;
    if (CoolantNeedle == CoolantNeedleUnset) CoolantNeedle = target;
    if (target < CoolantNeedle) {
        if (CoolantNeedle < CoolantFineFrom) {
            CoolantNeedle = CoolantNeedle - CoolantCoarseStep;
            return CoolantNeedle;
        }
        CoolantNeedle = CoolantNeedle - CoolantFineStep;
    }
    if (target > CoolantNeedle) {
        if (CoolantNeedle < CoolantFineFrom) {
            CoolantNeedle = CoolantNeedle + CoolantCoarseStep;
            return CoolantNeedle;
        }
        CoolantNeedle = CoolantNeedle + CoolantFineStep;
    }
    if (CoolantNeedle > CoolantNeedleMaximum) CoolantNeedle = CoolantNeedleMaximum;
    return CoolantNeedle;
}

// ---------------------------------------------------------------------------
// Gauge callback and module routines: nothing to do.
// ---------------------------------------------------------------------------

void GAUGE_CALL CoolantGaugeCallback(GAUGE_HEADER* header, SINT32 service_id, UINT32 extra) {
    (void)header;
    (void)service_id;
    (void)extra;
}

// This module keeps an init and a deinit routine of its own, both empty.
void GAUGE_CALL CoolantModuleInit(void) {}
void GAUGE_CALL CoolantModuleDeinit(void) {}

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

#define COOLANT_DIAL_POINT(x, y, value, celsius) {{x, y}, value, 0, 0},
NONLINEARITY_POINT CoolantDial[CoolantDialRowCount] = {COOLANT_DIAL_ROWS(COOLANT_DIAL_POINT)};
#undef COOLANT_DIAL_POINT

// Failure table F, shared by both elements.
FAILURE_ENTRY CoolantFailures[] = {{20, 2}, {0, 0}};

ELEMENT_HEADER* CoolantNeedleNext[] = {&CoolantNeedleElement.header, 0};

// The chain: the face, then the needle; neither is ever hidden. Header
// fields: kind, bitmap, position (the needle's pivot on the face), previous
// position, pivot in the bitmap, gauge header, previous element, next list,
// failure table, image flags, second flags, reserved.

// Index 0.
ELEMENT_STATIC_IMAGE CoolantFace = {
    {ELEMENT_TYPE_STATIC_IMAGE, CoolantFaceBitmap, {0, 0}, {0, 0}, {0, 0}, &CoolantHeader, 0,
     CoolantNeedleNext, CoolantFailures, FaceFlags, 0, 0},
    {0}};

// Index 1, the end of the chain. Its own variable carries no token: it
// shows what CoolantNeedleValue returns. Then: variable, host words, table,
// row count, host words, update routine, host words.
ELEMENT_NEEDLE CoolantNeedleElement = {
    {ELEMENT_TYPE_NEEDLE, CoolantNeedleBitmap, {CoolantPivotX, CoolantPivotY}, {0, 0},
     {CoolantNeedlePivotX, CoolantNeedlePivotY}, &CoolantHeader, 0, 0, CoolantFailures,
     NeedleFlags, 0, 0},
    {0, 0, 0, 0.0, 0.0}, {0}, CoolantDial, CoolantDialRowCount, {0}, CoolantNeedleValue, {0}};

ELEMENT_HEADER* CoolantElements[] = {&CoolantFace.header, 0};

// No click areas and no tooltip.
// Columns: kind, box, cursor, help id, flags, event id, routine, extra.
MOUSE_RECT CoolantMouse[] = {
    {MouseRectParent, {0, 0, 0, 0}, CursorNone, 0, 0, 0, 0, 0},
    {MouseRectEndParent, {0, 0, 0, 0}, CursorNone, 0, 0, 0, 0, 0},
    {MouseRectEnd, {0, 0, 0, 0}, CursorNone, 0, 0, 0, 0, 0},
};

GAUGE_HEADER CoolantHeader = {
    GAUGE_HEADER_VERSION_700,  //  1 version
    "water",                   //  2 name
    CoolantElements,           //  3 element list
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
    CoolantMouse,              // 21 mouse table
    CoolantGaugeCallback,      // 22 gauge callback
    0,                         // 23 user data
    {0},                       // 24 to 30
};

}  // namespace

// The exported records written out rather than by GAUGE_MODULE_EXPORTS:
// this module's Linkage names its own two module routines.
extern "C" {
GAUGESIMPORT ImportTable = {{{IMPORT_ID_PANELS, 0}, {0, 0}}};
GAUGESLINKAGE Linkage = {
    GAUGE_MODULE_ID,      // module identifier
    CoolantModuleInit,    // module init
    CoolantModuleDeinit,  // module deinit
    0,                    // module flags
    0,                    // module status
    0,                    // module version
    {&CoolantHeader, 0},  // gauge table
};
}
