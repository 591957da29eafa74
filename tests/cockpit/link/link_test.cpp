// The link module through the panel host, over the loopback: a copy of the
// module loaded from a folder of its own with the file that says where it
// talks, and the host's own feed sockets as the live panel it feeds. One
// line per update with the tokens' values; lines back trigger exactly our
// gauges' events, everything else dropped and counted; a flood taken at 32
// datagrams an update; the file's lines and its defaults; the line read back
// through the live panel's map.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "feed/feed.h"
#include "feed/feed_link.h"
#include "feed/feed_socket.h"
#include "gauge_panel.h"
#include "panel/panel_host.h"
#include "recording_host.h"
#include "work_folder.h"

namespace {

using panel_host::FeedAddress;
using panel_host::FeedSocket;

const char* const LinkModule = "Kesk_Ravik_link_100";

// The fields of a line, in order, with the token each carries.
struct Field {
    const char* name;
    SINT32 token;
};
const Field Fields[] = {
    {"hour", 3},           {"minute", 4},           {"second", 5},
    {"panel-light", 10},   {"airspeed-kt", 61},     {"altitude-ft", 74},
    {"heading-deg", 83},   {"right-tank-gal", 303}, {"left-tank-gal", 304},
    {"rpm", 390},          {"throttle", 392},       {"mixture", 393},
    {"magneto-m2", 399},   {"magneto-m1", 400},     {"start-position", 401},
    {"oil-pressure", 418}, {"fuel-pressure", 425},
};

// The key events our gauges send: throttle, mixture, magnetos, starter
// crank, fuel cock and tank, altimeter knob, clock.
const UINT32 OurEvents[] = {65598, 65602, 65775, 65777, 65634, 65635, 65931, 65932, 65955,
                            65957, 65958, 65883, 65884, 65657, 65658, 65659, 65660};

// A wait on the loopback lasts until what it waits for has come; the bound
// only ends one that never would, generous for a busy machine under Wine.
bool wait_for(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

FeedAddress loopback(int port, const char* host = "127.0.0.1") {
    FeedAddress a;
    a.host = host;
    a.port = port;
    return a;
}

std::unique_ptr<FeedSocket> open_socket(const FeedAddress& at, const std::optional<FeedAddress>& reply) {
    auto opened = FeedSocket::open(at, reply);
    return opened.ok() ? std::move(opened.socket) : nullptr;
}

// A port no one listens at now, as the system gives one out.
int free_port() {
    auto socket = open_socket(loopback(0), std::nullopt);
    return socket ? socket->port() : 0;
}

// A copy of the module in a folder of its own, beside it the file that says
// where it talks (none when `config` is not given; a folder in its place
// when `folder_in_place`), loaded on a panel of its own and started.
struct LinkPanel {
    LinkPanel(const std::string& folder_name, const std::optional<std::string>& config, bool folder_in_place = false) {
        folder = test_support::fresh_folder(folder_name);
        const std::string module = test_support::module_path(LinkModule);
        const std::string copy = folder + "/" + std::filesystem::path(module).filename().string();
        std::filesystem::copy_file(module, copy);
        const std::string bitmaps = std::string(GAUGE_MODULE_DIR) + "/" + LinkModule + ".bitmaps";
        if (std::filesystem::exists(bitmaps)) std::filesystem::copy(bitmaps, folder + "/" + LinkModule + ".bitmaps");
        if (config) std::ofstream(folder + "/Kesk_Ravik_link_100.cfg", std::ios::binary) << *config;
        if (folder_in_place) std::filesystem::create_directory(folder + "/Kesk_Ravik_link_100.cfg");
        auto loaded = panel.host.load(copy);
        EXPECT_TRUE(loaded.ok()) << loaded.error;
        panel.gauge = loaded.gauge;
        panel.host.start();
    }

    // A count the module publishes; -1 while it publishes none.
    double count(const char* name) const {
        return host.named_variable(std::string("kesk_ravik_link_") + name).value_or(-1.0);
    }
    // Updates until the count reaches `value`; false if it never does.
    bool update_until(const char* name, double value) {
        return wait_for([&] {
            host.update();
            return count(name) >= value;
        });
    }

    std::string folder;
    test_support::GaugePanel panel;
    panel_host::PanelHost& host = panel.host;
};

std::string config_text(int send_port, int listen_port, const char* send_host = "127.0.0.1") {
    return "send udp:" + std::string(send_host) + ":" + std::to_string(send_port) +
           "\nlisten udp:127.0.0.1:" + std::to_string(listen_port) + "\n";
}

// The lines a socket has received by the time `count` have come.
std::vector<std::string> receive(FeedSocket& socket, std::size_t count) {
    std::vector<std::string> lines;
    wait_for([&] {
        for (auto& line : socket.receive()) lines.push_back(line);
        return lines.size() >= count;
    });
    return lines;
}

// The text of one field in a line, or nothing when the line leaves it out.
std::optional<std::string> field_text(const std::string& line, const std::string& name) {
    const std::string key = name + "=";
    std::size_t at = line.rfind(key, 0) == 0 ? 0 : line.find(" " + key);
    if (at == std::string::npos) return std::nullopt;
    if (at != 0) ++at;
    at += key.size();
    return line.substr(at, line.find(' ', at) - at);
}

// The peer the module feeds (the test's socket at 127.0.0.1) and the
// module's own port for lines back, both free.
class LinkTest : public testing::Test {
  protected:
    void SetUp() override {
        listen_port = free_port();
        ASSERT_NE(listen_port, 0);
        peer = open_socket(loopback(0), loopback(listen_port));
        ASSERT_TRUE(peer);
        link = std::make_unique<LinkPanel>(testing::UnitTest::GetInstance()->current_test_info()->name(),
                                           config_text(peer->port(), listen_port));
    }

    int listen_port = 0;
    std::unique_ptr<FeedSocket> peer;
    std::unique_ptr<LinkPanel> link;
};

TEST_F(LinkTest, DrawsNothingAndTakesNoClick) {
    panel_host::PanelHost& host = link->host;
    const int gauge = link->panel.gauge;
    EXPECT_EQ(host.gauge_name(gauge), "link");
    test_support::expect_chain(link->panel, {{0, ELEMENT_TYPE_STATIC_IMAGE, 0x100}});
    EXPECT_EQ(host.background_width(gauge), 1);
    EXPECT_EQ(host.background_height(gauge), 1);
    EXPECT_EQ(host.header(gauge)->size_x_mm, 1u);
    EXPECT_TRUE(host.click_boxes(gauge).empty());
    EXPECT_EQ(host.tooltip(gauge), 0u);
}

TEST_F(LinkTest, SendsOneLineAnUpdateWithEveryTokensValue) {
    panel_host::PanelHost& host = link->host;
    for (std::size_t i = 0; i < std::size(Fields); ++i) host.set_token(Fields[i].token, 100.5 + i);
    host.update();
    auto lines = receive(*peer, 1);
    ASSERT_EQ(lines.size(), 1u);
    auto parsed = panel_host::parse_feed_line(lines[0]);
    ASSERT_TRUE(parsed.ok()) << parsed.error << " in " << lines[0];
    ASSERT_EQ(parsed.fields.size(), std::size(Fields)) << lines[0];
    for (std::size_t i = 0; i < std::size(Fields); ++i) {
        EXPECT_EQ(parsed.fields[i].name, Fields[i].name);
        EXPECT_EQ(parsed.fields[i].value, 100.5 + i) << Fields[i].name;
    }

    host.update(4);
    EXPECT_EQ(receive(*peer, 4).size(), 4u);
    EXPECT_EQ(link->count("sent"), 5);
    EXPECT_EQ(link->count("send_failed"), 0);
}

TEST_F(LinkTest, WritesNumbersInPlainDecimalAndLeavesOutWhatItCannot) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        const char* text;  // nullptr: the field is left out
    };
    const Case cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {12.0, "12"},
        {104.25, "104.25"},
        {0.1, "0.1"},
        {-5.5, "-5.5"},
        {1.0 / 3.0, "0.333333"},
        {2.0 / 3.0, "0.666667"},
        {0.0000004, "0"},
        {-0.0000004, "0"},
        {0.9999996, "1"},
        {999999.9999996, "1000000"},
        {1048576.0, "1048576"},
        {2147483648.0, "2147483648"},
        {4294967296.5, "4294967296.5"},
        {123456789.125, "123456789.125"},
        {-999999999999.5, "-999999999999.5"},
        {1e12, nullptr},
        {-1e12, nullptr},
        {1e300, nullptr},
        {inf, nullptr},
        {-inf, nullptr},
        {std::numeric_limits<double>::quiet_NaN(), nullptr},
    };
    panel_host::PanelHost& host = link->host;
    for (const Case& c : cases) {
        host.set_token(61, c.value);
        host.update();
        auto lines = receive(*peer, 1);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(field_text(lines[0], "airspeed-kt"), c.text ? std::optional<std::string>(c.text) : std::nullopt)
            << c.value << " in " << lines[0];
        auto parsed = panel_host::parse_feed_line(lines[0]);
        EXPECT_TRUE(parsed.ok()) << parsed.error << " in " << lines[0];
        EXPECT_EQ(parsed.fields.size(), std::size(Fields) - (c.text ? 0 : 1)) << lines[0];
    }
}

