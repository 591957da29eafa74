// The .gau reader meets damaged files with one error line naming the file,
// never a crash or a hang, and reads what a sound-playing module carries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#include "load/inspector.h"
#include "load/module_loader.h"
#include "load/pe_image.h"

namespace {

using panel_host::read_pe_bytes;

// The win32 build of the probe module that imports the click-sound library.
std::vector<std::uint8_t> probe_bytes() {
    std::ifstream file(PROBE_GAU, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

TEST(PeImage, ReadsWhatTheModuleCarries) {
    auto bytes = probe_bytes();
    ASSERT_FALSE(bytes.empty()) << PROBE_GAU;
    auto result = read_pe_bytes(bytes, "probe_sound.gau");
    ASSERT_TRUE(result.ok()) << result.error;
    const auto& image = result.image;
    EXPECT_TRUE(image.is_32bit);
    EXPECT_EQ(image.export_name, "probe_sound.gau");
    EXPECT_EQ(image.exports, (std::vector<std::string>{"ImportTable", "Linkage"}));
    ASSERT_EQ(image.imports.size(), 1u);
    EXPECT_EQ(image.imports[0].library, "FSSound.dll");
    EXPECT_EQ(image.imports[0].entries, (std::vector<std::string>{"#1", "#7", "#11", "#14"}));
    ASSERT_EQ(image.bitmaps.size(), 4u);
    EXPECT_EQ(image.bitmaps[0].id, 0x1000u);
    EXPECT_EQ(image.bitmaps[0].width, 40);
    EXPECT_EQ(image.bitmaps[0].depth, 8);
    EXPECT_EQ(image.bitmaps[2].depth, 24);
    EXPECT_TRUE(image.has_version);
    EXPECT_EQ(image.file_version, "1.0.0");
    EXPECT_EQ(image.version_strings.at("FileDescription"), "Flight Simulator 2000/2002 Gauge");
    EXPECT_TRUE(image.has_gauge);
    EXPECT_EQ(image.gauge.name, "probe");
    EXPECT_EQ(image.gauge.header_version, 700u);
}

TEST(PeImage, NonModulesAreNamedAsSuch) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        const char* message;
    };
    const Case cases[] = {
        {{}, "not a Windows module (no MZ header)"},
        {{'M', 'Z'}, "not a Windows module (no MZ header)"},
        {std::vector<std::uint8_t>(200, 'x'), "not a Windows module (no MZ header)"},
    };
    for (const auto& c : cases) {
        auto result = read_pe_bytes(c.bytes, "bad.gau");
        EXPECT_EQ(result.error, std::string("bad.gau: ") + c.message);
    }
    auto bytes = probe_bytes();
    ASSERT_GT(bytes.size(), 0x40u);
    bytes[bytes[0x3C] | bytes[0x3D] << 8] = 'Q';  // the PE signature
    EXPECT_EQ(read_pe_bytes(bytes, "bad.gau").error, "bad.gau: not a Windows module (no PE signature)");
}

// Every truncation and a few thousand random damages of a real module: each
// read either succeeds or gives one line that names the file.
TEST(PeImage, DamagedModulesGiveOneErrorLine) {
    const auto original = probe_bytes();
    ASSERT_FALSE(original.empty());
    auto expect_sound = [](const panel_host::PeReadResult& result) {
        if (result.ok()) return;
        EXPECT_EQ(result.error.rfind("damaged.gau: ", 0), 0u) << result.error;
        EXPECT_EQ(result.error.find('\n'), std::string::npos) << result.error;
    };
    for (std::size_t length = 0; length < original.size(); length += 7) {
        std::vector<std::uint8_t> cut(original.begin(), original.begin() + static_cast<std::ptrdiff_t>(length));
        expect_sound(read_pe_bytes(cut, "damaged.gau"));
    }
    std::mt19937 random(20261220);
    std::uniform_int_distribution<std::size_t> where(0, original.size() - 1);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 3000; ++round) {
        auto damaged = original;
        for (int n = 0; n < 1 + round % 8; ++n) damaged[where(random)] = static_cast<std::uint8_t>(byte(random));
        expect_sound(read_pe_bytes(damaged, "damaged.gau"));
    }
}

