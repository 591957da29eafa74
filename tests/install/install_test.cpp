// gauge-install and gauge-doctor on a simulator folder laid out as pilots
// have one: Gauges with someone else's module, a Sound folder in its own
// letter case, the simulator's sound library, an aircraft with two panels
// (panel= picks one) and an aircraft whose panel only stands for the first
// one's. Install then doctor finds nothing; undo leaves every byte as it
// was; each breakage is found and named; bad input is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>

#include "cli/install_options.h"
#include "install/doctor.h"
#include "install/installer.h"
#include "install/module_record.h"
#include "install/panel_merge.h"
#include "install/sim_folder.h"
#include "layout/panel_file.h"
#include "render/png_file.h"
#include "tool_runs.h"
#include "work_folder.h"

#if defined(_WIN32)
#include <process.h>
#else
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif

namespace {

namespace fs = std::filesystem;
using test_support::contents;
using test_support::doctor;
using test_support::install;
using test_support::slashed;
using test_support::snapshot;
using test_support::ToolRun;
using test_support::write;

// What differs from one snapshot to the next, a line each; empty when
// nothing does.
std::string changes(const std::map<std::string, std::string>& before, const std::map<std::string, std::string>& after) {
    std::string said;
    for (const auto& [path, bytes] : before) {
        auto now = after.find(path);
        if (now == after.end())
            said += "removed " + path + "\n";
        else if (now->second != bytes)
            said += "changed " + path + "\n";
    }
    for (const auto& [path, bytes] : after)
        if (before.count(path) == 0) said += "added " + path + "\n";
    return said;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << "the fixture has no '" << from << "'";
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The simulator's folder, made afresh.
struct Simulator {
    std::string root;
    std::string kesk;   // Aircraft/Kesk
    std::string other;  // Aircraft/Other

    explicit Simulator(const std::string& name) {
        if (!fs::exists(std::string(GAUGE_DIST) + "/Gauges/Kesk_Ravik_spd_100.gau"))
            ADD_FAILURE() << GAUGE_DIST << " holds no modules: build the win32 tree too (scripts/build.sh)";
        root = test_support::fresh_folder(name);
        kesk = root + "/Aircraft/Kesk";
        other = root + "/Aircraft/Other";
        // Someone else's gauge set, the three gauges of it the club panel
        // lists.
        if (!fs::exists(OTHER_MAKER_SET)) ADD_FAILURE() << OTHER_MAKER_SET << " is missing: build the win32 tree too";
        fs::create_directories(root + "/Gauges");
        fs::copy_file(OTHER_MAKER_SET, root + "/Gauges/Trainer.gau");
        write(root + "/Sound/engine.wav", "RIFF....WAVE");
        // Natively the doctor only looks for the library; under Wine --run
        // loads the switches against it.
        if (std::string(FSSOUND_DLL).empty())
            write(root + "/FSSound.dll", "the simulator's sound library");
        else
            fs::copy_file(FSSOUND_DLL, root + "/FSSound.dll");
        write(kesk + "/aircraft.cfg",
              "[fltsim.0]\r\ntitle=Kesk Ravik Trainer\r\nsim=kesk\r\npanel=\r\n\r\n"
              "[fltsim.1]\r\ntitle=Kesk Ravik Trainer (club)\r\nsim=kesk\r\npanel=club\r\n");
        fs::create_directories(kesk + "/panel");
        fs::create_directories(kesk + "/panel.club");
        for (const auto& entry : fs::directory_iterator(std::string(PANEL_CORPUS) + "/classic"))
            fs::copy_file(entry.path(), kesk + "/panel/" + entry.path().filename().string());
        for (const auto& entry : fs::directory_iterator(std::string(PANEL_CORPUS) + "/merged"))
            fs::copy_file(entry.path(), kesk + "/panel.club/" + entry.path().filename().string());
        write(other + "/aircraft.cfg", "[fltsim.0]\ntitle=Other Trainer\npanel=\n");
        write(other + "/panel/panel.cfg",
              "// flies with the Kesk Ravik trainer's panel\n[fltsim]\nalias=Kesk\\panel\n");
    }

    std::string panel() const { return kesk + "/panel/panel.cfg"; }
    std::string club_panel() const { return kesk + "/panel.club/panel.cfg"; }
};

TEST(Install, ThenTheDoctorFindsNothingForEitherAircraft) {
    Simulator sim("clean");
    ToolRun installed = install({"--sim", sim.root, "--aircraft", "Kesk Ravik Trainer"});
    ASSERT_EQ(installed.status, 0) << installed.err;
    EXPECT_NE(installed.out.find("add Gauges/Kesk_Ravik_spd_100.gau"), std::string::npos) << installed.out;
    // The folder the simulator has, in its own letter case.
    EXPECT_NE(installed.out.find("add Sound/Kesk_Ravik_sw1.wav"), std::string::npos) << installed.out;
    EXPECT_TRUE(fs::exists(sim.kesk + "/panel/Kesk_Ravik_panel.bmp"));
    for (const std::string& aircraft :
         std::vector<std::string>{"Kesk Ravik Trainer", "Other Trainer", sim.kesk, "other"}) {
        ToolRun checked = doctor({"--sim", sim.root, "--aircraft", aircraft});
        EXPECT_EQ(checked.status, 0) << aircraft << "\n" << checked.out << checked.err;
        EXPECT_NE(checked.out.find("no findings"), std::string::npos) << checked.out;
        EXPECT_NE(checked.out.find("panel: Aircraft/Kesk/panel/panel.cfg"), std::string::npos) << checked.out;
    }
    ToolRun alias = doctor({"--sim", sim.root, "--aircraft", "Other Trainer"});
    EXPECT_NE(alias.out.find("Aircraft/Other/panel/panel.cfg is an alias of Aircraft/Kesk/panel"), std::string::npos)
        << alias.out;
    // Again: nothing more to do, nothing changed.
    auto before = snapshot(sim.root);
    ToolRun again = install({"--sim", sim.root, "--aircraft", "Kesk Ravik Trainer"});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.out.find("nothing to do"), std::string::npos) << again.out;
    EXPECT_EQ(changes(before, snapshot(sim.root)), "");
}

TEST(Install, MergesAPopUpWithNewLinesOnlyInTheFilesOwnLineEnds) {
    Simulator sim("merge");
    const std::string before = contents(sim.club_panel());
    ToolRun installed = install({"--sim", sim.root, "--aircraft", "kesk ravik trainer (club)"});
    ASSERT_EQ(installed.status, 0) << installed.err;
    const std::string after = contents(sim.club_panel());
    // Every line of the file is there as it was, in order; each added line
    // ends as the file's lines do.
    std::istringstream old_lines(before), new_lines(after);
    std::string old_line, new_line, added;
    bool more = static_cast<bool>(std::getline(old_lines, old_line));
    while (std::getline(new_lines, new_line)) {
        if (more && new_line == old_line) {
            more = static_cast<bool>(std::getline(old_lines, old_line));
            continue;
        }
        EXPECT_TRUE(!new_line.empty() && new_line.back() == '\r') << "added line without CR LF: " << new_line;
        added += new_line + "\n";
    }
    EXPECT_FALSE(more) << "a line of the old file is missing or changed: " << old_line;
    EXPECT_EQ(after.rfind("\xEF\xBB\xBF", 0), 0u) << "the byte-order mark is kept";

    // The window as the reader reads it: the next number, a title, an ident
    // of its own (the panel's two windows share MAIN_PANEL), hidden; the
    // modules the panel lists already are not listed again, and the fuel
    // switch comes before the selector.
    panel_host::PanelRead read = panel_host::read_panel(sim.club_panel());
    ASSERT_TRUE(read.ok()) << read.error;
    const auto& windows = read.layout.windows;
    ASSERT_EQ(windows.size(), 3u);
    const panel_host::PanelWindow& ours = windows[2];
    EXPECT_EQ(ours.section, "Window02");
    EXPECT_EQ(ours.title, "Kesk Ravik");
    EXPECT_EQ(ours.ident, "KESK_RAVIK");
    EXPECT_FALSE(ours.visible);
    EXPECT_EQ(ours.width, 1024);
    std::vector<std::string> modules;
    for (const auto& gauge : ours.gauges) modules.push_back(gauge.module);
    for (const std::string listed : {"Kesk_Ravik_alt_100", "Kesk_Ravik_rpm_100", "Kesk_Ravik_fuelanl_100"})
        EXPECT_EQ(std::count(modules.begin(), modules.end(), listed), 0) << listed;
    // The clock stands after the panel's gap, where the simulator reads no
    // line: it is not on the panel, so the pop-up carries it.
    EXPECT_EQ(std::count(modules.begin(), modules.end(), "Kesk_Ravik_clk_100"), 1);
    auto fuel_switch = std::find(modules.begin(), modules.end(), "Kesk_Ravik_fs_100");
    auto selector = std::find(modules.begin(), modules.end(), "Kesk_Ravik_ts_100");
    ASSERT_NE(fuel_switch, modules.end());
    EXPECT_LT(fuel_switch, selector);
    EXPECT_EQ(modules.size(), 17u - 4u);  // the panel lists four of ours before its gap
    EXPECT_NE(added.find("Window02=Kesk Ravik\r\n"), std::string::npos) << added;
}

// Our panel as a small pop-up of 200 x 100 holding the gauges given.
panel_host::OurLayout small_layout(std::vector<panel_host::OurGauge> gauges) {
    panel_host::OurLayout ours;
    ours.title = "Kesk Ravik";
    ours.ident = "KESK_RAVIK";
    ours.picture = "Kesk_Ravik_panel.bmp";
    ours.width = 200;
    ours.height = 100;
    ours.gauges = std::move(gauges);
    return ours;
}

TEST(Install, AFileCutAfterItsLastCarriageReturnGetsTheLineFeedThatEndsIt) {
    // Found by fuzz_panel_merge: the merge gave the last line a whole CR LF
    // more, and the line read as another.
    const std::string text = "[Window00]\r\nsize_mm=100,100\r\ngauge00=Other!clock, 0, 0, 10\r";
    panel_host::PanelRead read = panel_host::parse_panel(text, "cut.cfg");
    ASSERT_TRUE(read.ok()) << read.error;
    panel_host::OurLayout ours = small_layout({{"Kesk_Ravik_clk_100", "clock", 10, 10, 50, 50}});
    auto merge = panel_host::merge_panel(text, read.layout, ours, false, [](const std::string&, const std::string&) {
        return std::optional<std::pair<int, int>>{{50, 50}};
    });
    ASSERT_TRUE(merge.ok()) << merge.error;
    EXPECT_EQ(merge.text.substr(0, text.size() + 1), text + "\n");
    EXPECT_EQ(merge.text.find("\r\r"), std::string::npos);
    panel_host::PanelRead again = panel_host::parse_panel(merge.text, "cut.cfg");
    ASSERT_TRUE(again.ok()) << again.error;
    ASSERT_EQ(again.layout.windows.size(), 2u);
    EXPECT_EQ(again.layout.windows[0].gauges.size(), 1u);
}

// The numbers of what the merge adds, read back as the simulator reads
// them: the reader takes gauge lines in sequence from gauge00 and two-digit
// numbers only, so every added line must be read.
TEST(Install, NumbersWhatItAddsAsTheSimulatorReadsIt) {
    panel_host::OurLayout ours =
        small_layout({{"Kesk_Ravik_clk_100", "clock", 10, 10, 50, 50}, {"Kesk_Ravik_rpm_100", "rpm", 70, 10, 50, 50}});
    struct Numbering {
        std::string name;
        std::string panel;
        bool main;
        std::string first;  // the pop-up's section, or the first gauge line added to [Window00]
    };
    const std::vector<Numbering> numberings = {
        {"a pop-up after Window98",
         "[Window Titles]\nWindow00=Main\nWindow98=Radio\n[Window00]\nsize_mm=400,200\n[Window98]\nsize_mm=50,50\n",
         false, "Window99"},
        {"a pop-up after a title with no section",
         "[Window Titles]\nWindow00=Main\nWindow05=Radio\n[Window00]\nsize_mm=400,200\n", false, "Window06"},
        {"the main window after gauge02",
         "[Window00]\nsize_mm=400,200\ngauge00=Other!clock, 0, 0, 50\ngauge01=Other!clock, 60, 0, 50\n"
         "gauge02=Other!clock, 120, 0, 50\n",
         true, "gauge03"},
        {"the main window where gauge001 is no gauge01",
         "[Window00]\nsize_mm=400,200\ngauge00=Other!clock, 0, 0, 50\ngauge001=Other!clock, 60, 0, 50\n", true,
         "gauge01"},
    };
    for (const auto& numbering : numberings) {
        panel_host::PanelRead read = panel_host::parse_panel(numbering.panel, "numbered.cfg");
        ASSERT_TRUE(read.ok()) << numbering.name << ": " << read.error;
        auto merge = panel_host::merge_panel(numbering.panel, read.layout, ours, numbering.main,
                                             [](const std::string&, const std::string&) {
                                                 return std::optional<std::pair<int, int>>{{50, 50}};
                                             });
        ASSERT_TRUE(merge.ok()) << numbering.name << ": " << merge.error;
        panel_host::PanelRead again = panel_host::parse_panel(merge.text, "numbered.cfg");
        ASSERT_TRUE(again.ok()) << numbering.name << ": " << again.error;
        if (numbering.main) {
            EXPECT_NE(merge.text.find("\n" + numbering.first + "=Kesk_Ravik_clk_100!clock,"), std::string::npos)
                << numbering.name << "\n"
                << merge.text;
            EXPECT_EQ(again.layout.windows.front().gauges.size(), read.layout.windows.front().gauges.size() + 2)
                << numbering.name << ": an added line the simulator does not read\n"
                << merge.text;
            continue;
        }
        ASSERT_EQ(again.layout.windows.size(), read.layout.windows.size() + 1) << numbering.name;
        const auto& added = again.layout.windows.back();
        EXPECT_EQ(added.section, numbering.first) << numbering.name;
        EXPECT_EQ(added.title, "Kesk Ravik") << numbering.name;
        EXPECT_EQ(added.gauges.size(), 2u) << numbering.name;
    }
}

TEST(Install, UndoPutsBackEveryByteAndRemovesWhatWasAdded) {
    Simulator sim("undo");
    // A module of ours already there in another letter case and older: it
    // is replaced under its own name, and put back.
    write(sim.root + "/Gauges/kesk_ravik_rpm_100.GAU", "an older tachometer");
    const auto before = snapshot(sim.root);
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--aircraft", "Kesk Ravik Trainer"},
                                                 std::vector<std::string>{"--aircraft", "Other Trainer", "--main"},
                                                 std::vector<std::string>{"--aircraft", "Kesk Ravik Trainer (club)"}}) {
        std::vector<std::string> command = {"--sim", sim.root};
        command.insert(command.end(), args.begin(), args.end());
        ToolRun installed = install(command);
        ASSERT_EQ(installed.status, 0) << installed.err;
        EXPECT_NE(installed.out.find("replace Gauges/kesk_ravik_rpm_100.GAU"), std::string::npos) << installed.out;
        EXPECT_NE(changes(before, snapshot(sim.root)), "");
        ToolRun undone = install({"--sim", sim.root, "--undo"});
        ASSERT_EQ(undone.status, 0) << undone.err;
        EXPECT_NE(undone.out.find("put back Gauges/kesk_ravik_rpm_100.GAU"), std::string::npos) << undone.out;
        EXPECT_EQ(changes(before, snapshot(sim.root)), "") << args[1];
    }
    ToolRun nothing = install({"--sim", sim.root, "--undo"});
    EXPECT_EQ(nothing.status, 0);
    EXPECT_NE(nothing.out.find("nothing to undo"), std::string::npos) << nothing.out;
}

