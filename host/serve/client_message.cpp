// Reading a page's commands: anything but the exact forms is refused with
// one line saying what is wrong.
#include "serve/client_message.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "common/numbers.h"
#include "render/image.h"

namespace panel_host {

namespace {

// Parses one text command into a ClientMessage or a one-line error. parse_client_message checks
// the length and the bytes, splits the text at spaces, and picks a branch by the first word; the
// branch sets the kind and a usage text, then has the small readers check each argument and store
// it. Those readers return false instead of reporting, and the shared end of the function turns a
// false into "expected:" with the usage. The words are views into the caller's text, so whatever
// outlives the call has to be copied out.
std::vector<std::string_view> words_of(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        std::size_t end = text.find(' ', i);
        if (end == std::string_view::npos) end = text.size();
        words.push_back(text.substr(i, end - i));
        i = end;
    }
    return words;
}

// Leaves `out` as it was when the word is refused, so callers start it at a value they can store
// either way.
bool integer(std::string_view word, long long low, long long high, long long& out) {
    auto read = whole_number(word, low, high);
    if (read) out = *read;
    return read.has_value();
}

bool real(std::string_view word, double& out) {
    // from_chars for doubles is not in every standard library this tree
    // builds with; strtod on a bounded copy reads the same forms.
    // A value is decimal, as a scenario's is: not the library's hexadecimal
    // floats.
    if (word.empty() || word.size() > 32 || word.find_first_of("xX") != std::string_view::npos) return false;
    // A view has no terminator and strtod needs one, hence the copy.
    std::string copy(word);
    char* end = nullptr;
    out = std::strtod(copy.c_str(), &end);
    // The whole word must be consumed, so 1.5x is refused, and so are nan, inf and numbers that
    // overflow to infinity. `out` has been written even when this returns false.
    return end == copy.c_str() + copy.size() && std::isfinite(out);
}

bool point(const std::vector<std::string_view>& words, ClientMessage& m) {
    long long x = 0, y = 0;
    // The count is tested first because the later tests index words[1] and words[2]. Nothing is
    // stored until both coordinates have been read, so a refused point leaves the message's x and
    // y alone.
    if (words.size() != 3 || !integer(words[1], -kMaxCoordinate, kMaxCoordinate, x) ||
        !integer(words[2], -kMaxCoordinate, kMaxCoordinate, y))
        return false;
    m.x = static_cast<int>(x);
    m.y = static_cast<int>(y);
    return true;
}

// The one form of a size, as the command lines and the page's ?size= read it.
bool size(std::string_view word, ClientMessage& m) {
    auto read = pixel_size(word, kMaxImageSide);
    if (!read) return false;
    m.width = read->width;
    m.height = read->height;
    return true;
}

bool switch_word(const std::vector<std::string_view>& words, ClientMessage& m) {
    // Exactly 0 or 1: forms such as 01 or true are refused.
    if (words.size() != 2 || (words[1] != "0" && words[1] != "1")) return false;
    m.on = words[1] == "1";
    return true;
}

}  // namespace

bool plain_name(std::string_view name) {
    // Refusing a leading dot rules out "." and ".." as names; the letters allowed below have no
    // slash or backslash, so a name cannot hold a path separator either.
    if (name.empty() || name.size() > 64 || name[0] == '.') return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
                  c == '.';
        if (!ok) return false;
    }
    return true;
}

