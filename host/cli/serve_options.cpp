// The serve command line: where the panel, its modules and its sounds are,
// and where the server listens (serve_options.h).
#include "cli/serve_options.h"

#include <ctime>
#include <filesystem>
#include <optional>

#include "cli/options.h"
#include "common/file_checks.h"
#include "common/output_file.h"
#include "common/printable.h"
#include "feed/feed_link.h"
#include "serve/live_panel.h"
#include "serve/web_server.h"

#ifndef GAUGE_DEFAULT_DIST_DIR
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
    "                        [--feed udp:PORT|tcp:PORT|ADDRESS|replay:FILE --map FILE [--send ADDRESS]]\n"
    "--listen ADDR serves on ADDR (by default the loopback only), paired: the server prints once an address\n"
    "holding a token (natively with its QR code) that pairs a device opening it; a request without it is\n"
    "refused. The token is written nowhere else (not in the event log, the record or the state).\n";

bool is_folder(const std::string& path) { return file_status(path).kind == FileKind::folder; }

// Why the session cannot be recorded at `record` (with its picture, and its
// feed with one), or empty: looked at before the panel runs, so that a
// session is never run to be lost at its end.
std::string unrecordable(const std::string& record, bool feed) {
    std::vector<std::string> files = {record, record_picture_file(record)};
    if (feed) files.push_back(record_feed_file(record));
    for (std::size_t i = 1; i < files.size(); ++i)
        if (std::filesystem::path(files[i]).lexically_normal() == std::filesystem::path(record).lexically_normal())
            return "the record's own " + std::string(i == 1 ? "picture" : "feed") +
                   " would be written over it: name the record FILE.scn";
    for (const auto& file : files) {
        // The folder is written in as the record will be: through a
        // temporary file beside it, removed again.
        OutputFile probe(file);
        std::string why = probe.error();
        if (file == record && why.rfind(record + ": ", 0) == 0) why.erase(0, record.size() + 2);
        if (!why.empty()) return why;
    }
    return {};
}

}  // namespace

int gauge_serve_main(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    std::string dist = GAUGE_DEFAULT_DIST_DIR;
    std::string panel, modules, sounds;
    bool watch = false;
    std::optional<PixelSize> screen;
    std::string feed, map, send;
    int rate = 0;
    ServerOptions server;
    CommandLine line("gauge-host serve", kUsage);
    line.text("--panel", panel);
    line.text("--modules", modules);
    line.text("--sounds", sounds);
    line.number("--port", 0, 65535, server.port);
    line.value("--listen", [&](const std::string& address) {
        if (!listen_address(address)) throw UsageError{"not an IP address"};
        server.address = address;
        server.paired = true;
    });
    line.size("--screen", screen);
    line.number("--rate", 1, 60, rate);
    line.text("--record", server.record_file);
    line.flag("--watch", watch);
    line.text("--feed", feed);
    line.text("--map", map);
    line.text("--send", send);
    if (auto done = line.read(args, out, err)) return *done;
    if (rate > 0) server.updates_per_second = rate;

    // A folder is an installable tree: its panel file, its sounds, and on
    // win32 its modules.
    LiveSetup setup;
    // The clock starts at the local time of day.
    std::time_t now = std::time(nullptr);
    if (const std::tm* local = std::localtime(&now))
        setup.clock_start_s = local->tm_hour * 3600 + local->tm_min * 60 + local->tm_sec;
    if (panel.empty() || is_folder(panel)) {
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
    if (auto why = not_a_folder(setup.module_dir); !why.empty())
        return line.refuse(err, "--modules " + setup.module_dir + ": " + why);
    if (auto why = not_a_folder(setup.sound_dir); !why.empty())
        return line.refuse(err, "--sounds " + setup.sound_dir + ": " + why);
    setup.watch = watch;
    if (feed.empty() != map.empty())
        return line.refuse(err, feed.empty() ? "--map goes with --feed" : "--feed needs --map");
    if (!send.empty() && feed.empty()) return line.refuse(err, "--send goes with --feed");
    if (!server.record_file.empty())
        if (auto why = unrecordable(server.record_file, !feed.empty()); !why.empty())
            return line.fail(err, "--record " + server.record_file + ": " + why);
    if (!feed.empty()) {
        FeedSetupRead fed = read_feed_setup(feed, map, send);
        if (!fed.ok()) return line.fail(err, "--feed: " + fed.error);
        setup.feed = std::move(fed.setup);
    }
    if (screen) {
        setup.screen_width = screen->width;
        setup.screen_height = screen->height;
    }
    LivePanelOpen opened = LivePanel::open(setup);
    if (!opened.ok()) {
        out << printable_message(opened.error) << "\n";
        return 2;
    }
    LivePanel& live = *opened.panel;
    // The panel file's gauges that did not load; the panel runs without them.
    for (const auto& entry : live.backlog())
        if (entry.rfind("not loaded: ", 0) == 0) out << printable_message(entry) << "\n";
    return run_server(live, server, out);
}

}  // namespace panel_host
