// A feed's lines and state (feed.h): reading a line of fields, keeping the
// last value of each, writing the tokens, and making the lines sent back.
#include "feed/feed.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace panel_host {

namespace {

// Fields the status lists that the map does not name: enough to see a
// protocol and a map that disagree.
constexpr std::size_t kMaxUnmappedListed = 16;
// The event and sound lines kept for one call of outgoing(): far more than
// the gauges send in an update.
constexpr std::size_t kMaxQueuedLines = 256;

bool blank(char c) { return c == ' ' || c == '\t'; }

// The line as a message quotes it: at most 80 characters, control bytes
// as \xNN, so a damaged line cannot break the report.
std::string quoted(std::string_view line) {
    std::string text = "'";
    for (std::size_t i = 0; i < line.size() && i < 80; ++i) {
        unsigned char c = static_cast<unsigned char>(line[i]);
        if (c < 0x20 || c > 0x7E) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            text += hex;
        } else {
            text += static_cast<char>(c);
        }
    }
    return text + (line.size() > 80 ? "...'" : "'");
}

}  // namespace

FeedLine parse_feed_line(std::string_view line) {
    FeedLine parsed;
    if (line.size() > kMaxFeedLineBytes) {
        parsed.error = "longer than " + std::to_string(kMaxFeedLineBytes) + " bytes";
        return parsed;
    }
    std::size_t at = 0;
    while (true) {
        while (at < line.size() && blank(line[at])) ++at;
        if (at == line.size()) break;
        std::size_t end = at;
        while (end < line.size() && !blank(line[end])) ++end;
        std::string_view field = line.substr(at, end - at);
        std::string number = std::to_string(parsed.fields.size() + 1);
        auto equals = field.find('=');
        std::string name(field.substr(0, equals));
        if (equals == std::string_view::npos || !is_feed_field_name(name)) {
            parsed.error = "field " + number + " " + quoted(field) + " is not NAME=VALUE";
            parsed.fields.clear();
            return parsed;
        }
        std::string_view text = field.substr(equals + 1);
        double value = 0.0;
        auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (text.empty() || error != std::errc() || stop != text.data() + text.size() || !std::isfinite(value)) {
            parsed.error = "field " + number + " " + quoted(field) + ": the value is not a finite number";
            parsed.fields.clear();
            return parsed;
        }
        for (const auto& earlier : parsed.fields)
            if (earlier.name == name) {
                parsed.error = "field " + number + ": " + name + " is given twice";
                parsed.fields.clear();
                return parsed;
            }
        if (parsed.fields.size() == kMaxFeedFields) {
            parsed.error = "more than " + std::to_string(kMaxFeedFields) + " fields";
            parsed.fields.clear();
            return parsed;
        }
        parsed.fields.push_back(FeedField{name, value});
        at = end;
    }
    return parsed;
}

std::string feed_number(double value) {
    char text[32];
    auto [end, error] = std::to_chars(text, text + sizeof text, value);
    if (error != std::errc()) return "0";
    return std::string(text, end);
}

const char* feed_state_name(FeedState state) {
    switch (state) {
        case FeedState::Waiting: return "waiting";
        case FeedState::Live: return "live";
        case FeedState::Stale: return "stale";
    }
    return "waiting";
}

Feed::Feed(FeedMap map) : map_(std::move(map)), outputs_(map_.outputs.size()) {
    auto know = [this](const std::string& field) {
        if (known_.insert(field).second) fields_.push_back(field);
    };
    for (const auto& in : map_.inputs) know(in.field);
    for (const auto& out : map_.outputs)
        if (!out.follows.empty()) know(out.follows);
}

void Feed::receive(std::string_view line, double now_s) {
    FeedLine parsed = parse_feed_line(line);
    if (!parsed.ok()) {
        ++bad_lines_;
        last_bad_ = quoted(line) + ": " + parsed.error;
        return;
    }
    if (parsed.fields.empty()) return;
    for (const auto& field : parsed.fields) {
        if (known_.count(field.name) != 0)
            values_[field.name] = field.value;
        else if (unmapped_.size() < kMaxUnmappedListed)
            unmapped_.insert(field.name);
    }
    ++lines_;
    any_line_ = true;
    last_line_s_ = now_s;
}

