// Numbers as pages write them: a decimal width in millimetres (?mm=), read
// in one form only, within its range.
#include <gtest/gtest.h>

#include <optional>

#include "common/numbers.h"

namespace {

TEST(DecimalNumber, TakesDigitsWithOnePointWithinItsRange) {
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    const Case cases[] = {
        {"82", 82.0},
        {"82.5", 82.5},
        {"1", 1.0},
        {"1000", 1000.0},
        {"0001.50", 1.5},
        {"0.99", std::nullopt},     // below the range
        {"1000.01", std::nullopt},  // above it
        {"0", std::nullopt},
        {"", std::nullopt},
        {".5", std::nullopt},  // a point needs digits on both sides
        {"5.", std::nullopt},
        {"1.2.3", std::nullopt},
        {"-5", std::nullopt},
        {"+5", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"8e1", std::nullopt},   // no exponent
        {"0x10", std::nullopt},  // no hexadecimal
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"82mm", std::nullopt},
        {"000000000000000000000000000000082", std::nullopt},  // past 32 characters
    };
    for (const Case& c : cases) {
        auto read = panel_host::decimal_number(c.text, 1.0, 1000.0);
        EXPECT_EQ(read.has_value(), c.value.has_value()) << '"' << c.text << '"';
        if (read && c.value) {
            EXPECT_DOUBLE_EQ(*read, *c.value) << '"' << c.text << '"';
        }
    }
}

}  // namespace
