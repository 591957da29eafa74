// The artwork the modules carry, read through the host as it reads them on
// install: every declared bitmap with its size and depth, needles turning
// about a painted hub and pointing along +x, each face's marks where its
// needle points for the table's rows, 8-bit palettes with one transparent
// colour, overlays of luminous paint only; and the two click sounds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "gauge_panel.h"
#include "load/bitmap_resources.h"
#include "load/module_loader.h"
#include "recording_host.h"

#include "airspeed_tables.h"
#include "altimeter_tables.h"
#include "clock_tables.h"
#include "compass_tables.h"
#include "coolant_tables.h"
#include "crank_tables.h"
#include "fuel_quantity_tables.h"
#include "pressure_tables.h"
#include "tachometer_tables.h"

namespace {

using panel_host::Bitmap;

constexpr double kPi = 3.14159265358979323846;

// Each module's bitmaps once, loaded from the module itself.
class Modules {
  public:
    // The one instance is a static, so the modules stay loaded until the test program ends and are
    // then unloaded once each.
    ~Modules() {
        for (auto& [name, module] : loaded_) panel_host::unload_module(module);
    }
    // The reference stays good while other bitmaps are loaded, because a std::map does not move
    // its entries when it grows; tests hold one picture while asking for the next. A failed load
    // is reported here and its result is kept all the same, so the failure shows only in the first
    // test that asks for that bitmap.
    const Bitmap& bitmap(const std::string& module, UINT32 id) {
        auto key = std::make_pair(module, id);
        auto found = bitmaps_.find(key);
        if (found != bitmaps_.end()) return found->second;
        auto& m = loaded(module);
        auto load = panel_host::load_bitmap(m, id);
        EXPECT_TRUE(load.ok()) << module << " bitmap 0x" << std::hex << id << ": " << load.error;
        return bitmaps_[key] = load.bitmap;
    }

