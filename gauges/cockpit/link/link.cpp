// The link: carries the simulator's values out of the panel and takes our
// gauges' key events back, for a live panel that shows the simulator's own
// flight elsewhere (gauge-host serve --feed ... --map panel/feeds/link.cfg).
// It draws nothing: one transparent pixel, no click areas.
//
// Once per update (pre-update) it sends one UDP datagram holding one feed
// line, `hour=12 minute=5 ... fuel-pressure=512`, each field a token's value
// as LookupVar gives it; then it takes at most LinkDatagramsPerUpdate
// datagrams waiting at its own port, each a line such as
// `event=65598 value=0 gauge=Kesk_Ravik_thr_100`, and triggers the key event
// of each line from the peer it feeds when the event is one our gauges send.
// Everything else is dropped and counted. The counts are published as named
// variables for the host to read.
//
// Where it talks is read once at pre-initialize from LINK_CONFIG_FILE_NAME
// beside the module; without the file, or for a line that does not read,
// the defaults stand. It never blocks an update and never fails loudly: no
// network, no socket, no file, a bad line, and it does what it still can.
#include "host_panel.h"
#include "link_tables.h"
#include "platform_socket.h"

namespace {

extern GAUGE_HEADER LinkHeader;

// ---------------------------------------------------------------------------
// Fields sent and events taken, from the tables header.
// ---------------------------------------------------------------------------

#define LINK_FIELD_NAME(name, token) name,
const char* const LinkFieldNames[LinkFieldCount] = {LINK_FIELDS(LINK_FIELD_NAME)};
#undef LINK_FIELD_NAME

// The token variables, read at every update.
#define LINK_FIELD_VAR(name, token) TokenVar(token),
MODULE_VAR LinkFieldVars[LinkFieldCount] = {LINK_FIELDS(LINK_FIELD_VAR)};
#undef LINK_FIELD_VAR

#define LINK_EVENT_ID(id) id,
const UINT32 LinkEvents[LinkEventCount] = {LINK_EVENTS(LINK_EVENT_ID)};
#undef LINK_EVENT_ID

bool IsOurEvent(UINT32 event) {
    for (unsigned i = 0; i < LinkEventCount; ++i)
        if (LinkEvents[i] == event) return true;
    return false;
}

// ---------------------------------------------------------------------------
// Counts, published by name from pre-initialize to pre-kill; each stops at
// the largest 32-bit value rather than turning over.
// ---------------------------------------------------------------------------

SINT32 LinkSent = 0;              // lines sent
SINT32 LinkSendFailed = 0;        // lines that could not go (no socket, the system refused)
SINT32 LinkTaken = 0;             // datagrams taken, whatever became of them
SINT32 LinkTriggered = 0;         // key events triggered
SINT32 LinkIgnored = 0;           // sound lines and empty lines: not for the link
SINT32 LinkDropped = 0;           // every datagram dropped, the four below together
SINT32 LinkDroppedSender = 0;     // from another address than the peer fed
SINT32 LinkDroppedNotEvent = 0;   // a line without an event field
SINT32 LinkDroppedNotOurs = 0;    // an event our gauges do not send
SINT32 LinkDroppedMalformed = 0;  // control bytes, too long, a bad or repeated number

struct LinkCount {
    SINT32* count;
    const char* name;
};
const LinkCount LinkCounts[] = {
    {&LinkSent, "kesk_ravik_link_sent"},
    {&LinkSendFailed, "kesk_ravik_link_send_failed"},
    {&LinkTaken, "kesk_ravik_link_taken"},
    {&LinkTriggered, "kesk_ravik_link_triggered"},
    {&LinkIgnored, "kesk_ravik_link_ignored"},
    {&LinkDropped, "kesk_ravik_link_dropped"},
    {&LinkDroppedSender, "kesk_ravik_link_dropped_sender"},
    {&LinkDroppedNotEvent, "kesk_ravik_link_dropped_not_event"},
    {&LinkDroppedNotOurs, "kesk_ravik_link_dropped_not_ours"},
    {&LinkDroppedMalformed, "kesk_ravik_link_dropped_malformed"},
};
constexpr unsigned LinkCountCount = sizeof LinkCounts / sizeof LinkCounts[0];

void Count(SINT32* count) {
    if (*count < 0x7FFFFFFF) ++*count;
}

void Drop(SINT32* reason) {
    Count(reason);
    Count(&LinkDropped);
}

// ---------------------------------------------------------------------------
// Where it talks, and the sockets. Host byte order throughout.
// ---------------------------------------------------------------------------

UINT32 LinkSendAddress = LinkDefaultSendAddress;
UINT32 LinkSendPort = LinkDefaultSendPort;
UINT32 LinkListenAddress = LinkDefaultListenAddress;
UINT32 LinkListenPort = LinkDefaultListenPort;

bool LinkNetworkStarted = false;
PLATFORM_SOCKET LinkSendSocket = PLATFORM_NO_SOCKET;
PLATFORM_SOCKET LinkListenSocket = PLATFORM_NO_SOCKET;

// ---------------------------------------------------------------------------
// Reading: whole numbers, addresses, the file's lines.
// ---------------------------------------------------------------------------

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A whole number of decimal digits alone, at most `largest`.
bool ReadWhole(const char* text, int length, UINT32 largest, UINT32* value) {
    if (length <= 0) return false;
    UINT32 read = 0;
    for (int i = 0; i < length; ++i) {
        if (!IsDigit(text[i])) return false;
        UINT32 digit = static_cast<UINT32>(text[i] - '0');
        if (read > (largest - digit) / 10) return false;
        read = read * 10 + digit;
    }
    *value = read;
    return true;
}

bool SameText(const char* text, int length, const char* word) {
    int i = 0;
    for (; i < length; ++i)
        if (word[i] == 0 || word[i] != text[i]) return false;
    return word[i] == 0;
}

bool StartsWith(const char* text, int length, const char* prefix) {
    for (int i = 0; prefix[i] != 0; ++i)
        if (i >= length || text[i] != prefix[i]) return false;
    return true;
}

// "127.0.0.1" or "localhost".
bool ReadHost(const char* text, int length, UINT32* address) {
    if (SameText(text, length, "localhost")) {
        *address = 0x7F000001;
        return true;
    }
    UINT32 read = 0;
    int start = 0;
    for (int part = 0; part < 4; ++part) {
        int end = start;
        while (end < length && text[end] != '.') ++end;
        UINT32 byte = 0;
        if (end - start > 3 || !ReadWhole(text + start, end - start, 255, &byte)) return false;
        read = (read << 8) | byte;
        if (part < 3 && end >= length) return false;
        start = end + 1;
    }
    if (start != length + 1) return false;
    *address = read;
    return true;
}

// "udp:PORT" or "udp:HOST:PORT"; PORT 1 to 65535, HOST 127.0.0.1 when not
// given, as the host's own feed addresses read.
bool ReadAddress(const char* text, int length, UINT32* address, UINT32* port) {
    if (!StartsWith(text, length, "udp:")) return false;
    text += 4;
    length -= 4;
    int colon = length - 1;
    while (colon >= 0 && text[colon] != ':') --colon;
    UINT32 host = 0x7F000001;
    if (colon >= 0 && !ReadHost(text, colon, &host)) return false;
    UINT32 read_port = 0;
    if (length - colon - 1 > 5 || !ReadWhole(text + colon + 1, length - colon - 1, 65535, &read_port) || read_port == 0)
        return false;
    *address = host;
    *port = read_port;
    return true;
}

// One line of the file: `send ADDRESS` or `listen ADDRESS`, blanks around,
// a comment after `#`. Anything else leaves what it would have set.
void ReadConfigLine(const char* line, int length) {
    for (int i = 0; i < length; ++i)
        if (line[i] == '#') length = i;
    if (length > 0 && line[length - 1] == '\r') --length;
    const char* words[3] = {0, 0, 0};
    int lengths[3] = {0, 0, 0};
    int count = 0;
    for (int i = 0; i < length;) {
        while (i < length && IsBlank(line[i])) ++i;
        if (i >= length) break;
        int start = i;
        while (i < length && !IsBlank(line[i])) ++i;
        if (count == 3) return;
        words[count] = line + start;
        lengths[count] = i - start;
        ++count;
    }
    if (count != 2) return;
    UINT32 address = 0, port = 0;
    if (!ReadAddress(words[1], lengths[1], &address, &port)) return;
    if (SameText(words[0], lengths[0], "send")) {
        LinkSendAddress = address;
        LinkSendPort = port;
    } else if (SameText(words[0], lengths[0], "listen")) {
        LinkListenAddress = address;
        LinkListenPort = port;
    }
}

// The module's folder and the file's name; a longer path finds no file.
char LinkConfigPath[1024] = {};
char LinkConfigText[LinkConfigBytes] = {};

// The defaults, then every line of the file beside the module that reads.
void ReadConfig() {
    LinkSendAddress = LinkDefaultSendAddress;
    LinkSendPort = LinkDefaultSendPort;
    LinkListenAddress = LinkDefaultListenAddress;
    LinkListenPort = LinkDefaultListenPort;

    const char name[] = LINK_CONFIG_FILE_NAME;
    int folder = PlatformModuleFolder(LinkConfigPath, static_cast<int>(sizeof LinkConfigPath));
    if (folder <= 0 || folder + static_cast<int>(sizeof name) > static_cast<int>(sizeof LinkConfigPath)) return;
    for (unsigned i = 0; i < sizeof name; ++i) LinkConfigPath[folder + static_cast<int>(i)] = name[i];

    int length = PlatformReadSmallFile(LinkConfigPath, LinkConfigText, LinkConfigBytes);
    if (length <= 0) return;
    // A file that fills the buffer may go on: its last line, perhaps cut,
    // is left unread.
    if (length == LinkConfigBytes) {
        while (length > 0 && LinkConfigText[length - 1] != '\n') --length;
    }
    int start = 0;
    for (int i = 0; i <= length; ++i) {
        if (i == length || LinkConfigText[i] == '\n') {
            ReadConfigLine(LinkConfigText + start, i - start);
            start = i + 1;
        }
    }
}

// ---------------------------------------------------------------------------
// The line out.
// ---------------------------------------------------------------------------

char LinkLine[LinkLineBytes] = {};
int LinkLineLength = 0;

void AppendChar(char c) {
    if (LinkLineLength < LinkLineBytes) LinkLine[LinkLineLength++] = c;
}

void AppendText(const char* text) {
    while (*text != 0) AppendChar(*text++);
}

// Decimal digits, at least `width` of them (leading zeros).
void AppendDigits(UINT32 value, int width) {
    char digits[10];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count < width) digits[count++] = '0';
    while (count > 0) AppendChar(digits[--count]);
}

