// The clock: hour, minute and second hands on the host's clock time, and two
// areas at the top edge of the face that step the minutes back and forward.
// The host steps only the minutes (wrapping within the hour) on the minute
// events and only the hours on the hour events, so the carry into the hour
// is the gauge's own.
#include "clock_tables.h"
#include "host_panel.h"

namespace {

extern GAUGE_HEADER ClockHeader;

// Tokens of the host's clock time.
constexpr SINT32 HourToken = 3;    // hour of the day
constexpr SINT32 MinuteToken = 4;  // minute of the hour, 0 to 59
constexpr SINT32 SecondToken = 5;  // second of the minute

// Key events, all sent with value 0.
constexpr UINT32 HourBackEvent = 65657;
constexpr UINT32 HourForwardEvent = 65658;
constexpr UINT32 MinuteBackEvent = 65659;
constexpr UINT32 MinuteForwardEvent = 65660;

// Hour-dial units: 100 per hour, and the minute's share of an hour written
// as this decimal (not 100/60), so 13:30 shows 1349.9999998.
constexpr FLOAT64 HourFactor = 100.0;
// A test build replaces it (CLOCK_HOUR_MINUTE_FACTOR) to show that the
// tests see a wrong last digit.
#if !defined(CLOCK_HOUR_MINUTE_FACTOR)
#define CLOCK_HOUR_MINUTE_FACTOR 1.66666666
#endif
constexpr FLOAT64 HourMinuteFactor = CLOCK_HOUR_MINUTE_FACTOR;

// The minutes from which a step carries into the hour.
constexpr FLOAT64 FirstMinute = 0.0;
constexpr FLOAT64 LastMinuteOfHour = 59.0;

MODULE_VAR HourVariable = TokenVar(HourToken);
MODULE_VAR MinuteVariable = TokenVar(MinuteToken);
MODULE_VAR SecondVariable = TokenVar(SecondToken);

// The minute the minute hand showed at its last update; the setting areas
// decide on the carry from it. 0 until the first update, never reset.
FLOAT64 LastMinute = 0.0;

FAILURE_ENTRY ClockFailures[] = {{.key = 20, .action = 2}, {.key = 0, .action = 0}};

// ---------------------------------------------------------------------------
// Hands. No value is limited or rounded: a fractional minute or second
// places its hand between marks.
// ---------------------------------------------------------------------------

FLOAT64 GAUGE_CALL HourHandValue(ELEMENT_NEEDLE* /*element*/) {
    LookupVar(&HourVariable);
    LookupVar(&MinuteVariable);
    return HourVariable.var_value * HourFactor + MinuteVariable.var_value * HourMinuteFactor;
}

FLOAT64 GAUGE_CALL MinuteHandValue(ELEMENT_NEEDLE* /*element*/) {
    LookupVar(&MinuteVariable);
    LastMinute = MinuteVariable.var_value;
    return LastMinute;
}

FLOAT64 GAUGE_CALL SecondHandValue(ELEMENT_NEEDLE* /*element*/) {
    LookupVar(&SecondVariable);
    return SecondVariable.var_value;
}

// ---------------------------------------------------------------------------
// Setting areas, called once per click and again and again while the button
// is held. The minute event goes first; the carry compares LastMinute
// exactly, not a fresh read of the minute. 1 when an hour event was sent.
// ---------------------------------------------------------------------------

SINT32 GAUGE_CALL SetBackClick(PIXPOINT* /*point*/, UINT32 /*mouse_flags*/) {
    TriggerKeyEvent(MinuteBackEvent, 0);
    if (LastMinute == FirstMinute) {
        TriggerKeyEvent(HourBackEvent, 0);
        return 1;
    }
    return 0;
}

SINT32 GAUGE_CALL SetForwardClick(PIXPOINT* /*point*/, UINT32 /*mouse_flags*/) {
    TriggerKeyEvent(MinuteForwardEvent, 0);
    if (LastMinute == LastMinuteOfHour) {
        TriggerKeyEvent(HourForwardEvent, 0);
        return 1;
    }
    return 0;
}

// The clock has no lit set and acts on no service.
void GAUGE_CALL ClockGaugeCallback(GAUGE_HEADER* /*header*/, SINT32 /*service_id*/, UINT32 /*extra*/) {}

// ---------------------------------------------------------------------------
// Element chain: face, second hand, minute hand, hour hand.
// ---------------------------------------------------------------------------

#define CLOCK_DIAL_POINT(x, y, dial_value) {.pt = {x, y}, .value = dial_value, .degrees = 0, .reserved = 0},
NONLINEARITY_POINT HourDial[HourDialRowCount] = {HOUR_DIAL_ROWS(CLOCK_DIAL_POINT)};
NONLINEARITY_POINT MinuteDial[MinuteDialRowCount] = {MINUTE_DIAL_ROWS(CLOCK_DIAL_POINT)};
NONLINEARITY_POINT SecondDial[SecondDialRowCount] = {SECOND_DIAL_ROWS(CLOCK_DIAL_POINT)};
#undef CLOCK_DIAL_POINT

ELEMENT_NEEDLE HourHand = {
    .header = {.element_type = ELEMENT_TYPE_NEEDLE,
               .resource_id = HourHandBitmap,
               .position = {ClockPivotX, ClockPivotY},
               .previous_position = {0, 0},
               .ofs = {HourHandPivotX, HourHandPivotY},
               .gauge_header = &ClockHeader,
               .previous_element = 0,
               .next_element = 0,  // the end of the chain
               .failure_systems = ClockFailures,
               .image_flags = ImageTransparent | ImageErase,
               .aux_image_flags = 0,
               .reserved = 0},
    .source_var = TokenVar(HourToken),
    .host_words1 = {},
    .nonlinearity_table = HourDial,
    .nonlinearity_table_size = HourDialRowCount,
    .host_words2 = {},
    .update_cb = HourHandValue,
    .host_words3 = {},
};

ELEMENT_HEADER* MinuteHandNext[] = {&HourHand.header, 0};

ELEMENT_NEEDLE MinuteHand = {
    .header = {.element_type = ELEMENT_TYPE_NEEDLE,
               .resource_id = MinuteHandBitmap,
               .position = {ClockPivotX, ClockPivotY},
               .previous_position = {0, 0},
               .ofs = {MinuteHandPivotX, MinuteHandPivotY},
               .gauge_header = &ClockHeader,
               .previous_element = 0,
               .next_element = MinuteHandNext,
               .failure_systems = ClockFailures,
               .image_flags = ImageTransparent | ImageErase,
               .aux_image_flags = 0,
               .reserved = 0},
    .source_var = TokenVar(MinuteToken),
    .host_words1 = {},
    .nonlinearity_table = MinuteDial,
    .nonlinearity_table_size = MinuteDialRowCount,
    .host_words2 = {},
    .update_cb = MinuteHandValue,
    .host_words3 = {},
};

ELEMENT_HEADER* SecondHandNext[] = {&MinuteHand.header, 0};

ELEMENT_NEEDLE SecondHand = {
    .header = {.element_type = ELEMENT_TYPE_NEEDLE,
               .resource_id = SecondHandBitmap,
               .position = {SecondDialPivotX, SecondDialPivotY},
               .previous_position = {0, 0},
               .ofs = {SecondHandPivotX, SecondHandPivotY},
               .gauge_header = &ClockHeader,
               .previous_element = 0,
               .next_element = SecondHandNext,
               .failure_systems = ClockFailures,
               .image_flags = ImageTransparent | ImageErase,
               .aux_image_flags = 0,
               .reserved = 0},
    .source_var = TokenVar(SecondToken),
    .host_words1 = {},
    .nonlinearity_table = SecondDial,
    .nonlinearity_table_size = SecondDialRowCount,
    .host_words2 = {},
    .update_cb = SecondHandValue,
    .host_words3 = {},
};

ELEMENT_HEADER* ClockFaceNext[] = {&SecondHand.header, 0};

ELEMENT_STATIC_IMAGE ClockFace = {
    .header = {.element_type = ELEMENT_TYPE_STATIC_IMAGE,
               .resource_id = ClockFaceBitmap,
               .position = {0, 0},
               .previous_position = {0, 0},
               .ofs = {0, 0},
               .gauge_header = &ClockHeader,
               .previous_element = 0,
               .next_element = ClockFaceNext,
               .failure_systems = ClockFailures,
               .image_flags = ImageTransparent,
               .aux_image_flags = 0,
               .reserved = 0},
    .host_words = {},
};

ELEMENT_HEADER* ClockElements[] = {&ClockFace.header, 0};

MOUSE_RECT ClockMouse[] = {
    MouseParentRow(ClockHelpId),
    {.rect_type = MouseRectChild,
     .relative_box = {CLOCK_BOX_SET_BACK},
     .cursor = CursorDownArrow,
     .help_id = 0,
     .mouse_flags = MouseLeftClick | MouseRepeatWhileHeld,
     .event_id = 0,
     .mouse_function = SetBackClick,
     .api_data = 0},
    {.rect_type = MouseRectChild,
     .relative_box = {CLOCK_BOX_SET_FORWARD},
     .cursor = CursorUpArrow,
     .help_id = 0,
     .mouse_flags = MouseLeftClick | MouseRepeatWhileHeld,
     .event_id = 0,
     .mouse_function = SetForwardClick,
     .api_data = 0},
    MouseEndParentRow,
    MouseEndRow,
};

GAUGE_HEADER ClockHeader = {
    .gauge_header_version = GAUGE_HEADER_VERSION_700,
    .gauge_name = "clock",
    .elements_list = ClockElements,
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
    .mouse_rect = ClockMouse,
    .gauge_callback = ClockGaugeCallback,
    .user_data = 0,
    .reserved5 = {},
};

}  // namespace

GAUGE_MODULE_EXPORTS(&ClockHeader, 0)
