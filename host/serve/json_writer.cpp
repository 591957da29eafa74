// The JSON writer: strings escaped byte by byte, UTF-8 read strictly (no
// overlong forms, no surrogates, nothing past U+10FFFF).
#include "serve/json_writer.h"

#include <cmath>
#include <cstdio>

namespace panel_host {

namespace {

// Builds JSON text piece by piece, with commas and closing brackets worked out by the writer. Each
// value or key passes through before_value, which decides on the comma from two flags, while a
// stack of closing brackets lets one end() close either an object or an array. Strings go through
// json_string, whose output is ASCII whatever bytes come in. The writer does not check the
// structure: the caller must give a key before each value in an object and call end() once for
// each begin.
bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the valid UTF-8 sequence at `at` and its code point; 0 when
// the byte there begins none.
std::size_t utf8_sequence(std::string_view text, std::size_t at, char32_t& code) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;   // not overlong
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
        if (lead == 0xF0) low = 0x90;   // not overlong
        if (lead == 0xF4) high = 0x8F;  // at most U+10FFFF
    } else {
        return 0;
    }
    // The length is tested first so that a sequence cut off by the end of the text is never read
    // past it.
    if (at + length > text.size() || byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if (!continuation(byte(i))) return 0;
        // Each further byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC. When 0 is
        // returned `code` may hold a partial value and must not be used.
        code = (code << 6) | (byte(i) & 0x3F);
    }
    return length;
}

void escaped(std::string& out, unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "\\u%04x", value);
    out += text;
}

}  // namespace

std::string json_string(std::string_view text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u == 0x7F) {
            escaped(out, u);
        } else if (u < 0x80) {
            out += c;
        } else {
            char32_t code = 0;
            std::size_t length = utf8_sequence(text, i, code);
            if (length == 0) {
                escaped(out, u);
            } else if (code < 0x10000) {
                escaped(out, static_cast<unsigned>(code));
                i += length;
                continue;
            } else {
                // JSON escapes hold 16 bits, so the code point is split into a surrogate pair:
                // U+1F600 less 0x10000 is 0xF600, whose upper bits 0x3D give d83d and lower bits
                // 0x200 give de00.
                code -= 0x10000;
                escaped(out, 0xD800 + static_cast<unsigned>(code >> 10));
                escaped(out, 0xDC00 + static_cast<unsigned>(code & 0x3FF));
                i += length;
                continue;
            }
        }
        ++i;
    }
    return out + "\"";
}

std::string json_number(double value) {
    // JSON has no form for NaN or infinity; null keeps the value's place so that the text still
    // parses.
    if (!std::isfinite(value)) return "null";
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

void JsonWriter::before_value() {
    // The comma was settled when the key was written, so the value right after it takes none.
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (!first_) out_ += ',';
    first_ = false;
}

void JsonWriter::open(char bracket, char closing) {
    before_value();
    out_ += bracket;
    closings_.push_back(closing);
    first_ = true;
}

JsonWriter& JsonWriter::begin_object() {
    open('{', '}');
    return *this;
}

JsonWriter& JsonWriter::begin_array() {
    open('[', ']');
    return *this;
}

JsonWriter& JsonWriter::end() {
    if (closings_.empty()) return *this;
    out_ += closings_.back();
    closings_.pop_back();
    // The container just closed is itself an item of the one around it, so the next item needs a
    // comma. Without this, an empty array followed by 1 inside another array would come out as
    // [[]1].
    first_ = false;
    return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
    before_value();
    out_ += json_string(name);
    out_ += ':';
    after_key_ = true;
    return *this;
}

JsonWriter& JsonWriter::string(std::string_view text) {
    before_value();
    out_ += json_string(text);
    return *this;
}

JsonWriter& JsonWriter::number(double value) {
    before_value();
    out_ += json_number(value);
    return *this;
}

JsonWriter& JsonWriter::integer(long long value) {
    before_value();
    out_ += std::to_string(value);
    return *this;
}

JsonWriter& JsonWriter::boolean(bool value) {
    before_value();
    out_ += value ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::null() {
    before_value();
    out_ += "null";
    return *this;
}

JsonWriter& JsonWriter::strings(const std::vector<std::string>& texts) {
    begin_array();
    for (const auto& text : texts) string(text);
    return end();
}

}  // namespace panel_host