// A value in plain decimal: no exponent, at most LinkFractionDigits after
// the point rounded half up, trailing zeros dropped, an integer without a
// point. False, and nothing written, for a value not finite or of
// LinkLargestNumber or more. Worked in 32-bit pieces of six digits, as the
// module has no C runtime for 64-bit integers.
bool AppendNumber(double value) {
    if (!(value > -LinkLargestNumber && value < LinkLargestNumber)) return false;
    const bool negative = value < 0;
    const double magnitude = negative ? -value : value;
    const double million = 1e6;
    // magnitude = high x 10^6 + low + millionths x 10^-6
    SINT32 high = static_cast<SINT32>(magnitude / million);
    double rest = magnitude - static_cast<double>(high) * million;  // exact: both near magnitude
    if (rest < 0) {
        high -= 1;
        rest += million;
    } else if (rest >= million) {
        high += 1;
        rest -= million;
    }
    SINT32 low = static_cast<SINT32>(rest);
    SINT32 millionths = static_cast<SINT32>((rest - static_cast<double>(low)) * million + 0.5);
    if (millionths >= 1000000) {
        millionths -= 1000000;
        if (++low >= 1000000) {
            low -= 1000000;
            ++high;
        }
    }
    if (negative && (high != 0 || low != 0 || millionths != 0)) AppendChar('-');
    if (high != 0) {
        AppendDigits(static_cast<UINT32>(high), 0);
        AppendDigits(static_cast<UINT32>(low), 6);
    } else {
        AppendDigits(static_cast<UINT32>(low), 0);
    }
    if (millionths != 0) {
        int digits = LinkFractionDigits;
        while (millionths % 10 == 0) {
            millionths /= 10;
            --digits;
        }
        AppendChar('.');
        AppendDigits(static_cast<UINT32>(millionths), digits);
    }
    return true;
}