TEST(Install, UndoLeavesAFileChangedSinceTheInstallAlone) {
    // What the pilot changes after the install, and whether undo names a
    // copy of the file as it was before (a file the install added had
    // none).
    struct Edit {
        std::string name;
        std::string file;  // below the simulator's folder
        std::function<std::string(const std::string&)> edit;
        bool kept_copy;
    };
    const std::vector<Edit> edits = {
        {"a gauge moved on the panel", "Aircraft/Kesk/panel/panel.cfg",
         [](const std::string& bytes) { return replaced(bytes, "50, 80, 150", "52, 80, 150"); }, true},
        {"an added module replaced by the pilot's own", "Gauges/Kesk_Ravik_spd_100.gau",
         [](const std::string&) { return std::string("the pilot's own airspeed indicator"); }, false},
    };
    for (const auto& edit : edits) {
        Simulator sim("undo_after_edit");
        const std::string path = sim.root + "/" + edit.file;
        const std::string before = fs::exists(path) ? contents(path) : "";
        ASSERT_EQ(install({"--sim", sim.root, "--aircraft", "Kesk Ravik Trainer"}).status, 0);
        write(path, edit.edit(contents(path)));
        const auto edited = snapshot(sim.root);
        ToolRun undone = install({"--sim", sim.root, "--undo"});
        EXPECT_EQ(undone.status, 2) << edit.name;
        EXPECT_NE(
            undone.err.find(edit.file + ": was changed after gauge-install wrote it, and undo would lose that change; "
                                        "nothing was put back"),
            std::string::npos)
            << edit.name << ": " << undone.err;
        EXPECT_EQ(changes(edited, snapshot(sim.root)), "") << edit.name;
        const auto named = undone.err.find("(the file as it was before the install is ");
        EXPECT_EQ(named != std::string::npos, edit.kept_copy) << edit.name << ": " << undone.err;
        if (named == std::string::npos) continue;
        // What it names is the file as it was.
        auto kept = undone.err.substr(undone.err.rfind("is ") + 3);
        kept = kept.substr(0, kept.find(')'));
        EXPECT_EQ(contents(kept), before) << kept;
    }
}

