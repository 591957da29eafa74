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

FLOAT64 GAUGE_CALL CrankNeedleValue(ELEMENT_NEEDLE* element) {
    (void)element;
    return CrankAngle;
}

// The turn is counted before the events, so the step that completes a turn
// already counts it; the phase itself changes only on the next pre-update.
// 8000 never outlives the call, so the arm never shows it.
SINT32 GAUGE_CALL CrankClick(PIXPOINT* point, UINT32 flags) {
    (void)point;
    (void)flags;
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

void GAUGE_CALL CrankGaugeCallback(GAUGE_HEADER* header, SINT32 service_id, UINT32 extra) {
    (void)header;
    (void)extra;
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

#define CRANK_DIAL_POINT(x, y, value) {{x, y}, value, 0, 0},
NONLINEARITY_POINT CrankDial[CrankDialRowCount] = {CRANK_DIAL_ROWS(CRANK_DIAL_POINT)};
#undef CRANK_DIAL_POINT

// Failure table F, shared by the housing and the arm.
FAILURE_ENTRY CrankFailures[] = {{20, 2}, {0, 0}};

ELEMENT_HEADER* CrankHousingNext[] = {&CrankArm.header, 0};

// Index 0.
ELEMENT_STATIC_IMAGE CrankHousing = {
    {
        ELEMENT_TYPE_STATIC_IMAGE,  // kind
        CrankHousingBitmap,         // bitmap
        {0, 0},                     // position
        {0, 0},                     // previous position
        {0, 0},                     // offset
        CRANK_GAUGE_HEADER,         // gauge header
        0,                          // previous element
        CrankHousingNext,           // next list
        CrankFailures,              // failure table
        ImageTransparent,           // image flags
        0,                          // second flag word
        0,                          // reserved
    },
    {0},  // host words
};

// Index 1, the end of the chain. Token 0 in its own variable: it shows
// what CrankNeedleValue returns.
ELEMENT_NEEDLE CrankArm = {
    {
        ELEMENT_TYPE_NEEDLE,               // kind
        CrankArmBitmap,                    // bitmap
        {CrankPivotX, CrankPivotY},        // pivot on the housing
        {0, 0},                            // previous position
        {CrankArmPivotX, CrankArmPivotY},  // pivot in the arm
        CRANK_GAUGE_HEADER,                // gauge header
        0,                                 // previous element
        0,                                 // next list: the end of the chain
        CrankFailures,                     // failure table
        ImageTransparent | ImageErase,     // image flags
        0,                                 // second flag word
        0,                                 // reserved
    },
    {0, 0, 0, 0.0, 0.0},  // own variable: none
    {0},                  // host words
    CrankDial,            // table
    CrankDialRowCount,    // row count
    {0},                  // host words
    CrankNeedleValue,     // update routine
    {0},                  // host words
};

ELEMENT_HEADER* CrankElements[] = {&CrankHousing.header, 0};

// Cranking is holding the button: every repeat is one more step.
constexpr UINT32 CrankClickFlags = MouseLeftClick | MouseRepeatWhileHeld;
MOUSE_RECT CrankMouse[] = {
    // kind              box            cursor      help id      flags            event  routine     extra
    {MouseRectParent,    {0, 0, 0, 0},  CursorNone, CrankHelpId, 0,               0,     0,          0},
    {MouseRectChild,     {CRANK_BOX},   CursorHand, 0,           CrankClickFlags, 0,     CrankClick, 0},
    {MouseRectEndParent, {0, 0, 0, 0},  CursorNone, 0,           0,               0,     0,          0},
    {MouseRectEnd,       {0, 0, 0, 0},  CursorNone, 0,           0,               0,     0,          0},
};

// The thirty words both header versions share; the 800 version keeps the
// seven routines.
#define CRANK_HEADER_WORDS(version)                       \
    {                                                     \
        (version),           /*  1 version */             \
        "handle",            /*  2 name */                \
        CrankElements,       /*  3 element list */        \
        GaugeQuery,          /*  4 */                     \
        GaugeInstall,        /*  5 */                     \
        GaugeInitialize,     /*  6 */                     \
        GaugeUpdate,         /*  7 */                     \
        GaugeGenerate,       /*  8 */                     \
        GaugeDraw,           /*  9 */                     \
        GaugeKill,           /* 10 */                     \
        0,                   /* 11 */                     \
        38,                  /* 12 default width, mm */   \
        0,                   /* 13 default height */      \
        0.0f,                /* 14 x adjust */            \
        0.0f,                /* 15 y adjust */            \
        0,                   /* 16 */                     \
        0,                   /* 17 */                     \
        0,                   /* 18 position x */          \
        0,                   /* 19 position y */          \
        0,                   /* 20 */                     \
        CrankMouse,          /* 21 mouse table */         \
        CrankGaugeCallback,  /* 22 gauge callback */      \
        0,                   /* 23 user data */           \
        {0},                 /* 24 to 30 */               \
    }

#if defined(CRANK_STARTER_MAGNETO)
GAUGE_HEADER_800 CrankHeader = {
    CRANK_HEADER_WORDS(GAUGE_HEADER_VERSION_800),
    {0},  // 31 to 50: the host's
};
#else
GAUGE_HEADER CrankHeader = CRANK_HEADER_WORDS(GAUGE_HEADER_VERSION_700);
#endif

}  // namespace

#if defined(CRANK_STARTER_MAGNETO)
GAUGE_MODULE_EXPORTS(CRANK_GAUGE_HEADER, GAUGE_MODULE_VERSION_800)
#else
GAUGE_MODULE_EXPORTS(CRANK_GAUGE_HEADER, 0)
#endif
