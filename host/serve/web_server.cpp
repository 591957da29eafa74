// The live panel's server on Boost.Beast and Asio: one thread, so the panel,
// the renderer and every client's state are touched by one caller at a time.
// The update timer runs the panel and sends each view's changed rectangles
// to its clients; HTTP requests and WebSocket messages are answered between
// two updates.
#include "serve/web_server.h"

// Asio of this Boost uses std::exchange without including its header.
#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

#include "common/output_file.h"
#include "render/png_file.h"
#include "serve/client_message.h"
#include "serve/frame_stream.h"
#include "serve/live_messages.h"
#include "serve/web_pages.h"

namespace panel_host {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

// A page that has not finished its request within this is let go.
constexpr auto kRequestTimeout = std::chrono::seconds(30);
// The WebSocket's heartbeat: a ping after half of this idle, and the client
// let go when it has not answered by the end of it.
constexpr auto kIdleTimeout = std::chrono::seconds(20);
// The state message (values, rate, pause) at most this often.
constexpr int kStateEveryUpdates = 6;

class Server;

// One page's WebSocket: what it looks at, and what waits to be sent to it.
class WsClient : public std::enable_shared_from_this<WsClient> {
  public:
    WsClient(tcp::socket socket, Server& server, int id) : ws_(std::move(socket)), server_(server), id_(id) {}
    void accept(http::request<http::string_body> request);
    void send(std::shared_ptr<const std::string> message, bool binary, bool frame);
    void close_now();

    int id() const { return id_; }
    bool greeted = false;  // has said hello: has a view
    ViewKey view;
    bool needs_full = true;  // its next frame is a full one
    long long dropped_frames = 0;

  private:
    void read();
    void write_next();

    websocket::stream<beast::tcp_stream> ws_;
    beast::flat_buffer buffer_;
    Server& server_;
    int id_;
    struct Out {
        std::shared_ptr<const std::string> bytes;
        bool binary = false;
    };
    std::deque<Out> queue_;
    std::size_t queued_bytes_ = 0;
    bool writing_ = false;
    bool gone_ = false;
};

// One HTTP connection: requests answered in turn until it closes or asks
// for the WebSocket.
class HttpSession : public std::enable_shared_from_this<HttpSession> {
  public:
    HttpSession(tcp::socket socket, Server& server) : stream_(std::move(socket)), server_(server) {}
    void read();

  private:
    void answer(http::request<http::string_body>& request);

    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    std::shared_ptr<http::response<http::string_body>> response_;
    Server& server_;
};

class Server {
  public:
    Server(LivePanel& panel, const ServerOptions& options, std::ostream& out)
        : panel_(panel), options_(options), out_(out), acceptor_(io_), timer_(io_), signals_(io_) {
        period_ = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(1.0 / options.updates_per_second));
    }

    int run() {
        beast::error_code error;
        auto address = asio::ip::make_address(options_.address, error);
        if (error) {
            out_ << "gauge-host serve: --listen " << options_.address << ": not an IP address\n";
            return 2;
        }
        tcp::endpoint endpoint(address, static_cast<unsigned short>(options_.port));
        acceptor_.open(endpoint.protocol(), error);
        if (!error) acceptor_.set_option(asio::socket_base::reuse_address(true), error);
        if (!error) acceptor_.bind(endpoint, error);
        if (!error) acceptor_.listen(asio::socket_base::max_listen_connections, error);
        if (error) {
            out_ << "gauge-host serve: cannot listen on " << options_.address << " port " << options_.port << ": "
                 << error.message() << "\n";
            return 2;
        }
        port_ = acceptor_.local_endpoint().port();
        loopback_ = address.is_loopback();
        std::string shown = address.is_v6() ? "[" + options_.address + "]" : options_.address;
        out_ << "gauge-host serve: the panel is at http://" << shown << ":" << port_ << "/" << std::endl;
        if (!loopback_)
            out_ << "gauge-host serve: warning: listening on " << options_.address
                 << ", not only the loopback: anyone who reaches this address can operate the panel" << std::endl;
        signals_.add(SIGINT);
        signals_.add(SIGTERM);
        signals_.async_wait([this](beast::error_code, int) { stop(); });
        accept();
        next_tick_ = Clock::now() + period_;
        schedule();
        io_.run();
        save_record();
        return 0;
    }