// A simulator without Gauges and SOUND folders: the install makes them,
// and undo removes them once their files are gone.
TEST(Install, UndoRemovesTheFoldersTheInstallMade) {
    Simulator sim("undo_folders");
    fs::remove_all(sim.root + "/Gauges");
    fs::remove_all(sim.root + "/Sound");
    const auto before = snapshot(sim.root);
    ToolRun installed = install({"--sim", sim.root, "--aircraft", "Kesk Ravik Trainer"});
    ASSERT_EQ(installed.status, 0) << installed.err;
    EXPECT_TRUE(fs::is_directory(sim.root + "/Gauges"));
    EXPECT_TRUE(fs::is_directory(sim.root + "/SOUND"));
    ToolRun undone = install({"--sim", sim.root, "--undo"});
    EXPECT_EQ(undone.status, 0) << undone.err;
    EXPECT_EQ(changes(before, snapshot(sim.root)), "") << undone.out;
}

#if !defined(_WIN32)
TEST(Install, AWriteThatFailsHalfWayIsUndoneLikeAnyInstall) {
    Simulator sim("full_disk");
    const auto before = snapshot(sim.root);
    // Files beyond 200 KiB cannot be written: the first module copied (75
    // KiB) goes in, the altimeter (780 KiB) does not.
    ToolRun failed;
    ASSERT_TRUE(test_support::with_file_size_limit(200 << 10, [&] {
        failed = install({"--sim", sim.root, "--aircraft", "Kesk Ravik Trainer"});
    }));
    EXPECT_EQ(failed.status, 2);
    EXPECT_NE(failed.err.find("Gauges/Kesk_Ravik_alt_100.gau: cannot be written"), std::string::npos) << failed.err;
    EXPECT_NE(failed.err.find("gauge-install --sim DIR --undo puts it back"), std::string::npos) << failed.err;
    EXPECT_TRUE(fs::exists(sim.root + "/Gauges/Kesk_Ravik_Mix_100.gau"));
    EXPECT_FALSE(fs::exists(sim.root + "/Gauges/Kesk_Ravik_alt_100.gau"));
    ToolRun undone = install({"--sim", sim.root, "--undo"});
    EXPECT_EQ(undone.status, 0) << undone.err;
    EXPECT_EQ(changes(before, snapshot(sim.root)), "");
}
#endif

// An install stopped while it copies leaves the file it was writing as a
// temporary beside its name (Gauges/MODULE.gau.tmp-PID-N); undo removes it
// with the rest, and leaves a file of that form another process left.
TEST(Install, AnInstallKilledWhileCopyingIsUndoneToTheByte) {
    Simulator sim("killed");
    const std::string gauges = sim.root + "/Gauges";
    write(gauges + "/Kesk_Ravik_alt_100.gau.tmp-1-0", "left by another program");
    const auto before = snapshot(sim.root);
#if !defined(_WIN32)
    // Killed for real: a child whose files may not pass 200 KiB, with the
    // limit's signal at its default, ends in the middle of the altimeter
    // (780 KiB), after the first module copied (75 KiB).
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_DFL);
        struct rlimit limit {};
        limit.rlim_cur = limit.rlim_max = 200 << 10;
        if (setrlimit(RLIMIT_FSIZE, &limit) == 0) install({"--sim", sim.root, "--aircraft", "Kesk Ravik Trainer"});
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "the install was not killed: status " << status;
    const std::string process = std::to_string(child);
#else
    // No fork here: the altimeter as the kill leaves it, made by hand after
    // an install in this process.
    ASSERT_EQ(install({"--sim", sim.root, "--aircraft", "Kesk Ravik Trainer"}).status, 0);
    const std::string process = std::to_string(_getpid());
    const std::string altimeter = contents(gauges + "/Kesk_Ravik_alt_100.gau");
    fs::remove(gauges + "/Kesk_Ravik_alt_100.gau");
    write(gauges + "/Kesk_Ravik_alt_100.gau.tmp-" + process + "-3", altimeter.substr(0, 200 << 10));
#endif
    const auto names = test_support::names_in(gauges);
    EXPECT_TRUE(std::any_of(
        names.begin(), names.end(),
        [&](const std::string& name) { return name.rfind("Kesk_Ravik_alt_100.gau.tmp-" + process + "-", 0) == 0; }))
        << "no temporary of the killed install's in " << gauges;
    EXPECT_FALSE(fs::exists(gauges + "/Kesk_Ravik_alt_100.gau"));
    ToolRun undone = install({"--sim", sim.root, "--undo"});
    EXPECT_EQ(undone.status, 0) << undone.err;
    EXPECT_EQ(changes(before, snapshot(sim.root)), "") << undone.out;
}

