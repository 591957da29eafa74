// One page's WebSocket: the view it looks at, its messages read whole and
// bounded, and what waits to be sent to it, held to a budget: frames are
// skipped for a client that cannot keep up (it gets a full one once it has
// caught up), and a client that reads none of its text is let go.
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

    websocket::stream<beast::tcp_stream> ws_;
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
