// The feed: its line protocol, the map and what a bad one reports (file and
// line), the conversions into the gauges' units, lines refused and never
// applied, the stale state, the lines sent back for the gauges' events, and
// the sockets over the loopback, on both targets.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "feed/feed.h"
#include "feed/feed_link.h"
#include "feed/feed_map.h"
#include "feed/feed_socket.h"
#include "scenario/scenario.h"

namespace {

using namespace panel_host;

// Parses a map the test expects to be good, under the name m.cfg that its errors carry. A function
// that returns a value cannot use ASSERT, so a bad map is reported here and the test still goes on
// with whatever map came back.
FeedMap map_of(const std::string& text) {
    FeedMapRead read = parse_feed_map(text, "m.cfg");
    EXPECT_TRUE(read.ok()) << read.error;
    return read.map;
}

// Runs of spaces and tabs separate the fields, and blanks at either end of the line are ignored. A
// name may hold letters, digits, hyphen, underscore and dot; a value may be signed or carry an
// exponent, so 5e2 reads as 500.
TEST(FeedLine, FieldsAreNamesAndFiniteNumbers) {
    FeedLine line = parse_feed_line("  airspeed-kt=104.25\taltitude-ft=-12 tank_0.gal=5e2 ");
    ASSERT_TRUE(line.ok()) << line.error;
    ASSERT_EQ(line.fields.size(), 3u);
    EXPECT_EQ(line.fields[0].name, "airspeed-kt");
    EXPECT_EQ(line.fields[0].value, 104.25);
    EXPECT_EQ(line.fields[1].value, -12.0);
    EXPECT_EQ(line.fields[2].name, "tank_0.gal");
    EXPECT_EQ(line.fields[2].value, 500.0);
    // A line with nothing on it is good and has no fields; it is not an error. The stale test
    // further down relies on this: blank lines must not count as bad ones.
    EXPECT_TRUE(parse_feed_line("").ok());
    EXPECT_TRUE(parse_feed_line(" \t ").fields.empty());

    // The line is a std::string because the last case is built at run time. The error is looked
    // for anywhere in the message, so a case may give just the part it is about.
    struct Case {
        std::string line;
        const char* error;
    };
    // A message quotes the field at fault and counts fields from 1; an unprintable byte is quoted
    // as an escape, so the byte 1 shows as the four characters \x01. The last case is nothing but
    // spaces, which would otherwise be a good empty line: the length limit therefore counts the
    // raw bytes, before blanks are dropped.
    const Case bad[] = {
        {"a=1 b", "field 2 'b' is not NAME=VALUE"},
        {"=1", "field 1 '=1' is not NAME=VALUE"},
        {"a b=1", "field 1 'a' is not NAME=VALUE"},
        {"sp@ce=1", "field 1 'sp@ce=1' is not NAME=VALUE"},
        {"a=", "field 1 'a=': the value is not a finite number"},
        {"a=1.5kt", "field 1 'a=1.5kt': the value is not a finite number"},
        {"a=nan", "field 1 'a=nan': the value is not a finite number"},
        {"a=inf", "the value is not a finite number"},
        {"a=1e999", "the value is not a finite number"},
        {"a=0x10", "the value is not a finite number"},
        {"a=+1", "the value is not a finite number"},
        {"a=1 a=2", "field 2: a is given twice"},
        {"a=1\x01", "field 1 'a=1\\x01': the value is not a finite number"},
        {std::string(kMaxFeedLineBytes + 1, ' '), "longer than 1024 bytes"},
    };
    for (const auto& c : bad) {
        FeedLine parsed = parse_feed_line(c.line);
        EXPECT_FALSE(parsed.ok()) << c.line;
        // A refused line hands over no fields at all, even where the first were good, as in 'a=1
        // b'. A caller can thus never apply half a line.
        EXPECT_TRUE(parsed.fields.empty()) << c.line;
        EXPECT_NE(parsed.error.find(c.error), std::string::npos) << c.line << " gave: " << parsed.error;
    }
    // Builds 65 fields, one past the limit. They take 380 bytes, well inside the 1024 allowed, so
    // it is the field count that refuses the line and not its length.
    std::string many;
    for (std::size_t i = 0; i <= kMaxFeedFields; ++i) many += "f" + std::to_string(i) + "=1 ";
    EXPECT_EQ(parse_feed_line(many).error, "more than 64 fields");
}

TEST(FeedMap, ErrorsNameTheFileTheLineAndWhatIsWrong) {
    // The expected text is matched from the first character, so the file name and line number are
    // checked in each case while a long list at the end of a message may be left out.
    struct Case {
        std::string text;
        const char* error;  // expected start
    };
    const Case cases[] = {
        {"", "m.cfg: the map feeds no token (no 'in' row)"},
        {"# only a comment\nout t add 1 1\n", "m.cfg: the map feeds no token"},
        {"fly 1\n", "m.cfg:1: unknown row 'fly' (known: in, out, stale, separator)"},
        {"in a\n", "m.cfg:1: expected: in FIELD TOKEN [UNIT] [scale FACTOR] | in FIELD TOKEN bit N"},
        {"in a 0\n", "m.cfg:1: '0' is not a token number (1 to 2147483647)"},
        {"in a x61\n", "m.cfg:1: 'x61' is not a token number"},
        {"in a? 61\n", "m.cfg:1: 'a?' is not a field name"},
        {"in a 61 knots\n", "m.cfg:1: unknown unit 'knots' (known: kt, km/h,"},
        {"in a 61 psi\n", "m.cfg:1: psi is a pressure, and token 61 is read in kt, a speed"},
        {"in a 3 deg\n", "m.cfg:1: token 3 is a plain number here: give it no unit"},
        {"in a 61 kt scale\n", "m.cfg:1: expected: in FIELD TOKEN"},
        {"in a 61 kt scale 0\n", "m.cfg:1: a scale of 0 would show nothing of the field"},
        {"in a 61 kt scale x\n", "m.cfg:1: 'x' is not a number (the scale)"},
        {"in a 61 kt scale 1 2\n", "m.cfg:1: expected: in FIELD TOKEN"},
        {"in a 400 bit 31\n", "m.cfg:1: '31' is not a bit number (0 to 30)"},
        {"in a 400 bit 0 scale 2\n", "m.cfg:1: a bit row is 'in FIELD TOKEN bit N', with no unit or scale"},
        {"in a 61\n\nin b 61 kt\n", "m.cfg:3: token 61 is fed already by a on line 1"},
        {"in m 400 bit 0\nin m 400 bit 1\n", "m.cfg:2: token 400 is fed already by m on line 1"},
        {"in a 61\nout t\n", "m.cfg:2: no key event changes t: add or set one"},
        {"in a 61\nout t add 65598\n", "m.cfg:2: 'add' (word 3) is not expected here"},
        {"in a 61\nout t add 0 1\n", "m.cfg:2: '0' is not a key event (1 to 4294967295)"},
        {"in a 61\nout t add 1 x\n", "m.cfg:2: 'x' is not a number (the amount added)"},
        {"in a 61\nout t add 1 1 set 2 1\n", "m.cfg:2: t both adds and sets: a field does one or the other"},
        {"in a 61\nout t add 1 1 add 1 2\n", "m.cfg:2: event 1 changes t twice"},
        {"in a 61\nout t follows a add 1 1\n", "m.cfg:2: t adds: it carries only what was added"},
        {"in a 61\nout t set 1 1 hold 0\n", "m.cfg:2: a hold lasts more than 0 and at most 3600 s"},
        {"in a 61\nout t set 1 1 hold 1 hold 2\n", "m.cfg:2: 'hold' (word 8) is not expected here"},
        {"in a 61\nout t set 1 1\nout t set 2 1\n", "m.cfg:3: field t is sent already (line 2)"},
        {"in a 61\nstale 0\n", "m.cfg:2: a feed is stale after more than 0 and at most 3600 s"},
        {"in a 61\nstale 1\nstale 2\n", "m.cfg:3: 'stale' is given already on line 2"},
        {"in a 61\nseparator .\n", "m.cfg:2: expected: separator space|tab|,|;|:||"},
        {"in a 61\rin b 74\n", "m.cfg:1: a line ends in a carriage return alone"},
    };
    for (const auto& c : cases) {
        FeedMapRead read = parse_feed_map(c.text, "m.cfg");
        EXPECT_FALSE(read.ok()) << c.text;
        EXPECT_EQ(read.error.rfind(c.error, 0), 0u) << c.text << " gave: " << read.error;
    }
    // Makes 257 rows, each with its own field and its own token from 1000 to 1256. Were any
    // repeated, the duplicate check could answer before the row limit does.
    std::string rows;
    for (int i = 0; i <= 256; ++i) rows += "in f" + std::to_string(i) + " " + std::to_string(1000 + i) + "\n";
    EXPECT_EQ(parse_feed_map(rows, "m.cfg").error, "m.cfg:257: more than 256 rows");
    EXPECT_EQ(read_feed_map("/no/such/map.cfg").error, "/no/such/map.cfg: does not exist");
}

// Each unit's conversion against its definition, not against the table:
// one row for every unit a map may name, into a token of its kind.
TEST(FeedMap, UnitsConvertIntoTheUnitTheGaugeReads) {
    // The expected factors are worked out here from the definitions, so a wrong number in the
    // converter's table cannot agree with itself. One knot comes to about 0.5144 m/s.
    const double knot_m_per_s = 1852.0 / 3600.0;  // a nautical mile an hour
    const double foot_m = 0.3048;
    const double kg_per_cm2_pa = 9.80665e4;         // a kilogram-force on a square centimetre
    // The oil gauge counts 2048 units for 1 kg/cm2, which is 98066.5 Pa. One psi, about 6894.76
    // Pa, therefore comes to about 144 units.
    const double oil_gauge = 2048 / kg_per_cm2_pa;  // the oil gauge's units in a pascal
    struct Row {
        const char* unit;
        int token;
        double factor;
    };
    // The token decides which unit a field is converted into: 61 takes knots, 74 feet, 83 degrees,
    // 303 gallons, 418 oil gauge units and 425 fuel gauge units. The rows must stand in the order
    // of feed_unit_names(), because the list gathered from them is compared with it as a whole.
    const Row rows[] = {
        {"kt", 61, 1.0},
        {"km/h", 61, 1000.0 / 3600.0 / knot_m_per_s},
        {"m/s", 61, 1.0 / knot_m_per_s},
        {"mph", 61, 1609.344 / 3600.0 / knot_m_per_s},  // a statute mile is 1609.344 m
        {"fps", 61, foot_m / knot_m_per_s},
        {"ft", 74, 1.0},
        {"m", 74, 1.0 / foot_m},
        {"deg", 83, 1.0},
        {"rad", 83, 180.0 / 3.14159265358979323846},
        {"rpm", 390, 1.0},
        {"gal", 303, 1.0},
        {"l", 303, 1.0 / 3.785411784},                                       // a US gallon is 231 cubic inches
        {"psi", 418, 0.45359237 * 9.80665 / (0.0254 * 0.0254) * oil_gauge},  // a pound-force on a square inch
        {"kPa", 418, 1000.0 * oil_gauge},
        {"bar", 418, 1e5 * oil_gauge},
        {"inHg", 418, 3386.389 * oil_gauge},
        {"kg/cm2", 418, 2048.0},
        {"oil-gauge", 425, 10.0},  // the fuel gauge reads 2048 a 0.1 kg/cm2
        {"fuel-gauge", 418, 0.1},
        {"ratio", 392, 1.0},
        {"percent", 392, 0.01},
    };
    std::vector<std::string> covered;
    for (const auto& row : rows) {
        FeedMap map = map_of(std::string("in f ") + std::to_string(row.token) + " " + row.unit + "\n");
        ASSERT_EQ(map.inputs.size(), 1u) << row.unit;
        // The tolerance is relative, a billionth of the factor, so that 0.01 for percent and 2048
        // for kg/cm2 are held to the same precision.
        EXPECT_NEAR(map.inputs[0].factor, row.factor, row.factor * 1e-9) << row.unit;
        covered.push_back(row.unit);
    }
    EXPECT_EQ(covered, feed_unit_names()) << "a unit without its row here";
    // The scale multiplies the unit's; a token without a unit is a plain number.
    FeedMap map = map_of("in rpm 390 rpm scale 0.5\nin kmh 61 km/h scale 2\nin plain 3\n");
    ASSERT_EQ(map.inputs.size(), 3u);
    EXPECT_EQ(map.inputs[0].factor, 0.5);
    // The unit gives 1 / 1.852 knots for 1 km/h and the scale doubles it, about 1.08 in all.
    EXPECT_NEAR(map.inputs[1].factor, 2.0 / 1.852, 1e-12);
    EXPECT_EQ(map.inputs[2].factor, 1.0);
    EXPECT_EQ(token_unit(61), "kt");
    EXPECT_EQ(token_unit(3), "");
}

// Follows one feed through good and bad lines. receive() only stores values; the tokens change
// when apply() writes them to the host, so each step here calls both before it looks at a token.
TEST(Feed, AppliesTheLastValuesThroughTheMapAndNeverABadLine) {
    PanelHost host;
    Feed feed(map_of("in speed 61 km/h\nin mag 400 bit 0\nin mag 399 bit 1\nin rpm 390 rpm scale 0.5\n"));
    feed.apply(host);  // nothing received: nothing written
    EXPECT_EQ(host.token(61), 0.0);
    host.set_token(390, 700.0);

    // 185.2 km/h is 100 knots. The mag value 2 is binary 10, so bit 0 gives token 400 a 0 and bit
    // 1 gives token 399 a 1. The map has no row for 'other', which is no error: it is listed in
    // the status as unmapped.
    feed.receive("speed=185.2 mag=2 other=1", 0.0);
    feed.apply(host);
    EXPECT_NEAR(host.token(61), 100.0, 1e-12);
    EXPECT_EQ(host.token(400), 0.0);
    EXPECT_EQ(host.token(399), 1.0);
    EXPECT_EQ(host.token(390), 700.0);  // no rpm yet: the token keeps its own value

    // A line with one bad field changes nothing; the good one after it does.
    feed.receive("speed=1 mag=3 rpm=x", 0.1);
    feed.apply(host);
    EXPECT_NEAR(host.token(61), 100.0, 1e-12);
    EXPECT_EQ(host.token(400), 0.0);
    // A bit row drops the fraction first: 3.9 counts as 3, binary 11, and sets both tokens. The
    // rpm is scaled, 2700 * 0.5 = 1350.
    feed.receive("rpm=2700 mag=3.9", 0.2);
    feed.apply(host);
    EXPECT_EQ(host.token(390), 1350.0);
    EXPECT_EQ(host.token(400), 1.0);
    EXPECT_EQ(host.token(399), 1.0);
    feed.receive("mag=-1", 0.3);  // no bits of a negative number
    feed.apply(host);
    EXPECT_EQ(host.token(400), 0.0);

    // Four lines were received: three good and one refused. The refused one is not among the good
    // lines, and its message quotes the whole line before naming the bad field.
    FeedStatus status = feed.status(0.3);
    EXPECT_EQ(status.lines, 3);
    EXPECT_EQ(status.bad_lines, 1);
    EXPECT_EQ(status.last_bad, "'speed=1 mag=3 rpm=x': field 3 'rpm=x': the value is not a finite number");
    EXPECT_EQ(status.unmapped, std::vector<std::string>{"other"});
    // The three values are those of the mapped fields speed, mag and rpm; 'other' is left out of
    // them.
    ASSERT_EQ(status.values.size(), 3u);
    EXPECT_EQ(status.values[0].name, "speed");
    EXPECT_EQ(status.values[0].value, 185.2);  // as received, before its conversion
}

// Times are passed in by the caller, so the test needs no waiting. With a limit of 1.5 s and a
// good line at 1.0, the feed is live at 2.4 and stale at exactly 2.5: the limit itself already
// counts as stale.
TEST(Feed, IsStaleOnceNoLineCameForTheMapsTimeAndKeepsItsValues) {
    PanelHost host;
    Feed feed(map_of("stale 1.5\nin speed 61\nin alt 74\n"));
    EXPECT_EQ(feed.state(0.0), FeedState::Waiting);
    EXPECT_EQ(feed.status(0.0).never_had, (std::vector<std::string>{"speed", "alt"}));
    feed.receive("speed=90", 1.0);
    EXPECT_EQ(feed.state(2.4), FeedState::Live);
    feed.receive("garbage", 2.4);  // a refused line is no sign of life
    EXPECT_EQ(feed.state(2.5), FeedState::Stale);
    // Nor is a blank one: a source that sends only line ends is dead.
    for (const char* blank : {"", "   ", "\t \t"}) feed.receive(blank, 2.5);
    EXPECT_EQ(feed.state(2.6), FeedState::Stale);
    // The three blank lines are counted neither as good nor as bad, so the counts still show the
    // one good line and the one refused.
    EXPECT_EQ(feed.status(2.6).lines, 1);
    EXPECT_EQ(feed.status(2.6).bad_lines, 1);
    // A stale feed still writes its last values when applied; staleness is reported through the
    // state and does not clear the gauges. One good line at 3.0 makes it live again, even though
    // it carries a different field.
    feed.apply(host);
    EXPECT_EQ(host.token(61), 90.0);
    feed.receive("alt=1000", 3.0);
    EXPECT_EQ(feed.state(3.0), FeedState::Live);
    EXPECT_TRUE(feed.status(3.0).never_had.empty());
}

// One map with the three ways a field can be sent, in the order of the line: thr adds up steps,
// starter is set to 1 for half a second, and left repeats the received field of that name unless
// an event has set it within the last 2 s. The two 'in' rows supply what left follows and a thr
// the output must not mix in.
const char* kOutMap =
    "in thr 392\nin left 3\nseparator ,\n"
    "out thr add 65598 0.05 add 65602 -0.05\n"
    "out starter set 65931 1 hold 0.5\n"
    "out left follows left hold 2 set 65955 0 set 65957 1\n";

// The out rows pick events by number, so the other two members are fixed values with no bearing on
// these tests.
KeyEvent event(UINT32 number) { return KeyEvent{number, 0, 3}; }

TEST(Feed, SendsItsFieldsWhenAnEventChangesThem) {
    Feed feed(map_of(kOutMap));
    EXPECT_TRUE(feed.outgoing(0.0).empty());
    // Before the followed field has come, a line would send 0 for it: the
    // steps wait, adding up.
    feed.key_event(event(65598), "thr", 0.0);
    EXPECT_TRUE(feed.outgoing(0.0).empty());
    feed.receive("left=1 thr=0.5", 0.0);
    feed.key_event(event(65598), "thr", 0.0);
    // Two steps of 0.05, one from before the source's first line and one after it, make 0.1. The
    // received thr=0.5 is not part of it, since an adding field sends the steps alone. The starter
    // is at rest with 0, and left repeats the source's 1.
    EXPECT_EQ(feed.outgoing(0.0), std::vector<std::string>{"0.1,0,1"});
    EXPECT_TRUE(feed.outgoing(0.1).empty());  // nothing changed since
    feed.key_event(event(65602), "thr", 0.1);
    feed.key_event(event(65931), "crank", 0.1);
    feed.key_event(event(65955), "fuel", 0.1);
    feed.key_event(event(12345), "clock", 0.1);  // no field of the map
    // The sum started again after the last line, so thr is just the new step of -0.05. The starter
    // is held at 1 until 0.6 and left at 0 until 2.1, unless renewed.
    EXPECT_EQ(feed.outgoing(0.1), std::vector<std::string>{"-0.05,1,0"});
    // The crank turned on, the fuel cock sent again as it stands: the holds
    // renew and nothing needs saying. Once the crank stops, its half second
    // ends and a line says so; the fuel cock's position holds for 2 s
    // against the source's own report, then the source's value counts.
    feed.receive("left=1", 0.3);
    // Renewed at 0.4, the starter's hold now ends at 0.9 and the fuel cock's at 2.4. A hold is
    // over at the very moment it ends, hence nothing at 0.8 and 2.3 but a line at 0.9 and 2.4.
    feed.key_event(event(65931), "crank", 0.4);
    feed.key_event(event(65955), "fuel", 0.4);
    EXPECT_TRUE(feed.outgoing(0.8).empty());
    EXPECT_EQ(feed.outgoing(0.9), std::vector<std::string>{"0,0,0"});
    EXPECT_TRUE(feed.outgoing(2.3).empty());
    EXPECT_EQ(feed.outgoing(2.4), std::vector<std::string>{"0,0,1"});
    EXPECT_EQ(feed.status(2.4).sent, 4);
}

// With no out rows there is no fixed line to fill, so each call is written out as text instead.
// Events and sounds share one queue and leave in the order they came; outgoing() empties it, so a
// second call has nothing.
TEST(Feed, WithoutOutFieldsEachEventAndSoundCallIsALine) {
    Feed feed(map_of("in speed 61\n"));
    feed.key_event(KeyEvent{65598, 0, 15}, "Kesk_Ravik_thr_100", 0.0);
    feed.sound_call("FSSound SoundPlay handle=1");
    feed.key_event(KeyEvent{65660, 7, 2}, "Kesk_Ravik_clk_100", 0.0);
    EXPECT_EQ(feed.outgoing(0.0), (std::vector<std::string>{"event=65598 value=0 gauge=Kesk_Ravik_thr_100",
                                                            "sound=FSSound SoundPlay handle=1",
                                                            "event=65660 value=7 gauge=Kesk_Ravik_clk_100"}));
    EXPECT_TRUE(feed.outgoing(0.1).empty());
}

TEST(FeedAddress, ReadsTheFormsAndNamesWhatIsExpected) {
    // A port alone means this machine, and localhost is turned into its numeric form. Other host
    // names are refused, as are ports outside 1 to 65535, address parts above 255 and a trailing
    // blank.
    auto read = parse_feed_address("udp:5501");
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.address.text(), "udp:127.0.0.1:5501");
    read = parse_feed_address("tcp:localhost:80");
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.address.text(), "tcp:127.0.0.1:80");
    read = parse_feed_address("udp:10.1.2.3:65535");
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.address.host, "10.1.2.3");
    for (const char* bad : {"5501", "udp:", "udp:0", "udp:65536", "udp:x", "tcp:1.2.3:5", "tcp:1.2.3.256:5",
                            "udp:host.example:5", "serial:5", "udp:5501 "}) {
        read = parse_feed_address(bad);
        EXPECT_FALSE(read.ok()) << bad;
        EXPECT_EQ(read.error.rfind("'" + std::string(bad) + "' is not an address: expected udp:PORT", 0), 0u)
            << read.error;
    }
}

