// A test-only module that holds one of every element the host places, each
// fed by a token of its own (element i reads token 1000 + i):
//   0 face                       failure table (20, 2)
//   1 needle, rising table       0 / 10 / 20 at 0, 90, 180 degrees; failure table (20, 2)
//   2 needle, falling table      300 / 200 / 100 at 0, 90, 180 degrees
//   3 needle, one long step      0 at 270 degrees, 360 about 357 degrees clockwise further
//   4 needle with a routine      shows twice its variable; no failure table
//   5 needle                     failure table with only the end entry
//   6 icon of three pictures     shows its variable
//   7 icon, hidden at first      its routine looks up token 1007 through a record on its stack;
//                                the lit set of token 10 (shown at 1.0, hidden at 0.0)
//   8 slider                     x scale 2, y scale -60
// Mouse rows, in table order: A (0,0 60x40, hand, repeats) overlaps
// B (50,0 50x40, up arrow, no repeat); C (0,40 100x40, down arrow) takes no
// left click and lies over D (same box, left click). Variants: a chain that
// loops back (FIXTURE_LOOP) and a table of 0 rows (FIXTURE_NO_ROWS).
#include "element_chain.h"
#include "fixture_events.h"
#include "host_panel.h"

namespace {

// Describes one gauge as static records for the host to walk: the header names the face, and each
// element's next list names the element after it, through needles and icons to the slider. Most
// elements show a token directly, while two get their value from a routine. The callback reports
// each service as a key event and at pre-update switches the lit icon; the mouse rows report their
// clicks the same way. Records refer to others defined further down, which is why the elements and
// the header are declared here first.
extern GAUGE_HEADER DialsHeader;
extern ELEMENT_NEEDLE DialsRising;
extern ELEMENT_NEEDLE DialsFalling;
extern ELEMENT_NEEDLE DialsLong;
extern ELEMENT_NEEDLE DialsDoubled;
extern ELEMENT_NEEDLE DialsEndOnly;
extern ELEMENT_ICON DialsIcon;
extern ELEMENT_ICON DialsLit;
extern ELEMENT_SLIDER DialsSlider;

// The {0, 0} entry ends the list. The face and the rising needle share this table, so a change
// here affects both.
FAILURE_ENTRY DialsFailures[] = {{20, 2}, {0, 0}};
// Holds nothing but the end entry. This differs from the 0 pointer other needles carry: here there
// is a table to read, and it ends at once.
FAILURE_ENTRY DialsNoFailures[] = {{0, 0}};

// Kept outside the callback, so the same record is handed to SwitchLitSets at every pre-update.
MODULE_VAR DialsLight = {LIGHT_TOKEN, 0, 0, 0.0, 0.0};
// A position in the element chain, counted from the face as 0. Inserting or removing an element
// ahead of DialsLit means changing this number too.
const UINT32 DialsLitIndexes[] = {7};
const LIT_SETS DialsLitSets = {DialsLitIndexes, 1, 0, 0};

// Pivot (50, 40) of every needle.
NONLINEARITY_POINT DialsRisingTable[] = {
    {{90, 40}, 0.0, 0, 0},
    {{50, 80}, 10.0, 0, 0},
    {{10, 40}, 20.0, 0, 0},
};
// The same three points as the rising table, with values that fall from row to row. A search that
// expects ascending values would pick the wrong pair of rows here.
NONLINEARITY_POINT DialsFallingTable[] = {
    {{90, 40}, 300.0, 0, 0},
    {{50, 80}, 200.0, 0, 0},
    {{10, 40}, 100.0, 0, 0},
};
NONLINEARITY_POINT DialsLongTable[] = {
    {{50, 0}, 0.0, 0, 0},
    {{48, 0}, 360.0, 0, 0},
};
// Shared by the end-only needle and the doubled one.
NONLINEARITY_POINT DialsShortTable[] = {
    {{90, 40}, 0.0, 0, 0},
    {{50, 80}, 100.0, 0, 0},
};

#if defined(FIXTURE_NO_ROWS)
// Only the row count of the long needle changes; its table pointer stays set, so the count alone
// says that there is nothing to read.
#define DIALS_LONG_ROWS 0
#else
#define DIALS_LONG_ROWS 2
#endif

// Works on the value already held in the element's source_var, so that has to be fetched before
// this runs. A token value of 50 gives 100, the last row of DialsShortTable.
FLOAT64 GAUGE_CALL DialsDoubledValue(ELEMENT_NEEDLE* element) { return element->source_var.var_value * 2.0; }

FLOAT64 GAUGE_CALL DialsLitValue(ELEMENT_ICON* element) {
    (void)element;
    MODULE_VAR looked;  // never initialised but for its token
    // The id is the one field set before the call, so the lookup has to work from it alone; the
    // other fields hold whatever was on the stack. var_value may be read only once LookupVar has
    // filled it.
    looked.id = DIALS_TOKEN(7);
    LookupVar(&looked);
    return looked.var_value;
}

// Each row has a routine of its own, so the event number tells which row the host chose: 0x12001
// for this one, up to 0x12004 for row D.
SINT32 GAUGE_CALL DialsRowA(PIXPOINT* point, UINT32 flags) {
    (void)point;
    (void)flags;
    TriggerKeyEvent(DIALS_ROW_EVENT + 1, 0);
    return 0;
}
SINT32 GAUGE_CALL DialsRowB(PIXPOINT* point, UINT32 flags) {
    (void)point;
    (void)flags;
    TriggerKeyEvent(DIALS_ROW_EVENT + 2, 0);
    return 0;
}
// The row's entry in DialsMouse has no click flags, so event 0x12003 would mean that the host
// delivered a click the row did not ask for.
SINT32 GAUGE_CALL DialsRowC(PIXPOINT* point, UINT32 flags) {
    (void)point;
    (void)flags;
    TriggerKeyEvent(DIALS_ROW_EVENT + 3, 0);
    return 0;
}
// Row C covers exactly the same box and comes earlier in the table. This event therefore shows
// that the search went on past a row that takes no click.
SINT32 GAUGE_CALL DialsRowD(PIXPOINT* point, UINT32 flags) {
    (void)point;
    (void)flags;
    TriggerKeyEvent(DIALS_ROW_EVENT + 4, 0);
    return 0;
}

void GAUGE_CALL DialsCallback(GAUGE_HEADER* header, SINT32 service, UINT32 extra) {
    (void)extra;
    // Sent before any other work, so the report of a service precedes whatever the service leads
    // to. Service id 3, for example, arrives as 0x11003.
    TriggerKeyEvent(DIALS_SERVICE_EVENT + static_cast<UINT32>(service), 0);
    if (service == ServicePreUpdate) SwitchLitSets(header, &DialsLight, &DialsLitSets);
}

#if defined(FIXTURE_LOOP)
// A walk along the chain now repeats elements 2 to 8 without meeting an end, so only a limit or a
// check for visited elements stops it.
ELEMENT_HEADER* DialsSliderNext[] = {&DialsFalling.header, 0};  // back to element 2
#define DIALS_SLIDER_NEXT DialsSliderNext
#else
#define DIALS_SLIDER_NEXT 0
#endif
// Each list from here down names one element and closes with 0. As the header names only the face,
// a broken link cuts off every element behind it.
ELEMENT_HEADER* DialsLitNext[] = {&DialsSlider.header, 0};
ELEMENT_HEADER* DialsIconNext[] = {&DialsLit.header, 0};
ELEMENT_HEADER* DialsEndOnlyNext[] = {&DialsIcon.header, 0};
ELEMENT_HEADER* DialsDoubledNext[] = {&DialsEndOnly.header, 0};
ELEMENT_HEADER* DialsLongNext[] = {&DialsDoubled.header, 0};
ELEMENT_HEADER* DialsFallingNext[] = {&DialsLong.header, 0};
ELEMENT_HEADER* DialsRisingNext[] = {&DialsFalling.header, 0};
ELEMENT_HEADER* DialsFaceNext[] = {&DialsRising.header, 0};

// The needles share bitmap, pivot, offset and image flags, so what differs between them is the
// token, next list, failure table, rows and routine. A routine of 0 leaves the needle showing its
// token's value as it is.
#define DIALS_NEEDLE(index, next, failures, table, rows, routine)                                          \
    {                                                                                                      \
        {ELEMENT_TYPE_NEEDLE,           0x1100, {50, 40}, {0, 0}, {2, 2}, &DialsHeader, 0, next, failures, \
         ImageTransparent | ImageErase, 0,      0},                                                        \
            {DIALS_TOKEN(index), 0, 0, 0.0, 0.0}, {0}, table, rows, {0}, routine, {                        \
            0                                                                                              \
        }                                                                                                  \
    }

// The only element here with two variables. The y token is 1009, one past the last chain index, so
// it clashes with no other element.
ELEMENT_SLIDER DialsSlider = {{ELEMENT_TYPE_SLIDER,
                               0x3000,
                               {0, 70},
                               {0, 0},
                               {0, 0},
                               &DialsHeader,
                               0,
                               DIALS_SLIDER_NEXT,
                               0,
                               ImageTransparent | ImageErase,
                               0,
                               0},
                              {DIALS_TOKEN(8), 0, 0, 0.0, 0.0},  // x variable
                              0,                                 // x update routine
                              2.0,                               // x scale
                              0,
                              {DIALS_TOKEN(9), 0, 0, 0.0, 0.0},  // y variable: the slider's second token
                              0,                                 // y update routine
                              -60.0,                             // y scale
                              {0}};

// Starts with ImageHidden set, and SwitchLitSets decides at pre-update whether it shows. Its own
// variable record is empty because DialsLitValue supplies the value.
ELEMENT_ICON DialsLit = {{ELEMENT_TYPE_ICON,
                          0x2010,
                          {0, 0},
                          {0, 0},
                          {0, 0},
                          &DialsHeader,
                          0,
                          DialsLitNext,
                          0,
                          ImageHidden | ImageBright | ImageTransparent | ImageErase,
                          0,
                          0},
                         {0, 0, 0, 0.0, 0.0},
                         0,
                         0,
                         0,
                         0.0,
                         0,
                         2,
                         {0, 0, 0, 0},
                         DialsLitValue};

ELEMENT_ICON DialsIcon = {{ELEMENT_TYPE_ICON,
                           0x2000,
                           {10, 10},
                           {0, 0},
                           {0, 0},
                           &DialsHeader,
                           0,
                           DialsIconNext,
                           0,
                           ImageTransparent | ImageErase,
                           0,
                           0},
                          {DIALS_TOKEN(6), 0, 0, 0.0, 0.0},
                          0,
                          3,
                          0,
                          0.0,
                          0,
                          3,
                          {0, 0, 0, 0},
                          0};

ELEMENT_NEEDLE DialsEndOnly = DIALS_NEEDLE(5, DialsEndOnlyNext, DialsNoFailures, DialsShortTable, 2, 0);
ELEMENT_NEEDLE DialsDoubled = DIALS_NEEDLE(4, DialsDoubledNext, 0, DialsShortTable, 2, DialsDoubledValue);
// The row count comes from the build: 2 normally, 0 in the FIXTURE_NO_ROWS variant.
ELEMENT_NEEDLE DialsLong = DIALS_NEEDLE(3, DialsLongNext, 0, DialsLongTable, DIALS_LONG_ROWS, 0);
ELEMENT_NEEDLE DialsFalling = DIALS_NEEDLE(2, DialsFallingNext, 0, DialsFallingTable, 3, 0);
ELEMENT_NEEDLE DialsRising = DIALS_NEEDLE(1, DialsRisingNext, DialsFailures, DialsRisingTable, 3, 0);

ELEMENT_STATIC_IMAGE DialsFace = {{ELEMENT_TYPE_STATIC_IMAGE,
                                   0x1000,
                                   {0, 0},
                                   {0, 0},
                                   {0, 0},
                                   &DialsHeader,
                                   0,
                                   DialsFaceNext,
                                   DialsFailures,
                                   ImageTransparent,
                                   0,
                                   0},
                                  {0}};

ELEMENT_HEADER* DialsElements[] = {&DialsFace.header, 0};

// Rows A and B share the strip from x 50 to 60, so a click at (55, 20) lies in both and table
// order matters. The parent row is closed by its own end row, and a separate MouseRectEnd closes
// the table.
MOUSE_RECT DialsMouse[] = {
    {MouseRectParent, {0, 0, 0, 0}, CursorNone, 0x77, 0, 0, 0, 0},
    {MouseRectChild, {0, 0, 60, 40}, CursorHand, 0, MouseLeftClick | MouseRepeatWhileHeld, 0, DialsRowA, 0},
    {MouseRectChild, {50, 0, 50, 40}, CursorUpArrow, 0, MouseLeftClick, 0, DialsRowB, 0},
    {MouseRectChild, {0, 40, 100, 40}, CursorDownArrow, 0, 0, 0, DialsRowC, 0},
    {MouseRectChild, {0, 40, 100, 40}, CursorHand, 0, MouseLeftClick, 0, DialsRowD, 0},
    {MouseRectEndParent, {0, 0, 0, 0}, CursorNone, 0, 0, 0, 0, 0},
    {MouseRectEnd, {0, 0, 0, 0}, CursorNone, 0, 0, 0, 0, 0},
};

// The initialisers are positional, so their order has to follow the fields of GAUGE_HEADER.
GAUGE_HEADER DialsHeader = {GAUGE_HEADER_VERSION_700,
                            "dials",
                            DialsElements,
                            GaugeQuery,
                            GaugeInstall,
                            GaugeInitialize,
                            GaugeUpdate,
                            GaugeGenerate,
                            GaugeDraw,
                            GaugeKill,
                            0,
                            38,
                            0,
                            0.0f,
                            0.0f,
                            0,
                            0,
                            0,
                            0,
                            0,
                            DialsMouse,
                            DialsCallback,
                            0,
                            {0}};

}  // namespace

// Placed outside the unnamed namespace, where names have internal linkage and could not be found
// from outside the module.
GAUGE_MODULE_EXPORTS(&DialsHeader, 0)