TEST(Install, TwoInstallsUndoneOneAfterTheOther) {
    Simulator sim("undo_twice");
    const auto before = snapshot(sim.root);
    ASSERT_EQ(install({"--sim", sim.root, "--aircraft", "Kesk Ravik Trainer"}).status, 0);
    const auto first = snapshot(sim.root);
    ASSERT_EQ(install({"--sim", sim.root, "--aircraft", "Kesk Ravik Trainer (club)"}).status, 0);
    ASSERT_EQ(install({"--sim", sim.root, "--undo"}).status, 0);
    EXPECT_EQ(changes(first, snapshot(sim.root)), "");
    ASSERT_EQ(install({"--sim", sim.root, "--undo"}).status, 0);
    EXPECT_EQ(changes(before, snapshot(sim.root)), "");
}

TEST(Install, DryRunPrintsTheDiffAndChangesNothing) {
    Simulator sim("dry_run");
    const auto before = snapshot(sim.root);
    ToolRun dry = install({"--sim", sim.root, "--aircraft", "Other Trainer", "--dry-run"});
    ASSERT_EQ(dry.status, 0) << dry.err;
    EXPECT_EQ(changes(before, snapshot(sim.root)), "");
    for (const std::string line : {"--- Aircraft/Kesk/panel/panel.cfg", "+Window02=Kesk Ravik", "+[Window02]",
                                   "+visible=0", "+gauge00=Kesk_Ravik_fuelanl_100!fuel, 520, 250, 150",
                                   " Window01=Engine Instruments", "dry run: nothing was changed"})
        EXPECT_NE(dry.out.find("\n" + line + "\n"), std::string::npos) << line << "\n" << dry.out;
}

// Each added gauge's box is the line's width and the height its own
// picture gives that width: inside the window, on the board where it is
// not see-through, over no other gauge.
TEST(Install, OnTheMainWindowWhereNoGaugeSits) {
    struct MainWindow {
        std::string name;
        std::function<void(const Simulator&)> make;
        std::size_t listed, added;
    };
    const std::vector<MainWindow> windows = {
        // The board's arched top lets the sky show at its corners.
        {"the classic board: the four of ours it lacks", nullptr, 10, 4},
        // The altimeter is taller than wide, the fuel cock wider than tall.
        {"an empty window: all of ours",
         [](const Simulator& s) {
             write(s.panel(), "[Window Titles]\nWindow00=Main Panel\n\n[Window00]\nsize_mm=1024,768\n");
         },
         0, 17},
    };
    for (const auto& window : windows) {
        Simulator sim("main");
        if (window.make) window.make(sim);
        ToolRun installed = install({"--sim", sim.root, "--aircraft", "Kesk Ravik Trainer", "--main"});
        ASSERT_EQ(installed.status, 0) << window.name << ": " << installed.err;
        ToolRun checked = doctor({"--sim", sim.root, "--aircraft", "Kesk Ravik Trainer"});
        EXPECT_EQ(checked.status, 0) << window.name << "\n" << checked.out;
        panel_host::PanelRead read = panel_host::read_panel(sim.panel());
        ASSERT_TRUE(read.ok()) << read.error;
        const auto& main = read.layout.windows[0];
        ASSERT_EQ(main.gauges.size(), window.listed + window.added) << window.name;
        struct Box {
            int x0, y0, x1, y1;
        };
        std::vector<Box> boxes;
        for (const auto& gauge : main.gauges) {
            auto record = panel_host::read_module_record(sim.root + "/Gauges/" + gauge.module + ".gau");
            ASSERT_TRUE(record.ok() && record.background) << record.error;
            int width = gauge.width > 0 ? gauge.width : record.background->width;
            int height = record.background->height * width / record.background->width;
            boxes.push_back({gauge.x, gauge.y, gauge.x + width, gauge.y + height});
        }
        const panel_host::Bitmap* board = main.picture.bitmap.get();
        if (board != nullptr) {
            ASSERT_EQ(board->width, main.width);
            ASSERT_TRUE(panel_host::is_transparent(*board, 2, 2)) << "the fixture's board has no see-through corner";
        }
        for (std::size_t a = window.listed; a < boxes.size(); ++a) {
            const std::string& module = main.gauges[a].module;
            EXPECT_LE(boxes[a].x1, main.width) << module;
            EXPECT_LE(boxes[a].y1, main.height) << module;
            for (auto [x, y] : {std::pair{boxes[a].x0, boxes[a].y0},
                                {boxes[a].x1 - 1, boxes[a].y0},
                                {boxes[a].x0, boxes[a].y1 - 1},
                                {boxes[a].x1 - 1, boxes[a].y1 - 1}})
                EXPECT_TRUE(board == nullptr || !panel_host::is_transparent(*board, x, y))
                    << module << " at " << x << "," << y;
            for (std::size_t b = 0; b < boxes.size(); ++b) {
                if (a == b) continue;
                EXPECT_TRUE(boxes[a].x1 <= boxes[b].x0 || boxes[b].x1 <= boxes[a].x0 || boxes[a].y1 <= boxes[b].y0 ||
                            boxes[b].y1 <= boxes[a].y0)
                    << window.name << ": " << module << " over " << main.gauges[b].module;
            }
        }
    }
}

// Each breakage made in an installed folder, and the finding that names it.
struct Breakage {
    std::string name;
    std::string aircraft;
    std::function<void(const Simulator&)> make;
    std::string finding;  // a regular expression over one finding line
};

