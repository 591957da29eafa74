// One page's WebSocket: the view it looks at, its messages read whole and
// bounded, and what waits to be sent to it, with frames skipped for a
// client that cannot keep up (it gets a full one once it has caught up).
#pragma once

#include <boost/beast/websocket.hpp>

#include <cstddef>
#include <deque>
#include <memory>
#include <string>

#include "serve/live_server.h"

namespace panel_host::serving {

namespace websocket = beast::websocket;

class WsClient : public std::enable_shared_from_this<WsClient> {
  public:
    WsClient(tcp::socket socket, Server& server, int id) : ws_(std::move(socket)), server_(server), id_(id) {}
    void accept(Request request);
    // Queues a message; a frame (`frame`) is skipped while more than
    // kMaxQueuedBytes wait.
    void send(std::shared_ptr<const std::string> message, bool binary, bool frame);
    void close_now();

    int id() const { return id_; }
    bool greeted = false;  // has said hello: has a view
    ViewKey view;
    bool needs_full = true;  // its next frame is a full one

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

}  // namespace panel_host::serving