    LivePanel& panel() { return panel_; }

    // Host names this server answers to: its own, so that a page of another
    // site reached through a name that points here (DNS rebinding) is refused.
    bool host_allowed(std::string_view host) const {
        std::string port = ":" + std::to_string(port_);
        if (loopback_) {
            for (const char* name : {"127.0.0.1", "localhost", "[::1]"})
                if (host == std::string(name) + port) return true;
            return false;
        }
        auto any = asio::ip::make_address(options_.address);
        if (any.is_unspecified()) return true;
        std::string own = any.is_v6() ? "[" + options_.address + "]" : options_.address;
        return host == own + port;
    }

    // A WebSocket's page must come from this server: its origin is this
    // host. A client that sends no origin is no browser page.
    bool origin_allowed(const http::request<http::string_body>& request) const {
        auto host = request[http::field::host];
        if (!host_allowed(host)) return false;
        auto origin = request.find(http::field::origin);
        if (origin == request.end()) return true;
        return origin->value() == "http://" + std::string(host);
    }

    void on_accept_refused(const std::string& why) {
        ++refused_;
        note("refused a WebSocket: " + why);
    }

    int new_client_id() { return ++last_client_; }
    bool room_for_client() const { return clients_.size() < kMaxClients; }
    void add(const std::shared_ptr<WsClient>& client) { clients_.insert(client); }
    void remove(const std::shared_ptr<WsClient>& client) {
        if (clients_.erase(client) != 0) panel_.client_gone(client->id());
    }

    void on_message(WsClient& client, const std::string& text, bool binary);

    // Adds to what each client reads in the event log.
    void note(const std::string& line) { server_lines_.push_back("server: " + line); }

    http::response<http::string_body> handle(const http::request<http::string_body>& request);

    long long bytes_sent = 0;

  private:
    void accept() {
        acceptor_.async_accept([this](beast::error_code error, tcp::socket socket) {
            if (!acceptor_.is_open()) return;
            if (!error) {
                // Small frames and answers go out at once, not held back
                // for the acknowledgement of the one before.
                beast::error_code ignored;
                socket.set_option(tcp::no_delay(true), ignored);
                std::make_shared<HttpSession>(std::move(socket), *this)->read();
            }
            accept();
        });
    }

    void schedule() {
        timer_.expires_at(next_tick_);
        timer_.async_wait([this](beast::error_code error) {
            if (error || stopped_) return;
            tick();
            last_tick_ = Clock::now();
            next_tick_ += period_;
            // After a stall (a slow disk, a suspended machine) the panel
            // carries on from now rather than racing to catch up.
            if (next_tick_ < Clock::now() - period_) next_tick_ = Clock::now() + period_;
            schedule();
        });
    }

    // A press or release brings the next update forward, so that its
    // picture does not wait for the rest of the period; updates stay at
    // least half a period apart, and the ones after follow at the period.
    void hurry() {
        Clock::time_point when = std::max(Clock::now(), last_tick_ + period_ / 2);
        if (when >= next_tick_) return;
        next_tick_ = when;
        schedule();
    }

    void stop() {
        stopped_ = true;
        beast::error_code ignored;
        acceptor_.close(ignored);
        timer_.cancel();
        for (const auto& client : std::vector<std::shared_ptr<WsClient>>(clients_.begin(), clients_.end()))
            client->close_now();
        clients_.clear();
        io_.stop();
    }