// Fixtures are built from the real module's bytes: the headers are found as
// the platform finds them and changed in place.
std::uint32_t get32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

void put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

struct Layout {
    std::size_t optional = 0;  // the optional header
    std::size_t sections = 0;  // the section table
    std::size_t section_count = 0;

    std::size_t section(std::size_t index) const { return sections + 40 * index; }
};

Layout layout_of(const std::vector<std::uint8_t>& bytes) {
    Layout layout;
    std::size_t pe = get32(bytes, 0x3C);
    layout.section_count = bytes[pe + 6] | bytes[pe + 7] << 8;
    layout.optional = pe + 24;
    layout.sections = layout.optional + (bytes[pe + 20] | bytes[pe + 21] << 8);
    return layout;
}

std::string hex(std::uint64_t value) {
    std::ostringstream text;
    text << "0x" << std::uppercase << std::hex << value;
    return text.str();
}

void replace_once(std::vector<std::uint8_t>& bytes, const std::string& from, const std::string& to) {
    ASSERT_EQ(from.size(), to.size());
    auto at = std::search(bytes.begin(), bytes.end(), from.begin(), from.end());
    ASSERT_NE(at, bytes.end()) << from;
    ASSERT_EQ(std::search(at + 1, bytes.end(), from.begin(), from.end()), bytes.end()) << from;
    std::copy(to.begin(), to.end(), at);
}

std::string write_module(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::string dir = std::string(GAUGE_TEST_WORK_DIR) + "/fixtures";
    std::filesystem::create_directories(dir);
    std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// A file cut short where its last section's data begins still holds every
// header, the bitmaps and the version resource; the platform refuses it, and
// so does the reader, naming the section and where its data would lie.
TEST(PeImage, SectionDataPastTheEndOfTheFileIsNamed) {
    auto bytes = probe_bytes();
    ASSERT_FALSE(bytes.empty());
    Layout layout = layout_of(bytes);
    std::size_t last = layout.section(layout.section_count - 1);
    ASSERT_EQ(std::string(reinterpret_cast<const char*>(&bytes[last])), ".reloc");
    std::uint32_t raw_size = get32(bytes, last + 16), raw_offset = get32(bytes, last + 20);
    std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + raw_offset);
    const std::string where = " holds bytes " + hex(raw_offset) + " to " + hex(raw_offset + raw_size) +
                              ", past the end of the file at " + hex(raw_offset);
    EXPECT_EQ(read_pe_bytes(cut, "cut.gau").error,
              "cut.gau: section " + std::to_string(layout.section_count) + " (.reloc)" + where);
    // One byte short is as bad as a whole section.
    std::vector<std::uint8_t> short_by_one(bytes.begin(), bytes.begin() + raw_offset + raw_size - 1);
    EXPECT_NE(read_pe_bytes(short_by_one, "cut.gau").error.find(" past the end of the file at "), std::string::npos);
    std::vector<std::uint8_t> whole(bytes.begin(), bytes.begin() + raw_offset + raw_size);
    EXPECT_TRUE(read_pe_bytes(whole, "whole.gau").ok()) << read_pe_bytes(whole, "whole.gau").error;

    // The section's name comes from the file: printed escaped.
    cut[last + 3] = '\n';
    EXPECT_EQ(read_pe_bytes(cut, "cut.gau").error,
              "cut.gau: section " + std::to_string(layout.section_count) + " (.re\\x0Aoc)" + where);

    // The host's loader refuses the file before the platform's loader sees
    // it, with the reader's line.
    std::vector<std::uint8_t> refused(bytes.begin(), bytes.begin() + raw_offset);
    auto path = write_module("cut.gau", refused);
    auto load = panel_host::load_module(path, nullptr);
    EXPECT_EQ(load.error, path + ": not a loadable module (section " + std::to_string(layout.section_count) +
                              " (.reloc)" + where + ")");
    EXPECT_EQ(load.error.find('\n'), std::string::npos) << load.error;
}

