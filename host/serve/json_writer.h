// JSON text written in order, for the messages the server sends its pages:
// objects and arrays opened and closed, the commas between their members
// put in by the writer, every string escaped so that no byte from outside
// (a log line, a path, a feed's line) can break the text or its quoting.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace panel_host {

// A string as a JSON string, quotes included. The output is ASCII: `"` and
// `\` escaped, control bytes and DEL as \u00XX, each valid UTF-8 sequence
// as the \uXXXX of its character (a surrogate pair past U+FFFF), and a byte
// that begins no valid UTF-8 sequence as \u00XX, the byte read as Latin-1.
std::string json_string(std::string_view text);

// A number as JSON writes it: ten significant digits; null when it is not
// finite (JSON has no infinity and no NaN).
std::string json_number(double value);

class JsonWriter {
  public:
    JsonWriter& begin_object();
    JsonWriter& begin_array();
    // Closes the innermost open object or array.
    JsonWriter& end();
    // Inside an object, before each value.
    JsonWriter& key(std::string_view name);

    JsonWriter& string(std::string_view text);
    JsonWriter& number(double value);
    JsonWriter& integer(long long value);
    JsonWriter& boolean(bool value);
    JsonWriter& null();
    // An array of strings.
    JsonWriter& strings(const std::vector<std::string>& texts);

    // The text written; whole once every object and array is closed.
    const std::string& text() const { return out_; }
    std::string take() { return std::move(out_); }

  private:
    void before_value();
    void open(char bracket, char closing);

    std::string out_;
    std::vector<char> closings_;  // of the open objects and arrays, innermost last
    bool first_ = true;           // nothing yet in the innermost
    bool after_key_ = false;
};

}  // namespace panel_host