    void tick();
    void broadcast_text(const std::string& message) {
        auto shared = std::make_shared<const std::string>(message);
        for (const auto& client : clients_)
            if (client->greeted) client->send(shared, false, false);
    }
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

// ---------------------------------------------------------------------------
// WebSocket clients
// ---------------------------------------------------------------------------

void WsClient::accept(http::request<http::string_body> request) {
    websocket::stream_base::timeout timeouts = websocket::stream_base::timeout::suggested(beast::role_type::server);
    timeouts.idle_timeout = kIdleTimeout;
    timeouts.keep_alive_pings = true;
    ws_.set_option(timeouts);
    ws_.read_message_max(kMaxWebSocketMessage);
    ws_.async_accept(request, [self = shared_from_this()](beast::error_code error) {
        if (error) return;
        self->server_.add(self);
        self->read();
    });
}

void WsClient::read() {
    ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code error, std::size_t) {
        if (error) {
            // Gone, timed out or over the size limit: whatever it was sending
            // is dropped whole, and a button it held is let go.
            self->gone_ = true;
            self->server_.remove(self);
            return;
        }
        std::string text = beast::buffers_to_string(self->buffer_.data());
        self->buffer_.consume(self->buffer_.size());
        if (text.size() > kMaxClientMessage) {
            // Read whole, so that the connection closes cleanly with the
            // reason rather than reset over unread bytes.
            self->server_.note("client " + std::to_string(self->id_) + " sent a message of " +
                               std::to_string(text.size()) + " bytes, over " + std::to_string(kMaxClientMessage) +
                               ", and was let go");
            self->gone_ = true;
            self->server_.remove(self);
            self->ws_.async_close(websocket::close_code::too_big, [self](beast::error_code) {});
            return;
        }
        self->server_.on_message(*self, text, self->ws_.got_binary());
        if (!self->gone_) self->read();
    });
}

void WsClient::send(std::shared_ptr<const std::string> message, bool binary, bool frame) {
    if (gone_) return;
    if (frame && queued_bytes_ + message->size() > kMaxQueuedBytes) {
        // A client that cannot keep up skips frames; it is sent a full one
        // once its queue has drained.
        ++dropped_frames;
        needs_full = true;
        return;
    }
    queued_bytes_ += message->size();
    queue_.push_back(Out{std::move(message), binary});
    if (!writing_) write_next();
}

void WsClient::write_next() {
    if (queue_.empty() || gone_) {
        writing_ = false;
        return;
    }
    writing_ = true;
    ws_.binary(queue_.front().binary);
    ws_.async_write(asio::buffer(*queue_.front().bytes),
                    [self = shared_from_this()](beast::error_code error, std::size_t written) {
                        self->server_.bytes_sent += static_cast<long long>(written);
                        self->queued_bytes_ -= self->queue_.front().bytes->size();
                        self->queue_.pop_front();
                        if (error) {
                            self->gone_ = true;
                            self->server_.remove(self);
                            return;
                        }
                        self->write_next();
                    });
}

void WsClient::close_now() {
    gone_ = true;
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).socket().close(ignored);
}

// ---------------------------------------------------------------------------
// HTTP
// ---------------------------------------------------------------------------

void HttpSession::read() {
    parser_.emplace();
    parser_->header_limit(kMaxRequestHeaderBytes);
    parser_->body_limit(kMaxRequestBodyBytes);
    stream_.expires_after(kRequestTimeout);
    http::async_read(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code error, std::size_t) {
        if (error) {
            beast::error_code ignored;
            self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
            return;
        }
        http::request<http::string_body> request = self->parser_->release();
        if (websocket::is_upgrade(request) && request.target() == "/live") {
            if (!self->server_.origin_allowed(request)) {
                self->server_.on_accept_refused("origin " + std::string(request[http::field::origin]) + " for host " +
                                                std::string(request[http::field::host]));
                auto response =
                    std::make_shared<http::response<http::string_body>>(http::status::forbidden, request.version());
                response->set(http::field::content_type, "text/plain");
                response->body() = "a page of another origin may not operate this panel\n";
                response->keep_alive(false);
                response->prepare_payload();
                self->response_ = response;
                http::async_write(self->stream_, *response, [self](beast::error_code, std::size_t) {
                    beast::error_code ignored;
                    self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
                });
                return;
            }
            if (!self->server_.room_for_client()) {
                self->server_.on_accept_refused("already " + std::to_string(kMaxClients) + " clients");
                return;
            }
            self->stream_.expires_never();
            std::make_shared<WsClient>(self->stream_.release_socket(), self->server_, self->server_.new_client_id())
                ->accept(std::move(request));
            return;
        }
        self->answer(request);
    });
}

void HttpSession::answer(http::request<http::string_body>& request) {
    response_ = std::make_shared<http::response<http::string_body>>(server_.handle(request));
    bool keep = response_->keep_alive();
    http::async_write(stream_, *response_, [self = shared_from_this(), keep](beast::error_code error, std::size_t) {
        if (error || !keep) {
            beast::error_code ignored;
            self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
            return;
        }
        self->read();
    });
}

