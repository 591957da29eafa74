// Pairing a device with a server that listens beyond the loopback only
// (`--listen`): the server makes a secret token at its start and prints it
// in one address; a browser that opens that address is given the token as
// a cookie, and every request without it is refused. The token is held
// here and in the line printed, nowhere else: no log, record or state
// names it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace panel_host {

// The token's random bytes: 256 bits from the system's generator.
inline constexpr std::size_t kPairingTokenBytes = 32;
// How long a paired browser keeps its cookie: a year, in seconds.
inline constexpr long long kPairingCookieSeconds = 365LL * 24 * 3600;

// A new token: kPairingTokenBytes from the system's generator (getrandom,
// or BCryptGenRandom on Windows) in URL-safe base64 without padding. Empty
// when the generator fails, with `error` saying why.
std::string make_pairing_token(std::string& error);

// Whether `a` and `b` are the same, in a time that depends on their
// lengths alone, not on where they first differ.
bool same_secret(std::string_view a, std::string_view b);

// What becomes of a request on a paired server.
struct PairingAnswer {
    enum class Verdict {
        let_through,  // the cookie (or no pairing at all)
        refused,      // no token, or a wrong one
        paired,       // the right token on a page: the cookie, and the page again without the token
    };
    Verdict verdict = Verdict::let_through;
    // For `paired`: where to (the same path and query, the token taken
    // out) and the Set-Cookie header's value.
    std::string location;
    std::string set_cookie;
};

class Pairing {
  public:
    // A server listening on `port` whose token is `token`.
    Pairing(std::string token, unsigned short port);

    // The answer to a request for `target` (path and query) that brought
    // these Cookie headers' values. Only a page (`/`, `/gauge/NAME`) pairs
    // by the query's `token`; every request is let through by the cookie.
    PairingAnswer check(std::string_view target, const std::vector<std::string_view>& cookies) const;

    // The cookie's name: one of its own for each port, so that two panels
    // on one machine each keep their own device paired.
    const std::string& cookie_name() const { return cookie_name_; }
    // The address a device opens to pair: `base` (http://HOST:PORT) with the token.
    std::string address(const std::string& base) const { return base + "/?token=" + token_; }

  private:
    bool cookie_holds_token(const std::vector<std::string_view>& cookies) const;

    std::string token_;
    std::string cookie_name_;
};

// The page a request without the token gets (with 403).
std::string unpaired_page();

// The machine's IPv4 addresses a device may reach it at (the loopback's
// left out), or, where they cannot be found, its host name: what a server
// listening on every address prints to pair a device.
std::vector<std::string> pairing_hosts();

}  // namespace panel_host
