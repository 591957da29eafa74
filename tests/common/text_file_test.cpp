// The one text-file reader behind scenario and panel files: why a file
// cannot be read, and each tool naming the file before the reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/text_file.h"
#include "layout/panel_file.h"
#include "scenario/scenario.h"

namespace {

TEST(TextFile, AFileThatCannotBeReadSaysWhy) {
    const std::string work = GAUGE_TEST_WORK_DIR;
    // A file larger than any scenario or panel file, without its bytes (sparse).
    const std::string large = work + "/large.scn";
    std::ofstream(large, std::ios::binary).close();
    std::filesystem::resize_file(large, (16u << 20) + 1);
    struct Case {
        std::string path;
        std::string error;
    };
    const std::vector<Case> cases = {
        {work, "is a folder, not a scenario file"},
        {work + "/missing.scn", "does not exist"},
        {large, "is 16777217 bytes, larger than the 16 MiB this reader takes"},
#if !defined(_WIN32)
        // A device is read without end: refused before it is read.
        {"/dev/zero", "is not a regular file (a device or a pipe), so it cannot be read to an end"},
#endif
    };
    for (const auto& c : cases) {
        std::string text;
        EXPECT_EQ(panel_host::read_text_file(c.path, "scenario", text), c.error) << c.path;
    }
}

// The reader gives the reason alone; the scenario runner and the panel
// reader each put the path before it, and their own kind of file into it.
TEST(TextFile, TheScenarioAndPanelReadersNameTheFileAndTheirKind) {
    const std::string work = GAUGE_TEST_WORK_DIR;
    std::ostringstream out;
    auto scenario = panel_host::run_scenario_file(work, {}, out);
    EXPECT_EQ(scenario.exit_code(), 2);
    EXPECT_EQ(scenario.error, work + ": is a folder, not a scenario file");
    EXPECT_EQ(panel_host::read_panel(work).error, work + ": is a folder, not a panel file");
}

}  // namespace