TEST(Doctor, FindsAndNamesEachBreakage) {
    auto edit_panel = [](const std::string& from, const std::string& to) {
        return [from, to](const Simulator& sim) { write(sim.panel(), replaced(contents(sim.panel()), from, to)); };
    };
    const std::vector<Breakage> breakages = {
        {"misspelt module", "Kesk Ravik Trainer", edit_panel("Kesk_Ravik_spd_100!speed", "Kesk_Ravik_sdp_100!speed"),
         "panel.cfg:20: gauge00 Kesk_Ravik_sdp_100!speed: no module Kesk_Ravik_sdp_100.gau in .*; fix: write "
         "Kesk_Ravik_spd_100!speed"},
        {"gauge not in its module", "Kesk Ravik Trainer",
         edit_panel("Kesk_Ravik_spd_100!speed", "Kesk_Ravik_spd_100!sped"),
         "panel.cfg:20: .*holds the gauge 'speed', not 'sped'.*; fix: write Kesk_Ravik_spd_100!speed"},
        {"missing outside library", "Kesk Ravik Trainer",
         [](const Simulator& sim) { fs::remove(sim.root + "/FSSound.dll"); },
         "gauge05 Kesk_Ravik_magsw_100!mag: Kesk_Ravik_magsw_100.gau imports FSSound.dll, which is not in the "
         "simulator's folder.*; fix: put FSSound.dll in "},
        {"numbering gap", "Kesk Ravik Trainer", edit_panel("gauge03=Zo_Compass!Zo_Compass, 505, 65, 140\n", ""),
         "panel.cfg:23: \\[Window00\\] has no gauge03, so the simulator reads none of gauge04 \\(line 23\\), .*; fix: "
         "number the gauges without a gap"},
        {"duplicate ident", "Kesk Ravik Trainer", edit_panel("ident=10050", "ident=main_panel"),
         "\\[Window01\\] has the ident main_panel of \\[Window00\\] \\(line 11\\).*; fix: give one of the two "
         "windows an ident of its own"},
        {"gauge outside its window", "Kesk Ravik Trainer",
         edit_panel("Kesk_Ravik_ts_100!selector, 625, 260, 160", "Kesk_Ravik_ts_100!selector, 625, 290, 160"),
         "gauge09 Kesk_Ravik_ts_100!selector fills 625,290 to 785,408, outside its window \\(800x400\\).*; fix: move"},
        {"missing bitmap", "Kesk Ravik Trainer",
         [](const Simulator& sim) { fs::remove(sim.kesk + "/panel/engine.bmp"); },
         "\\[Window01\\] shows engine.bmp, which is not in Aircraft/Kesk/panel.*; fix: put the bitmap engine.bmp"},
        {"alias loop", "Other Trainer",
         [](const Simulator& sim) { write(sim.panel(), "[fltsim]\r\nalias=other\\PANEL\r\n"); },
         "alias= lines come back on themselves: Aircraft/Other/panel/panel.cfg -> Aircraft/Kesk/panel/panel.cfg -> "
         "Aircraft/Other/panel/panel.cfg"},
        {"selector before the switch", "Kesk Ravik Trainer",
         edit_panel("gauge08=Kesk_Ravik_fs_100!switch, 450, 260, 160\ngauge09=Kesk_Ravik_ts_100!selector",
                    "gauge08=Kesk_Ravik_ts_100!selector, 450, 260, 160\ngauge09=Kesk_Ravik_fs_100!switch"),
         "panel.cfg:28: the tank selector Kesk_Ravik_ts_100 comes before the fuel switch .*; fix: list "
         "Kesk_Ravik_fs_100 before Kesk_Ravik_ts_100"},
        {"misspelt key", "Kesk Ravik Trainer", edit_panel("window_size_ratio=1.000", "windowsize_ratio=1.000"),
         "windowsize_ratio.*misspelt.*; fix: correct the key's spelling"},
    };
    // Line numbers as the installed file has them: our window's title is
    // one line more near its top.
    for (const auto& breakage : breakages) {
        Simulator sim("broken");
        ASSERT_EQ(install({"--sim", sim.root, "--aircraft", "Kesk Ravik Trainer"}).status, 0);
        breakage.make(sim);
        ToolRun checked = doctor({"--sim", sim.root, "--aircraft", breakage.aircraft});
        EXPECT_EQ(checked.status, 1) << breakage.name << "\n" << checked.out << checked.err;
        std::istringstream lines(checked.out);
        int findings = 0, matching = 0;
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("finding: ", 0) != 0) continue;
            ++findings;
            if (std::regex_search(line, std::regex(breakage.finding))) ++matching;
        }
        EXPECT_EQ(matching, 1) << breakage.name << ": no one finding matches " << breakage.finding << "\n"
                               << checked.out;
        EXPECT_GE(findings, 1) << breakage.name;
    }
}

// A gauge whose height at its width falls on half a row is judged at the
// height the host draws it: a 100 x 37 face at 50 wide is 18 rows (18.5
// rounded down), so at row 50 of a window 68 high it fits, at row 51 it
// does not.
TEST(Doctor, JudgesAGaugeOutsideItsWindowAtTheHeightTheHostDrawsIt) {
    struct Case {
        int y;
        int status;
        std::string finding;  // empty: none
    };
    const Case cases[] = {
        {50, 0, ""},
        {51, 1, "gauge00 Strip!Heading Indicator fills 0,51 to 50,69, outside its window (100x68)"},
    };
    for (const Case& c : cases) {
        Simulator sim("host_height");
        if (!fs::exists(OTHER_MAKER_STRIP))
            ADD_FAILURE() << OTHER_MAKER_STRIP << " is missing: build the win32 tree too";
        fs::copy_file(OTHER_MAKER_STRIP, sim.root + "/Gauges/Strip.gau");
        write(sim.panel(),
              "[Window Titles]\nWindow00=Main\n\n[Window00]\nsize_mm=100,68\ngauge00=Strip!Heading "
              "Indicator, 0, " +
                  std::to_string(c.y) + ", 50\n");
        ToolRun checked = doctor({"--sim", sim.root, "--aircraft", "Kesk Ravik Trainer"});
        EXPECT_EQ(checked.status, c.status) << "at row " << c.y << "\n" << checked.out << checked.err;
        if (c.finding.empty())
            EXPECT_EQ(checked.out.find("finding: "), std::string::npos) << checked.out;
        else
            EXPECT_NE(checked.out.find(c.finding), std::string::npos) << checked.out;
    }
}

// The club panel as its author merged our gauges into a trainer's: the
// trainer's gauge set is found, each of its three gauges by name; what the
// doctor names is what is wrong in that file itself.
TEST(Doctor, NamesWhatIsWrongInAPanelOfAnotherMakersGauges) {
    Simulator sim("club");
    ASSERT_EQ(install({"--sim", sim.root, "--aircraft", "Kesk Ravik Trainer (club)"}).status, 0);
    ToolRun checked = doctor({"--sim", sim.root, "--aircraft", "Kesk Ravik Trainer (club)"});
    EXPECT_EQ(checked.status, 1);
    std::vector<std::string> findings;
    std::istringstream lines(checked.out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("finding: ", 0) == 0) findings.push_back(line);
    const std::vector<std::string> expected = {
        "panel.club/panel.cfg:14: key 'windowsize_ratio' in \\[Window00\\] is not used here \\(is it "
        "'window_size_ratio' misspelt\\?",
        "panel.club/panel.cfg:30: \\[Window01\\] has the ident MAIN_PANEL of \\[Window00\\]",
        "panel.club/panel.cfg:27: \\[Window00\\] has no gauge07, so the simulator reads none of gauge08 \\(line 27\\), "
        "gauge09 \\(line 28\\)"};
    ASSERT_EQ(findings.size(), expected.size()) << checked.out;
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(std::regex_search(findings[i], std::regex(expected[i]))) << findings[i];
    EXPECT_NE(checked.out.find("  gauge03 Trainer!Heading Indicator: Gauges/Trainer.gau\n"), std::string::npos)
        << checked.out;

    // A gauge the set does not hold: each of its gauges named, the nearest
    // as the fix.
    write(sim.club_panel(),
          replaced(contents(sim.club_panel()), "Trainer!Heading Indicator", "Trainer!Heading Indicatr"));
    checked = doctor({"--sim", sim.root, "--aircraft", "Kesk Ravik Trainer (club)"});
    EXPECT_NE(checked.out.find("gauge03 Trainer!Heading Indicatr: the module holds the gauges 'Airspeed Indicator', "
                               "'Attitude Indicator', 'Heading Indicator', not 'Heading Indicatr': the simulator "
                               "leaves it out; fix: write Trainer!Heading Indicator\n"),
              std::string::npos)
        << checked.out;
}