TEST_F(LinkTest, LinesBackTriggerExactlyOurEventsWithTheirValues) {
    panel_host::PanelHost& host = link->host;
    std::vector<std::pair<UINT32, UINT32>> expected;
    UINT32 value = 0;
    for (UINT32 event : OurEvents) {
        peer->send("event=" + std::to_string(event) + " value=" + std::to_string(value) + " gauge=Kesk_Ravik_thr_100");
        expected.emplace_back(event, value);
        value = value * 7 + 1;
    }
    peer->send("event=65598 value=4294967295\r");  // a CR LF line end, the largest value
    expected.emplace_back(65598, 4294967295u);
    peer->send("gauge=Kesk_Ravik_clk_100\tevent=65660");  // any order, tabs, value 0 when not given
    expected.emplace_back(65660, 0);
    peer->send("event=65602 value=3 " + std::string(491, 'x'));  // 20 + 491 + LF: 512 bytes
    expected.emplace_back(65602, 3);

    ASSERT_TRUE(link->update_until("triggered", static_cast<double>(expected.size())));
    std::vector<std::pair<UINT32, UINT32>> triggered;
    for (const auto& key : host.key_events()) {
        triggered.emplace_back(key.event, key.value);
        EXPECT_EQ(key.gauge, link->panel.gauge);
    }
    EXPECT_EQ(triggered, expected);
    EXPECT_EQ(link->count("taken"), static_cast<double>(expected.size()));
    EXPECT_EQ(link->count("dropped"), 0);
}

