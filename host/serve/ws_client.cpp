// One page's WebSocket: accepted with its heartbeat and its bound on a
// message, read message by message, written one message at a time.
#include "serve/ws_client.h"

#include "serve/client_message.h"

namespace panel_host::serving {

// A message's bytes, as the one buffer of a type of this file's own: the
// deflate of the messages written as it is the one below.
struct MessageBytes {
    using value_type = asio::const_buffer;
    using const_iterator = const asio::const_buffer*;
    asio::const_buffer bytes;
    const_iterator begin() const { return &bytes; }
    const_iterator end() const { return &bytes + 1; }
};

}  // namespace panel_host::serving

// Beast's deflate of a message, as it stands in this Boost, but for the
// flush that ends a message: Beast's full flush forgets everything before
// it, so that no message could refer back to the one before although the
// page keeps its inflate's window from message to message (the extension's
// context takeover, which Beast offers). A sync flush ends the message as
// the extension asks, its marker dropped, and keeps the window: the event
// log's line of every update and a state much like the last one cost a few
// bytes, not the fifty to two hundred each costs deflated alone.
namespace boost::beast::websocket::detail {

template <>
inline bool impl_base<true>::deflate<panel_host::serving::MessageBytes>(
    net::mutable_buffer& out, buffers_suffix<panel_host::serving::MessageBytes>& cb, bool fin, std::size_t& total_in,
    error_code& ec) {
    BOOST_ASSERT(out.size() >= 6);
    auto& zo = this->pmd_->zo;
    zlib::z_params zs;
    zs.avail_in = 0;
    zs.next_in = nullptr;
    zs.avail_out = out.size();
    zs.next_out = out.data();
    for (auto in : beast::buffers_range_ref(cb)) {
        zs.avail_in = in.size();
        if (zs.avail_in == 0) continue;
        zs.next_in = in.data();
        zo.write(zs, zlib::Flush::none, ec);
        if (ec) {
            if (ec != zlib::error::need_buffers) return false;
            ec = {};
            break;
        }
        if (zs.avail_out == 0) break;
    }
    total_in = zs.total_in;
    cb.consume(zs.total_in);
    if (zs.avail_out > 0 && fin && buffer_bytes(cb) == 0) {
        // The pending block first, so that the sync flush's empty block
        // alone needs the room left (at most 6 bytes).
        zo.write(zs, zlib::Flush::block, ec);
        if (ec == zlib::error::need_buffers) ec = {};
        if (ec) return false;
        if (zs.avail_out >= 6) {
            zo.write(zs, zlib::Flush::sync, ec);
            if (ec) return false;
            zs.total_out -= 4;  // the flush's 00 00 FF FF, which the page adds back
            out = net::buffer(out.data(), zs.total_out);
            return false;
        }
    }
    ec = {};
    out = net::buffer(out.data(), zs.total_out);
    return true;
}

}  // namespace boost::beast::websocket::detail

namespace panel_host::serving {

namespace {

// The WebSocket's heartbeat: a ping after half of this idle, and the client
// let go when it has not answered by the end of it.
constexpr auto kIdleTimeout = std::chrono::seconds(20);

// Every message deflated on the wire (permessage-deflate, which browsers
// offer), each client's deflate carrying its window from message to message
// (MessageBytes above): a difference's runs of zeros and a text much like
// one before cost next to nothing. Per client the deflate holds the window
// of 2^kDeflateWindowBits bytes twice over (the bytes and their chain), a
// hash of 2^(kDeflateMemLevel + 7) entries and a buffer of
// 2^(kDeflateMemLevel + 6) symbols: 40 KiB; the inflate of the page's short
// commands a window of 32 KiB, the most a browser asks for (a lower bound
// would refuse a browser that offers none). At most kMaxClients clients:
// 4.5 MiB. At rest 8 KiB reach back over the updates since the last state.
constexpr int kDeflateWindowBits = 13;
constexpr int kDeflateMemLevel = 4;
// A fast level: the frames' zeros compress at any level, and the panel's
// one thread deflates every message once per client.
constexpr int kDeflateLevel = 3;

}  // namespace

void WsClient::accept(Request request) {
    websocket::stream_base::timeout timeouts = websocket::stream_base::timeout::suggested(beast::role_type::server);
    timeouts.idle_timeout = kIdleTimeout;
    timeouts.keep_alive_pings = true;
    ws_.set_option(timeouts);
    ws_.read_message_max(kMaxWebSocketMessage);
    websocket::permessage_deflate deflate;
    deflate.server_enable = true;
    deflate.server_max_window_bits = kDeflateWindowBits;
    deflate.client_max_window_bits = 15;
    deflate.memLevel = kDeflateMemLevel;
    deflate.compLevel = kDeflateLevel;
    ws_.set_option(deflate);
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
        if (self->gone_)
            self->server_.remove(self);
        else
            self->read();
    });
}

void WsClient::send(std::shared_ptr<const std::string> message, bool binary, bool frame) {
    if (gone_) return;
    const std::size_t frames = queued_bytes_ - queued_text_;
    if (frame && frames > 0 && frames + message->size() > kMaxQueuedBytes) {
        // A client that cannot keep up skips frames; it is sent a full one
        // once its queue has drained.
        needs_full = true;
        return;
    }
    if (!frame && queued_text_ + message->size() > kMaxQueuedBytes) {
        // Replies, log lines and states it never reads: a page that stopped
        // reading, or a client that only asks. Either way it is let go
        // before what it is owed costs the server more.
        server_.note("client " + std::to_string(id_) + " left more than " + std::to_string(kMaxQueuedBytes >> 20) +
                     " MiB of messages unread and was let go");
        // Closed here, let go by the read or write that the close ends (this
        // runs while the server goes through its clients).
        close_now();
        return;
    }
    queued_bytes_ += message->size();
    if (!frame) queued_text_ += message->size();
    queue_.push_back(Out{std::move(message), binary, frame});
    if (!writing_) write_next();
}

void WsClient::write_next() {
    if (queue_.empty() || gone_) {
        writing_ = false;
        return;
    }
    writing_ = true;
    ws_.binary(queue_.front().binary);
    ws_.async_write(MessageBytes{asio::buffer(*queue_.front().bytes)},
                    [self = shared_from_this()](beast::error_code error, std::size_t) {
                        const Out& sent = self->queue_.front();
                        self->queued_bytes_ -= sent.bytes->size();
                        if (!sent.frame) self->queued_text_ -= sent.bytes->size();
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

}  // namespace panel_host::serving