TEST(Doctor, FindsModulesWhateverTheirLetterCaseAndSaysWhere) {
    Simulator sim("letter_case");
    ASSERT_EQ(install({"--sim", sim.root, "--aircraft", "Kesk Ravik Trainer"}).status, 0);
    // Through another name: a Windows file system takes a change of letter
    // case alone for no change.
    auto rename = [](const std::string& from, const std::string& to) {
        fs::rename(from, to + ".renamed");
        fs::rename(to + ".renamed", to);
    };
    rename(sim.root + "/Gauges/Kesk_Ravik_rpm_100.gau", sim.root + "/Gauges/KESK_RAVIK_RPM_100.GAU");
    rename(sim.kesk + "/panel", sim.kesk + "/Panel");
    rename(sim.kesk + "/Panel/panel.cfg", sim.kesk + "/Panel/PANEL.CFG");
    ToolRun checked = doctor({"--sim", sim.root, "--aircraft", "Other Trainer"});
    EXPECT_EQ(checked.status, 0) << checked.out;
    EXPECT_NE(checked.out.find("gauge04 Kesk_Ravik_rpm_100!rpm: Gauges/KESK_RAVIK_RPM_100.GAU (found whatever its "
                               "letter case"),
              std::string::npos)
        << checked.out;
    EXPECT_NE(checked.out.find("panel: Aircraft/Kesk/Panel/PANEL.CFG"), std::string::npos) << checked.out;
}

TEST(Doctor, DrawsAMissingGaugeAsAMarkedBoxWithItsReason) {
    Simulator sim("picture");
    ASSERT_EQ(install({"--sim", sim.root, "--aircraft", "Kesk Ravik Trainer"}).status, 0);
    fs::remove(sim.root + "/Gauges/Kesk_Ravik_magsw_100.gau");
    const std::string pictures = test_support::fresh_folder("picture_out");
    ToolRun checked = doctor({"--sim", sim.root, "--aircraft", "Kesk Ravik Trainer", "--render", pictures});
    EXPECT_EQ(checked.status, 1) << checked.out << checked.err;
    for (const std::string window : {"Window00", "Window01", "Window02"})
        EXPECT_TRUE(fs::exists(pictures + "/" + window + ".png")) << window;
    panel_host::ImageResult main = panel_host::read_png(pictures + "/Window00.png");
    ASSERT_TRUE(main.ok()) << main.error;
    ASSERT_EQ(main.image.width(), 800);
    // The magneto switch's line: gauge05, 50, 255, 120 wide. Its box's top
    // edge is the marker's red; inside, the red wash over the board; the
    // airspeed indicator beside it is drawn and not red.
    std::uint8_t edge[4], inside[4], found[4];
    main.image.straight_rgba(50 + 60, 256, edge);
    main.image.straight_rgba(50 + 100, 255 + 60, inside);
    main.image.straight_rgba(50 + 75, 80 + 75, found);
    EXPECT_EQ(edge[0], 0xFF);
    EXPECT_LT(edge[1], 0x40);
    EXPECT_GT(inside[0], inside[1] + 40);
    EXPECT_FALSE(found[0] > found[1] + 40 && found[0] > found[2] + 40);
    // Its reason is written in the box: white letters in its first rows.
    int white = 0;
    for (int y = 255 + 6; y < 255 + 14; ++y)
        for (int x = 50 + 6; x < 50 + 110; ++x) {
            std::uint8_t p[4];
            main.image.straight_rgba(x, y, p);
            white += p[0] == 0xFF && p[1] == 0xFF && p[2] == 0xFF;
        }
    EXPECT_GT(white, 20);
}

TEST(Doctor, RunLoadsAndStartsTheModulesWhereTheTargetCan) {
    Simulator sim("run");
    ASSERT_EQ(install({"--sim", sim.root, "--aircraft", "Kesk Ravik Trainer"}).status, 0);
    ToolRun checked = doctor({"--sim", sim.root, "--aircraft", "Kesk Ravik Trainer", "--run"});
    EXPECT_EQ(checked.status, 0) << checked.out;
#if defined(_WIN32)
    // Every module of the panel, once each, its imports found in the
    // simulator's folder as the simulator finds them.
    EXPECT_NE(checked.out.find("--run: 17 modules loaded, started and updated"), std::string::npos) << checked.out;
#else
    EXPECT_NE(checked.out.find("--run: the modules are Windows libraries"), std::string::npos) << checked.out;
#endif
}

// With --run the Windows program draws the gauges as our host runs them:
// the fuel cock's lever, the needles; natively, where the modules do not
// load, the picture is the faces' from the records. The marked box is on
// both.
TEST(Doctor, WithRunThePictureIsTheRunningGauges) {
    Simulator sim("run_picture");
    ASSERT_EQ(install({"--sim", sim.root, "--aircraft", "Kesk Ravik Trainer"}).status, 0);
    fs::remove(sim.root + "/Gauges/Kesk_Ravik_magsw_100.gau");
    const std::string faces = test_support::fresh_folder("run_picture_faces");
    const std::string running = test_support::fresh_folder("run_picture_running");
    EXPECT_EQ(doctor({"--sim", sim.root, "--aircraft", "Kesk Ravik Trainer", "--render", faces}).status, 1);
    ToolRun run = doctor({"--sim", sim.root, "--aircraft", "Kesk Ravik Trainer", "--run", "--render", running});
    EXPECT_EQ(run.status, 1) << run.out;
    panel_host::ImageResult still = panel_host::read_png(faces + "/Window00.png");
    panel_host::ImageResult moving = panel_host::read_png(running + "/Window00.png");
    ASSERT_TRUE(still.ok() && moving.ok()) << still.error << moving.error;
    // The fuel cock: gauge08, 450, 260, 160 wide and 118 high.
    long long differing = 0;
    for (int y = 260; y < 260 + 118; ++y)
        for (int x = 450; x < 450 + 160; ++x) differing += still.image.pixel(x, y) != moving.image.pixel(x, y);
#if defined(_WIN32)
    EXPECT_GT(differing, 500) << "the fuel cock's lever is not drawn";
#else
    EXPECT_EQ(differing, 0);
#endif
    std::uint8_t edge[4];
    moving.image.straight_rgba(50 + 60, 256, edge);
    EXPECT_EQ(edge[0], 0xFF);
    EXPECT_LT(edge[1], 0x40);
}

