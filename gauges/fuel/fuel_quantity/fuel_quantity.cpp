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
MODULE_VAR LightVar = TokenVar(LIGHT_TOKEN);
MODULE_VAR LeftTankVar = TokenVar(LeftTankToken);
MODULE_VAR RightTankVar = TokenVar(RightTankToken);

// ---------------------------------------------------------------------------
// Update routine of both needles: the tank contents in litres.
// ---------------------------------------------------------------------------

// Both modules look up both tanks, left first. No limits: a value past 175
// or below 0 goes to the host unchanged, and its table handling places it.
FLOAT64 GAUGE_CALL TankNeedleValue(ELEMENT_NEEDLE* /*element*/) {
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
const LIT_SETS FuelLitSets = {
    .lit_indexes = FuelLitIndexes,
    .lit_count = 2,
    .normal_indexes = FuelNormalIndexes,
    .normal_count = 1,
};

void GAUGE_CALL FuelGaugeCallback(GAUGE_HEADER* header, SINT32 service_id, UINT32 /*extra*/) {
    if (service_id != ServicePreUpdate) return;
    SwitchLitSets(header, &LightVar, &FuelLitSets);
}

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

#define FUEL_DIAL_POINT(x, y, dial_value) {.pt = {x, y}, .value = dial_value, .degrees = 0, .reserved = 0},
NONLINEARITY_POINT FuelDial[FuelDialRowCount] = {FUEL_DIAL_ROWS(FUEL_DIAL_POINT)};
#undef FUEL_DIAL_POINT

// Failure table F, shared by the face and both needles; the overlay carries
// none.
FAILURE_ENTRY FuelFailures[] = {{.key = 20, .action = 2}, {.key = 0, .action = 0}};

ELEMENT_HEADER* FuelOverlayNext[] = {&FuelOverlay.header, 0};
ELEMENT_HEADER* FuelNeedleLitNext[] = {&FuelNeedleLit.header, 0};
ELEMENT_HEADER* FuelNeedleNormalNext[] = {&FuelNeedleNormal.header, 0};

// The chain: the face, then the lit set (indexes 1 and 2) and the normal set
// (3).

// Index 0.
ELEMENT_STATIC_IMAGE FuelFace = {
    .header = {.element_type = ELEMENT_TYPE_STATIC_IMAGE,
               .resource_id = FuelFaceBitmap,
               .position = {0, 0},
               .previous_position = {0, 0},
               .ofs = {0, 0},
               .gauge_header = &FuelHeader,
               .previous_element = 0,
               .next_element = FuelOverlayNext,
               .failure_systems = FuelFailures,
               .image_flags = FaceFlags,
               .aux_image_flags = 0,
               .reserved = 0},
    .host_words = {},
};

// Index 1: one picture, no variable, no routine; only shown or hidden.
ELEMENT_ICON FuelOverlay = {
    .header = {.element_type = ELEMENT_TYPE_ICON,
               .resource_id = FuelOverlayBitmap,
               .position = {0, 0},
               .previous_position = {0, 0},
               .ofs = {0, 0},
               .gauge_header = &FuelHeader,
               .previous_element = 0,
               .next_element = FuelNeedleLitNext,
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
ELEMENT_NEEDLE FuelNeedleLit = {
    .header = {.element_type = ELEMENT_TYPE_NEEDLE,
               .resource_id = FuelNeedleLitBitmap,
               .position = {FuelPivotX, FuelPivotY},
               .previous_position = {0, 0},
               .ofs = {FuelNeedlePivotX, FuelNeedlePivotY},
               .gauge_header = &FuelHeader,
               .previous_element = 0,
               .next_element = FuelNeedleNormalNext,
               .failure_systems = FuelFailures,
               .image_flags = LitSetFlags,
               .aux_image_flags = 0,
               .reserved = 0},
    .source_var = TokenVar(NeedleOwnToken),
    .host_words1 = {},
    .nonlinearity_table = FuelDial,
    .nonlinearity_table_size = FuelDialRowCount,
    .host_words2 = {},
    .update_cb = TankNeedleValue,
    .host_words3 = {},
};

// Index 3, the end of the chain.
ELEMENT_NEEDLE FuelNeedleNormal = {
    .header = {.element_type = ELEMENT_TYPE_NEEDLE,
               .resource_id = FuelNeedleBitmap,
               .position = {FuelPivotX, FuelPivotY},
               .previous_position = {0, 0},
               .ofs = {FuelNeedlePivotX, FuelNeedlePivotY},
               .gauge_header = &FuelHeader,
               .previous_element = 0,
               .next_element = 0,
               .failure_systems = FuelFailures,
               .image_flags = NormalSetFlags,
               .aux_image_flags = 0,
               .reserved = 0},
    .source_var = TokenVar(NeedleOwnToken),
    .host_words1 = {},
    .nonlinearity_table = FuelDial,
    .nonlinearity_table_size = FuelDialRowCount,
    .host_words2 = {},
    .update_cb = TankNeedleValue,
    .host_words3 = {},
};

ELEMENT_HEADER* FuelElements[] = {&FuelFace.header, 0};

// No click areas: the parent row carries the tooltip alone.
MOUSE_RECT FuelMouse[] = {
    MouseParentRow(FuelHelpId),
    MouseEndParentRow,
    MouseEndRow,
};

GAUGE_HEADER FuelHeader = {
    .gauge_header_version = GAUGE_HEADER_VERSION_700,
    .gauge_name = "fuel",
    .elements_list = FuelElements,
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
    .mouse_rect = FuelMouse,
    .gauge_callback = FuelGaugeCallback,
    .user_data = 0,
    .reserved5 = {},
};

}  // namespace

GAUGE_MODULE_EXPORTS(&FuelHeader, 0)
