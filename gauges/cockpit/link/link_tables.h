// The link's numbers: its one bitmap, the fields of the line it sends with
// the token each carries, the key events it takes back, where it talks by
// default and the bounds of each update. The module builds its records and
// its lines from them and the artwork generator draws its bitmap from the
// same constants. Plain constants only: this header needs nothing from the
// gauge framework.
#pragma once

// Bitmap resource: one pixel of the transparent colour, so the gauge draws
// nothing on the panel.
constexpr int LinkBitmapDepth = 8;
constexpr unsigned LinkBitmap = 0x100;
constexpr int LinkBitmapWidth = 1;
constexpr int LinkBitmapHeight = 1;

// LINK_FIELDS(FIELD): FIELD(name, token) for each field of the line sent
// once per update, in the line's order. Each carries the token's value as
// LookupVar gives it, in the token's own unit.
#define LINK_FIELDS(FIELD)                                     \
    FIELD("hour", 3)             /* clock hour */              \
    FIELD("minute", 4)           /* clock minute */            \
    FIELD("second", 5)           /* clock second */            \
    FIELD("panel-light", 10)     /* 0 or 1 */                  \
    FIELD("airspeed-kt", 61)     /* knots */                   \
    FIELD("altitude-ft", 74)     /* feet */                    \
    FIELD("heading-deg", 83)     /* degrees */                 \
    FIELD("right-tank-gal", 303) /* US gallons */              \
    FIELD("left-tank-gal", 304)  /* US gallons */              \
    FIELD("rpm", 390)            /* engine speed, rpm */       \
    FIELD("throttle", 392)       /* 0 to 1 */                  \
    FIELD("mixture", 393)        /* 0 to 1 */                  \
    FIELD("magneto-m2", 399)     /* 0 or 1 */                  \
    FIELD("magneto-m1", 400)     /* 0 or 1 */                  \
    FIELD("start-position", 401) /* non-zero while starting */ \
    FIELD("oil-pressure", 418)   /* 1/2048 kg/cm2 */           \
    FIELD("fuel-pressure", 425)  /* 1/2048 of 0.1 kg/cm2 */
constexpr unsigned LinkFieldCount = 17;

// LINK_EVENTS(EVENT): EVENT(id) for each key event our gauges send, the
// only ones a line back may trigger.
#define LINK_EVENTS(EVENT)              \
    EVENT(65598) /* throttle */         \
    EVENT(65602) /* throttle */         \
    EVENT(65775) /* mixture */          \
    EVENT(65777) /* mixture */          \
    EVENT(65634) /* magnetos */         \
    EVENT(65635) /* magnetos */         \
    EVENT(65931) /* starter crank */    \
    EVENT(65932) /* starter crank */    \
    EVENT(65955) /* fuel cock closed */ \
    EVENT(65957) /* left tank */        \
    EVENT(65958) /* right tank */       \
    EVENT(65883) /* altimeter knob */   \
    EVENT(65884) /* altimeter knob */   \
    EVENT(65657) /* clock hour */       \
    EVENT(65658) /* clock hour */       \
    EVENT(65659) /* clock minute */     \
    EVENT(65660) /* clock minute */
constexpr unsigned LinkEventCount = 17;

// The file beside the module that says where it talks, read once at
// pre-initialize, and its bound: a longer file is read as its lines within
// the first LinkConfigBytes.
#define LINK_CONFIG_FILE_NAME "Kesk_Ravik_link_100.cfg"
constexpr int LinkConfigBytes = 4096;

// Where it talks without the file (or without a good line for one): its
// lines go to the live panel's --feed, lines come back at its --send. IPv4
// addresses in host byte order.
constexpr unsigned LinkDefaultSendAddress = 0x7F000001;  // 127.0.0.1
constexpr unsigned LinkDefaultSendPort = 5520;
constexpr unsigned LinkDefaultListenAddress = 0x7F000001;
constexpr unsigned LinkDefaultListenPort = 5521;

// Bounds of one update: datagrams taken (the rest wait for the next update;
// the system's buffer drops what it cannot hold), the longest datagram read
// as a line (a longer one is malformed), the longest line sent.
constexpr int LinkDatagramsPerUpdate = 32;
constexpr int LinkDatagramBytes = 512;
constexpr int LinkLineBytes = 1024;

// Numbers in a line: at most this many digits after the point, and a value
// of this magnitude or more (or not finite) leaves its field out.
constexpr int LinkFractionDigits = 6;
constexpr double LinkLargestNumber = 1e12;
