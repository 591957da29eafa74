// Modules loaded as the host loads them: the loader's checks, the life-cycle
// forwarders, and the click sound through the stand-in sound library.
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <fstream>

#if defined(__i386__)
#include <float.h>
#endif

#include "fssound_control.h"
#include "load/module_loader.h"
#include "probe_events.h"
#include "recording_host.h"

namespace {

using panel_host::load_module;
using panel_host::LoadedModule;
using panel_host::unload_module;
using test_support::module_path;
using test_support::recording_host;

// Gives each test a cleared recording host and takes back the modules it loaded. Tests get modules
// through load(), call into them as a host would, and then compare what the recording host noted,
// so a record left by an earlier test would spoil the counts.
class ModuleTest : public ::testing::Test {
  protected:
    void SetUp() override { test_support::reset_recording_host(); }
    // Unloading here rather than in the tests also covers a test that an ASSERT ends early.
    // Pointers taken from a module must not be used after this point.
    void TearDown() override {
        for (auto& module : loaded) unload_module(module);
    }
    // Uses EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
    // After a failed load the caller therefore still gets an entry, and must check its pointers
    // before relying on them.
    LoadedModule& load(const std::string& name) {
        auto result = load_module(module_path(name), &recording_host().table);
        EXPECT_TRUE(result.ok()) << result.error;
        loaded.push_back(result.module);
        return loaded.back();
    }
    std::deque<LoadedModule> loaded;  // references stay valid as modules are added
};

TEST_F(ModuleTest, LoaderWritesTheHostTableBeforeAnyCall) {
    LoadedModule& module = load("probe_a");
    ASSERT_NE(module.header, nullptr);
    EXPECT_EQ(module.import_table->entries[0].fnID, UINT32(IMPORT_ID_PANELS));
    // Compares addresses, not contents: the module must hold the host's own table.
    EXPECT_EQ(module.import_table->entries[0].fnptr, &recording_host().table);
    EXPECT_EQ(module.linkage->ModuleID, UINT32(GAUGE_MODULE_ID));
    EXPECT_STREQ(module.header->gauge_name, "probe");
    EXPECT_TRUE(recording_host().calls.empty()) << "loading runs no code of the module";
}

TEST_F(ModuleTest, EachForwarderHandsTheRootToItsEntry) {
    LoadedModule& module = load("probe_a");
    GAUGE_HEADER* h = module.header;
    ELEMENT_HEADER* root = h->elements_list[0];
    h->query_routine();
    // The pointer is only a recognisable pattern: the test compares it as an integer to show that
    // the argument arrives unchanged.
    h->install_routine(reinterpret_cast<void*>(std::uintptr_t(0xDEADBEEF)));
    h->initialize_routine();
    h->update_routine();
    h->generate_routine(7);
    h->draw_routine();
    h->kill_routine();
    struct Expected {
        int entry;
        std::uintptr_t argument;
    };
    // The rows follow the order of the calls above: row 1 is install with its pointer, row 4 is
    // generate with 7, and the routines that take no argument are recorded with 0. The entry
    // numbers skip 30.
    const Expected expected[] = {{24, 0}, {25, 0xDEADBEEF}, {26, 0}, {27, 0}, {28, 7}, {29, 0}, {31, 0}};
    const auto& calls = recording_host().calls;
    // Must be fatal, because the loop runs over calls and would index past expected if there were
    // more calls than rows.
    ASSERT_EQ(calls.size(), std::size(expected));
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].entry, expected[i].entry);
        EXPECT_EQ(calls[i].root, root) << "entry " << calls[i].entry;
        EXPECT_EQ(calls[i].argument, expected[i].argument) << "entry " << calls[i].entry;
    }
    EXPECT_TRUE(recording_host().traps.empty());
}

// Notes itself in the same log under 1000, a number outside the 24 to 31 of the forwarder test, so
// the record tells which table was used.
void GAUGE_CALL other_update(ELEMENT_HEADER* root) { recording_host().calls.push_back({1000, root, 0}); }

TEST_F(ModuleTest, ForwardersReadTheTableAtTheTimeOfTheCall) {
    LoadedModule& module = load("probe_a");
    // A copy, so that only the update entry differs and the shared host table stays as it is for
    // other tests.
    HOST_PANEL_TABLE other = recording_host().table;
    other.element_list_update = other_update;
    // Swapped after loading: a forwarder that had kept the first table's address or its function
    // pointer would still reach the old update entry, and 1000 would not appear.
    module.import_table->entries[0].fnptr = &other;
    module.header->update_routine();
    ASSERT_EQ(recording_host().calls.size(), 1u);
    EXPECT_EQ(recording_host().calls[0].entry, 1000);
}

TEST_F(ModuleTest, ModuleRoutinesAreEmpty) {
    LoadedModule& module = load("probe_a");
    module.linkage->ModuleInit();
    module.linkage->ModuleDeinit();
    EXPECT_TRUE(recording_host().calls.empty());
}

