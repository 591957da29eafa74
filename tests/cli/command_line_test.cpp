// Numbers and sizes read by one rule: a size or a number is taken by every
// program and the page alike or refused by all of them.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/numbers.h"

namespace {

TEST(Numbers, WholeNumbersHaveOneForm) {
    // Within 0 to 65535.
    const std::vector<std::pair<std::string, long long>> taken = {{"0", 0}, {"65535", 65535}, {"007", 7}};
    for (const auto& [text, value] : taken) EXPECT_EQ(panel_host::whole_number(text, 0, 65535), value) << text;
    const std::vector<std::string> refused = {"65536", "-1",  "+1", " 1", "1 ",  "0x10",
                                              "1e3",   "1.0", "",   "-",  "12a", "99999999999999999999"};
    for (const auto& text : refused) EXPECT_FALSE(panel_host::whole_number(text, 0, 65535)) << "'" << text << "'";
    EXPECT_EQ(panel_host::whole_number("-5", -5, 5), -5);
    EXPECT_FALSE(panel_host::whole_number("-6", -5, 5));
}

TEST(Numbers, SizesAreWidthxHeightWithALowerCaseX) {
    // At most 4096 a side.
    struct Taken {
        std::string text;
        int width, height;
    };
    const std::vector<Taken> taken = {
        {"1024x768", 1024, 768}, {"1x1", 1, 1}, {"4096x4096", 4096, 4096}, {"0640x0480", 640, 480}};
    for (const auto& size : taken) {
        auto read = panel_host::pixel_size(size.text, 4096);
        ASSERT_TRUE(read) << size.text;
        EXPECT_EQ(read->width, size.width) << size.text;
        EXPECT_EQ(read->height, size.height) << size.text;
    }
    const std::vector<std::string> refused = {"1024X768", "4097x1", "1x4097", "0x5",  "5x0",  "x5",
                                              "5x",       "5x5x5",  " 5x5",   "5x5 ", "5 x5", "+5x5",
                                              "5x+5",     "-5x5",   "",       "x",    "5",    "5*5"};
    for (const auto& text : refused) EXPECT_FALSE(panel_host::pixel_size(text, 4096)) << "'" << text << "'";
}

}  // namespace