TEST(Install, RefusesWhatItCannotUseAndChangesNothing) {
    Simulator sim("refusals");
    const std::string outside = test_support::fresh_folder("outside_the_simulator");
    struct Refusal {
        std::string name;
        std::vector<std::string> args;
        std::function<void(const Simulator&)> make;
        std::string message;
        bool doctor_refuses = true;  // the doctor refuses the same aircraft with the same line
    };
    // <sim> in an argument stands for the simulator's folder.
    const std::vector<Refusal> refusals = {
        {"unreadable panel",
         {"--aircraft", "Kesk Ravik Trainer"},
         [](const Simulator& s) { write(s.panel(), std::string("\xFF\xFE[\0W\0", 6)); },
         "panel/panel.cfg:1: the file is UTF-16 text: save it as plain text"},
        {"aircraft not found", {"--aircraft", "No Such Trainer"}, nullptr, "No Such Trainer: no such aircraft"},
        {"aircraft outside", {"--aircraft", outside}, nullptr, "lies outside the simulator's folder"},
        // Its path begins with the simulator's, but it is not inside.
        {"aircraft in a sibling folder",
         {"--aircraft", "<sim>2/Aircraft/Kesk"},
         [](const Simulator& s) {
             fs::remove_all(s.root + "2");
             fs::create_directories(s.root + "2/Aircraft");
             fs::copy(s.kesk, s.root + "2/Aircraft/Kesk", fs::copy_options::recursive);
         },
         "2/Aircraft/Kesk: lies outside the simulator's folder"},
        {"alias out of the simulator",
         {"--aircraft", "Other Trainer"},
         [](const Simulator& s) { write(s.other + "/panel/panel.cfg", "[fltsim]\nalias=..\\..\\..\\elsewhere\n"); },
         "alias=../../../elsewhere climbs out of the Aircraft folder"},
        {"alias loop",
         {"--aircraft", "Other Trainer"},
         [](const Simulator& s) { write(s.panel(), "[fltsim]\nalias=Other\\panel\n"); },
         "come back on themselves",
         false},  // the doctor names it as a finding
        {"no panel folder",
         {"--aircraft", "Other Trainer"},
         [](const Simulator& s) { fs::remove_all(s.other + "/panel"); },
         "has no folder panel"},
#if !defined(_WIN32)
        // Never opened: a pipe would wait for its other end for ever.
        {"a pipe for the panel",
         {"--aircraft", "Kesk Ravik Trainer"},
         [](const Simulator& s) {
             fs::remove(s.panel());
             ASSERT_EQ(mkfifo(s.panel().c_str(), 0600), 0);
         },
         "panel/panel.cfg: is not a regular file \\(a device or a pipe\\)"},
#endif
        {"--main on a panel with a gap",
         {"--aircraft", "Kesk Ravik Trainer (club)", "--main"},
         nullptr,
         "\\[Window00\\] has no gauge07, so the simulator reads no gauge after it",
         false},
        {"--main on a panel with a gap right after gauge02",
         {"--aircraft", "Kesk Ravik Trainer", "--main"},
         [](const Simulator& s) {
             write(s.panel(),
                   "[Window Titles]\nWindow00=Main Panel\n\n[Window00]\nsize_mm=800,400\n"
                   "gauge00=Kesk_Ravik_spd_100!speed, 0, 0, 100\n"
                   "gauge01=Kesk_Ravik_alt_100!altimeter, 100, 0, 100\n"
                   "gauge02=Kesk_Ravik_clk_100!clock, 200, 0, 100\n"
                   "gauge04=Zo_Compass!Zo_Compass, 300, 0, 100\n");
         },
         "panel/panel.cfg:9: \\[Window00\\] has no gauge03, so the simulator reads no gauge after it",
         false},
        {"the tank selector without the fuel switch before it",
         {"--aircraft", "Kesk Ravik Trainer"},
         [](const Simulator& s) {
             write(s.panel(), replaced(contents(s.panel()), "Kesk_Ravik_fs_100!switch", "Trainer!Heading Indicator"));
         },
         "panel/panel.cfg:28: the panel lists Kesk_Ravik_ts_100 without Kesk_Ravik_fs_100 before it",
         false},
        // The fuel switch kept where it runs later than the selector added.
        {"the fuel switch only in a texture, after our pop-up",
         {"--aircraft", "Kesk Ravik Trainer"},
         [](const Simulator& s) {
             write(s.panel(),
                   "[Window Titles]\nWindow00=Main Panel\n\n[Window00]\nsize_mm=800,400\n\n[Vcockpit01]\n"
                   "size_mm=0,0\ntexture=$LOGIC\ngauge00=Kesk_Ravik_fs_100!switch, 0, 0, 0, 0\n");
         },
         "panel/panel.cfg:10: the panel lists Kesk_Ravik_fs_100 in \\[Vcockpit01\\], which comes after "
         "\\[Window01\\], where the added Kesk_Ravik_ts_100 would go, in panel order",
         false},
        {"--main with the fuel switch in a later window",
         {"--aircraft", "Kesk Ravik Trainer", "--main"},
         [](const Simulator& s) {
             write(s.panel(),
                   "[Window Titles]\nWindow00=Main Panel\nWindow01=Fuel\n\n[Window00]\nsize_mm=800,400\n\n"
                   "[Window01]\nsize_mm=200,200\ngauge00=Kesk_Ravik_fs_100!switch, 0, 0, 160\n");
         },
         "panel/panel.cfg:10: the panel lists Kesk_Ravik_fs_100 in \\[Window01\\], which comes after "
         "\\[Window00\\], where the added Kesk_Ravik_ts_100 would go",
         false},
        {"no window number left",
         {"--aircraft", "Kesk Ravik Trainer"},
         [](const Simulator& s) {
             write(s.panel(),
                   "[Window Titles]\nWindow00=Main Panel\nWindow99=Radio\n\n[Window00]\nsize_mm=800,400\n\n"
                   "[Window99]\nsize_mm=200,100\n");
         },
         "panel/panel.cfg: has windows up to Window99: there is no two-digit number left for ours",
         false},
    };
    for (const auto& refusal : refusals) {
        Simulator fresh("refused");
        if (refusal.make) refusal.make(fresh);
        const auto before = snapshot(fresh.root);
        std::vector<std::string> args = {"--sim", fresh.root};
        for (const auto& arg : refusal.args)
            args.push_back(arg.rfind("<sim>", 0) == 0 ? fresh.root + arg.substr(5) : arg);
        ToolRun refused = install(args);
        EXPECT_EQ(refused.status, 2) << refusal.name << "\n" << refused.out;
        EXPECT_TRUE(std::regex_search(refused.err, std::regex(refusal.message))) << refusal.name << ": " << refused.err;
        EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
        EXPECT_EQ(changes(before, snapshot(fresh.root)), "") << refusal.name;
        if (!refusal.doctor_refuses) continue;
        std::vector<std::string> doctor_args = args;
        doctor_args.erase(std::remove(doctor_args.begin(), doctor_args.end(), "--main"), doctor_args.end());
        ToolRun checked = doctor(doctor_args);
        EXPECT_EQ(checked.status, 2) << refusal.name << "\n" << checked.out;
        EXPECT_TRUE(std::regex_search(checked.err, std::regex(refusal.message))) << refusal.name << ": " << checked.err;
    }
    ToolRun no_sim = install({"--sim", sim.root + "/nowhere", "--aircraft", "x"});
    EXPECT_EQ(no_sim.status, 2);
    EXPECT_NE(no_sim.err.find("nowhere: does not exist"), std::string::npos) << no_sim.err;
}

