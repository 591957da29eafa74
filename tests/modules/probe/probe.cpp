// A test-only module: a face, a needle and an icon, one click area, and a
// gauge callback that reports every service as a key event. Variants, chosen
// by the build: an 800-version header without routines, the click sound,
// malformed Linkage records for the loader's error paths, routines that log
// their calls and arguments (PROBE_LOG), forwarders that forward wrongly
// (PROBE_BAD_FORWARD) and a 700-version header with a routine 0
// (PROBE_700_ZERO).
#include "click_sound.h"
#include "element_chain.h"
#include "host_panel.h"
#include "probe_events.h"

namespace {

// Builds a small gauge whose header leads to a face, then a needle, then an icon, with one click
// area and a callback that turns each service into a key event. Build switches replace single
// parts of it: the header and its routines, the end of the element list, the mouse rows, the sound
// or the exported Linkage. The elements stay the same in every build, so a difference in behaviour
// comes from the switched part. Every build stores the header as a GAUGE_HEADER_800 and passes on
// its inner header, whichever version that header states.
extern GAUGE_HEADER_800 ProbeHeader;
extern ELEMENT_NEEDLE ProbeNeedle;
extern ELEMENT_ICON ProbeIcon;

#if defined(PROBE_SOUND)
// One record shared by the click routine, which plays it, and the callback, which sets it up after
// install and gives it up before kill.
ClickSound ProbeSound = {0, 0, "SOUND\\Kesk_Ravik_sw1.wav"};
#endif

// Used by both the face and the needle; {0, 0} ends the list.
FAILURE_ENTRY ProbeFailures[] = {{20, 2}, {0, 0}};

// Knots to km/h: a product whose binary64 result differs from what a
// reduced-precision x87 unit would give.
FLOAT64 GAUGE_CALL ProbeNeedleValue(ELEMENT_NEEDLE* element) { return element->source_var.var_value * 1.852; }

SINT32 GAUGE_CALL ProbeClick(PIXPOINT* point, UINT32 flags) {
    (void)point;
    (void)flags;
    // Sent before the sound is played, so the click is reported whatever becomes of the sound.
    TriggerKeyEvent(PROBE_CLICK_EVENT, 0);
#if defined(PROBE_SOUND)
    PlayClickSound(&ProbeSound);
#endif
#if defined(PROBE_LOG)
    // The logging build returns a value of its own, so a test can tell whether the routine's
    // result was passed on; the other builds return 0.
    return PROBE_CLICK_RESULT;
#else
    return 0;
#endif
}

#if defined(PROBE_LOG)
// Each routine reports itself and its argument, then forwards as every
// module does.
void Logged(UINT32 word, UINT32 argument) { TriggerKeyEvent(PROBE_ROUTINE_EVENT + word, argument); }
// The numbers given to Logged are the one-based positions of the routines in their record: query
// is the fourth field of the header, after version, name and element list, and kill is the tenth.
// Each routine logs before it forwards, so its event comes ahead of anything the host does inside
// the call.
void GAUGE_CALL LogQuery(void) {
    Logged(4, 0);
    GaugeQuery();
}
void GAUGE_CALL LogInstall(void* handle) {
    // The handle's value can differ from run to run, so only its presence is reported: 1 for a
    // handle, 0 for null.
    Logged(5, handle != 0 ? 1 : 0);
    GaugeInstall(handle);
}
void GAUGE_CALL LogInitialize(void) {
    Logged(6, 0);
    GaugeInitialize();
}
void GAUGE_CALL LogUpdate(void) {
    Logged(7, 0);
    GaugeUpdate();
}
void GAUGE_CALL LogGenerate(GENERATE_PHASE phase) {
    // The phase travels as the event's argument, so a test can compare what the routine received
    // with what the host passes on to the elements.
    Logged(8, phase);
    GaugeGenerate(phase);
}
void GAUGE_CALL LogDraw(void) {
    Logged(9, 0);
    GaugeDraw();
}
void GAUGE_CALL LogKill(void) {
    Logged(10, 0);
    GaugeKill();
}
// Init and deinit take their numbers from Linkage, where they are the second and third fields;
// these do not collide with the header's 4 to 10. They have no host entry to forward to.
void GAUGE_CALL LogInit(void) { Logged(2, 0); }
void GAUGE_CALL LogDeinit(void) { Logged(3, 0); }
#endif

#if defined(PROBE_BAD_FORWARD)
// Follows the exported Linkage to the first gauge and its first element, which is the face. The
// wrong forwarders below thus hand over the proper root, and only the phase or the chosen entry is
// off. It needs a gauge table whose first entry is not 0.
ELEMENT_HEADER* BadRoot() { return Linkage.gauge_table[0]->elements_list[0]; }
// Passes a phase of its own instead of the one it was given.
void GAUGE_CALL BadGenerate(GENERATE_PHASE phase) { HostPanel()->element_list_generate(BadRoot(), phase + 1); }
// Calls the update entry instead of the kill entry.
void GAUGE_CALL BadKill(void) { HostPanel()->element_list_update(BadRoot()); }
// Returns without calling the host at all.
void GAUGE_CALL BadInitialize(void) {}
#endif

void GAUGE_CALL ProbeCallback(GAUGE_HEADER* header, SINT32 service, UINT32 extra) {
    (void)header;
    (void)extra;
    // Reported before the sound calls, so the service event comes first. Service id 3 is sent as
    // PROBE_SERVICE_EVENT + 3.
    TriggerKeyEvent(PROBE_SERVICE_EVENT + static_cast<UINT32>(service), 0);
#if defined(PROBE_SOUND)
    // Set-up and release form a pair over the gauge's life. Without the pre-kill half, whatever
    // the set-up acquired would outlast the gauge.
    if (service == ServicePostInstall) ClickSoundPostInstall(&ProbeSound);
    if (service == ServicePreKill) ClickSoundPreKill(&ProbeSound);
#endif
}

// The values are compared with what ProbeNeedleValue returns, not with the raw token. The last
// row, 100, is therefore reached at a token value of about 54, since 54 * 1.852 is just over 100.
NONLINEARITY_POINT ProbeDial[] = {
    {{10, 0}, 0.0, 0, 0},
    {{20, 10}, 100.0, 0, 0},
};

// Named by the needle, while the list below is named by the face. Together they make the chain
// face, needle, icon.
ELEMENT_HEADER* ProbeIconNext[] = {&ProbeIcon.header, 0};
ELEMENT_HEADER* ProbeNeedleNext[] = {&ProbeNeedle.header, 0};

// Its next list is 0, so the chain ends here. It has neither a token nor a value routine.
ELEMENT_ICON ProbeIcon = {{ELEMENT_TYPE_ICON,
                           0x1002,
                           {2, 2},
                           {0, 0},
                           {0, 0},
                           &ProbeHeader.header,
                           0,
                           0,
                           0,
                           ImageTransparent | ImageErase,
                           0,
                           0},
                          {0, 0, 0, 0.0, 0.0},
                          0,
                          3,
                          0,
                          0.0,
                          0,
                          2,
                          {0, 0, 0, 0},
                          0};

// Reads token 61 and shows it through ProbeNeedleValue. The x and y offsets differ, 1 and 2, so
// mixing them up would move the picture.
ELEMENT_NEEDLE ProbeNeedle = {{ELEMENT_TYPE_NEEDLE,
                               0x1001,
                               {10, 10},
                               {0, 0},
                               {1, 2},
                               &ProbeHeader.header,
                               0,
                               ProbeIconNext,
                               ProbeFailures,
                               ImageTransparent | ImageErase,
                               0,
                               0},
                              {61, 0, 0, 0.0, 0.0},
                              {0},
                              ProbeDial,
                              2,
                              {0},
                              ProbeNeedleValue,
                              {0}};

// The root of the chain, and the element that BadRoot finds. Its pointer goes to the inner header,
// because ProbeHeader has the larger 800 type in every build.
ELEMENT_STATIC_IMAGE ProbeFace = {{ELEMENT_TYPE_STATIC_IMAGE,
                                   0x1000,
                                   {0, 0},
                                   {0, 0},
                                   {0, 0},
                                   &ProbeHeader.header,
                                   0,
                                   ProbeNeedleNext,
                                   ProbeFailures,
                                   ImageTransparent,
                                   0,
                                   0},
                                  {0}};

#if defined(PROBE_800)
// The compass's shape: the root alone, with no end entry after it.
ELEMENT_HEADER* ProbeElements[] = {&ProbeFace.header};
#else
// Here a 0 follows the root, so code that reads on to an end entry stops after one element.
ELEMENT_HEADER* ProbeElements[] = {&ProbeFace.header, 0};
#endif

// The click row covers 20 by 20 pixels. In the logging build the cursor row reaches to 30, so (25,
// 25) changes the cursor but takes no click, while (10, 10) lies in both rows.
MOUSE_RECT ProbeMouse[] = {
    {MouseRectParent, {0, 0, 0, 0}, CursorNone, 0x4242, 0, 0, 0, 0},
#if defined(PROBE_LOG)
    // A row that only sets a cursor, listed first, over the click row and
    // beyond it: where a click is taken the click row's cursor shows.
    {MouseRectChild, {0, 0, 30, 30}, CursorUpArrow, 0, 0, 0, 0, 0},
#endif
    {MouseRectChild, {0, 0, 20, 20}, CursorHand, 0, MouseLeftClick | MouseRepeatWhileHeld, 0, ProbeClick, 0},
    {MouseRectEndParent, {0, 0, 0, 0}, CursorNone, 0, 0, 0, 0, 0},
    {MouseRectEnd, {0, 0, 0, 0}, CursorNone, 0, 0, 0, 0, 0},
};

#if defined(PROBE_800)
// All seven routines are 0 while the callback and mouse table are set. The host has to check a
// routine before calling it and drive the elements itself.
GAUGE_HEADER_800 ProbeHeader = {{GAUGE_HEADER_VERSION_800,
                                 "probe",
                                 ProbeElements,
                                 0,
                                 0,
                                 0,
                                 0,
                                 0,
                                 0,
                                 0,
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
                                 ProbeMouse,
                                 ProbeCallback,
                                 0,
                                 {0}},
                                {0}};
// Header and module both state version 800 in this build, so change the two together.
#define PROBE_MODULE_VERSION GAUGE_MODULE_VERSION_800
#elif defined(PROBE_LOG)
// States version 700 although the record has the 800 layout. Each of the seven routines is the
// logging one, so a test can follow the whole sequence of calls.
GAUGE_HEADER_800 ProbeHeader = {{GAUGE_HEADER_VERSION_700,
                                 "probe",
                                 ProbeElements,
                                 LogQuery,
                                 LogInstall,
                                 LogInitialize,
                                 LogUpdate,
                                 LogGenerate,
                                 LogDraw,
                                 LogKill,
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
                                 ProbeMouse,
                                 ProbeCallback,
                                 0,
                                 {0}},
                                {0}};
#elif defined(PROBE_BAD_FORWARD)
// Three routines are wrong: initialize calls nothing, generate passes its phase plus one, and kill
// calls the update entry. The other four forward properly, so a test can tell the faulty calls
// from the good ones.
GAUGE_HEADER_800 ProbeHeader = {{GAUGE_HEADER_VERSION_700,
                                 "probe",
                                 ProbeElements,
                                 GaugeQuery,
                                 GaugeInstall,
                                 BadInitialize,
                                 GaugeUpdate,
                                 BadGenerate,
                                 GaugeDraw,
                                 BadKill,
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
                                 ProbeMouse,
                                 ProbeCallback,
                                 0,
                                 {0}},
                                {0}};
#elif defined(PROBE_700_ZERO)
// The update routine left 0 in a 700-version header.
GAUGE_HEADER_800 ProbeHeader = {{GAUGE_HEADER_VERSION_700,
                                 "probe",
                                 ProbeElements,
                                 GaugeQuery,
                                 GaugeInstall,
                                 GaugeInitialize,
                                 0,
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
                                 ProbeMouse,
                                 ProbeCallback,
                                 0,
                                 {0}},
                                {0}};
#else
// The plain variant, with all seven routines taken from the shared forwarders.
GAUGE_HEADER_800 ProbeHeader = {{GAUGE_HEADER_VERSION_700,
                                 "probe",
                                 ProbeElements,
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
                                 ProbeMouse,
                                 ProbeCallback,
                                 0,
                                 {0}},
                                {0}};
#endif
#if !defined(PROBE_800)
// Read by GAUGE_MODULE_EXPORTS at the end; the variants that write out their own Linkage put 0
// there directly.
#define PROBE_MODULE_VERSION 0
#endif

}  // namespace