  private:
    // Loads a module at its first use and keeps it under its name, so all its bitmaps come from
    // one load. A failure is recorded without stopping the test, and the caller goes on with
    // whatever the result holds.
    panel_host::LoadedModule& loaded(const std::string& name) {
        auto found = loaded_.find(name);
        if (found != loaded_.end()) return found->second;
        auto result = panel_host::load_module(test_support::module_path(name), &test_support::recording_host().table);
        EXPECT_TRUE(result.ok()) << result.error;
        return loaded_[name] = result.module;
    }
    std::map<std::string, panel_host::LoadedModule> loaded_;
    std::map<std::pair<std::string, UINT32>, Bitmap> bitmaps_;
};

// Built at the first call and shared by all the tests, so a module or bitmap one test has read is
// not loaded again for the next.
Modules& modules() {
    static Modules m;
    return m;
}

// A pixel for which no colour can be read counts as unpainted, the same as a transparent one.
bool painted(const Bitmap& b, int x, int y) {
    auto c = panel_host::pixel_colour(b, x, y);
    return c && *c != panel_host::kTransparentColour;
}

// Cream, luminous or red paint of a marking, not the dark face.
bool marking(const Bitmap& b, int x, int y) {
    // An unreadable pixel is no marking, which lets mark_along probe the neighbours of a point
    // without checking the picture's edges itself.
    auto c = panel_host::pixel_colour(b, x, y);
    if (!c) return false;
    const int r = (*c >> 16) & 0xFF, g = (*c >> 8) & 0xFF, bl = *c & 0xFF;
    // Bright paint passes on its average, red paint on its lead over the other two channels: (200,
    // 40, 40) averages only 93 but is red enough.
    return (r + g + bl) / 3 > 150 || (r > 150 && r > g + 80 && r > bl + 80);
}

// Some tests use this only to name a bitmap and leave the size and depth at 0; those zeros are not
// compared with anything.
struct Declared {
    const char* module;
    UINT32 id;
    int width, height, depth;
};

// The bitmaps of every shipped module, as each gauge declares them.
const std::vector<Declared> kDeclared = {
    {"Kesk_Ravik_spd_100", 0x1000, 385, 385, 8},
    {"Kesk_Ravik_spd_100", 0x1002, 240, 31, 8},
    {"Kesk_Ravik_spd_100", 0x1008, 240, 31, 8},
    {"Kesk_Ravik_spd_100", 0x1004, 200, 31, 8},
    {"Kesk_Ravik_spd_100", 0x2000, 200, 31, 8},
    {"Kesk_Ravik_spd_100", 0x1006, 200, 31, 8},
    {"Kesk_Ravik_spd_100", 0x2002, 200, 31, 8},
    {"Kesk_Ravik_alt_100", 0x1000, 400, 460, 24},
    {"Kesk_Ravik_alt_100", 0x1002, 241, 33, 24},
    {"Kesk_Ravik_alt_100", 0x1004, 241, 33, 24},
    {"Kesk_Ravik_alt_100", 0x1006, 400, 460, 8},
    {"Kesk_Ravik_alt_100", 0x1008, 160, 30, 8},
    {"Kesk_Ravik_clk_100", 0x1000, 359, 359, 8},
    {"Kesk_Ravik_clk_100", 0x1002, 121, 31, 8},
    {"Kesk_Ravik_clk_100", 0x1004, 102, 31, 8},
    {"Kesk_Ravik_clk_100", 0x1006, 49, 23, 8},
    {"Zo_Compass", 0x100, 347, 282, 8},
    {"Zo_Compass", 0x1100, 119, 31, 8},
    {"Kesk_Ravik_rpm_100", 0x1000, 365, 365, 8},
    {"Kesk_Ravik_rpm_100", 0x1003, 365, 365, 8},
    {"Kesk_Ravik_rpm_100", 0x1006, 210, 35, 8},
    {"Kesk_Ravik_rpm_100", 0x1009, 210, 35, 8},
    {"Kesk_Ravik_oilpress_100", 0x1000, 259, 259, 8},
    {"Kesk_Ravik_oilpress_100", 0x1003, 115, 35, 8},
    {"Kesk_Ravik_fuelpre_100", 0x1000, 259, 259, 8},
    {"Kesk_Ravik_fuelpre_100", 0x1003, 115, 35, 8},
    {"Kesk_Ravik_cw_100", 0x1000, 335, 335, 8},
    {"Kesk_Ravik_cw_100", 0x1003, 150, 39, 8},
    {"Kesk_Ravik_thr_100", 0x1000, 109, 105, 24},
    {"Kesk_Ravik_thr_100", 0x1003, 110, 110, 24},
    {"Kesk_Ravik_Mix_100", 0x1000, 109, 105, 24},
    {"Kesk_Ravik_Mix_100", 0x1003, 110, 110, 24},
    {"Kesk_Ravik_magsw_100", 0x1000, 355, 355, 8},
    {"Kesk_Ravik_magsw_100", 0x2000, 355, 278, 8},
    {"Kesk_Ravik_magsw_100", 0x2001, 355, 278, 8},
    {"Kesk_Ravik_magsw_100", 0x2002, 355, 278, 8},
    {"Kesk_Ravik_magsw_100", 0x2003, 355, 278, 8},
    {"Kesk_Ravik_stupmag_100", 0x1000, 355, 355, 8},
    {"Kesk_Ravik_stupmag_100", 0x1003, 116, 42, 8},
    {"Kesk_stupmag_velt_100", 0x1000, 355, 355, 8},
    {"Kesk_stupmag_velt_100", 0x1003, 116, 42, 8},
    {"Kesk_Ravik_fs_100", 0x1000, 385, 285, 8},
    {"Kesk_Ravik_fs_100", 0x2000, 385, 285, 8},
    {"Kesk_Ravik_fs_100", 0x2001, 385, 285, 8},
    {"Kesk_Ravik_fs_100", 0x2002, 385, 285, 8},
    {"Kesk_Ravik_ts_100", 0x1000, 385, 285, 8},
    {"Kesk_Ravik_ts_100", 0x2000, 385, 285, 8},
    {"Kesk_Ravik_ts_100", 0x2001, 385, 285, 8},
    {"Kesk_Ravik_fuelanr_100", 0x1000, 365, 365, 8},
    {"Kesk_Ravik_fuelanr_100", 0x1003, 144, 39, 8},
    {"Kesk_Ravik_fuelanr_100", 0x1006, 144, 39, 8},
    {"Kesk_Ravik_fuelanr_100", 0x1009, 365, 365, 8},
    {"Kesk_Ravik_fuelanl_100", 0x1000, 365, 365, 8},
    {"Kesk_Ravik_fuelanl_100", 0x1003, 144, 39, 8},
    {"Kesk_Ravik_fuelanl_100", 0x1006, 144, 39, 8},
    {"Kesk_Ravik_fuelanl_100", 0x1009, 365, 365, 8},
};

// Labels a failure with its bitmap, as in "Zo_Compass 0x100". The buffer holds the longest 32-bit
// id: "0x", eight digits and the closing null make 11 characters.
std::string name_of(const Declared& d) {
    char id[16];
    std::snprintf(id, sizeof id, "0x%X", d.id);
    return std::string(d.module) + " " + id;
}

TEST(Artwork, EveryBitmapHasItsSizeAndDepthAndSomethingDrawn) {
    for (const Declared& d : kDeclared) {
        SCOPED_TRACE(name_of(d));
        const Bitmap& b = modules().bitmap(d.module, d.id);
        EXPECT_EQ(b.width, d.width);
        EXPECT_EQ(b.height, d.height);
        EXPECT_EQ(b.depth, d.depth);
        int drawn = 0;
        // Looks at every second pixel of every second row, which is enough to tell a drawn picture
        // from an empty one. The smallest, 49 by 23, still gives 25 times 12, or 300 samples.
        for (int y = 0; y < b.height; y += 2)
            for (int x = 0; x < b.width; x += 2) drawn += painted(b, x, y);
        EXPECT_GT(drawn, 20);
    }
}

// The palette entries of an 8-bit bitmap's data and the index of each pixel.
struct Indexed {
    std::vector<std::uint32_t> palette;
    std::vector<std::uint8_t> indexes;
};
// Takes the bitmap's data apart by the layout of a Windows DIB: the header, then four bytes for
// each palette entry, then the rows. It holds only for uncompressed 8-bit data, so the caller
// skips the other depths first.
Indexed indexed(const Bitmap& b) {
    Indexed out;
    const auto& dib = b.dib;
    auto u32 = [&dib](std::size_t at) {
        // The top byte is widened before the shift, so that a value of 0x80 or more does not land
        // in the sign bit of an int.
        return dib[at] | (dib[at + 1] << 8) | (dib[at + 2] << 16) | (std::uint32_t{dib[at + 3]} << 24);
    };
    // The header begins with its own size, which is where the palette starts. The count of colours
    // used is at byte 32, and 0 there means the full 256 of an 8-bit bitmap.
    const std::uint32_t header = u32(0);
    const std::uint32_t used = u32(32);
    const std::uint32_t entries = used ? used : 256;
    for (std::uint32_t i = 0; i < entries; ++i) {
        const std::size_t at = header + i * 4;
        // An entry is stored as blue, green, red and a spare byte. It is turned round to 0xRRGGBB
        // so that it can be compared with kTransparentColour.
        out.palette.push_back((std::uint32_t{dib[at + 2]} << 16) | (dib[at + 1] << 8) | dib[at]);
    }
    // Each stored row is filled up to a multiple of four bytes: a width of 385 takes 388. Stepping
    // by the bare width would slant the picture and read filler as pixels.
    const std::size_t stride = (static_cast<std::size_t>(b.width) + 3) / 4 * 4;
    const std::size_t pixels = header + entries * 4;
    // Rows are taken in stored order, whichever way up the picture is. That is enough here, as the
    // test asks only which indexes occur and not where.
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) out.indexes.push_back(dib[pixels + y * stride + x]);
    return out;
}

