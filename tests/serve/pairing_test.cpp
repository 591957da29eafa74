// Pairing a device with a server that listens with --listen: the token
// made from the system's generator, and the answer to each request by the
// token in its address or the cookie it brings.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "serve/pairing.h"

namespace {

using namespace panel_host;
using Verdict = PairingAnswer::Verdict;

const std::string kUrlSafe = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

TEST(PairingToken, IsLongRandomAndUrlSafe) {
    std::set<std::string> tokens;
    std::set<char> used;
    for (int i = 0; i < 64; ++i) {
        std::string error;
        std::string token = make_pairing_token(error);
        ASSERT_EQ(error, "");
        // At least 128 bits: 22 characters of a 64-letter alphabet.
        EXPECT_GE(token.size(), 22u) << token;
        for (char c : token) {
            ASSERT_NE(kUrlSafe.find(c), std::string::npos) << token;
            used.insert(c);
        }
        tokens.insert(token);
    }
    EXPECT_EQ(tokens.size(), 64u) << "every token a new one";
    // Random bytes reach every letter of the alphabet across so many; an
    // encoding of fewer letters (hexadecimal digits, say) would not.
    EXPECT_EQ(used.size(), kUrlSafe.size());
}

TEST(PairingToken, IsComparedWhole) {
    struct Case {
        std::string a, b;
        bool same;
    };
    const Case cases[] = {
        {"abcDEF-_", "abcDEF-_", true}, {"abcDEF-_", "xbcDEF-_", false}, {"abcDEF-_", "abcDEF-x", false},
        {"abcDEF-_", "abcDEF-", false}, {"abcDEF-", "abcDEF-_", false},  {"abcDEF-_", "ABCdef-_", false},
        {"abcDEF-_", "", false},
    };
    for (const Case& c : cases) EXPECT_EQ(same_secret(c.a, c.b), c.same) << c.a << " and " << c.b;
}

TEST(Pairing, TheTokenOnAPagePairsAndTheCookieLetsEveryRequestThrough) {
    const std::string token = "Tok3n_of-the-SERVER-0123456789abcdefghijkl";
    const Pairing pairing(token, 8018);
    const std::string cookie = "gauge_pair_8018=" + token;
    const std::string set_cookie = cookie + "; Path=/; HttpOnly; SameSite=Lax; Max-Age=31536000";
    struct Case {
        std::string target;
        std::vector<std::string> cookies;
        Verdict verdict;
        std::string location = {};
    };
    const Case cases[] = {
        // Without the token or its cookie, nothing: pages, scripts, the
        // state, pictures, sounds, the WebSocket, a path there is not.
        {"/", {}, Verdict::refused},
        {"/live.js", {}, Verdict::refused},
        {"/state", {}, Verdict::refused},
        {"/picture.png?gauge=x&size=10x10", {}, Verdict::refused},
        {"/sound/click.wav", {}, Verdict::refused},
        {"/live", {}, Verdict::refused},
        {"/nothing", {}, Verdict::refused},
        // The token on a page: the page again without it, the rest of
        // the query kept in its order.
        {"/?token=" + token, {}, Verdict::paired, "/"},
        {"/gauge/Kesk_Ravik_thr_100?token=" + token, {}, Verdict::paired, "/gauge/Kesk_Ravik_thr_100"},
        {"/gauge/x?size=300x200&token=" + token, {}, Verdict::paired, "/gauge/x?size=300x200"},
        {"/gauge/x?token=" + token + "&size=300x200&y=1", {}, Verdict::paired, "/gauge/x?size=300x200&y=1"},
        {"/?token=" + token + "&token=other", {}, Verdict::paired, "/"},
        // A wrong token is none: one character off, cut short, longer,
        // empty, or a token elsewhere than on a page.
        {"/?token=" + token.substr(0, token.size() - 1) + "x", {}, Verdict::refused},
        {"/?token=" + token.substr(0, token.size() - 1), {}, Verdict::refused},
        {"/?token=" + token + "x", {}, Verdict::refused},
        {"/?token=", {}, Verdict::refused},
        {"/?Token=" + token, {}, Verdict::refused},
        {"/?xtoken=" + token, {}, Verdict::refused},
        {"/state?token=" + token, {}, Verdict::refused},
        {"/live.js?token=" + token, {}, Verdict::refused},
        // The cookie lets every request through, among other cookies and
        // in any of a request's Cookie headers.
        {"/", {cookie}, Verdict::let_through},
        {"/state", {"theme=dark; " + cookie + "; other=1"}, Verdict::let_through},
        {"/picture.png", {"theme=dark", cookie}, Verdict::let_through},
        {"/live", {cookie}, Verdict::let_through},
        {"/?token=wrong", {cookie}, Verdict::let_through},
        // A cookie with a wrong value, or another port's, is none.
        {"/state", {"gauge_pair_8018=" + token.substr(1)}, Verdict::refused},
        {"/state", {"gauge_pair_8019=" + token}, Verdict::refused},
        {"/state", {"xgauge_pair_8018=" + token}, Verdict::refused},
        {"/state", {"gauge_pair_8018"}, Verdict::refused},
    };
    for (const Case& c : cases) {
        std::vector<std::string_view> cookies(c.cookies.begin(), c.cookies.end());
        PairingAnswer answer = pairing.check(c.target, cookies);
        EXPECT_EQ(answer.verdict, c.verdict) << c.target;
        EXPECT_EQ(answer.location, c.location) << c.target;
        EXPECT_EQ(answer.set_cookie, c.verdict == Verdict::paired ? set_cookie : "") << c.target;
    }
    EXPECT_EQ(pairing.address("http://192.168.1.20:8018"), "http://192.168.1.20:8018/?token=" + token);
}

}  // namespace
