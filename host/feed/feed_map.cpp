// The reader of a feed's map (feed_map.h): its rows, the units a source may
// give and the unit each token is read in, every error naming the file and
// the line.
#include "feed/feed_map.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <map>
#include <numbers>
#include <set>
#include <sstream>

#include "common/sim_values.h"
#include "common/text_file.h"

namespace panel_host {

namespace {

// A unit, as the size of one of it in its kind's base unit.
struct Unit {
    const char* name;
    // Compared as text in read_in, so units that convert into each other need exactly the same
    // wording. It includes its article because error messages put it straight after "is".
    const char* kind;
    // Dividing one unit's size by another's of the same kind gives the factor between them.
    double size;
};

// 1 kgf/cm² is 98066.5 Pa; the oil gauge reads 2048 units per kg/cm², the
// fuel gauge 2048 per 0.1 kg/cm² (aircraft_model.h).
constexpr double kKgPerCm2Pa = 98066.5;

// Names match exactly, letter case included. read_in looks up both the map's unit and the token's
// own unit here, so a unit the token table names needs a row too.
constexpr Unit kUnits[] = {
    {"kt", "a speed", 1852.0 / 3600.0},  // m/s
    {"km/h", "a speed", 1.0 / 3.6},
    {"m/s", "a speed", 1.0},
    {"mph", "a speed", 0.44704},
    {"fps", "a speed", 0.3048},
    {"ft", "a length", 0.3048},  // m
    {"m", "a length", 1.0},
    {"deg", "an angle", 1.0},  // degrees
    {"rad", "an angle", 180.0 / std::numbers::pi},
    {"rpm", "an engine speed", 1.0},
    {"gal", "a volume", 3.785411784},  // litres; US gallons
    {"l", "a volume", 1.0},
    {"psi", "a pressure", 6894.757293168},  // Pa
    {"kPa", "a pressure", 1000.0},
    {"bar", "a pressure", 100000.0},
    {"inHg", "a pressure", 3386.389},
    {"kg/cm2", "a pressure", kKgPerCm2Pa},
    {"oil-gauge", "a pressure", kKgPerCm2Pa / 2048.0},
    {"fuel-gauge", "a pressure", kKgPerCm2Pa * 0.1 / 2048.0},
    {"ratio", "a fraction", 1.0},  // 0 to 1
    {"percent", "a fraction", 0.01},
};

const Unit* find_unit(const std::string& name) {
    for (const auto& unit : kUnits)
        if (name == unit.name) return &unit;
    return nullptr;
}

struct MapError {
    int line = 0;
    std::string what;
};

[[noreturn]] void fail_at(int line, const std::string& what) { throw MapError{line, what}; }

std::vector<std::string> words_of(const std::string& text) {
    // Everything from the first '#' is a comment, even in the middle of a word. Without a '#',
    // find gives npos and substr keeps the whole line.
    std::istringstream in(text.substr(0, text.find('#')));
    std::vector<std::string> words;
    std::string word;
    while (in >> word) words.push_back(word);
    return words;
}

// A finite decimal number, the whole word.
double number_at(int line, const std::string& word, const std::string& what) {
    double value = 0.0;
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // from_chars stops at the first character it cannot use, so "1.5x" is caught by the end check.
    // It also reads "inf" and "nan", which isfinite refuses. A leading '+' is refused as well.
    if (error != std::errc() || end != word.data() + word.size() || !std::isfinite(value))
        fail_at(line, "'" + word + "' is not a number (" + what + ")");
    return value;
}

// A whole number from `low` to `high`, decimal or 0x hexadecimal.
unsigned long long whole_at(int line, const std::string& word, const std::string& what, unsigned long long low,
                            unsigned long long high) {
    // A bare "0x" does not count as hexadecimal; it is read as decimal, stops at the 'x' and is
    // refused.
    bool hex = word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X');
    const char* begin = word.data() + (hex ? 2 : 0);
    unsigned long long value = 0;
    auto [end, error] = std::from_chars(begin, word.data() + word.size(), value, hex ? 16 : 10);
    // A value too large for the type comes back as an error code, not wrapped round. A minus sign
    // is refused too, since from_chars takes none for an unsigned type.
    if (error != std::errc() || end != word.data() + word.size() || value < low || value > high)
        fail_at(line,
                "'" + word + "' is not " + what + " (" + std::to_string(low) + " to " + std::to_string(high) + ")");
    return value;
}

std::string field_at(int line, const std::string& word) {
    if (!is_feed_field_name(word))
        fail_at(line, "'" + word + "' is not a field name (letters, digits, '-', '_' and '.', at most " +
                          std::to_string(kMaxFeedFieldName) + ")");
    return word;
}

std::string unit_list() {
    std::string list;
    for (const auto& name : feed_unit_names()) list += (list.empty() ? "" : ", ") + name;
    return list;
}

constexpr const char* kInUsage = "in FIELD TOKEN [UNIT] [scale FACTOR] | in FIELD TOKEN bit N";
constexpr const char* kOutUsage = "out FIELD [follows FIELD] [hold SECONDS] add EVENT AMOUNT ... | set EVENT VALUE ...";

// in FIELD TOKEN [UNIT] [scale FACTOR] | in FIELD TOKEN bit N
FeedInput read_in(int line, const std::vector<std::string>& w) {
    if (w.size() < 3) fail_at(line, std::string("expected: ") + kInUsage);
    FeedInput in;
    in.line = line;
    in.field = field_at(line, w[1]);
    // The upper limit is the largest SINT32, so the cast cannot turn a token negative.
    in.token = static_cast<SINT32>(whole_at(line, w[2], "a token number", 1, 0x7FFFFFFF));
    std::size_t at = 3;
    if (at < w.size() && w[at] == "bit") {
        if (w.size() != 5) fail_at(line, "a bit row is 'in FIELD TOKEN bit N', with no unit or scale");
        // Feed::apply takes bits only from values below 2^31, so bit 30 is the highest that can be
        // set. A field value of 5 gives 1 for bit 0, 0 for bit 1 and 1 for bit 2.
        in.bit = static_cast<int>(whole_at(line, w[4], "a bit number", 0, 30));
        return in;
    }
    // Without a unit in the row, the value is taken to be in the token's own unit already and the
    // factor stays as it was.
    std::string own = token_unit(in.token);
    if (at < w.size() && w[at] != "scale") {
        const Unit* from = find_unit(w[at]);
        if (from == nullptr) fail_at(line, "unknown unit '" + w[at] + "' (known: " + unit_list() + ")");
        if (own.empty())
            fail_at(line, "token " + std::to_string(in.token) + " is a plain number here: give it no unit");
        const Unit* to = find_unit(own);
        if (std::string(from->kind) != to->kind)
            fail_at(line, w[at] + " is " + from->kind + ", and token " + std::to_string(in.token) + " is read in " +
                              own + ", " + to->kind);
        // The value times from->size is in the base unit, and dividing by to->size brings it to
        // the token's unit. For km/h into a token read in kt this is (1 / 3.6) / (1852 / 3600),
        // about 0.54, so 100 km/h is written as about 54.
        in.factor = from->size / to->size;
        ++at;
    }
    if (at < w.size()) {
        // The scale must be the last two words of the row; anything after its number is refused.
        if (w[at] != "scale" || at + 2 != w.size()) fail_at(line, std::string("expected: ") + kInUsage);
        double scale = number_at(line, w[at + 1], "the scale");
        if (scale == 0.0) fail_at(line, "a scale of 0 would show nothing of the field");
        // Multiplies the unit's factor, so a row with both a unit and a scale applies both.
        in.factor *= scale;
    }
    return in;
}

// out FIELD [follows FIELD] [hold SECONDS] add EVENT AMOUNT ... | set EVENT VALUE ...
FeedOutput read_out(int line, const std::vector<std::string>& w) {
    if (w.size() < 2) fail_at(line, std::string("expected: ") + kOutUsage);
    FeedOutput out;
    out.line = line;
    out.field = field_at(line, w[1]);
    bool sets = false;
    // Kept per row: one event may change several fields, but each field only once.
    std::set<UINT32> events;
    for (std::size_t at = 2; at < w.size();) {
        const std::string& part = w[at];
        // A part is taken only when all its words are there. An "add" with its amount missing, or
        // a second "follows" or "hold", falls through to the last branch, which names the word and
        // shows the usage.
        if ((part == "add" || part == "set") && at + 2 < w.size()) {
            (part == "add" ? out.adds : sets) = true;
            FeedChange change;
            change.event = static_cast<UINT32>(whole_at(line, w[at + 1], "a key event", 1, 0xFFFFFFFF));
            change.amount = number_at(line, w[at + 2], part == "add" ? "the amount added" : "the value set");
            if (!events.insert(change.event).second)
                fail_at(line, "event " + w[at + 1] + " changes " + out.field + " twice");
            out.changes.push_back(change);
            at += 3;
        } else if (part == "follows" && at + 1 < w.size() && out.follows.empty()) {
            out.follows = field_at(line, w[at + 1]);
            at += 2;
        } else if (part == "hold" && at + 1 < w.size() && out.hold_s < 0.0) {
            // A negative hold_s means no hold was given; Feed::outgoing then never ends the set
            // value by time.
            out.hold_s = number_at(line, w[at + 1], "the seconds held");
            if (!(out.hold_s > 0.0 && out.hold_s <= 3600.0))
                fail_at(line, "a hold lasts more than 0 and at most 3600 s");
            at += 2;
        } else {
            fail_at(line, "'" + part + "' (word " + std::to_string(at + 1) + ") is not expected here: " + kOutUsage);
        }
    }
    if (out.changes.empty()) fail_at(line, "no key event changes " + out.field + ": add or set one");
    // Feed::output_value looks at adds first and returns only the sum, so a value set in the same
    // row would never be sent.
    if (out.adds && sets) fail_at(line, out.field + " both adds and sets: a field does one or the other");
    // For the same reason a followed field or a hold would have no effect on an adding field.
    if (out.adds && (!out.follows.empty() || out.hold_s >= 0.0))
        fail_at(line, out.field + " adds: it carries only what was added, so it neither follows nor holds");
    return out;
}

// The separator must be a character that cannot occur in a number, or the receiver could not split
// the line. Space and tab go by name because words_of splits at blanks.
std::string separator_at(int line, const std::vector<std::string>& w) {
    if (w.size() == 2) {
        if (w[1] == "space") return " ";
        if (w[1] == "tab") return "\t";
        if (w[1] == "," || w[1] == ";" || w[1] == ":" || w[1] == "|") return w[1];
    }
    fail_at(line, "expected: separator space|tab|,|;|:|| (a character no number holds)");
}

// Runs after the last row, since these rules compare rows with each other. One field may feed
// several tokens, but a token takes only one row.
void check_whole(const FeedMap& map) {
    if (map.inputs.empty()) fail_at(0, "the map feeds no token (no 'in' row)");
    // A token holds one value: two rows writing it would overwrite each other.
    for (std::size_t i = 0; i < map.inputs.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (map.inputs[j].token == map.inputs[i].token)
                fail_at(map.inputs[i].line, "token " + std::to_string(map.inputs[i].token) + " is fed already by " +
                                                map.inputs[j].field + " on line " + std::to_string(map.inputs[j].line));
    // Field name to the line that first sends it. A failed emplace leaves that entry as it was, so
    // the message can name the earlier line.
    std::map<std::string, int> outs;
    for (const auto& out : map.outputs)
        if (!outs.emplace(out.field, out.line).second)
            fail_at(out.line, "field " + out.field + " is sent already (line " + std::to_string(outs[out.field]) + ")");
}

}  // namespace

// The map and the received lines are both checked with this. Neither '=' nor a blank is allowed,
// so a name always ends where parse_feed_line splits the field.
bool is_feed_field_name(const std::string& text) {
    if (text.empty() || text.size() > kMaxFeedFieldName) return false;
    return std::all_of(text.begin(), text.end(), [](char c) {
        // The cast matters: isalnum is undefined for a negative char, which a byte above 0x7F can
        // be.
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.';
    });
}

// Empty both for a token the table does not list and for one listed without a unit; read_in treats
// either as a plain number.
std::string token_unit(SINT32 token) {
    const SimToken* row = find_sim_token(token);
    return row != nullptr ? std::string(row->unit) : std::string();
}

std::vector<std::string> feed_unit_names() {
    std::vector<std::string> names;
    for (const auto& unit : kUnits) names.push_back(unit.name);
    return names;
}

// Stops at the first error. The map may then hold the rows read so far, so callers must check ok()
// before using it.
FeedMapRead parse_feed_map(const std::string& text, const std::string& file) {
    FeedMapRead read;
    read.map.file = file;
    std::map<std::string, int> once;  // stale, separator -> line
    try {
        std::istringstream lines(text);
        std::string raw;
        int line = 0;
        std::size_t rows = 0;
        while (std::getline(lines, raw)) {
            ++line;
            if (!raw.empty() && raw.back() == '\r') raw.pop_back();
            // Checked before comments are cut: in a file with CR line ends alone the whole text
            // arrives as one line, and a '#' near its top would silently swallow every row after
            // it.
            if (raw.find('\r') != std::string::npos)
                fail_at(line, "a line ends in a carriage return alone: save the file with LF or CR LF line ends");
            auto w = words_of(raw);
            if (w.empty()) continue;
            // Blank and comment lines are skipped before this and do not count.
            if (++rows > kMaxFeedMapRows) fail_at(line, "more than " + std::to_string(kMaxFeedMapRows) + " rows");
            if (w[0] == "stale" || w[0] == "separator") {
                // Only these two rows are limited to one each; emplace keeps the first line number
                // for the message.
                if (auto [at, fresh] = once.emplace(w[0], line); !fresh)
                    fail_at(line, "'" + w[0] + "' is given already on line " + std::to_string(at->second));
            }
            if (w[0] == "in") {
                read.map.inputs.push_back(read_in(line, w));
            } else if (w[0] == "out") {
                read.map.outputs.push_back(read_out(line, w));
            } else if (w[0] == "stale") {
                if (w.size() != 2) fail_at(line, "expected: stale SECONDS");
                double s = number_at(line, w[1], "the seconds");
                if (!(s > 0.0 && s <= 3600.0)) fail_at(line, "a feed is stale after more than 0 and at most 3600 s");
                read.map.stale_after_s = s;
            } else if (w[0] == "separator") {
                read.map.separator = separator_at(line, w);
            } else {
                fail_at(line, "unknown row '" + w[0] + "' (known: in, out, stale, separator)");
            }
        }
        check_whole(read.map);
    } catch (const MapError& error) {
        read.error = file + (error.line > 0 ? ":" + std::to_string(error.line) : "") + ": " + error.what;
    }
    return read;
}

FeedMapRead read_feed_map(const std::string& path) {
    std::string text;
    if (auto why = read_text_file(path, "feed map", text); !why.empty()) {
        FeedMapRead read;
        read.error = path + ": " + why;
        return read;
    }
    // The path also becomes map.file, which FeedLink::describe shows.
    return parse_feed_map(text, path);
}

}  // namespace panel_host
