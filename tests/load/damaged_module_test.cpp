// Damaged module files, made here from a built module: the host refuses
// each at load with the file reader's line before the platform's loader
// sees it (the loader faulted on them), bounds what it copies by what the
// module holds, and keeps sizes a bitmap states from overflowing its
// arithmetic. The panel runs on.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "common/bytes.h"
#include "panel/panel_host.h"
#include "scenario/scenario.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using panel_host::le32;

const std::string kWork = GAUGE_TEST_WORK_DIR;

Bytes read_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

void write_file(const std::string& path, const Bytes& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

const std::string kDials = std::string(GAUGE_MODULE_DIR) + "/host_dials" GAUGE_MODULE_SUFFIX;

void put32(Bytes& bytes, std::uint64_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// One damage: what it does to the file, and the reader's line for it.
struct Damage {
    const char* name;
    std::function<void(Bytes&)> apply;
    std::string problem;  // the start of the reason the load gives
};

#if defined(_WIN32)

// The parts of a Windows module that the damages reach, found as the
// platform finds them.
struct Pe {
    std::uint64_t optional = 0, sections = 0, section_count = 0;

    explicit Pe(const Bytes& bytes) {
        std::uint64_t pe = le32(&bytes[0x3C]);
        section_count = bytes[pe + 6] | bytes[pe + 7] << 8;
        optional = pe + 24;
        sections = optional + (bytes[pe + 20] | bytes[pe + 21] << 8);
    }
    std::uint64_t directory(int index) const { return optional + 96 + 8 * index; }
    std::uint64_t offset(const Bytes& bytes, std::uint32_t rva) const {
        for (std::uint64_t i = 0; i < section_count; ++i) {
            std::uint64_t at = sections + 40 * i;
            std::uint32_t size = le32(&bytes[at + 8]), address = le32(&bytes[at + 12]);
            if (rva >= address && rva < address + size) return le32(&bytes[at + 20]) + (rva - address);
        }
        ADD_FAILURE() << "no section holds " << rva;
        return 0;
    }
    std::uint64_t at_directory(const Bytes& bytes, int index) const {
        return offset(bytes, le32(&bytes[directory(index)]));
    }
    // The data entry of the first bitmap's first language: its rva, then size.
    std::uint64_t first_bitmap_entry(const Bytes& bytes, std::uint32_t& id) const {
        std::uint64_t root = at_directory(bytes, 2);
        auto first_entry = [&](std::uint64_t directory, std::uint32_t type) -> std::uint64_t {
            std::uint32_t count = (bytes[directory + 12] | bytes[directory + 13] << 8) +
                                  (bytes[directory + 14] | bytes[directory + 15] << 8);
            for (std::uint32_t i = 0; i < count; ++i) {
                std::uint64_t entry = directory + 16 + 8 * i;
                if (type == 0 || le32(&bytes[entry]) == type) {
                    id = le32(&bytes[entry]);
                    return root + (le32(&bytes[entry + 4]) & 0x7FFFFFFF);
                }
            }
            ADD_FAILURE() << "no resource of type " << type;
            return 0;
        };
        std::uint64_t ids = first_entry(root, 2);
        std::uint64_t languages = first_entry(ids, 0);
        std::uint32_t bitmap = id;
        std::uint64_t entry = first_entry(languages, 0);
        id = bitmap;
        return entry;
    }
};

constexpr std::uint32_t kFar = 0x7FFFFFF0;

std::vector<Damage> damages() {
    return {
        {"export_directory", [](Bytes& b) { put32(b, Pe(b).directory(0), kFar); },
         "export directory lies outside every section"},
        {"export_names", [](Bytes& b) { put32(b, Pe(b).at_directory(b, 0) + 32, kFar); },
         "export names lies outside every section"},
        {"export_addresses", [](Bytes& b) { put32(b, Pe(b).at_directory(b, 0) + 28, kFar); },
         "export addresses lies outside every section"},
        {"import_directory", [](Bytes& b) { put32(b, Pe(b).directory(1), kFar); },
         "import directory lies outside every section"},
        {"import_name", [](Bytes& b) { put32(b, Pe(b).at_directory(b, 1) + 12, kFar); },
         "import library name lies outside every section"},
        {"resource_size",
         [](Bytes& b) {
             std::uint32_t id = 0;
             put32(b, Pe(b).first_bitmap_entry(b, id) + 4, 0x10000000);
         },
         "bitmap data lies past the end of the file"},
    };
}

#else

void put64(Bytes& bytes, std::uint64_t at, std::uint64_t value) {
    put32(bytes, at, static_cast<std::uint32_t>(value));
    put32(bytes, at + 4, static_cast<std::uint32_t>(value >> 32));
}

std::uint64_t le64(const Bytes& bytes, std::uint64_t at) {
    return le32(&bytes[at]) | std::uint64_t(le32(&bytes[at + 4])) << 32;
}

// The parts of a native module that the damages reach: its program
// headers and its dynamic section.
struct Elf {
    std::uint64_t phoff = 0, phnum = 0;

    explicit Elf(const Bytes& bytes) : phoff(le64(bytes, 32)), phnum(bytes[56] | bytes[57] << 8) {}
    std::uint64_t header(const Bytes& bytes, std::uint32_t type) const {
        for (std::uint64_t i = 0; i < phnum; ++i)
            if (le32(&bytes[phoff + 56 * i]) == type) return phoff + 56 * i;
        ADD_FAILURE() << "no program header of type " << type;
        return 0;
    }
    // The dynamic section's entry of `tag`: the offset of its value.
    std::uint64_t dynamic(const Bytes& bytes, std::uint64_t tag) const {
        std::uint64_t at = le64(bytes, header(bytes, 2) + 8), size = le64(bytes, header(bytes, 2) + 32);
        for (std::uint64_t i = 0; i < size; i += 16)
            if (le64(bytes, at + i) == tag) return at + i + 8;
        ADD_FAILURE() << "no dynamic entry " << tag;
        return 0;
    }
    // File offset of an address of the first loaded segments (where the
    // tables lie, at their file offsets).
    static std::uint64_t offset(std::uint64_t address) { return address; }
};

constexpr std::uint64_t kFar = 0x7FFFFFFF0000;

std::vector<Damage> damages() {
    return {
        {"string_table", [](Bytes& b) { put64(b, Elf(b).dynamic(b, 5), kFar); },
         "the string table (DT_STRTAB, DT_STRSZ) (0x7FFFFFFF0000"},
        {"symbol_table", [](Bytes& b) { put64(b, Elf(b).dynamic(b, 6), kFar); },
         "the symbol table (DT_SYMTAB) (0x7FFFFFFF0000"},
        {"relocation_target", [](Bytes& b) { put64(b, Elf::offset(le64(b, Elf(b).dynamic(b, 7))), kFar); },
         "relocation 0 at "},
        {"hash_bucket",
         [](Bytes& b) {
             std::uint64_t table = Elf::offset(le64(b, Elf(b).dynamic(b, 0x6ffffef5)));
             std::uint32_t bloom = le32(&b[table + 8]);
             put32(b, table + 16 + 8 * bloom, 0x10000000);
         },
         "the symbol hash table (DT_GNU_HASH): symbol 268435456"},
        {"dynamic_without_end",
         [](Bytes& b) {
             Elf elf(b);
             std::uint64_t at = le64(b, elf.header(b, 2) + 8), size = le64(b, elf.header(b, 2) + 32);
             for (std::uint64_t i = 0; i < size; i += 16)
                 if (le64(b, at + i) == 0) put64(b, at + i, 16);  // DT_SYMBOLIC, which changes nothing
         },
         "the dynamic section does not end"},
        {"program_headers", [](Bytes& b) { put64(b, 32, kFar); },
         "the program header table lies past the end of the file"},
        {"segment_past_end", [](Bytes& b) { put64(b, Elf(b).header(b, 1) + 32, kFar); },
         "program header 0's data lies past the end of the file"},
    };
}

#endif

TEST(DamagedModule, IsRefusedAtLoadWithTheReadersLineAndThePanelRunsOn) {
    const Bytes original = read_file(kDials);
    ASSERT_FALSE(original.empty()) << kDials;
    panel_host::PanelHost host;
    for (const auto& damage : damages()) {
        SCOPED_TRACE(damage.name);
        Bytes bytes = original;
        damage.apply(bytes);
        ASSERT_NE(bytes, original);
        const std::string path = kWork + "/damaged/" + damage.name + GAUGE_MODULE_SUFFIX;
        write_file(path, bytes);
        auto outcome = host.load(path);
        EXPECT_EQ(outcome.error.rfind(path + ": not a loadable module (" + damage.problem, 0), 0u) << outcome.error;
        EXPECT_EQ(outcome.error.find('\n'), std::string::npos);
    }
    auto dials = host.load(kDials);
    ASSERT_TRUE(dials.ok()) << dials.error;
    host.start();
    host.update();
    EXPECT_EQ(host.element(dials.gauge, 0)->bitmap_id, 0x1000u);
}

// The host's copy of a bitmap: natively a file beside the module, on win32
// the module's resource, whose size is the file's word.
std::string module_copy(const std::string& folder, const std::function<void(Bytes&)>& damage_bitmap) {
    const std::string dir = kWork + "/" + folder;
    std::filesystem::remove_all(dir);
    Bytes module = read_file(kDials);
#if defined(_WIN32)
    damage_bitmap(module);
#else
    const std::string bitmaps = std::string(GAUGE_MODULE_DIR) + "/host_dials.bitmaps";
    std::filesystem::create_directories(dir + "/host_dials.bitmaps");
    for (const auto& entry : std::filesystem::directory_iterator(bitmaps)) {
        Bytes bitmap = read_file(entry.path().string());
        if (entry.path().filename() == "0x1000.bmp") damage_bitmap(bitmap);
        write_file(dir + "/host_dials.bitmaps/" + entry.path().filename().string(), bitmap);
    }
#endif
    write_file(dir + "/host_dials" GAUGE_MODULE_SUFFIX, module);
    std::filesystem::copy_file(std::string(GAUGE_MODULE_DIR) + "/probe_a" GAUGE_MODULE_SUFFIX,
                               dir + "/probe_a" GAUGE_MODULE_SUFFIX);
    return dir;
}

// Where the background's header lies: natively in its file, after the
// file header; on win32 in the resource data.
std::uint64_t dib_header(const Bytes& bytes) {
#if defined(_WIN32)
    Pe pe(bytes);
    std::uint32_t id = 0;
    return pe.offset(bytes, le32(&bytes[pe.first_bitmap_entry(bytes, id)]));
#else
    (void)bytes;
    return 14;
#endif
}

#if defined(_WIN32)
// A resource whose size runs past the module's image, though not past the
// file (the file ends in bytes the loader does not map): the copy stops at
// the image; the gauge runs on without its bitmap.
TEST(DamagedModule, AResourceIsCopiedNoFurtherThanTheImage) {
    const std::string dir = module_copy("past_image", [](Bytes& b) {
        Pe pe(b);
        std::uint32_t id = 0;
        std::uint64_t entry = pe.first_bitmap_entry(b, id);
        std::uint32_t image_size = le32(&b[pe.optional + 56]);
        std::uint32_t rva = le32(&b[entry]);
        std::uint32_t size = image_size - rva + 0x1000;
        put32(b, entry + 4, size);
        b.resize(pe.offset(b, rva) + size, 0);
    });
    panel_host::PanelHost host;
    auto outcome = host.load(dir + "/host_dials.gau");
    ASSERT_TRUE(outcome.ok()) << outcome.error;
    host.start();
    ASSERT_FALSE(host.problems().empty());
    EXPECT_NE(host.problems().front().find("bitmap 0x1000 is stated as "), std::string::npos)
        << host.problems().front();
    EXPECT_NE(host.problems().front().find(" bytes, which run past the end of the module's image"), std::string::npos);
    host.update();
}
#endif

#if !defined(_WIN32)
// A native module's bitmap file that is a pipe or a link to /dev/zero is
// not opened: a problem of the module names it, and the gauge runs on.
TEST(DamagedModule, ABitmapFileThatIsNoFileIsNotOpened) {
    const std::string dir = module_copy("special_bitmaps", [](Bytes&) {});
    const std::string bitmaps = dir + "/host_dials.bitmaps/";
    for (const char* name : {"0x1000.bmp", "0x1100.bmp"}) std::filesystem::remove(bitmaps + name);
    std::filesystem::create_symlink(std::string(GAUGE_SPECIAL_DIR) + "/pipe.png", bitmaps + "0x1000.bmp");
    std::filesystem::create_symlink(std::string(GAUGE_SPECIAL_DIR) + "/zero.png", bitmaps + "0x1100.bmp");
    panel_host::PanelHost host;
    auto outcome = host.load(dir + "/host_dials.so");
    ASSERT_TRUE(outcome.ok()) << outcome.error;
    host.start();
    host.update();
    const std::string why = " is not a regular file (a device or a pipe), so it cannot be read to an end";
    const std::vector<std::string> expected = {
        "host_dials: element 0: bitmap 0x1000: " + bitmaps + "0x1000.bmp" + why,
        "host_dials: element 1: bitmap 0x1100: " + bitmaps + "0x1100.bmp" + why,
    };
    ASSERT_GE(host.problems().size(), 2u);
    EXPECT_EQ(std::vector<std::string>(host.problems().begin(), host.problems().begin() + 2), expected);
}
#endif

// A background that says it is 2^31 - 1 pixels wide or high: every size
// and place derived from it is refused before any sum could overflow
// (UBSan caught the layout of `render`, `place` and a panel line), naming
// the gauge.
TEST(DamagedModule, ABitmapOfAHugeStatedSizeIsRefusedBeforeAnySum) {
    struct Case {
        const char* name;
        std::uint64_t field;  // in the header: 4 the width, 8 the height
        std::string text;
        std::string error;  // @ stands for the fixture's folder
    };
    const std::string panel_lines = "[Window Titles]\nWindow00=Main\n[Window00]\nsize_mm=300,200\n";
    const std::vector<Case> cases = {
        {"wide_render", 4, "load a host_dials\nload b probe_a\nstart\nrender wide.png\n",
         "panel.scn:4: a's background is 2147483647x80 pixels, past the 4096 a side a gauge is drawn at"},
        {"wide_place", 4, "load a host_dials\nload b probe_a\nplace a 10 10\nstart\nrender wide.png\n",
         "panel.scn:5: a's background is 2147483647x80 pixels, past the 4096 a side a gauge is drawn at"},
        {"wide_placed_width", 4, "load a host_dials\nplace a 0 0 100\nstart\nrender wide.png\n",
         "panel.scn:4: host_dials: element 0: bitmap 0x1000 is 2147483647x80 pixels; the renderer draws bitmaps of 1 "
         "to 4096 pixels a side"},
        {"wide_panel", 4, "panel wide.cfg\nstart\n",
         "panel.scn:2: @/wide.cfg:5: host_dials!dials fills 10,10 to 2147483657,90, past the 8192 pixels a side of any "
         "window"},
        {"tall_panel_width", 8, "panel tall.cfg\nstart\n",
         "panel.scn:2: @/tall.cfg:5: host_dials!dials fills 10,10 to 110,2147483657, past the 8192 pixels a side of "
         "any window"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = module_copy(c.name, [&](Bytes& b) { put32(b, dib_header(b) + c.field, 0x7FFFFFFF); });
        std::ofstream(dir + "/wide.cfg", std::ios::binary) << panel_lines << "gauge00=host_dials!dials, 10, 10\n";
        std::ofstream(dir + "/tall.cfg", std::ios::binary) << panel_lines << "gauge00=host_dials!dials, 10, 10, 100\n";
        panel_host::ScenarioOptions options;
        options.module_dir = dir;
        options.output_dir = dir;
        std::ostringstream out;
        auto result = panel_host::run_scenario(c.text, dir + "/panel.scn", options, out);
        std::string expected = dir + "/" + c.error;
        if (auto at = expected.find('@'); at != std::string::npos) expected.replace(at, 1, dir);
        EXPECT_EQ(result.error, expected) << out.str();
    }
}

}  // namespace
