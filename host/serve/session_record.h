// The live session kept as a scenario while it runs: the scene, then the
// lines each update took (press, release, token, fly, window), the updates
// between them counted into one `update N` line; and what a feed brought,
// one line an update, as a recorded feed the scenario replays.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace panel_host {

class SessionRecord {
  public:
    // A line where the session stands now: the updates run since the line
    // before go first, as one `update N`.
    void line(const std::string& line);
    // A comment, put in as it comes (the updates it follows still to be
    // counted).
    void comment(const std::string& text);
    // One more update has run.
    void update() { ++pending_updates_; }
    // Where the `feed replay` line goes: its files are named when the
    // record is written.
    void feed_here();
    // What the feed brought at this update, "" for nothing; bounded as a
    // recorded feed is (past that the replay has no lines left).
    void feed_line(const std::string& line);

    // The scenario: every line so far, the updates since the last, `expect
    // picture` of `picture_file` and `stop`. With a feed, its line replays
    // `feed_file` through the map `map_file`.
    std::string scenario(const std::string& picture_file, const std::string& feed_file = "",
                         const std::string& map_file = "") const;
    // What the feed brought, one line per update since the start.
    std::string feed_record() const;

  private:
    std::vector<std::string> lines_;
    std::optional<std::size_t> feed_at_;
    int pending_updates_ = 0;
    std::vector<std::string> feed_lines_;
};

}  // namespace panel_host
