// The state of one scenario run (run_state.h): the panel made when first
// needed, the run's record after every line and update, its frames and
// picture files.
#include "scenario/run_state.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "common/printable.h"
#include "common/text_file.h"
#include "render/panel_picture.h"
#include "render/panel_pictures.h"
#include "render/png_file.h"
#include "scenario/files.h"
#include "scenario/tokens.h"

namespace panel_host {

namespace {

// The unplaced gauges of a frame stand in rows at most this wide.
constexpr int kRowWidth = 2048;

}  // namespace

RunState::RunState(const std::string& folder, const ScenarioOptions& options, std::ostream& out)
    : scenario_folder(folder), options(options), out(out) {}

PanelHost& RunState::panel() {
    if (!host) host = std::make_unique<PanelHost>(host_options);
    return *host;
}

ElementView RunState::element(const std::string& alias, int index) {
    auto view = panel().element(gauge(alias), index);
    if (!view)
        stop_with(alias + " has no element " + std::to_string(index) + " (it has " +
                  std::to_string(panel().element_count(gauge(alias))) + " elements, 0 to " +
                  std::to_string(panel().element_count(gauge(alias)) - 1) + ")");
    return *view;
}

std::string RunState::gauge_label(int gauge) {
    return gauge >= 0 && host ? host->module_name(gauge) : std::string("(host)");
}

void RunState::check(bool ok, const std::string& what) {
    ++result.assertions;
    if (ok) return;
    ++result.failures;
    out << printable_message(where + ": " + what) << "\n";
}

// A bare name from the module folder, with the target's suffix unless it
// has one; a name with a folder in it from the scenario's folder.
std::string RunState::module_path(const std::string& module) const {
    auto slash = module.find_last_of("/\\");
    std::string base = slash == std::string::npos ? module : module.substr(slash + 1);
    std::string file = base.find('.') == std::string::npos ? module + module_suffix() : module;
    if (slash != std::string::npos) return join_path(scenario_folder, file);
    return module_dir() + "/" + file;
}

// --modules, else a `modules` line, else the scenario's own folder.
std::string RunState::module_dir() const {
    return !options.module_dir.empty() ? options.module_dir
           : !modules_line_dir.empty() ? modules_line_dir
                                       : scenario_folder;
}

// Into the --output folder, made when first needed. Folders inside it are
// not made: a path naming one that is not there is an error of the scenario.
std::string RunState::output_path(const std::string& file) const {
    if (is_absolute(file) || options.output_dir.empty()) return file;
    std::error_code error;
    std::filesystem::create_directories(options.output_dir, error);
    return options.output_dir + "/" + file;
}

std::vector<std::string> RunState::new_sound_lines() const {
    auto lines = read_lines(sound_log);
    if (sound_seen >= lines.size()) return {};
    return std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(sound_seen), lines.end());
}

// Logs the event, then hands it to the model and the observers.
void RunState::take_key_events() {
    panel().set_key_handler([this](const KeyEvent& event) {
        ++events_by_gauge[event.gauge];
        if (event_log)
            event_log->write("update " + std::to_string(update_number) + ": " + gauge_label(event.gauge) + " key " +
                             std::to_string(event.event) + ":" + std::to_string(event.value) + "\n");
        if (aircraft) aircraft->key_event(event);
        if (feed) feed->key_event(event, gauge_label(event.gauge), feed_seconds());
        for (const auto& observer : observers) observer->key_event(event);
    });
}

// The new sound calls into the log; the observers are told.
void RunState::record() {
    if (event_log) {
        auto lines = read_lines(sound_log);
        for (std::size_t i = log_sound_seen; i < lines.size(); ++i) {
            event_log->write("update " + std::to_string(update_number) + ": sound " + lines[i] + "\n");
            ++sound_calls;
        }
        log_sound_seen = std::max(log_sound_seen, lines.size());
    }
    if (feed) {
        auto lines = read_lines(sound_log);
        for (std::size_t i = feed_sound_seen; i < lines.size(); ++i) feed->sound_call(lines[i]);
        feed_sound_seen = std::max(feed_sound_seen, lines.size());
    }
    for (const auto& observer : observers) observer->settled(update_number);
}

// A live source sends in its own time: the updates keep the simulator's
// pace, and after a stall (a slow frame, a debugger) they take it up again
// from now rather than racing to catch up.
void RunState::feed_before_update() {
    if (!feed) return;
    if (feed->live()) {
        using namespace std::chrono;
        auto period = duration_cast<steady_clock::duration>(duration<double>(1.0 / kFeedUpdatesPerSecond));
        auto now = steady_clock::now();
        if (next_update_at < now - seconds(1)) next_update_at = now;
        std::this_thread::sleep_until(next_update_at);
        next_update_at += period;
    }
    feed->before_update(panel(), feed_seconds());
}

void RunState::feed_after_update() {
    if (feed) feed->after_update(feed_seconds());
}

// A bar on a terminal, a line at each quarter otherwise; nothing for short runs.
void RunState::show_progress(int done, int total) {
    if (!progress || total < 30) return;
    static const bool terminal = stdout_is_terminal();
    if (terminal) {
        int filled = done * 30 / total;
        out << "\r  updates " << done << "/" << total << " [" << std::string(static_cast<std::size_t>(filled), '#')
            << std::string(static_cast<std::size_t>(30 - filled), '.') << "]" << (done == total ? "\n" : "")
            << std::flush;
    } else if (done == total || done % std::max(1, total / 4) == 0) {
        out << "  updates " << done << "/" << total << "\n";
    }
}

std::string RunState::finish_log() {
    if (!event_log) return "";
    std::string error = event_log->commit();
    if (!error.empty()) return printable_message(event_log_where + ": " + error);
    outputs.push_back(event_log->path());
    return "";
}

