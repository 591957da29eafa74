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

MODULE_VAR PressureVar = TokenVar(PressureToken);

// ---------------------------------------------------------------------------
// Update routine of the needle: the pressure in scale units.
// ---------------------------------------------------------------------------

// No limits, no smoothing: a value off the scale is returned as it is and
// the host's table rule places it.
FLOAT64 GAUGE_CALL PRESSURE_NEEDLE_VALUE(ELEMENT_NEEDLE* /*element*/) {
    LookupVar(&PressureVar);
    return PressureVar.var_value * PressureFactor;
}

// ---------------------------------------------------------------------------
// Gauge callback: nothing to do on any service.
// ---------------------------------------------------------------------------

void GAUGE_CALL PressureGaugeCallback(GAUGE_HEADER* /*header*/, SINT32 /*service_id*/, UINT32 /*extra*/) {}

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

#define PRESSURE_DIAL_POINT(x, y, dial_value) {.pt = {x, y}, .value = dial_value, .degrees = 0, .reserved = 0},
NONLINEARITY_POINT PressureDial[PressureDialRowCount] = {PRESSURE_DIAL_ROWS(PRESSURE_DIAL_POINT)};
#undef PRESSURE_DIAL_POINT

// Failure table F, shared by both elements.
FAILURE_ENTRY PressureFailures[] = {{.key = 20, .action = 2}, {.key = 0, .action = 0}};

ELEMENT_HEADER* PressureNeedleNext[] = {&PressureNeedle.header, 0};

// The chain: the face, then the needle.

// Index 0.
ELEMENT_STATIC_IMAGE PressureFace = {
    .header = {.element_type = ELEMENT_TYPE_STATIC_IMAGE,
               .resource_id = PressureFaceBitmap,
               .position = {0, 0},
               .previous_position = {0, 0},
               .ofs = {0, 0},
               .gauge_header = &PressureHeader,
               .previous_element = 0,
               .next_element = PressureNeedleNext,
               .failure_systems = PressureFailures,
               .image_flags = FaceFlags,
               .aux_image_flags = 0,
               .reserved = 0},
    .host_words = {},
};

// Index 1, the end of the chain. Its own variable carries no token: it
// shows what its routine returns.
ELEMENT_NEEDLE PressureNeedle = {
    .header = {.element_type = ELEMENT_TYPE_NEEDLE,
               .resource_id = PressureNeedleBitmap,
               .position = {PressurePivotX, PressurePivotY},
               .previous_position = {0, 0},
               .ofs = {PressureNeedlePivotX, PressureNeedlePivotY},
               .gauge_header = &PressureHeader,
               .previous_element = 0,
               .next_element = 0,
               .failure_systems = PressureFailures,
               .image_flags = NeedleFlags,
               .aux_image_flags = 0,
               .reserved = 0},
    .source_var = TokenVar(0),
    .host_words1 = {},
    .nonlinearity_table = PressureDial,
    .nonlinearity_table_size = PressureDialRowCount,
    .host_words2 = {},
    .update_cb = PRESSURE_NEEDLE_VALUE,
    .host_words3 = {},
};

ELEMENT_HEADER* PressureElements[] = {&PressureFace.header, 0};

// No click areas, only the tooltip of the whole gauge.
MOUSE_RECT PressureMouse[] = {
    MouseParentRow(PressureHelpId),
    MouseEndParentRow,
    MouseEndRow,
};

GAUGE_HEADER PressureHeader = {
    .gauge_header_version = GAUGE_HEADER_VERSION_700,
    .gauge_name = "pressure",
    .elements_list = PressureElements,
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
    .mouse_rect = PressureMouse,
    .gauge_callback = PressureGaugeCallback,
    .user_data = 0,
    .reserved5 = {},
};

}  // namespace

GAUGE_MODULE_EXPORTS(&PressureHeader, 0)