TEST_F(LinkTest, DropsAndCountsEveryOtherLine) {
    struct Case {
        std::string line;  // sent with a LF after it
        const char* count;
    };
    const Case cases[] = {
        {"event=65599 value=0", "dropped_not_ours"},
        {"event=0", "dropped_not_ours"},
        {"event=4294967295 value=1", "dropped_not_ours"},
        {"value=1 gauge=Kesk_Ravik_thr_100", "dropped_not_event"},
        {"hello", "dropped_not_event"},
        {"events=65598", "dropped_not_event"},
        {"event=65598 value=4294967296", "dropped_malformed"},
        {"event=4294967296", "dropped_malformed"},
        {"event=65598x", "dropped_malformed"},
        {"event=-65598", "dropped_malformed"},
        {"event=+65598", "dropped_malformed"},
        {"event= value=0", "dropped_malformed"},
        {"event=65598 value=", "dropped_malformed"},
        {"event=65598 value=1.5", "dropped_malformed"},
        {"event=65598 event=65602", "dropped_malformed"},
        {"event=65598 value=0 value=1", "dropped_malformed"},
        {"event=65598\x01", "dropped_malformed"},
        {"event=65598\rvalue=0", "dropped_malformed"},
        {std::string("event=65598") + '\0', "dropped_malformed"},
        {"event=65602 value=3 " + std::string(492, 'x'), "dropped_malformed"},  // 20 + 492 + LF: 513 bytes
        {"sound=FSSound PlaySound \"SOUND\\Kesk_Ravik_sw1.wav\"", "ignored"},
        {"", "ignored"},
        {"   ", "ignored"},
    };
    panel_host::PanelHost& host = link->host;
    for (const Case& c : cases) {
        const double before = link->count(c.count), dropped = link->count("dropped");
        const double taken = link->count("taken");
        peer->send(c.line);
        ASSERT_TRUE(link->update_until("taken", taken + 1)) << c.line;
        EXPECT_EQ(link->count(c.count), before + 1) << c.line;
        EXPECT_EQ(link->count("dropped"), dropped + (std::string(c.count) == "ignored" ? 0 : 1)) << c.line;
    }
    EXPECT_TRUE(host.key_events().empty());
    EXPECT_EQ(link->count("triggered"), 0);
    EXPECT_EQ(link->count("taken"), static_cast<double>(std::size(cases)));
}

