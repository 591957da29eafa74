// Whole numbers and sizes in pixels, as command lines and pages write them
// (numbers.h).
#include "common/numbers.h"

#include <charconv>
#include <cstdlib>
#include <string>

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

std::optional<double> decimal_number(std::string_view text, double low, double high) {
    // Digits, then a point and digits again: checked here, so that strtod
    // (from_chars for doubles is not in every standard library this tree
    // builds with) meets only that form.
    auto point = text.find('.');
    std::string_view whole = text.substr(0, point);
    std::string_view part = point == std::string_view::npos ? std::string_view("0") : text.substr(point + 1);
    auto digits = [](std::string_view s) {
        return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
    };
    if (text.size() > 32 || !digits(whole) || !digits(part)) return std::nullopt;
    std::string copy(text);
    double value = std::strtod(copy.c_str(), nullptr);
    if (!(value >= low && value <= high)) return std::nullopt;
    return value;
}

}  // namespace panel_host
