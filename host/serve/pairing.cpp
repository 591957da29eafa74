// The pairing token made, compared and carried as a cookie (pairing.h).
#include "serve/pairing.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <set>

#if defined(_WIN32)
#include <winsock2.h>
// After winsock2.h, which must come first; bcrypt.h uses windows.h's types.
#include <bcrypt.h>
#include <windows.h>
#else
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/random.h>
#include <unistd.h>
#endif

#include "serve/request_target.h"

namespace panel_host {

namespace {

// RFC 4648's URL-safe alphabet: nothing in it needs escaping in a query.
constexpr char kUrlSafe[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// `bits` is a shift register of which only the lowest `held` bits still count; older ones fall off
// the top of the 32 bits unused. The bytes FF 00 give "_wA": the first leaves 2 bits, the second
// makes 10 and leaves 4, which the last line writes out.
std::string url_safe_base64(const unsigned char* bytes, std::size_t size) {
    std::string text;
    std::uint32_t bits = 0;
    int held = 0;
    for (std::size_t i = 0; i < size; ++i) {
        bits = (bits << 8) | bytes[i];
        held += 8;
        while (held >= 6) {
            held -= 6;
            text += kUrlSafe[(bits >> held) & 63];
        }
    }
    // The 2 or 4 bits left over are filled up with zeros on the right. No "=" padding follows, so
    // the text can stand in a query and a cookie as it is.
    if (held > 0) text += kUrlSafe[(bits << (6 - held)) & 63];
    return text;
}

// The system's generator fills `bytes`, or says why not.
std::string random_bytes(unsigned char* bytes, std::size_t size) {
#if defined(_WIN32)
    // The null algorithm handle is valid only together with this flag.
    NTSTATUS status = BCryptGenRandom(nullptr, bytes, static_cast<ULONG>(size), BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    if (status != 0) return "the system's random generator failed (status " + std::to_string(status) + ")";
#else
    std::size_t filled = 0;
    // getrandom may give fewer bytes than asked for, so it is called until the buffer is full; a
    // signal that interrupts it is no failure.
    while (filled < size) {
        ssize_t got = getrandom(bytes + filled, size - filled, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return std::string("the system's random generator failed: ") + std::strerror(errno);
        }
        filled += static_cast<std::size_t>(got);
    }
#endif
    return {};
}

// The query's parameters but `token`, in their order, joined again.
std::string query_without_token(std::string_view query) {
    std::string kept;
    serving::for_each_parameter(query, [&](std::string_view parameter, std::string_view key) {
        if (key != "token") kept += (kept.empty() ? "" : "&") + std::string(parameter);
        return true;
    });
    return kept;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

}  // namespace

// On failure `error` is set and the token is empty; on success `error` is cleared.
std::string make_pairing_token(std::string& error) {
    std::array<unsigned char, kPairingTokenBytes> bytes{};
    error = random_bytes(bytes.data(), bytes.size());
    if (!error.empty()) return {};
    return url_safe_base64(bytes.data(), bytes.size());
}

bool same_secret(std::string_view a, std::string_view b) {
    // The token's length is no secret (every token has the same); its
    // characters are, so each is looked at whatever the ones before were.
    if (a.size() != b.size()) return false;
    // Differences are gathered with OR, and volatile keeps the compiler from ending the loop at
    // the first one.
    volatile unsigned char differ = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        differ =
            differ | static_cast<unsigned char>(static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i]));
    return differ == 0;
}

// The token must not be empty, since same_secret finds two empty texts equal. The port is in the
// cookie's name because browsers share cookies between the ports of a host: two servers there
// would overwrite each other's.
Pairing::Pairing(std::string token, unsigned short port)
    : token_(std::move(token)), cookie_name_("gauge_pair_" + std::to_string(port)) {}

bool Pairing::cookie_holds_token(const std::vector<std::string_view>& cookies) const {
    bool found = false;
    for (std::string_view header : cookies) {
        while (!header.empty()) {
            auto semicolon = header.find(';');
            std::string_view cookie = trimmed(header.substr(0, semicolon));
            auto equals = cookie.find('=');
            if (equals != std::string_view::npos && cookie.substr(0, equals) == cookie_name_ &&
                same_secret(cookie.substr(equals + 1), token_))
                found = true;
            // This was the header's last cookie. Without the break, npos + 1 would wrap to 0,
            // nothing would be removed and the loop would never end.
            if (semicolon == std::string_view::npos) break;
            header.remove_prefix(semicolon + 1);
        }
    }
    return found;
}

// The token in the address counts only on the pages, "/" and "/gauge/..."; other paths need the
// cookie. It is looked at before the cookie, so opening the printed address again renews the
// cookie. "/?token=T&w=2" with the right T is answered with the location "/?w=2", which keeps the
// token out of the address shown.
PairingAnswer Pairing::check(std::string_view target, const std::vector<std::string_view>& cookies) const {
    serving::RequestTarget split = serving::split_target(target);
    std::string_view path = split.path, query = split.query;
    bool page = path == "/" || path.rfind("/gauge/", 0) == 0;
    if (page) {
        if (auto token = serving::query_value(query, "token"); token && same_secret(*token, token_)) {
            PairingAnswer answer{PairingAnswer::Verdict::paired, std::string(path), {}};
            if (std::string kept = query_without_token(query); !kept.empty()) answer.location += "?" + kept;
            // Path=/ makes the browser send the cookie to the paths that take no token in their
            // address too; HttpOnly keeps it from the page's scripts.
            answer.set_cookie = cookie_name_ + "=" + token_ +
                                "; Path=/; HttpOnly; SameSite=Lax; Max-Age=" + std::to_string(kPairingCookieSeconds);
            return answer;
        }
    }
    if (cookie_holds_token(cookies)) return {};
    return PairingAnswer{PairingAnswer::Verdict::refused, {}, {}};
}

std::string unpaired_page() {
    return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width\"><title>Paired panel</title></head>\n"
           "<body><p>This panel is paired: open the address <code>gauge-host serve</code> printed, with its "
           "token</p></body></html>\n";
}

// Loopback addresses are left out because another device cannot reach this one by them. The host
// name stands in when no address was found, as on Windows, where none are looked up; the list is
// empty if that fails too.
std::vector<std::string> pairing_hosts() {
    std::vector<std::string> hosts;
#if !defined(_WIN32)
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) == 0) {
        std::set<std::string> seen;
        for (ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
            if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
            if ((entry->ifa_flags & IFF_UP) == 0 || (entry->ifa_flags & IFF_LOOPBACK) != 0) continue;
            char text[INET_ADDRSTRLEN] = {};
            const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
            if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) == nullptr) continue;
            // An address met twice is listed once, in the order the system gives them.
            if (seen.insert(text).second) hosts.emplace_back(text);
        }
        freeifaddrs(list);
    }
#endif
    if (hosts.empty()) {
        char name[256] = {};
        // One byte less than the buffer is offered, so that a name cut short still ends in a zero.
        if (gethostname(name, sizeof name - 1) == 0 && name[0] != '\0') hosts.emplace_back(name);
    }
    return hosts;
}

}  // namespace panel_host
