// What a page may send the server over its WebSocket: one short text
// command a message, words apart, every number and name bounded.
//
//   hello                      the whole panel
//   hello gauge NAME [WxH]     one gauge (its module's name), at a size
//   down X Y | up              the pointer pressed at a point of the view, released
//   touch X Y REACH            a finger pressed there; it reaches the nearest clickable
//                              area within REACH view pixels (released by up)
//   hover X Y                  where the pointer is: the answer is the cursor and tooltip
//   hold TOKEN VALUE           a slider set by hand; release TOKEN lets the model have it back
//   night 0|1, pause 0|1, step, rate UPDATES_PER_SECOND, save
//   fly                        the aircraft model's flight profile begins
//   window INDEX 0|1           a window of the panel file (its index in the file) closed or opened
#pragma once

#include <string>
#include <string_view>

#include "gauge_records.h"

namespace panel_host {

// Longest message a client may send; the WebSocket refuses longer ones.
inline constexpr std::size_t kMaxClientMessage = 256;
// Coordinates of a view lie within this of its origin.
inline constexpr int kMaxCoordinate = 65536;
// A finger's reach, in view pixels.
inline constexpr int kMaxTouchReach = 512;
// The update rate a page may ask for.
inline constexpr double kMinRate = 1.0;
inline constexpr double kMaxRate = 60.0;
// A window's index is below this (the panel file's bound on its windows).
inline constexpr int kMaxWindowIndex = 64;

struct ClientMessage {
    enum class Kind { Hello, Down, Up, Hover, Hold, Release, Night, Pause, Step, Rate, Save, Fly, Window };
    Kind kind = Kind::Hello;
    std::string gauge;  // hello gauge: the module's name
    int width = 0;      // hello gauge WxH; 0: its size on the panel
    int height = 0;
    int x = 0;
    int y = 0;
    int reach = 0;  // touch: 1 to kMaxTouchReach; 0 for down
    SINT32 token = 0;
    double value = 0.0;  // hold; rate
    bool on = false;     // night, pause, window
    int window = 0;      // window: its index among the panel file's windows
};

struct ParsedMessage {
    ClientMessage message;
    std::string error;  // what is wrong with the message, as the client is told
    bool ok() const { return error.empty(); }
};

ParsedMessage parse_client_message(std::string_view text);

// A name a page may give for a gauge or a sound: 1 to 64 letters, digits,
// '_', '-' and '.', not beginning with '.'.
bool plain_name(std::string_view name);

}  // namespace panel_host
