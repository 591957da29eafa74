// The magneto switch through the panel host: the position worked out from
// the three magneto values on every update, the steps of the two click
// halves with their limits, and the click sound played before each key
// event, read in order from one log: the stand-in sound library's lines
// with the key events written between them as the host hands them on.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <deque>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "fssound_control.h"
#include "gauge_panel.h"
#include "load/module_loader.h"
#include "panel/panel_host.h"
#include "recording_host.h"

namespace {

using Lines = std::vector<std::string>;

constexpr const char* Module = "Kesk_Ravik_magsw_100";
constexpr int Face = 0;
constexpr int Lever = 1;

constexpr SINT32 M2Token = 399;
constexpr SINT32 M1Token = 400;
constexpr SINT32 PastToken = 401;

// A point inside each half of the face.
constexpr PIXPOINT RightHalf{220, 150};  // MagnetoStepUp
constexpr PIXPOINT LeftHalf{80, 150};    // MagnetoStepDown

// The log lines of a session with a sound that loads and plays.
const std::string Load = "FSSound SoundLoad handle=0 path=SOUND\\Kesk_Ravik_sw1.wav -> 1";
const std::string Prepare = "FSSound SoundPrepare handle=257 arg=0";
const std::string Play = "FSSound SoundPlay handle=257 arg=0 -> 1";
const std::string Release = "FSSound SoundRelease handle=257";
const std::string Up = "key 65635:0";
const std::string Down = "key 65634:0";

struct Magnetos {
    double m2;    // token 399
    double m1;    // token 400
    double past;  // token 401
};

// The magneto switch on a panel of its own, started with the given magneto
// values and updated once, its sound calls and key events in one log. The
// sound library's results may be scripted before the start. Scripts: 'u' a
// click on the right half, 'd' on the left, '.' one panel update.
struct MagnetoPanel {
    explicit MagnetoPanel(Magnetos values, std::vector<SINT32> load_results = {},
                          std::vector<SINT32> play_results = {}) {
        std::remove(log.c_str());
        test_support::set_environment("STAND_IN_SOUND_LOG", log);
        StandInSoundReset();
        EXPECT_EQ(StandInSoundScript("SoundLoad", load_results.data(), UINT32(load_results.size())), 1);
        EXPECT_EQ(StandInSoundScript("SoundPlay", play_results.data(), UINT32(play_results.size())), 1);
        panel.click_ops = {{'u', RightHalf}, {'d', LeftHalf}};
        EXPECT_TRUE(panel.load(Module));
        panel.host.set_key_handler([this](const panel_host::KeyEvent& key) {
            std::ofstream(log, std::ios::app) << "key " << key.event << ":" << key.value << "\n";
        });
        set(values);
        panel.host.start();
        panel.host.update();
    }
    ~MagnetoPanel() {
        if (panel.host.running()) panel.host.stop();
        test_support::set_environment("STAND_IN_SOUND_LOG", "");
        StandInSoundReset();
    }
    void set(Magnetos values) {
        panel.host.set_token(M2Token, values.m2);
        panel.host.set_token(M1Token, values.m1);
        panel.host.set_token(PastToken, values.past);
    }
    // The lines logged since the last call.
    Lines logged() {
        Lines lines = test_support::read_lines(log);
        std::remove(log.c_str());
        return lines;
    }
    panel_host::ElementView lever() const { return panel.view(Lever); }
    void run(const std::string& script) { panel.run(script); }