TEST_F(LinkTest, TakesAtMost32DatagramsAnUpdateAndTheRestAfter) {
    panel_host::PanelHost& host = link->host;
    constexpr int Sent = 3000;
    for (int i = 0; i < Sent; ++i) peer->send("event=65598 value=" + std::to_string(i));
    // On the loopback what was sent waits at the module's port already, up
    // to what the system's buffer holds.
    host.update();
    EXPECT_EQ(link->count("taken"), 32);
    ASSERT_EQ(host.key_events().size(), 32u);
    for (std::size_t i = 0; i < 32; ++i) EXPECT_EQ(host.key_events()[i].value, i);

    // Each update takes the next 32, in the order sent, until what the
    // system kept is gone.
    double taken = 32;
    for (int update = 0; update < Sent; ++update) {
        host.update();
        const double now = link->count("taken");
        EXPECT_LE(now - taken, 32) << "update " << update;
        const bool drained = now - taken < 32;
        taken = now;
        if (drained) break;
    }
    const auto& events = host.key_events();
    EXPECT_EQ(static_cast<double>(events.size()), taken);
    for (std::size_t i = 1; i < events.size(); ++i) EXPECT_LT(events[i - 1].value, events[i].value);
    EXPECT_LE(taken, Sent);
    EXPECT_EQ(link->count("dropped"), 0);
}

// Lines back count only from the peer it feeds: the address its `send` line
// names.
TEST(LinkSender, ADatagramFromAnotherAddressIsDroppedAndCounted) {
    const int listen_port = free_port();
    ASSERT_NE(listen_port, 0);
    // The module feeds 127.0.0.2; the test's socket at 127.0.0.1 is another.
    auto stranger = open_socket(loopback(0), loopback(listen_port));
    ASSERT_TRUE(stranger);
    {
        LinkPanel link("sender_other_host", config_text(free_port(), listen_port, "127.0.0.2"));
        stranger->send("event=65598 value=0");
        ASSERT_TRUE(link.update_until("taken", 1));
        EXPECT_EQ(link.count("dropped_sender"), 1);
        EXPECT_EQ(link.count("dropped"), 1);
        EXPECT_TRUE(link.host.key_events().empty());
    }

    // And the other way round: a socket of its own at another loopback
    // address. Natively only: under Wine a socket bound to 127.0.0.2 sends
    // from 127.0.0.1.
#if defined(_WIN32)
    GTEST_SKIP() << "under Wine a socket at 127.0.0.2 sends from 127.0.0.1";
#endif
    auto other = open_socket(loopback(0, "127.0.0.2"), loopback(listen_port));
    ASSERT_TRUE(other);
    auto peer = open_socket(loopback(0), loopback(listen_port));
    ASSERT_TRUE(peer);
    LinkPanel link("sender_other_socket", config_text(peer->port(), listen_port));
    other->send("event=65598 value=0");
    peer->send("event=65602 value=0");
    ASSERT_TRUE(link.update_until("taken", 2));
    EXPECT_EQ(link.count("dropped_sender"), 1);
    ASSERT_EQ(link.host.key_events().size(), 1u);
    EXPECT_EQ(link.host.key_events()[0].event, 65602u);
}