#if defined(PROBE_BAD_ID)
extern "C" {
// A regular import table with the panels entry and an end pair, so the Linkage record is the only
// thing wrong with this variant.
GAUGESIMPORT ImportTable = {{{IMPORT_ID_PANELS, 0}, {0, 0}}};
// Only the module id departs from the usual record. The routines and gauge table are in order, so
// a refusal can be put down to the id.
GAUGESLINKAGE Linkage = {0x14, ModuleNothing, ModuleNothing, 0, 0, 0, {&ProbeHeader.header, 0}};
}
#elif defined(PROBE_LOG)
extern "C" {
GAUGESIMPORT ImportTable = {{{IMPORT_ID_PANELS, 0}, {0, 0}}};
// Written out by hand because the export macro is given only a header and a version, and this
// build needs its own init and deinit routines.
GAUGESLINKAGE Linkage = {GAUGE_MODULE_ID, LogInit, LogDeinit, 0, 0, 0, {&ProbeHeader.header, 0}};
}
#elif defined(PROBE_EMPTY_TABLE)
extern "C" {
GAUGESIMPORT ImportTable = {{{IMPORT_ID_PANELS, 0}, {0, 0}}};
// The first entry is already the end mark, so the table names no gauge, although ProbeHeader
// exists in the module.
GAUGESLINKAGE Linkage = {GAUGE_MODULE_ID, ModuleNothing, ModuleNothing, 0, 0, 0, {0, 0}};
}
#else
// Serves the remaining builds, those with wrong forwarders or a routine of 0 included: their
// faults lie in the header, not in the exported records.
GAUGE_MODULE_EXPORTS(&ProbeHeader.header, PROBE_MODULE_VERSION)
#endif
