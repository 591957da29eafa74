// The text messages the server sends a page, as JSON: `hello` (what the
// page shows and holds), `state` (the panel's values and counts, also the
// body of GET /state), `log`, `sound`, `hover` and `error`. Each is one
// object whose "t" names it; the page (serve/web/live.js) reads them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "serve/live_panel.h"

namespace panel_host {

// What the server adds to the panel's own state.
struct ServerCounts {
    double updates_per_second = 18.0;
    std::size_t clients = 0;
    long long refused = 0;      // WebSockets refused
    long long malformed = 0;    // client messages refused
    long long wire_bytes = -1;  // written to the WebSockets' sockets; -1: not told
};

// A new client's greeting: its id and view, every placed gauge's box and
// background size, the sliders, the cursors' names by the ids a hover
// answer gives, the event log's backlog, and whether the session is being
// recorded.
std::string hello_message(const LivePanel& panel, int client, const ViewKey& view, bool recording);

// Update, pause, night, rate, clients, the counts of what was dropped and
// refused, whether the engine runs, the model's tokens with the sliders'
// and the panel light's, the values held by hand, and the feed's state.
std::string state_message(const LivePanel& panel, const ServerCounts& counts);

std::string log_message(const std::vector<std::string>& lines);
std::string sound_message(const std::vector<std::string>& files);
std::string hover_message(const HoverAnswer& answer);
std::string error_message(const std::string& what);

}  // namespace panel_host
