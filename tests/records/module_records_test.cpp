// The shipped modules' records (the seventeen instruments and the link),
// written out here as the gauges are defined and read back from the built
// files through the host's loader (on win32 the real .gau files): module and gauge names, header and module
// versions, default width, help ids, every bitmap with its size and depth,
// every element with its kind, bitmap, position, pivot, flags, failure
// table, token and routine, every calibration row and every mouse row. None
// of it comes from the gauges' tables headers, so a wrong number there (a
// header version, a default width, a pivot, a token, a row in the middle of
// a dial that no needle test visits) fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "load/bitmap_resources.h"
#include "load/gauge_check.h"
#include "load/module_loader.h"
#include "recording_host.h"

namespace {

// One calibration row: the face pixel the needle points at, and its value.
struct Row {
    // Pixel columns and rows of the face bitmap, counted whole. The Elements test compares them as
    // integers, so a table that is off by one pixel fails.
    SINT32 x = 0;
    SINT32 y = 0;
    // Held as a double and compared exactly. The dials use only whole numbers, which a double
    // holds without rounding, so no tolerance is needed.
    double value = 0.0;
};
using Rows = std::vector<Row>;

// An element's failure table: none (pointer 0), the one entry (key 20,
// action 2) with its end entry, or the end entry alone.
enum class Failures { None, Key20, EndOnly };

// The expected element is filled with designated initializers, which must follow the order of
// declaration, so moving a field here breaks the build of the tables below. A field left out keeps
// its default, and that default is then checked against the built file like any written value.
struct Element {
    UINT32 kind = 0;
    UINT32 bitmap = 0;
    // For the other kinds this is where the picture is placed: a lever's slider starts at {0,
    // knob_row} and the magneto icon at {2, 77}.
    PIXPOINT position{0, 0};  // a needle's pivot on the face
    PIXPOINT offset{0, 0};    // a needle's pivot in its bitmap
    UINT32 flags = 0;         // image flags as the module carries them
    Failures failures = Failures::None;
    SINT32 token = 0;      // its own variable's; a slider's y variable's
    // Tells only whether a routine pointer is set, not which routine it is.
    bool routine = false;  // an update routine (a slider's: the y one)
    // Points at one of the dial tables below and does not own it. It stays null for every kind but
    // the needle, and the Elements test stops at a needle that has none.
    const Rows* rows = nullptr;
    UINT32 pictures = 0;     // icon
    UINT32 switch_type = 0;  // icon
    double scale = 0.0;      // icon; a slider's y scale
};

// One row of the mouse table. The box is x, y, width, height, so {150, 0, 30, 25} covers columns
// 150 to 179 and rows 0 to 24.
struct MouseRow {
    UINT32 kind = 0;
    MOUSE_BOX box{0, 0, 0, 0};
    SINT32 cursor = CursorNone;
    UINT32 help = 0;
    UINT32 flags = 0;
    bool routine = false;
};

// A bitmap the module must hold, found by its resource id. An icon with several pictures needs one
// entry for each: four pictures from 0x2000 are listed as 0x2000 to 0x2003.
struct Bitmap {
    UINT32 id = 0;
    int width = 0;
    int height = 0;
    int depth = 0;
};

// The expected record of one module. The entries are written by position, so a new field in the
// middle shifts the values after it in every entry and helper that builds one.
struct Module {
    // The file's name. It also serves as the name of the test case and as the key compared with
    // the build's list, so it must be unique.
    const char* module = "";
    const char* gauge = "";
    UINT32 header_version = 0;
    UINT32 module_version = 0;
    UINT32 width_mm = 0;
    // All seven or none: the one value stands for every routine pointer. Only the compass has
    // false.
    bool routines = true;  // the seven life-cycle routines
    std::vector<Bitmap> bitmaps;
    // In the order of the module's chain, since the test pairs the two lists by index.
    std::vector<Element> elements;
    std::vector<MouseRow> mouse;
};

// A module as gtest names it in its messages.
void PrintTo(const Module& m, std::ostream* out) { *out << m.module; }

// Element kinds as the built files carry them. The Elements test chooses the record type to read
// from these numbers.
constexpr UINT32 kStatic = 0, kNeedle = 1, kSlider = 3, kIcon = 4;
// Kinds of mouse row. kEnd is 0, so it closes a table, and the MouseRows test stops reading there.
constexpr UINT32 kParent = 1, kChild = 2, kEndParent = 3, kEnd = 0;
constexpr SINT32 kNone = -1, kUp = 1, kDown = 2, kHand = 5;
// The repeating click is the plain click with the bit 0x00200000 added.
constexpr UINT32 kClick = 0x20000000, kClickAndRepeat = 0x20200000;
// The values share bits: kMoving is kFace plus 0x2, kCompass is kMoving plus 0x80, and kLitSet
// differs from kNormalSet only in 0x4. A lit and a normal needle over the same bitmap are told
// apart by that one bit, as with the altimeter's 0x1008.
constexpr UINT32 kFace = 0x1, kMoving = 0x3, kNormalSet = 0x40000003, kLitSet = 0x40000007, kCompass = 0x83;
// Short name for the failure table that the shared helpers face() and needle() give their
// elements.
constexpr Failures F = Failures::Key20;

// A mouse table: the parent row with the gauge's help id, its child rows,
// the end-parent and end rows.
std::vector<MouseRow> mouse_table(UINT32 help, std::vector<MouseRow> children = {}) {
    // The result always has three rows more than there are children: no children gives kinds 1, 3,
    // 0, and two children give 1, 2, 2, 3, 0. The MouseRows test subtracts those three to get the
    // number of children, so a change to the frame must be made there too.
    std::vector<MouseRow> rows{{kParent, {0, 0, 0, 0}, kNone, help, 0, false}};
    for (const MouseRow& child : children) rows.push_back(child);
    rows.push_back({kEndParent, {0, 0, 0, 0}, kNone, 0, 0, false});
    rows.push_back({kEnd, {0, 0, 0, 0}, kNone, 0, 0, false});
    return rows;
}
// A click area carries no help id of its own (0) and must have a mouse routine. The parent,
// end-parent and end rows have none.
MouseRow child(MOUSE_BOX box, SINT32 cursor, UINT32 flags) { return {kChild, box, cursor, 0, flags, true}; }

// The dials, row by row.
const Rows kSpeedDial = {{284, 95, 250},  {310, 113, 240}, {326, 144, 230}, {332, 177, 220}, {331, 210, 210},
                         {320, 241, 200}, {306, 272, 190}, {282, 294, 180}, {256, 313, 170}, {226, 327, 160},
                         {192, 328, 150}, {160, 325, 140}, {128, 315, 130}, {100, 295, 120}, {77, 273, 110},
                         {64, 243, 100},  {53, 211, 90},   {53, 179, 80},   {60, 146, 70},   {75, 117, 60},
                         {96, 91, 50},    {117, 64, 0}};
// The steps are uneven: 100 up to 1300, then one jump to 2000, then 500 up to 8000. The ends are
// separate pixels, (179, 361) for 0 and (218, 361) for 8000, so the scale stops short of a full
// turn.
const Rows kAltimeterDial = {{179, 361, 0},    {170, 356, 100},  {160, 353, 200},  {151, 350, 300},  {143, 347, 400},
                             {134, 343, 500},  {126, 337, 600},  {119, 331, 700},  {111, 325, 800},  {104, 319, 900},
                             {96, 313, 1000},  {92, 302, 1100},  {87, 295, 1200},  {82, 286, 1300},  {62, 220, 2000},
                             {80, 172, 2500},  {107, 131, 3000}, {151, 107, 3500}, {199, 59, 4000},  {247, 107, 4500},
                             {290, 130, 5000}, {320, 172, 5500}, {332, 220, 6000}, {325, 268, 6500}, {303, 312, 7000},
                             {264, 341, 7500}, {218, 361, 8000}};
// Two turns of the dial, 100 to the hour: rows 1200 apart share a pixel, so 300 and 1500 are both
// (276, 179). The last row, 2400, closes the second turn on the pixel of 0.
const Rows kHourDial = {{178, 82, 0},     {227, 96, 100},   {261, 131, 200},  {276, 179, 300},  {262, 225, 400},
                        {229, 262, 500},  {178, 274, 600},  {131, 260, 700},  {96, 226, 800},   {83, 180, 900},
                        {95, 131, 1000},  {129, 95, 1100},  {178, 82, 1200},  {227, 96, 1300},  {261, 131, 1400},
                        {276, 179, 1500}, {262, 225, 1600}, {229, 262, 1700}, {178, 274, 1800}, {131, 260, 1900},
                        {96, 226, 2000},  {83, 180, 2100},  {95, 131, 2200},  {129, 95, 2300},  {178, 82, 2400}};
// The same twelve pixels as the hour dial, five minutes apart, with 60 back on the pixel of 0.
const Rows kMinuteDial = {{178, 82, 0},   {227, 96, 5},   {261, 131, 10}, {276, 179, 15}, {262, 225, 20},
                          {229, 262, 25}, {178, 274, 30}, {131, 260, 35}, {96, 226, 40},  {83, 180, 45},
                          {95, 131, 50},  {129, 95, 55},  {178, 82, 60}};
// Seen from the small dial's own pivot (179, 231), not from the clock's centre at (179, 179). The
// row for 60 repeats the pixel of 0 and closes the turn.
const Rows kSecondDial = {{179, 193, 0},  {208, 214, 10}, {209, 246, 20}, {178, 263, 30},
                          {151, 250, 40}, {150, 216, 50}, {179, 193, 60}};
// Just two rows, 358 apart in value but only nine columns apart on the face. They are compared in
// this order, 1 before 359.
const Rows kCompassDial = {{166, 36, 1}, {157, 38, 359}};
// The first step is 300 wide and the rest are 100. The ends, (194, 58) for 0 and (170, 56) for
// 1700, are near each other but not the same pixel.
const Rows kRpmDial = {{194, 58, 0},     {209, 59, 300},   {259, 84, 400},  {291, 129, 500},
                       {302, 182, 600},  {292, 235, 700},  {257, 278, 800}, {208, 298, 900},
                       {156, 298, 1000}, {108, 273, 1100}, {76, 233, 1200}, {62, 182, 1300},
                       {73, 130, 1400},  {106, 86, 1500},  {155, 62, 1600}, {170, 56, 1700}};
const Rows kPressureDial = {{79, 94, 0}, {99, 83, 1}, {119, 77, 2}, {142, 78, 3}, {163, 83, 4}, {181, 95, 5}};
// Uneven steps: 300, then 100 twice, then 200 up to 1300, and 300 for the last, so no row can be
// worked out from its neighbours.
const Rows kCoolantDial = {{140, 250, 0},  {134, 246, 300},  {87, 199, 400},   {90, 130, 500},  {135, 85, 700},
                           {200, 85, 900}, {244, 130, 1100}, {248, 196, 1300}, {202, 245, 1600}};
// One full turn in steps of 2000, with 0 and 8000 on the same pixel. (205, 489) lies below the 355
// pixel high face, so a row's pixel need not be on the bitmap: it gives a direction from the
// pivot.
const Rows kCrankDial = {{205, 489, 0}, {47, 214, 2000}, {202, 95, 4000}, {358, 214, 6000}, {205, 489, 8000}};
// Runs downwards from 175 to 0 in steps of 25, like the speed dial, which also starts at its
// highest value. The order is part of the record and must not be sorted.
const Rows kFuelDial = {{227, 73, 175}, {293, 136, 150}, {292, 227, 125}, {227, 289, 100},
                        {140, 289, 75}, {78, 226, 50},   {78, 139, 25},   {140, 76, 0}};

// A background at {0, 0} with no token and no routine. The compass and the link write their own
// static element because their failure table holds the end entry alone.
Element face(UINT32 bitmap) { return {.kind = kStatic, .bitmap = bitmap, .flags = kFace, .failures = F}; }

// A lit overlay over the whole face: one picture, shown or hidden only.
Element overlay(UINT32 bitmap) { return {.kind = kIcon, .bitmap = bitmap, .flags = kLitSet, .pictures = 1}; }

// Keeps the address of the rows, not a copy. Pass only tables that live as long as the program,
// such as the constants above; a temporary would leave the pointer dangling by the time the tests
// run.
Element needle(UINT32 bitmap, PIXPOINT pivot, PIXPOINT offset, UINT32 flags, SINT32 token, const Rows& rows) {
    return {.kind = kNeedle,
            .bitmap = bitmap,
            .position = pivot,
            .offset = offset,
            .flags = flags,
            .failures = F,
            .token = token,
            .routine = true,
            .rows = &rows};
}

// Shared by the oil and the fuel pressure modules, whose records differ in the module name alone.
// A change here applies to both.
Module pressure(const char* module) {
    return {module,
            "pressure",
            700,
            0,
            38,
            true,
            {{0x1000, 259, 259, 8}, {0x1003, 115, 35, 8}},
            {face(0x1000), needle(0x1003, {130, 180}, {16, 17}, kMoving, 0, kPressureDial)},
            mouse_table(0xAB2C)};
}

// The slider moves along y only, and its scale is negative: -60 for the throttle and -35 for the
// mixture. It has no update routine and no failure table, so both keep their defaults. The two
// click areas overlap: the upper covers rows 0 to 49 and the lower begins at row 46.
Module lever(const char* module, const char* gauge, SINT32 knob_row, SINT32 token, double scale, UINT32 help) {
    return {module,
            gauge,
            700,
            0,
            38,
            true,
            {{0x1000, 109, 105, 24}, {0x1003, 110, 110, 24}},
            {face(0x1000),
             {.kind = kSlider,
              .bitmap = 0x1003,
              .position = {0, knob_row},
              .flags = kMoving,
              .token = token,
              .scale = scale}},
            mouse_table(
                help, {child({0, 0, 108, 50}, kUp, kClickAndRepeat), child({0, 46, 108, 53}, kDown, kClickAndRepeat)})};
}

// The two crank modules are alike except for their versions: one has header 700 with module
// version 0, the other header 800 with module version 0x800.
Module crank(const char* module, UINT32 header_version, UINT32 module_version) {
    return {module,
            "handle",
            header_version,
            module_version,
            38,
            true,
            {{0x1000, 355, 355, 8}, {0x1003, 116, 42, 8}},
            {face(0x1000), needle(0x1003, {177, 122}, {20, 20}, kMoving, 0, kCrankDial)},
            mouse_table(0xAB65, {child({51, 50, 300, 531}, kHand, kClickAndRepeat)})};
}

// Both fuel quantity modules: the needles' own token is 304 in each.
Module fuel_quantity(const char* module) {
    return {module,
            "fuel",
            700,
            0,
            38,
            true,
            {{0x1000, 365, 365, 8}, {0x1003, 144, 39, 8}, {0x1006, 144, 39, 8}, {0x1009, 365, 365, 8}},
            {face(0x1000), overlay(0x1009), needle(0x1006, {182, 182}, {19, 19}, kLitSet, 304, kFuelDial),
             needle(0x1003, {182, 182}, {19, 19}, kNormalSet, 304, kFuelDial)},
            mouse_table(0xAB26)};
}

// Built on the first call and kept until the program ends. Where an instrument has lit and normal
// parts, the lit ones stand before the normal ones, after the face, as they do in the chain. The
// helpers are used where two modules share a layout.
const std::vector<Module>& modules() {
    static const std::vector<Module> all = {
        {"Kesk_Ravik_spd_100",
         "speed",
         700,
         0,
         38,
         true,
         {{0x1000, 385, 385, 8},
          {0x1002, 240, 31, 8},
          {0x1008, 240, 31, 8},
          {0x1004, 200, 31, 8},
          {0x2000, 200, 31, 8},
          {0x1006, 200, 31, 8},
          {0x2002, 200, 31, 8}},
         {face(0x1000), needle(0x1008, {193, 193}, {91, 15}, kLitSet, 61, kSpeedDial),
          needle(0x2002, {193, 193}, {6, 15}, kLitSet, 61, kSpeedDial),
          needle(0x2000, {193, 193}, {6, 15}, kLitSet, 61, kSpeedDial),
          needle(0x1002, {193, 193}, {91, 15}, kNormalSet, 61, kSpeedDial),
          needle(0x1006, {193, 193}, {6, 15}, kNormalSet, 61, kSpeedDial),
          needle(0x1004, {193, 193}, {6, 15}, kNormalSet, 61, kSpeedDial)},
         mouse_table(
             0xAB02,
             {child({19, 182, 173, 175}, kDown, kClickAndRepeat), child({19, 18, 173, 175}, kDown, kClickAndRepeat),
              child({193, 18, 173, 175}, kUp, kClickAndRepeat), child({193, 193, 173, 175}, kUp, kClickAndRepeat)})},
        {"Kesk_Ravik_alt_100",
         "altimeter",
         700,
         0,
         38,
         true,
         {{0x1000, 400, 460, 24},
          {0x1002, 241, 33, 24},
          {0x1004, 241, 33, 24},
          {0x1006, 400, 460, 8},
          {0x1008, 160, 30, 8}},
         {face(0x1000), overlay(0x1006), needle(0x1004, {200, 230}, {93, 16}, kLitSet, 0, kAltimeterDial),
          needle(0x1008, {200, 230}, {5, 14}, kLitSet, 0, kAltimeterDial),
          needle(0x1002, {200, 230}, {93, 16}, kNormalSet, 0, kAltimeterDial),
          needle(0x1008, {200, 230}, {5, 14}, kNormalSet, 0, kAltimeterDial)},
         mouse_table(
             0xAB07,
             {child({166, 9, 30, 40}, kDown, kClickAndRepeat), child({203, 9, 22, 40}, kUp, kClickAndRepeat),
              child({200, 50, 175, 355}, kUp, kClickAndRepeat), child({20, 50, 179, 355}, kDown, kClickAndRepeat)})},
        {"Kesk_Ravik_clk_100",
         "clock",
         700,
         0,
         38,
         true,
         {{0x1000, 359, 359, 8}, {0x1002, 121, 31, 8}, {0x1004, 102, 31, 8}, {0x1006, 49, 23, 8}},
         {face(0x1000), needle(0x1006, {179, 231}, {11, 11}, kMoving, 5, kSecondDial),
          needle(0x1002, {179, 179}, {15, 15}, kMoving, 4, kMinuteDial),
          needle(0x1004, {179, 179}, {15, 15}, kMoving, 3, kHourDial)},
         mouse_table(0xAB16,
                     {child({150, 0, 30, 25}, kDown, kClickAndRepeat), child({180, 0, 30, 25}, kUp, kClickAndRepeat)})},
        {"Zo_Compass",
         "Zo_Compass",
         800,
         0x800,
         100,
         false,
         {{0x100, 347, 282, 8}, {0x1100, 119, 31, 8}},
         {{.kind = kStatic, .bitmap = 0x100, .flags = kCompass, .failures = Failures::EndOnly},
          {.kind = kNeedle,
           .bitmap = 0x1100,
           .position = {172, 143},
           .offset = {5, 19},
           .flags = kCompass,
           .failures = Failures::EndOnly,
           .token = 83,
           .routine = true,
           .rows = &kCompassDial}},
         mouse_table(0)},
        {"Kesk_Ravik_rpm_100",
         "rpm",
         700,
         0,
         38,
         true,
         {{0x1000, 365, 365, 8}, {0x1003, 365, 365, 8}, {0x1006, 210, 35, 8}, {0x1009, 210, 35, 8}},
         {face(0x1000), overlay(0x1003), needle(0x1009, {183, 183}, {72, 17}, kLitSet, 0, kRpmDial),
          needle(0x1006, {183, 183}, {72, 17}, kNormalSet, 0, kRpmDial)},
         mouse_table(0xAB58)},
        pressure("Kesk_Ravik_oilpress_100"),
        pressure("Kesk_Ravik_fuelpre_100"),
        {"Kesk_Ravik_cw_100",
         "water",
         700,
         0,
         38,
         true,
         {{0x1000, 335, 335, 8}, {0x1003, 150, 39, 8}},
         {face(0x1000), needle(0x1003, {168, 168}, {56, 19}, kMoving, 0, kCoolantDial)},
         mouse_table(0)},
        lever("Kesk_Ravik_thr_100", "thr", 70, 392, -60.0, 0xA8A7),
        lever("Kesk_Ravik_Mix_100", "mixture", 35, 393, -35.0, 0xA8A8),
        {"Kesk_Ravik_magsw_100",
         "mag",
         700,
         0,
         38,
         true,
         {{0x1000, 355, 355, 8},
          {0x2000, 355, 278, 8},
          {0x2001, 355, 278, 8},
          {0x2002, 355, 278, 8},
          {0x2003, 355, 278, 8}},
         {face(0x1000),
          {.kind = kIcon,
           .bitmap = 0x2000,
           .position = {2, 77},
           .flags = kMoving,
           .routine = true,
           .pictures = 4,
           .switch_type = 1,
           .scale = 3.0}},
         mouse_table(0xA206, {child({152, 4, 146, 292}, kUp, kClick), child({6, 4, 146, 292}, kDown, kClick)})},
        crank("Kesk_Ravik_stupmag_100", 700, 0),
        crank("Kesk_stupmag_velt_100", 800, 0x800),
        {"Kesk_Ravik_fs_100",
         "switch",
         700,
         0,
         38,
         true,
         {{0x1000, 385, 285, 8}, {0x2000, 385, 285, 8}, {0x2001, 385, 285, 8}, {0x2002, 385, 285, 8}},
         {face(0x1000),
          {.kind = kIcon, .bitmap = 0x2000, .flags = kMoving, .routine = true, .pictures = 3, .switch_type = 3}},
         mouse_table(0, {child({191, 5, 85, 170}, kUp, kClick), child({106, 5, 85, 170}, kDown, kClick)})},
        {"Kesk_Ravik_ts_100",
         "selector",
         700,
         0,
         38,
         true,
         {{0x1000, 385, 285, 8}, {0x2000, 385, 285, 8}, {0x2001, 385, 285, 8}},
         {face(0x1000),
          {.kind = kIcon, .bitmap = 0x2000, .flags = kMoving, .routine = true, .pictures = 2, .switch_type = 3}},
         mouse_table(0xAB2D, {child({191, 5, 85, 170}, kUp, kClick), child({106, 5, 85, 170}, kDown, kClick)})},
        fuel_quantity("Kesk_Ravik_fuelanr_100"),
        fuel_quantity("Kesk_Ravik_fuelanl_100"),
        // The link, no instrument: one transparent pixel, no click areas.
        {"Kesk_Ravik_link_100",
         "link",
         700,
         0,
         1,
         true,
         {{0x100, 1, 1, 8}},
         {{.kind = kStatic, .bitmap = 0x100, .flags = kFace, .failures = Failures::EndOnly}},
         mouse_table(0)},
    };
    return all;
}

// Turns the short name into the entries expected in the file, the end entry included: Key20 gives
// two, EndOnly one and None none. This keeps a table with just its end entry apart from a null
// pointer.
std::vector<FAILURE_ENTRY> failure_entries(Failures failures) {
    switch (failures) {
        case Failures::Key20: return {{20, 2}, {0, 0}};
        case Failures::EndOnly: return {{0, 0}};
        case Failures::None: return {};
    }
    // Reached only by a value outside the enumeration; without it such a value would run off the
    // end of the function.
    return {};
}

class ModuleRecords : public ::testing::TestWithParam<Module> {
  protected:
    // gtest makes a new fixture for each test, so every test loads the module afresh. A failed
    // assertion here skips the test body, so the tests can use the linkage, the header and the
    // checked gauge without testing them again.
    void SetUp() override {
        loaded = panel_host::load_module(test_support::module_path(GetParam().module),
                                         &test_support::recording_host().table);
        ASSERT_TRUE(loaded.ok()) << loaded.error;
        check = panel_host::check_gauge(loaded.module.header, loaded.module.image);
        ASSERT_TRUE(check.ok()) << check.error;
    }
    void TearDown() override {
        // gtest runs this even when SetUp failed. A module that loaded but did not pass the gauge
        // check is still unloaded, and one that did not load is left alone.
        if (loaded.ok()) panel_host::unload_module(loaded.module);
    }