// Every field with its token's value now, then the line end.
void BuildLine() {
    LinkLineLength = 0;
    for (unsigned i = 0; i < LinkFieldCount; ++i) {
        LookupVar(&LinkFieldVars[i]);
        const int field_start = LinkLineLength;
        if (field_start != 0) AppendChar(' ');
        AppendText(LinkFieldNames[i]);
        AppendChar('=');
        if (!AppendNumber(LinkFieldVars[i].var_value)) LinkLineLength = field_start;
    }
    AppendChar('\n');
}

void SendLine() {
    BuildLine();
    if (LinkSendSocket != PLATFORM_NO_SOCKET &&
        PlatformUdpSend(LinkSendSocket, LinkSendAddress, static_cast<uint16_t>(LinkSendPort), LinkLine,
                        LinkLineLength)) {
        Count(&LinkSent);
    } else {
        Count(&LinkSendFailed);
    }
}

// ---------------------------------------------------------------------------
// Lines back.
// ---------------------------------------------------------------------------

char LinkDatagram[LinkDatagramBytes] = {};

// One datagram's line: the key event it names triggered, or the reason it
// is not. Fields apart by blanks; `event=N` and `value=V` read, the others
// passed over; a line whose first field is `sound=...` is a sound call,
// which is not the link's.
void TakeLine(const char* line, int length) {
    if (length > 0 && line[length - 1] == '\n') {
        --length;
        if (length > 0 && line[length - 1] == '\r') --length;
    }
    for (int i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(line[i]);
        if ((c < 0x20 && c != '\t') || c == 0x7F) {
            Drop(&LinkDroppedMalformed);
            return;
        }
    }
    bool has_event = false, has_value = false, malformed = false, first = true, sound = false;
    UINT32 event = 0, value = 0;
    for (int i = 0; i < length;) {
        while (i < length && IsBlank(line[i])) ++i;
        if (i >= length) break;
        int start = i;
        while (i < length && !IsBlank(line[i])) ++i;
        const char* field = line + start;
        const int field_length = i - start;
        if (first && StartsWith(field, field_length, "sound=")) sound = true;
        first = false;
        if (StartsWith(field, field_length, "event=")) {
            malformed = malformed || has_event || !ReadWhole(field + 6, field_length - 6, 0xFFFFFFFFu, &event);
            has_event = true;
        } else if (StartsWith(field, field_length, "value=")) {
            malformed = malformed || has_value || !ReadWhole(field + 6, field_length - 6, 0xFFFFFFFFu, &value);
            has_value = true;
        }
    }
    if (first || sound) {
        Count(&LinkIgnored);
    } else if (!has_event) {
        Drop(&LinkDroppedNotEvent);
    } else if (malformed) {
        Drop(&LinkDroppedMalformed);
    } else if (!IsOurEvent(event)) {
        Drop(&LinkDroppedNotOurs);
    } else {
        TriggerKeyEvent(event, value);
        Count(&LinkTriggered);
    }
}