// A wait on the loopback lasts until what it waits for has come; the bound
// only ends one that never would, generous for a busy machine under Wine.
bool wait_for(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    // The condition is tried before the clock is looked at, so one that already holds returns at
    // once. It has to do its own polling, because nothing else drives the sockets while this loop
    // sleeps.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Waits for `count` lines from a socket on the loopback; the other end,
// polled as a panel polls it every update, finishes its sending.
std::vector<std::string> receive_from(FeedSocket& socket, std::size_t count, FeedSocket* other = nullptr) {
    // Lines are gathered over many polls, and one poll may bring several, so the result can exceed
    // count. The outcome of the wait is ignored: on a timeout the short list goes back and the
    // caller's comparison fails.
    std::vector<std::string> lines;
    wait_for([&] {
        if (other != nullptr) other->receive();
        for (auto& line : socket.receive()) lines.push_back(line);
        return lines.size() >= count;
    });
    return lines;
}

// Sets the protocol and port and leaves the host as a new address has it. Port 0 asks the system
// for a free port, so tests running together do not collide; port() on the opened socket then
// tells which it was.
FeedAddress loopback(bool tcp, int port) {
    FeedAddress a;
    a.tcp = tcp;
    a.port = port;
    return a;
}

// Passes ownership of the socket to the caller. If opening failed the reason is reported here and
// the pointer may be null, so check it before use.
std::unique_ptr<FeedSocket> open_socket(const FeedAddress& at, const std::optional<FeedAddress>& reply) {
    FeedSocketOpen opened = FeedSocket::open(at, reply);
    EXPECT_TRUE(opened.ok() && opened.socket) << opened.error;
    return std::move(opened.socket);
}

TEST(FeedSocket, UdpLinesGoToTheReplyAddressOrBackToTheSender) {
    auto panel = open_socket(loopback(false, 0), std::nullopt);
    ASSERT_TRUE(panel);
    auto source = open_socket(loopback(false, 0), loopback(false, panel->port()));
    ASSERT_TRUE(source);
    // With nothing sent yet, receive() returns an empty list instead of waiting. A panel polls it
    // in its update loop and must not be held up there.
    EXPECT_EQ(panel->receive(), std::vector<std::string>{});
    panel->send("nobody to send to yet");
    EXPECT_EQ(panel->unsent(), 1);

    source->send("a=1");
    source->send("b=2\r");  // CR LF line ends are taken
    EXPECT_EQ(receive_from(*panel, 2), (std::vector<std::string>{"a=1", "b=2"}));
    // The panel was given no reply address. It can answer now because the lines just received told
    // it where the source is, which is why the same call before them was counted as unsent.
    panel->send("back");
    EXPECT_EQ(receive_from(*source, 1), std::vector<std::string>{"back"});

    // A line past the bound arrives cut one byte past it, so the feed
    // refuses it as too long.
    source->send(std::string(3000, 'x'));
    auto cut = receive_from(*panel, 1);
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].size(), kMaxFeedLineBytes + 1);
    EXPECT_EQ(parse_feed_line(cut[0]).error, "longer than 1024 bytes");

    // The same port twice cannot be listened at.
    FeedSocketOpen again = FeedSocket::open(loopback(false, panel->port()), std::nullopt);
    EXPECT_FALSE(again.ok());
    EXPECT_FALSE(again.socket);
    // Only the start of the message is compared, since the reason after it comes from the
    // operating system and differs between the targets.
    EXPECT_EQ(again.error.rfind(loopback(false, panel->port()).text() + ": cannot listen: ", 0), 0u) << again.error;
}

