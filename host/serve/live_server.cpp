// The server's own work: listening, the update timer (an update every
// 1/rate seconds, brought forward by a press), the clients' messages, each
// view's changed rectangles sent to the clients that look at it, and the
// session's record written.
#include "serve/live_server.h"

#include <algorithm>
#include <csignal>
#include <filesystem>

#include "common/output_file.h"
#include "common/printable.h"
#include "render/png_file.h"
#include "serve/client_message.h"
#include "serve/frame_stream.h"
#include "serve/qr_code.h"
#include "serve/ws_client.h"

namespace panel_host::serving {

namespace {

// The state message (values, rate, pause) at most this often.
constexpr int kStateEveryUpdates = 6;

// Out of file descriptors, the acceptor waits this long before it tries
// again, rather than failing on the same connection in a busy loop.
constexpr auto kAcceptPause = std::chrono::milliseconds(100);

// An IPv4 address written as IPv6 (::ffff:127.0.0.1) is that IPv4 address.
asio::ip::address unmapped(const asio::ip::address& address) {
    if (address.is_v6() && address.to_v6().is_v4_mapped())
        return asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
    return address;
}

}  // namespace

// ---------------------------------------------------------------------------
// Listening, the timer, the end
// ---------------------------------------------------------------------------

Server::Server(LivePanel& panel, const ServerOptions& options, std::ostream& out)
    : panel_(panel),
      options_(options),
      out_(out),
      acceptor_(io_),
      timer_(io_),
      signals_(io_),
      picture_timer_(io_),
      accept_timer_(io_) {
    period_ =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / options.updates_per_second));
}

int Server::run() {
    beast::error_code error;
    auto address = asio::ip::make_address(options_.address, error);
    if (error) {
        out_ << "gauge-host serve: --listen " << printable_message(options_.address) << ": not an IP address\n";
        return 2;
    }
    tcp::endpoint endpoint(address, static_cast<unsigned short>(options_.port));
    acceptor_.open(endpoint.protocol(), error);
    if (!error) acceptor_.set_option(asio::socket_base::reuse_address(true), error);
    if (!error) acceptor_.bind(endpoint, error);
    if (!error) acceptor_.listen(asio::socket_base::max_listen_connections, error);
    if (error) {
        out_ << "gauge-host serve: cannot listen on " << printable_message(options_.address) << " port "
             << options_.port << ": " << printable_message(error.message()) << "\n";
        return 2;
    }
    port_ = acceptor_.local_endpoint().port();
    listening_ = address;
    loopback_ = unmapped(address).is_loopback();
    std::string shown = address.is_v6() ? "[" + options_.address + "]" : options_.address;
    out_ << "gauge-host serve: the panel is at http://" << printable_message(shown) << ":" << port_ << "/" << std::endl;
    if (!loopback_)
        out_ << "gauge-host serve: warning: listening on " << printable_message(options_.address)
             << ", not only the loopback: anyone who reaches this address with the pairing token can operate the panel"
             << std::endl;
    if (options_.paired && !start_pairing()) return 2;
    signals_.add(SIGINT);
    signals_.add(SIGTERM);
    signals_.async_wait([this](beast::error_code, int) { stop(); });
    accept();
    next_tick_ = Clock::now() + period_;
    schedule();
    io_.run();
    // A record that cannot be written at the end is a session lost: said,
    // and the exit status says so too.
    return save_record() ? 0 : 1;
}

bool Server::start_pairing() {
    std::string why;
    std::string token = make_pairing_token(why);
    if (token.empty()) {
        out_ << "gauge-host serve: cannot make a pairing token: " << printable_message(why) << std::endl;
        return false;
    }
    pairing_.emplace(std::move(token), port_);
    // Every address of the machine's when it listens on all of them.
    std::vector<std::string> hosts;
    if (listening_.is_unspecified())
        hosts = pairing_hosts();
    else
        hosts.push_back(listening_.is_v6() ? "[" + options_.address + "]" : options_.address);
    std::string first;
    for (const std::string& host : hosts) {
        std::string address = pairing_->address("http://" + host + ":" + std::to_string(port_));
        if (first.empty()) first = address;
        out_ << "pair a device: " << printable_message(address) << "\n";
    }
    // The first address's code: a device's camera opens it.
    if (!first.empty()) out_ << terminal_qr(first, standard_output_qr_look());
    out_ << std::flush;
    return true;
}

