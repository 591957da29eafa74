// The inspector's command line meets bad input with one error line naming
// the file (and line) and what is wrong, exit status 2, and no result.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/inspect_options.h"
#include "common/printable.h"
#include "load/module_loader.h"
#include "load/pe_image.h"

namespace {

// The result of one call: the exit status and the text of both streams, kept apart so that a test
// can require one of them to be empty.
struct Run {
    int status = 0;
    std::string out, err;
};

// Runs the inspector's entry point inside the test process. The arguments begin with the first
// real one, with no program name before it.
Run inspect(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    Run run;
    run.status = panel_host::gauge_inspect_main(args, out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
}

// Replaces a file of that name in the work folder and returns its path. Binary mode keeps line
// ends as written on each platform. The stream is a temporary that closes at the end of its
// statement, so the text is written out before a caller resizes or reads the file.
std::string write_file(const std::string& name, const std::string& text) {
    std::string path = std::string(GAUGE_TEST_WORK_DIR) + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// A well-formed line: five bars separate six fields, namely the module name, description, file
// version, imports, bitmaps and a last one that is empty here. It ends in its own newline, which
// the line number expected for malformed manifests depends on.
const char* kLine = "probe_sound|Flight Simulator 2000/2002 Gauge|1.0.0|FSSound.dll(#1 #7 #11 #14)|0x1000:40x40:8|\n";

TEST(Inspector, UnreadableInputIsOneLineAndStatusTwo) {
    const std::string dir = GAUGE_TEST_WORK_DIR;
    // A good manifest, so that the last case below, which passes it as the folder too, fails on
    // the folder and not on its text.
    const std::string manifest = write_file("sound.manifest", kLine);
    // Files larger than any module or manifest, without their bytes (sparse).
    const std::string large_module = write_file("large.gau", "MZ");
    // One byte over the limit: 256 << 20 is 268435456, and 1 more gives the 268435457 in the
    // message.
    std::filesystem::resize_file(large_module, (256u << 20) + 1);
    const std::string large_manifest = write_file("large.manifest", kLine);
    // 16 << 20 is 16777216, so this too is one byte over. The file still begins with a good line,
    // which leaves its size as the reason for the refusal.
    std::filesystem::resize_file(large_manifest, (16u << 20) + 1);
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // The wording depends on the role a path plays: the work folder is not a module file when
    // given alone, and not a manifest when it follows --check.
    const std::vector<Case> cases = {
        {{large_module}, large_module + ": is 268435457 bytes, larger than the 256 MiB this reader takes"},
        {{"--check", large_manifest, dir},
         large_manifest + ": is 16777217 bytes, larger than the 16 MiB this reader takes"},
#if !defined(_WIN32)
        // A device is read without end: refused before it is read.
        {{"/dev/zero"}, "/dev/zero: is not a regular file (a device or a pipe), so it cannot be read to an end"},
        {{"--check", "/dev/zero", dir},
         "/dev/zero: is not a regular file (a device or a pipe), so it cannot be read to an end"},
#endif
        {{dir}, dir + ": is a folder, not a module file"},
        {{dir + "/missing.gau"}, dir + "/missing.gau: does not exist"},
        {{"--check", dir, dir}, dir + ": is a folder, not a manifest"},
        {{"--check", dir + "/missing.manifest", dir}, dir + "/missing.manifest: does not exist"},
        {{"--check", manifest, manifest}, manifest + ": is not a folder of modules"},
    };
    for (const auto& c : cases) {
        auto run = inspect(c.args);
        EXPECT_EQ(run.status, 2) << c.message;
        // The whole text is compared, so a second error line or a missing final newline fails the
        // case.
        EXPECT_EQ(run.err, "gauge-inspect: " + c.message + "\n");
        EXPECT_EQ(run.out, "");
    }
}

// Each line names the manifest, the line and the field at fault; no module
// is reported on, not even those on the lines before it.
TEST(Inspector, MalformedManifestLinesAreNamed) {
    const std::string dir = GAUGE_TEST_WORK_DIR;
    struct Case {
        const char* line;
        const char* message;
    };
    // Several rows sit just past a rule. 65536 is one above the largest version number, and
    // 99999999999999999999 is more than 64 bits hold, so a wrapped value would be wrong. Two dots
    // leave an empty number, two spaces an empty entry, two commas an empty import. fssound.DLL
    // repeats FSSound.dll because library names compare without regard to case. The line with
    // three bars has four fields, the last one empty. The escape byte in a version is reported as
    // readable text rather than sent on to the terminal.
    const Case cases[] = {
        {"probe_sound|d|1.x.0||0x1000:40x40:8|",
         "file version \"1.x.0\" is not one to four numbers from 0 to 65535 separated by dots"},
        {"probe_sound|d|1.99999999999999999999||0x1000:40x40:8|",
         "file version \"1.99999999999999999999\" is not one to four numbers from 0 to 65535 separated by dots"},
        {"probe_sound|d|1.65536||0x1000:40x40:8|",
         "file version \"1.65536\" is not one to four numbers from 0 to 65535 separated by dots"},
        {"probe_sound|d|1.0.0.0.0||0x1000:40x40:8|",
         "file version \"1.0.0.0.0\" is not one to four numbers from 0 to 65535 separated by dots"},
        {"probe_sound|d|1..0||0x1000:40x40:8|",
         "file version \"1..0\" is not one to four numbers from 0 to 65535 separated by dots"},
        {"probe_sound|d|1.0||0x10z0:40x40:8|",
         "bitmap \"0x10z0:40x40:8\" is not of the form 0x<hex id>:<width>x<height>:<depth>"},
        {"probe_sound|d|1.0||0x1000:40x40:8,0x1001:4-0x40:8|",
         "bitmap \"0x1001:4-0x40:8\" is not of the form 0x<hex id>:<width>x<height>:<depth>"},
        {"probe_sound|d|1.0|FSSound.dll|0x1000:40x40:8|",
         "import \"FSSound.dll\" is not of the form <library>.dll(<entry> ...), entries apart by spaces"},
        {"probe_sound|d|1.0|FSSound(#1)|0x1000:40x40:8|",
         "import \"FSSound(#1)\" is not of the form <library>.dll(<entry> ...), entries apart by spaces"},
        {"probe_sound|d|1.0|FSSound.dll()|0x1000:40x40:8|",
         "import \"FSSound.dll()\" is not of the form <library>.dll(<entry> ...), entries apart by spaces"},
        {"probe_sound|d|1.0|FSSound.dll(#1  #7)|0x1000:40x40:8|",
         "import \"FSSound.dll(#1  #7)\" is not of the form <library>.dll(<entry> ...), entries apart by spaces"},
        {"probe_sound|d|1.0|FSSound.dll(#1),,KERNEL32.dll(ReadFile)|0x1000:40x40:8|",
         "import \"\" is not of the form <library>.dll(<entry> ...), entries apart by spaces"},
        {"probe_sound|d|1.0|FSSound.dll(#1),fssound.DLL(#7)|0x1000:40x40:8|",
         "library \"fssound.DLL\" is imported twice"},
        {"probe_sound|d|1.\x1b[2J0||0x1000:40x40:8|",
         "file version \"1.\\x1B[2J0\" is not one to four numbers from 0 to 65535 separated by dots"},
        {"probe_sound|d|1.0|", "expected 6 fields, found 4"},
        {"../probe_sound|d|1.0||0x1000:40x40:8|", "module name \"../probe_sound\" is not a file name"},
    };
    for (const auto& c : cases) {
        auto manifest = write_file("bad.manifest", std::string(kLine) + "\n" + c.line + "\n");
        auto run = inspect({"--check", manifest, dir});
        EXPECT_EQ(run.status, 2) << c.line;
        EXPECT_EQ(run.err, "gauge-inspect: " + manifest + ":3: " + c.message + "\n");
        // Holds only if the whole manifest is read before the first report is written.
        EXPECT_EQ(run.out, "");
    }
}

// A manifest written with CR LF reads as the same lines: the last field
// would otherwise read "\r" and mark every module a fixture.
TEST(Inspector, ManifestLinesMayEndInCrLf) {
    auto manifest = write_file("crlf.manifest", "probe_sound|d|1.0.0||0x1000:40x40:8|\r\n");
    auto run = inspect({"--check", manifest, GAUGE_TEST_WORK_DIR});
    // Status 1 rather than 2: the manifest could be read, and the problem lies with a module it
    // lists.
    EXPECT_EQ(run.status, 1);
    // Relies on the work folder holding no probe_sound.gau. The path is made of the folder, the
    // name in the manifest and the ending .gau.
    EXPECT_NE(run.out.find("FAIL " + std::string(GAUGE_TEST_WORK_DIR) + "/probe_sound.gau: does not exist\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("1 modules checked, 1 with problems"), std::string::npos) << run.out;
}

TEST(Inspector, ModuleTextIsEscaped) {
    EXPECT_EQ(panel_host::printable("probe"), "probe");
    // The length is given because the text holds a zero byte, at which a string built from the
    // pointer alone would end. The seven bytes are a, LF, b, CR, c, NUL and d.
    EXPECT_EQ(panel_host::printable(std::string("a\nb\rc\0d", 7)), "a\\x0Ab\\x0Dc\\x00d");
    // 0x7F and 0xFF are escaped like the control codes below 0x20, while the printable characters
    // between them stay as they are.
    EXPECT_EQ(panel_host::printable("\x1b[1m\x7f\xff"), "\\x1B[1m\\x7F\\xFF");
    EXPECT_EQ(panel_host::printable("a\\x0A"), "a\\\\x0A");  // a backslash cannot pass for an escape
}

// The system's message texts become one line, with each insert naming the
// file rather than standing as "%1".
TEST(Inspector, SystemMessagesReadWithoutInserts) {
    struct Case {
        const char* message;
        const char* line;
    };
    // Both %1 and %2 become the file name, and the format between exclamation marks goes with the
    // insert. %n and the spaces after it fold into one space, %% gives a single percent sign, and
    // %0 cuts off the rest. The closing full stop and line end are dropped, but a stop inside the
    // text stays, as after "damaged".
    const Case cases[] = {
        {"Bad EXE format for %1.\r\n", "Bad EXE format for cut.gau"},
        {"%1 is not a valid Win32 application.\r\n", "cut.gau is not a valid Win32 application"},
        {"The image %1!s! is damaged.%n  Try %2.\r\n", "The image cut.gau is damaged. Try cut.gau"},
        {"100%% sure%0 never shown", "100% sure"},
        {"The specified module could not be found.\r\n", "The specified module could not be found"},
    };
    for (const auto& c : cases) EXPECT_EQ(panel_host::system_message_line(c.message, "cut.gau"), c.line);
}

}  // namespace