TEST(FeedSocket, TcpLinesArriveWholeWhateverTheirPieces) {
    auto panel = open_socket(loopback(true, 0), std::nullopt);
    ASSERT_TRUE(panel);
    auto source = open_socket(loopback(true, 0), loopback(true, panel->port()));
    ASSERT_TRUE(source);
    source->send("a=1");
    source->send(std::string(2000, 'y'));
    source->send("b=2");
    // The source is passed along so that it is polled too: its connection is completed and its
    // queued lines are sent from its own receive() calls. The middle line is cut to 1025 bytes and
    // the rest of it dropped up to its line end, so b=2 still arrives as a line of its own.
    auto lines = receive_from(*panel, 3, source.get());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "a=1");
    EXPECT_EQ(lines[1].size(), kMaxFeedLineBytes + 1);
    EXPECT_EQ(lines[2], "b=2");
    EXPECT_EQ(source->unsent(), 0);

    // Nothing listens at the reply address: the lines are counted unsent.
    auto lonely = open_socket(loopback(true, 0), loopback(true, panel->port() == 1 ? 2 : 1));
    // A refused connection does not show in send() itself. The socket has to be polled until the
    // failure arrives, and only then is the line counted as unsent and the problem text filled in.
    lonely->send("x=1");
    wait_for([&] {
        lonely->receive();
        return lonely->unsent() != 0;
    });
    EXPECT_EQ(lonely->unsent(), 1);
    EXPECT_NE(lonely->problem().find("cannot connect"), std::string::npos) << lonely->problem();
}

