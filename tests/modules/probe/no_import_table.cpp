// A test-only module that exports Linkage but no ImportTable.
#include "gauge_records.h"

#if defined(_WIN32)
#define PROBE_EXPORT
#else
// Keeps the symbol visible to a dynamic lookup even when the module is built with hidden
// visibility as the default.
#define PROBE_EXPORT __attribute__((visibility("default")))
#endif

namespace {

// Exports a Linkage record that names one gauge with a single face. The module's init and deinit
// routines do nothing, and the header's routines, its callback and the face's pointer back to the
// header are all 0, so there are records to read but no gauge code to run.
void GAUGE_CALL Nothing(void) {}

ELEMENT_STATIC_IMAGE Face = {
    {ELEMENT_TYPE_STATIC_IMAGE, 0x1000, {0, 0}, {0, 0}, {0, 0}, 0, 0, 0, 0, ImageTransparent, 0, 0}, {0}};
ELEMENT_HEADER* Elements[] = {&Face.header, 0};
GAUGE_HEADER Header = {GAUGE_HEADER_VERSION_700,
                       "probe",
                       Elements,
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
                       0,
                       0,
                       0,
                       {0}};

}  // namespace

extern "C" {
PROBE_EXPORT GAUGESLINKAGE Linkage = {GAUGE_MODULE_ID, Nothing, Nothing, 0, 0, 0, {&Header, 0}};
}