TEST(Artwork, EightBitBitmapsKeepAFullPaletteWithOneTransparentIndex) {
    for (const Declared& d : kDeclared) {
        if (d.depth != 8) continue;
        SCOPED_TRACE(name_of(d));
        const Bitmap& b = modules().bitmap(d.module, d.id);
        const Indexed ix = indexed(b);
        // With 256 entries, any byte in the pixel data is a valid index for the lookups below.
        EXPECT_EQ(ix.palette.size(), 256u);
        // Every transparent pixel uses the same index, and no drawn pixel
        // uses it: quantising lost no marking to the transparent colour.
        int transparent_index = -1;
        // The first transparent pixel sets the index and each later one must agree. A bitmap
        // without transparent pixels passes. The assertion ends the whole test, so after a
        // mismatch the bitmaps further down the table are not looked at.
        for (std::uint8_t i : ix.indexes) {
            if (ix.palette[i] != panel_host::kTransparentColour) continue;
            if (transparent_index < 0) transparent_index = i;
            ASSERT_EQ(i, transparent_index) << "two indexes of pure black";
        }
        // Many colours in use: antialiased paint, not a handful of flats.
        std::vector<bool> used(256, false);
        // Marks each index that occurs and then counts the marks, so a colour counts once however
        // many pixels have it, and unused palette entries do not count.
        for (std::uint8_t i : ix.indexes) used[i] = true;
        int colours = 0;
        for (bool u : used) colours += u;
        EXPECT_GT(colours, 12);
    }
}