// The module with its resource tree replaced by one in a section of its own
// at the end of the file: `types` entries of type bitmap all lead to one
// directory of `ids` bitmaps (0x1000 on), all of whose language directories
// are one, leading to one bitmap of `bitmap_bytes`. With `deeper`, the
// language directory leads to itself.
struct Tree {
    std::vector<std::uint8_t> bytes;
    std::size_t id_directory = 0;  // file offsets
    std::size_t language_entry = 0;
};

Tree module_with_tree(std::uint32_t types, std::uint32_t ids, std::uint32_t bitmap_bytes, bool deeper = false) {
    Tree tree;
    auto& bytes = tree.bytes;
    bytes = probe_bytes();
    Layout layout = layout_of(bytes);
    std::size_t last = layout.section(layout.section_count - 1);
    std::uint32_t rva = get32(bytes, last + 12);
    std::size_t begin = (bytes.size() + 0x1FF) & ~std::size_t(0x1FF);

    std::size_t id_dir = 16 + 8 * types;
    std::size_t language_dir = id_dir + 16 + 8 * ids;
    std::size_t data_entry = language_dir + 24;
    std::size_t bitmap = data_entry + 16;
    std::size_t size = (bitmap + bitmap_bytes + 0x1FF) & ~std::size_t(0x1FF);
    bytes.resize(begin + size, 0);
    auto directory = [&](std::size_t at, std::uint32_t count, auto entry) {
        bytes[begin + at + 14] = static_cast<std::uint8_t>(count);
        bytes[begin + at + 15] = static_cast<std::uint8_t>(count >> 8);
        for (std::uint32_t i = 0; i < count; ++i) {
            auto [id, target] = entry(i);
            put32(bytes, begin + at + 16 + 8 * i, id);
            put32(bytes, begin + at + 20 + 8 * i, target);
        }
    };
    directory(0, types,
              [&](std::uint32_t) { return std::pair<std::uint32_t, std::uint32_t>(2, 0x80000000u | id_dir); });
    directory(id_dir, ids, [&](std::uint32_t i) {
        return std::pair<std::uint32_t, std::uint32_t>(0x1000 + i, 0x80000000u | language_dir);
    });
    directory(language_dir, 1, [&](std::uint32_t) {
        return std::pair<std::uint32_t, std::uint32_t>(0x409, deeper ? 0x80000000u | language_dir : data_entry);
    });
    put32(bytes, begin + data_entry, static_cast<std::uint32_t>(rva + bitmap));
    put32(bytes, begin + data_entry + 4, bitmap_bytes);
    put32(bytes, begin + bitmap, 40);      // the bitmap header's size
    put32(bytes, begin + bitmap + 4, 16);  // width
    put32(bytes, begin + bitmap + 8, 16);  // height
    bytes[begin + bitmap + 12] = 1;        // planes
    bytes[begin + bitmap + 14] = 8;        // bits per pixel

    put32(bytes, last + 8, static_cast<std::uint32_t>(size));   // virtual size
    put32(bytes, last + 16, static_cast<std::uint32_t>(size));  // raw size
    put32(bytes, last + 20, static_cast<std::uint32_t>(begin));
    put32(bytes, layout.optional + 96 + 2 * 8, rva);  // the resource directory
    put32(bytes, layout.optional + 96 + 2 * 8 + 4, static_cast<std::uint32_t>(bitmap));
    tree.id_directory = begin + id_dir;
    tree.language_entry = begin + language_dir + 16;
    return tree;
}