// The query's value of `key` ("gauge=X&size=WxH"), or empty.
std::string query_value(std::string_view query, std::string_view key) {
    while (!query.empty()) {
        auto amp = query.find('&');
        std::string_view pair = query.substr(0, amp);
        auto equals = pair.find('=');
        if (equals != std::string_view::npos && pair.substr(0, equals) == key)
            return std::string(pair.substr(equals + 1));
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    return {};
}

// WxH of at most 4096 a side, or nothing; empty is 0x0 (the panel's size).
std::optional<std::pair<int, int>> parse_size(const std::string& text) {
    if (text.empty()) return std::make_pair(0, 0);
    ParsedMessage parsed = parse_client_message("hello gauge x " + text);
    if (!parsed.ok()) return std::nullopt;
    return std::make_pair(parsed.message.width, parsed.message.height);
}

http::response<http::string_body> Server::handle(const http::request<http::string_body>& request) {
    auto reply = [&](http::status status, std::string_view type, std::string body) {
        http::response<http::string_body> response(status, request.version());
        response.set(http::field::server, "gauge-host");
        response.set(http::field::content_type, type);
        response.set(http::field::cache_control, "no-store");
        response.set("X-Content-Type-Options", "nosniff");
        response.set("Content-Security-Policy",
                     "default-src 'self'; img-src 'self' data: blob:; media-src 'self'; connect-src 'self'; "
                     "frame-ancestors 'none'");
        response.keep_alive(request.keep_alive());
        response.body() = request.method() == http::verb::head ? std::string() : std::move(body);
        response.prepare_payload();
        return response;
    };
    auto text = [&](http::status status, const std::string& why) { return reply(status, "text/plain", why + "\n"); };
    if (!host_allowed(request[http::field::host])) return text(http::status::misdirected_request, "not this host");
    if (request.method() != http::verb::get && request.method() != http::verb::head)
        return text(http::status::method_not_allowed, "only GET and HEAD");
    // A page of another site may link to the panel, but not load its
    // pictures, state or sounds into itself (an image tag, a script).
    auto site = request.find("Sec-Fetch-Site");
    auto mode = request.find("Sec-Fetch-Mode");
    if (site != request.end() && site->value() != "same-origin" && site->value() != "none" &&
        (mode == request.end() || mode->value() != "navigate"))
        return text(http::status::forbidden, "only this server's own pages may load this");
    std::string_view target = request.target();
    auto question = target.find('?');
    std::string_view path = target.substr(0, question);
    std::string_view query = question == std::string_view::npos ? std::string_view() : target.substr(question + 1);
    auto page = [&](std::string_view name) {
        const WebPage* found = find_web_page(name);
        if (found == nullptr) return text(http::status::not_found, "no such page");
        return reply(http::status::ok, found->content_type, std::string(found->body));
    };
    if (path == "/") return page("panel.html");
    if (path == "/live.js" || path == "/live.css") return page(path.substr(1));
    if (path.rfind("/gauge/", 0) == 0) {
        auto size = parse_size(query_value(query, "size"));
        std::string name(path.substr(7));
        if (!plain_name(name) || !size) return text(http::status::bad_request, "expected /gauge/MODULE[?size=WxH]");
        if (!panel_.gauge_view(name, size->first, size->second)) return text(http::status::not_found, "no such gauge");
        return page("panel.html");
    }
    if (path.rfind("/sound/", 0) == 0) {
        // Only the WAV files the sound folder listed at start: no name can
        // reach past it.
        std::string name(path.substr(7));
        if (!plain_name(name) || panel_.sound_files().count(name) == 0)
            return text(http::status::not_found, "no such sound");
        std::string file = panel_.setup().sound_dir + "/" + name;
        std::error_code error;
        auto bytes = std::filesystem::file_size(file, error);
        if (error || bytes > kMaxSoundFileBytes) return text(http::status::not_found, "no such sound");
        std::ifstream in(file, std::ios::binary);
        std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return reply(http::status::ok, "audio/wav", std::move(body));
    }
    if (path == "/state") return reply(http::status::ok, "application/json", state_json());
    if (path == "/picture.png") {
        ViewKey view = panel_.panel_view();
        std::string gauge = query_value(query, "gauge");
        if (!gauge.empty()) {
            auto size = parse_size(query_value(query, "size"));
            auto found = plain_name(gauge) && size ? panel_.gauge_view(gauge, size->first, size->second) : std::nullopt;
            if (!found) return text(http::status::not_found, "no such gauge or size");
            view = *found;
        }
        // Drawn at most once an update for a view, however often asked.
        if (picture_cache_.view == view && picture_cache_.revision == panel_.revision())
            return reply(http::status::ok, "image/png", picture_cache_.png);
        std::string error;
        Image picture = panel_.full_picture(view, error);
        if (picture.empty()) return text(http::status::internal_server_error, error);
        std::string body;
        std::string failure = encode_png(picture, body);
        if (!failure.empty()) return text(http::status::internal_server_error, failure);
        picture_cache_ = PictureCache{view, panel_.revision(), body};
        return reply(http::status::ok, "image/png", std::move(body));
    }
    return text(http::status::not_found, "no such page");
}

// ---------------------------------------------------------------------------
// Messages, updates, frames
// ---------------------------------------------------------------------------

void Server::on_message(WsClient& client, const std::string& text, bool binary) {
    auto refuse = [&](const std::string& why) {
        ++malformed_;
        client.send(std::make_shared<const std::string>(error_message(why)), false, false);
    };
    if (binary) return refuse("a binary message: the server reads text commands");
    ParsedMessage parsed = parse_client_message(text);
    if (!parsed.ok()) return refuse(parsed.error);
    const ClientMessage& m = parsed.message;
    if (m.kind != ClientMessage::Kind::Hello && !client.greeted) return refuse("hello first");
    using Kind = ClientMessage::Kind;
    switch (m.kind) {
        case Kind::Hello: {
            std::optional<ViewKey> view = m.gauge.empty() ? std::optional<ViewKey>(panel_.panel_view())
                                                          : panel_.gauge_view(m.gauge, m.width, m.height);
            if (!view) return refuse("no gauge " + m.gauge + " at that size");
            // Each view has a renderer of its own: a page at yet another
            // size waits until one of the others is let go.
            std::set<ViewKey> views;
            for (const auto& other : clients_)
                if (other->greeted && other.get() != &client) views.insert(other->view);
            if (views.count(*view) == 0 && views.size() >= kMaxViews)
                return refuse("already " + std::to_string(kMaxViews) + " views at once: a page of one of their sizes");
            client.view = *view;
            client.greeted = true;
            client.needs_full = true;
            client.send(std::make_shared<const std::string>(
                            hello_message(panel_, client.id(), client.view, !options_.record_file.empty())),
                        false, false);
            client.send(std::make_shared<const std::string>(state_json()), false, false);
            send_frames();
            return;
        }
        case Kind::Down:
        case Kind::Up:
            // A press the queue has no room for is counted, and reported
            // with the next update.
            if (panel_.queue(PointerInput{m.kind == Kind::Down ? PointerInput::Kind::Down : PointerInput::Kind::Up,
                                          client.view, m.x, m.y, client.id()}))
                hurry();
            return;
        case Kind::Hover: {
            HoverAnswer answer = panel_.hover(client.view, m.x, m.y);
            client.send(std::make_shared<const std::string>(hover_message(answer)), false, false);
            return;
        }
        case Kind::Hold:
            if (!panel_.hold_value(m.token, m.value))
                return refuse("token " + std::to_string(m.token) + " has no slider, or the value is out of its range");
            return;
        case Kind::Release: panel_.release_value(m.token); return;
        case Kind::Night: panel_.set_night(m.on); return;
        case Kind::Pause: panel_.set_paused(m.on); return;
        case Kind::Step:
            if (panel_.paused()) panel_.step();
            return;
        case Kind::Rate:
            period_ = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / m.value));
            options_.updates_per_second = m.value;
            next_tick_ = Clock::now() + period_;
            schedule();
            return;
        case Kind::Save: save_record(); return;
        case Kind::Fly: panel_.fly(); return;
    }
}