struct Needle {
    const char* module;
    UINT32 id;
    int pivot_x, pivot_y;
};

// A plain needle and its lit twin are given the same pivot, so both pictures must have their hub
// at the same pixel. Otherwise the needle would jump when the lighting changes.
const std::vector<Needle> kNeedles = {
    {"Kesk_Ravik_spd_100", SpeedNeedleBitmap, SpeedNeedlePivotX, SpeedNeedlePivotY},
    {"Kesk_Ravik_spd_100", SpeedNeedleLitBitmap, SpeedNeedlePivotX, SpeedNeedlePivotY},
    {"Kesk_Ravik_spd_100", LowMarkBitmap, MarkPivotX, MarkPivotY},
    {"Kesk_Ravik_spd_100", HighMarkLitBitmap, MarkPivotX, MarkPivotY},
    {"Kesk_Ravik_alt_100", AltitudeNeedleBitmap, AltitudeNeedlePivotX, AltitudeNeedlePivotY},
    {"Kesk_Ravik_alt_100", AltitudeNeedleLitBitmap, AltitudeNeedlePivotX, AltitudeNeedlePivotY},
    {"Kesk_Ravik_alt_100", ReferenceNeedleBitmap, ReferenceNeedlePivotX, ReferenceNeedlePivotY},
    {"Kesk_Ravik_clk_100", MinuteHandBitmap, MinuteHandPivotX, MinuteHandPivotY},
    {"Kesk_Ravik_clk_100", HourHandBitmap, HourHandPivotX, HourHandPivotY},
    {"Kesk_Ravik_clk_100", SecondHandBitmap, SecondHandPivotX, SecondHandPivotY},
    {"Zo_Compass", CompassNeedleBitmap, CompassNeedlePivotX, CompassNeedlePivotY},
    {"Kesk_Ravik_rpm_100", RpmNeedleBitmap, RpmNeedlePivotX, RpmNeedlePivotY},
    {"Kesk_Ravik_rpm_100", RpmNeedleLitBitmap, RpmNeedlePivotX, RpmNeedlePivotY},
    {"Kesk_Ravik_oilpress_100", PressureNeedleBitmap, PressureNeedlePivotX, PressureNeedlePivotY},
    {"Kesk_Ravik_cw_100", CoolantNeedleBitmap, CoolantNeedlePivotX, CoolantNeedlePivotY},
    {"Kesk_Ravik_stupmag_100", CrankArmBitmap, CrankArmPivotX, CrankArmPivotY},
    {"Kesk_Ravik_fuelanr_100", FuelNeedleBitmap, FuelNeedlePivotX, FuelNeedlePivotY},
    {"Kesk_Ravik_fuelanl_100", FuelNeedleLitBitmap, FuelNeedlePivotX, FuelNeedlePivotY},
};

