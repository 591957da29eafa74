// The server's parts, shared by its files and private to serve/: the
// Server, which owns the update timer, the clients and what they were
// sent, and the names of Boost.Beast and Asio its files use.
//
//   serve/live_server.cpp  listening, the update timer, the clients'
//                          messages, each view's frames, the record
//   serve/ws_client.*      one page's WebSocket: its reads, its queue of
//                          messages to send, its bounds
//   serve/web_server.cpp   HTTP: a connection's requests, the answers to
//                          each path, the upgrade to a WebSocket
#pragma once

// Asio of this Boost uses std::exchange without including its header.
#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "serve/live_messages.h"
#include "serve/live_panel.h"
#include "serve/pairing.h"
#include "serve/web_server.h"

namespace panel_host::serving {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using Request = http::request<http::string_body>;
using Response = http::response<http::string_body>;

class Server;
class WsClient;

// Reads and answers one HTTP connection's requests in turn (web_server.cpp).
void serve_http(tcp::socket socket, Server& server);

// An HTTP connection while it waits for a request: the first to go when the
// server runs out of file descriptors.
class IdleConnection {
  public:
    virtual void close_idle() = 0;

  protected:
    ~IdleConnection() = default;
};

class Server {
  public:
    Server(LivePanel& panel, const ServerOptions& options, std::ostream& out);
    // Listens, then runs until stopped; the exit status.
    int run();

    // Host names this server answers to: its own, so that a page of another
    // site reached through a name that points here (DNS rebinding) is refused.
    bool host_allowed(std::string_view host) const;
    // A WebSocket's page must come from this server: its origin is this
    // host. A client that sends no origin is no browser page.
    bool origin_allowed(const Request& request) const;
    // On a paired server, what becomes of a request by its token or cookie.
    PairingAnswer pairing_answer(const Request& request) const;
    void on_accept_refused(const std::string& why);
    // A request for the WebSocket whose origin was allowed: a new client,
    // unless there are already kMaxClients.
    void upgrade(tcp::socket socket, Request request);

    // Connections waiting for a request, closed when the descriptors run out.
    void waiting(IdleConnection* connection, std::weak_ptr<IdleConnection> held) { idle_[connection] = held; }
    void not_waiting(IdleConnection* connection) { idle_.erase(connection); }

    void add(const std::shared_ptr<WsClient>& client) { clients_.insert(client); }
    void remove(const std::shared_ptr<WsClient>& client);
    void on_message(WsClient& client, const std::string& text, bool binary);

    // Adds to what each client reads in the event log.
    void note(const std::string& line) { server_lines_.push_back("server: " + line); }

    // The answer to an HTTP request other than the WebSocket's
    // (web_server.cpp), given to `done` now or, for a picture that waits its
    // turn, after an update.
    void handle(const Request& request, std::function<void(Response)> done);

  private:
    // The answer to a request no path may have (another host, another
    // site's page, a method but GET and HEAD, no pairing token on a paired
    // server; or the redirect that pairs a browser), or nothing.
    std::optional<Response> refusal(const Request& request) const;
    Response answer(const Request& request);
    // /picture.png: at once when cached; else drawn when the pictures before
    // it have had their time (the panel gets as much again), or refused when
    // too many wait.
    void picture(const Request& request, std::function<void(Response)> done);
    Response draw_picture(const Request& request, const ViewKey& view);
    void draw_waiting_pictures();
    Response picture_reply(Response response) const;
    bool picture_turn() const { return ticks_ > picture_tick_ && Clock::now() >= next_picture_; }
    // Why a page may not look at `view` beside the views the other clients
    // look at, or empty.
    std::string view_refused(const ViewKey& view, const WsClient& client) const;

    // The pairing token made and the address that pairs a device printed
    // with its QR code; false, said on `out`, when no token can be made.
    bool start_pairing();
    void accept();
    // Out of file descriptors: the connections waiting for a request are
    // closed, and accepting starts again after a pause.
    void accept_later(const beast::error_code& error);
    void schedule();
    void hurry();
    void stop();

    void tick();
    void broadcast_text(const std::string& message);
    void send_frames();
    // The state the pages are sent; /state's adds the bytes written to
    // the WebSockets, which change with every message.
    std::string state_json(bool with_wire_bytes = false) const {
        return state_message(panel_, ServerCounts{options_.updates_per_second, clients_.size(), refused_, malformed_,
                                                  with_wire_bytes ? static_cast<long long>(wire_bytes_) : -1});
    }
    // False, said on `out`, when it could not be written.
    bool save_record();

    LivePanel& panel_;
    ServerOptions options_;
    std::ostream& out_;
    asio::io_context io_{1};
    tcp::acceptor acceptor_;
    asio::steady_timer timer_;
    asio::signal_set signals_;
    Clock::duration period_{};
    Clock::time_point next_tick_{};
    Clock::time_point last_tick_{};
    bool stopped_ = false;
    unsigned short port_ = 0;
    bool loopback_ = true;
    asio::ip::address listening_;
    // With --listen: the token every request must bring.
    std::optional<Pairing> pairing_;

    std::set<std::shared_ptr<WsClient>> clients_;
    // Bytes written to every client's socket, compressed and framed as
    // they went on the wire.
    std::uint64_t wire_bytes_ = 0;
    int last_client_ = 0;
    // What each view's clients were last sent, and the view's picture count then.
    struct Sent {
        Image picture;
        long long changes = -1;
    };
    std::map<ViewKey, Sent> sent_;
    std::vector<std::string> server_lines_;
    long long refused_ = 0;
    long long malformed_ = 0;
    long long dropped_reported_ = 0;
    std::string last_state_;
    std::set<ViewKey> undrawable_;
    // The pictures drawn for this revision, by view.
    struct PictureCache {
        long long revision = -1;
        std::map<ViewKey, std::string> png;
        std::size_t pixels = 0;
    };
    PictureCache picture_cache_;
    // Requests for a picture waiting their turn, and when the next may be drawn.
    struct WaitingPicture {
        Request request;
        ViewKey view;
        std::function<void(Response)> done;
    };
    std::deque<WaitingPicture> waiting_pictures_;
    Clock::time_point next_picture_{};
    long long ticks_ = 0;  // updates run by the timer, paused or not
    long long picture_tick_ = -1;
    asio::steady_timer picture_timer_;
    bool picture_timer_set_ = false;

    std::map<IdleConnection*, std::weak_ptr<IdleConnection>> idle_;
    asio::steady_timer accept_timer_;
    long long accept_pauses_ = 0;
};

}  // namespace panel_host::serving