TEST_F(ModuleTest, An800HeaderWithoutRoutinesRegisters) {
    LoadedModule& module = load("probe_800");
    const GAUGE_HEADER* h = module.header;
    EXPECT_EQ(h->gauge_header_version, 800u);
    // The two versions use different notations: the header holds decimal 800, the linkage
    // hexadecimal 0x800, which is 2048.
    EXPECT_EQ(module.linkage->ModuleVersion, 0x800u);
    EXPECT_EQ(h->query_routine, nullptr);
    EXPECT_EQ(h->install_routine, nullptr);
    EXPECT_EQ(h->initialize_routine, nullptr);
    EXPECT_EQ(h->update_routine, nullptr);
    EXPECT_EQ(h->generate_routine, nullptr);
    EXPECT_EQ(h->draw_routine, nullptr);
    EXPECT_EQ(h->kill_routine, nullptr);
    EXPECT_NE(h->elements_list[0], nullptr);
    // With every routine null, the callback is called directly. The probe adds the service number
    // to a base event, so the key event shows which service arrived.
    h->gauge_callback(module.header, ServicePreUpdate, 0);
    ASSERT_EQ(recording_host().key_events.size(), 1u);
    EXPECT_EQ(recording_host().key_events[0].first, UINT32(PROBE_SERVICE_EVENT + ServicePreUpdate));
}

TEST_F(ModuleTest, TwoModulesWithOneGaugeNameLoadSideBySide) {
    LoadedModule& a = load("probe_a");
    LoadedModule& b = load("probe_b");
    ASSERT_NE(a.header, b.header);
    EXPECT_STREQ(a.header->gauge_name, b.header->gauge_name);
    EXPECT_NE(a.header->elements_list[0], b.header->elements_list[0]);
    // Each module keeps its own state.
    a.header->elements_list[0]->image_flags |= ImageHidden;
    EXPECT_EQ(b.header->elements_list[0]->image_flags & ImageHidden, 0u);
    b.header->update_routine();
    ASSERT_EQ(recording_host().calls.size(), 1u);
    // The root address tells the modules apart, which the shared gauge name cannot.
    EXPECT_EQ(recording_host().calls[0].root, b.header->elements_list[0]);
}

TEST_F(ModuleTest, DoublesAreBinary64WhateverThePrecisionTheHostLeaves) {
    LoadedModule& module = load("probe_a");
    // The cast checks nothing; it relies on the root's first child in probe_a being a needle.
    auto* needle = reinterpret_cast<ELEMENT_NEEDLE*>(module.header->elements_list[0]->next_element[0]);
    needle->source_var.var_value = 100.0;
#if defined(__i386__)
    // A host may leave the x87 unit rounding to 24 bits.
    unsigned int old_control = _controlfp(0, 0);
    // The mask limits the change to the precision field. The earlier call with a zero mask only
    // read the control word.
    _controlfp(_PC_24, _MCW_PC);
#endif
    double shown = needle->update_cb(needle);
#if defined(__i386__)
    // Restored before the comparison, so that neither it nor a later test runs at the reduced
    // precision.
    _controlfp(old_control, _MCW_PC);
#endif
    // Compared exactly because the last bits are the point: a product rounded to 24 bits would be
    // about 185.199997. The expected value is one unit in the last place above the double nearest
    // to 185.2.
    EXPECT_EQ(shown, 0x1.7266666666667p+7);  // 100 x 1.852 in binary64: 185.20000000000002
}

TEST_F(ModuleTest, BadModulesGiveOneClearErrorNamingTheFile) {
    const std::string not_a_library = test_support::work_file("not_a_module.gau");
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // loader opens the file.
    std::ofstream(not_a_library) << "this is no library\n";
    struct Case {
        std::string path;
        std::string message;
    };
    const Case cases[] = {
        {module_path("no_such_module"), "does not exist"},
        {not_a_library, "not a loadable module"},
        {module_path("probe_no_linkage"), "exports no Linkage"},
        {module_path("probe_no_import_table"), "exports no ImportTable"},
        {module_path("probe_bad_id"), "Linkage identifier is 20, not 19"},
        {module_path("probe_empty_table"), "Linkage names no gauge header"},
    };
    for (const auto& c : cases) {
        // Calls the loader directly, since the fixture's load() would report the expected failure
        // as a test failure.
        auto result = load_module(c.path, &recording_host().table);
        EXPECT_FALSE(result.ok()) << c.path;
        // Searching backwards from position 0 can match only at the start, so a result of 0 means
        // the message begins with the path.
        EXPECT_EQ(result.error.rfind(c.path + ": ", 0), 0u) << result.error;
        EXPECT_NE(result.error.find(c.message), std::string::npos) << result.error;
        EXPECT_EQ(result.error.find('\n'), std::string::npos) << "one line: " << result.error;
    }
}