TEST(Artwork, NeedlesTurnAboutAPaintedPivotAndPointAlongPlusX) {
    for (const Needle& n : kNeedles) {
        // Only the module and the id go into the label; the zeros just fill the other fields.
        SCOPED_TRACE(name_of({n.module, n.id, 0, 0, 0}));
        const Bitmap& b = modules().bitmap(n.module, n.id);
        EXPECT_TRUE(painted(b, n.pivot_x, n.pivot_y)) << "pivot on transparent";
        // Starting beyond both edges lets the first painted pixel set both limits. In a picture
        // with nothing painted right stays at -1 and the check against the far end fails.
        int left = b.width, right = -1;
        double weight = 0, sum_y = 0;
        for (int y = 0; y < b.height; ++y)
            for (int x = 0; x < b.width; ++x) {
                if (!painted(b, x, y)) continue;
                left = std::min(left, x);
                right = std::max(right, x);
                weight += 1;
                // Summing the row of each painted pixel gives the needle's mean row once divided
                // by their number.
                sum_y += y;
            }
        // The body reaches close to the far end and is longer ahead of the
        // pivot than behind it, centred on the pivot's row.
        EXPECT_GE(right, b.width - 8);
        // If the pivot is at 40 and the tail begins at 2, the tail is 38 long, so the tip must lie
        // more than 76 ahead, beyond 116. A picture drawn pointing the other way fails here.
        EXPECT_GT(right - n.pivot_x, 2 * (n.pivot_x - left));
        EXPECT_NEAR(sum_y / weight, n.pivot_y, 2.0);
    }
}

TEST(Artwork, AnIconsPicturesTurnAboutOneHub) {
    struct Icon {
        const char* module;
        UINT32 first;
        UINT32 count;
    };
    // An icon's pictures have consecutive ids: first 0x2000 with a count of 4 means 0x2000 to
    // 0x2003.
    for (const Icon& icon : {Icon{"Kesk_Ravik_magsw_100", 0x2000, 4}, Icon{"Kesk_Ravik_fs_100", 0x2000, 3},
                             Icon{"Kesk_Ravik_ts_100", 0x2000, 2}}) {
        SCOPED_TRACE(icon.module);
        // The pixels painted in every picture: the hub they share.
        const Bitmap& first = modules().bitmap(icon.module, icon.first);
        int shared = 0, painted_first = 0;
        for (int y = 0; y < first.height; ++y)
            for (int x = 0; x < first.width; ++x) {
                // Only pixels painted in the first picture need a look, since one that is missing
                // there cannot be common to all.
                if (!painted(first, x, y)) continue;
                ++painted_first;
                bool everywhere = true;
                // Stops at the first picture that lacks the pixel. The pictures are compared at
                // equal coordinates, so one drawn off centre would shrink the shared area.
                for (UINT32 k = 1; k < icon.count && everywhere; ++k)
                    everywhere = painted(modules().bitmap(icon.module, icon.first + k), x, y);
                shared += everywhere;
            }
        // The two limits work together: the common part must be large enough to be a hub, yet less
        // than half of the first picture. With 4000 pixels painted there, 301 to 1999 shared ones
        // pass.
        EXPECT_GT(shared, 300);
        EXPECT_LT(shared, painted_first / 2) << "the pictures differ beyond the hub";
    }
}

// A point of the face, in its pixels, that the needle points at when it shows value. The tests use
// value only in the failure message.
struct Row {
    double x, y, value;
};
// Handed to the tables' row macros, which apply it to each row. Columns after the third are
// dropped, and the closing comma lets the rows stand in a braced list.
#define TEST_DIAL_ROW(x, y, value, ...) Row{x, y, value},

// One dial to search for marks. A face bitmap can hold several: the clock's is listed twice, with
// the hour marks sought 105 to 130 pixels from one pivot and the seconds 27 to 38 from another.
struct Face {
    const char* module;
    UINT32 id;
    double pivot_x, pivot_y;
    std::vector<Row> rows;  // the rows to find a mark for
    double r1, r2;          // where along the direction to look
};

// A marking along the direction from the pivot to the row's point: several
// steps in a row with marking paint within a pixel of the line, between r1
// and r2 from the pivot (a thin mark's antialiased pixels are dimmer).
bool mark_along(const Bitmap& b, double px, double py, const Row& row, double r1, double r2) {
    // Only the direction to the row's point matters, not its distance, so the point need not lie
    // on the mark itself. The angle and the steps below both use picture coordinates with y
    // downwards, so nothing has to be flipped.
    const double a = std::atan2(row.y - py, row.x - px);
    int run = 0;
    // Steps of half a pixel: six hits in a row cover 2.5 pixels from the first to the last.
    for (double r = r1; r <= r2; r += 0.5) {
        const int x = static_cast<int>(std::lround(px + std::cos(a) * r));
        const int y = static_cast<int>(std::lround(py + std::sin(a) * r));
        bool paint = false;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) paint = paint || marking(b, x + dx, y + dy);
        // A gap starts the count again, so scattered hits along the line do not add up to a mark.
        run = paint ? run + 1 : 0;
        if (run >= 6) return true;
    }
    return false;
}