void Feed::apply(PanelHost& host) const {
    for (const auto& in : map_.inputs) {
        auto found = values_.find(in.field);
        if (found == values_.end()) continue;
        double value = found->second;
        if (in.bit >= 0) {
            // A whole number's bit; a value outside 0 to 2^31 has none set.
            double whole = std::floor(value);
            long long bits = whole >= 0.0 && whole < 2147483648.0 ? static_cast<long long>(whole) : 0;
            host.set_token(in.token, static_cast<double>((bits >> in.bit) & 1));
        } else {
            host.set_token(in.token, value * in.factor);
        }
    }
}

void Feed::key_event(const KeyEvent& event, const std::string& gauge, double now_s) {
    if (map_.outputs.empty()) {
        if (queued_.size() < kMaxQueuedLines)
            queued_.push_back("event=" + std::to_string(event.event) + " value=" + std::to_string(event.value) +
                              " gauge=" + gauge);
        return;
    }
    for (std::size_t i = 0; i < map_.outputs.size(); ++i)
        for (const auto& change : map_.outputs[i].changes) {
            if (change.event != event.event) continue;
            OutputState& out = outputs_[i];
            if (map_.outputs[i].adds) {
                out.added += change.amount;
                outputs_changed_ = true;
                continue;
            }
            // A gauge may send its position every update (the fuel cock
            // does): that renews the hold, and sends a line only when it
            // changes what the field carries.
            double before = output_value(i);
            out.value = change.amount;
            out.set_at_s = now_s;
            out.set = true;
            if (output_value(i) != before) outputs_changed_ = true;
        }
}

void Feed::sound_call(const std::string& call) {
    if (map_.outputs.empty() && queued_.size() < kMaxQueuedLines) queued_.push_back("sound=" + call);
}

double Feed::output_value(std::size_t i) const {
    const FeedOutput& row = map_.outputs[i];
    const OutputState& out = outputs_[i];
    if (row.adds) return out.added;
    if (out.set) return out.value;
    if (const double* followed = row.follows.empty() ? nullptr : value(row.follows)) return *followed;
    return 0.0;
}

// A line carries every field; one whose source value has not come yet would
// send 0 for it (closing the fuel cock with a throttle step), so until then
// the changes wait, the steps adding up.
bool Feed::followed_fields_known() const {
    for (std::size_t i = 0; i < map_.outputs.size(); ++i) {
        const FeedOutput& row = map_.outputs[i];
        if (!row.follows.empty() && !outputs_[i].set && value(row.follows) == nullptr) return false;
    }
    return true;
}

std::string Feed::fields_line() {
    std::string line;
    for (std::size_t i = 0; i < map_.outputs.size(); ++i) {
        if (i > 0) line += map_.separator;
        line += feed_number(output_value(i));
        outputs_[i].added = 0.0;
    }
    return line;
}

std::vector<std::string> Feed::outgoing(double now_s) {
    std::vector<std::string> lines;
    if (map_.outputs.empty()) {
        lines.swap(queued_);
    } else {
        for (std::size_t i = 0; i < map_.outputs.size(); ++i) {
            OutputState& out = outputs_[i];
            double hold = map_.outputs[i].hold_s;
            if (out.set && hold >= 0.0 && now_s - out.set_at_s >= hold) {
                out.set = false;
                outputs_changed_ = true;
            }
        }
        if (outputs_changed_ && followed_fields_known()) {
            lines.push_back(fields_line());
            outputs_changed_ = false;
        }
    }
    sent_ += static_cast<long long>(lines.size());
    return lines;
}

FeedState Feed::state(double now_s) const {
    if (!any_line_) return FeedState::Waiting;
    return now_s - last_line_s_ >= map_.stale_after_s ? FeedState::Stale : FeedState::Live;
}

FeedStatus Feed::status(double now_s) const {
    FeedStatus status;
    status.state = state(now_s);
    status.lines = lines_;
    status.bad_lines = bad_lines_;
    status.last_bad = last_bad_;
    status.sent = sent_;
    status.seconds_since_line = any_line_ ? now_s - last_line_s_ : 0.0;
    for (const auto& field : fields_) {
        if (const double* v = value(field))
            status.values.push_back(FeedField{field, *v});
        else
            status.never_had.push_back(field);
    }
    status.unmapped.assign(unmapped_.begin(), unmapped_.end());
    return status;
}

const double* Feed::value(const std::string& field) const {
    auto found = values_.find(field);
    return found == values_.end() ? nullptr : &found->second;
}

}  // namespace panel_host
