// The throttle and mixture levers, gauges "thr" and "mixture": a ball knob
// on a vertical rod, placed by the host from the simulator's own lever
// position through the slider element. The gauge holds no state and no code
// for the knob; its two click areas each send one key event per click and
// per repeat while the button is held, and the simulator answers by moving
// its lever and so, through the token, the knob.
//
// One source for both modules: the build defines LEVER_THROTTLE or
// LEVER_MIXTURE.
#include "host_panel.h"
#include "lever_tables.h"

#if defined(LEVER_THROTTLE) == defined(LEVER_MIXTURE)
#error "define exactly one of LEVER_THROTTLE and LEVER_MIXTURE"
#endif

namespace {

extern GAUGE_HEADER LeverHeader;
extern ELEMENT_SLIDER LeverKnob;

// ---------------------------------------------------------------------------
// Mouse routines: one key event per call, always with the value 0. Both
// arguments are ignored.
// ---------------------------------------------------------------------------

#if defined(LEVER_THROTTLE)

const char LeverGaugeName[] = "thr";

SINT32 GAUGE_CALL ThrottleUpClick(PIXPOINT* /*point*/, UINT32 /*flags*/) {
    TriggerKeyEvent(ThrottleUpEvent, 0);
    return 0;
}

SINT32 GAUGE_CALL ThrottleDownClick(PIXPOINT* /*point*/, UINT32 /*flags*/) {
    TriggerKeyEvent(ThrottleDownEvent, 0);
    return 0;
}

constexpr MOUSE_FUNCTION LeverUpClick = ThrottleUpClick;
constexpr MOUSE_FUNCTION LeverDownClick = ThrottleDownClick;
constexpr PIXPOINT LeverKnobRest = {ThrottleKnobRestX, ThrottleKnobRestY};
constexpr SINT32 LeverToken = ThrottleLeverToken;
constexpr FLOAT64 LeverKnobScaleY = ThrottleKnobScaleY;
constexpr UINT32 LeverHelpId = ThrottleHelpId;

#else

const char LeverGaugeName[] = "mixture";

SINT32 GAUGE_CALL MixtureUpClick(PIXPOINT* /*point*/, UINT32 /*flags*/) {
    TriggerKeyEvent(MixtureUpEvent, 0);
    return 0;
}

SINT32 GAUGE_CALL MixtureDownClick(PIXPOINT* /*point*/, UINT32 /*flags*/) {
    TriggerKeyEvent(MixtureDownEvent, 0);
    return 0;
}

constexpr MOUSE_FUNCTION LeverUpClick = MixtureUpClick;
constexpr MOUSE_FUNCTION LeverDownClick = MixtureDownClick;
constexpr PIXPOINT LeverKnobRest = {MixtureKnobRestX, MixtureKnobRestY};
constexpr SINT32 LeverToken = MixtureLeverToken;
constexpr FLOAT64 LeverKnobScaleY = MixtureKnobScaleY;
constexpr UINT32 LeverHelpId = MixtureHelpId;

#endif

// ---------------------------------------------------------------------------
// Gauge callback: nothing to do on any service; the host reads the knob's
// variable itself.
// ---------------------------------------------------------------------------

void GAUGE_CALL LeverGaugeCallback(GAUGE_HEADER* /*header*/, SINT32 /*service_id*/, UINT32 /*extra*/) {}

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

// On the rod only; the knob carries no table, so failure 20 leaves it alone.
FAILURE_ENTRY LeverFailures[] = {{.key = 20, .action = 2}, {.key = 0, .action = 0}};

ELEMENT_HEADER* LeverRodNext[] = {&LeverKnob.header, 0};

// Index 0.
ELEMENT_STATIC_IMAGE LeverRod = {
    .header = {.element_type = ELEMENT_TYPE_STATIC_IMAGE,
               .resource_id = LeverRodBitmap,
               .position = {0, 0},
               .previous_position = {0, 0},
               .ofs = {0, 0},
               .gauge_header = &LeverHeader,
               .previous_element = 0,
               .next_element = LeverRodNext,
               .failure_systems = LeverFailures,
               .image_flags = ImageTransparent,
               .aux_image_flags = 0,
               .reserved = 0},
    .host_words = {},
};

// Index 1, the end of the chain. The host moves it from its rest position
// by the lever token times the y scale; no x variable, no x scale, no
// update routines, no limit.
ELEMENT_SLIDER LeverKnob = {
    .header = {.element_type = ELEMENT_TYPE_SLIDER,
               .resource_id = LeverKnobBitmap,
               .position = LeverKnobRest,  // top-left corner at v = 0
               .previous_position = {0, 0},
               .ofs = {0, 0},
               .gauge_header = &LeverHeader,
               .previous_element = 0,
               .next_element = 0,  // the end of the chain
               .failure_systems = 0,
               .image_flags = ImageTransparent | ImageErase,
               .aux_image_flags = 0,
               .reserved = 0},
    .source_var_x = TokenVar(0),
    .update_x = 0,
    .scale_x = 0.0,
    .host_word1 = 0,
    .source_var_y = TokenVar(LeverToken),
    .update_y = 0,
    .scale_y = LeverKnobScaleY,  // pixels per unit
    .host_words2 = {},
};

ELEMENT_HEADER* LeverElements[] = {&LeverRod.header, 0};

// The event ids are 0: the handlers send the events, not the host.
constexpr UINT32 LeverClickFlags = MouseLeftClick | MouseRepeatWhileHeld;
MOUSE_RECT LeverMouse[] = {
    MouseParentRow(LeverHelpId),
    {.rect_type = MouseRectChild,
     .relative_box = {LEVER_BOX_UP},
     .cursor = CursorUpArrow,
     .help_id = 0,
     .mouse_flags = LeverClickFlags,
     .event_id = 0,
     .mouse_function = LeverUpClick,
     .api_data = 0},
    {.rect_type = MouseRectChild,
     .relative_box = {LEVER_BOX_DOWN},
     .cursor = CursorDownArrow,
     .help_id = 0,
     .mouse_flags = LeverClickFlags,
     .event_id = 0,
     .mouse_function = LeverDownClick,
     .api_data = 0},
    MouseEndParentRow,
    MouseEndRow,
};

GAUGE_HEADER LeverHeader = {
    .gauge_header_version = GAUGE_HEADER_VERSION_700,
    .gauge_name = LeverGaugeName,
    .elements_list = LeverElements,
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
    .mouse_rect = LeverMouse,
    .gauge_callback = LeverGaugeCallback,
    .user_data = 0,
    .reserved5 = {},
};

}  // namespace

GAUGE_MODULE_EXPORTS(&LeverHeader, 0)