// The numbers count from 0, so {0, 5} takes the first and the sixth row. One beyond the table
// throws from at(), so a shortened table shows up as a failure instead of a stray read.
std::vector<Row> pick(std::vector<Row> rows, std::initializer_list<std::size_t> which) {
    std::vector<Row> out;
    for (std::size_t i : which) out.push_back(rows.at(i));
    return out;
}

TEST(Artwork, EachFaceHasItsMarksWhereTheNeedlePointsForTheTableRows) {
    // Where two modules share a table, each face is checked for different rows, so that together
    // they cover it: the pressure pair takes rows 0 to 5 and the fuel pair 0 to 7. When a row is
    // added to such a table, one of the lists needs it too.
    const std::vector<Face> faces = {
        {"Kesk_Ravik_spd_100", SpeedFaceBitmap, SpeedPivotX, SpeedPivotY,
         pick({SPEED_DIAL_ROWS(TEST_DIAL_ROW)}, {0, 5, 10, 15, 20, 21}), 130, 168},
        {"Kesk_Ravik_alt_100", AltimeterFaceBitmap, AltimeterPivotX, AltimeterPivotY,
         pick({ALTIMETER_DIAL_ROWS(TEST_DIAL_ROW)}, {0, 5, 10, 13, 14, 18, 26}), 140, 170},
        {"Kesk_Ravik_clk_100", ClockFaceBitmap, ClockPivotX, ClockPivotY,
         pick({HOUR_DIAL_ROWS(TEST_DIAL_ROW)}, {0, 3, 7, 11, 15}), 105, 130},
        {"Kesk_Ravik_clk_100", ClockFaceBitmap, SecondDialPivotX, SecondDialPivotY,
         pick({SECOND_DIAL_ROWS(TEST_DIAL_ROW)}, {0, 2, 4}), 27, 38},
        {"Zo_Compass", CompassFaceBitmap, CompassPivotX, CompassPivotY, pick({COMPASS_DIAL_ROWS(TEST_DIAL_ROW)}, {0}),
         95, 122},
        {"Kesk_Ravik_rpm_100", RpmFaceBitmap, RpmPivotX, RpmPivotY,
         pick({RPM_DIAL_ROWS(TEST_DIAL_ROW)}, {0, 1, 4, 8, 11, 14, 15}), 130, 160},
        {"Kesk_Ravik_oilpress_100", PressureFaceBitmap, PressurePivotX, PressurePivotY,
         pick({PRESSURE_DIAL_ROWS(TEST_DIAL_ROW)}, {0, 2, 3, 5}), 95, 118},
        {"Kesk_Ravik_fuelpre_100", PressureFaceBitmap, PressurePivotX, PressurePivotY,
         pick({PRESSURE_DIAL_ROWS(TEST_DIAL_ROW)}, {0, 1, 4, 5}), 95, 118},
        {"Kesk_Ravik_cw_100", CoolantFaceBitmap, CoolantPivotX, CoolantPivotY,
         pick({COOLANT_DIAL_ROWS(TEST_DIAL_ROW)}, {1, 3, 5, 7, 8}), 88, 112},
        {"Kesk_Ravik_fuelanr_100", FuelFaceBitmap, FuelPivotX, FuelPivotY,
         pick({FUEL_DIAL_ROWS(TEST_DIAL_ROW)}, {0, 2, 4, 7}), 120, 146},
        {"Kesk_Ravik_fuelanl_100", FuelFaceBitmap, FuelPivotX, FuelPivotY,
         pick({FUEL_DIAL_ROWS(TEST_DIAL_ROW)}, {1, 3, 5, 6}), 120, 146},
    };
    for (const Face& f : faces) {
        const Bitmap& b = modules().bitmap(f.module, f.id);
        for (const Row& row : f.rows) {
            EXPECT_TRUE(mark_along(b, f.pivot_x, f.pivot_y, row, f.r1, f.r2))
                << f.module << ": no mark for " << row.value << " towards (" << row.x << ", " << row.y << ")";
        }
    }
    // And not everywhere: between the marks of 450 and 500 rpm the
    // tachometer's scale is bare.
    const Bitmap& rpm = modules().bitmap("Kesk_Ravik_rpm_100", RpmFaceBitmap);
    // A weighted mean of two directions, three parts of the first to five of the second, so it
    // lies 3/8 of the way from the second to the first. Averaging angles works only while the two
    // do not straddle the jump of atan2 between pi and -pi.
    const double a =
        (3 * std::atan2(84.0 - RpmPivotY, 259.0 - RpmPivotX) + 5 * std::atan2(129.0 - RpmPivotY, 291.0 - RpmPivotX)) /
        8;
    // The distance of 100 merely makes a point in that direction, as mark_along takes a row and
    // works the angle out again.
    EXPECT_FALSE(mark_along(rpm, RpmPivotX, RpmPivotY,
                            {RpmPivotX + std::cos(a) * 100, RpmPivotY + std::sin(a) * 100, 0}, 136, 160));
}

