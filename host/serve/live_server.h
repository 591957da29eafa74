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
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "serve/live_messages.h"
#include "serve/live_panel.h"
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
    void on_accept_refused(const std::string& why);
    // A request for the WebSocket whose origin was allowed: a new client,
    // unless there are already kMaxClients.
    void upgrade(tcp::socket socket, Request request);

    void add(const std::shared_ptr<WsClient>& client) { clients_.insert(client); }
    void remove(const std::shared_ptr<WsClient>& client);
    void on_message(WsClient& client, const std::string& text, bool binary);

    // Adds to what each client reads in the event log.
    void note(const std::string& line) { server_lines_.push_back("server: " + line); }

    // The answer to an HTTP request other than the WebSocket's (web_server.cpp).
    Response handle(const Request& request);

  private:
    void accept();
    void schedule();
    void hurry();
    void stop();

    void tick();
    void broadcast_text(const std::string& message);
    void send_frames();
    std::string state_json() const {
        return state_message(panel_, ServerCounts{options_.updates_per_second, clients_.size(), refused_, malformed_});
    }
    void save_record();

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

    std::set<std::shared_ptr<WsClient>> clients_;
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
    struct PictureCache {
        ViewKey view;
        long long revision = -1;
        std::string png;
    };
    PictureCache picture_cache_;
};

}  // namespace panel_host::serving
