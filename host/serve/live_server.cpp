// The server's own work: listening, the update timer (an update every
// 1/rate seconds, brought forward by a press), the clients' messages, each
// view's changed rectangles sent to the clients that look at it, and the
// session's record written.
#include "serve/live_server.h"

#include <algorithm>
#include <csignal>
#include <filesystem>

#include "common/output_file.h"
#include "render/png_file.h"
#include "serve/client_message.h"
#include "serve/frame_stream.h"
#include "serve/ws_client.h"

namespace panel_host::serving {

namespace {

// The state message (values, rate, pause) at most this often.
constexpr int kStateEveryUpdates = 6;

}  // namespace

// ---------------------------------------------------------------------------
// Listening, the timer, the end
// ---------------------------------------------------------------------------

Server::Server(LivePanel& panel, const ServerOptions& options, std::ostream& out)
    : panel_(panel), options_(options), out_(out), acceptor_(io_), timer_(io_), signals_(io_) {
    period_ =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / options.updates_per_second));
}

int Server::run() {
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

void Server::accept() {
    acceptor_.async_accept([this](beast::error_code error, tcp::socket socket) {
        if (!acceptor_.is_open()) return;
        if (!error) {
            // Small frames and answers go out at once, not held back
            // for the acknowledgement of the one before.
            beast::error_code ignored;
            socket.set_option(tcp::no_delay(true), ignored);
            serve_http(std::move(socket), *this);
        }
        accept();
    });
}

void Server::schedule() {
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
void Server::hurry() {
    Clock::time_point when = std::max(Clock::now(), last_tick_ + period_ / 2);
    if (when >= next_tick_) return;
    next_tick_ = when;
    schedule();
}

void Server::stop() {
    stopped_ = true;
    beast::error_code ignored;
    acceptor_.close(ignored);
    timer_.cancel();
    for (const auto& client : std::vector<std::shared_ptr<WsClient>>(clients_.begin(), clients_.end()))
        client->close_now();
    clients_.clear();
    io_.stop();
}

// ---------------------------------------------------------------------------
// Who may connect
// ---------------------------------------------------------------------------

bool Server::host_allowed(std::string_view host) const {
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

bool Server::origin_allowed(const Request& request) const {
    auto host = request[http::field::host];
    if (!host_allowed(host)) return false;
    auto origin = request.find(http::field::origin);
    if (origin == request.end()) return true;
    return origin->value() == "http://" + std::string(host);
}

void Server::on_accept_refused(const std::string& why) {
    ++refused_;
    note("refused a WebSocket: " + why);
}

void Server::upgrade(tcp::socket socket, Request request) {
    if (clients_.size() >= kMaxClients) {
        on_accept_refused("already " + std::to_string(kMaxClients) + " clients");
        return;
    }
    std::make_shared<WsClient>(std::move(socket), *this, ++last_client_)->accept(std::move(request));
}

void Server::remove(const std::shared_ptr<WsClient>& client) {
    if (clients_.erase(client) != 0) panel_.client_gone(client->id());
}

// ---------------------------------------------------------------------------
// Messages, updates, frames
// ---------------------------------------------------------------------------

void Server::broadcast_text(const std::string& message) {
    auto shared = std::make_shared<const std::string>(message);
    for (const auto& client : clients_)
        if (client->greeted) client->send(shared, false, false);
}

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
                                          client.view, m.x, m.y, client.id(), m.reach}))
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
        case Kind::Window:
            if (!panel_.set_window(m.window, m.on))
                return refuse("the panel file has no window " + std::to_string(m.window) + " of the screen");
            // Its picture at once, not at the next update.
            last_state_ = state_json();
            broadcast_text(last_state_);
            send_frames();
            return;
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
        LivePicture drawn = panel_.picture(view);
        const Image& picture = drawn.image;
        const long long changes = drawn.changes;
        if (picture.empty()) {
            // Said once a view, not every update.
            if (undrawable_.insert(view).second) note("cannot draw: " + drawn.error);
            continue;
        }
        Sent& sent = sent_[view];
        // Only a new picture is compared with what was sent.
        std::vector<PixelBox> rects;
        if (changes != sent.changes) rects = changed_rects(sent.picture, picture);
        sent.changes = changes;
        auto update = static_cast<std::uint32_t>(panel_.update_number());
        std::shared_ptr<const std::string> change, full;
        for (const auto& client : clients_) {
            if (!client->greeted || !(client->view == view)) continue;
            if (client->needs_full) {
                if (!full)
                    full = std::make_shared<const std::string>(
                        frame_message(picture, {PixelBox{0, 0, picture.width(), picture.height()}}, update, true));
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
    ImageResult picture = panel_.full_picture(panel_.panel_view());
    // Each whole or not at all: an old record stays as it was on a failure.
    std::string failure = picture.image.empty() ? picture.error : write_png(picture.image, picture_path);
    std::string feed_name = scenario.stem().string() + ".feed";
    if (failure.empty() && panel_.feed())
        failure = write_file((scenario.parent_path() / feed_name).string(), panel_.feed_record());
    if (failure.empty()) failure = write_file(options_.record_file, panel_.scenario(picture_name, feed_name));
    if (!failure.empty())
        out_ << "gauge-host serve: cannot write the record " << options_.record_file << ": " << failure << std::endl;
    else
        out_ << "gauge-host serve: recorded " << options_.record_file << " and " << picture_path << std::endl;
}

}  // namespace panel_host::serving