TEST(Artwork, RoundFacesLeaveTheirCornersTransparentAndPaintTheirCentre) {
    const std::vector<Declared> faces = {
        {"Kesk_Ravik_spd_100", 0x1000, 0, 0, 0}, {"Kesk_Ravik_clk_100", 0x1000, 0, 0, 0},
        {"Kesk_Ravik_rpm_100", 0x1000, 0, 0, 0}, {"Kesk_Ravik_oilpress_100", 0x1000, 0, 0, 0},
        {"Kesk_Ravik_cw_100", 0x1000, 0, 0, 0},  {"Kesk_Ravik_fuelanr_100", 0x1000, 0, 0, 0},
    };
    for (const Declared& d : faces) {
        SCOPED_TRACE(name_of(d));
        const Bitmap& b = modules().bitmap(d.module, d.id);
        // The first pair is spelled out because it gives the list its element type; the bare
        // braces after it could not.
        for (auto [x, y] : {std::pair{0, 0}, {b.width - 1, 0}, {0, b.height - 1}, {b.width - 1, b.height - 1}})
            EXPECT_FALSE(painted(b, x, y)) << "corner " << x << ", " << y;
        // Looks 20 pixels below the middle: for a face 385 by 385 that is (192, 212).
        EXPECT_TRUE(painted(b, b.width / 2, b.height / 2 + 20));
    }
}

TEST(Artwork, LitOverlaysHoldOnlyLuminousPaint) {
    const std::vector<Declared> overlays = {
        {"Kesk_Ravik_alt_100", AltimeterOverlayBitmap, 0, 0, 0},
        {"Kesk_Ravik_rpm_100", RpmOverlayBitmap, 0, 0, 0},
        {"Kesk_Ravik_fuelanr_100", FuelOverlayBitmap, 0, 0, 0},
    };
    for (const Declared& d : overlays) {
        SCOPED_TRACE(name_of(d));
        const Bitmap& b = modules().bitmap(d.module, d.id);
        int drawn = 0, total = 0;
        for (int y = 0; y < b.height; ++y)
            for (int x = 0; x < b.width; ++x) {
                ++total;
                auto c = panel_host::pixel_colour(b, x, y);
                // Has to stop the test, because the colour is read through c right after.
                ASSERT_TRUE(c);
                if (*c == panel_host::kTransparentColour) continue;
                ++drawn;
                const int r = (*c >> 16) & 0xFF, g = (*c >> 8) & 0xFF, bl = *c & 0xFF;
                // Green must be strictly the strongest channel: (60, 120, 70) passes and a grey
                // (90, 90, 90) fails. Edge pixels blended towards grey or white paint are caught
                // this way too.
                ASSERT_TRUE(g > r && g > bl) << "not luminous paint at " << x << ", " << y;
            }
        EXPECT_GT(drawn, 500);
        // A face of 365 by 365 has 133225 pixels, so from 501 to 26644 of them may be painted. A
        // whole face stored as the overlay by mistake would go over that.
        EXPECT_LT(drawn, total / 5) << "an overlay is mostly see-through";
    }
}

