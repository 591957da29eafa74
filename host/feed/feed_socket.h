// The sockets of a feed, on both targets (POSIX sockets natively, Winsock
// on win32): lines in over UDP or TCP at an address on the loopback unless
// another is named, and the lines sent back. Never blocks: each receive()
// takes what has come, within a bound of lines and bytes, so a source that
// floods the port cannot stall the panel or grow its memory.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace panel_host {

// "udp:PORT", "udp:HOST:PORT", "tcp:PORT", "tcp:HOST:PORT"; HOST an IPv4
// address or "localhost", 127.0.0.1 when not given.
struct FeedAddress {
    bool tcp = false;
    std::string host = "127.0.0.1";
    int port = 0;
    std::string text() const;  // "udp:127.0.0.1:5501"
};

struct FeedAddressRead {
    FeedAddress address;
    std::string error;  // what is expected, when the text is none
    bool ok() const { return error.empty(); }
};

FeedAddressRead parse_feed_address(const std::string& text);

// Lines one receive() hands on; the others wait for the next call (over
// UDP the system's buffer then drops what does not fit).
inline constexpr std::size_t kMaxLinesPerReceive = 256;

class FeedSocket;

struct FeedSocketOpen {
    std::unique_ptr<FeedSocket> socket;
    std::string error;  // the address and the system's reason, when it cannot listen
    bool ok() const { return error.empty(); }
};

class FeedSocket {
  public:
    // Listens at `listen`: over UDP bound to it, over TCP accepting one
    // source at a time (a new connection replaces the old). Lines sent
    // back go to `reply` when given (UDP: sent there; TCP: over a
    // connection made to it), else back the way the lines came (UDP: to the
    // last sender; TCP: on the source's connection).
    static FeedSocketOpen open(const FeedAddress& listen, const std::optional<FeedAddress>& reply);
    virtual ~FeedSocket() = default;

    // The lines received since the last call, without their line ends. A
    // line longer than the protocol's bound comes cut to one byte past it,
    // so the feed reports it as too long; over UDP a datagram's end ends a
    // line.
    virtual std::vector<std::string> receive() = 0;
    // Sends a line; a line that cannot go (no peer yet, a connection
    // refused) is counted in unsent().
    virtual void send(const std::string& line) = 0;
    virtual long long unsent() const = 0;
    // The port listened at: the one given, or the one the system chose for
    // port 0 (which an address in a map or on a command line never is).
    virtual int port() const = 0;
    // The system's last word on the sockets, for the status: "" while all is well.
    virtual std::string problem() const = 0;
};

}  // namespace panel_host
