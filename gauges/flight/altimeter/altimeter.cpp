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
MODULE_VAR LightVar = TokenVar(LIGHT_TOKEN);
// The altitude, looked up by the altitude needles themselves: their own
// variables carry no token.
MODULE_VAR AltitudeVar = TokenVar(AltitudeToken);

// Where the reference needle points, in metres. Clicks move it by
// ReferenceStep without a limit; ReferenceNeedleValue brings it back into
// the dial's range.
FLOAT64 ReferenceAltitude = 0.0;

// ---------------------------------------------------------------------------
// Update routines: each returns the value its needle shows, in metres.
// ---------------------------------------------------------------------------

// Feet to metres, kept within the dial. A value that is not a number fails
// every comparison; it is taken as below the dial and gives 0.
FLOAT64 GAUGE_CALL AltitudeNeedleValue(ELEMENT_NEEDLE* /*element*/) {
    LookupVar(&AltitudeVar);
    FLOAT64 altitude = AltitudeVar.var_value * FeetToMetres;
    if (!(altitude >= AltimeterMinimum)) return AltimeterMinimum;
    if (altitude > AltimeterMaximum) return AltimeterMaximum;
    return altitude;
}

// The reference's bounds are applied here, in place: between a click and
// the next update it may stand beyond them. Both reference needles call
// this; the second call of an update finds nothing more to do.
FLOAT64 GAUGE_CALL ReferenceNeedleValue(ELEMENT_NEEDLE* /*element*/) {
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

SINT32 GAUGE_CALL KnobLeftClick(PIXPOINT* /*point*/, UINT32 /*flags*/) {
    TriggerKeyEvent(KnobLeftEvent, 0);
    return 0;
}

SINT32 GAUGE_CALL KnobRightClick(PIXPOINT* /*point*/, UINT32 /*flags*/) {
    TriggerKeyEvent(KnobRightEvent, 0);
    return 0;
}

SINT32 GAUGE_CALL ReferenceUpClick(PIXPOINT* /*point*/, UINT32 /*flags*/) {
    ReferenceAltitude += ReferenceStep;
    return 0;
}

SINT32 GAUGE_CALL ReferenceDownClick(PIXPOINT* /*point*/, UINT32 /*flags*/) {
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
const LIT_SETS AltimeterLitSets = {
    .lit_indexes = AltimeterLitIndexes,
    .lit_count = 3,
    .normal_indexes = AltimeterNormalIndexes,
    .normal_count = 2,
};

void GAUGE_CALL AltimeterGaugeCallback(GAUGE_HEADER* header, SINT32 service_id, UINT32 /*extra*/) {
    if (service_id != ServicePreUpdate) return;
    SwitchLitSets(header, &LightVar, &AltimeterLitSets);
}

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

#define ALTIMETER_DIAL_POINT(x, y, dial_value) {.pt = {x, y}, .value = dial_value, .degrees = 0, .reserved = 0},
NONLINEARITY_POINT AltimeterDial[AltimeterDialRowCount] = {ALTIMETER_DIAL_ROWS(ALTIMETER_DIAL_POINT)};
#undef ALTIMETER_DIAL_POINT

// Failure table F, shared by the face and the four needles; the overlay
// carries none.
FAILURE_ENTRY AltimeterFailures[] = {{.key = 20, .action = 2}, {.key = 0, .action = 0}};

ELEMENT_HEADER* AltimeterOverlayNext[] = {&AltimeterOverlay.header, 0};
ELEMENT_HEADER* AltitudeNeedleLitNext[] = {&AltitudeNeedleLit.header, 0};
ELEMENT_HEADER* ReferenceNeedleLitNext[] = {&ReferenceNeedleLit.header, 0};
ELEMENT_HEADER* AltitudeNeedleNormalNext[] = {&AltitudeNeedleNormal.header, 0};
ELEMENT_HEADER* ReferenceNeedleNormalNext[] = {&ReferenceNeedleNormal.header, 0};

// The chain: the face, then the lit set (indexes 1 to 3) and the normal set
// (4 and 5). Every needle's own variable carries token 0, so it shows what
// its update routine returns.

// Index 0.
ELEMENT_STATIC_IMAGE AltimeterFace = {
    .header = {.element_type = ELEMENT_TYPE_STATIC_IMAGE,
               .resource_id = AltimeterFaceBitmap,
               .position = {0, 0},
               .previous_position = {0, 0},
               .ofs = {0, 0},
               .gauge_header = &AltimeterHeader,
               .previous_element = 0,
               .next_element = AltimeterOverlayNext,
               .failure_systems = AltimeterFailures,
               .image_flags = FaceFlags,
               .aux_image_flags = 0,
               .reserved = 0},
    .host_words = {},
};

// Index 1: one picture, no variable, no routine; only shown or hidden.
ELEMENT_ICON AltimeterOverlay = {
    .header = {.element_type = ELEMENT_TYPE_ICON,
               .resource_id = AltimeterOverlayBitmap,
               .position = {0, 0},
               .previous_position = {0, 0},
               .ofs = {0, 0},
               .gauge_header = &AltimeterHeader,
               .previous_element = 0,
               .next_element = AltitudeNeedleLitNext,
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
ELEMENT_NEEDLE AltitudeNeedleLit = {
    .header = {.element_type = ELEMENT_TYPE_NEEDLE,
               .resource_id = AltitudeNeedleLitBitmap,
               .position = {AltimeterPivotX, AltimeterPivotY},
               .previous_position = {0, 0},
               .ofs = {AltitudeNeedlePivotX, AltitudeNeedlePivotY},
               .gauge_header = &AltimeterHeader,
               .previous_element = 0,
               .next_element = ReferenceNeedleLitNext,
               .failure_systems = AltimeterFailures,
               .image_flags = LitSetFlags,
               .aux_image_flags = 0,
               .reserved = 0},
    .source_var = TokenVar(0),
    .host_words1 = {},
    .nonlinearity_table = AltimeterDial,
    .nonlinearity_table_size = AltimeterDialRowCount,
    .host_words2 = {},
    .update_cb = AltitudeNeedleValue,
    .host_words3 = {},
};

// Index 3.
ELEMENT_NEEDLE ReferenceNeedleLit = {
    .header = {.element_type = ELEMENT_TYPE_NEEDLE,
               .resource_id = ReferenceNeedleBitmap,
               .position = {AltimeterPivotX, AltimeterPivotY},
               .previous_position = {0, 0},
               .ofs = {ReferenceNeedlePivotX, ReferenceNeedlePivotY},
               .gauge_header = &AltimeterHeader,
               .previous_element = 0,
               .next_element = AltitudeNeedleNormalNext,
               .failure_systems = AltimeterFailures,
               .image_flags = LitSetFlags,
               .aux_image_flags = 0,
               .reserved = 0},
    .source_var = TokenVar(0),
    .host_words1 = {},
    .nonlinearity_table = AltimeterDial,
    .nonlinearity_table_size = AltimeterDialRowCount,
    .host_words2 = {},
    .update_cb = ReferenceNeedleValue,
    .host_words3 = {},
};

// Index 4.
ELEMENT_NEEDLE AltitudeNeedleNormal = {
    .header = {.element_type = ELEMENT_TYPE_NEEDLE,
               .resource_id = AltitudeNeedleBitmap,
               .position = {AltimeterPivotX, AltimeterPivotY},
               .previous_position = {0, 0},
               .ofs = {AltitudeNeedlePivotX, AltitudeNeedlePivotY},
               .gauge_header = &AltimeterHeader,
               .previous_element = 0,
               .next_element = ReferenceNeedleNormalNext,
               .failure_systems = AltimeterFailures,
               .image_flags = NormalSetFlags,
               .aux_image_flags = 0,
               .reserved = 0},
    .source_var = TokenVar(0),
    .host_words1 = {},
    .nonlinearity_table = AltimeterDial,
    .nonlinearity_table_size = AltimeterDialRowCount,
    .host_words2 = {},
    .update_cb = AltitudeNeedleValue,
    .host_words3 = {},
};

// Index 5, the end of the chain.
ELEMENT_NEEDLE ReferenceNeedleNormal = {
    .header = {.element_type = ELEMENT_TYPE_NEEDLE,
               .resource_id = ReferenceNeedleBitmap,
               .position = {AltimeterPivotX, AltimeterPivotY},
               .previous_position = {0, 0},
               .ofs = {ReferenceNeedlePivotX, ReferenceNeedlePivotY},
               .gauge_header = &AltimeterHeader,
               .previous_element = 0,
               .next_element = 0,
               .failure_systems = AltimeterFailures,
               .image_flags = NormalSetFlags,
               .aux_image_flags = 0,
               .reserved = 0},
    .source_var = TokenVar(0),
    .host_words1 = {},
    .nonlinearity_table = AltimeterDial,
    .nonlinearity_table_size = AltimeterDialRowCount,
    .host_words2 = {},
    .update_cb = ReferenceNeedleValue,
    .host_words3 = {},
};

ELEMENT_HEADER* AltimeterElements[] = {&AltimeterFace.header, 0};

// The knobs at the top, then the right half (up) and the left half (down).
constexpr UINT32 AltimeterClickFlags = MouseLeftClick | MouseRepeatWhileHeld;
MOUSE_RECT AltimeterMouse[] = {
    MouseParentRow(AltimeterHelpId),
    {.rect_type = MouseRectChild,
     .relative_box = {ALTIMETER_BOX_KNOB_LEFT},
     .cursor = CursorDownArrow,
     .help_id = 0,
     .mouse_flags = AltimeterClickFlags,
     .event_id = 0,
     .mouse_function = KnobLeftClick,
     .api_data = 0},
    {.rect_type = MouseRectChild,
     .relative_box = {ALTIMETER_BOX_KNOB_RIGHT},
     .cursor = CursorUpArrow,
     .help_id = 0,
     .mouse_flags = AltimeterClickFlags,
     .event_id = 0,
     .mouse_function = KnobRightClick,
     .api_data = 0},
    {.rect_type = MouseRectChild,
     .relative_box = {ALTIMETER_BOX_REFERENCE_UP},
     .cursor = CursorUpArrow,
     .help_id = 0,
     .mouse_flags = AltimeterClickFlags,
     .event_id = 0,
     .mouse_function = ReferenceUpClick,
     .api_data = 0},
    {.rect_type = MouseRectChild,
     .relative_box = {ALTIMETER_BOX_REFERENCE_DOWN},
     .cursor = CursorDownArrow,
     .help_id = 0,
     .mouse_flags = AltimeterClickFlags,
     .event_id = 0,
     .mouse_function = ReferenceDownClick,
     .api_data = 0},
    MouseEndParentRow,
    MouseEndRow,
};

GAUGE_HEADER AltimeterHeader = {
    .gauge_header_version = GAUGE_HEADER_VERSION_700,
    .gauge_name = "altimeter",
    .elements_list = AltimeterElements,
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
    .mouse_rect = AltimeterMouse,
    .gauge_callback = AltimeterGaugeCallback,
    .user_data = 0,
    .reserved5 = {},
};

}  // namespace

GAUGE_MODULE_EXPORTS(&AltimeterHeader, 0)
