// A feed's sockets (feed_socket.h): the address format, and UDP and TCP
// over POSIX sockets or Winsock, non-blocking and bounded.
#include "feed/feed_socket.h"

#include <charconv>
#include <cstdint>
#include <cstring>

#include "feed/feed.h"

#if defined(_WIN32)
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace panel_host {

namespace {

#if defined(_WIN32)
using Handle = SOCKET;
const Handle kNoSocket = INVALID_SOCKET;
int last_error() { return WSAGetLastError(); }
bool would_block(int error) { return error == WSAEWOULDBLOCK; }
// Winsock reports an earlier datagram's "port unreachable" on the next
// receive of an unconnected UDP socket; it says nothing of this one.
bool earlier_datagram_refused(int error) { return error == WSAECONNRESET; }
bool connect_pending(int error) { return error == WSAEWOULDBLOCK || error == WSAEINPROGRESS; }
void close_handle(Handle s) { closesocket(s); }
bool non_blocking(Handle s) {
    u_long on = 1;
    return ioctlsocket(s, FIONBIO, &on) == 0;
}
// FormatMessageA ends its text with a full stop and a line break; the loop strips them so the text
// can stand inside a longer message. A code the system has no text for gives length 0 and is shown
// by its number.
std::string error_text(int error) {
    char text[256] = {};
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                  static_cast<DWORD>(error), 0, text, sizeof text, nullptr);
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r' || text[length - 1] == '.'))
        text[--length] = '\0';
    return length > 0 ? std::string(text) : "Winsock error " + std::to_string(error);
}
// The static's initialiser runs once, on the first call, and later calls return the same outcome.
// WSAStartup hands back its error code directly, so last_error() is not asked.
std::string start_sockets() {
    static int started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data);
    }();
    return started != 0 ? "Winsock does not start: " + error_text(started) : std::string();
}
constexpr int kSendFlags = 0;
using Length = int;
#else
using Handle = int;
const Handle kNoSocket = -1;
int last_error() { return errno; }
bool would_block(int error) { return error == EAGAIN || error == EWOULDBLOCK; }
bool earlier_datagram_refused(int error) { return error == ECONNREFUSED; }
bool connect_pending(int error) { return error == EINPROGRESS; }
void close_handle(Handle s) { close(s); }
bool non_blocking(Handle s) { return fcntl(s, F_SETFL, fcntl(s, F_GETFL) | O_NONBLOCK) == 0; }
std::string error_text(int error) { return std::strerror(error); }
std::string start_sockets() { return ""; }
// A source that closed its end must not end the host with SIGPIPE.
constexpr int kSendFlags = MSG_NOSIGNAL;
using Length = std::size_t;
#endif

// One datagram, or what one TCP read takes.
constexpr std::size_t kReadBytes = 65536;
// A TCP source's bytes waiting to become lines: once past this, nothing more
// is read until the panel has taken lines from it.
constexpr std::size_t kMaxPendingBytes = 65536;
// Lines sent back that wait for a connection being made.
constexpr std::size_t kMaxWaitingLines = 64;

sockaddr_in socket_address(const FeedAddress& address) {
    sockaddr_in a;
    std::memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(address.port));
    std::uint32_t ip = 0;
    const char* at = address.host.c_str();
    const char* end = at + address.host.size();
    for (int part = 0; part < 4; ++part) {
        unsigned value = 0;
        auto result = std::from_chars(at, end, value);
        ip = (ip << 8) | (value & 0xFF);
        at = result.ptr + 1;
    }
    a.sin_addr.s_addr = htonl(ip);
    return a;
}

bool valid_ipv4(const std::string& host) {
    const char* at = host.c_str();
    const char* end = at + host.size();
    for (int part = 0; part < 4; ++part) {
        unsigned value = 0;
        auto [stop, error] = std::from_chars(at, end, value);
        if (error != std::errc() || stop == at || stop - at > 3 || value > 255) return false;
        if (part < 3 && (stop == end || *stop != '.')) return false;
        if (part == 3 && stop != end) return false;
        at = stop + 1;
    }
    return true;
}

