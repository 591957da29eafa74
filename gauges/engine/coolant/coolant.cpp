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

MODULE_VAR EngineSpeedVar = TokenVar(EngineSpeedToken);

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
FLOAT64 GAUGE_CALL CoolantNeedleValue(ELEMENT_NEEDLE* /*element*/) {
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

void GAUGE_CALL CoolantGaugeCallback(GAUGE_HEADER* /*header*/, SINT32 /*service_id*/, UINT32 /*extra*/) {}

// This module keeps an init and a deinit routine of its own, both empty.
void GAUGE_CALL CoolantModuleInit(void) {}
void GAUGE_CALL CoolantModuleDeinit(void) {}

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

#define COOLANT_DIAL_POINT(x, y, dial_value, celsius) {.pt = {x, y}, .value = dial_value, .degrees = 0, .reserved = 0},
NONLINEARITY_POINT CoolantDial[CoolantDialRowCount] = {COOLANT_DIAL_ROWS(COOLANT_DIAL_POINT)};
#undef COOLANT_DIAL_POINT

// Failure table F, shared by both elements.
FAILURE_ENTRY CoolantFailures[] = {{.key = 20, .action = 2}, {.key = 0, .action = 0}};

ELEMENT_HEADER* CoolantNeedleNext[] = {&CoolantNeedleElement.header, 0};

// The chain: the face, then the needle; neither is ever hidden.

// Index 0.
ELEMENT_STATIC_IMAGE CoolantFace = {
    .header = {.element_type = ELEMENT_TYPE_STATIC_IMAGE,
               .resource_id = CoolantFaceBitmap,
               .position = {0, 0},
               .previous_position = {0, 0},
               .ofs = {0, 0},
               .gauge_header = &CoolantHeader,
               .previous_element = 0,
               .next_element = CoolantNeedleNext,
               .failure_systems = CoolantFailures,
               .image_flags = FaceFlags,
               .aux_image_flags = 0,
               .reserved = 0},
    .host_words = {},
};

// Index 1, the end of the chain. Its own variable carries no token: it
// shows what CoolantNeedleValue returns.
ELEMENT_NEEDLE CoolantNeedleElement = {
    .header = {.element_type = ELEMENT_TYPE_NEEDLE,
               .resource_id = CoolantNeedleBitmap,
               .position = {CoolantPivotX, CoolantPivotY},
               .previous_position = {0, 0},
               .ofs = {CoolantNeedlePivotX, CoolantNeedlePivotY},
               .gauge_header = &CoolantHeader,
               .previous_element = 0,
               .next_element = 0,
               .failure_systems = CoolantFailures,
               .image_flags = NeedleFlags,
               .aux_image_flags = 0,
               .reserved = 0},
    .source_var = TokenVar(0),
    .host_words1 = {},
    .nonlinearity_table = CoolantDial,
    .nonlinearity_table_size = CoolantDialRowCount,
    .host_words2 = {},
    .update_cb = CoolantNeedleValue,
    .host_words3 = {},
};

ELEMENT_HEADER* CoolantElements[] = {&CoolantFace.header, 0};

// No click areas and no tooltip.
MOUSE_RECT CoolantMouse[] = {
    MouseParentRow(0),
    MouseEndParentRow,
    MouseEndRow,
};

GAUGE_HEADER CoolantHeader = {
    .gauge_header_version = GAUGE_HEADER_VERSION_700,
    .gauge_name = "water",
    .elements_list = CoolantElements,
    GAUGE_FORWARDING_ROUTINES,
    .reserved1 = 0,
    .size_x_mm = 38,
    .size_y_mm = 0,
    .x_adjust = 0.0f,
    .y_adjust = 0.0f,
    .reserved2 = 0,
    .reserved3 = 0,
    .position_x = 0,
    .position_y = 0,
    .reserved4 = 0,
    .mouse_rect = CoolantMouse,
    .gauge_callback = CoolantGaugeCallback,
    .user_data = 0,
    .reserved5 = {},
};

}  // namespace

GAUGE_MODULE_EXPORTS_WITH_ROUTINES(&CoolantHeader, 0, CoolantModuleInit, CoolantModuleDeinit)