// What has come since the last update, within the bound.
void TakeDatagrams() {
    if (LinkListenSocket == PLATFORM_NO_SOCKET) return;
    for (int taken = 0; taken < LinkDatagramsPerUpdate; ++taken) {
        uint32_t sender = 0;
        int length = PlatformUdpReceive(LinkListenSocket, LinkDatagram, LinkDatagramBytes, &sender);
        if (length == PLATFORM_RECEIVE_NONE) return;
        Count(&LinkTaken);
        if (length == PLATFORM_RECEIVE_TOO_LONG) {
            Drop(&LinkDroppedMalformed);
        } else if (sender != LinkSendAddress) {
            Drop(&LinkDroppedSender);
        } else {
            TakeLine(LinkDatagram, length);
        }
    }
}

// ---------------------------------------------------------------------------
// Life: open at pre-initialize, closed at pre-kill.
// ---------------------------------------------------------------------------

void CloseLink() {
    PlatformCloseSocket(LinkSendSocket);
    PlatformCloseSocket(LinkListenSocket);
    LinkSendSocket = PLATFORM_NO_SOCKET;
    LinkListenSocket = PLATFORM_NO_SOCKET;
    if (LinkNetworkStarted) PlatformNetworkStop();
    LinkNetworkStarted = false;
}

