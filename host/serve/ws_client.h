// One page's WebSocket: the view it looks at, its messages read whole and
// bounded, and what waits to be sent to it, held to a budget: frames are
// skipped for a client that cannot keep up (it gets a full one once it has
// caught up), and a client that reads none of its text is let go.
#pragma once

#include <boost/beast/websocket.hpp>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "serve/live_server.h"

namespace panel_host::serving {

namespace websocket = beast::websocket;

// The TCP stream under a client's WebSocket, counting the bytes written to
// its socket: what went on the wire, compressed and framed, into `written`.
class CountedStream {
  public:
    using executor_type = beast::tcp_stream::executor_type;
    using next_layer_type = beast::tcp_stream;

    CountedStream(tcp::socket socket, std::uint64_t& written) : next_(std::move(socket)), written_(&written) {}
    executor_type get_executor() noexcept { return next_.get_executor(); }
    next_layer_type& next_layer() noexcept { return next_; }
    const next_layer_type& next_layer() const noexcept { return next_; }

    template <class Buffers, class Handler>
    auto async_read_some(const Buffers& buffers, Handler&& handler) {
        return next_.async_read_some(buffers, std::forward<Handler>(handler));
    }
    template <class Buffers, class Handler>
    auto async_write_some(const Buffers& buffers, Handler&& handler) {
        return asio::async_initiate<Handler, void(beast::error_code, std::size_t)>(
            [this](auto done, const Buffers& data) {
                auto executor = asio::get_associated_executor(done, next_.get_executor());
                next_.async_write_some(
                    data, asio::bind_executor(executor, [written = written_, done = std::move(done)](
                                                            beast::error_code error, std::size_t bytes) mutable {
                        *written += bytes;
                        std::move(done)(error, bytes);
                    }));
            },
            handler, buffers);
    }

  private:
    beast::tcp_stream next_;
    std::uint64_t* written_;
};

// A WebSocket's closing handshake ends with its TCP stream's.
inline void teardown(beast::role_type role, CountedStream& stream, beast::error_code& error) {
    using beast::websocket::teardown;
    teardown(role, stream.next_layer(), error);
}
template <class Handler>
void async_teardown(beast::role_type role, CountedStream& stream, Handler&& handler) {
    using beast::websocket::async_teardown;
    async_teardown(role, stream.next_layer(), std::forward<Handler>(handler));
}

class WsClient : public std::enable_shared_from_this<WsClient> {
  public:
    // The bytes written to its socket are added to `written`.
    WsClient(tcp::socket socket, Server& server, int id, std::uint64_t& written)
        : ws_(std::move(socket), written), server_(server), id_(id) {}
    void accept(Request request);
    // Queues a message. A frame (`frame`) is skipped when it would take the
    // frames waiting past kMaxQueuedBytes (one goes into an empty queue,
    // whatever its size); a text that would take the text waiting past it
    // lets the client go, with a line in the event log.
    void send(std::shared_ptr<const std::string> message, bool binary, bool frame);
    void close_now();

    int id() const { return id_; }
    bool greeted = false;  // has said hello: has a view
    ViewKey view;
    bool needs_full = true;  // its next frame is a full one

  private:
    void read();
    void write_next();

    websocket::stream<CountedStream> ws_;
    beast::flat_buffer buffer_;
    Server& server_;
    int id_;
    struct Out {
        std::shared_ptr<const std::string> bytes;
        bool binary = false;
        bool frame = false;
    };
    std::deque<Out> queue_;
    std::size_t queued_bytes_ = 0;  // every message waiting
    std::size_t queued_text_ = 0;   // the text among them
    bool writing_ = false;
    bool gone_ = false;
};

}  // namespace panel_host::serving
