// A feed wired to its source: the lines of a socket, or of a recorded feed
// replayed one per update, go into the feed before each panel update, and
// the lines it makes of the gauges' events go out after it. What the
// scenario runner's `feed` line and the live panel's --feed attach:
//
//   FeedSetup setup;
//   if (!read_feed_setup("udp:5501", "panel/feeds/flightgear.cfg", "udp:5502", setup, error)) fail(error);
//   auto link = FeedLink::open(std::move(setup), error);   // null when it cannot listen
//   each update:  link->before_update(host, now_s); host.update(); link->after_update(now_s);
//   each event:   link->key_event(event, host.module_name(event.gauge), now_s);
//   each sound:   link->sound_call(line);
//   the page:     link->status(now_s), link->describe()
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "feed/feed.h"
#include "feed/feed_map.h"
#include "feed/feed_socket.h"
#include "panel/panel_host.h"

namespace panel_host {

// The rate the host's clock runs a feed at: the simulator's, 18 updates a
// second, so a stale time in seconds means the same live and replayed.
inline constexpr double kFeedUpdatesPerSecond = 18.0;

// A recorded feed holds at most this many lines (one per update: over an
// hour and a half).
inline constexpr std::size_t kMaxReplayLines = 100000;

struct FeedSetup {
    FeedMap map;
    std::optional<FeedAddress> listen;  // a live source
    std::optional<FeedAddress> reply;   // where lines go back, when not the way they came
    std::string replay_file;            // a recorded source
    std::vector<std::string> replay;    // its lines, one per update ("" an update without one)
};

struct FeedSetupRead {
    FeedSetup setup;
    std::string error;  // one line naming what is wrong ("FILE:LINE: ..." for the map)
    bool ok() const { return error.empty(); }
};

// Reads what a feed is attached with: `source` "udp:...", "tcp:..." or
// "replay:FILE", the map file, and `send` (empty, or "udp:..."/"tcp:...").
FeedSetupRead read_feed_setup(const std::string& source, const std::string& map_path, const std::string& send);

struct ReplayRead {
    std::vector<std::string> lines;
    std::string error;
    bool ok() const { return error.empty(); }
};

// Reads a recorded feed: one line per update; lines starting with '#' are
// comments and take no update.
ReplayRead read_replay(const std::string& path);

class FeedLink;

struct FeedLinkOpen {
    std::unique_ptr<FeedLink> link;
    std::string error;  // why a live source's socket cannot listen
    bool ok() const { return error.empty(); }
};

class FeedLink {
  public:
    // Opens a live source's socket.
    static FeedLinkOpen open(FeedSetup setup);

    // Before a panel update: the lines that came (a recorded feed: its next
    // line), then the feed's tokens written.
    void before_update(PanelHost& host, double now_s);
    void key_event(const KeyEvent& event, const std::string& gauge, double now_s);
    void sound_call(const std::string& call);
    // After the update: the lines its events made, sent back. A recorded
    // feed keeps them for sent_lines().
    void after_update(double now_s);

    // A socket's source runs in its own time, so the panel keeps the
    // simulator's rate; a recorded one runs as fast as the updates come.
    bool live() const { return socket_ != nullptr; }
    // "udp:127.0.0.1:5501", "replay NAME.feed" (the file's name alone).
    std::string source() const;
    // The source, where lines go back, and the map: for `print feed`.
    std::string describe() const;
    FeedStatus status(double now_s) const;
    const Feed& feed() const { return feed_; }
    // Lines sent back since the last call: what a test asserts on.
    std::vector<std::string> take_sent_lines();

  private:
    explicit FeedLink(FeedSetup setup);

    FeedSetup setup_;
    Feed feed_;
    std::unique_ptr<FeedSocket> socket_;
    std::size_t replayed_ = 0;
    std::vector<std::string> sent_;
};

}  // namespace panel_host