// Where it talks comes from the file beside it, read at pre-initialize; the
// defaults (lines to 127.0.0.1:5520, lines back at 127.0.0.1:5521) stand for
// a file it cannot read and for each line that does not read.
TEST(LinkConfig, TheFileSaysWhereItTalksAndTheDefaultsStandForTheRest) {
    constexpr int DefaultSend = 5520, DefaultListen = 5521;
    // The default ports are those of a live panel running here; the case
    // waits for no one else's.
    auto default_peer = open_socket(loopback(DefaultSend), loopback(DefaultListen));
    if (!default_peer || !open_socket(loopback(DefaultListen), std::nullopt))
        GTEST_SKIP() << "port 5520 or 5521 is in use on this machine";
    const int send_port = free_port(), listen_port = free_port();
    auto peer = open_socket(loopback(send_port), loopback(listen_port));
    ASSERT_TRUE(peer);
    const std::string s = std::to_string(send_port), l = std::to_string(listen_port);
    struct Case {
        const char* name;
        std::optional<std::string> file;  // none: no file, or a folder in its place
        bool folder;
        bool own_send, own_listen;  // the file's ports, else the defaults
    };
    const Case cases[] = {
        {"no_file", std::nullopt, false, false, false},
        {"a_folder", std::nullopt, true, false, false},
        {"both", "# the live panel\n\nsend udp:127.0.0.1:" + s + "   # its --feed\n\tlisten  udp:localhost:" + l, false,
         true, true},
        {"bad_listen", "send udp:" + s + "\nlisten udp:127.0.0.1\nlisten nowhere\nfly udp:1\n", false, true, false},
        {"bad_send",
         "send tcp:127.0.0.1:" + s + "\nsend udp:127.0.0.1:65536\nsend udp:127.0.0.256:" + s + "\nsend udp:127.0.0:" +
             s + "\nsend udp:127.0.0.1:" + s + " more\nSEND udp:" + s + "\r\nlisten udp:127.0.0.1:" + l + "\r\n",
         false, false, true},
        {"binary", std::string("\x00\xff\x01send udp:", 12) + s + "\n\x7f\x80\n", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkPanel link(std::string("config_") + c.name, c.file, c.folder);
        FeedSocket& sends_to = c.own_send ? *peer : *default_peer;
        FeedSocket& other = c.own_send ? *default_peer : *peer;
        link.host.update();
        EXPECT_EQ(receive(sends_to, 1).size(), 1u);
        EXPECT_TRUE(other.receive().empty());

        // Lines back from 127.0.0.1, the peer it feeds in every case, to the
        // port it listens at: each socket sends to its own reply port.
        (c.own_listen ? *peer : *default_peer).send("event=65598 value=7");
        EXPECT_TRUE(link.update_until("triggered", 1));
        ASSERT_EQ(link.host.key_events().size(), 1u);
        EXPECT_EQ(link.host.key_events()[0].value, 7u);
        peer->receive();
        default_peer->receive();
    }
}

// The live panel's side: the module's line through the map in
// panel/feeds/link.cfg gives back every token's value, and what the live
// panel's gauges send comes back to the module as its key events.
TEST(LinkFeed, TheLiveMapReadsTheModulesLineIntoTheSameTokens) {
    const int feed_port = free_port(), listen_port = free_port();
    auto setup = panel_host::read_feed_setup("udp:127.0.0.1:" + std::to_string(feed_port), LINK_MAP_FILE,
                                             "udp:127.0.0.1:" + std::to_string(listen_port));
    ASSERT_TRUE(setup.ok()) << setup.error;
    auto opened = panel_host::FeedLink::open(std::move(setup.setup));
    ASSERT_TRUE(opened.ok()) << opened.error;
    panel_host::FeedLink& feed = *opened.link;

    LinkPanel link("feed", config_text(feed_port, listen_port));
    // Values as a flight gives them: each in its token's own unit.
    const double values[] = {14,     35,   12,    1, 104.25, 3280.5, 271.125, 20.5,  18.75,
                             1523.5, 0.75, 0.875, 1, 1,      0,      1835.5,  614.25};
    static_assert(std::size(values) == std::size(Fields));
    for (std::size_t i = 0; i < std::size(Fields); ++i) link.host.set_token(Fields[i].token, values[i]);
    link.host.update();

    panel_host::PanelHost live;
    double now_s = 0;
    ASSERT_TRUE(wait_for([&] {
        feed.before_update(live, now_s += 1.0 / 18);
        return feed.status(now_s).lines >= 1;
    }));
    EXPECT_EQ(feed.status(now_s).bad_lines, 0);
    EXPECT_TRUE(feed.status(now_s).never_had.empty());
    EXPECT_TRUE(feed.status(now_s).unmapped.empty());
    for (std::size_t i = 0; i < std::size(Fields); ++i)
        EXPECT_EQ(live.token(Fields[i].token), values[i]) << Fields[i].name;

    feed.key_event(panel_host::KeyEvent{65775, 0, 0}, "Kesk_Ravik_Mix_100", now_s);
    feed.after_update(now_s);
    ASSERT_TRUE(link.update_until("triggered", 1));
    ASSERT_EQ(link.host.key_events().size(), 1u);
    EXPECT_EQ(link.host.key_events()[0].event, 65775u);
}

}  // namespace
