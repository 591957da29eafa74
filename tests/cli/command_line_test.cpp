// Command lines read by one rule: a size or a number is taken by every
// program and the page alike or refused by all of them; whatever a program
// refuses is one line naming the option, then its usage, on standard error,
// status 2, and nothing on standard output.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cli/host_options.h"
#include "cli/inspect_options.h"
#include "cli/install_options.h"
#include "cli/options.h"
#include "cli/serve_options.h"
#include "common/numbers.h"

namespace {

using Args = std::vector<std::string>;

// Checks the number readers directly, then the option reader through a small sample program, then
// the real programs' mains. A Program takes its arguments and two streams, so run can call it in
// this process and hand back its status and both texts as an Outcome. The refusal tests for the
// real programs are tables passed to expect_refused, which adds the program's name and checks that
// a usage follows. Options that are missing, repeated or in conflict are covered there as well as
// bad values.
struct Outcome {
    int status = 0;
    std::string out, err;
};

using Program = std::function<int(std::span<const std::string>, std::ostream&, std::ostream&)>;

// The streams are new for each call, so text from one command line cannot show up in the outcome
// of the next.
Outcome run(const Program& program, const Args& args) {
    std::ostringstream out, err;
    Outcome result;
    result.status = program(args, out, err);
    result.out = out.str();
    result.err = err.str();
    return result;
}

// Quotes each argument for failure messages, so that an empty one or one holding spaces can still
// be told apart.
std::string shown(const Args& args) {
    std::string text;
    for (const auto& arg : args) text += " '" + arg + "'";
    return text;
}

TEST(Numbers, WholeNumbersHaveOneForm) {
    // Within 0 to 65535.
    const std::vector<std::pair<std::string, long long>> taken = {{"0", 0}, {"65535", 65535}, {"007", 7}};
    for (const auto& [text, value] : taken) EXPECT_EQ(panel_host::whole_number(text, 0, 65535), value) << text;
    // 65536 is one past the upper bound, and the run of twenty nines is too large for 64 bits, so
    // it must be refused rather than wrapped into the range. Signs, spaces, hexadecimal, exponents
    // and fractions are no part of the form.
    const std::vector<std::string> refused = {"65536", "-1",  "+1", " 1", "1 ",  "0x10",
                                              "1e3",   "1.0", "",   "-",  "12a", "99999999999999999999"};
    for (const auto& text : refused) EXPECT_FALSE(panel_host::whole_number(text, 0, 65535)) << "'" << text << "'";
    // A minus sign is accepted when the range reaches below zero, so "-1" fails above because of
    // its bounds and not its sign. The lower bound itself is taken, and one below it is refused.
    EXPECT_EQ(panel_host::whole_number("-5", -5, 5), -5);
    EXPECT_FALSE(panel_host::whole_number("-6", -5, 5));
}

TEST(Numbers, SizesAreWidthxHeightWithALowerCaseX) {
    // At most 4096 a side.
    struct Taken {
        std::string text;
        int width, height;
    };
    // Both ends of the range are here, 1 and 4096. Leading zeros do not change the base:
    // "0640x0480" is 640 by 480, not octal.
    const std::vector<Taken> taken = {
        {"1024x768", 1024, 768}, {"1x1", 1, 1}, {"4096x4096", 4096, 4096}, {"0640x0480", 640, 480}};
    for (const auto& size : taken) {
        auto read = panel_host::pixel_size(size.text, 4096);
        // Stops the test when nothing was read, because the next lines dereference the result.
        ASSERT_TRUE(read) << size.text;
        EXPECT_EQ(read->width, size.width) << size.text;
        EXPECT_EQ(read->height, size.height) << size.text;
    }
    // Each side is tried alone at 4097 and at 0, so a check on only one of them would be noticed.
    // The rest break the form: a missing or third side, a space, a sign or another separator.
    const std::vector<std::string> refused = {"1024X768", "4097x1", "1x4097", "0x5",  "5x0",  "x5",
                                              "5x",       "5x5x5",  " 5x5",   "5x5 ", "5 x5", "+5x5",
                                              "5x+5",     "-5x5",   "",       "x",    "5",    "5*5"};
    for (const auto& text : refused) EXPECT_FALSE(panel_host::pixel_size(text, 4096)) << "'" << text << "'";
}

// A program of every kind of option the reader knows.
struct Sample {
    bool on = false;
    std::string name;
    // Starts outside the 1 to 10 that --count accepts, so an untouched count differs from any
    // accepted one.
    int count = 0;
    // Stays empty unless --screen is given, which no pair of default sizes would have to stand
    // for.
    std::optional<panel_host::PixelSize> screen;
    std::vector<std::string> items, files;
};

const char* const kSampleUsage =
    "usage: sample [--on] [--name TEXT] [--count N] [--screen WxH] [--item X ...] FILE ...\n";

// The returned program holds a reference to read, so the Sample must outlive it. takes_files is
// copied.
Program sample(Sample& read, bool takes_files = true) {
    return [&read, takes_files](std::span<const std::string> args, std::ostream& out, std::ostream& err) {
        // Built anew on each call, so what the reader remembers about options already given does
        // not carry over to another run.
        panel_host::CommandLine line("sample", kSampleUsage);
        line.flag("--on", read.on);
        line.text("--name", read.name);
        line.number("--count", 1, 10, read.count);
        line.size("--screen", read.screen);
        line.each("--item", [&](const std::string& item) { read.items.push_back(item); });
        // Without this handler a bare word has nowhere to go and is refused as an unexpected
        // argument.
        if (takes_files) line.arguments([&](const std::string& file) { read.files.push_back(file); });
        // A result means the command line has settled the matter, with 2 after a refusal or 0
        // after help, and the program must return it. No result means the options are filled in
        // and the work can begin.
        if (auto done = line.read(args, out, err)) return *done;
        return 0;
    };
}

TEST(CommandLine, RefusesWhatItCannotUseWithOneLineAndTheUsage) {
    struct Case {
        Args args;
        std::string why;
    };
    // Values just outside 1 to 10 show that the bounds are kept, and "5x" that trailing text is
    // not dropped. The newline and the escape character must come back as \x0A and \x1B, since
    // printed raw they would break the single line or act on a terminal.
    const std::vector<Case> cases = {
        {{"--count", "11"}, "--count '11': expected a whole number from 1 to 10"},
        {{"--count", "0"}, "--count '0': expected a whole number from 1 to 10"},
        {{"--count", "5x"}, "--count '5x': expected a whole number from 1 to 10"},
        {{"--count", "1\n2"}, "--count '1\\x0A2': expected a whole number from 1 to 10"},
        {{"--screen", "1024X768"},
         "--screen '1024X768': expected WIDTHxHEIGHT in pixels, such as 1024x768, each 1 to 4096"},
        {{"--screen", "4097x768"},
         "--screen '4097x768': expected WIDTHxHEIGHT in pixels, such as 1024x768, each 1 to 4096"},
        {{"--count"}, "--count needs a value"},
        {{"--on", "--name"}, "--name needs a value"},
        {{"--count", ""}, "--count needs a value, not an empty one"},
        {{"--name", ""}, "--name needs a value, not an empty one"},
        {{"--item", ""}, "--item needs a value, not an empty one"},
        {{"--bogus"}, "unknown option --bogus"},
        {{"-"}, "unknown option -"},
        {{"--on", "-x\x1b[2J"}, "unknown option -x\\x1B[2J"},
        {{"--name", "a", "--name", "b"}, "--name is given twice"},
        {{"--count", "1", "--count", "1"}, "--count is given twice"},
        {{""}, "an empty argument where a file was expected"},
        // The first fault is the one named.
        {{"--bogus", "--count", "11"}, "unknown option --bogus"},
    };
    for (const auto& c : cases) {
        // A fresh Sample for each case keeps values stored before one refusal out of the next.
        Sample read;
        Outcome result = run(sample(read), c.args);
        EXPECT_EQ(result.status, 2) << shown(c.args);
        // The whole text is compared, so a second message or a missing usage fails too.
        EXPECT_EQ(result.err, "sample: " + c.why + "\n" + kSampleUsage) << shown(c.args);
        EXPECT_EQ(result.out, "") << shown(c.args);
    }
    // The same reader with no file handler: --on is accepted and the bare word after it is the
    // fault.
    Sample read;
    Outcome result = run(sample(read, false), {"--on", "file"});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, std::string("sample: unexpected argument 'file'\n") + kSampleUsage);
}

