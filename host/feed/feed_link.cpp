// A feed and its source (feed_link.h): reading what it is attached with,
// the socket or the recorded lines, and the lines sent back.
#include "feed/feed_link.h"

#include <sstream>

#include "common/text_file.h"

namespace panel_host {

namespace {

// Lines sent back that a test can still ask for.
constexpr std::size_t kMaxSentKept = 1024;

}  // namespace

// Blank lines stay in as empty entries, and each takes one update: Feed::receive ignores them, so
// a gap in a recording lets the feed go stale. Comment lines are dropped and take no update. After
// an error, lines is empty.
ReplayRead read_replay(const std::string& path) {
    ReplayRead read;
    std::string text;
    if (auto why = read_text_file(path, "recorded feed", text); !why.empty()) {
        read.error = path + ": " + why;
        return read;
    }
    std::istringstream in(text);
    std::string line;
    // Counts every line read, comments too, so an error names the line an editor shows.
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // A file with CR LF ends leaves the CR on the line, where it would stick to the last value
        // and make the whole line fail to parse.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '#') continue;
        if (read.lines.size() == kMaxReplayLines) {
            read.error = path + ":" + std::to_string(number) + ": more than " + std::to_string(kMaxReplayLines) +
                         " recorded lines";
            read.lines.clear();
            return read;
        }
        read.lines.push_back(line);
    }
    return read;
}

FeedSetupRead read_feed_setup(const std::string& source, const std::string& map_path, const std::string& send) {
    FeedSetupRead result;
    FeedSetup& read = result.setup;
    // Builds a fresh result, so a refusal never carries a half-filled setup.
    auto failed = [&](const std::string& why) {
        FeedSetupRead refused;
        refused.error = why;
        return refused;
    };
    if (source.rfind("replay:", 0) == 0) {
        read.replay_file = source.substr(7);
        ReplayRead replay = read_replay(read.replay_file);
        if (!replay.ok()) return failed(replay.error);
        read.replay = std::move(replay.lines);
        if (!send.empty()) return failed("a recorded feed sends nothing back: no send address");
    } else {
        FeedAddressRead address = parse_feed_address(source);
        if (!address.ok()) return failed(address.error);
        read.listen = address.address;
        if (!send.empty()) {
            FeedAddressRead reply = parse_feed_address(send);
            if (!reply.ok()) return failed(reply.error);
            read.reply = reply.address;
        }
    }
    FeedMapRead map = read_feed_map(map_path);
    if (!map.ok()) return failed(map.error);
    read.map = std::move(map.map);
    return result;
}

// setup_ is declared before feed_, so it is already filled when feed_ takes its map from it.
// setup_ keeps its own map, which describe() reads later.
FeedLink::FeedLink(FeedSetup setup) : setup_(std::move(setup)), feed_(setup_.map) {}

FeedLinkOpen FeedLink::open(FeedSetup setup) {
    FeedLinkOpen result;
    // The constructor is private, so std::make_unique could not reach it.
    std::unique_ptr<FeedLink> link(new FeedLink(std::move(setup)));
    // A recorded feed has no listen address and so no socket; a null socket_ is how the other
    // methods tell a replay from a live source.
    if (link->setup_.listen) {
        FeedSocketOpen socket = FeedSocket::open(*link->setup_.listen, link->setup_.reply);
        if (!socket.ok()) {
            result.error = socket.error;
            return result;
        }
        link->socket_ = std::move(socket.socket);
    }
    result.link = std::move(link);
    return result;
}

void FeedLink::before_update(PanelHost& host, double now_s) {
    if (socket_) {
        // Every line waiting is taken in before the tokens are written, so when two lines carry
        // the same field the later one wins.
        for (const auto& line : socket_->receive()) feed_.receive(line, now_s);
    } else if (replayed_ < setup_.replay.size()) {
        // Once the recording runs out nothing more is received, and the state turns stale after
        // the map's stale time.
        feed_.receive(setup_.replay[replayed_++], now_s);
    }
    // Runs on every update, with or without a new line, so the tokens hold the last values.
    feed_.apply(host);
}

void FeedLink::key_event(const KeyEvent& event, const std::string& gauge, double now_s) {
    feed_.key_event(event, gauge, now_s);
}

void FeedLink::sound_call(const std::string& call) { feed_.sound_call(call); }

void FeedLink::after_update(double now_s) {
    for (auto& line : feed_.outgoing(now_s)) {
        if (socket_) socket_->send(line);
        // Comes after the send because the move empties the line. When the list is full, lines are
        // still sent but no longer kept, until take_sent_lines() empties it.
        if (sent_.size() < kMaxSentKept) sent_.push_back(std::move(line));
    }
}

std::string FeedLink::source() const {
    if (socket_) return setup_.listen->text();
    // Cuts at the last separator of either style, so "feeds\a/b.feed" becomes "b.feed".
    auto slash = setup_.replay_file.find_last_of("/\\");
    return "replay " + (slash == std::string::npos ? setup_.replay_file : setup_.replay_file.substr(slash + 1));
}

std::string FeedLink::describe() const {
    std::string text = socket_ ? setup_.listen->text() : "replay " + setup_.replay_file;
    if (setup_.reply) text += " sending to " + setup_.reply->text();
    return text + " (map " + setup_.map.file + ")";
}

FeedStatus FeedLink::status(double now_s) const {
    FeedStatus status = feed_.status(now_s);
    if (socket_) {
        status.unsent = socket_->unsent();
        status.problem = socket_->problem();
    }
    return status;
}

std::vector<std::string> FeedLink::take_sent_lines() {
    std::vector<std::string> lines;
    lines.swap(sent_);
    return lines;
}

}  // namespace panel_host