struct Wave {
    int format = 0, channels = 0, rate = 0, bits = 0;
    std::vector<std::int16_t> samples;
};

// Walks the chunks of a RIFF file and keeps the format and the samples. A file that is missing or
// is no WAVE gives an all-zero Wave, which then fails the caller's checks on format and rate.
Wave read_wave(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::vector<std::uint8_t> in((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Wave w;
    // The size is tested first, because the comparisons after it read the first 12 bytes.
    if (in.size() < 12 || std::string(in.begin(), in.begin() + 4) != "RIFF" ||
        std::string(in.begin() + 8, in.begin() + 12) != "WAVE")
        return w;
    auto u16 = [&in](std::size_t at) { return in[at] | (in[at + 1] << 8); };
    auto u32 = [&in, &u16](std::size_t at) { return static_cast<std::uint32_t>(u16(at) | (u16(at + 2) << 16)); };
    std::size_t at = 12;
    while (at + 8 <= in.size()) {
        const std::string id(in.begin() + at, in.begin() + at + 4);
        const std::uint32_t size = u32(at + 4);
        // A chunk that claims more bytes than the file has left ends the walk; what was read
        // before it is kept.
        if (at + 8 + size > in.size()) break;
        // The fields are counted from the chunk's content, which begins 8 bytes after its id:
        // format at 0, channels at 2, rate at 4 and bits at 14, hence at + 22.
        if (id == "fmt " && size >= 16) {
            w.format = u16(at + 8);
            w.channels = u16(at + 10);
            w.rate = static_cast<int>(u32(at + 12));
            w.bits = u16(at + 22);
        } else if (id == "data") {
            // Takes two bytes as one signed sample whatever bits says; the test checks separately
            // that it is 16. An odd last byte is left out.
            for (std::size_t i = 0; i + 1 < size; i += 2)
                w.samples.push_back(static_cast<std::int16_t>(u16(at + 8 + i)));
        }
        // Chunks are padded to an even length and the padding is not part of size: one of 5 bytes
        // moves on by 8 + 5 + 1 = 14. Without this the next id would be read one byte early.
        at += 8 + size + (size & 1);
    }
    return w;
}

TEST(ClickSounds, AreShortPcmWavesThatStartWithTheirClick) {
    for (const char* name : {"Kesk_Ravik_sw1.wav", "Kesk_Ravik_sw2.wav"}) {
        SCOPED_TRACE(name);
        const Wave w = read_wave(std::string(GAUGE_SOUND_DIR) + "/" + name);
        EXPECT_EQ(w.format, 1);  // PCM
        EXPECT_EQ(w.channels, 1);
        EXPECT_EQ(w.bits, 16);
        // Must hold before going on, since the rate is the divisor below and sets the length of
        // both windows.
        ASSERT_GT(w.rate, 8000);
        // With one channel the samples divided by the rate are the length in seconds: 4410 samples
        // at 22050 make 0.2.
        const double seconds = static_cast<double>(w.samples.size()) / w.rate;
        EXPECT_GT(seconds, 0.05);
        EXPECT_LT(seconds, 0.4);
        // Loud within the first 50 ms, quiet at the end.
        int early = 0, late = 0;
        for (std::size_t i = 0; i < w.samples.size(); ++i) {
            // Widened before taking the absolute value, as 32768, the size of the lowest sample,
            // does not fit in 16 bits.
            const int v = std::abs(static_cast<int>(w.samples[i]));
            // A twentieth of the rate is 50 ms and a hundredth is 10 ms. At 22050 the early window
            // is the first 1102 samples and the late one the last 220.
            if (i < static_cast<std::size_t>(w.rate / 20)) early = std::max(early, v);
            if (i + w.rate / 100 >= w.samples.size()) late = std::max(late, v);
        }
        // Full scale is 32768, so the click must reach about half of it, and the last 10 ms must
        // stay below about a sixteenth, so that the sound does not break off audibly.
        EXPECT_GT(early, 16000);
        EXPECT_LT(late, 2000);
    }
}

}  // namespace