// aircraft.cfg as aircraft write it: values in quotes, comments after them,
// blanks around =, keys in any letter case, titles in Latin-1; the aircraft
// below Aircraft or SimObjects/Airplanes; one title given twice refused,
// naming both entries.
TEST(AircraftCfg, FindsTheAircraftAsItsAircraftCfgIsWritten) {
    struct Case {
        std::string name;
        std::map<std::string, std::string> cfgs;  // aircraft.cfg by its folder below the simulator's
        std::string aircraft;
        std::string panel;    // the panel file found, below the simulator's folder
        std::string refusal;  // else: a pattern of why there is none
    };
    const std::string plane = "Aircraft/Plane";
    const std::vector<Case> cases = {
        {"title and panel in quotes",
         {{plane, "[fltsim.0]\ntitle=\"A plane\"\npanel=\"base\"\n"}},
         "A plane",
         "Aircraft/Plane/panel.base/panel.cfg",
         ""},
        {"panel=\"\" is the plain panel folder",
         {{plane, "[fltsim.0]\r\ntitle=\"A plane\"\r\nPanel=\"\"\r\n"}},
         "A plane",
         "Aircraft/Plane/panel/panel.cfg",
         ""},
        {"panel= is too",
         {{plane, "[fltsim.0]\ntitle=A plane\npanel=\n"}},
         "A plane",
         "Aircraft/Plane/panel/panel.cfg",
         ""},
        {"a ; comment after the value",
         {{plane, "[fltsim.0]\ntitle=A plane ; my note\npanel=base;x\n"}},
         "A plane",
         "Aircraft/Plane/panel.base/panel.cfg",
         ""},
        {"a // comment after the value",
         {{plane, "[fltsim.0]\ntitle=A plane // my note\npanel=base\n"}},
         "A plane",
         "Aircraft/Plane/panel.base/panel.cfg",
         ""},
        {"a comment after the quotes",
         {{plane, "[fltsim.0]\ntitle=\"A plane\" ; \"my\" note\npanel=\"base\"//x\n"}},
         "A plane",
         "Aircraft/Plane/panel.base/panel.cfg",
         ""},
        {"a ; and a // between the quotes are the value's",
         {{plane, "[fltsim.0]\ntitle=\"A; plane // float\"\npanel=base\n"}},
         "a; plane // float",
         "Aircraft/Plane/panel.base/panel.cfg",
         ""},
        {"no closing quote: the value runs to the comment",
         {{plane, "[fltsim.0]\ntitle=\"A plane ; note\n"}},
         "A plane",
         "Aircraft/Plane/panel/panel.cfg",
         ""},
        {"blanks around = and keys in any letter case",
         {{plane, "[FLTSIM.0]\n  TITLE \t=  \"A plane\"  \nPANEL =\tbase\n"}},
         "a PLANE",
         "Aircraft/Plane/panel.base/panel.cfg",
         ""},
        {"a title that only begins as the one given",
         {{plane, "[fltsim.0]\ntitle=\"A plane (float)\"\n"}},
         "A plane",
         "",
         "A plane: no such aircraft"},
        // Caf\xE9 Cr\xE8me in Latin-1; given in UTF-8, in Latin-1, in capitals.
        {"a Latin-1 title given in UTF-8",
         {{plane, "[fltsim.0]\ntitle=Caf\xE9 Cr\xE8me\npanel=base\n"}},
         "Caf\xC3\xA9 Cr\xC3\xA8me",
         "Aircraft/Plane/panel.base/panel.cfg",
         ""},
        {"a Latin-1 title given in Latin-1",
         {{plane, "[fltsim.0]\ntitle=\"Caf\xE9 Cr\xE8me\"\npanel=base\n"}},
         "Caf\xE9 Cr\xE8me",
         "Aircraft/Plane/panel.base/panel.cfg",
         ""},
        {"a Latin-1 title given in UTF-8 capitals",
         {{plane, "[fltsim.0]\ntitle=Caf\xE9 Cr\xE8me\npanel=base\n"}},
         "CAF\xC3\x89 CR\xC3\x88ME",
         "Aircraft/Plane/panel.base/panel.cfg",
         ""},
        {"a Latin-1 title is no title without its accents",
         {{plane, "[fltsim.0]\ntitle=Caf\xE9 Cr\xE8me\n"}},
         "Cafe Creme",
         "",
         "Cafe Creme: no such aircraft"},
        {"a UTF-8 title given in UTF-8",
         {{plane, "[fltsim.0]\ntitle=Caf\xC3\xA9\npanel=base\n"}},
         "Caf\xC3\xA9",
         "Aircraft/Plane/panel.base/panel.cfg",
         ""},
        {"below SimObjects/Airplanes in its own letter case",
         {{"simobjects/AIRPLANES/Plane", "[fltsim.0]\ntitle=\"A plane\"\npanel=\"base\"\n"}},
         "A plane",
         "simobjects/AIRPLANES/Plane/panel.base/panel.cfg",
         ""},
        {"one title twice in one aircraft.cfg",
         {{plane, "[fltsim.0]\ntitle=\"A plane\"\n\n[fltsim.3]\ntitle=A plane ; the float\npanel=base\n"}},
         "A plane",
         "",
         "^A plane: 2 aircraft entries have this title: Aircraft/Plane/aircraft.cfg \\[fltsim.0\\] and "
         "Aircraft/Plane/aircraft.cfg \\[fltsim.3\\]; give each a title of its own, or name the aircraft by its "
         "folder$"},
        {"one title in two aircraft",
         {{plane, "[fltsim.0]\ntitle=\"A plane\"\n"},
          {"SimObjects/Airplanes/Float", "[fltsim.2]\ntitle=\"a plane\"\npanel=base\n"}},
         "A plane",
         "",
         "^A plane: 2 aircraft entries have this title: Aircraft/Plane/aircraft.cfg \\[fltsim.0\\] and "
         "SimObjects/Airplanes/Float/aircraft.cfg \\[fltsim.2\\]; "},
        {"no such title below either folder",
         {{"SimObjects/Airplanes/Float", "[fltsim.0]\ntitle=Float\n"}},
         "A plane",
         "",
         "no \\[fltsim.N\\] entry with title=A plane in an aircraft.cfg below Aircraft or SimObjects/Airplanes$"},
    };
    for (const auto& c : cases) {
        const std::string root = test_support::fresh_folder("aircraft_cfg");
        fs::create_directories(root + "/Aircraft");
        for (const auto& [folder, cfg] : c.cfgs) {
            write(root + "/" + folder + "/aircraft.cfg", cfg);
            for (const std::string panel : {"panel", "panel.base"})
                write(root + "/" + folder + "/" + panel + "/panel.cfg", "[Window00]\nsize_mm=100,100\n");
        }
        panel_host::SimFolder sim(root);
        ASSERT_TRUE(sim.ok()) << sim.error();
        panel_host::AircraftPanel found = panel_host::find_aircraft_panel(sim, c.aircraft);
        if (c.refusal.empty()) {
            EXPECT_TRUE(found.ok()) << c.name << ": " << found.error;
            EXPECT_EQ(slashed(sim.shown(found.panel_file)), c.panel) << c.name;
        } else {
            EXPECT_FALSE(found.ok()) << c.name << ": found " << found.panel_file;
            EXPECT_TRUE(std::regex_search(slashed(found.error), std::regex(c.refusal)))
                << c.name << ": " << found.error;
        }
    }
}

// An aircraft of today below SimObjects/Airplanes, its aircraft.cfg in
// quotes and comments: installed by its title, found clean by the doctor,
// undone to the byte.
TEST(AircraftCfg, InstallsIntoAQuotedAircraftAndUndoesToTheByte) {
    Simulator sim("quoted");
    const std::string quoted = sim.root + "/SimObjects/Airplanes/Quoted";
    write(
        quoted + "/aircraft.cfg",
        "[FLTSIM.0]\r\nTitle = \"A plane\" ; the pilot's own\r\nsim=\"quoted\"\r\nPanel = \"base\" // the club's\r\n");
    fs::create_directories(quoted + "/panel.base");
    for (const auto& entry : fs::directory_iterator(std::string(PANEL_CORPUS) + "/classic"))
        fs::copy_file(entry.path(), quoted + "/panel.base/" + entry.path().filename().string());
    const auto before = snapshot(sim.root);
    ToolRun installed = install({"--sim", sim.root, "--aircraft", "A plane"});
    ASSERT_EQ(installed.status, 0) << installed.err;
    EXPECT_NE(installed.out.find("panel: SimObjects/Airplanes/Quoted/panel.base/panel.cfg"), std::string::npos)
        << installed.out;
    ToolRun checked = doctor({"--sim", sim.root, "--aircraft", "A plane"});
    EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
    EXPECT_NE(checked.out.find("no findings"), std::string::npos) << checked.out;
    ToolRun undone = install({"--sim", sim.root, "--undo"});
    ASSERT_EQ(undone.status, 0) << undone.err;
    EXPECT_EQ(changes(before, snapshot(sim.root)), "");
}

}  // namespace
