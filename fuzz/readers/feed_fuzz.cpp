// A feed's readers: any text is a map or one error line naming the file,
// and a map it reads keeps its promises; any lines given to a feed (the
// text's own map when it is one, else the shipped FlightGear map), key
// events among them, are refused or applied without a crash, every mapped
// token finite, every line sent back one line. A line "!N" is key event N.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "broken.h"
#include "feed/feed.h"
#include "feed/feed_map.h"

namespace {

using fuzz::broken;

const panel_host::FeedMap& shipped_map() {
    static const panel_host::FeedMap map = [] {
        auto read = panel_host::read_feed_map(GAUGE_SOURCE_DIR "/panel/feeds/flightgear.cfg");
        if (!read.ok()) broken(read.error);
        return read.map;
    }();
    return map;
}

void check_map(const panel_host::FeedMap& map) {
    if (map.inputs.empty()) broken("a map that feeds no token was read");
    for (std::size_t i = 0; i < map.inputs.size(); ++i) {
        const auto& in = map.inputs[i];
        if (!panel_host::is_feed_field_name(in.field) || in.token < 1) broken("row of line " + std::to_string(in.line));
        if (!std::isfinite(in.factor) || in.factor == 0.0 || in.bit < -1 || in.bit > 30)
            broken("conversion of line " + std::to_string(in.line));
        for (std::size_t j = 0; j < i; ++j)
            if (map.inputs[j].token == in.token) broken("token " + std::to_string(in.token) + " fed twice");
    }
    for (const auto& out : map.outputs)
        if (out.changes.empty() || (out.adds && (!out.follows.empty() || out.hold_s >= 0.0)))
            broken("out row of line " + std::to_string(out.line));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    auto read = panel_host::parse_feed_map(text, "fuzz.cfg");
    if (read.ok())
        check_map(read.map);
    else if (read.error.rfind("fuzz.cfg", 0) != 0 || read.error.find('\n') != std::string::npos)
        broken("not one error line naming the file: " + read.error);

    const panel_host::FeedMap& map = read.ok() ? read.map : shipped_map();
    panel_host::PanelHost host;
    panel_host::Feed feed(map);
    std::istringstream lines(text);
    std::string line;
    double now_s = 0.0;
    for (int count = 0; std::getline(lines, line) && count < 1000; ++count, now_s += 0.05) {
        if (!line.empty() && line[0] == '!')
            feed.key_event(panel_host::KeyEvent{static_cast<UINT32>(std::strtoul(line.c_str() + 1, nullptr, 10)), 0, 0},
                           "fuzz", now_s);
        else
            feed.receive(line, now_s);
        feed.apply(host);
        for (const auto& sent : feed.outgoing(now_s))
            if (sent.find('\n') != std::string::npos) broken("a line sent back holds a line end: " + sent);
        for (const auto& in : map.inputs)
            if (!std::isfinite(host.token(in.token))) broken("token " + std::to_string(in.token) + " is not finite");
    }
    auto status = feed.status(now_s);
    if (status.lines + status.bad_lines > 1000) broken("more lines counted than given");
    return 0;
}