    panel_host::LoadResult loaded;
    // Its element pointers lead into the loaded module, so they may be used only until TearDown
    // unloads it.
    panel_host::GaugeCheck check;
};

TEST_P(ModuleRecords, LinkageAndHeader) {
    const Module& m = GetParam();
    const GAUGESLINKAGE& linkage = *loaded.module.linkage;
    EXPECT_EQ(linkage.ModuleID, 0x13u);
    EXPECT_NE(linkage.ModuleInit, nullptr);
    EXPECT_NE(linkage.ModuleDeinit, nullptr);
    EXPECT_EQ(linkage.ModuleFlags, 0u);
    EXPECT_EQ(linkage.ModuleStatus, 0u);
    EXPECT_EQ(linkage.ModuleVersion, m.module_version);
    // One gauge to a module: the table holds the header the loader returned, then a null.
    EXPECT_EQ(linkage.gauge_table[0], loaded.module.header);
    EXPECT_EQ(linkage.gauge_table[1], nullptr);

    const GAUGE_HEADER& h = *loaded.module.header;
    EXPECT_EQ(h.gauge_header_version, m.header_version);
    EXPECT_EQ(check.gauge.name, m.gauge);
    EXPECT_EQ(h.size_x_mm, m.width_mm) << "default width";
    EXPECT_EQ(h.size_y_mm, 0u) << "default height";
    EXPECT_EQ(h.x_adjust, 0.0f);
    EXPECT_EQ(h.y_adjust, 0.0f);
    EXPECT_EQ(h.position_x, 0);
    EXPECT_EQ(h.position_y, 0);
    EXPECT_EQ(h.user_data, 0u);
    // Required even for the compass, whose seven life-cycle routines are all null.
    EXPECT_NE(h.gauge_callback, nullptr);
    // The routines differ in type, so they are cast to plain pointers to fit one array. They are
    // only compared with null and not called.
    const void* routines[] = {
        reinterpret_cast<const void*>(h.query_routine),      reinterpret_cast<const void*>(h.install_routine),
        reinterpret_cast<const void*>(h.initialize_routine), reinterpret_cast<const void*>(h.update_routine),
        reinterpret_cast<const void*>(h.generate_routine),   reinterpret_cast<const void*>(h.draw_routine),
        reinterpret_cast<const void*>(h.kill_routine)};
    // Each pointer is checked against the same flag, so a module with only some of the seven set
    // fails either way.
    for (const void* routine : routines) EXPECT_EQ(routine != nullptr, m.routines);
    // The extended words exist only in the longer header, so the cast must stay behind this test:
    // with a 700 header it would read past the record.
    if (m.header_version == 800) {
        // The words an 800-version header adds are the host's: 0 as loaded.
        const auto& extended = reinterpret_cast<const GAUGE_HEADER_800&>(h).extended;
        for (UINT32 word : extended) EXPECT_EQ(word, 0u);
    }
    // The element list: the root, then 0 (the compass's holds the root alone).
    EXPECT_EQ(h.elements_list[0], check.gauge.root);
    // Compares the text, since comparing the two char pointers would compare addresses. For the
    // compass the second entry is not read, because its list ends after the root.
    if (std::string(m.module) != "Zo_Compass") {
        EXPECT_EQ(h.elements_list[1], nullptr);
    }
}

TEST_P(ModuleRecords, Bitmaps) {
    for (const Bitmap& b : GetParam().bitmaps) {
        // Names the bitmap in hex, as the tables above write the ids, so a failure can be found
        // there by search.
        SCOPED_TRACE(::testing::Message() << "bitmap 0x" << std::hex << b.id);
        panel_host::BitmapLoad bitmap = panel_host::load_bitmap(loaded.module, b.id);
        // Ends the test for this module if a bitmap cannot be loaded, as there would be no sizes
        // to compare.
        ASSERT_TRUE(bitmap.ok()) << bitmap.error;
        EXPECT_EQ(bitmap.bitmap.width, b.width);
        EXPECT_EQ(bitmap.bitmap.height, b.height);
        EXPECT_EQ(bitmap.bitmap.depth, b.depth);
    }
}

TEST_P(ModuleRecords, Elements) {
    const Module& m = GetParam();
    // Must stop the test on a mismatch, because the loop below uses one index for both lists.
    ASSERT_EQ(check.gauge.elements.size(), m.elements.size()) << "elements in the chain";
    for (std::size_t i = 0; i < m.elements.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "element " << i);
        const Element& want = m.elements[i];
        const panel_host::CheckedElement& got = check.gauge.elements[i];
        const ELEMENT_HEADER& header = *got.header;
        EXPECT_EQ(got.kind, want.kind);
        EXPECT_EQ(got.bitmap_id, want.bitmap);
        EXPECT_EQ(got.position.x, want.position.x);
        EXPECT_EQ(got.position.y, want.position.y);
        EXPECT_EQ(header.ofs.x, want.offset.x) << "pivot in the bitmap";
        EXPECT_EQ(header.ofs.y, want.offset.y) << "pivot in the bitmap";
        EXPECT_EQ(header.image_flags, want.flags);
        EXPECT_EQ(header.aux_image_flags, 0u);
        // Every element points back at the header of its own gauge.
        EXPECT_EQ(header.gauge_header, loaded.module.header);
        // Each next list holds the one next element; the last element has none.
        if (i + 1 < m.elements.size()) {
            EXPECT_EQ(header.next_element[0], check.gauge.elements[i + 1].header);
            EXPECT_EQ(header.next_element[1], nullptr);
        } else {
            EXPECT_EQ(header.next_element, nullptr);
        }
        std::vector<FAILURE_ENTRY> failures;
        // Collects the entries up to and including the one with key 0, so the end entry is
        // counted: {20, 2}, {0, 0} gives two. The null test matters on the first pass, where a
        // null pointer leaves the list empty.
        for (const FAILURE_ENTRY* entry = header.failure_systems; entry != nullptr; ++entry) {
            failures.push_back(*entry);
            if (entry->key == 0) break;
        }
        std::vector<FAILURE_ENTRY> expected_failures = failure_entries(want.failures);
        // The sizes must agree before the loop below indexes both lists.
        ASSERT_EQ(failures.size(), expected_failures.size()) << "failure table";
        for (std::size_t f = 0; f < failures.size(); ++f) {
            EXPECT_EQ(failures[f].key, expected_failures[f].key);
            EXPECT_EQ(failures[f].action, expected_failures[f].action);
        }

        if (want.kind == kNeedle) {
            // The common header begins the full record, so the same address is read as the type
            // that belongs to the kind. Static elements have nothing beyond the header and take
            // none of these branches.
            const auto& record = reinterpret_cast<const ELEMENT_NEEDLE&>(header);
            EXPECT_EQ(record.source_var.id, want.token) << "own token";
            EXPECT_EQ(record.update_cb != nullptr, want.routine);
            ASSERT_NE(want.rows, nullptr);
            // The table is a bare pointer with a separate count, so the count must match before
            // any row is read.
            ASSERT_EQ(record.nonlinearity_table_size, want.rows->size()) << "rows";
            for (std::size_t r = 0; r < want.rows->size(); ++r) {
                const NONLINEARITY_POINT& row = record.nonlinearity_table[r];
                const Row& expected = (*want.rows)[r];
                EXPECT_EQ(row.pt.x, expected.x) << "row " << r;
                EXPECT_EQ(row.pt.y, expected.y) << "row " << r;
                EXPECT_EQ(row.value, expected.value) << "row " << r;
                // The file stores 0 here in every row; the calibration is carried by the pixel and
                // the value alone.
                EXPECT_EQ(row.degrees, 0) << "row " << r;
                EXPECT_EQ(row.reserved, 0u) << "row " << r;
            }
        } else if (want.kind == kIcon) {
            const auto& record = reinterpret_cast<const ELEMENT_ICON&>(header);
            EXPECT_EQ(record.source_var.id, want.token) << "own token";
            EXPECT_EQ(record.update_cb != nullptr, want.routine);
            EXPECT_EQ(record.num_icons, want.pictures);
            EXPECT_EQ(record.switch_type, want.switch_type);
            // Exact comparison again: 3.0 for the magneto switch and 0 for the other icons.
            EXPECT_EQ(record.scale, want.scale);
        } else if (want.kind == kSlider) {
            const auto& record = reinterpret_cast<const ELEMENT_SLIDER&>(header);
            // The x side of a slider must be empty (token 0, no routine, scale 0), since the
            // levers move along y only.
            EXPECT_EQ(record.source_var_x.id, 0) << "x token";
            EXPECT_EQ(record.update_x, nullptr);
            EXPECT_EQ(record.scale_x, 0.0);
            EXPECT_EQ(record.source_var_y.id, want.token) << "y token";
            EXPECT_EQ(record.update_y != nullptr, want.routine);
            EXPECT_EQ(record.scale_y, want.scale);
        }
    }
}

