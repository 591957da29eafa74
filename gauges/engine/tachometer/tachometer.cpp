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
MODULE_VAR LightVar = TokenVar(LIGHT_TOKEN);
// The engine speed, looked up by the needles themselves: their own
// variables carry no token.
MODULE_VAR EngineSpeedVar = TokenVar(EngineSpeedToken);

// ---------------------------------------------------------------------------
// Update routine of both needles: the engine speed in rpm, at most RpmLimit.
// ---------------------------------------------------------------------------

// Only the top is limited, so the needle stops on the 1600 row and never
// reaches the 1700 one; a negative speed is passed on for the host's table
// rule to place.
FLOAT64 GAUGE_CALL RpmNeedleValue(ELEMENT_NEEDLE* /*element*/) {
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
const LIT_SETS RpmLitSets = {
    .lit_indexes = RpmLitIndexes,
    .lit_count = 2,
    .normal_indexes = RpmNormalIndexes,
    .normal_count = 1,
};

void GAUGE_CALL RpmGaugeCallback(GAUGE_HEADER* header, SINT32 service_id, UINT32 /*extra*/) {
    if (service_id != ServicePreUpdate) return;
    SwitchLitSets(header, &LightVar, &RpmLitSets);
}

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

#define RPM_DIAL_POINT(x, y, dial_value) {.pt = {x, y}, .value = dial_value, .degrees = 0, .reserved = 0},
NONLINEARITY_POINT RpmDial[RpmDialRowCount] = {RPM_DIAL_ROWS(RPM_DIAL_POINT)};
#undef RPM_DIAL_POINT

// Failure table F, shared by the face and both needles; the overlay
// carries none.
FAILURE_ENTRY RpmFailures[] = {{.key = 20, .action = 2}, {.key = 0, .action = 0}};

ELEMENT_HEADER* RpmOverlayNext[] = {&RpmOverlay.header, 0};
ELEMENT_HEADER* RpmNeedleLitNext[] = {&RpmNeedleLit.header, 0};
ELEMENT_HEADER* RpmNeedleNormalNext[] = {&RpmNeedleNormal.header, 0};

// The chain: the face, then the lit set (indexes 1 and 2) and the normal
// set (3).

// Index 0.
ELEMENT_STATIC_IMAGE RpmFace = {
    .header = {.element_type = ELEMENT_TYPE_STATIC_IMAGE,
               .resource_id = RpmFaceBitmap,
               .position = {0, 0},
               .previous_position = {0, 0},
               .ofs = {0, 0},
               .gauge_header = &RpmHeader,
               .previous_element = 0,
               .next_element = RpmOverlayNext,
               .failure_systems = RpmFailures,
               .image_flags = FaceFlags,
               .aux_image_flags = 0,
               .reserved = 0},
    .host_words = {},
};

// Index 1: one picture, no variable, no routine; only shown or hidden.
ELEMENT_ICON RpmOverlay = {
    .header = {.element_type = ELEMENT_TYPE_ICON,
               .resource_id = RpmOverlayBitmap,
               .position = {0, 0},
               .previous_position = {0, 0},
               .ofs = {0, 0},
               .gauge_header = &RpmHeader,
               .previous_element = 0,
               .next_element = RpmNeedleLitNext,
               .failure_systems = 0,
               .image_flags = LitSetFlags,
               .aux_image_flags = 0,
               .reserved = 0},
    .source_var = TokenVar(0),
    .host_word1 = 0,
    .switch_type = 0,
    .host_word2 = 0,
    .scale = 0.0,
    .host_word3 = 0,
    .num_icons = 1,
    .host_words4 = {},
    .update_cb = 0,
};

// Index 2.
ELEMENT_NEEDLE RpmNeedleLit = {
    .header = {.element_type = ELEMENT_TYPE_NEEDLE,
               .resource_id = RpmNeedleLitBitmap,
               .position = {RpmPivotX, RpmPivotY},
               .previous_position = {0, 0},
               .ofs = {RpmNeedlePivotX, RpmNeedlePivotY},
               .gauge_header = &RpmHeader,
               .previous_element = 0,
               .next_element = RpmNeedleNormalNext,
               .failure_systems = RpmFailures,
               .image_flags = LitSetFlags,
               .aux_image_flags = 0,
               .reserved = 0},
    .source_var = TokenVar(0),
    .host_words1 = {},
    .nonlinearity_table = RpmDial,
    .nonlinearity_table_size = RpmDialRowCount,
    .host_words2 = {},
    .update_cb = RpmNeedleValue,
    .host_words3 = {},
};

// Index 3, the end of the chain.
ELEMENT_NEEDLE RpmNeedleNormal = {
    .header = {.element_type = ELEMENT_TYPE_NEEDLE,
               .resource_id = RpmNeedleBitmap,
               .position = {RpmPivotX, RpmPivotY},
               .previous_position = {0, 0},
               .ofs = {RpmNeedlePivotX, RpmNeedlePivotY},
               .gauge_header = &RpmHeader,
               .previous_element = 0,
               .next_element = 0,
               .failure_systems = RpmFailures,
               .image_flags = NormalSetFlags,
               .aux_image_flags = 0,
               .reserved = 0},
    .source_var = TokenVar(0),
    .host_words1 = {},
    .nonlinearity_table = RpmDial,
    .nonlinearity_table_size = RpmDialRowCount,
    .host_words2 = {},
    .update_cb = RpmNeedleValue,
    .host_words3 = {},
};

ELEMENT_HEADER* RpmElements[] = {&RpmFace.header, 0};

// No click areas, only the tooltip of the whole gauge.
MOUSE_RECT RpmMouse[] = {
    MouseParentRow(RpmHelpId),
    MouseEndParentRow,
    MouseEndRow,
};

GAUGE_HEADER RpmHeader = {
    .gauge_header_version = GAUGE_HEADER_VERSION_700,
    .gauge_name = "rpm",
    .elements_list = RpmElements,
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
    .mouse_rect = RpmMouse,
    .gauge_callback = RpmGaugeCallback,
    .user_data = 0,
    .reserved5 = {},
};

}  // namespace

GAUGE_MODULE_EXPORTS(&RpmHeader, 0)
