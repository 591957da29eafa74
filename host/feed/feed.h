// A feed: simulator values from outside the host, one line per update, and
// the lines sent back for what the gauges send. The protocol:
//
//   in   airspeed-kt=104.2 altitude-ft=5012 heading-deg=271.5
//        fields NAME=VALUE apart by blanks; VALUE a finite decimal number
//   out  0.05 0 0 1 1 0             the map's `out` fields in order, by its separator
//   out  event=65598 value=0 gauge=Kesk_Ravik_thr_100
//        sound=FSSound PlaySound "SOUND\Kesk_Ravik_sw1.wav"
//        without `out` fields: each key event and each sound call a line
//
// A line that does not parse is counted and its reason kept, and none of
// it is applied. Fields the map does not name are ignored (and listed in
// the status). The feed's tokens keep the last values received; once no
// line has come for the map's stale time, the feed says it is stale.
//
// This part knows no sockets and no clock: the caller hands it each line
// received and the time in seconds (feed_link.h does both).
#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "feed/feed_map.h"
#include "panel/panel_host.h"

namespace panel_host {

// Bounds of one line: longer lines, or more fields, do not parse.
inline constexpr std::size_t kMaxFeedLineBytes = 1024;
inline constexpr std::size_t kMaxFeedFields = 64;

struct FeedField {
    std::string name;
    double value = 0.0;
};

struct FeedLine {
    std::vector<FeedField> fields;  // none: an empty line, which is ignored
    std::string error;              // why the line does not parse; empty when it does
    bool ok() const { return error.empty(); }
};

// Reads one line without its line end.
FeedLine parse_feed_line(std::string_view line);

// A number as a line sent back writes it: the shortest text that reads back
// as the same double.
std::string feed_number(double value);

enum class FeedState { Waiting, Live, Stale };  // no line yet; lines coming; none for the stale time
const char* feed_state_name(FeedState state);

// What a feed received and sent, for `print feed` and the live page.
struct FeedStatus {
    FeedState state = FeedState::Waiting;
    long long lines = 0;      // lines applied
    long long bad_lines = 0;  // lines that did not parse, never applied
    std::string last_bad;     // the last of them and why
    long long sent = 0;       // lines sent back
    long long unsent = 0;     // lines that could not go (no peer, a connection refused)
    std::string problem;      // the sockets' last trouble, "" while all is well
    double seconds_since_line = 0.0;
    std::vector<FeedField> values;       // the map's fields (and those followed) with their last values
    std::vector<std::string> unmapped;   // fields received that the map does not name (at most 16)
    std::vector<std::string> never_had;  // fields of the map no line has brought yet
};

class Feed {
  public:
    explicit Feed(FeedMap map);

    // A line as received (without its line end) at `now_s`.
    void receive(std::string_view line, double now_s);
    // Writes the feed's tokens from the last values received; nothing for a
    // field no line has brought.
    void apply(PanelHost& host) const;

    // What the gauges send: it changes the `out` fields, or becomes a line.
    void key_event(const KeyEvent& event, const std::string& gauge, double now_s);
    void sound_call(const std::string& call);
    // The lines to send now, without line ends: the `out` fields when an
    // event changed them or a held value ended since the last call (held
    // back while a field they follow has not come yet), else the events
    // and sound calls since then.
    std::vector<std::string> outgoing(double now_s);

    FeedState state(double now_s) const;
    FeedStatus status(double now_s) const;
    // The last value of a field (of the map, or one an `out` row follows).
    const double* value(const std::string& field) const;
    const FeedMap& map() const { return map_; }

  private:
    struct OutputState {
        double added = 0.0;  // an adding field: since the last line
        double value = 0.0;  // a value field: what the last event set
        double set_at_s = 0.0;
        bool set = false;  // an event set it and its hold has not ended
    };
    double output_value(std::size_t i) const;
    bool followed_fields_known() const;
    std::string fields_line();

    FeedMap map_;
    std::set<std::string> known_;      // fields of the map and those `out` rows follow
    std::vector<std::string> fields_;  // the same, in the map's order
    std::map<std::string, double> values_;
    std::vector<OutputState> outputs_;
    bool outputs_changed_ = false;
    std::vector<std::string> queued_;  // event and sound lines, without `out` fields
    bool any_line_ = false;
    double last_line_s_ = 0.0;
    long long lines_ = 0;
    long long bad_lines_ = 0;
    std::string last_bad_;
    long long sent_ = 0;
    std::set<std::string> unmapped_;
};

}  // namespace panel_host