TEST_P(ModuleRecords, MouseRows) {
    const std::vector<MouseRow>& want = GetParam().mouse;
    const MOUSE_RECT* rows = loaded.module.header->mouse_rect;
    ASSERT_NE(rows, nullptr);
    // The file's table carries no count, so the expected rows set the limit. If the file has more
    // rows, the last expected row, which is kEnd, meets a different kind and fails.
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "mouse row " << i);
        const MOUSE_RECT& row = rows[i];
        EXPECT_EQ(row.rect_type, want[i].kind);
        EXPECT_EQ(row.relative_box.x, want[i].box.x);
        EXPECT_EQ(row.relative_box.y, want[i].box.y);
        EXPECT_EQ(row.relative_box.width, want[i].box.width);
        EXPECT_EQ(row.relative_box.height, want[i].box.height);
        EXPECT_EQ(row.cursor, want[i].cursor);
        EXPECT_EQ(row.help_id, want[i].help);
        EXPECT_EQ(row.mouse_flags, want[i].flags);
        EXPECT_EQ(row.event_id, 0u);
        EXPECT_EQ(row.mouse_function != nullptr, want[i].routine);
        EXPECT_EQ(row.api_data, 0u);
        // Stops at the file's own end row. If the file's table is shorter than expected, reading
        // on would run past its end.
        if (row.rect_type == kEnd) break;
    }
    // As the host reads them: the children in table order, the parent's help id.
    EXPECT_EQ(check.gauge.child_rows.size(), want.size() - 3);
    EXPECT_EQ(check.gauge.help_id, want.front().help);
}

