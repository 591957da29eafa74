// The JSON the server writes its pages: strings escaped so that no byte
// from outside breaks the text, numbers JSON can carry, and the commas and
// brackets of nested objects and arrays.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "serve/json_writer.h"

namespace {

using namespace panel_host;

TEST(JsonString, EscapesWhatWouldBreakTheTextAndReadsUtf8Strictly) {
    struct Case {
        std::string text;
        const char* json;
    };
    const Case cases[] = {
        {"plain text 0-9 ~", R"("plain text 0-9 ~")"},
        {"say \"hi\"", R"("say \"hi\"")"},
        {"C:\\SOUND\\a.wav", R"("C:\\SOUND\\a.wav")"},
        {"a\nb\tc\r", R"("a\u000ab\u0009c\u000d")"},
        {std::string("nul\0end", 7), R"("nul\u0000end")"},
        {"\x1f\x7f", R"("\u001f\u007f")"},
        // Valid UTF-8: each character as its code point.
        {"\xC3\xA9t\xC3\xA9", R"("\u00e9t\u00e9")"},
        {"90 \xC2\xB0", R"("90 \u00b0")"},
        {"\xE2\x82\xAC", R"("\u20ac")"},
        {"\xF0\x9F\x98\x80", R"("\ud83d\ude00")"},
        {"\xF4\x8F\xBF\xBF", R"("\udbff\udfff")"},
        // Not UTF-8: each byte on its own, read as Latin-1.
        {"caf\xE9!", R"("caf\u00e9!")"},
        {"\x80", R"("\u0080")"},
        {"\xE2\x82", R"("\u00e2\u0082")"},                      // cut short at the end
        {"\xE2\x82x", R"("\u00e2\u0082x")"},                    // cut short by another character
        {"\xC0\xAF", R"("\u00c0\u00af")"},                      // an overlong '/'
        {"\xE0\x80\xAF", R"("\u00e0\u0080\u00af")"},            // overlong in three
        {"\xED\xA0\x80", R"("\u00ed\u00a0\u0080")"},            // a surrogate
        {"\xF4\x90\x80\x80", R"("\u00f4\u0090\u0080\u0080")"},  // past U+10FFFF
        {"\xFF\xFE", R"("\u00ff\u00fe")"},
    };
    for (const auto& c : cases) EXPECT_EQ(json_string(c.text), c.json) << testing::PrintToString(c.text);
}

TEST(JsonString, NoByteCanEndTheStringOrLeaveAscii) {
    // Every byte, alone and between others: the text is one string of
    // printable ASCII whose only unescaped quotes are its own two.
    for (int b = 0; b < 256; ++b) {
        std::string text = std::string("a") + static_cast<char>(b) + "z";
        std::string json = json_string(text);
        ASSERT_GE(json.size(), 2u);
        EXPECT_EQ(json.front(), '"');
        EXPECT_EQ(json.back(), '"');
        bool escape = false;
        for (std::size_t i = 1; i + 1 < json.size(); ++i) {
            const auto c = static_cast<unsigned char>(json[i]);
            EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "byte " << b << " gave " << json;
            if (!escape) {
                EXPECT_NE(c, '"') << "byte " << b << " gave " << json;
            }
            escape = !escape && c == '\\';
        }
        EXPECT_FALSE(escape) << "byte " << b << " gave " << json;
    }
}

TEST(JsonNumber, TenDigitsAndNullForWhatJsonCannotCarry) {
    struct Case {
        double value;
        const char* json;
    };
    const Case cases[] = {
        {0.0, "0"},
        {270.0, "270"},
        {-2.5, "-2.5"},
        {0.05, "0.05"},
        {1.0 / 3.0, "0.3333333333"},
        {1e21, "1e+21"},
        {std::numeric_limits<double>::quiet_NaN(), "null"},
        {std::numeric_limits<double>::infinity(), "null"},
        {-std::numeric_limits<double>::infinity(), "null"},
    };
    for (const auto& c : cases) EXPECT_EQ(json_number(c.value), c.json) << c.value;
}

TEST(JsonWriter, PutsTheCommasBetweenMembersOfNestedObjectsAndArrays) {
    JsonWriter json;
    json.begin_object();
    json.key("t").string("x");
    json.key("list").begin_array().integer(1).string("two").begin_object().end().begin_array().end().null().end();
    json.key("inner").begin_object().key("a").boolean(true).key("b").boolean(false).end();
    json.key("none").begin_array().end();
    json.key("lines").strings({"a\"b", ""});
    json.key("big").integer(-9007199254740993LL);
    json.key("nan").number(std::nan(""));
    json.key("we\"ird").number(1.5);
    json.end();
    EXPECT_EQ(json.text(), R"({"t":"x","list":[1,"two",{},[],null],"inner":{"a":true,"b":false},"none":[],)"
                           R"("lines":["a\"b",""],"big":-9007199254740993,"nan":null,"we\"ird":1.5})");
}

}  // namespace