void OpenLink() {
    CloseLink();
    ReadConfig();
    LinkNetworkStarted = PlatformNetworkStart();
    if (!LinkNetworkStarted) return;
    LinkSendSocket = PlatformUdpSocket();
    LinkListenSocket = PlatformUdpSocket();
    if (LinkListenSocket != PLATFORM_NO_SOCKET &&
        !PlatformUdpBind(LinkListenSocket, LinkListenAddress, static_cast<uint16_t>(LinkListenPort))) {
        // Someone else listens there: the link sends, and takes nothing back.
        PlatformCloseSocket(LinkListenSocket);
        LinkListenSocket = PLATFORM_NO_SOCKET;
    }
}

void GAUGE_CALL LinkGaugeCallback(GAUGE_HEADER* /*header*/, SINT32 service_id, UINT32 /*extra*/) {
    switch (service_id) {
        case ServicePreInitialize:
            for (unsigned i = 0; i < LinkCountCount; ++i) *LinkCounts[i].count = 0;
            OpenLink();
            for (unsigned i = 0; i < LinkCountCount; ++i)
                RegisterVarByName(LinkCounts[i].count, TYPE_SINT32, LinkCounts[i].name);
            break;
        case ServicePreUpdate:
            SendLine();
            TakeDatagrams();
            break;
        case ServicePreKill:
            for (unsigned i = 0; i < LinkCountCount; ++i) UnregisterVarByName(LinkCounts[i].name);
            CloseLink();
            break;
        default: break;
    }
}

// ---------------------------------------------------------------------------
// Records: one transparent pixel, no click areas.
// ---------------------------------------------------------------------------

FAILURE_ENTRY LinkFailures[] = {{.key = 0, .action = 0}};

ELEMENT_STATIC_IMAGE LinkImage = {
    .header = {.element_type = ELEMENT_TYPE_STATIC_IMAGE,
               .resource_id = LinkBitmap,
               .position = {0, 0},
               .previous_position = {0, 0},
               .ofs = {0, 0},
               .gauge_header = &LinkHeader,
               .previous_element = 0,
               .next_element = 0,
               .failure_systems = LinkFailures,
               .image_flags = ImageTransparent,
               .aux_image_flags = 0,
               .reserved = 0},
    .host_words = {},
};

ELEMENT_HEADER* LinkElements[] = {&LinkImage.header, 0};

MOUSE_RECT LinkMouse[] = {
    MouseParentRow(0),
    MouseEndParentRow,
    MouseEndRow,
};

GAUGE_HEADER LinkHeader = {
    .gauge_header_version = GAUGE_HEADER_VERSION_700,
    .gauge_name = "link",
    .elements_list = LinkElements,
    GAUGE_FORWARDING_ROUTINES,
    .reserved1 = 0,
    .size_x_mm = 1,
    .size_y_mm = 0,
    .x_adjust = 0.0f,
    .y_adjust = 0.0f,
    .reserved2 = 0,
    .reserved3 = 0,
    .position_x = 0,
    .position_y = 0,
    .reserved4 = 0,
    .mouse_rect = LinkMouse,
    .gauge_callback = LinkGaugeCallback,
    .user_data = 0,
    .reserved5 = {},
};

}  // namespace

GAUGE_MODULE_EXPORTS(&LinkHeader, 0)