// gtest accepts only letters, digits and underscores in a case name, and no name twice. A new
// module's name must fit that too.
std::string module_name(const ::testing::TestParamInfo<Module>& info) { return info.param.module; }

// Runs the four parameterised tests once for each of the 18 modules, 72 cases in all, each named
// after its module.
INSTANTIATE_TEST_SUITE_P(Shipped, ModuleRecords, ::testing::ValuesIn(modules()), module_name);

// The table names every module the build ships, each once.
TEST(ModuleRecordsTable, NamesEveryShippedModule) {
    std::vector<std::string> table;
    for (const Module& m : modules()) table.push_back(m.module);
    std::vector<std::string> shipped;
    std::string list = GAUGE_SHIPPED_MODULE_NAMES;
    // Splits the list at the commas. The condition is <= so that an empty last piece is kept: with
    // "a,b" the start goes 0, 2, 4 and gives two names, while "a," gives "a" and an empty name,
    // which then fails the comparison.
    for (std::size_t at = 0; at <= list.size();) {
        // find returns npos after the last comma; taking the smaller value turns that into the end
        // of the list.
        std::size_t end = std::min(list.find(',', at), list.size());
        shipped.push_back(list.substr(at, end - at));
        at = end + 1;
    }
    // The order in the build's list does not matter, so both are sorted. Duplicates are kept, so a
    // name that appears twice on one side only makes the lists differ.
    std::sort(table.begin(), table.end());
    std::sort(shipped.begin(), shipped.end());
    EXPECT_EQ(table, shipped);
    // Fixes the number itself, so removing a module from both the table and the build's list still
    // fails. Adding one means changing this count.
    EXPECT_EQ(table.size(), 18u) << "the seventeen instruments and the link";
}

}  // namespace