// Placed gauges where `place` put them, the others in rows to the right of
// them, 8 pixels apart, a row at most kRowWidth wide; all loaded ones in
// panel order when none is named. A background past the renderer's limits
// is refused before any sum: a bitmap may say it is 2^31 - 1 wide.
std::vector<Placement> RunState::placements(const std::vector<std::string>& names) {
    std::vector<std::string> aliases = names;
    if (aliases.empty())
        for (int g = 0; g < panel().gauge_count(); ++g)
            for (const auto& [alias, index] : gauges)
                if (index == g && panel().loaded(g)) aliases.push_back(alias);
    if (aliases.empty()) {
        if (!layout.windows.empty())
            stop_with(layout.file + ":" + std::to_string(layout.windows.front().line) +
                      ": no gauge of the panel is loaded, so there is nothing to draw");
        stop_with("there is no gauge to draw");
    }
    auto background = [&](const std::string& alias) {
        int g = gauge(alias);
        int width = panel().background_width(g), height = panel().background_height(g);
        if (width > kMaxImageSide || height > kMaxImageSide)
            stop_with(alias + "'s background is " + std::to_string(width) + "x" + std::to_string(height) +
                      " pixels, past the " + std::to_string(kMaxImageSide) + " a side a gauge is drawn at");
        return std::pair{std::max(width, 0), std::max(height, 0)};
    };
    int left = 0;  // right of the placed gauges
    for (const auto& alias : aliases) {
        auto found = placed.find(alias);
        if (found == placed.end()) continue;
        int width = found->second.width > 0 ? found->second.width : background(alias).first;
        left = std::max(left, found->second.x + width + 8);
    }
    std::vector<Placement> where;
    // In a wider type: many rows of tall gauges may pass what an int holds.
    // A place past the limits is handed on as one step past them, which the
    // renderer refuses.
    long long x = left, y = 0, row_height = 0;
    auto within = [](long long at) { return static_cast<int>(std::min<long long>(at, kMaxImageSide + 1)); };
    for (const auto& alias : aliases) {
        auto found = placed.find(alias);
        if (found != placed.end()) {
            Placement p = found->second;
            p.gauge = gauge(alias);
            where.push_back(p);
            continue;
        }
        auto [width, height] = background(alias);
        if (x > left && x + width > left + kRowWidth) {
            x = left;
            y += row_height + 8;
            row_height = 0;
        }
        where.push_back(Placement{gauge(alias), within(x), within(y), 0, 0});
        x += width + 8;
        row_height = std::max<long long>(row_height, height);
    }
    return where;
}

// With check_frames, also drawn from nothing: the two must be the same pixels.
// A panel file's whole panel is its main window, or after a `screen` line
// the screen with every visible window where the panel file puts it.
Image RunState::frame(const std::vector<std::string>& names, const FrameOptions& frame_options) {
    Frame drawn, full;
    if (names.empty() && !layout.windows.empty()) {
        if (!painter) painter = std::make_unique<WindowPainter>(panel());
        auto draw = [&](bool from_nothing) {
            return screen_width > 0
                       ? draw_panel_screen(*painter, panel(), layout, panel_placed, screen_width, screen_height, -1,
                                           frame_options, from_nothing)
                       : draw_panel_window(*painter, panel(), layout, panel_placed, 0, frame_options, from_nothing);
        };
        drawn = draw(false);
        if (drawn.ok() && options.check_frames) full = draw(true);
    } else {
        if (!renderer) renderer = std::make_unique<Renderer>(panel());
        auto where = placements(names);
        drawn = renderer->draw(where, frame_options);
        if (drawn.ok() && options.check_frames) full = renderer->draw_full(where, frame_options);
    }
    if (!drawn.ok()) stop_with(drawn.error);
    if (options.check_frames) {
        if (!full.ok()) stop_with(full.error);
        long long differing = pixels_differing(drawn.image, full.image);
        check(differing == 0,
              "the frame drawn incrementally differs from a full redraw in " + std::to_string(differing) + " pixels");
    }
    return std::move(drawn.image);
}

// Beside the others in the output folder, and listed in the summary.
void RunState::write_picture(const Image& image, const std::string& file, bool listed) {
    std::string path = output_path(file);
    std::string failure = write_png(image, path);
    if (!failure.empty()) stop_with(failure);
    if (listed) outputs.push_back(path);
}

namespace {

// frame_NNNNN.png
std::string frame_name(int number) {
    char name[32];
    std::snprintf(name, sizeof name, "frame_%05d.png", number);
    return name;
}

// The number of a file named as the run names its frames, or -1.
int frame_number(const std::string& name) {
    if (name.size() != frame_name(0).size() || name.rfind("frame_", 0) != 0 || name.substr(11) != ".png") return -1;
    int number = 0;
    for (char c : name.substr(6, 5)) {
        if (c < '0' || c > '9') return -1;
        number = number * 10 + (c - '0');
    }
    return number;
}

}  // namespace

// `frames FOLDER EVERY`: the whole panel every EVERY updates, numbered;
// each frame replaces the one of its number.
void RunState::write_frame_if_due() {
    if (frames_every <= 0 || update_number % frames_every != 0) return;
    write_picture(frame({}, FrameOptions{}), frames_folder + "/" + frame_name(frames_written), false);
    ++frames_written;
}

// An earlier, longer run's frames past this run's last would join its
// animation: once the run has ended well they go, and nothing else.
void RunState::finish_frames() {
    if (frames_folder.empty()) return;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(output_path(frames_folder), error)) {
        int number = frame_number(entry.path().filename().string());
        if (number >= frames_written && file_status(entry.path().string()).kind == FileKind::regular)
            std::filesystem::remove(entry.path(), error);
    }
}

}  // namespace panel_host