    const std::string log = test_support::work_file("magneto_sound.log");
    test_support::GaugePanel panel;
};

TEST(Magneto, IsTheGaugeMagWithFaceAndLever) {
    MagnetoPanel magneto({0, 0, 0});
    test_support::GaugePanel& panel = magneto.panel;
    panel_host::PanelHost& host = panel.host;
    EXPECT_EQ(host.gauge_name(panel.gauge), "mag");
    EXPECT_EQ(host.tooltip(panel.gauge), 0xA206u);
    EXPECT_EQ(host.element_count(panel.gauge), 2);
    EXPECT_EQ(panel.view(Face).kind, UINT32(ELEMENT_TYPE_STATIC_IMAGE));
    EXPECT_EQ(panel.view(Face).bitmap_id, 0x1000u);
    EXPECT_TRUE(panel.view(Face).visible);
    EXPECT_EQ(magneto.lever().kind, UINT32(ELEMENT_TYPE_ICON));
    EXPECT_EQ(magneto.lever().image_flags, ImageTransparent | ImageErase);
    EXPECT_TRUE(magneto.lever().visible);
    EXPECT_EQ(host.background_width(panel.gauge), 355);
    EXPECT_EQ(host.background_height(panel.gauge), 355);
    const auto* icon =
        reinterpret_cast<const ELEMENT_ICON*>(host.header(panel.gauge)->elements_list[0]->next_element[0]);
    EXPECT_EQ(icon->header.position.x, 2);
    EXPECT_EQ(icon->header.position.y, 77);
    EXPECT_EQ(icon->source_var.id, 0);
    EXPECT_EQ(icon->switch_type, 1u);
    EXPECT_EQ(icon->scale, 3.0);
    EXPECT_EQ(icon->num_icons, 4u);
}

// Every update works the position out of the three values, exactly.
TEST(Magneto, PositionFollowsTheMagnetoValues) {
    MagnetoPanel magneto({0, 0, 0});
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double above_1 = std::nextafter(1.0, 2.0);
    struct Case {
        Magnetos values;
        double position;
    };
    const Case cases[] = {
        {{0, 0, 0}, 0},   {{0, 1, 0}, 1}, {{1, 0, 0}, 2},       {{1, 1, 0}, 3},          {{0.5, 0, 0}, 3},
        {{0, 0.5, 0}, 3}, {{2, 0, 0}, 3}, {{above_1, 0, 0}, 3}, {{-0.0, -0.0, -0.0}, 0}, {{nan, 0, 0}, 3},
        {{0, 0, 1}, 4},   {{1, 1, 1}, 4}, {{0, 1, -1}, 4},      {{0, 0, 0.5}, 4},        {{0, 0, 5e-324}, 4},
        {{0, 0, nan}, 4}, {{1, 0, 0}, 2}, {{0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "tokens " << c.values.m2 << ", " << c.values.m1 << ", " << c.values.past);
        magneto.set(c.values);
        magneto.panel.host.update();
        EXPECT_EQ(magneto.lever().value, c.position);
        // Past the last picture the host shows the last one.
        const int picture = c.position > 3 ? 3 : int(c.position);
        EXPECT_EQ(magneto.lever().picture, picture);
        EXPECT_EQ(magneto.lever().bitmap_id, 0x2000u + UINT32(picture));
    }
    EXPECT_EQ(magneto.logged(), (Lines{Load, Prepare})) << "updates play and send nothing";
}

// The three records are made afresh on each call, all fields 0 but the
// token, and looked up in the order 399, 400, 401.
struct Lookup {
    SINT32 id;
    bool fresh;
};
std::vector<Lookup> lookups;

void GAUGE_CALL recording_lookup(MODULE_VAR* var) {
    lookups.push_back(
        {var->id, var->var_ptr == nullptr && var->var_type == 0 && var->var_value == 0.0 && var->var_old == 0.0});
    auto& tokens = test_support::recording_host().tokens;
    var->var_value = tokens.count(var->id) != 0 ? tokens[var->id] : 0.0;
    var->var_old = 99.0;  // a stale word the next call's records must not see
}

TEST(Magneto, LooksUpThreeFreshRecordsInTokenOrder) {
    test_support::reset_recording_host();
    test_support::recording_host().table.lookup_var = recording_lookup;
    auto result = panel_host::load_module(test_support::module_path(Module), &test_support::recording_host().table);
    ASSERT_TRUE(result.ok()) << result.error;
    auto* icon = reinterpret_cast<ELEMENT_ICON*>(result.module.header->elements_list[0]->next_element[0]);
    ASSERT_NE(icon->update_cb, nullptr);
    lookups.clear();
    test_support::recording_host().tokens = {{M2Token, 1.0}, {M1Token, 0.0}, {PastToken, 0.0}};
    EXPECT_EQ(icon->update_cb(icon), 2.0);
    test_support::recording_host().tokens = {{M2Token, 0.0}, {M1Token, 1.0}, {PastToken, 0.0}};
    EXPECT_EQ(icon->update_cb(icon), 1.0);
    ASSERT_EQ(lookups.size(), 6u);
    const SINT32 order[] = {M2Token, M1Token, PastToken, M2Token, M1Token, PastToken};
    for (std::size_t i = 0; i < lookups.size(); ++i) {
        EXPECT_EQ(lookups[i].id, order[i]) << "lookup " << i;
        EXPECT_TRUE(lookups[i].fresh) << "lookup " << i;
    }
    EXPECT_TRUE(test_support::recording_host().traps.empty());
    panel_host::unload_module(result.module);
}

// Each accepted step plays the click, then sends its event; a step past an
// end is cut back with nothing played or sent. Between updates the steps
// count on from where the last one left the position.
TEST(Magneto, StepsPlayTheClickThenSendTheirEvent) {
    struct Case {
        const char* what;
        Magnetos values;
        std::string script;
        Lines expected;
    };
    const Case cases[] = {
        {"up from 0", {0, 0, 0}, "u", {Play, Up}},
        {"down at 0: nothing", {0, 0, 0}, "d", {}},
        {"down at 0, then up", {0, 0, 0}, "du", {Play, Up}},
        {"up from M1", {0, 1, 0}, "u", {Play, Up}},
        {"down from M1", {0, 1, 0}, "d", {Play, Down}},
        {"down from M2", {1, 0, 0}, "d", {Play, Down}},
        {"up at 3: nothing", {1, 1, 0}, "u", {}},
        {"0.5 on 399 stands at 3: up sends nothing", {0.5, 0, 0}, "u", {}},
        {"down from 3", {1, 1, 0}, "d", {Play, Down}},
        {"two quick ups from M1", {0, 1, 0}, "uu", {Play, Up, Play, Up}},
        {"a third quick up is cut at 3", {0, 1, 0}, "uuu", {Play, Up, Play, Up}},
        {"then down from 3", {0, 1, 0}, "uuud", {Play, Up, Play, Up, Play, Down}},
        {"an update reads M1 back", {0, 1, 0}, "uu.uu", {Play, Up, Play, Up, Play, Up, Play, Up}},
        {"past the marks: up is cut to 3", {0, 0, 1}, "u", {}},
        {"past the marks: up, then down from 3", {0, 0, 1}, "ud", {Play, Down}},
        {"past the marks: down makes 3", {0, 0, 1}, "d", {Play, Down}},
        {"past the marks: down twice", {0, 0, 1}, "dd", {Play, Down, Play, Down}},
        {"past the marks again after an update", {0, 0, 1}, "u.u.d", {Play, Down}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MagnetoPanel magneto(c.values);
        EXPECT_EQ(magneto.logged(), (Lines{Load, Prepare}));
        magneto.run(c.script);
        EXPECT_EQ(magneto.logged(), c.expected);
        magneto.panel.host.stop();
        EXPECT_EQ(magneto.logged(), Lines{Release});
    }
}

// The key event goes out whether or not a sound played; a refused play
// reloads once and plays once more; a failed load keeps the gauge silent.
TEST(Magneto, EventsGoOutWhateverTheSound) {
    const std::string LoadFails = "FSSound SoundLoad handle=0 path=SOUND\\Kesk_Ravik_sw1.wav -> 0";
    const std::string Refused = "FSSound SoundPlay handle=257 arg=0 -> 0";
    const std::string Reload = "FSSound SoundLoad handle=257 path=SOUND\\Kesk_Ravik_sw1.wav -> 1";
    const std::string ReloadFails = "FSSound SoundLoad handle=257 path=SOUND\\Kesk_Ravik_sw1.wav -> 0";
    const std::string PlayAgain = "FSSound SoundPlay handle=258 arg=0 -> 1";
    const std::string RefusedAgain = "FSSound SoundPlay handle=258 arg=0 -> 0";
    struct Case {
        const char* what;
        std::vector<SINT32> load_results;
        std::vector<SINT32> play_results;
        Lines expected;  // from the start through two clicks up and one down
    };
    const Case cases[] = {
        {"the sound plays", {}, {}, {Load, Prepare, Play, Up, Play, Up, Play, Down}},
        {"no sound loaded", {0}, {}, {LoadFails, Up, Up, Down}},
        {"one refused play",
         {},
         {0},
         {Load, Prepare, Refused, Reload, PlayAgain, Up, "FSSound SoundPlay handle=258 arg=0 -> 1", Up,
          "FSSound SoundPlay handle=258 arg=0 -> 1", Down}},
        {"a refused play twice over",
         {},
         {0, 0},
         {Load, Prepare, Refused, Reload, RefusedAgain, Up, "FSSound SoundPlay handle=258 arg=0 -> 1", Up,
          "FSSound SoundPlay handle=258 arg=0 -> 1", Down}},
        {"the reload fails", {1, 0}, {0}, {Load, Prepare, Refused, ReloadFails, Up, Up, Down}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MagnetoPanel magneto({0, 0, 0}, c.load_results, c.play_results);
        magneto.run("uud");
        EXPECT_EQ(magneto.logged(), c.expected);
    }
}

// The picture moves only through the simulator; holding repeats nothing.
TEST(Magneto, ThePictureMovesOnlyThroughTheSimulator) {
    MagnetoPanel magneto({0, 0, 0});
    magneto.logged();
    magneto.panel.host.press(magneto.panel.gauge, RightHalf.x, RightHalf.y);
    magneto.panel.host.update(20);
    magneto.panel.host.release();
    EXPECT_EQ(magneto.logged(), (Lines{Play, Up})) << "one call per press";
    EXPECT_EQ(magneto.lever().picture, 0);
    magneto.set({0, 1, 0});  // the simulator's answer to 65635
    magneto.panel.host.update();
    EXPECT_EQ(magneto.lever().picture, 1);
}

// The halves meet at x = 152; around them lie columns and rows in neither.
TEST(Magneto, ClickHalves) {
    MagnetoPanel magneto({0, 1, 0});  // M1: either step is accepted
    magneto.logged();
    struct Case {
        int x, y;
        SINT32 cursor;
        Lines expected;
    };
    const Case cases[] = {
        {152, 4, CursorUpArrow, {Play, Up}},
        {297, 295, CursorUpArrow, {Play, Up}},
        {151, 4, CursorDownArrow, {Play, Down}},
        {6, 295, CursorDownArrow, {Play, Down}},
        {298, 150, CursorNone, {}},
        {5, 150, CursorNone, {}},
        {200, 3, CursorNone, {}},
        {100, 296, CursorNone, {}},
        {340, 340, CursorNone, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "click at " << c.x << "," << c.y);
        EXPECT_EQ(magneto.panel.host.cursor_at(magneto.panel.gauge, c.x, c.y), c.cursor);
        magneto.panel.host.click(magneto.panel.gauge, c.x, c.y);
        EXPECT_EQ(magneto.logged(), c.expected);
        magneto.panel.host.update();  // back to M1
    }
}

// Failure 20 reaches the face through its table; the lever has none.
TEST(Magneto, FailureReachesTheFaceOnly) {
    MagnetoPanel magneto({0, 0, 0});
    magneto.panel.host.set_failure(20, true);
    magneto.panel.host.update();
    EXPECT_TRUE(magneto.panel.view(Face).failed);
    EXPECT_FALSE(magneto.lever().failed);
}

// A second start loads the sound again into the released handle slot.
TEST(Magneto, EachStartLoadsTheSoundAgain) {
    MagnetoPanel magneto({0, 0, 0});
    magneto.panel.host.stop();
    magneto.panel.host.start();
    magneto.run("u");
    EXPECT_EQ(magneto.logged(), (Lines{Load, Prepare, Release, Load, "FSSound SoundPrepare handle=258 arg=0",
                                       "FSSound SoundPlay handle=258 arg=0 -> 1", Up}));
}

}  // namespace