void Server::tick() {
    panel_.tick();
    long long dropped = panel_.dropped_inputs();
    if (dropped > dropped_reported_) {
        note(std::to_string(dropped - dropped_reported_) + " pointer events dropped: more than " +
             std::to_string(kMaxQueuedInputs) + " waited for the panel");
        dropped_reported_ = dropped;
    }
    std::vector<std::string> lines = panel_.take_log();
    lines.insert(lines.end(), server_lines_.begin(), server_lines_.end());
    server_lines_.clear();
    if (!lines.empty()) broadcast_text(log_message(lines));
    std::vector<std::string> sounds = panel_.take_sounds();
    if (!sounds.empty()) broadcast_text(sound_message(sounds));
    if (panel_.update_number() % kStateEveryUpdates == 0 || panel_.paused()) {
        std::string state = state_json();
        if (state != last_state_) {
            broadcast_text(state);
            last_state_ = state;
        }
    }
    send_frames();
}

void Server::send_frames() {
    std::vector<ViewKey> views;
    // A gauge page follows its module when it is loaded again.
    for (const auto& client : clients_)
        if (auto moved = panel_.moved(client->view)) {
            client->view = *moved;
            client->needs_full = true;
        }
    for (const auto& client : clients_)
        if (client->greeted && std::find(views.begin(), views.end(), client->view) == views.end())
            views.push_back(client->view);
    for (const ViewKey& view : views) {
        std::string error;
        long long changes = 0;
        const Image& picture = panel_.picture(view, error, &changes);
        if (picture.empty()) {
            // Said once a view, not every update.
            if (undrawable_.insert(view).second) note("cannot draw: " + error);
            continue;
        }
        Sent& sent = sent_[view];
        // Only a new picture is compared with what was sent.
        std::vector<PixelRect> rects;
        if (changes != sent.changes) rects = changed_rects(sent.picture, picture);
        sent.changes = changes;
        auto update = static_cast<std::uint32_t>(panel_.update_number());
        std::shared_ptr<const std::string> change, full;
        for (const auto& client : clients_) {
            if (!client->greeted || !(client->view == view)) continue;
            if (client->needs_full) {
                if (!full)
                    full = std::make_shared<const std::string>(
                        frame_message(picture, {PixelRect{0, 0, picture.width(), picture.height()}}, update, true));
                client->needs_full = false;
                client->send(full, true, true);
            } else if (!rects.empty()) {
                if (!change) change = std::make_shared<const std::string>(frame_message(picture, rects, update, false));
                client->send(change, true, true);
            }
        }
        if (sent.picture.empty() || sent.picture.width() != picture.width() ||
            sent.picture.height() != picture.height())
            sent.picture = picture.copy();
        else
            copy_rects(sent.picture, picture, rects);
    }
    // Views no page looks at any more are let go, with what they were sent.
    panel_.forget_views(views);
    for (auto s = sent_.begin(); s != sent_.end();)
        s = std::find(views.begin(), views.end(), s->first) == views.end() ? sent_.erase(s) : std::next(s);
}

