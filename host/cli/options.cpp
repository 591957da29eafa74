// The one command-line reader (options.h).
#include "cli/options.h"

#include "common/printable.h"
#include "render/image.h"

#ifndef GAUGE_VERSION
// Matches arguments against a table of declared options and passes each value to the callback
// stored with its option. A program declares its options first, then calls read, which runs
// read_all and turns its outcome into printed text and an exit status. Refusals travel as
// UsageError from the value readers or the loop itself and end in read. The version falls back to
// this text when the build defines none.
#define GAUGE_VERSION "unknown"
#endif

namespace panel_host {

long long read_whole_number(const std::string& text, long long low, long long high) {
    auto number = whole_number(text, low, high);
    if (!number)
        throw UsageError{"expected a whole number from " + std::to_string(low) + " to " + std::to_string(high)};
    return *number;
}

PixelSize read_pixel_size(const std::string& text) {
    auto size = pixel_size(text, kMaxImageSide);
    if (!size)
        throw UsageError{"expected WIDTHxHEIGHT in pixels, such as 1024x768, each 1 to " +
                         std::to_string(kMaxImageSide)};
    return *size;
}

CommandLine::CommandLine(std::string program, std::string usage)
    : program_(std::move(program)), usage_(std::move(usage)) {}

void CommandLine::flag(const std::string& name, bool& on) {
    // The callback keeps a reference, so the bound variable must outlive read. Marked repeated:
    // giving a switch twice just sets it again.
    options_.push_back({name, false, true, [&on](const std::string&) { on = true; }});
}

void CommandLine::text(const std::string& name, std::string& read) {
    value(name, [&read](const std::string& text) { read = text; });
}

// Both bounds are ints, so a number that passes the range check fits the cast.
void CommandLine::number(const std::string& name, int low, int high, int& read) {
    value(name,
          [&read, low, high](const std::string& text) { read = static_cast<int>(read_whole_number(text, low, high)); });
}

void CommandLine::size(const std::string& name, std::optional<PixelSize>& read) {
    value(name, [&read](const std::string& text) { read = read_pixel_size(text); });
}

void CommandLine::value(const std::string& name, Take take) {
    options_.push_back({name, true, false, std::move(take)});
}

void CommandLine::each(const std::string& name, Take take) { options_.push_back({name, true, true, std::move(take)}); }

void CommandLine::arguments(Take take) { arguments_ = std::move(take); }

// The pointer leads into options_, so declaring another option may invalidate it.
CommandLine::Option* CommandLine::find(const std::string& name) {
    for (auto& option : options_)
        if (option.name == name) return &option;
    return nullptr;
}

bool CommandLine::read_all(std::span<const std::string> args) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Arguments are judged in order: "--help --x" prints the usage, while an unknown "--x"
        // before --help is refused first.
        if (arg == "--help" || arg == "-h") return false;
        if (arg == "--version") {
            version_asked_ = true;
            return false;
        }
        // Testing for empty first keeps arg[0] off an empty string. A lone "-" counts as an option
        // and is looked up by that name.
        if (arg.empty() || arg[0] != '-') {
            if (!arguments_) throw UsageError{"unexpected argument '" + arg + "'"};
            if (arg.empty()) throw UsageError{"an empty argument where a file was expected"};
            arguments_(arg);
            continue;
        }
        Option* option = find(arg);
        if (option == nullptr) throw UsageError{"unknown option " + arg};
        if (option->given && !option->repeated) throw UsageError{arg + " is given twice"};
        option->given = true;
        if (!option->takes_value) {
            option->take("");
            continue;
        }
        if (i + 1 >= args.size()) throw UsageError{arg + " needs a value"};
        // The next argument is taken whatever it looks like, so "--sim --undo" reads "--undo" as
        // the folder; stepping i keeps it from being read again.
        const std::string& value = args[++i];
        if (value.empty()) throw UsageError{arg + " needs a value, not an empty one"};
        try {
            option->take(value);
        } catch (const UsageError& bad) {
            throw UsageError{arg + " '" + value + "': " + bad.why};
        }
    }
    return true;
}

std::optional<int> CommandLine::read(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    try {
        if (read_all(args)) return std::nullopt;
    } catch (const UsageError& bad) {
        // Callbacks run while the arguments are read, so values taken before the refused one stay
        // set.
        return refuse(err, bad.why);
    }
    if (version_asked_)
        out << program_ << " " << GAUGE_VERSION << "\n";
    else
        out << usage_;
    return 0;
}

int CommandLine::refuse(std::ostream& err, const std::string& why) const {
    err << program_ << ": " << printable_message(why) << "\n" << usage_;
    return 2;
}

int CommandLine::fail(std::ostream& err, const std::string& why) const {
    err << program_ << ": " << printable_message(why) << "\n";
    return 2;
}

}  // namespace panel_host