// Replaces any file left by an earlier run. The ASSERT leaves just this helper when the file
// cannot be opened; the test that called it runs on.
void write_file(const std::string& path, const char* text) {
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr) << path;
    std::fputs(text, f);
    std::fclose(f);
}

TEST(FeedLink, ReplaysARecordedFeedOneLinePerUpdate) {
    const std::string dir = GAUGE_TEST_WORK_DIR;
    const std::string map = dir + "/replay.cfg", replay = dir + "/replay.feed";
    write_file(map, "in speed 61\n");
    write_file(replay, "# recorded\nspeed=10\n\nspeed=oops\nspeed=30\n");
    FeedSetupRead read = read_feed_setup("replay:" + replay, map, "");
    ASSERT_TRUE(read.ok()) << read.error;
    // The comment line is dropped when the recording is read, but the blank line stays, because
    // each line stands for one update and a blank one is an update that brings nothing.
    EXPECT_EQ(read.setup.replay, (std::vector<std::string>{"speed=10", "", "speed=oops", "speed=30"}));
    FeedLinkOpen opened = FeedLink::open(read.setup);
    ASSERT_TRUE(opened.ok() && opened.link) << opened.error;
    auto& link = opened.link;
    EXPECT_FALSE(link->live());
    PanelHost host;
    std::vector<double> seen;
    for (int update = 0; update < 5; ++update) {
        link->before_update(host, update / kFeedUpdatesPerSecond);
        seen.push_back(host.token(61));
    }
    // Update by update: 10 arrives, the blank line keeps it, the bad line is refused and keeps it,
    // then 30 arrives. The fifth update is past the end of the recording, which neither starts
    // over nor clears the token.
    EXPECT_EQ(seen, (std::vector<double>{10, 10, 10, 30, 30}));
    EXPECT_EQ(link->status(0.3).bad_lines, 1);

    EXPECT_EQ(read_feed_setup("replay:" + replay, map, "udp:5502").error,
              "a recorded feed sends nothing back: no send address");
    EXPECT_EQ(read_feed_setup("replay:" + dir + "/none.feed", map, "").error, dir + "/none.feed: does not exist");
    EXPECT_EQ(read_feed_setup("udp:5501", dir + "/none.cfg", "").error, dir + "/none.cfg: does not exist");
}

