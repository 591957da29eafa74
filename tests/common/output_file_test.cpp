// The paths every tool looks at before it opens them, and the one way the
// tools write a file: whole or not at all, the old file kept on a failure,
// no temporary left behind.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "common/file_checks.h"
#include "common/output_file.h"
#include "common/printable.h"
#include "work_folder.h"

namespace {

using panel_host::FileKind;
using test_support::contents;
using test_support::fresh_folder;
using test_support::names_in;

// A pipe and a link to /dev/zero, made by the build (on win32 seen through
// Wine's Z: drive): opening the one waits for a writer, reading the other
// never ends.
const std::string kPipe = std::string(GAUGE_SPECIAL_DIR) + "/pipe.png";
const std::string kZero = std::string(GAUGE_SPECIAL_DIR) + "/zero.png";

TEST(FileChecks, WhatStandsAtAPathIsKnownWithoutOpeningIt) {
    const std::string folder = fresh_folder("checks");
    const std::string file = folder + "/plain.txt";
    std::ofstream(file, std::ios::binary) << "text\n";
    struct Case {
        std::string path;
        FileKind kind;
        std::string unreadable;  // as a panel file
        std::string unwritable;
    };
    const std::vector<Case> cases = {
        {file, FileKind::regular, "", ""},
        {folder, FileKind::folder, "is a folder, not a panel file", "a folder stands there"},
        {folder + "/missing.cfg", FileKind::missing, "does not exist", ""},
        {folder + "/no/missing.cfg", FileKind::missing, "does not exist",
         "its folder " + folder + "/no does not exist"},
        {file + "/inside.cfg", FileKind::missing, "does not exist", "its folder " + file + " is not a folder"},
        {kPipe, FileKind::other, "is not a regular file (a device or a pipe), so it cannot be read to an end",
         "a device or a pipe stands there, not a file"},
        {kZero, FileKind::other, "is not a regular file (a device or a pipe), so it cannot be read to an end",
         "a device or a pipe stands there, not a file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(panel_host::file_status(c.path).kind, c.kind);
        EXPECT_EQ(panel_host::unreadable_file(c.path, "panel file", 1 << 20), c.unreadable);
        EXPECT_EQ(panel_host::unwritable_file(c.path), c.unwritable);
    }
    EXPECT_EQ(panel_host::file_status(file).size, 5u);
    EXPECT_EQ(panel_host::unreadable_file(file, "panel file", 4),
              "is 5 bytes, larger than the 0 MiB this reader takes");
    EXPECT_EQ(panel_host::not_a_folder(folder), "");
    EXPECT_EQ(panel_host::not_a_folder(file), "is not a folder");
    EXPECT_EQ(panel_host::not_a_folder(kPipe), "is not a folder");
    EXPECT_EQ(panel_host::not_a_folder(folder + "/missing"), "does not exist");
}

TEST(OutputFile, AFileIsWrittenWholeOrNotAtAll) {
    const std::string folder = fresh_folder("outputs");
    const std::string path = folder + "/out.txt";
    EXPECT_EQ(panel_host::write_file(path, "first\n"), "");
    EXPECT_EQ(contents(path), "first\n");
    EXPECT_EQ(panel_host::write_file(path, "second, longer\n"), "");
    EXPECT_EQ(contents(path), "second, longer\n");
    {
        // Written in parts, then given up: the old file stays.
        panel_host::OutputFile file(path);
        ASSERT_EQ(file.error(), "");
        EXPECT_TRUE(file.write("a third that never lands"));
    }
    EXPECT_EQ(contents(path), "second, longer\n");
    EXPECT_EQ(names_in(folder), std::vector<std::string>{"out.txt"}) << "no temporary is left";

    // A target that is no file refuses before anything is made.
    struct Case {
        std::string path;
        std::string error;
    };
    const std::vector<Case> refused = {
        {folder, folder + ": cannot be written (a folder stands there)"},
        {kPipe, kPipe + ": cannot be written (a device or a pipe stands there, not a file)"},
        {kZero, kZero + ": cannot be written (a device or a pipe stands there, not a file)"},
        {folder + "/no/out.txt",
         folder + "/no/out.txt: cannot be written (its folder " + folder + "/no does not exist)"},
    };
    for (const auto& c : refused) {
        panel_host::OutputFile file(c.path);
        EXPECT_EQ(file.error(), c.error);
        EXPECT_FALSE(file.write("x"));
        EXPECT_EQ(file.commit(), c.error);
    }
    EXPECT_EQ(names_in(folder), std::vector<std::string>{"out.txt"});
}

#if !defined(_WIN32)
// A disk that fills: a limit on the size of files this process writes stands
// in for it. The write that passes it fails, the run names the file, the
// old file stays and the temporary goes.
TEST(OutputFile, AWriteCutShortKeepsTheOldFile) {
    const std::string folder = fresh_folder("full");
    const std::string path = folder + "/out.txt";
    ASSERT_EQ(panel_host::write_file(path, "the old file\n"), "");
    std::string error;
    ASSERT_TRUE(test_support::with_file_size_limit(
        4096, [&] { error = panel_host::write_file(path, std::string(100000, 'x')); }));
    EXPECT_EQ(error.rfind(path + ": cannot be written (", 0), 0u) << error;
    EXPECT_EQ(contents(path), "the old file\n");
    EXPECT_EQ(names_in(folder), std::vector<std::string>{"out.txt"});
}
#endif

TEST(Printable, MessagesShowOutsideBytesAsEscapes) {
    EXPECT_EQ(panel_host::printable_message("C:\\gauges\\x.gau: fine"), "C:\\gauges\\x.gau: fine");
    const char text[] =
        "\xEF\xBB\xBF"
        "token\x1B[2J\n\0x";  // a byte-order mark, an escape, NUL
    EXPECT_EQ(panel_host::printable_message(std::string(text, sizeof text - 1)),
              "\\xEF\\xBB\\xBFtoken\\x1B[2J\\x0A\\x00x");
}

}  // namespace