// Cuts a line past the protocol's bound to one byte more, which the feed
// then reports as too long.
std::string bounded(std::string line) {
    if (line.size() > kMaxFeedLineBytes + 1) line.resize(kMaxFeedLineBytes + 1);
    // Done after the cut, so a line of exactly kMaxFeedLineBytes that ends in "\r\n" arrives one
    // byte longer, is left whole by the resize and drops back to the bound here instead of
    // counting as too long.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// Sole owner of one system handle: it is closed on destruction or when another takes its place.
// Copying is deleted because two owners would close the same handle twice.
class Socket {
  public:
    Socket() = default;
    explicit Socket(Handle handle) : handle_(handle) {}
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    Socket(Socket&& other) noexcept : handle_(other.release()) {}
    Socket& operator=(Socket&& other) noexcept {
        // release() empties the other socket before reset() runs, so the handle has one owner
        // throughout, and a socket moved onto itself keeps its handle.
        reset(other.release());
        return *this;
    }
    ~Socket() { reset(kNoSocket); }
    Handle get() const { return handle_; }
    bool open() const { return handle_ != kNoSocket; }
    Handle release() {
        Handle h = handle_;
        handle_ = kNoSocket;
        return h;
    }
    void reset(Handle handle) {
        if (handle_ != kNoSocket) close_handle(handle_);
        handle_ = handle;
    }

  private:
    Handle handle_ = kNoSocket;
};

// A non-blocking socket of the kind into `s`, or why there is none.
std::string new_socket(bool tcp, Socket& s) {
    s.reset(socket(AF_INET, tcp ? SOCK_STREAM : SOCK_DGRAM, 0));
    if (s.open() && non_blocking(s.get())) return "";
    // The error is read before the reset, because closing the handle may overwrite the system's
    // last error. On failure `s` is left empty.
    std::string why = "cannot make a socket: " + error_text(last_error());
    s.reset(kNoSocket);
    return why;
}

std::string bind_to(Socket& s, const FeedAddress& address) {
    sockaddr_in a = socket_address(address);
    if (bind(s.get(), reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0)
        return address.text() + ": cannot listen: " + error_text(last_error());
    return "";
}

// Asks the system instead of trusting the address, since binding to port 0 lets the system choose.
// Gives 0 when the system does not answer.
int bound_port(const Socket& s) {
    sockaddr_in a;
    std::memset(&a, 0, sizeof a);
    socklen_t size = sizeof a;
    if (getsockname(s.get(), reinterpret_cast<sockaddr*>(&a), &size) != 0) return 0;
    return ntohs(a.sin_port);
}

// One socket both receives and sends. `peer_` is where send() goes: set once from the reply
// address, or else replaced by the sender of each datagram received, so until the first one
// arrives there is nobody to send to.
class UdpFeedSocket final : public FeedSocket {
  public:
    UdpFeedSocket(Socket socket, std::optional<FeedAddress> reply)
        : socket_(std::move(socket)), port_(bound_port(socket_)) {
        if (reply) {
            peer_ = socket_address(*reply);
            have_peer_ = true;
            fixed_peer_ = true;
        }
    }

    std::vector<std::string> receive() override {
        std::vector<std::string> lines;
        std::string buffer(kReadBytes, '\0');
        // Drains the system's queue until it would block, a real error comes or the bound of lines
        // is reached. An empty datagram gives 0 bytes, which over UDP is no sign of a close: it
        // adds no line and the loop goes on.
        while (lines.size() < kMaxLinesPerReceive) {
            sockaddr_in from;
            socklen_t from_size = sizeof from;
            auto got = recvfrom(socket_.get(), buffer.data(), static_cast<Length>(buffer.size()), 0,
                                reinterpret_cast<sockaddr*>(&from), &from_size);
            if (got < 0) {
                int error = last_error();
                // The error belongs to something sent before, and datagrams may still be queued
                // behind it, so reading goes on and problem_ stays as it was.
                if (earlier_datagram_refused(error)) continue;
                if (!would_block(error)) problem_ = "receiving: " + error_text(error);
                break;
            }
            if (!fixed_peer_) {
                peer_ = from;
                have_peer_ = true;
            }
            std::string datagram(buffer.data(), static_cast<std::size_t>(got));
            std::size_t at = 0;
            while (at < datagram.size() && lines.size() < kMaxLinesPerReceive) {
                // The end of the datagram serves as a line end too: "a\nb" gives "a" and "b",
                // while "a\n" gives just "a", because `at` then equals the size and the loop
                // stops.
                std::size_t end = datagram.find('\n', at);
                if (end == std::string::npos) end = datagram.size();
                lines.push_back(bounded(datagram.substr(at, end - at)));
                at = end + 1;
            }
        }
        return lines;
    }

    void send(const std::string& line) override {
        std::string datagram = line + "\n";
        // Without a peer the test stops before sendto: the line is counted as unsent but is no
        // problem to report, as no source has spoken yet. Only a sendto that fails sets problem_.
        if (!have_peer_ || sendto(socket_.get(), datagram.data(), static_cast<Length>(datagram.size()), kSendFlags,
                                  reinterpret_cast<const sockaddr*>(&peer_), sizeof peer_) < 0) {
            if (have_peer_) problem_ = "sending: " + error_text(last_error());
            ++unsent_;
        }
    }

    long long unsent() const override { return unsent_; }
    std::string problem() const override { return problem_; }
    int port() const override { return port_; }

  private:
    // Must stay declared before port_: members are initialised in this order, and the constructor
    // reads port_ from the socket already moved in here.
    Socket socket_;
    int port_ = 0;
    sockaddr_in peer_{};
    bool have_peer_ = false;
    bool fixed_peer_ = false;
    long long unsent_ = 0;
    std::string problem_;
};

// A TCP connection's bytes split into lines.
class LineReader {
  public:
    // Reads what the connection has; false once the peer has closed it or
    // it failed (`problem` then says how).
    bool read(Handle s, std::string& problem) {
        // Leaving the bytes in the system's buffer lets TCP's own flow control slow the source
        // down. One read adds at most 65536 bytes to at most 65535 waiting, so pending_ never
        // passes 131071.
        if (pending_.size() >= kMaxPendingBytes) return true;
        std::string buffer(kReadBytes, '\0');
        auto got = recv(s, buffer.data(), static_cast<Length>(buffer.size()), 0);
        // Zero bytes means the peer closed its end in the ordinary way, so `problem` is left
        // alone; a socket that merely has nothing yet comes back as a would-block error below.
        if (got == 0) return false;
        if (got < 0) {
            int error = last_error();
            if (would_block(error)) return true;
            problem = "receiving: " + error_text(error);
            return false;
        }
        pending_.append(buffer.data(), static_cast<std::size_t>(got));
        return true;
    }

    // Moves whole lines out of pending_ and leaves an unfinished one for the next read to
    // complete. `at` marks what is used up, and one erase at the end saves shifting the remainder
    // for every line. Lines beyond kMaxLinesPerReceive stay in pending_.
    void take(std::vector<std::string>& lines) {
        std::size_t at = 0;
        while (lines.size() < kMaxLinesPerReceive) {
            std::size_t end = pending_.find('\n', at);
            if (end == std::string::npos) {
                // A line past the bound is handed on cut, its rest skipped
                // up to its end.
                if (pending_.size() - at > kMaxFeedLineBytes && !skipping_) {
                    lines.push_back(bounded(pending_.substr(at)));
                    skipping_ = true;
                }
                // While skipping, all that has arrived is part of the line already handed on, so
                // it is dropped at once; otherwise an endless line would fill pending_ and stop
                // the reading.
                if (skipping_) at = pending_.size();
                break;
            }
            // When skipping, this newline ends the overlong line whose start was already
            // delivered, so the piece before it is not a line of its own. The next one is read
            // normally again.
            if (!skipping_) lines.push_back(bounded(pending_.substr(at, end - at)));
            skipping_ = false;
            at = end + 1;
        }
        pending_.erase(0, at);
    }

    void clear() {
        pending_.clear();
        // Without this, a new connection would lose its first line as the rest of the previous
        // source's overlong one.
        skipping_ = false;
    }

  private:
    std::string pending_;
    bool skipping_ = false;
};

// send may take only part of the bytes, hence the loop. The sockets are non-blocking, so a full
// system buffer also ends it with false: the caller gives the line up instead of waiting for the
// peer.
bool send_all(Handle s, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        auto n = ::send(s, bytes.data() + sent, static_cast<Length>(bytes.size() - sent), kSendFlags);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Holds up to three connections beside each other: the listener, the source accepted from it, and,
// when a reply address is given, one made to that address. The last is in connecting_ while being
// made and in reply_socket_ once usable, never in both; lines stay in waiting_ between calls only
// during the first state.
class TcpFeedSocket final : public FeedSocket {
  public:
    TcpFeedSocket(Socket listener, std::optional<FeedAddress> reply)
        : listener_(std::move(listener)), port_(bound_port(listener_)), reply_(std::move(reply)) {}

    std::vector<std::string> receive() override {
        // Accepting first means a source that has just connected is read in this same call. The
        // line after it moves a pending reply connection along even when the panel has nothing new
        // to send.
        accept_newest();
        if (connecting_.open()) send_waiting();
        std::vector<std::string> lines;
        if (!source_.open()) return lines;
        bool open = reader_.read(source_.get(), problem_);
        // Taken before the close is acted on, so whole lines still waiting are handed on, up to
        // the bound. An unfinished last line goes with the clear below.
        reader_.take(lines);
        if (!open) {
            source_.reset(kNoSocket);
            reader_.clear();
        }
        return lines;
    }

    // Lines for a reply connection still being made wait for it, a few.
    void send(const std::string& line) override {
        if (!reply_) {
            send_on(source_, line, false);
            return;
        }
        // When 64 lines already wait, the new one is given up and the older ones keep their place
        // and order.
        if (waiting_.size() < kMaxWaitingLines)
            waiting_.push_back(line);
        else
            ++unsent_;
        send_waiting();
    }

    long long unsent() const override { return unsent_; }
    std::string problem() const override { return problem_; }
    int port() const override { return port_; }

  private:
    // Once the reply connection is made; a connection that failed counts
    // what waited as unsent.
    void send_waiting() {
        // Three outcomes: connected, so the lines go out; still being made, so they stay; or
        // failed, which leaves both reply sockets closed, and send_on then counts each waiting
        // line as unsent.
        connect_reply();
        if (connecting_.open()) return;
        for (const auto& line : waiting_) send_on(reply_socket_, line, true);
        waiting_.clear();
    }

    void send_on(Socket& to, const std::string& line, bool reply) {
        if (!to.open()) {
            ++unsent_;
            return;
        }
        if (!send_all(to.get(), line + "\n")) {
            problem_ = "sending: " + error_text(last_error());
            ++unsent_;
            // Nothing reads from the reply connection, so a failed send is the one sign that it is
            // gone; closing it makes connect_reply try afresh. The source's connection is left to
            // receive(), which sees its close when reading.
            if (reply) to.reset(kNoSocket);
        }
    }

    // A source that connects again (it restarted) replaces the old one.
    void accept_newest() {
        // Runs until no connection is queued, so the last one accepted wins and each move
        // assignment closes the one before it.
        while (true) {
            Socket s(accept(listener_.get(), nullptr, nullptr));
            if (!s.open()) break;
            // A blocking socket could stall the panel in recv, so this one is closed as `s` goes
            // out of scope, and the current source stays.
            if (!non_blocking(s.get())) continue;
            source_ = std::move(s);
            // Half a line left by the old source must not be joined to the first bytes of the new
            // one.
            reader_.clear();
        }
    }

    // Connects to the reply address without waiting: a connection still
    // being made is looked at again with the next line, and one that failed
    // is tried again then.
    void connect_reply() {
        if (reply_socket_.open()) return;
        if (!connecting_.open()) {
            Socket s;
            if (std::string why = new_socket(true, s); !why.empty()) {
                problem_ = why;
                return;
            }
            sockaddr_in a = socket_address(*reply_);
            if (connect(s.get(), reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0) {
                reply_socket_ = std::move(s);
                return;
            }
            int code = last_error();
            if (!connect_pending(code)) {
                problem_ = reply_->text() + ": cannot connect: " + error_text(code);
                return;
            }
            // Goes straight on to the check below, so a connection completed in the meantime is
            // usable in this same call.
            connecting_ = std::move(s);
        }
        // POSIX reports the outcome as writable, Winsock a failure as an
        // exception.
        fd_set writable, failed;
        FD_ZERO(&writable);
        FD_ZERO(&failed);
        FD_SET(connecting_.get(), &writable);
        FD_SET(connecting_.get(), &failed);
        timeval now{0, 0};
        // A zero timeout makes this a mere look. The first argument is the highest descriptor plus
        // one on POSIX, and Winsock ignores it. Below 1 nothing is decided yet, and connecting_
        // stays open for the next call.
        if (select(static_cast<int>(connecting_.get()) + 1, nullptr, &writable, &failed, &now) < 1) return;
        int failure = 0;
        socklen_t size = sizeof failure;
        getsockopt(connecting_.get(), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&failure), &size);
        // The exception set can tell of a failure for which SO_ERROR gave no code. The -1 marks
        // that case, so the message below says "refused" instead of looking up an error text.
        if (failure == 0 && FD_ISSET(connecting_.get(), &failed)) failure = -1;
        if (failure != 0) {
            problem_ = reply_->text() + ": cannot connect: " + (failure > 0 ? error_text(failure) : "refused");
            connecting_.reset(kNoSocket);
            return;
        }
        reply_socket_ = std::move(connecting_);
    }

    Socket listener_;
    int port_ = 0;
    Socket source_;
    LineReader reader_;
    std::optional<FeedAddress> reply_;
    Socket connecting_;
    std::vector<std::string> waiting_;  // for the connection being made
    Socket reply_socket_;
    long long unsent_ = 0;
    std::string problem_;
};

}  // namespace

std::string FeedAddress::text() const { return std::string(tcp ? "tcp:" : "udp:") + host + ":" + std::to_string(port); }

// The error is filled in first and cleared only at the very end, so each early return is a refusal
// with the full message.
FeedAddressRead parse_feed_address(const std::string& text) {
    FeedAddressRead result;
    result.error = "'" + text +
                   "' is not an address: expected udp:PORT, udp:HOST:PORT, tcp:PORT or tcp:HOST:PORT (HOST an "
                   "IPv4 address or localhost, PORT 1 to 65535)";
    FeedAddress read;
    if (text.rfind("udp:", 0) == 0)
        read.tcp = false;
    else if (text.rfind("tcp:", 0) == 0)
        read.tcp = true;
    else
        return result;
    std::string rest = text.substr(4);
    auto colon = rest.rfind(':');
    std::string port = colon == std::string::npos ? rest : rest.substr(colon + 1);
    if (colon != std::string::npos) read.host = rest.substr(0, colon);
    if (read.host == "localhost") read.host = "127.0.0.1";
    if (!valid_ipv4(read.host)) return result;
    auto [end, failed] = std::from_chars(port.data(), port.data() + port.size(), read.port);
    // from_chars stops at the first character that is no digit, so "5501x" is caught by the end
    // not being reached. It also reads a minus sign into an int, which the lower bound refuses.
    if (port.empty() || failed != std::errc() || end != port.data() + port.size() || read.port < 1 || read.port > 65535)
        return result;
    result.address = read;
    result.error.clear();
    return result;
}

// The order matters: Winsock must be started before a socket is made, and the option set before
// the bind it affects. Until `s` is moved into the feed socket it still owns the handle, so any
// early return closes it.
FeedSocketOpen FeedSocket::open(const FeedAddress& listen, const std::optional<FeedAddress>& reply) {
    FeedSocketOpen result;
    if (result.error = start_sockets(); !result.error.empty()) return result;
    Socket s;
    if (result.error = new_socket(listen.tcp, s); !result.error.empty()) return result;
    if (listen.tcp) {
        // A panel started again at once finds its port free.
        int on = 1;
        setsockopt(s.get(), SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&on), sizeof on);
    }
    if (result.error = bind_to(s, listen); !result.error.empty()) return result;
    if (listen.tcp) {
        // The leading :: is needed, because the parameter `listen` hides the system's function of
        // that name.
        if (::listen(s.get(), 4) != 0) {
            result.error = listen.text() + ": cannot listen: " + error_text(last_error());
            return result;
        }
        result.socket = std::make_unique<TcpFeedSocket>(std::move(s), reply);
    } else {
        result.socket = std::make_unique<UdpFeedSocket>(std::move(s), reply);
    }
    return result;
}

}  // namespace panel_host
