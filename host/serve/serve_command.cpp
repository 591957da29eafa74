// The serve command line: where the panel, its modules and its sounds are,
// and where the server listens.
#include "serve/serve_command.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "serve/web_server.h"

#ifndef GAUGE_DEFAULT_DIST_DIR
// A relative path, so it is looked up from the folder the program is started in, unless the build
// defines another.
#define GAUGE_DEFAULT_DIST_DIR "build/dist"
#endif
#ifndef GAUGE_DEFAULT_MODULE_DIR
#define GAUGE_DEFAULT_MODULE_DIR "build/native/modules"
#endif

namespace panel_host {

namespace {

const char* const kUsage =
    "usage: gauge-host serve [--panel FILE|DIR] [--modules DIR] [--sounds DIR] [--port N] [--listen ADDR]\n"
    "                        [--screen WxH] [--rate UPDATES_PER_SECOND] [--record FILE] [--watch]\n"
    "                        [--feed udp:PORT|tcp:PORT|ADDRESS|replay:FILE --map FILE [--send ADDRESS]]\n";

// The 2 is the command's exit status, so a caller can report the problem and leave in one return
// statement.
int usage(std::ostream& out, const std::string& why) {
    out << "gauge-host serve: " << why << "\n" << kUsage;
    return 2;
}

// The whole text has to be one number from low to high, both included. strtol stops at the first
// character it cannot use, so "80a" leaves end at the "a" and fails. A number too big for a long
// is clamped and then falls outside the ranges used below. Empty text needs its own test, since
// end is then already at the terminator. out is written even when the answer is false.
bool whole(const std::string& text, long low, long high, long& out) {
    char* end = nullptr;
    out = std::strtol(text.c_str(), &end, 10);
    return !text.empty() && *end == '\0' && out >= low && out <= high;
}

// The error_code form makes a missing or unreadable path simply false; the other form would throw.
bool is_folder(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

}  // namespace

int serve_command(const std::vector<std::string>& args, std::ostream& out) {
    std::string dist = GAUGE_DEFAULT_DIST_DIR;
    std::string panel, modules, sounds;
    bool watch = false;
    int screen_width = 0, screen_height = 0;
    std::string feed, map, send;
    ServerOptions server;
    // Options are taken in order: a repeated one keeps its last value, and the first bad one ends
    // the command before anything is loaded.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            out << kUsage;
            return 0;
        }
        if (arg == "--watch") {
            watch = true;
            continue;
        }
        bool valued = arg == "--panel" || arg == "--modules" || arg == "--sounds" || arg == "--port" ||
                      arg == "--listen" || arg == "--rate" || arg == "--record" || arg == "--screen" ||
                      arg == "--feed" || arg == "--map" || arg == "--send";
        if (!valued) return usage(out, "unknown option " + arg);
        // This has to come before args[++i], which would read past the end when the option is the
        // last word.
        if (i + 1 >= args.size()) return usage(out, arg + " needs a value");
        const std::string& value = args[++i];
        long number = 0;
        if (arg == "--panel") panel = value;
        if (arg == "--modules") modules = value;
        if (arg == "--sounds") sounds = value;
        if (arg == "--listen") {
            if (!listen_address(value)) return usage(out, "--listen " + value + ": not an IP address");
            server.address = value;
        }
        if (arg == "--record") server.record_file = value;
        if (arg == "--feed") feed = value;
        if (arg == "--map") map = value;
        if (arg == "--send") send = value;
        if (arg == "--screen") {
            char x = 0, rest = 0;
            // Exactly three conversions mean a width, a separator and a height with nothing after
            // them: "800x600" gives 3, "800x" gives 2 and "800x600p" gives 4.
            if (std::sscanf(value.c_str(), "%d%c%d%c", &screen_width, &x, &screen_height, &rest) != 3 || x != 'x' ||
                screen_width < 1 || screen_height < 1 || screen_width > kMaxImageSide || screen_height > kMaxImageSide)
                return usage(out, "--screen " + value + ": expected WIDTHxHEIGHT, each 1 to " +
                                      std::to_string(kMaxImageSide) + " pixels");
        }
        if (arg == "--port") {
            if (!whole(value, 0, 65535, number)) return usage(out, "--port " + value + ": expected 0 to 65535");
            server.port = static_cast<int>(number);
        }
        if (arg == "--rate") {
            if (!whole(value, 1, 60, number))
                return usage(out, "--rate " + value + ": expected 1 to 60 updates a second");
            server.updates_per_second = static_cast<double>(number);
        }
    }
    // A folder is an installable tree: its panel file, its sounds, and on
    // win32 its modules.
    LiveSetup setup;
    // The clock starts at the local time of day.
    std::time_t now = std::time(nullptr);
    // localtime may return null, and the setup's own start time then stays. 13:05:09 becomes 46800
    // + 300 + 9 = 47109 seconds.
    if (const std::tm* local = std::localtime(&now))
        setup.clock_start_s = local->tm_hour * 3600 + local->tm_min * 60 + local->tm_sec;
    if (panel.empty() || is_folder(panel)) {
        // The sound folder, and on win32 the module folder, are derived from dist below. A panel
        // given as a folder therefore brings its own, while one given as a file leaves them at the
        // default tree.
        if (!panel.empty()) dist = panel;
        setup.panel_file = dist + "/panel/panel.cfg";
    } else {
        setup.panel_file = panel;
    }
#if defined(_WIN32)
    const std::string default_modules = dist + "/Gauges";
#else
    const std::string default_modules = GAUGE_DEFAULT_MODULE_DIR;
#endif
    setup.module_dir = modules.empty() ? default_modules : modules;
    setup.sound_dir = sounds.empty() ? dist + "/SOUND" : sounds;
    // Tested after the defaults are filled in, so a missing default folder is reported under the
    // option that would replace it.
    if (!is_folder(setup.module_dir)) return usage(out, "--modules " + setup.module_dir + ": no such folder");
    if (!is_folder(setup.sound_dir)) return usage(out, "--sounds " + setup.sound_dir + ": no such folder");
    std::string error;
    setup.watch = watch;
    // True when exactly one of the two is given, and the message names the one that is missing its
    // partner.
    if (feed.empty() != map.empty()) return usage(out, feed.empty() ? "--map goes with --feed" : "--feed needs --map");
    if (!send.empty() && feed.empty()) return usage(out, "--send goes with --feed");
    if (!feed.empty()) {
        FeedSetup fed;
        if (!read_feed_setup(feed, map, send, fed, error)) {
            out << "gauge-host serve: --feed: " << error << "\n";
            return 2;
        }
        setup.feed = std::move(fed);
    }
    // The width is still 0 when --screen was not given, and the setup then keeps its own size.
    if (screen_width > 0) {
        setup.screen_width = screen_width;
        setup.screen_height = screen_height;
    }
    std::unique_ptr<LivePanel> live = LivePanel::open(setup, error);
    if (!live) {
        out << error << "\n";
        return 2;
    }
    // The panel file's gauges that did not load; the panel runs without them.
    for (const auto& line : live->backlog())
        if (line.rfind("not loaded: ", 0) == 0) out << line << "\n";
    // The panel stays owned here while the server works on a reference to it, so it outlives the
    // server.
    return run_server(*live, server, out);
}

}  // namespace panel_host
