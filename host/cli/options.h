// The one reader of every program's command line. A program names its
// options, each a switch or an option with a value, and what becomes of
// each value; the reader holds every program to the same rules:
//
//   - an option it does not name is refused: "unknown option --x";
//   - an option's value is the next argument, never an empty one:
//     "--x needs a value", "--x needs a value, not an empty one";
//   - an option with one value is given once: "--x is given twice";
//   - a value that is not what the option takes is refused naming both:
//     "--port '70000': expected a whole number from 0 to 65535";
//   - an argument that is no option is a file, never an empty one, and only
//     where the program takes such arguments;
//   - --help (or -h) prints the usage on standard output, status 0;
//   - --version prints "PROGRAM VERSION" on standard output, status 0.
//
// Whatever it refuses is one line, "PROGRAM: why", then the usage, on
// standard error, exit status 2.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "common/numbers.h"

namespace panel_host {

// Why a command line cannot be used. Thrown by a value's reader with what is
// wrong with the value (the reader adds the option and the value).
struct UsageError {
    std::string why;
};

// Each throws UsageError for a text that is not a value of its kind: a whole
// number from `low` to `high`; a size WIDTHxHEIGHT, each side 1 to the
// renderer's largest (kMaxImageSide).
long long read_whole_number(const std::string& text, long long low, long long high);
PixelSize read_pixel_size(const std::string& text);

class CommandLine {
  public:
    using Take = std::function<void(const std::string&)>;

    // `program` as its messages name it ("gauge-host serve"); `usage` its
    // usage lines, each ending in a line break.
    CommandLine(std::string program, std::string usage);

    // --name: a switch, on when given.
    void flag(const std::string& name, bool& on);
    // --name VALUE, once.
    void text(const std::string& name, std::string& read);
    // --name N, once: a whole number from `low` to `high`.
    void number(const std::string& name, int low, int high, int& read);
    // --name WxH, once: a size in pixels.
    void size(const std::string& name, std::optional<PixelSize>& read);
    // --name VALUE, once: `take` reads the value and may refuse it by
    // throwing UsageError.
    void value(const std::string& name, Take take);
    // --name VALUE, as often as given: each value to `take`, in order.
    void each(const std::string& name, Take take);
    // What becomes of each argument that is no option (a file), in order.
    // Without it, such an argument is refused.
    void arguments(Take take);

    // Reads `args` (without the program's name). Nothing when the program is
    // to go on; else the status it ends with: 0 after --help (the usage on
    // `out`) or --version, 2 after a refusal (on `err`).
    std::optional<int> read(std::span<const std::string> args, std::ostream& out, std::ostream& err);

    // A command line read, but unusable as a whole (options that go only
    // together, a folder that is not there): "PROGRAM: why" and the usage on
    // `err`; returns 2.
    int refuse(std::ostream& err, const std::string& why) const;

    // A value that cannot be used once its files are looked at (a feed's
    // map that cannot be read): the one line "PROGRAM: why" on `err`, without
    // the usage; returns 2.
    int fail(std::ostream& err, const std::string& why) const;

  private:
    struct Option {
        std::string name;
        bool takes_value = false;
        bool repeated = false;
        Take take;
        bool given = false;
    };

    Option* find(const std::string& name);
    // False when --help or --version was asked for.
    bool read_all(std::span<const std::string> args);

    std::string program_;
    std::string usage_;
    std::vector<Option> options_;
    Take arguments_;
    bool version_asked_ = false;
};

}  // namespace panel_host