// The click sound, through a module that imports the sound library by ordinal.
class ClickSoundTest : public ModuleTest {
  protected:
    // The old log is removed and the library reset before the module loads, because the tests
    // compare the whole log and expect the first handle to be 257.
    void SetUp() override {
        ModuleTest::SetUp();
        log = test_support::work_file("sound.log");
        std::remove(log.c_str());
        test_support::set_environment("STAND_IN_SOUND_LOG", log);
        StandInSoundReset();
        module = &load("probe_sound");
    }
    // The module goes first, while the log is still set. The reset then keeps unused scripted
    // results from reaching the next test.
    void TearDown() override {
        ModuleTest::TearDown();
        test_support::set_environment("STAND_IN_SOUND_LOG", "");
        StandInSoundReset();
    }
    void service(SINT32 id) { module->header->gauge_callback(module->header, id, 0); }
    // Calls the mouse function directly, without a host's hit test on the point.
    void click() {
        PIXPOINT point{5, 5};
        module->header->mouse_rect[1].mouse_function(&point, MouseLeftClick);
    }
    // Queues results for the next calls of one operation, one per call; once they are used up,
    // calls succeed again. The ASSERT leaves only this helper, not the calling test.
    void script(const char* operation, std::vector<SINT32> results) {
        ASSERT_EQ(StandInSoundScript(operation, results.data(), UINT32(results.size())), 1);
    }
    // Reads the log from its beginning each time, so the line count grows through a test.
    std::vector<std::string> calls() { return test_support::read_lines(log); }

    std::string log;
    LoadedModule* module = nullptr;
};

const std::string kPath = "path=SOUND\\Kesk_Ravik_sw1.wav";

TEST_F(ClickSoundTest, LoadsAndPreparesOnPostInstallThenPlaysOnClick) {
    service(ServicePostInstall);
    click();
    service(ServicePreKill);
    // A load line shows the handle as it was before the call, here 0; the lines after it show the
    // 257 the load gave.
    EXPECT_EQ(calls(), (std::vector<std::string>{
                           "FSSound SoundLoad handle=0 " + kPath + " -> 1",
                           "FSSound SoundPrepare handle=257 arg=0",
                           "FSSound SoundPlay handle=257 arg=0 -> 1",
                           "FSSound SoundRelease handle=257",
                       }));
}

TEST_F(ClickSoundTest, AFailedLoadStaysSilentUntilTheNextPostInstall) {
    // Covers one load only, so the second post-install succeeds. The two clicks between them leave
    // no line in the log.
    script("SoundLoad", {0});
    service(ServicePostInstall);
    click();
    click();
    service(ServicePreKill);
    service(ServicePostInstall);
    click();
    EXPECT_EQ(calls(), (std::vector<std::string>{
                           "FSSound SoundLoad handle=0 " + kPath + " -> 0",
                           "FSSound SoundRelease handle=0",  // a handle that never held a sound
                           "FSSound SoundLoad handle=0 " + kPath + " -> 1",
                           "FSSound SoundPrepare handle=257 arg=0",
                           "FSSound SoundPlay handle=257 arg=0 -> 1",
                       }));
    // Clicks still reach the gauge's own work while silent.
    int clicks = 0;
    // Each comparison adds 0 or 1: two silent clicks and one that plays make 3.
    for (const auto& event : recording_host().key_events) clicks += event.first == PROBE_CLICK_EVENT;
    EXPECT_EQ(clicks, 3);
}

TEST_F(ClickSoundTest, ARefusedPlayReloadsOnceAndPlaysOnceMore) {
    service(ServicePostInstall);
    // Set after post-install and for one play only, so the retry on the reloaded handle 258
    // succeeds.
    script("SoundPlay", {0});
    click();
    EXPECT_EQ(calls(), (std::vector<std::string>{
                           "FSSound SoundLoad handle=0 " + kPath + " -> 1",
                           "FSSound SoundPrepare handle=257 arg=0",
                           "FSSound SoundPlay handle=257 arg=0 -> 0",
                           "FSSound SoundLoad handle=257 " + kPath + " -> 1",  // no release, no prepare
                           "FSSound SoundPlay handle=258 arg=0 -> 1",
                       }));
}

TEST_F(ClickSoundTest, ASecondRefusalGivesNothingMore) {
    service(ServicePostInstall);
    // Refuses both the first play and the retry. The five lines are load, prepare, play, load,
    // play: one click reloads at most once.
    script("SoundPlay", {0, 0});
    click();
    auto lines = calls();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[4], "FSSound SoundPlay handle=258 arg=0 -> 0");
    click();  // the flag still holds the successful reload: play again
    // The script is used up, so this click adds a single successful play; another refusal would
    // have added a reload as well.
    EXPECT_EQ(calls().size(), 6u);
}

TEST_F(ClickSoundTest, AFailedReloadSilencesTheGauge) {
    service(ServicePostInstall);
    script("SoundPlay", {0});
    // Queued after post-install so that it hits the reload, not the first load. The second click
    // then adds nothing to load, prepare, play, load.
    script("SoundLoad", {0});
    click();
    click();
    auto lines = calls();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[3], "FSSound SoundLoad handle=257 " + kPath + " -> 0");
}

}  // namespace
