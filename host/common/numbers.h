// Numbers as a person writes them on a command line or in a page's
// address: whole numbers within a range, and sizes in pixels as WxH. One
// rule for every program and the page, so that a value one of them takes
// is never refused by another.
#pragma once

#include <optional>
#include <string_view>

namespace panel_host {

// A whole number from `low` to `high`, written in decimal digits with at
// most a minus before them: no blanks, no plus, no hexadecimal, nothing
// after the digits. Nothing when the text is not such a number or lies
// outside the range.
std::optional<long long> whole_number(std::string_view text, long long low, long long high);

struct PixelSize {
    int width = 0;
    int height = 0;
};

// "1024x768": a width and a height, each a whole number from 1 to `most`,
// joined by a lower-case x (as the pages and the usage lines write a size).
// Nothing for any other form.
std::optional<PixelSize> pixel_size(std::string_view text, int most);

// "82" or "82.5": a number from `low` to `high` in decimal digits with at
// most one point between them (a page's ?mm=). No sign, no exponent, no
// blanks; nothing for any other form or a value outside the range.
std::optional<double> decimal_number(std::string_view text, double low, double high);

}  // namespace panel_host
