// A test-only module: a face, a needle and an icon, one click area, and a
// gauge callback that reports every service as a key event. Variants, chosen
// by the build: an 800-version header without routines, the click sound,
// and malformed Linkage records for the loader's error paths.
#include "click_sound.h"
#include "element_chain.h"
#include "host_panel.h"
#include "probe_events.h"

namespace {

extern GAUGE_HEADER_800 ProbeHeader;
extern ELEMENT_NEEDLE ProbeNeedle;
extern ELEMENT_ICON ProbeIcon;

#if defined(PROBE_SOUND)
ClickSound ProbeSound = {0, 0, "SOUND\\Kesk_Ravik_sw1.wav"};
#endif

FAILURE_ENTRY ProbeFailures[] = {{20, 2}, {0, 0}};

// Knots to km/h: a product whose binary64 result differs from what a
// reduced-precision x87 unit would give.
FLOAT64 GAUGE_CALL ProbeNeedleValue(ELEMENT_NEEDLE* element) { return element->source_var.var_value * 1.852; }

SINT32 GAUGE_CALL ProbeClick(PIXPOINT* point, UINT32 flags) {
    (void)point;
    (void)flags;
    TriggerKeyEvent(PROBE_CLICK_EVENT, 0);
#if defined(PROBE_SOUND)
    PlayClickSound(&ProbeSound);
#endif
    return 0;
}

void GAUGE_CALL ProbeCallback(GAUGE_HEADER* header, SINT32 service, UINT32 extra) {
    (void)header;
    (void)extra;
    TriggerKeyEvent(PROBE_SERVICE_EVENT + static_cast<UINT32>(service), 0);
#if defined(PROBE_SOUND)
    if (service == ServicePostInstall) ClickSoundPostInstall(&ProbeSound);
    if (service == ServicePreKill) ClickSoundPreKill(&ProbeSound);
#endif
}

NONLINEARITY_POINT ProbeDial[] = {
    {{10, 0}, 0.0, 0, 0},
    {{20, 10}, 100.0, 0, 0},
};

ELEMENT_HEADER* ProbeIconNext[] = {&ProbeIcon.header, 0};
ELEMENT_HEADER* ProbeNeedleNext[] = {&ProbeNeedle.header, 0};

ELEMENT_ICON ProbeIcon = {
    {ELEMENT_TYPE_ICON, 0x1002, {2, 2}, {0, 0}, {0, 0}, &ProbeHeader.header, 0, 0, 0,
     ImageTransparent | ImageErase, 0, 0},
    {0, 0, 0, 0.0, 0.0}, 0, 3, 0, 0.0, 0, 2, {0, 0, 0, 0}, 0};

ELEMENT_NEEDLE ProbeNeedle = {
    {ELEMENT_TYPE_NEEDLE, 0x1001, {10, 10}, {0, 0}, {1, 2}, &ProbeHeader.header, 0, ProbeIconNext,
     ProbeFailures, ImageTransparent | ImageErase, 0, 0},
    {61, 0, 0, 0.0, 0.0}, {0}, ProbeDial, 2, {0}, ProbeNeedleValue, {0}};

ELEMENT_STATIC_IMAGE ProbeFace = {
    {ELEMENT_TYPE_STATIC_IMAGE, 0x1000, {0, 0}, {0, 0}, {0, 0}, &ProbeHeader.header, 0, ProbeNeedleNext,
     ProbeFailures, ImageTransparent, 0, 0},
    {0}};

#if defined(PROBE_800)
// The compass's shape: the root alone, with no end entry after it.
ELEMENT_HEADER* ProbeElements[] = {&ProbeFace.header};
#else
ELEMENT_HEADER* ProbeElements[] = {&ProbeFace.header, 0};
#endif

MOUSE_RECT ProbeMouse[] = {
    {MouseRectParent, {0, 0, 0, 0}, CursorNone, 0x4242, 0, 0, 0, 0},
    {MouseRectChild, {0, 0, 20, 20}, CursorHand, 0, MouseLeftClick | MouseRepeatWhileHeld, 0, ProbeClick, 0},
    {MouseRectEndParent, {0, 0, 0, 0}, CursorNone, 0, 0, 0, 0, 0},
    {MouseRectEnd, {0, 0, 0, 0}, CursorNone, 0, 0, 0, 0, 0},
};

#if defined(PROBE_800)
GAUGE_HEADER_800 ProbeHeader = {
    {GAUGE_HEADER_VERSION_800, "probe", ProbeElements, 0, 0, 0, 0, 0, 0, 0, 0, 38, 0, 0.0f, 0.0f, 0, 0,
     0, 0, 0, ProbeMouse, ProbeCallback, 0, {0}},
    {0}};
#define PROBE_MODULE_VERSION GAUGE_MODULE_VERSION_800
#else
GAUGE_HEADER_800 ProbeHeader = {
    {GAUGE_HEADER_VERSION_700, "probe", ProbeElements, GaugeQuery, GaugeInstall, GaugeInitialize,
     GaugeUpdate, GaugeGenerate, GaugeDraw, GaugeKill, 0, 38, 0, 0.0f, 0.0f, 0, 0, 0, 0, 0, ProbeMouse,
     ProbeCallback, 0, {0}},
    {0}};
#define PROBE_MODULE_VERSION 0
#endif

}  // namespace

#if defined(PROBE_BAD_ID)
extern "C" {
GAUGESIMPORT ImportTable = {{{IMPORT_ID_PANELS, 0}, {0, 0}}};
GAUGESLINKAGE Linkage = {0x14, ModuleNothing, ModuleNothing, 0, 0, 0, {&ProbeHeader.header, 0}};
}
#elif defined(PROBE_EMPTY_TABLE)
extern "C" {
GAUGESIMPORT ImportTable = {{{IMPORT_ID_PANELS, 0}, {0, 0}}};
GAUGESLINKAGE Linkage = {GAUGE_MODULE_ID, ModuleNothing, ModuleNothing, 0, 0, 0, {0, 0}};
}
#else
GAUGE_MODULE_EXPORTS(&ProbeHeader.header, PROBE_MODULE_VERSION)
#endif
