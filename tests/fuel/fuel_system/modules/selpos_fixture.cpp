// Test-only modules around the named variable selpos, built as
// selpos_writer (SELPOS_WRITER) and selpos_publisher (SELPOS_PUBLISHER); see
// selpos_fixture.h for what each does. One face each, no clicks.
#include "selpos_fixture.h"
#include "host_panel.h"

namespace {

// Declared ahead of its definition because the face points back at the header, while the header
// points at the element list.
extern GAUGE_HEADER FixtureHeader;

ELEMENT_STATIC_IMAGE FixtureFace = {
    {ELEMENT_TYPE_STATIC_IMAGE, 0x1000, {0, 0}, {0, 0}, {0, 0}, &FixtureHeader, 0, 0, 0, ImageTransparent, 0, 0}, {0}};

ELEMENT_HEADER* FixtureElements[] = {&FixtureFace.header, 0};

#if defined(SELPOS_WRITER)

MODULE_VAR WriterBinding = {0, 0, 0, 0.0, 0.0};
MODULE_VAR WriterValue = {SELPOS_WRITE_TOKEN, 0, 0, 0.0, 0.0};

void GAUGE_CALL FixtureCallback(GAUGE_HEADER* header, SINT32 service, UINT32 extra) {
    (void)header;
    (void)extra;
    if (service == ServicePreInitialize) InitializeVarByName(&WriterBinding, "selpos");
    // Also ends the pre-initialize call, so binding never writes. If var_ptr stayed 0, this keeps
    // the write below from going through a null pointer.
    if (service != ServicePreUpdate || WriterBinding.var_ptr == 0) return;
    // Refreshes var_value just before it is used; the cast then drops any fraction, so 2.7 is
    // written as 2.
    LookupVar(&WriterValue);
    *static_cast<SINT32*>(WriterBinding.var_ptr) = static_cast<SINT32>(WriterValue.var_value);
}

#define FIXTURE_NAME "writer"

#else

// Registered by address, so it must outlive the callback; registering it again does not put the
// start value back.
SINT32 PublisherStorage = SELPOS_PUBLISHER_START;
MODULE_VAR PublishWhen = {SELPOS_PUBLISH_TOKEN, 0, 0, 0.0, 0.0};

void GAUGE_CALL FixtureCallback(GAUGE_HEADER* header, SINT32 service, UINT32 extra) {
    (void)header;
    (void)extra;
    if (service != ServicePreUpdate) return;
    LookupVar(&PublishWhen);
    // Only exactly 1 publishes. Setting the token back to 0 stops further registering, but nothing
    // here withdraws the name.
    if (PublishWhen.var_value == 1.0) RegisterVarByName(&PublisherStorage, 19, "selpos");
}

#define FIXTURE_NAME "publisher"

#endif

// Shared by both builds: each branch above must define FixtureCallback and FIXTURE_NAME, and
// without SELPOS_WRITER the publisher is built.
GAUGE_HEADER FixtureHeader = {GAUGE_HEADER_VERSION_700,
                              FIXTURE_NAME,
                              FixtureElements,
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
                              0,
                              FixtureCallback,
                              0,
                              {0}};

}  // namespace

GAUGE_MODULE_EXPORTS(&FixtureHeader, 0)
