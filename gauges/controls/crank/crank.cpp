// The starter cranks, gauge "handle": the starting magneto's housing with a
// crank arm that turns about its shaft. Every call of the click handler, a
// click or a repeat while the button is held, turns the crank an eighth of
// a turn. The gauge counts completed turns: after four it enters a starting
// phase, in which every crank step sends key events, and after the seventh
// it leaves the phase and counts from zero again.
//
// One source for both modules. The build defines CRANK_STARTER_MAGNETO for
// the starter magneto crank (Kesk_stupmag_velt_100): an 800-version header
// that keeps the seven life-cycle routines, module version 0x800, and a
// single key event per starting step. Without it the starter crank handle
// (Kesk_Ravik_stupmag_100): a 700-version header and two events per step.
#include "crank_tables.h"
#include "host_panel.h"

namespace {

#if defined(CRANK_STARTER_MAGNETO)
extern GAUGE_HEADER_800 CrankHeader;
#define CRANK_GAUGE_HEADER (&CrankHeader.header)
#else
extern GAUGE_HEADER CrankHeader;
#define CRANK_GAUGE_HEADER (&CrankHeader)
#endif
extern ELEMENT_NEEDLE CrankArm;

// ---------------------------------------------------------------------------
// Module state: from load to unload; nothing resets it but the routines
// below, not install, initialize or kill.
// ---------------------------------------------------------------------------

// The crank's position in table units, 0, 1000, ... 7000 between calls.
FLOAT64 CrankAngle = 0.0;
// Completed turns since the last reset.
SINT32 TurnCount = 0;
// 1 during the starting phase, else 0; changed only by the gauge callback.
SINT32 StartingFlag = 0;

// ---------------------------------------------------------------------------
// Needle update routine and mouse routine
// ---------------------------------------------------------------------------

FLOAT64 GAUGE_CALL CrankNeedleValue(ELEMENT_NEEDLE* /*element*/) { return CrankAngle; }

// The turn is counted before the events, so the step that completes a turn
// already counts it; the phase itself changes only on the next pre-update.
// 8000 never outlives the call, so the arm never shows it.
SINT32 GAUGE_CALL CrankClick(PIXPOINT* /*point*/, UINT32 /*flags*/) {
    CrankAngle = CrankAngle + CrankStep;
    if (CrankAngle == CrankTurn) {
        CrankAngle = 0.0;
        TurnCount = TurnCount + 1;
    }
    if (StartingFlag == 1) {
#if !defined(CRANK_STARTER_MAGNETO)
        TriggerKeyEvent(CrankHandleOnlyEvent, 0);
#endif
        TriggerKeyEvent(CrankStartingEvent, 0);
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Gauge callback: the starting phase, on every pre-update.
// ---------------------------------------------------------------------------

void GAUGE_CALL CrankGaugeCallback(GAUGE_HEADER* /*header*/, SINT32 service_id, UINT32 /*extra*/) {
    if (service_id != ServicePreUpdate) return;
    if (TurnCount == CrankStartingTurns) {
        StartingFlag = 1;
        return;
    }
    if (TurnCount == CrankCycleTurns) {
        StartingFlag = 0;
        TurnCount = 0;
    }
}

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

#define CRANK_DIAL_POINT(x, y, dial_value) {.pt = {x, y}, .value = dial_value, .degrees = 0, .reserved = 0},
NONLINEARITY_POINT CrankDial[CrankDialRowCount] = {CRANK_DIAL_ROWS(CRANK_DIAL_POINT)};
#undef CRANK_DIAL_POINT

// Failure table F, shared by the housing and the arm.
FAILURE_ENTRY CrankFailures[] = {{.key = 20, .action = 2}, {.key = 0, .action = 0}};

ELEMENT_HEADER* CrankHousingNext[] = {&CrankArm.header, 0};

// Index 0.
ELEMENT_STATIC_IMAGE CrankHousing = {
    .header = {.element_type = ELEMENT_TYPE_STATIC_IMAGE,
               .resource_id = CrankHousingBitmap,
               .position = {0, 0},
               .previous_position = {0, 0},
               .ofs = {0, 0},
               .gauge_header = CRANK_GAUGE_HEADER,
               .previous_element = 0,
               .next_element = CrankHousingNext,
               .failure_systems = CrankFailures,
               .image_flags = ImageTransparent,
               .aux_image_flags = 0,
               .reserved = 0},
    .host_words = {},
};

// Index 1, the end of the chain. Token 0 in its own variable: it shows
// what CrankNeedleValue returns.
ELEMENT_NEEDLE CrankArm = {
    .header = {.element_type = ELEMENT_TYPE_NEEDLE,
               .resource_id = CrankArmBitmap,
               .position = {CrankPivotX, CrankPivotY},
               .previous_position = {0, 0},
               .ofs = {CrankArmPivotX, CrankArmPivotY},
               .gauge_header = CRANK_GAUGE_HEADER,
               .previous_element = 0,
               .next_element = 0,  // the end of the chain
               .failure_systems = CrankFailures,
               .image_flags = ImageTransparent | ImageErase,
               .aux_image_flags = 0,
               .reserved = 0},
    .source_var = TokenVar(0),
    .host_words1 = {},
    .nonlinearity_table = CrankDial,
    .nonlinearity_table_size = CrankDialRowCount,
    .host_words2 = {},
    .update_cb = CrankNeedleValue,
    .host_words3 = {},
};

ELEMENT_HEADER* CrankElements[] = {&CrankHousing.header, 0};

// Cranking is holding the button: every repeat is one more step.
constexpr UINT32 CrankClickFlags = MouseLeftClick | MouseRepeatWhileHeld;
MOUSE_RECT CrankMouse[] = {
    MouseParentRow(CrankHelpId),
    {.rect_type = MouseRectChild,
     .relative_box = {CRANK_BOX},
     .cursor = CursorHand,
     .help_id = 0,
     .mouse_flags = CrankClickFlags,
     .event_id = 0,
     .mouse_function = CrankClick,
     .api_data = 0},
    MouseEndParentRow,
    MouseEndRow,
};

// The thirty words both header versions share; the 800 version keeps the
// seven routines.
constexpr GAUGE_HEADER CrankHeaderWords(UINT32 version) {
    return {
        .gauge_header_version = version,
        .gauge_name = "handle",
        .elements_list = CrankElements,
        .query_routine = GaugeQuery,
        .install_routine = GaugeInstall,
        .initialize_routine = GaugeInitialize,
        .update_routine = GaugeUpdate,
        .generate_routine = GaugeGenerate,
        .draw_routine = GaugeDraw,
        .kill_routine = GaugeKill,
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
        .mouse_rect = CrankMouse,
        .gauge_callback = CrankGaugeCallback,
        .user_data = 0,
        .reserved5 = {},
    };
}

#if defined(CRANK_STARTER_MAGNETO)
GAUGE_HEADER_800 CrankHeader = {
    .header = CrankHeaderWords(GAUGE_HEADER_VERSION_800),
    .extended = {},
};
#else
GAUGE_HEADER CrankHeader = CrankHeaderWords(GAUGE_HEADER_VERSION_700);
#endif

}  // namespace

#if defined(CRANK_STARTER_MAGNETO)
GAUGE_MODULE_EXPORTS(CRANK_GAUGE_HEADER, GAUGE_MODULE_VERSION_800)
#else
GAUGE_MODULE_EXPORTS(CRANK_GAUGE_HEADER, 0)
#endif