// When an error is returned the message may be partly filled, its kind included, so callers must
// look at ok() before using it.
ParsedMessage parse_client_message(std::string_view text) {
    ParsedMessage parsed;
    ClientMessage& m = parsed.message;
    if (text.size() > kMaxClientMessage) {
        parsed.error =
            "message of " + std::to_string(text.size()) + " bytes, more than " + std::to_string(kMaxClientMessage);
        return parsed;
    }
    // Tabs and line ends are refused here too, which is why words_of need only split at spaces.
    // The cast keeps bytes above 0x7F from comparing as negative where char is signed.
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) {
            parsed.error = "message holds a byte that is not printable ASCII";
            return parsed;
        }
    auto words = words_of(text);
    if (words.empty()) {
        parsed.error = "empty message";
        return parsed;
    }
    std::string_view command = words[0];
    bool ok = false;
    const char* usage = "";
    if (command == "hello") {
        m.kind = ClientMessage::Kind::Hello;
        usage = "hello [gauge NAME [WxH]]";
        // The size tests guard the indexing: words[1] is read only when there is more than one
        // word, words[3] only when there are four. Without WxH the width and height stay 0.
        ok = words.size() == 1 || (words[1] == "gauge" && (words.size() == 3 || words.size() == 4) &&
                                   plain_name(words[2]) && (words.size() == 3 || size(words[3], m)));
        if (ok && words.size() > 2) m.gauge = std::string(words[2]);
    } else if (command == "down" || command == "hover") {
        m.kind = command == "down" ? ClientMessage::Kind::Down : ClientMessage::Kind::Hover;
        usage = command == "down" ? "down X Y" : "hover X Y";
        ok = point(words, m);
    } else if (command == "touch") {
        // Shares its kind with down; the reach tells them apart, at least 1 here and 0 there.
        // "touch 10 20 40" gives Down with x 10, y 20, reach 40.
        m.kind = ClientMessage::Kind::Down;
        usage = "touch X Y REACH (1 to 512)";
        long long reach = 0;
        // point() insists on three words, so it is handed the command and coordinates without the
        // reach.
        ok = words.size() == 4 && point({words[0], words[1], words[2]}, m) &&
             integer(words[3], 1, kMaxTouchReach, reach);
        m.reach = static_cast<int>(reach);
    } else if (command == "up" || command == "step" || command == "save" || command == "fly") {
        // Commands of one word.
        static const std::pair<const char*, ClientMessage::Kind> kinds[] = {
            {"up", ClientMessage::Kind::Up},
            {"step", ClientMessage::Kind::Step},
            {"save", ClientMessage::Kind::Save},
            {"fly", ClientMessage::Kind::Fly},
        };
        for (const auto& [name, kind] : kinds)
            if (command == name) {
                m.kind = kind;
                usage = name;
            }
        ok = words.size() == 1;
    } else if (command == "hold" || command == "release") {
        bool hold = command == "hold";
        m.kind = hold ? ClientMessage::Kind::Hold : ClientMessage::Kind::Release;
        usage = hold ? "hold TOKEN VALUE" : "release TOKEN";
        long long token = 0;
        // The word count depends on the command, and the value is read only for hold, as release
        // has no words[2]. The token's upper bound is the largest 32-bit signed integer, so the
        // cast below loses nothing.
        ok = words.size() == (hold ? 3u : 2u) && integer(words[1], 1, 0x7FFFFFFF, token) &&
             (!hold || real(words[2], m.value));
        m.token = static_cast<SINT32>(token);
    } else if (command == "night" || command == "pause") {
        m.kind = command == "night" ? ClientMessage::Kind::Night : ClientMessage::Kind::Pause;
        usage = command == "night" ? "night 0|1" : "pause 0|1";
        ok = switch_word(words, m);
    } else if (command == "rate") {
        m.kind = ClientMessage::Kind::Rate;
        usage = "rate UPDATES_PER_SECOND (1 to 60)";
        // Read as a real number, so fractions such as 2.5 are accepted within the bounds.
        ok = words.size() == 2 && real(words[1], m.value) && m.value >= kMinRate && m.value <= kMaxRate;
    } else if (command == "window") {
        m.kind = ClientMessage::Kind::Window;
        usage = "window INDEX 0|1";
        long long index = 0;
        // The index is taken out of the list so that switch_word sees the two-word form it
        // expects: "window 3 1" is passed on as "window 1".
        ok = words.size() == 3 && integer(words[1], 0, kMaxWindowIndex - 1, index) &&
             switch_word({words[0], words[2]}, m);
        m.window = static_cast<int>(index);
    } else {
        parsed.error =
            "unknown command (known: hello, down, touch, up, hover, hold, release, night, pause, step, rate, save, "
            "fly, window)";
        return parsed;
    }
    if (!ok) parsed.error = std::string("expected: ") + usage;
    return parsed;
}

}  // namespace panel_host
