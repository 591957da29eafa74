// The numbers the host and the gauges must agree on, stated here literally
// rather than taken from the shared records header: a wrong flag bit,
// service number or record size in that header would otherwise pass every
// test on both sides.
#include <gtest/gtest.h>

#include <cstddef>

#include "host_panel.h"

namespace {

// Each row pairs a constant from the header with its literal value, and one loop compares them
// all. A new constant is covered only once it has a row here, and the expected column has to stay
// a literal: writing the constant's own name there would make the row pass whatever its value.
TEST(RecordConstants, FlagsServicesAndKindsHaveTheirFixedValues) {
    struct Case {
        const char* name;
        // Wide enough to keep the sign and all the bits of both -1 and 0x40000000. If CursorNone
        // became an unsigned 32-bit value, it would arrive as 4294967295 and not match -1.
        long long actual;
        long long expected;
    };
    const Case cases[] = {
        {"ImageTransparent", ImageTransparent, 0x1},
        {"ImageErase", ImageErase, 0x2},
        {"ImageBright", ImageBright, 0x4},
        {"image flag bit 7", ImageHostOption, 0x80},
        {"ImageHidden", ImageHidden, 0x40000000},
        {"MouseLeftClick", MouseLeftClick, 0x20000000},
        {"MouseRepeatWhileHeld", MouseRepeatWhileHeld, 0x00200000},
        {"ServicePostInstall", ServicePostInstall, 3},
        {"ServicePreInitialize", ServicePreInitialize, 4},
        {"ServicePreUpdate", ServicePreUpdate, 6},
        {"ServicePreDraw", ServicePreDraw, 10},
        {"ServicePreKill", ServicePreKill, 12},
        {"ELEMENT_STATIC_IMAGE", ELEMENT_TYPE_STATIC_IMAGE, 0},
        {"ELEMENT_NEEDLE", ELEMENT_TYPE_NEEDLE, 1},
        {"ELEMENT_SLIDER", ELEMENT_TYPE_SLIDER, 3},
        {"ELEMENT_ICON", ELEMENT_TYPE_ICON, 4},
        {"MouseRectEnd", MouseRectEnd, 0},
        {"MouseRectParent", MouseRectParent, 1},
        {"MouseRectChild", MouseRectChild, 2},
        {"MouseRectEndParent", MouseRectEndParent, 3},
        {"CursorNone", CursorNone, -1},
        {"CursorUpArrow", CursorUpArrow, 1},
        {"CursorDownArrow", CursorDownArrow, 2},
        {"CursorHand", CursorHand, 5},
        {"TYPE_FLOAT64", TYPE_FLOAT64, 6},
        {"ImportTable entry of the host table", IMPORT_ID_PANELS, 0x0F},
        {"Linkage module identifier", GAUGE_MODULE_ID, 0x13},
        {"700-version header", GAUGE_HEADER_VERSION_700, 700},
        {"800-version header", GAUGE_HEADER_VERSION_800, 800},
        {"module version of an 800-version module", GAUGE_MODULE_VERSION_800, 0x800},
        {"host table entries", HOST_PANEL_TABLE_ENTRIES, 48},
    };
    // EXPECT_EQ does not end the test, so one run reports every row that differs, each by its
    // name.
    for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
}

// Entries are numbered from 0 and compared as byte offsets, so a member inserted, removed or moved
// ahead of a listed one shows up as a shifted offset. The numbers have gaps: 31 follows 29, so
// something must fill entry 30 for the kill entry to land in place.
TEST(RecordConstants, HostTableEntriesSitAtTheirNumbers) {
    struct Case {
        const char* name;
        std::size_t offset;
        std::size_t entry;
    };
    const Case cases[] = {
        {"ElementListQuery", offsetof(HOST_PANEL_TABLE, element_list_query), 24},
        {"ElementListInstall", offsetof(HOST_PANEL_TABLE, element_list_install), 25},
        {"ElementListInitialize", offsetof(HOST_PANEL_TABLE, element_list_initialize), 26},
        {"ElementListUpdate", offsetof(HOST_PANEL_TABLE, element_list_update), 27},
        {"ElementListGenerate", offsetof(HOST_PANEL_TABLE, element_list_generate), 28},
        {"ElementListPlot", offsetof(HOST_PANEL_TABLE, element_list_plot), 29},
        {"ElementListKill", offsetof(HOST_PANEL_TABLE, element_list_kill), 31},
        {"TriggerKeyEvent", offsetof(HOST_PANEL_TABLE, trigger_key_event), 36},
        {"RegisterVarByName", offsetof(HOST_PANEL_TABLE, register_var_by_name), 37},
        {"InitializeVarByName", offsetof(HOST_PANEL_TABLE, initialize_var_by_name), 39},
        {"LookupVar", offsetof(HOST_PANEL_TABLE, lookup_var), 40},
        {"UnregisterVarByName", offsetof(HOST_PANEL_TABLE, unregister_var_by_name), 41},
    };
    // Scaling by the pointer size lets the check hold in both builds: entry 24 is at byte 96 with
    // 4-byte pointers and at byte 192 with 8-byte ones.
    for (const auto& c : cases) EXPECT_EQ(c.offset, c.entry * sizeof(void*)) << c.name;
}

// Sizes in 32-bit words as a 32-bit host reads them; the native build's
// pointers are wider, so only the win32 build checks them.
TEST(RecordConstants, RecordsHaveTheirSizesInWords) {
    // GTEST_SKIP returns from the test body, so nothing below runs in a 64-bit build, though it
    // must still compile there.
    if (sizeof(void*) != 4) GTEST_SKIP() << "record sizes are those of a 32-bit build";
    struct Case {
        const char* name;
        std::size_t bytes;
        std::size_t words;
    };
    // sizeof counts padding too, so a change of packing or alignment can fail a row even when no
    // member changed.
    const Case cases[] = {
        {"ImportTable", sizeof(GAUGESIMPORT), 4},
        {"Linkage", sizeof(GAUGESLINKAGE), 8},
        {"700-version header", sizeof(GAUGE_HEADER), 30},
        {"800-version header", sizeof(GAUGE_HEADER_800), 50},
        {"MODULE_VAR", sizeof(MODULE_VAR), 7},
        {"NONLINEARITY_POINT", sizeof(NONLINEARITY_POINT), 6},
        {"FAILURE_ENTRY", sizeof(FAILURE_ENTRY), 2},
        {"ELEMENT_HEADER", sizeof(ELEMENT_HEADER), 15},
        {"ELEMENT_STATIC_IMAGE", sizeof(ELEMENT_STATIC_IMAGE), 24},
        {"ELEMENT_NEEDLE", sizeof(ELEMENT_NEEDLE), 59},
        {"ELEMENT_ICON", sizeof(ELEMENT_ICON), 34},
        {"ELEMENT_SLIDER", sizeof(ELEMENT_SLIDER), 48},
        {"MOUSE_RECT", sizeof(MOUSE_RECT), 11},
    };
    // A word is 4 bytes here, whatever the pointer size: the 30 words of the 700-version header
    // are 120 bytes.
    for (const auto& c : cases) EXPECT_EQ(c.bytes, c.words * 4) << c.name;
    // Word positions the host reads, counted from 1.
    EXPECT_EQ(offsetof(GAUGE_HEADER, gauge_callback), (22 - 1) * 4u);
    // Word 21 starts at byte 80, directly before the callback at byte 84. The unsigned 4u keeps
    // the comparison with offsetof's unsigned result free of mixed signs.
    EXPECT_EQ(offsetof(GAUGE_HEADER, mouse_rect), (21 - 1) * 4u);
    EXPECT_EQ(offsetof(ELEMENT_HEADER, image_flags), (13 - 1) * 4u);
    EXPECT_EQ(offsetof(ELEMENT_NEEDLE, update_cb), (57 - 1) * 4u);
    // Word 34 is also the icon record's last, bytes 132 to 135 of 136, so a member added after it
    // fails the size row above instead.
    EXPECT_EQ(offsetof(ELEMENT_ICON, update_cb), (34 - 1) * 4u);
    EXPECT_EQ(offsetof(ELEMENT_SLIDER, scale_y), (35 - 1) * 4u);
    EXPECT_EQ(offsetof(MODULE_VAR, var_value), (4 - 1) * 4u);
}

}  // namespace