// A tree that names one bitmap over and over is read up to the bounds, and
// past them is one error naming the directory or bitmap where it crossed.
TEST(PeImage, ResourceWalkIsBounded) {
    auto sound = module_with_tree(1, 10, 1024);
    auto read = read_pe_bytes(sound.bytes, "tree.gau");
    ASSERT_TRUE(read.ok()) << read.error;
    ASSERT_EQ(read.image.bitmaps.size(), 10u);
    EXPECT_EQ(read.image.bitmaps[9].id, 0x1009u);
    EXPECT_EQ(read.image.bitmaps[9].dib.size(), 1024u);

    // The entries of every directory read count, however often it is read.
    auto wide = module_with_tree(1, 5000, 64);
    EXPECT_EQ(read_pe_bytes(wide.bytes, "tree.gau").error, "tree.gau: resource directory at " + hex(wide.id_directory) +
                                                               " brings the resource tree past 4096 entries");
    auto repeated = module_with_tree(40, 100, 64);
    EXPECT_NE(read_pe_bytes(repeated.bytes, "tree.gau").error.find(" brings the resource tree past 4096 entries"),
              std::string::npos);

    // 64 bitmaps of 1 MiB fit the bound; the 65th does not.
    auto heavy = module_with_tree(1, 100, 1u << 20);
    EXPECT_EQ(read_pe_bytes(heavy.bytes, "tree.gau").error,
              "tree.gau: bitmap 0x1040 brings the resource bitmaps past 64 MiB");

    auto deeper = module_with_tree(1, 1, 64, true);
    EXPECT_EQ(read_pe_bytes(deeper.bytes, "tree.gau").error,
              "tree.gau: resource entry at " + hex(deeper.language_entry) +
                  " on the language level leads to a directory: the tree goes deeper than type, id and language");
}

// Names and texts from the module are printed escaped, so that each module
// stays one line of the listing and each problem one line of the check.
TEST(PeImage, ModuleTextsPrintEscaped) {
    auto bytes = probe_bytes();
    ASSERT_FALSE(bytes.empty());
    replace_once(bytes, std::string("probe\0", 6), std::string("pr\nbe\0", 6));        // the gauge name
    replace_once(bytes, "probe_sound.gau", "probe_\x1bound.gau");                      // the export name
    replace_once(bytes, "FSSound.dll", "FS\tound.dll");                                // the imported library
    replace_once(bytes, std::string("F\0l\0i\0g", 7), std::string("F\0\r\0i\0g", 7));  // the description
    auto path = write_module("probe_sound.gau", bytes);

    std::ostringstream out, err;
    EXPECT_EQ(panel_host::describe_modules({path}, out, err), 0) << err.str();
    const std::string listing = out.str();
    EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), 1) << listing;
    for (const char* text : {"probe_\\x1Bound.gau ", " gauge pr\\x0Abe ", "FS\\x09ound.dll(#1 #7 #11 #14)",
                             "\"F\\x0Dight Simulator 2000/2002 Gauge\""})
        EXPECT_NE(listing.find(text), std::string::npos) << text << " in " << listing;

    std::ofstream(std::string(GAUGE_TEST_WORK_DIR) + "/fixtures/probe_sound.manifest")
        << "probe_sound|Flight Simulator 2000/2002 Gauge|1.0.0|FSSound.dll(#1 #7 #11 #14)|"
           "0x1000:40x40:8,0x1001:20x5:8,0x1002:8x8:24,0x1003:8x8:24|\n";
    std::ostringstream checked, check_err;
    EXPECT_EQ(panel_host::check_modules(std::string(GAUGE_TEST_WORK_DIR) + "/fixtures/probe_sound.manifest",
                                        std::string(GAUGE_TEST_WORK_DIR) + "/fixtures", checked, check_err),
              1);
    const std::string report = checked.str();
    EXPECT_EQ(report, "FAIL " + path + ": export directory bears \"probe_\\x1Bound.gau\", not \"probe_sound.gau\"\n" +
                          "FAIL " + path +
                          ": imports FS\\x09ound.dll(#1 #7 #11 #14) instead of FSSound.dll(#1 #7 #11 #14)\n" + "FAIL " +
                          path + ": file description is not \"Flight Simulator 2000/2002 Gauge\"\n" +
                          "1 modules checked, 1 with problems\n");
}

}  // namespace
