// The live panel's server, its HTTP side: a connection's requests read
// within their bounds and answered in turn, the answer to each path (the
// pages, the sounds, the state, the picture), and the request that turns
// into a page's WebSocket (handed to the server). The rest of the server is
// serve/live_server.h's map.
#include "serve/web_server.h"

#include <boost/beast/websocket.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "common/numbers.h"
#include "common/output_file.h"
#include "render/image.h"
#include "render/png_file.h"
#include "serve/client_message.h"
#include "serve/live_server.h"
#include "serve/request_target.h"
#include "serve/web_pages.h"

namespace panel_host {

namespace serving {

namespace {

namespace websocket = beast::websocket;

// A page that has not finished its request within this is let go.
constexpr auto kRequestTimeout = std::chrono::seconds(30);
// Pictures kept for the current update, of at most twice the pixels the
// gauge views may hold.
constexpr std::size_t kKeptPictures = 8;

// One HTTP connection: requests answered in turn until it closes or asks
// for the WebSocket.
class HttpSession final : public std::enable_shared_from_this<HttpSession>, public IdleConnection {
  public:
    HttpSession(tcp::socket socket, Server& server) : stream_(std::move(socket)), server_(server) {}
    void read();
    void close_idle() override {
        beast::error_code ignored;
        stream_.socket().close(ignored);
    }

