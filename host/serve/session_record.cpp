// The session's record: its lines as they come, and the scenario and the
// recorded feed written from them.
#include "serve/session_record.h"

#include <sstream>

#include "common/scenario_words.h"
#include "feed/feed_link.h"

namespace panel_host {

void SessionRecord::line(const std::string& line) {
    // The updates counted so far ran before this line, so they are written first: three updates,
    // then a press, give "update 3" and the press.
    if (pending_updates_ > 0) {
        lines_.push_back("update " + std::to_string(pending_updates_));
        pending_updates_ = 0;
    }
    lines_.push_back(line);
}

void SessionRecord::comment(const std::string& text) { lines_.push_back("# " + text); }

// Keeps an empty place that scenario() fills in. Lines are only ever added at the end, so the
// index stays right. Pending updates are not written out here: their count comes after the feed's
// line.
void SessionRecord::feed_here() {
    feed_at_ = lines_.size();
    lines_.emplace_back();
}

void SessionRecord::feed_line(const std::string& line) {
    if (feed_lines_.size() < kMaxReplayLines) feed_lines_.push_back(line);
}

std::string SessionRecord::scenario(const std::string& picture_file, const std::string& feed_file,
                                    const std::string& map_file) const {
    std::ostringstream text;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (feed_at_ && i == *feed_at_)
            text << "feed replay " << quoted_word(feed_file) << " map " << quoted_word(map_file) << "\n";
        else
            text << lines_[i] << "\n";
    }
    // The count is written but not reset, so the scenario can be taken in mid-session and the
    // record carried on.
    if (pending_updates_ > 0) text << "update " << pending_updates_ << "\n";
    text << "expect picture " << quoted_word(picture_file) << "\n";
    text << "stop\n";
    return text.str();
}

std::string SessionRecord::feed_record() const {
    std::string text = "# What the feed brought, one line per update of the live panel.\n";
    // An update that brought nothing stays as an empty line, which keeps lines and updates in
    // step.
    for (const auto& line : feed_lines_) text += line + "\n";
    return text;
}

}  // namespace panel_host
