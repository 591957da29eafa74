// The gauges' own numbers against the host's table of the simulator's
// values: the whole panel runs with the aircraft model, every control is
// pressed and held, and the tokens each gauge read and the key events it
// sent are what the table names for it. A gauge that reads 62 where the
// table says the airspeed is 61, or a table row no gauge uses, fails.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/sim_values.h"
#include "layout/panel_file.h"
#include "layout/panel_loader.h"
#include "model/aircraft_model.h"
#include "panel/gauge_view.h"

namespace {

using namespace panel_host;

struct Uses {
    std::set<std::string> tokens;  // by the table's names
    std::set<std::string> events;
};

// What each gauge reads and sends, as its documentation says, by name.
const std::map<std::string, Uses>& expected_uses() {
    static const std::map<std::string, Uses> uses = {
        {"Kesk_Ravik_spd_100", {{"airspeed", "panel light"}, {}}},
        {"Kesk_Ravik_alt_100", {{"altitude", "panel light"}, {"altimeter down", "altimeter up"}}},
        {"Kesk_Ravik_clk_100",
         {{"hour", "minute", "second"}, {"minute back", "minute forward", "hour back", "hour forward"}}},
        {"Zo_Compass", {{"heading"}, {}}},
        {"Kesk_Ravik_rpm_100", {{"engine speed", "panel light"}, {}}},
        {"Kesk_Ravik_oilpress_100", {{"oil pressure"}, {}}},
        {"Kesk_Ravik_fuelpre_100", {{"fuel pressure"}, {}}},
        {"Kesk_Ravik_cw_100", {{"engine speed"}, {}}},
        {"Kesk_Ravik_thr_100", {{"throttle"}, {"throttle up", "throttle down"}}},
        {"Kesk_Ravik_Mix_100", {{"mixture"}, {"mixture up", "mixture down"}}},
        {"Kesk_Ravik_magsw_100", {{"magneto M2", "magneto M1", "start position"}, {"magneto up", "magneto down"}}},
        {"Kesk_Ravik_stupmag_100", {{}, {"crank turns engine", "crank spark"}}},
        {"Kesk_stupmag_velt_100", {{}, {"crank turns engine"}}},
        {"Kesk_Ravik_fs_100", {{}, {"fuel closed", "fuel left tank", "fuel right tank"}}},
        {"Kesk_Ravik_ts_100", {{}, {}}},
        {"Kesk_Ravik_fuelanr_100", {{"right tank", "left tank", "panel light"}, {}}},
        {"Kesk_Ravik_fuelanl_100", {{"left tank", "right tank", "panel light"}, {}}},
    };
    return uses;
}

std::string token_name(SINT32 number) {
    const SimToken* row = find_sim_token(number);
    return row != nullptr ? std::string(row->name) : "token " + std::to_string(number) + " (not in the table)";
}

std::string event_name(UINT32 number) {
    const SimEvent* row = find_sim_event(number);
    return row != nullptr ? std::string(row->name) : "event " + std::to_string(number) + " (not in the table)";
}

// Each control pressed at its middle and held long enough for its repeats
// and the crank's starting phase; the clock's back and forward from each
// end of the hour, where they carry into the hour.
std::map<std::string, Uses> uses_of_the_whole_panel() {
    PanelHost host;
    auto read = read_panel(PANEL_FILE);
    EXPECT_TRUE(read.ok()) << read.error;
    auto load = load_panel(host, read.layout, GAUGE_MODULE_DIR);
    EXPECT_TRUE(load.ok()) << load.error;
    host.set_token(sim_token::LeftTank, 40.0);
    host.set_token(sim_token::RightTank, 40.0);
    AircraftModel model(host);
    model.attach();
    host.start();
    auto run = [&](int updates) {
        for (int i = 0; i < updates; ++i) {
            model.step();
            host.update();
        }
    };
    run(2);
    for (int g = 0; g < host.gauge_count(); ++g) {
        for (const auto& row : GaugeView(host, g).mouse_rows()) {
            for (double minute : {0.0, 59.0}) {
                host.set_token(sim_token::Minute, minute);
                run(1);  // the clock's minute hand shows it
                host.press(g, row.box.x + row.box.width / 2, row.box.y + row.box.height / 2);
                run(60);
                host.release();
                run(2);
            }
        }
    }
    std::map<std::string, Uses> uses;
    for (int g = 0; g < host.gauge_count(); ++g) {
        Uses& used = uses[host.module_name(g)];
        for (SINT32 token : host.tokens_read(g)) used.tokens.insert(token_name(token));
    }
    for (const auto& event : host.key_events())
        uses[host.module_name(event.gauge)].events.insert(event_name(event.event));
    host.stop();
    return uses;
}

TEST(SimValues, EachGaugeReadsAndSendsWhatTheTableNamesForIt) {
    auto uses = uses_of_the_whole_panel();
    EXPECT_EQ(uses.size(), expected_uses().size());
    for (const auto& [module, expected] : expected_uses()) {
        EXPECT_EQ(uses[module].tokens, expected.tokens) << module << "'s tokens";
        EXPECT_EQ(uses[module].events, expected.events) << module << "'s key events";
    }
}

TEST(SimValues, EveryRowIsUsedByAGaugeAndNamedOnce) {
    std::set<std::string> tokens, events, names;
    for (const auto& [module, use] : expected_uses()) {
        tokens.insert(use.tokens.begin(), use.tokens.end());
        events.insert(use.events.begin(), use.events.end());
    }
    for (const auto& row : sim_tokens()) {
        EXPECT_TRUE(tokens.count(std::string(row.name))) << row.name << ": no gauge reads it";
        EXPECT_TRUE(names.insert("token " + std::string(row.name)).second) << row.name << " twice";
        EXPECT_EQ(find_sim_token(row.number), &row) << row.name << "'s number twice";
    }
    for (const auto& row : sim_events()) {
        EXPECT_TRUE(events.count(std::string(row.name))) << row.name << ": no gauge sends it";
        EXPECT_TRUE(names.insert("event " + std::string(row.name)).second) << row.name << " twice";
        EXPECT_EQ(find_sim_event(row.number), &row) << row.name << "'s number twice";
        EXPECT_EQ(row.number & 0xFFFF0000u, 0x10000u) << row.name << " is no key event (0x10000 + n)";
    }
    EXPECT_EQ(find_sim_token(62), nullptr);
    EXPECT_EQ(find_sim_event(65599), nullptr);
}

}  // namespace
