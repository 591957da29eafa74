// What gauge-host --panel and the loader say of the lines pilots' panels
// hold: gauges of another kind noted and marked apart from missing ones,
// each note once, a library a module needs named.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/host_options.h"
#include "panel/panel_host.h"
#include "render/png_file.h"
#include "work_folder.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

namespace fs = std::filesystem;
using test_support::contents;

struct ToolRun {
    int status = 0;
    std::string out, err;
};

std::string slashed(std::string text) {
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

ToolRun host(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    ToolRun run;
    run.status = panel_host::gauge_host_main(args, out, err);
    run.out = slashed(out.str());
    run.err = slashed(err.str());
    return run;
}

void write(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// How many times `part` stands in `text`.
int count_of(const std::string& text, const std::string& part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

// The lines of `text` that begin with `prefix`.
std::vector<std::string> lines_of(const std::string& text, const std::string& prefix) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    return lines;
}

// The colour of a picture's pixel, 0xRRGGBB.
std::uint32_t rgb_at(const panel_host::Image& image, int x, int y) {
    std::uint8_t p[4];
    image.straight_rgba(x, y, p);
    return std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
}

// A module of the target's own, copied with what it carries beside it.
void copy_module(const std::string& name, const std::string& folder) {
    const std::string from = std::string(GAUGE_MODULE_DIR) + "/" + name;
    fs::create_directories(folder);
    fs::copy_file(from + GAUGE_MODULE_SUFFIX, folder + "/" + name + GAUGE_MODULE_SUFFIX);
    if (fs::exists(from + ".bitmaps")) fs::copy(from + ".bitmaps", folder + "/" + name + ".bitmaps");
}

// gauge-host --panel: each note of the panel once, with the picture and
// without; a gauge of another kind a note of its own and a blue box, a
// missing module a red one.
TEST(HostPanel, NotesEachOnceAndMarksAGaugeOfAnotherKindApartFromAMissingOne) {
    const std::string folder = test_support::fresh_folder("host_panel");
    copy_module("host_dials", folder);
    write(folder + "/Radio/comm.xml", "<Gauge/>");
    write(folder + "/panel.cfg",
          "[Window Titles]\nWindow00=Main\n\n[Window00]\nsize_mm=300,150\nbackground_color=16,32,48\n"
          "windowsize_ratio=1.0\n"
          "gauge00=host_dials!dials, 10, 10\n"
          "gauge01=Radio!Comm1, 150, 10, 100, 50\n"
          "gauge02=Gone!x, 150, 80, 100, 60\n"
          "gauge03=host_dials!dials, 250, 100\n");
    const std::string picture = folder + "/panel.png";
    for (const bool drawn : {false, true}) {
        SCOPED_TRACE(drawn ? "with --render" : "without --render");
        std::vector<std::string> args = {"--panel", folder};
        if (drawn) args.insert(args.end(), {"--render", picture});
        ToolRun run = host(args);
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        const auto notes = lines_of(run.out, "note: ");
        EXPECT_EQ(notes.size(), 3u) << run.out;  // the misspelt key, the XML gauges, the gauge over the edge
        for (const auto& note : notes) EXPECT_EQ(count_of(run.out, note + "\n"), 1) << note;
        EXPECT_EQ(count_of(run.out, "Radio!Comm1: " + slashed(folder) +
                                        "/Radio is a folder of XML gauges (1 .xml file), not a module this tool runs"),
                  1)
            << run.out;
        EXPECT_EQ(count_of(run.out, "not loaded: "), 1) << run.out;
        EXPECT_EQ(count_of(run.out, "no module Gone in"), 1) << run.out;
    }
    panel_host::ImageResult drawn = panel_host::read_png(picture);
    ASSERT_TRUE(drawn.ok()) << drawn.error;
    EXPECT_EQ(rgb_at(drawn.image, 150, 10), 0x3080FFu);
    EXPECT_EQ(rgb_at(drawn.image, 150, 80), 0xFF2020u);
    EXPECT_EQ(rgb_at(drawn.image, 249, 139), 0xFF2020u);
}

// The copy of a module whose import `from` is renamed `to` (of the same
// length), so that the library it needs is one that is not there.
std::string with_import(const std::string& name, const std::string& from, const std::string& to,
                        const std::string& folder) {
    copy_module(name, folder);
    const std::string path = folder + "/" + name + GAUGE_MODULE_SUFFIX;
    std::string bytes = contents(path);
    const std::size_t at = bytes.find(from + '\0');
    EXPECT_NE(at, std::string::npos) << name << " imports no " << from;
    if (at != std::string::npos) bytes.replace(at, to.size(), to);
    write(path, bytes);
    return path;
}

// A module whose library is missing, or found and no library, is not
// called unloadable: the library is named, and why.
TEST(LoadModule, ALibraryTheModuleNeedsIsNamed) {
    const std::string folder = test_support::fresh_folder("dependency");
#if defined(_WIN32)
    const std::string library = "FSSound.dll", missing = "FSSounx.dll";
#else
    const std::string library = "FSSound.so", missing = "FSSounx.so";
#endif
    const std::string module = with_import("Kesk_Ravik_magsw_100", library, missing, folder + "/not_found");
    {
        panel_host::PanelHost panel;
        panel_host::LoadOutcome outcome = panel.load(module);
        ASSERT_FALSE(outcome.ok());
        EXPECT_NE(outcome.error.find(module + ": needs " + missing + ", which was not found "), std::string::npos)
            << outcome.error;
        EXPECT_EQ(outcome.error.find("not a loadable module"), std::string::npos) << outcome.error;
    }
    // Found where the loader looks, and no library at all.
#if defined(_WIN32)
    const std::string broken = with_import("Kesk_Ravik_magsw_100", library, missing, folder + "/broken");
    write(folder + "/broken/libs/" + missing, "not a library");
    SetDllDirectoryA((folder + "/broken/libs").c_str());
#else
    // A library named with a folder is opened where it is named: here, the
    // test's own folder.
    const std::string nearby = "./FSSnd.so";
    const std::string broken = with_import("Kesk_Ravik_magsw_100", library, nearby, folder + "/broken");
    write(fs::current_path().string() + "/FSSnd.so", "not a library");
#endif
    panel_host::PanelHost panel;
    panel_host::LoadOutcome outcome = panel.load(broken);
#if defined(_WIN32)
    SetDllDirectoryA(nullptr);
    const std::string named = missing;
#else
    const std::string named = "FSSnd.so";
#endif
    EXPECT_NE(outcome.error.find(broken + ": needs " + named + ", which was found ("), std::string::npos)
        << outcome.error;
    EXPECT_NE(outcome.error.find(") and cannot be loaded ("), std::string::npos) << outcome.error;
}

}  // namespace