  private:
    void answer(Request& request);
    void write(Response response);
    // The WebSocket refused with 403 and `body`; the connection closed.
    void refuse_upgrade(const Request& request, std::string_view type, std::string body);

    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    std::shared_ptr<Response> response_;
    Server& server_;
};

void HttpSession::read() {
    parser_.emplace();
    parser_->header_limit(kMaxRequestHeaderBytes);
    parser_->body_limit(kMaxRequestBodyBytes);
    stream_.expires_after(kRequestTimeout);
    server_.waiting(this, std::weak_ptr<IdleConnection>(shared_from_this()));
    http::async_read(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code error, std::size_t) {
        self->server_.not_waiting(self.get());
        if (error) {
            beast::error_code ignored;
            self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
            return;
        }
        Request request = self->parser_->release();
        // Two Host headers are answered 400 as any request with them is.
        if (websocket::is_upgrade(request) && request.target() == "/live" && request.count(http::field::host) == 1) {
            // A paired server's WebSocket is a paired page's only.
            if (self->server_.pairing_answer(request).verdict != PairingAnswer::Verdict::let_through) {
                self->server_.on_accept_refused("a page without the pairing token");
                self->refuse_upgrade(request, "text/html; charset=utf-8", unpaired_page());
                return;
            }
            if (!self->server_.origin_allowed(request)) {
                self->server_.on_accept_refused("origin " + std::string(request[http::field::origin]) + " for host " +
                                                std::string(request[http::field::host]));
                self->refuse_upgrade(request, "text/plain", "a page of another origin may not operate this panel\n");
                return;
            }
            self->stream_.expires_never();
            self->server_.upgrade(self->stream_.release_socket(), std::move(request));
            return;
        }
        self->answer(request);
    });
}

void HttpSession::refuse_upgrade(const Request& request, std::string_view type, std::string body) {
    auto response = std::make_shared<Response>(http::status::forbidden, request.version());
    response->set(http::field::content_type, type);
    response->body() = std::move(body);
    response->keep_alive(false);
    response->prepare_payload();
    response_ = response;
    http::async_write(stream_, *response, [self = shared_from_this()](beast::error_code, std::size_t) {
        beast::error_code ignored;
        self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    });
}

void HttpSession::answer(Request& request) {
    server_.handle(request, [self = shared_from_this()](Response response) { self->write(std::move(response)); });
}

void HttpSession::write(Response response) {
    response_ = std::make_shared<Response>(std::move(response));
    bool keep = response_->keep_alive();
    // A picture may have waited its turn: the answer has its own time.
    stream_.expires_after(kRequestTimeout);
    http::async_write(stream_, *response_, [self = shared_from_this(), keep](beast::error_code error, std::size_t) {
        if (error || !keep) {
            beast::error_code ignored;
            self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
            return;
        }
        self->read();
    });
}

// A gauge's width on the screen in millimetres, as ?mm= gives it.
constexpr double kLeastWidthMm = 1.0;
constexpr double kMostWidthMm = 1000.0;

// WxH within the renderer's side, or nothing; empty is 0x0 (the panel's size).
std::optional<std::pair<int, int>> parse_size(std::string_view text) {
    if (text.empty()) return std::make_pair(0, 0);
    auto size = pixel_size(text, kMaxImageSide);
    if (!size) return std::nullopt;
    return std::make_pair(size->width, size->height);
}

Response make_reply(const Request& request, http::status status, std::string_view type, std::string body) {
    Response response(status, request.version());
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
}

std::string too_large(const ViewKey& view) {
    return "a gauge of " + std::to_string(view.width) + "x" + std::to_string(view.height) +
           " pixels is more than the " + std::to_string(kMaxViewPixels) + " pixels the gauge views may hold together";
}

}  // namespace

void serve_http(tcp::socket socket, Server& server) {
    std::make_shared<HttpSession>(std::move(socket), server)->read();
}

void Server::handle(const Request& request, std::function<void(Response)> done) {
    std::string_view target = request.target();
    if (split_target(target).path == "/picture.png") return picture(request, std::move(done));
    done(answer(request));
}

std::optional<Response> Server::refusal(const Request& request) const {
    auto text = [&](http::status status, const std::string& why) {
        return make_reply(request, status, "text/plain", why + "\n");
    };
    if (request.count(http::field::host) > 1) return text(http::status::bad_request, "more than one Host header");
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
    // A paired server: the token on a page pairs the browser (the cookie,
    // and the page again without the token in its address, so that it
    // leaves the address bar and the history); without it or its cookie,
    // nothing.
    PairingAnswer paired = pairing_answer(request);
    if (paired.verdict == PairingAnswer::Verdict::refused)
        return make_reply(request, http::status::forbidden, "text/html; charset=utf-8", unpaired_page());
    if (paired.verdict == PairingAnswer::Verdict::paired) {
        Response response = make_reply(request, http::status::see_other, "text/plain", "paired\n");
        response.set(http::field::location, paired.location);
        response.set(http::field::set_cookie, paired.set_cookie);
        return response;
    }
    return std::nullopt;
}

Response Server::answer(const Request& request) {
    auto reply = [&](http::status status, std::string_view type, std::string body) {
        return make_reply(request, status, type, std::move(body));
    };
    auto text = [&](http::status status, const std::string& why) { return reply(status, "text/plain", why + "\n"); };
    if (auto refused = refusal(request)) return std::move(*refused);
    RequestTarget target = split_target(request.target());
    std::string_view path = target.path, query = target.query;
    auto page = [&](std::string_view name) {
        const WebPage* found = find_web_page(name);
        if (found == nullptr) return text(http::status::not_found, "no such page");
        return reply(http::status::ok, found->content_type, std::string(found->body));
    };
    if (path == "/") {
        // The whole panel at true size takes its sizes from the panel file.
        if (!query_value(query, "mm").value_or("").empty())
            return text(http::status::bad_request,
                        "the whole panel's ?mm takes no value: each window is drawn at the panel file's size, "
                        "a panel unit a millimetre");
        return page("panel.html");
    }
    if (path == "/calibrate") return page("calibrate.html");
    // The built-in scripts and style sheets, each by its own plain name.
    if (path.size() > 1 && path.find('/', 1) == std::string_view::npos &&
        (path.ends_with(".js") || path.ends_with(".css")))
        return page(path.substr(1));
    if (path.rfind("/gauge/", 0) == 0) {
        auto size = parse_size(query_value(query, "size").value_or(""));
        std::string name(path.substr(7));
        if (!plain_name(name) || !size)
            return text(http::status::bad_request, "expected /gauge/MODULE[?size=WxH] or /gauge/MODULE?mm=WIDTH");
        // At true size: the page works out its pixels from the screen's.
        if (query_has(query, "mm")) {
            if (query_has(query, "size"))
                return text(http::status::bad_request, "a gauge's page takes ?size=WxH or ?mm=WIDTH, not both");
            if (!decimal_number(query_value(query, "mm").value_or(""), kLeastWidthMm, kMostWidthMm))
                return text(http::status::bad_request,
                            "?mm= is the gauge's width on the screen in millimetres, a decimal number from 1 to 1000");
        }
        auto view = panel_.gauge_view(name, size->first, size->second);
        if (!view) return text(http::status::not_found, "no such gauge");
        if (view_pixels(*view) > kMaxViewPixels) return text(http::status::payload_too_large, too_large(*view));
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
    if (path == "/state") return reply(http::status::ok, "application/json", state_json(true));
    return text(http::status::not_found, "no such page");
}

void Server::picture(const Request& request, std::function<void(Response)> done) {
    auto text = [&](http::status status, const std::string& why) {
        return make_reply(request, status, "text/plain", why + "\n");
    };
    if (auto refused = refusal(request)) return done(std::move(*refused));
    std::string_view query = split_target(request.target()).query;
    ViewKey view = panel_.panel_view();
    std::string gauge(query_value(query, "gauge").value_or(""));
    if (!gauge.empty()) {
        auto size = parse_size(query_value(query, "size").value_or(""));
        auto found = plain_name(gauge) && size ? panel_.gauge_view(gauge, size->first, size->second) : std::nullopt;
        if (!found) return done(text(http::status::not_found, "no such gauge or size"));
        if (view_pixels(*found) > kMaxViewPixels) return done(text(http::status::payload_too_large, too_large(*found)));
        view = *found;
    }
    if (picture_cache_.revision == panel_.revision() && picture_cache_.png.count(view) != 0)
        return done(draw_picture(request, view));
    // Drawn from nothing, a picture takes the one thread the panel runs
    // on: one at a time, each after an update of the panel and after twice
    // as long as the one before took.
    if (picture_turn() && waiting_pictures_.empty()) return done(draw_picture(request, view));
    if (waiting_pictures_.size() >= kMaxWaitingPictures)
        return done(
            text(http::status::service_unavailable, "already " + std::to_string(kMaxWaitingPictures) +
                                                        " pictures wait to be drawn: ask again once they have been"));
    waiting_pictures_.push_back(WaitingPicture{request, view, std::move(done)});
    draw_waiting_pictures();
}

void Server::draw_waiting_pictures() {
    while (!waiting_pictures_.empty()) {
        WaitingPicture& next = waiting_pictures_.front();
        bool cached = picture_cache_.revision == panel_.revision() && picture_cache_.png.count(next.view) != 0;
        if (!cached && !picture_turn()) break;
        WaitingPicture taken = std::move(next);
        waiting_pictures_.pop_front();
        taken.done(draw_picture(taken.request, taken.view));
    }
    // The update's timer brings the next turn when it is the update that is due.
    if (waiting_pictures_.empty() || picture_timer_set_ || Clock::now() >= next_picture_) return;
    picture_timer_set_ = true;
    picture_timer_.expires_at(next_picture_);
    picture_timer_.async_wait([this](beast::error_code error) {
        picture_timer_set_ = false;
        if (!error && !stopped_) draw_waiting_pictures();
    });
}

Response Server::picture_reply(Response response) const {
    // The update the picture shows.
    response.set("X-Panel-Update", std::to_string(panel_.update_number()));
    return response;
}

Response Server::draw_picture(const Request& request, const ViewKey& view) {
    auto reply = [&](http::status status, std::string_view type, std::string body) {
        return make_reply(request, status, type, std::move(body));
    };
    // Drawn at most once an update for a view, however often asked.
    if (picture_cache_.revision != panel_.revision()) picture_cache_ = PictureCache{panel_.revision(), {}, 0};
    if (auto cached = picture_cache_.png.find(view); cached != picture_cache_.png.end())
        return picture_reply(reply(http::status::ok, "image/png", cached->second));
    // A gauge whose module was loaded again while its picture waited.
    if (view.gauge >= 0 && !panel_.host().loaded(view.gauge))
        return reply(http::status::not_found, "text/plain", "no such gauge or size\n");
    auto started = Clock::now();
    ImageResult picture = panel_.full_picture(view);
    std::string body;
    std::string failure = picture.image.empty() ? picture.error : encode_png(picture.image, body);
    auto now = Clock::now();
    next_picture_ = now + 2 * (now - started);
    picture_tick_ = ticks_;
    if (!failure.empty()) return reply(http::status::internal_server_error, "text/plain", failure + "\n");
    // The pictures of a few sizes kept for this update, the panel's among them.
    if (picture_cache_.png.size() < kKeptPictures && picture_cache_.pixels + view_pixels(view) <= 2 * kMaxViewPixels) {
        picture_cache_.png[view] = body;
        picture_cache_.pixels += view_pixels(view);
    }
    return picture_reply(reply(http::status::ok, "image/png", std::move(body)));
}

}  // namespace serving

bool listen_address(const std::string& address) {
    boost::system::error_code error;
    boost::asio::ip::make_address(address, error);
    return !error;
}

int run_server(LivePanel& panel, const ServerOptions& options, std::ostream& out) {
    serving::Server server(panel, options, out);
    return server.run();
}

}  // namespace panel_host
