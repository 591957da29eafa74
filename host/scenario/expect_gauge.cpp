// `expect NAME ...`: the scenario's assertions on one gauge, as a table of
// its forms (cursor, tooltip, what its routines returned and how often the
// host ran them), and a table of the properties of its elements
// (`expect NAME INDEX PROPERTY`). See expect.h.
#include <cmath>

#include "scenario/expect.h"

namespace panel_host {

namespace {

// Checks what a scenario says about one gauge or one element of it against what the panel reports.
// Two tables pair a keyword with a parse function, which turns the words of a line into a small
// argument struct, and a run function, which later fetches the actual value from the RunState and
// reports the comparison through its check. Parsing sees the line alone, so a gauge name or
// element index is looked up when the check runs, not when the line is read. read_gauge_expect
// picks the row, trying the gauge table before the element table.
struct NamedCursor {
    const char* name;
    int cursor;
};
// Read in both directions: parse_cursor goes from name to number and cursor_text from number to
// name, so a new row serves input and messages alike.
constexpr NamedCursor kCursors[] = {
    {"none", CursorNone}, {"up", CursorUpArrow}, {"down", CursorDownArrow}, {"hand", CursorHand}};

// Names are tried first, then the text is read as a number, so a cursor without a row can still be
// expected. The description is static because parse_int32 takes a bare char pointer; it is built
// once, the first time a text matches no name.
int parse_cursor(const std::string& text) {
    if (const NamedCursor* named = find_named(kCursors, text)) return named->cursor;
    static const std::string what = "a cursor (" + name_list(names_of(kCursors)) + " or a number)";
    return parse_int32(text, what.c_str());
}

// A number without a row is shown as its digits, so the message still tells which cursor came
// back.
std::string cursor_text(int cursor) {
    for (const auto& named : kCursors)
        if (named.cursor == cursor) return named.name;
    return std::to_string(cursor);
}

// expect NAME cursor X Y CURSOR
struct CursorArgs {
    std::string name;
    int x = 0;
    int y = 0;
    int cursor = 0;
};

CursorArgs parse_cursor_at(Line& line) {
    // Six words: expect, NAME, cursor, X, Y, CURSOR. The indexes 1 and 3 to 5 below rest on this
    // count.
    line.count(6);
    CursorArgs args{line.word(1)};
    args.x = parse_int32(line.word(3), "x");
    args.y = parse_int32(line.word(4), "y");
    args.cursor = parse_cursor(line.word(5));
    return args;
}

void run_cursor_at(RunState& r, const CursorArgs& expected) {
    int actual = r.panel().cursor_at(r.gauge(expected.name), expected.x, expected.y);
    r.check(actual == expected.cursor, expected.name + " cursor at " + std::to_string(expected.x) + "," +
                                           std::to_string(expected.y) + " is " + cursor_text(actual) + ", expected " +
                                           cursor_text(expected.cursor));
}

// expect NAME tooltip ID, returned VALUE, elements COUNT
struct GaugeNumber {
    std::string name;
    // Wide enough for both an unsigned 32-bit tooltip id and a signed 32-bit routine result:
    // 4294967295 and -1 stay different values here.
    long long value = 0;
};

GaugeNumber parse_tooltip(Line& line) {
    line.count(4);
    return GaugeNumber{line.word(1), parse_uint32(line.word(3), "a tooltip id")};
}

void run_tooltip(RunState& r, const GaugeNumber& expected) {
    UINT32 actual = r.panel().tooltip(r.gauge(expected.name));
    // The unsigned id widens to long long for the comparison, so an id above 2147483647 does not
    // turn negative.
    r.check(actual == expected.value,
            expected.name + " tooltip is " + std::to_string(actual) + ", expected " + std::to_string(expected.value));
}

GaugeNumber parse_returned(Line& line) {
    line.count(4);
    return GaugeNumber{line.word(1), parse_int32(line.word(3), "a mouse routine's result")};
}

void run_returned(RunState& r, const GaugeNumber& expected) {
    auto actual = r.panel().mouse_result(r.gauge(expected.name));
    // Empty until a mouse routine has run, and then the check fails whatever was expected:
    // `returned 0` does not pass for a gauge whose mouse routine has not run. The test must come
    // before the dereference, here and in the message.
    r.check(actual && *actual == expected.value,
            expected.name +
                (actual ? "'s last mouse routine returned " + std::to_string(*actual)
                        : std::string(": no mouse routine has run")) +
                ", expected " + std::to_string(expected.value));
}

GaugeNumber parse_elements(Line& line) {
    line.count(4);
    return GaugeNumber{line.word(1), parse_count(line.word(3), "an element count")};
}

void run_elements(RunState& r, const GaugeNumber& expected) {
    int actual = r.panel().element_count(r.gauge(expected.name));
    r.check(actual == expected.value,
            expected.name + " has " + std::to_string(actual) + " elements, expected " + std::to_string(expected.value));
}

// expect NAME passes|routines|services WHAT COUNT [WHAT COUNT ...]: how
// often the host ran each element-list pass over the gauge's tree, called
// each of its routines, or called its gauge callback with each service.
template <typename Counts>
struct CountedBy {
    const char* name;
    // A pointer to member: the row says which counter to read, not its value, so one constant
    // table serves whatever Counts object the run function fetches.
    int Counts::*count;
};
constexpr CountedBy<GaugePasses> kPasses[] = {
    {"query", &GaugePasses::query},   {"install", &GaugePasses::install},   {"initialize", &GaugePasses::initialize},
    {"update", &GaugePasses::update}, {"generate", &GaugePasses::generate}, {"plot", &GaugePasses::plot},
    {"kill", &GaugePasses::kill}};
// Some words, such as query and update, are also in kPasses but name a different counter there.
// The member pointer types keep the two apart: a row of one table cannot be applied to the other's
// struct.
constexpr CountedBy<GaugeRoutines> kRoutines[] = {{"init", &GaugeRoutines::init},
                                                  {"deinit", &GaugeRoutines::deinit},
                                                  {"query", &GaugeRoutines::query},
                                                  {"install", &GaugeRoutines::install},
                                                  {"initialize", &GaugeRoutines::initialize},
                                                  {"update", &GaugeRoutines::update},
                                                  {"generate", &GaugeRoutines::generate},
                                                  {"draw", &GaugeRoutines::draw},
                                                  {"kill", &GaugeRoutines::kill},
                                                  {"mouse", &GaugeRoutines::mouse}};

struct NamedService {
    const char* name;
    SINT32 service;
};
constexpr NamedService kServices[] = {{"post-install", ServicePostInstall},
                                      {"pre-initialize", ServicePreInitialize},
                                      {"pre-update", ServicePreUpdate},
                                      {"pre-draw", ServicePreDraw},
                                      {"pre-kill", ServicePreKill}};

// Key is how a count is found again at run time: a member pointer for passes and routines, a
// service number for services.
template <typename Key>
struct CountArgs {
    struct Expected {
        // The word as written, kept beside the key because a member pointer cannot be turned back
        // into a name for the message.
        std::string what;
        Key key;
        int count = 0;
    };
    std::string name;  // of the gauge
    std::string kind;  // passes, routines or services
    std::vector<Expected> expected;
};

// Each WHAT read into a Key by `key_of`, which stops at an unknown one.
template <typename Key>
CountArgs<Key> parse_counts(Line& line, Key (*key_of)(const std::string&)) {
    // Three leading words plus whole pairs make an odd total of at least five. `expect G passes
    // update 3` has 5 words and is accepted; 4 words lack a count, and 6 leave a WHAT without one.
    if (line.size() < 5 || line.size() % 2 == 0) line.wrong();
    CountArgs<Key> args{line.word(1), line.word(2), {}};
    // Pairs sit at 3 and 4, 5 and 6, and so on. With 7 words the loop runs for i = 3 and 5, then
    // stops at 7.
    for (std::size_t i = 3; i + 1 < line.size(); i += 2) {
        Key key = key_of(line.word(i));
        args.expected.push_back({line.word(i), key, parse_count(line.word(i + 1), "a count")});
    }
    return args;
}

// One check for each pair, in the order written, so a failure names its own WHAT. The caller
// passes actual_of, which turns a key into a count, and so the loop need not know where the counts
// are kept.
template <typename Key, typename Actual>
void check_counts(RunState& r, const CountArgs<Key>& args, Actual actual_of) {
    for (const auto& [what, key, count] : args.expected) {
        int actual = actual_of(key);
        r.check(actual == count, args.name + " " + args.kind + ": " + what + " ran " + std::to_string(actual) +
                                     " times, expected " + std::to_string(count));
    }
}

// Looks a word up in one table and gives back its member pointer. Nothing is returned after
// stop_with, so the function relies on that call not returning.
template <typename Counts, std::size_t N>
int Counts::*counted(const CountedBy<Counts> (&table)[N], const char* kind, const std::string& what) {
    if (const auto* row = find_named(table, what)) return row->count;
    stop_with("unknown " + std::string(kind) + " '" + what + "' (known: " + name_list(names_of(table)) + ")");
}

int GaugePasses::*pass_of(const std::string& what) { return counted(kPasses, "pass", what); }
int GaugeRoutines::*routine_of(const std::string& what) { return counted(kRoutines, "routine", what); }

// Like parse_cursor, takes a listed name or else a plain number, so a service without a row can be
// counted too.
SINT32 service_of(const std::string& what) {
    if (const NamedService* named = find_named(kServices, what)) return named->service;
    static const std::string known = "a service (" + name_list(names_of(kServices)) + " or a number)";
    return parse_int32(what, known.c_str());
}

// The return type of the function passed in fixes Key for the whole parse: pass_of makes it a
// GaugePasses member, service_of further down a SINT32.
CountArgs<int GaugePasses::*> parse_passes(Line& line) { return parse_counts(line, pass_of); }
CountArgs<int GaugeRoutines::*> parse_routines(Line& line) { return parse_counts(line, routine_of); }
CountArgs<SINT32> parse_services(Line& line) { return parse_counts(line, service_of); }

void run_passes(RunState& r, const CountArgs<int GaugePasses::*>& args) {
    // Fetched once before the loop, so all pairs on the line are compared with the same set of
    // counts.
    GaugePasses passes = r.panel().passes(r.gauge(args.name));
    check_counts(r, args, [&](int GaugePasses::*count) { return passes.*count; });
}

void run_routines(RunState& r, const CountArgs<int GaugeRoutines::*>& args) {
    GaugeRoutines routines = r.panel().routines(r.gauge(args.name));
    check_counts(r, args, [&](int GaugeRoutines::*count) { return routines.*count; });
}

void run_services(RunState& r, const CountArgs<SINT32>& args) {
    GaugeRoutines routines = r.panel().routines(r.gauge(args.name));
    check_counts(r, args, [&](SINT32 service) {
        auto found = routines.services.find(service);
        // A service missing from the map counts as zero, so `services pre-kill 0` passes when
        // there is no entry for it.
        return found != routines.services.end() ? found->second : 0;
    });
}

// ---------------------------------------------------------------------------
// expect NAME INDEX PROPERTY ...: element INDEX, by chain index from the root
// ---------------------------------------------------------------------------

struct ElementAt {
    std::string name;
    int index = 0;
    // Composed once while parsing, so that the checks of all element properties word the place the
    // same way.
    std::string where;  // "NAME element INDEX", for messages
};

// Reads words 1 and 2 without checking the length of the line; the parse functions that call it
// check that first.
ElementAt element_at(const Line& line) {
    int index = parse_count(line.word(2), "an element index");
    return ElementAt{line.word(1), index, line.word(1) + " element " + std::to_string(index)};
}

// Shared by the four forms that take no value. The property word is not stored, since the chosen
// run function already fixes both the flag and the state expected.
ElementAt parse_flag(Line& line) {
    line.count(4);
    return element_at(line);
}

// `set` and `clear` word both halves of the message. With actual false and expected true,
// `visible` reports "G element 2 is hidden, expected visible".
void check_flag(RunState& r, const ElementAt& at, bool actual, bool expected, const char* set, const char* clear) {
    r.check(actual == expected, at.where + " is " + (actual ? set : clear) + ", expected " + (expected ? set : clear));
}

// Reads the same field as run_visible and differs in the expected state alone; failed and working
// are paired the same way.
void run_hidden(RunState& r, const ElementAt& at) {
    check_flag(r, at, r.element(at.name, at.index).visible, false, "visible", "hidden");
}
void run_visible(RunState& r, const ElementAt& at) {
    check_flag(r, at, r.element(at.name, at.index).visible, true, "visible", "hidden");
}
void run_failed(RunState& r, const ElementAt& at) {
    check_flag(r, at, r.element(at.name, at.index).failed, true, "failed", "working");
}
void run_working(RunState& r, const ElementAt& at) {
    check_flag(r, at, r.element(at.name, at.index).failed, false, "failed", "working");
}

// expect NAME INDEX picture K, bitmap ID
struct WholeArgs {
    ElementAt at;
    long long value = 0;
};

WholeArgs parse_picture(Line& line) {
    line.count(5);
    ElementAt at = element_at(line);
    return WholeArgs{at, parse_integer(line.word(4), "a picture")};
}

WholeArgs parse_bitmap(Line& line) {
    line.count(5);
    ElementAt at = element_at(line);
    return WholeArgs{at, parse_integer(line.word(4), "a bitmap id")};
}

void run_picture(RunState& r, const WholeArgs& expected) {
    long long actual = r.element(expected.at.name, expected.at.index).picture;
    r.check(actual == expected.value, expected.at.where + " picture is " + std::to_string(actual) + ", expected " +
                                          std::to_string(expected.value));
}

void run_bitmap(RunState& r, const WholeArgs& expected) {
    auto actual = static_cast<long long>(r.element(expected.at.name, expected.at.index).bitmap_id);
    // The comparison uses the wide values; the cast to 32 bits serves the hexadecimal text in the
    // message.
    r.check(actual == expected.value, expected.at.where + " bitmap is " + hex_text(static_cast<UINT32>(actual)) +
                                          ", expected " + hex_text(static_cast<UINT32>(expected.value)));
}

// expect NAME INDEX offset X Y [~T]
struct OffsetArgs {
    ElementAt at;
    double x = 0.0;
    double y = 0.0;
    double tolerance = 0.0;
};

OffsetArgs parse_offset(Line& line) {
    // Six words, or seven with a tolerance. This first test lets both through, and the count after
    // tolerance_of settles which it was.
    if (line.size() != 6 && line.size() != 7) line.wrong();
    OffsetArgs args{element_at(line)};
    args.x = parse_number(line.word(4), "an x offset");
    args.y = parse_number(line.word(5), "a y offset");
    // Takes a closing "~T" off the line, so the count of 6 below holds with or without one. In
    // `offset 1 2 3` the 3 is no tolerance, stays on the line as a seventh word and is refused
    // there.
    args.tolerance = tolerance_of(line, kGeometryTolerance);
    line.count(6);
    return args;
}

void run_offset(RunState& r, const OffsetArgs& expected) {
    ElementView v = r.element(expected.at.name, expected.at.index);
    // Each axis is held to the tolerance by itself, so the allowed area is a square around the
    // expected point, not a circle.
    r.check(
        close_to(v.offset_x, expected.x, expected.tolerance) && close_to(v.offset_y, expected.y, expected.tolerance),
        expected.at.where + " offset is " + number_text(v.offset_x) + " " + number_text(v.offset_y) + ", expected " +
            number_text(expected.x) + " " + number_text(expected.y) + within_text(expected.tolerance));
}

// expect NAME INDEX value|value-y|needle NUMBER [~T]
struct NumberArgs {
    ElementAt at;
    // Kept for the message, because value and value-y share one parser and check_number words the
    // result for needle as well.
    std::string property;
    double value = 0.0;
    double tolerance = 0.0;
};

// `what` names the number in a parse error, and default_tolerance applies when the line has no
// "~T". As in parse_offset, the size test admits the optional word and the final count makes sure
// it was a tolerance.
NumberArgs parse_number_of(Line& line, const char* what, double default_tolerance) {
    if (line.size() != 5 && line.size() != 6) line.wrong();
    NumberArgs args{element_at(line), line.word(3)};
    args.value = parse_number(line.word(4), what);
    args.tolerance = tolerance_of(line, default_tolerance);
    line.count(5);
    return args;
}

// A default of 0.0 makes value and value-y compare exactly unless the line says otherwise, while
// needle angles start from kGeometryTolerance.
NumberArgs parse_value(Line& line) { return parse_number_of(line, "a value", 0.0); }
NumberArgs parse_needle(Line& line) { return parse_number_of(line, "degrees", kGeometryTolerance); }

// The caller decides `ok`, because needle angles are compared differently from plain values; this
// adds the common wording.
void check_number(RunState& r, const NumberArgs& expected, double actual, bool ok) {
    r.check(ok, expected.at.where + " " + expected.property + " is " + number_text(actual) + ", expected " +
                    number_text(expected.value) + within_text(expected.tolerance));
}

void run_value(RunState& r, const NumberArgs& expected) {
    double actual = r.element(expected.at.name, expected.at.index).value;
    check_number(r, expected, actual, close_to(actual, expected.value, expected.tolerance));
}

void run_value_y(RunState& r, const NumberArgs& expected) {
    double actual = r.element(expected.at.name, expected.at.index).value_y;
    check_number(r, expected, actual, close_to(actual, expected.value, expected.tolerance));
}

// Directions compare round the circle.
void run_needle(RunState& r, const NumberArgs& expected) {
    double actual = r.element(expected.at.name, expected.at.index).needle_degrees;
    // Reduces the gap to less than one turn; the smaller of it and its complement is then the
    // shorter way round, at most 180. For actual 359.9999999 and expected 0 the gap is
    // 359.9999999, the complement about 0.0000001, within the default tolerance. A NaN angle fails
    // here even if NaN was expected, unlike in close_to, since a comparison with NaN is false.
    double difference = std::fmod(std::fabs(actual - expected.value), 360.0);
    check_number(r, expected, actual, std::min(difference, 360.0 - difference) <= expected.tolerance);
}

}  // namespace

std::span<const Command> gauge_forms() {
    // Static, because the returned span points into the array and must outlive the call. The order
    // of the rows is the order in which messages list the forms.
    static const Command rows[] = {
        command("cursor", "expect NAME cursor X Y CURSOR", parse_cursor_at, run_cursor_at),
        command("tooltip", "expect NAME tooltip ID", parse_tooltip, run_tooltip),
        command("returned", "expect NAME returned VALUE", parse_returned, run_returned),
        command("passes", "expect NAME passes WHAT COUNT [WHAT COUNT ...]", parse_passes, run_passes),
        command("routines", "expect NAME routines WHAT COUNT [WHAT COUNT ...]", parse_routines, run_routines),
        command("services", "expect NAME services WHAT COUNT [WHAT COUNT ...]", parse_services, run_services),
        command("elements", "expect NAME elements COUNT", parse_elements, run_elements),
    };
    return rows;
}

std::span<const Command> element_forms() {
    static const Command rows[] = {
        command("value", "expect NAME INDEX value NUMBER [~TOLERANCE]", parse_value, run_value),
        command("value-y", "expect NAME INDEX value-y NUMBER [~TOLERANCE]", parse_value, run_value_y),
        command("needle", "expect NAME INDEX needle NUMBER [~TOLERANCE]", parse_needle, run_needle),
        command("picture", "expect NAME INDEX picture K", parse_picture, run_picture),
        command("bitmap", "expect NAME INDEX bitmap ID", parse_bitmap, run_bitmap),
        command("offset", "expect NAME INDEX offset X Y [~TOLERANCE]", parse_offset, run_offset),
        command("hidden", "expect NAME INDEX hidden", parse_flag, run_hidden),
        command("visible", "expect NAME INDEX visible", parse_flag, run_visible),
        command("failed", "expect NAME INDEX failed", parse_flag, run_failed),
        command("working", "expect NAME INDEX working", parse_flag, run_working),
    };
    return rows;
}

// Word 2 decides the table: a gauge form if it names one, otherwise it must be an element index
// and word 3 names the property. `expect G 2 needle 90` finds no form called 2, accepts it as an
// index, and then finds needle among the element forms.
Action read_gauge_expect(Line& line) {
    line.alias(1);
    if (line.size() < 3) stop_with("expected: expect NAME INDEX|" + name_list(names_of(gauge_forms()), "|") + " ...");
    if (const Command* form = find_named(gauge_forms(), line.word(2))) {
        return read_by(*form, line);
    }
    static const std::string index = "an element index (or " + name_list(names_of(gauge_forms())) + ")";
    // Called for its error alone; element_at reads the index again later. It comes before the
    // length test so that a misspelt form such as `expect G tooltipp` gets the message listing the
    // gauge forms, not the one asking for a property.
    parse_count(line.word(2), index.c_str());
    if (line.size() < 4) stop_with("expected: expect NAME INDEX " + name_list(names_of(element_forms()), "|") + " ...");
    const Command* form = find_named(element_forms(), line.word(3));
    // stop_with must not return here, because the next statement dereferences the pointer.
    if (form == nullptr)
        stop_with("unknown property '" + line.word(3) + "' (known: " + name_list(names_of(element_forms())) + ")");
    return read_by(*form, line);
}

}  // namespace panel_host
