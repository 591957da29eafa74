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

MODULE_VAR HourVariable = {HourToken, 0, 0, 0.0, 0.0};
MODULE_VAR MinuteVariable = {MinuteToken, 0, 0, 0.0, 0.0};
MODULE_VAR SecondVariable = {SecondToken, 0, 0, 0.0, 0.0};

// The minute the minute hand showed at its last update; the setting areas
// decide on the carry from it. 0 until the first update, never reset.
FLOAT64 LastMinute = 0.0;

FAILURE_ENTRY ClockFailures[] = {{20, 2}, {0, 0}};

// ---------------------------------------------------------------------------
// Hands. No value is limited or rounded: a fractional minute or second
// places its hand between marks.
// ---------------------------------------------------------------------------

FLOAT64 GAUGE_CALL HourHandValue(ELEMENT_NEEDLE* element) {
    (void)element;
    LookupVar(&HourVariable);
    LookupVar(&MinuteVariable);
    return HourVariable.var_value * HourFactor + MinuteVariable.var_value * HourMinuteFactor;
}

FLOAT64 GAUGE_CALL MinuteHandValue(ELEMENT_NEEDLE* element) {
    (void)element;
    LookupVar(&MinuteVariable);
    LastMinute = MinuteVariable.var_value;
    return LastMinute;
}

FLOAT64 GAUGE_CALL SecondHandValue(ELEMENT_NEEDLE* element) {
    (void)element;
    LookupVar(&SecondVariable);
    return SecondVariable.var_value;
}

// ---------------------------------------------------------------------------
// Setting areas, called once per click and again and again while the button
// is held. The minute event goes first; the carry compares LastMinute
// exactly, not a fresh read of the minute. 1 when an hour event was sent.
// ---------------------------------------------------------------------------

SINT32 GAUGE_CALL SetBackClick(PIXPOINT* point, UINT32 mouse_flags) {
    (void)point;
    (void)mouse_flags;
    TriggerKeyEvent(MinuteBackEvent, 0);
    if (LastMinute == FirstMinute) {
        TriggerKeyEvent(HourBackEvent, 0);
        return 1;
    }
    return 0;
}

SINT32 GAUGE_CALL SetForwardClick(PIXPOINT* point, UINT32 mouse_flags) {
    (void)point;
    (void)mouse_flags;
    TriggerKeyEvent(MinuteForwardEvent, 0);
    if (LastMinute == LastMinuteOfHour) {
        TriggerKeyEvent(HourForwardEvent, 0);
        return 1;
    }
    return 0;
}

// The clock has no lit set and acts on no service.
void GAUGE_CALL ClockGaugeCallback(GAUGE_HEADER* header, SINT32 service_id, UINT32 extra) {
    (void)header;
    (void)service_id;
    (void)extra;
}

// ---------------------------------------------------------------------------
// Element chain: face, second hand, minute hand, hour hand.
// ---------------------------------------------------------------------------

#define CLOCK_DIAL_POINT(x, y, value) {{x, y}, value, 0, 0},
NONLINEARITY_POINT HourDial[HourDialRowCount] = {HOUR_DIAL_ROWS(CLOCK_DIAL_POINT)};
NONLINEARITY_POINT MinuteDial[MinuteDialRowCount] = {MINUTE_DIAL_ROWS(CLOCK_DIAL_POINT)};
NONLINEARITY_POINT SecondDial[SecondDialRowCount] = {SECOND_DIAL_ROWS(CLOCK_DIAL_POINT)};
#undef CLOCK_DIAL_POINT

ELEMENT_NEEDLE HourHand = {
    {
        ELEMENT_TYPE_NEEDLE,          // kind
        HourHandBitmap,               // bitmap
        {ClockPivotX, ClockPivotY},   // pivot on the face
        {0, 0},                       // previous position
        {HourHandPivotX, HourHandPivotY}, // pivot in the hand
        &ClockHeader,                 // gauge header
        0,                            // previous element
        0,                            // next list: the end of the chain
        ClockFailures,                // failure table
        ImageTransparent | ImageErase,// image flags
        0,                            // second flag word
        0,                            // reserved
    },
    {HourToken, 0, 0, 0.0, 0.0},                 // own variable
    {0},                                         // host words
    HourDial,                                    // table
    HourDialRowCount,                            // row count
    {0},                                         // host words
    HourHandValue,                               // update routine
    {0},                                         // host words
};

ELEMENT_HEADER* MinuteHandNext[] = {&HourHand.header, 0};