void Server::save_record() {
    if (options_.record_file.empty()) return;
    std::filesystem::path scenario(options_.record_file);
    std::string picture_name = scenario.stem().string() + ".png";
    std::string picture_path = (scenario.parent_path() / picture_name).string();
    std::string error;
    Image picture = panel_.full_picture(panel_.panel_view(), error);
    // Each whole or not at all: an old record stays as it was on a failure.
    std::string failure = picture.empty() ? error : write_png(picture, picture_path);
    std::string feed_name = scenario.stem().string() + ".feed";
    if (failure.empty() && panel_.feed())
        failure = write_file((scenario.parent_path() / feed_name).string(), panel_.feed_record());
    if (failure.empty()) failure = write_file(options_.record_file, panel_.scenario(picture_name, feed_name));
    if (!failure.empty())
        out_ << "gauge-host serve: cannot write the record " << options_.record_file << ": " << failure << std::endl;
    else
        out_ << "gauge-host serve: recorded " << options_.record_file << " and " << picture_path << std::endl;
}

}  // namespace

bool listen_address(const std::string& address) {
    beast::error_code error;
    asio::ip::make_address(address, error);
    return !error;
}

int run_server(LivePanel& panel, const ServerOptions& options, std::ostream& out) {
    Server server(panel, options, out);
    return server.run();
}

}  // namespace panel_host
