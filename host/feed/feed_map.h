// A feed's map: which field of the source's lines feeds which token, with
// the conversion from the source's unit to the one the gauge reads, and
// which fields the lines sent back carry and the key events that change
// them. One row a line; `#` starts a comment:
//
//   stale 2                                  seconds without a line before the feed is stale
//   in airspeed-kt 61 kt                     field, token, the source's unit
//   in rpm 390 rpm scale 0.6                 and a scale where the two aircraft differ
//   in magnetos 400 bit 0                    one bit of a whole number: 0 or 1
//   out throttle add 65598 0.05 add 65602 -0.05
//   out starter set 65931 1 hold 0.5
//   out left-tank follows left-selected hold 2 set 65955 0 set 65957 1
//   separator ,                              between the fields of a line sent back
//
// The reader knows the unit each token is read in, so a pressure cannot
// feed the airspeed; every error names the file and the line.
#pragma once

#include <string>
#include <vector>

#include "panel/panel_host.h"

namespace panel_host {

// A field of the source that feeds a token.
struct FeedInput {
    std::string field;
    SINT32 token = 0;
    double factor = 1.0;  // token units per source unit: the unit conversion times the scale
    int bit = -1;         // 0 to 30: the token is that bit of the whole value; -1: the value times factor
    int line = 0;         // of the map
};

// What one key event does to a field sent back.
struct FeedChange {
    UINT32 event = 0;
    double amount = 0.0;  // added (an adding field) or set (a value field)
};

// A field of the lines sent back, in the order the source reads them.
struct FeedOutput {
    std::string field;
    bool adds = false;  // carries what the events added since the last line, then 0 again
    std::vector<FeedChange> changes;
    std::string follows;   // a value field at rest carries this field's last value (else 0)
    double hold_s = -1.0;  // a value set by an event lasts this long, then the field is at rest; < 0: until the next
    int line = 0;
};

struct FeedMap {
    std::string file;
    double stale_after_s = 2.0;
    std::string separator = " ";
    std::vector<FeedInput> inputs;    // in the map's order
    std::vector<FeedOutput> outputs;  // none: the lines sent back are the gauges' events and sound calls
};

struct FeedMapRead {
    FeedMap map;
    std::string error;  // "file:line: what is wrong"; empty when usable
    bool ok() const { return error.empty(); }
};

// Bounds of a map, far beyond a real one.
inline constexpr std::size_t kMaxFeedMapRows = 256;
inline constexpr std::size_t kMaxFeedFieldName = 64;

// A field name: letters, digits, '-', '_' and '.', 1 to kMaxFeedFieldName.
bool is_feed_field_name(const std::string& text);

// Reads a map's text; `file` names it in messages.
FeedMapRead parse_feed_map(const std::string& text, const std::string& file);

// Reads the map file at `path`.
FeedMapRead read_feed_map(const std::string& path);

// The unit a gauge reads a token in ("kt", "oil-gauge"), or "" when the
// token is a plain number (the clock, a switch) or one the host has no
// unit for.
std::string token_unit(SINT32 token);

// The names of the units a map may give, for messages and the README.
std::vector<std::string> feed_unit_names();

}  // namespace panel_host