// A feed line is read with the scenario, its map and recorded feed with it,
// so a bad one stops the run before anything is loaded.
TEST(FeedScenario, ErrorsNameTheScenarioLineAndTheMapsLine) {
    const std::string dir = GAUGE_TEST_WORK_DIR;
    write_file(dir + "/good.cfg", "in speed 61\n");
    write_file(dir + "/bad.cfg", "in speed 61\nin alt 74 psi\n");
    write_file(dir + "/r.feed", "speed=1\n");
    // No file is written under this name; the scenario text is passed in directly. The name still
    // matters: it starts the error messages, and the map and recording paths in a feed line are
    // looked up in its directory.
    const std::string scenario = dir + "/s.scn";
    struct Case {
        const char* text;
        std::string error;
    };
    const Case cases[] = {
        {"feed udp:5501\n", scenario + ":1: expected: feed udp:PORT|tcp:PORT"},
        {"feed udp:5501 map\n", scenario + ":1: expected: feed udp:PORT|tcp:PORT"},
        {"feed udp:5501 map good.cfg send\n", scenario + ":1: expected: feed udp:PORT|tcp:PORT"},
        {"feed udp:x map good.cfg\n", scenario + ":1: feed: 'udp:x' is not an address"},
        {"feed udp:5501 map good.cfg send 5502\n", scenario + ":1: feed: '5502' is not an address"},
        {"feed udp:5501 map none.cfg\n", scenario + ":1: feed: " + dir + "/none.cfg: does not exist"},
        {"feed udp:5501 map bad.cfg\n",
         scenario + ":1: feed: " + dir + "/bad.cfg:2: psi is a pressure, and token 74 is read in ft, a length"},
        {"feed replay none.feed map good.cfg\n", scenario + ":1: feed: " + dir + "/none.feed: does not exist"},
        {"feed replay r.feed map good.cfg send udp:5502\n",
         scenario + ":1: feed: a recorded feed sends nothing back: no send address"},
        {"expect feed\n", scenario + ":1: expect feed what? (waiting, live, stale, lines, bad, field, sent)"},
        {"expect feed fast\n", scenario + ":1: expect feed what?"},
        {"expect feed lines\n", scenario + ":1: expected: expect feed lines COUNT"},
        {"expect feed field speed\n", scenario + ":1: expected: expect feed field NAME VALUE|none"},
        {"render x.png --fed\n", scenario + ":1: unknown option '--fed' (known: --night, --overlay, --feed)"},
    };
    for (const auto& c : cases) {
        std::string error = check_scenario(c.text, scenario);
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave: " << error;
    }
    // What needs a feed attached says so when it runs.
    for (const char* text : {"print feed\n", "expect feed live\n"}) {
        // Both texts are well formed, so the fault lies in their order and is found by running
        // them: no feed line came before.
        std::ostringstream out;
        ScenarioResult result = run_scenario(text, scenario, ScenarioOptions{}, out);
        EXPECT_EQ(result.error, scenario + ":1: no feed is attached: a `feed` line first") << text;
    }
    std::ostringstream out;
    // The first line attaches its feed and the second is refused, as the :2 in the error shows.
    // Recorded feeds are used, so the test depends on no free port.
    ScenarioResult twice = run_scenario("feed replay r.feed map good.cfg\nfeed replay r.feed map good.cfg\n", scenario,
                                        ScenarioOptions{}, out);
    EXPECT_EQ(twice.error, scenario + ":2: a feed is attached already: one per run");
}

}  // namespace
