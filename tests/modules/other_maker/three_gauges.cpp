// A test-only module as another maker's gauge set comes: one module whose
// Linkage names three gauges, each a face of its own size, none of them
// ours. The pilot's tools read their names and shapes from the records.
#include "gauge_records.h"

// The records say only what another maker's would; the rest is 0.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#if defined(_WIN32)
#define OTHER_EXPORT
#else
#define OTHER_EXPORT __attribute__((visibility("default")))
#endif

namespace {

FAILURE_ENTRY NoFailures[] = {{.key = 0, .action = 0}};
MOUSE_RECT NoMouse[] = {{.rect_type = MouseRectEnd}};

// A face alone: its bitmap gives the gauge its shape.
#define OTHER_FACE(name, title, bitmap)                              \
    extern GAUGE_HEADER_800 name##Header;                            \
    ELEMENT_STATIC_IMAGE name##Face = {                              \
        .header = {.element_type = ELEMENT_TYPE_STATIC_IMAGE,        \
                   .resource_id = (bitmap),                          \
                   .position = {0, 0},                               \
                   .previous_position = {0, 0},                      \
                   .ofs = {0, 0},                                    \
                   .gauge_header = &name##Header.header,             \
                   .previous_element = 0,                            \
                   .next_element = 0,                                \
                   .failure_systems = NoFailures,                    \
                   .image_flags = 0,                                 \
                   .aux_image_flags = 0,                             \
                   .reserved = 0},                                   \
        .host_words = {},                                            \
    };                                                               \
    ELEMENT_HEADER* name##Elements[] = {&name##Face.header};         \
    GAUGE_HEADER_800 name##Header = {                                \
        .header = {.gauge_header_version = GAUGE_HEADER_VERSION_800, \
                   .gauge_name = title,                              \
                   .elements_list = name##Elements,                  \
                   .mouse_rect = NoMouse},                           \
        .extended = {},                                              \
    };

OTHER_FACE(Airspeed, "Airspeed Indicator", 0x1000)
OTHER_FACE(Attitude, "Attitude Indicator", 0x1001)
OTHER_FACE(Heading, "Heading Indicator", 0x1002)

}  // namespace

// Linkage as a gauge set's: its gauge table names every gauge, ended by 0.
struct OtherLinkage {
    UINT32 ModuleID;
    MODULE_ROUTINE ModuleInit;
    MODULE_ROUTINE ModuleDeinit;
    UINT32 ModuleFlags;
    UINT32 ModuleStatus;
    UINT32 ModuleVersion;
    GAUGE_HEADER* gauge_table[4];
};

extern "C" {
OTHER_EXPORT GAUGESIMPORT ImportTable = {
    .entries = {{.fnID = IMPORT_ID_PANELS, .fnptr = 0}, {.fnID = 0, .fnptr = 0}},
};
OTHER_EXPORT OtherLinkage Linkage = {
    .ModuleID = GAUGE_MODULE_ID,
    .ModuleInit = 0,
    .ModuleDeinit = 0,
    .ModuleFlags = 0,
    .ModuleStatus = 0,
    .ModuleVersion = GAUGE_MODULE_VERSION_800,
    .gauge_table = {&AirspeedHeader.header, &AttitudeHeader.header, &HeadingHeader.header, 0},
};
}