void Server::accept() {
    acceptor_.async_accept([this](beast::error_code error, tcp::socket socket) {
        if (!acceptor_.is_open()) return;
        if (error) return accept_later(error);
        // Small frames and answers go out at once, not held back
        // for the acknowledgement of the one before.
        beast::error_code ignored;
        socket.set_option(tcp::no_delay(true), ignored);
        serve_http(std::move(socket), *this);
        accept();
    });
}

void Server::accept_later(const beast::error_code& error) {
    // A connection given up by its client on the way is nothing to wait for.
    if (error == asio::error::connection_aborted) return accept();
    // Out of descriptors or memory, the connection stays in the listen
    // queue: accepting it again at once fails again at once. The
    // connections that only wait for a request make room for it (a browser
    // opens them again when it needs them).
    if (accept_pauses_++ == 0 || accept_pauses_ % 100 == 0) {
        std::string line = "cannot accept a connection (" + error.message() + "), " + std::to_string(accept_pauses_) +
                           " times so far: connections waiting for a request closed, accepting again in " +
                           std::to_string(kAcceptPause.count()) + " ms";
        out_ << "gauge-host serve: " << printable_message(line) << std::endl;
        note(line);
    }
    for (const auto& [connection, held] : std::map<IdleConnection*, std::weak_ptr<IdleConnection>>(idle_))
        if (auto alive = held.lock()) alive->close_idle();
    idle_.clear();
    accept_timer_.expires_after(kAcceptPause);
    accept_timer_.async_wait([this](beast::error_code error) {
        if (!error && !stopped_) accept();
    });
}

