// Whole numbers and sizes in pixels, as command lines and pages write them
// (numbers.h).
#include "common/numbers.h"

#include <charconv>

namespace panel_host {

std::optional<long long> whole_number(std::string_view text, long long low, long long high) {
    // from_chars takes a minus but no plus and no blanks; a lone minus or
    // trailing text is no number, and a number past long long is out of
    // range like any other.
    long long value = 0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
    if (value < low || value > high) return std::nullopt;
    return value;
}

std::optional<PixelSize> pixel_size(std::string_view text, int most) {
    auto cross = text.find('x');
    if (cross == std::string_view::npos) return std::nullopt;
    auto width = whole_number(text.substr(0, cross), 1, most);
    auto height = whole_number(text.substr(cross + 1), 1, most);
    if (!width || !height) return std::nullopt;
    return PixelSize{static_cast<int>(*width), static_cast<int>(*height)};
}

}  // namespace panel_host