ELEMENT_NEEDLE MinuteHand = {
    {
        ELEMENT_TYPE_NEEDLE,          // kind
        MinuteHandBitmap,             // bitmap
        {ClockPivotX, ClockPivotY},   // pivot on the face
        {0, 0},                       // previous position
        {MinuteHandPivotX, MinuteHandPivotY}, // pivot in the hand
        &ClockHeader,                 // gauge header
        0,                            // previous element
        MinuteHandNext,               // next list
        ClockFailures,                // failure table
        ImageTransparent | ImageErase,// image flags
        0,                            // second flag word
        0,                            // reserved
    },
    {MinuteToken, 0, 0, 0.0, 0.0},               // own variable
    {0},                                         // host words
    MinuteDial,                                  // table
    MinuteDialRowCount,                          // row count
    {0},                                         // host words
    MinuteHandValue,                             // update routine
    {0},                                         // host words
};

ELEMENT_HEADER* SecondHandNext[] = {&MinuteHand.header, 0};

ELEMENT_NEEDLE SecondHand = {
    {
        ELEMENT_TYPE_NEEDLE,          // kind
        SecondHandBitmap,             // bitmap
        {SecondDialPivotX, SecondDialPivotY}, // pivot on the face
        {0, 0},                       // previous position
        {SecondHandPivotX, SecondHandPivotY}, // pivot in the hand
        &ClockHeader,                 // gauge header
        0,                            // previous element
        SecondHandNext,               // next list
        ClockFailures,                // failure table
        ImageTransparent | ImageErase,// image flags
        0,                            // second flag word
        0,                            // reserved
    },
    {SecondToken, 0, 0, 0.0, 0.0},               // own variable
    {0},                                         // host words
    SecondDial,                                  // table
    SecondDialRowCount,                          // row count
    {0},                                         // host words
    SecondHandValue,                             // update routine
    {0},                                         // host words
};

ELEMENT_HEADER* ClockFaceNext[] = {&SecondHand.header, 0};

ELEMENT_STATIC_IMAGE ClockFace = {
    {
        ELEMENT_TYPE_STATIC_IMAGE,    // kind
        ClockFaceBitmap,              // bitmap
        {0, 0},                       // position
        {0, 0},                       // previous position
        {0, 0},                       // offset
        &ClockHeader,                 // gauge header
        0,                            // previous element
        ClockFaceNext,                // next list
        ClockFailures,                // failure table
        ImageTransparent,             // image flags
        0,                            // second flag word
        0,                            // reserved
    },
    {0},  // host words
};

ELEMENT_HEADER* ClockElements[] = {&ClockFace.header, 0};

MOUSE_RECT ClockMouse[] = {
    // kind              box                       cursor           help id      flags                                  event  routine          extra
    {MouseRectParent,    {0, 0, 0, 0},             CursorNone,      ClockHelpId, 0,                                     0,     0,               0},
    {MouseRectChild,     {CLOCK_BOX_SET_BACK},     CursorDownArrow, 0,           MouseLeftClick | MouseRepeatWhileHeld, 0,     SetBackClick,    0},
    {MouseRectChild,     {CLOCK_BOX_SET_FORWARD},  CursorUpArrow,   0,           MouseLeftClick | MouseRepeatWhileHeld, 0,     SetForwardClick, 0},
    {MouseRectEndParent, {0, 0, 0, 0},             CursorNone,      0,           0,                                     0,     0,               0},
    {MouseRectEnd,       {0, 0, 0, 0},             CursorNone,      0,           0,                                     0,     0,               0},
};

GAUGE_HEADER ClockHeader = {
    GAUGE_HEADER_VERSION_700,  //  1 version
    "clock",                   //  2 name
    ClockElements,             //  3 element list
    GaugeQuery,                //  4 query
    GaugeInstall,              //  5 install
    GaugeInitialize,           //  6 initialize
    GaugeUpdate,               //  7 update
    GaugeGenerate,             //  8 generate
    GaugeDraw,                 //  9 draw
    GaugeKill,                 // 10 kill
    0,                         // 11 reserved
    38,                        // 12 default width, mm
    0,                         // 13 default height
    0.0f,                      // 14 x adjust
    0.0f,                      // 15 y adjust
    0,                         // 16 reserved
    0,                         // 17 reserved
    0,                         // 18 position x
    0,                         // 19 position y
    0,                         // 20 reserved
    ClockMouse,                // 21 mouse table
    ClockGaugeCallback,        // 22 gauge callback
    0,                         // 23 user data
    {0},                       // 24 to 30 reserved
};

}  // namespace

GAUGE_MODULE_EXPORTS(&ClockHeader, 0)