void Server::schedule() {
    timer_.expires_at(next_tick_);
    timer_.async_wait([this](beast::error_code error) {
        if (error || stopped_) return;
        tick();
        ++ticks_;
        if (!waiting_pictures_.empty()) draw_waiting_pictures();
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
    accept_timer_.cancel();
    picture_timer_.cancel();
    for (const auto& client : std::vector<std::shared_ptr<WsClient>>(clients_.begin(), clients_.end()))
        client->close_now();
    clients_.clear();
    io_.stop();
}

// ---------------------------------------------------------------------------
// Who may connect
// ---------------------------------------------------------------------------

bool Server::host_allowed(std::string_view host) const {
    // NAME:PORT, with this server's port.
    auto colon = host.rfind(':');
    if (colon == std::string_view::npos || host.substr(colon + 1) != std::to_string(port_)) return false;
    std::string_view name = host.substr(0, colon);
    if (listening_.is_unspecified()) return true;
    if (loopback_ && name == "localhost") return true;
    // An address: an IPv6 one in brackets, as a URL writes it.
    std::string literal(name);
    if (literal.size() >= 2 && literal.front() == '[' && literal.back() == ']')
        literal = literal.substr(1, literal.size() - 2);
    else if (literal.find(':') != std::string::npos)
        return false;
    beast::error_code error;
    auto address = asio::ip::make_address(literal, error);
    if (error) return false;
    address = unmapped(address);
    // Its own address in any of its forms; on the loopback also the
    // loopback's usual names, which reach no other machine.
    if (address == unmapped(listening_)) return true;
    return loopback_ && (address == asio::ip::address(asio::ip::address_v4::loopback()) ||
                         address == asio::ip::address(asio::ip::address_v6::loopback()));
}

bool Server::origin_allowed(const Request& request) const {
    auto host = request[http::field::host];
    if (!host_allowed(host)) return false;
    // A browser's page always names its origin: a client that names none
    // is no page of this server's.
    auto origin = request.find(http::field::origin);
    if (origin == request.end()) return false;
    return origin->value() == "http://" + std::string(host);
}

PairingAnswer Server::pairing_answer(const Request& request) const {
    if (!pairing_) return {};
    std::vector<std::string_view> cookies;
    for (auto [field, end] = request.equal_range(http::field::cookie); field != end; ++field)
        cookies.push_back(field->value());
    return pairing_->check(request.target(), cookies);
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
    std::make_shared<WsClient>(std::move(socket), *this, ++last_client_, wire_bytes_)->accept(std::move(request));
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
            if (std::string why = view_refused(*view, client); !why.empty()) return refuse(why);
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

std::string Server::view_refused(const ViewKey& view, const WsClient& client) const {
    // The whole panel's page is always served: its view is one, whatever
    // the gauge pages hold.
    if (view == panel_.panel_view()) return {};
    // Each gauge view has a renderer and pictures of its own: a page at yet
    // another size waits until one of the others is let go.
    std::set<ViewKey> views;
    for (const auto& other : clients_)
        if (other->greeted && other.get() != &client && !(other->view == panel_.panel_view()))
            views.insert(other->view);
    if (views.count(view) != 0) return {};
    if (views.size() >= kMaxViews)
        return "already " + std::to_string(kMaxViews) + " gauge views at once: a page of one of their sizes, or later";
    std::size_t pixels = view_pixels(view);
    for (const ViewKey& other : views) pixels += view_pixels(other);
    if (pixels > kMaxViewPixels)
        return "the gauge views at once would hold " + std::to_string(pixels) + " pixels, more than " +
               std::to_string(kMaxViewPixels) + ": a smaller size, or later";
    return {};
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
        // A picture of another size is new to every page: each is sent it whole.
        const bool resized = sent.picture.empty() || sent.picture.width() != picture.width() ||
                             sent.picture.height() != picture.height();
        auto update = static_cast<std::uint32_t>(panel_.update_number());
        std::shared_ptr<const std::string> change, full;
        for (const auto& client : clients_) {
            if (!client->greeted || !(client->view == view)) continue;
            if (resized && !rects.empty()) client->needs_full = true;
            if (client->needs_full) {
                if (!full)
                    full = std::make_shared<const std::string>(
                        frame_message(picture, {PixelBox{0, 0, picture.width(), picture.height()}}, update, true));
                client->needs_full = false;
                client->send(full, true, true);
            } else if (!rects.empty()) {
                // Every page of the view that was sent each frame shows
                // what the view was last sent: it gets the difference.
                if (!change)
                    change =
                        std::make_shared<const std::string>(difference_message(sent.picture, picture, rects, update));
                client->send(change, true, true);
            }
        }
        if (resized)
            sent.picture = picture.copy();
        else
            copy_rects(sent.picture, picture, rects);
    }
    // Views no page looks at any more are let go, with what they were sent.
    panel_.forget_views(views);
    for (auto s = sent_.begin(); s != sent_.end();)
        s = std::find(views.begin(), views.end(), s->first) == views.end() ? sent_.erase(s) : std::next(s);
}

bool Server::save_record() {
    if (options_.record_file.empty()) return true;
    std::filesystem::path scenario(options_.record_file);
    std::string picture_path = record_picture_file(options_.record_file);
    std::string picture_name = std::filesystem::path(picture_path).filename().string();
    ImageResult picture = panel_.full_picture(panel_.panel_view());
    // Each whole or not at all: an old record stays as it was on a failure.
    std::string failure = picture.image.empty() ? picture.error : write_png(picture.image, picture_path);
    std::string feed_path = record_feed_file(options_.record_file);
    std::string feed_name = std::filesystem::path(feed_path).filename().string();
    if (failure.empty() && panel_.feed()) failure = write_file(feed_path, panel_.feed_record());
    if (failure.empty()) failure = write_file(options_.record_file, panel_.scenario(picture_name, feed_name));
    if (!failure.empty()) {
        out_ << "gauge-host serve: cannot write the record " << printable_message(options_.record_file) << ": "
             << printable_message(failure) << std::endl;
        return false;
    }
    out_ << "gauge-host serve: recorded " << printable_message(options_.record_file) << " and "
         << printable_message(picture_path) << std::endl;
    return true;
}

}  // namespace panel_host::serving

namespace panel_host {

std::string record_picture_file(const std::string& record_file) {
    std::filesystem::path scenario(record_file);
    return (scenario.parent_path() / (scenario.stem().string() + ".png")).string();
}

std::string record_feed_file(const std::string& record_file) {
    std::filesystem::path scenario(record_file);
    return (scenario.parent_path() / (scenario.stem().string() + ".feed")).string();
}

}  // namespace panel_host
