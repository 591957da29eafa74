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
MODULE_VAR LightVar = TokenVar(LIGHT_TOKEN);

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
FLOAT64 GAUGE_CALL LowMarkValue(ELEMENT_NEEDLE* /*element*/) {
    if (LowMark < LowMarkMinimum)
        LowMark = LowMarkMinimum;
    else if (LowMark > MarkMaximum)
        LowMark = MarkMaximum;
    return LowMark;
}

FLOAT64 GAUGE_CALL HighMarkValue(ELEMENT_NEEDLE* /*element*/) {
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
SINT32 GAUGE_CALL LowMarkUpClick(PIXPOINT* /*point*/, UINT32 /*flags*/) {
    if (LowMark < 50.0) {
        if (LowMark + 20.0 == HighMark) return 0;
    } else {
        if (LowMark + 5.0 == HighMark) return 0;
    }
    LowMark = LowMark + 1.0;
    return 0;
}

SINT32 GAUGE_CALL LowMarkDownClick(PIXPOINT* /*point*/, UINT32 /*flags*/) {
    LowMark = LowMark - 1.0;
    return 0;
}

SINT32 GAUGE_CALL HighMarkUpClick(PIXPOINT* /*point*/, UINT32 /*flags*/) {
    HighMark = HighMark + 1.0;
    return 0;
}

// Stops 5 km/h above LowMark, whatever LowMark is.
SINT32 GAUGE_CALL HighMarkDownClick(PIXPOINT* /*point*/, UINT32 /*flags*/) {
    if (HighMark - 5.0 == LowMark) return 0;
    HighMark = HighMark - 1.0;
    return 0;
}

// ---------------------------------------------------------------------------
// Gauge callback: the lit-set switching on every pre-update.
// ---------------------------------------------------------------------------

const UINT32 SpeedLitIndexes[] = {1, 2, 3};
const UINT32 SpeedNormalIndexes[] = {4, 5, 6};
const LIT_SETS SpeedLitSets = {
    .lit_indexes = SpeedLitIndexes,
    .lit_count = 3,
    .normal_indexes = SpeedNormalIndexes,
    .normal_count = 3,
};

void GAUGE_CALL SpeedGaugeCallback(GAUGE_HEADER* header, SINT32 service_id, UINT32 /*extra*/) {
    if (service_id != ServicePreUpdate) return;
    SwitchLitSets(header, &LightVar, &SpeedLitSets);
}

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

#define SPEED_DIAL_POINT(x, y, dial_value) {.pt = {x, y}, .value = dial_value, .degrees = 0, .reserved = 0},
NONLINEARITY_POINT SpeedDial[SpeedDialRowCount] = {SPEED_DIAL_ROWS(SPEED_DIAL_POINT)};
#undef SPEED_DIAL_POINT

// Failure table F, shared by all seven elements.
FAILURE_ENTRY SpeedFailures[] = {{.key = 20, .action = 2}, {.key = 0, .action = 0}};

ELEMENT_HEADER* SpeedNeedleLitNext[] = {&SpeedNeedleLit.header, 0};
ELEMENT_HEADER* HighMarkLitNext[] = {&HighMarkLit.header, 0};
ELEMENT_HEADER* LowMarkLitNext[] = {&LowMarkLit.header, 0};
ELEMENT_HEADER* SpeedNeedleNormalNext[] = {&SpeedNeedleNormal.header, 0};
ELEMENT_HEADER* HighMarkNormalNext[] = {&HighMarkNormal.header, 0};
ELEMENT_HEADER* LowMarkNormalNext[] = {&LowMarkNormal.header, 0};

// The chain: the face, then the lit set (indexes 1 to 3) and the normal set
// (4 to 6). Within each set the speed needle comes first, so both marks are
// drawn over it.

// Index 0.
ELEMENT_STATIC_IMAGE SpeedFace = {
    .header = {.element_type = ELEMENT_TYPE_STATIC_IMAGE,
               .resource_id = SpeedFaceBitmap,
               .position = {0, 0},
               .previous_position = {0, 0},
               .ofs = {0, 0},
               .gauge_header = &SpeedHeader,
               .previous_element = 0,
               .next_element = SpeedNeedleLitNext,
               .failure_systems = SpeedFailures,
               .image_flags = FaceFlags,
               .aux_image_flags = 0,
               .reserved = 0},
    .host_words = {},
};

// Index 1.
ELEMENT_NEEDLE SpeedNeedleLit = {
    .header = {.element_type = ELEMENT_TYPE_NEEDLE,
               .resource_id = SpeedNeedleLitBitmap,
               .position = {SpeedPivotX, SpeedPivotY},
               .previous_position = {0, 0},
               .ofs = {SpeedNeedlePivotX, SpeedNeedlePivotY},
               .gauge_header = &SpeedHeader,
               .previous_element = 0,
               .next_element = HighMarkLitNext,
               .failure_systems = SpeedFailures,
               .image_flags = LitSetFlags,
               .aux_image_flags = 0,
               .reserved = 0},
    .source_var = TokenVar(AirspeedToken),
    .host_words1 = {},
    .nonlinearity_table = SpeedDial,
    .nonlinearity_table_size = SpeedDialRowCount,
    .host_words2 = {},
    .update_cb = SpeedNeedleValue,
    .host_words3 = {},
};

// Index 2.
ELEMENT_NEEDLE HighMarkLit = {
    .header = {.element_type = ELEMENT_TYPE_NEEDLE,
               .resource_id = HighMarkLitBitmap,
               .position = {SpeedPivotX, SpeedPivotY},
               .previous_position = {0, 0},
               .ofs = {MarkPivotX, MarkPivotY},
               .gauge_header = &SpeedHeader,
               .previous_element = 0,
               .next_element = LowMarkLitNext,
               .failure_systems = SpeedFailures,
               .image_flags = LitSetFlags,
               .aux_image_flags = 0,
               .reserved = 0},
    .source_var = TokenVar(AirspeedToken),
    .host_words1 = {},
    .nonlinearity_table = SpeedDial,
    .nonlinearity_table_size = SpeedDialRowCount,
    .host_words2 = {},
    .update_cb = HighMarkValue,
    .host_words3 = {},
};

// Index 3.
ELEMENT_NEEDLE LowMarkLit = {
    .header = {.element_type = ELEMENT_TYPE_NEEDLE,
               .resource_id = LowMarkLitBitmap,
               .position = {SpeedPivotX, SpeedPivotY},
               .previous_position = {0, 0},
               .ofs = {MarkPivotX, MarkPivotY},
               .gauge_header = &SpeedHeader,
               .previous_element = 0,
               .next_element = SpeedNeedleNormalNext,
               .failure_systems = SpeedFailures,
               .image_flags = LitSetFlags,
               .aux_image_flags = 0,
               .reserved = 0},
    .source_var = TokenVar(AirspeedToken),
    .host_words1 = {},
    .nonlinearity_table = SpeedDial,
    .nonlinearity_table_size = SpeedDialRowCount,
    .host_words2 = {},
    .update_cb = LowMarkValue,
    .host_words3 = {},
};

// Index 4.
ELEMENT_NEEDLE SpeedNeedleNormal = {
    .header = {.element_type = ELEMENT_TYPE_NEEDLE,
               .resource_id = SpeedNeedleBitmap,
               .position = {SpeedPivotX, SpeedPivotY},
               .previous_position = {0, 0},
               .ofs = {SpeedNeedlePivotX, SpeedNeedlePivotY},
               .gauge_header = &SpeedHeader,
               .previous_element = 0,
               .next_element = HighMarkNormalNext,
               .failure_systems = SpeedFailures,
               .image_flags = NormalSetFlags,
               .aux_image_flags = 0,
               .reserved = 0},
    .source_var = TokenVar(AirspeedToken),
    .host_words1 = {},
    .nonlinearity_table = SpeedDial,
    .nonlinearity_table_size = SpeedDialRowCount,
    .host_words2 = {},
    .update_cb = SpeedNeedleValue,
    .host_words3 = {},
};

// Index 5.
ELEMENT_NEEDLE HighMarkNormal = {
    .header = {.element_type = ELEMENT_TYPE_NEEDLE,
               .resource_id = HighMarkBitmap,
               .position = {SpeedPivotX, SpeedPivotY},
               .previous_position = {0, 0},
               .ofs = {MarkPivotX, MarkPivotY},
               .gauge_header = &SpeedHeader,
               .previous_element = 0,
               .next_element = LowMarkNormalNext,
               .failure_systems = SpeedFailures,
               .image_flags = NormalSetFlags,
               .aux_image_flags = 0,
               .reserved = 0},
    .source_var = TokenVar(AirspeedToken),
    .host_words1 = {},
    .nonlinearity_table = SpeedDial,
    .nonlinearity_table_size = SpeedDialRowCount,
    .host_words2 = {},
    .update_cb = HighMarkValue,
    .host_words3 = {},
};

// Index 6, the end of the chain.
ELEMENT_NEEDLE LowMarkNormal = {
    .header = {.element_type = ELEMENT_TYPE_NEEDLE,
               .resource_id = LowMarkBitmap,
               .position = {SpeedPivotX, SpeedPivotY},
               .previous_position = {0, 0},
               .ofs = {MarkPivotX, MarkPivotY},
               .gauge_header = &SpeedHeader,
               .previous_element = 0,
               .next_element = 0,  // the end of the chain
               .failure_systems = SpeedFailures,
               .image_flags = NormalSetFlags,
               .aux_image_flags = 0,
               .reserved = 0},
    .source_var = TokenVar(AirspeedToken),
    .host_words1 = {},
    .nonlinearity_table = SpeedDial,
    .nonlinearity_table_size = SpeedDialRowCount,
    .host_words2 = {},
    .update_cb = LowMarkValue,
    .host_words3 = {},
};

ELEMENT_HEADER* SpeedElements[] = {&SpeedFace.header, 0};

// Upper quarters move LowMark, lower quarters HighMark; left down, right up.
constexpr UINT32 MarkClickFlags = MouseLeftClick | MouseRepeatWhileHeld;
MOUSE_RECT SpeedMouse[] = {
    MouseParentRow(SpeedHelpId),
    {.rect_type = MouseRectChild,
     .relative_box = {SPEED_BOX_HIGH_MARK_DOWN},
     .cursor = CursorDownArrow,
     .help_id = 0,
     .mouse_flags = MarkClickFlags,
     .event_id = 0,
     .mouse_function = HighMarkDownClick,
     .api_data = 0},
    {.rect_type = MouseRectChild,
     .relative_box = {SPEED_BOX_LOW_MARK_DOWN},
     .cursor = CursorDownArrow,
     .help_id = 0,
     .mouse_flags = MarkClickFlags,
     .event_id = 0,
     .mouse_function = LowMarkDownClick,
     .api_data = 0},
    {.rect_type = MouseRectChild,
     .relative_box = {SPEED_BOX_LOW_MARK_UP},
     .cursor = CursorUpArrow,
     .help_id = 0,
     .mouse_flags = MarkClickFlags,
     .event_id = 0,
     .mouse_function = LowMarkUpClick,
     .api_data = 0},
    {.rect_type = MouseRectChild,
     .relative_box = {SPEED_BOX_HIGH_MARK_UP},
     .cursor = CursorUpArrow,
     .help_id = 0,
     .mouse_flags = MarkClickFlags,
     .event_id = 0,
     .mouse_function = HighMarkUpClick,
     .api_data = 0},
    MouseEndParentRow,
    MouseEndRow,
};

GAUGE_HEADER SpeedHeader = {
    .gauge_header_version = GAUGE_HEADER_VERSION_700,
    .gauge_name = "speed",
    .elements_list = SpeedElements,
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
    .mouse_rect = SpeedMouse,
    .gauge_callback = SpeedGaugeCallback,
    .user_data = 0,
    .reserved5 = {},
};

}  // namespace

GAUGE_MODULE_EXPORTS(&SpeedHeader, 0)
