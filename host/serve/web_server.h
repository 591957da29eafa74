// The live panel's server: HTTP for the pages, the sounds and the state,
// and one WebSocket per page for its pictures and input, on one thread that
// also runs the panel's updates at their rate.
#pragma once

#include <functional>
#include <ostream>
#include <string>

#include "serve/live_panel.h"

namespace panel_host {

struct ServerOptions {
    std::string address = "127.0.0.1";  // loopback unless told otherwise
    int port = 8018;                    // 0: any free port (the line printed names it)
    double updates_per_second = 18.0;
    // Where `save` and the end of the session write the session as a
    // scenario (and its last picture beside it); empty: not recorded.
    std::string record_file;
    // Listening as --listen asked (on any address, the loopback's too): a
    // device pairs with the token printed at the start, and a request
    // without it is refused.
    bool paired = false;
};

// Bounds of what the server accepts and keeps.
inline constexpr std::size_t kMaxRequestHeaderBytes = 8192;
inline constexpr std::size_t kMaxRequestBodyBytes = 4096;
inline constexpr std::size_t kMaxSoundFileBytes = 8u << 20;
// A client's budget of unsent bytes, of frames and of text each: a frame
// past it is skipped (it gets a full one once it has caught up; a frame
// into an empty queue goes whatever its size), text past it (replies, log
// lines, states, sounds it does not read) lets the client go.
inline constexpr std::size_t kMaxQueuedBytes = 16u << 20;
// The pixels of all gauge views at once (the whole panel's view is not
// counted: its page is always served), and of a /picture.png of a gauge.
inline constexpr std::size_t kMaxViewPixels = 4u << 20;
// Requests for a picture waiting for their turn; past this, 503.
inline constexpr std::size_t kMaxWaitingPictures = 16;
inline constexpr std::size_t kMaxClients = 64;
// A WebSocket message is read whole up to this (a longer one resets the
// connection); one over kMaxClientMessage closes it with code 1009.
inline constexpr std::size_t kMaxWebSocketMessage = 64u << 10;

inline std::size_t view_pixels(const ViewKey& view) {
    return static_cast<std::size_t>(view.width) * static_cast<std::size_t>(view.height);
}

// The files written beside a record FILE.scn: FILE.png, its last picture,
// and FILE.feed, what a feed brought.
std::string record_picture_file(const std::string& record_file);
std::string record_feed_file(const std::string& record_file);

// Whether `address` is an IPv4 or IPv6 address the server can listen on.
bool listen_address(const std::string& address);

// Serves until interrupted (Ctrl-C, SIGTERM). Prints the address it serves on (when paired,
// the address that pairs a device, with its token, and its QR code), then one line per
// event worth a user's notice. Returns the exit status: 0, or 2 when the
// address cannot be bound or no token made (`out` says why).
int run_server(LivePanel& panel, const ServerOptions& options, std::ostream& out);

}  // namespace panel_host