TEST(CommandLine, TakesEachOptionAsWrittenAndHelpOnStandardOutput) {
    Sample read;
    // Files may stand before, between and after options. The flag --on may be repeated, unlike
    // --name or --count. The second --item takes the following "--on" as its value, so items ends
    // as "a" and "--on" and the flag is not involved.
    Outcome result = run(sample(read), {"first", "--on", "--item", "a", "--count", "10", "--on", "--screen", "4096x1",
                                        "--name", "-x", "--item", "--on", "second"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(read.on);
    EXPECT_EQ(read.name, "-x");  // a value is the next argument, whatever it looks like
    EXPECT_EQ(read.count, 10);
    // The two checks that follow dereference screen, so an empty one has to end the test here.
    ASSERT_TRUE(read.screen);
    EXPECT_EQ(read.screen->width, 4096);
    EXPECT_EQ(read.screen->height, 1);
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(read.items, (Args{"a", "--on"}));
    EXPECT_EQ(read.files, (Args{"first", "second"}));

    // Help is a success, so the usage goes to standard output with status 0, where a refusal puts
    // it on standard error with status 2. The second case asks for it after another option.
    for (const Args& args : {Args{"--help"}, Args{"--on", "-h"}}) {
        Sample asked;
        Outcome help = run(sample(asked), args);
        EXPECT_EQ(help.status, 0) << shown(args);
        EXPECT_EQ(help.out, kSampleUsage) << shown(args);
        EXPECT_EQ(help.err, "") << shown(args);
    }
}

// Each program's own main, as its command line runs it.
Program gauge_host() { return panel_host::gauge_host_main; }
// This main takes a folder as its second argument, so a lambda supplies the test work folder to
// give it the shape of a Program.
Program gauge_install() {
    return [](std::span<const std::string> args, std::ostream& out, std::ostream& err) {
        return panel_host::gauge_install_main(args, GAUGE_TEST_WORK_DIR, out, err);
    };
}
Program gauge_doctor() { return panel_host::gauge_doctor_main; }
Program gauge_inspect() { return panel_host::gauge_inspect_main; }

// The expected reason, without the program's name in front or the newline at the end;
// expect_refused adds both.
struct Refusal {
    Args args;
    std::string why;
};

// Each command line is refused with the one line "PROGRAM: why", then the
// program's usage, on standard error alone, status 2.
void expect_refused(const std::string& program, const Program& main, const std::vector<Refusal>& refusals) {
    for (const auto& refusal : refusals) {
        Outcome result = run(main, refusal.args);
        EXPECT_EQ(result.status, 2) << program << shown(refusal.args);
        EXPECT_EQ(result.out, "") << program << shown(refusal.args);
        const std::string line = program + ": " + refusal.why + "\n";
        // Only the beginning is compared, as the full usage texts of the real programs are not
        // repeated here.
        EXPECT_EQ(result.err.substr(0, line.size()), line) << program << shown(refusal.args);
        // The 7 is the length of "usage: ". It must start exactly where the first line ends, so a
        // second line of complaint in between fails the test.
        EXPECT_EQ(result.err.compare(line.size(), 7, "usage: "), 0) << program << shown(refusal.args) << "\n"
                                                                    << result.err;
    }
}

// A std::string, so that the tables can join it to literals with +.
const std::string kWork = GAUGE_TEST_WORK_DIR;
// Shared by the tables for gauge-host and its serve command, which must word a bad size the same
// way.
const std::string kSize = "expected WIDTHxHEIGHT in pixels, such as 1024x768, each 1 to 4096";

TEST(Programs, GaugeHostRefusesAnUnusableCommandLine) {
    // The update count has its own wording because it also takes 0x hexadecimal; 100001 is one
    // past its limit. A --screen side stops at 4096, though a panel file may ask for a window of
    // 8192. The later cases hold options that are valid alone but lack the ones they depend on,
    // such as --night without --render.
    expect_refused(
        "gauge-host", gauge_host(),
        {
            {{"--updates", "x", "--render", "x.png", "m"},
             "--updates 'x': bad number 'x' for an update count (expected an integer, decimal or 0x hexadecimal)"},
            {{"--updates", "100001"},
             "--updates '100001': number '100001' for an update count is out of range (0 to 100000)"},
            {{"--token", "61"}, "--token '61': expected NUMBER=VALUE, such as 61=120"},
            {{"--panel", "p.cfg", "--render", "x.png", "--screen", "1024X768"}, "--screen '1024X768': " + kSize},
            {{"--panel", "p.cfg", "--render", "x.png", "--screen", "8192x768"}, "--screen '8192x768': " + kSize},
            {{"--render", ""}, "--render needs a value, not an empty one"},
            {{"m", "--render"}, "--render needs a value"},
            {{"--wobble"}, "unknown option --wobble"},
            {{"--panel", "a", "--panel", "b"}, "--panel is given twice"},
            {{"--render", "x.png", ""}, "an empty argument where a file was expected"},
            {{"--modules", kWork + "/nowhere", "s.scn"}, "--modules " + kWork + "/nowhere: does not exist"},
            {{"--screen", "1024x768", "s.scn"},
             "--window and --screen draw a panel: they go with --panel and --render"},
            {{"--night", "s.scn"}, "--night, --overlay and --token go with --render"},
            {{}, "no scenario file given"},
        });
}

TEST(Programs, ServeRefusesAnUnusableCommandLine) {
    // Every case is refused before anything is served: a command line taken
    // by mistake stops at a folder or a panel that is not there, and never
    // starts a server that would wait for ever.
    auto serve = [](const Args& args) {
        // Leaves out --panel and --modules, so a case can give its own without being refused for
        // giving an option twice.
        Args all = {"serve", "--sounds", kWork + "/no_sounds"};
        all.insert(all.end(), args.begin(), args.end());
        return all;
    };
    // With folders that are there, for the cases refused after them.
    auto served = [](const Args& args) {
        // Already gives --modules, --sounds and --panel, so the cases built on it must not repeat
        // them. The folders exist, which lets the checks on --feed, --map and --send be reached.
        Args all = {"serve", "--modules", kWork, "--sounds", kWork, "--panel", kWork + "/no_such_panel.cfg"};
        all.insert(all.end(), args.begin(), args.end());
        return all;
    };
    // The main is gauge-host's, chosen by the first argument "serve", but messages carry the
    // longer name. Ports run from 0 to 65535, so "--port 0" twice is refused for the repetition
    // and not for its value. --feed and --map are each refused without the other.
    expect_refused("gauge-host serve", gauge_host(),
                   {
                       {serve({"--port", "65536"}), "--port '65536': expected a whole number from 0 to 65535"},
                       {serve({"--port", "80x"}), "--port '80x': expected a whole number from 0 to 65535"},
                       {serve({"--rate", "0"}), "--rate '0': expected a whole number from 1 to 60"},
                       {serve({"--rate", "61"}), "--rate '61': expected a whole number from 1 to 60"},
                       {serve({"--screen", "1024X768"}), "--screen '1024X768': " + kSize},
                       {serve({"--screen", "4097x768"}), "--screen '4097x768': " + kSize},
                       {serve({"--panel", ""}), "--panel needs a value, not an empty one"},
                       {serve({"--listen", "localhost"}), "--listen 'localhost': not an IP address"},
                       {serve({"--map"}), "--map needs a value"},
                       {serve({"--port", "0", "--port", "0"}), "--port is given twice"},
                       {serve({"--wobble"}), "unknown option --wobble"},
                       {serve({"panel.cfg"}), "unexpected argument 'panel.cfg'"},
                       {serve({"--modules", kWork + "/nowhere"}), "--modules " + kWork + "/nowhere: does not exist"},
                       {served({"--feed", "udp:0"}), "--feed needs --map"},
                       {served({"--map", "m.cfg"}), "--map goes with --feed"},
                       {served({"--send", "udp:127.0.0.1:9"}), "--send goes with --feed"},
                   });
}

TEST(Programs, InstallAndDoctorRefuseAnUnusableCommandLine) {
    // Both programs must ask for the aircraft in the same words.
    const std::string needs_aircraft = "--aircraft NAME|DIR is needed: the aircraft's title or folder";
    // "a" and "b" need not exist, since these faults are found in the command line itself. A
    // repeated --sim is named before the missing aircraft is.
    expect_refused("gauge-install", gauge_install(),
                   {
                       {{"--aircraft", "Trainer"}, "--sim DIR is needed: the simulator's folder"},
                       {{"--sim", kWork}, needs_aircraft},
                       {{"--sim", ""}, "--sim needs a value, not an empty one"},
                       {{"--sim", "a", "--sim", "b"}, "--sim is given twice"},
                       {{"--sim", "a", "--aircraft", "b", "--run"}, "unknown option --run"},
                       {{"--sim", "a", "--aircraft", "b", "extra"}, "unexpected argument 'extra'"},
                   });
    // The second case lacks --aircraft as well, yet the unknown option is what gets named:
    // required options are looked for after the arguments have been read.
    expect_refused("gauge-doctor", gauge_doctor(),
                   {
                       {{"--sim", "a", "--aircraft", "b", "--render"}, "--render needs a value"},
                       {{"--sim", "a", "--undo"}, "unknown option --undo"},
                       {{"--sim", "a"}, needs_aircraft},
                   });
}

TEST(Programs, InspectRefusesAnUnusableCommandLine) {
    // In the second case "m" is taken as the manifest, which leaves no folder after it.
    expect_refused("gauge-inspect", gauge_inspect(),
                   {
                       {{}, "no module given"},
                       {{"--check", "m"}, "--check MANIFEST takes one folder of modules after it"},
                       {{"--check", ""}, "--check needs a value, not an empty one"},
                       {{"--wobble", "a.gau"}, "unknown option --wobble"},
                   });
}

TEST(Programs, PrintTheirUsageOnStandardOutputWhenAsked) {
    struct Case {
        Program main;
        Args args;
        std::string usage;  // how the usage begins
    };
    // The serve command must answer with its own usage, not with that of gauge-host as a whole.
    const std::vector<Case> cases = {
        {gauge_host(), {"--help"}, "usage: gauge-host "},
        {gauge_host(), {"serve", "-h"}, "usage: gauge-host serve "},
        {gauge_install(), {"--help"}, "usage: gauge-install "},
        {gauge_doctor(), {"--help"}, "usage: gauge-doctor "},
        {gauge_inspect(), {"--help"}, "usage: gauge-inspect "},
    };
    for (const auto& c : cases) {
        Outcome result = run(c.main, c.args);
        EXPECT_EQ(result.status, 0) << shown(c.args);
        // Searching backwards from position 0 can match only at the start, so this tests that the
        // output begins with the usage.
        EXPECT_EQ(result.out.rfind(c.usage, 0), 0u) << shown(c.args) << "\n" << result.out;
        EXPECT_EQ(result.err, "") << shown(c.args);
    }
}

// The version is the one the VERSION file keeps, whatever else is given.
TEST(Programs, PrintTheVersionOfTheVersionFile) {
    std::ifstream file(GAUGE_VERSION_FILE);
    std::string version;
    // getline drops the line's newline, and the comparison below adds exactly one back. An
    // unreadable file stops the test here.
    ASSERT_TRUE(std::getline(file, version)) << GAUGE_VERSION_FILE;
    // With an empty version the expected text would hold nothing but the program's name.
    ASSERT_FALSE(version.empty());
    struct Case {
        Program main;
        Args args;
        std::string program;
    };
    // The serve case has a usable port, yet it must print and return instead of starting a server.
    // --version counts both before and after other options.
    const std::vector<Case> cases = {
        {gauge_host(), {"--version"}, "gauge-host"},
        {gauge_host(), {"serve", "--port", "1", "--version"}, "gauge-host serve"},
        {gauge_install(), {"--version", "--undo"}, "gauge-install"},
        {gauge_doctor(), {"--version"}, "gauge-doctor"},
        {gauge_inspect(), {"--version"}, "gauge-inspect"},
    };
    for (const auto& c : cases) {
        Outcome result = run(c.main, c.args);
        EXPECT_EQ(result.status, 0) << shown(c.args);
        // The whole output is compared, so a usage or any other extra line would fail.
        EXPECT_EQ(result.out, c.program + " " + version + "\n") << shown(c.args);
        EXPECT_EQ(result.err, "") << shown(c.args);
    }
}

}  // namespace
