// The .gau reader meets damaged files with one error line naming the file,
// never a crash or a hang, and reads what a sound-playing module carries.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

#include "pe_image.h"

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

}  // namespace
