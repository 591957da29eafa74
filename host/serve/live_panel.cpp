// The live panel: the panel file's gauges and the aircraft model run update
// by update, the clients' input applied in order, each view's picture drawn
// by the renderer, and the session kept as a scenario.
#include "serve/live_panel.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <utility>

#include "common/scenario_words.h"
#include "render/panel_picture.h"
#include "scenario/panel_pictures.h"
#include "serve/frame_stream.h"
#include "sim/panel_file.h"

namespace panel_host {

namespace {

std::string absolute(const std::string& path) {
    std::error_code error;
    auto full = std::filesystem::absolute(path, error);
    return error ? path : full.generic_string();
}

int scaled(int value, double scale) { return static_cast<int>(std::lround(value * scale)); }

std::string shadow_folder() {
    std::error_code error;
    std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error) folder = ".";
    auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    return (folder / ("gauge-host-serve-" + std::to_string(stamp) + "-modules")).generic_string();
}

// Copies the module folder's files and bitmap folders (natively a module's
// bitmaps lie beside it) into `to`. Returns what failed, or empty.
std::string copy_modules(const std::string& from, const std::string& to) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::create_directories(to, error);
    for (const auto& entry : fs::directory_iterator(from, error)) {
        if (error) break;
        fs::copy(entry.path(), fs::path(to) / entry.path().filename(),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
        if (error) return entry.path().string() + ": cannot be copied for --watch: " + error.message();
    }
    return error ? from + ": " + error.message() : std::string();
}

}  // namespace

std::unique_ptr<LivePanel> LivePanel::open(const LiveSetup& setup, std::string& error) {
    if (setup.screen_width < 1 || setup.screen_height < 1 || setup.screen_width > kMaxImageSide ||
        setup.screen_height > kMaxImageSide) {
        error = "a screen of " + std::to_string(setup.screen_width) + "x" + std::to_string(setup.screen_height) +
                " pixels; a screen is 1 to " + std::to_string(kMaxImageSide) + " pixels a side";
        return nullptr;
    }
    PanelRead read = read_panel(setup.panel_file);
    if (!read.ok()) {
        error = read.error;
        return nullptr;
    }
    std::unique_ptr<LivePanel> live(new LivePanel());
    LivePanel& p = *live;
    p.setup_ = setup;
    p.layout_ = read.layout;
    p.sounds_.open(setup.sound_dir);
    p.host_ = std::make_unique<PanelHost>(setup.host_options);
    // Watched modules run from copies, so that a rebuild can write the
    // files (Windows keeps a loaded library's file from being replaced).
    std::string load_dir = setup.module_dir;
    if (setup.watch) {
        p.shadow_dir_ = shadow_folder();
        std::string failure = copy_modules(setup.module_dir, p.shadow_dir_);
        if (!failure.empty()) {
            error = failure;
            return nullptr;
        }
        load_dir = p.shadow_dir_;
    }
    PanelLoad load = load_panel(*p.host_, p.layout_, load_dir);
    for (const auto& line : load.reported) p.note_line("not loaded: " + line);
    if (!load.ok()) {
        error = load.error;
        return nullptr;
    }
    p.placed_ = load.placed;

    // The scene: the clock as set up, both tanks full, heading west, mixture
    // rich, by day; the model then owns the values it reads.
    int clock = std::clamp(setup.clock_start_s, 0, 86399);
    std::vector<std::pair<SINT32, double>> scene = {
        {sim_token::Hour, clock / 3600}, {sim_token::Minute, clock / 60 % 60},
        {sim_token::Second, clock % 60}, {sim_token::Heading, 270.0},
        {sim_token::RightTank, 40.0},    {sim_token::LeftTank, 40.0},
        {sim_token::Mixture, 1.0},       {kPanelLightToken, 0.0},
    };
    p.record_.line("# A session of the live panel, replayed as a scenario.");
    p.record_.line("modules " + quoted_word(absolute(setup.module_dir)));
    p.record_.line("repeat " + std::to_string(setup.host_options.repeat_delay_updates) + " " +
                   std::to_string(setup.host_options.repeat_interval_updates));
    p.record_.line("panel " + quoted_word(absolute(setup.panel_file)));
    p.record_.line("screen " + std::to_string(setup.screen_width) + " " + std::to_string(setup.screen_height));
    for (const auto& [token, value] : scene) {
        p.host_->set_token(token, value);
        p.record_.line("token " + std::to_string(token) + " " + number_word(value));
    }
    AircraftOptions options;
    options.updates_per_second = setup.updates_per_second;
    p.aircraft_ = std::make_unique<AircraftModel>(*p.host_, options);
    p.record_.line("aircraft " + number_word(setup.updates_per_second));
    p.opened_at_ = std::chrono::steady_clock::now();
    if (setup.feed) {
        p.feed_ = FeedLink::open(*setup.feed, error);
        if (!p.feed_) return nullptr;
        // The replay of the session reads what the feed brought from a file
        // beside it, named when the record is written.
        p.record_.feed_here();
        p.note_line("feed: " + p.feed_->describe());
    }
    p.host_->set_key_handler([&p](const KeyEvent& event) {
        std::string module = event.gauge >= 0 ? p.host_->module_name(event.gauge) : std::string("(host)");
        p.note_line("update " + std::to_string(p.updates_) + ": " + module + " key " + std::to_string(event.event) +
                    ":" + std::to_string(event.value));
        p.aircraft_->key_event(event);
        if (p.feed_) p.feed_->key_event(event, module, p.feed_seconds());
    });
    p.host_->start();
    p.record_.line("start");
    std::string misplaced = check_placement(*p.host_, p.layout_, p.placed_);
    if (!misplaced.empty()) {
        error = misplaced;
        return nullptr;
    }

    // The screen: each window where the panel file puts it, each gauge
    // scaled with its window as the painter scales it.
    p.shown_ = screen_windows(p.layout_);
    for (const auto& window : p.layout_.windows)
        p.boxes_.push_back(window_on_screen(window, setup.screen_width, setup.screen_height));
    p.placements_.resize(p.placed_.size());
    p.place_gauges(0);
    if (setup.watch) p.watch_files();
    p.take_sounds_and_events();
    return live;
}

void LivePanel::place_gauges(std::size_t from) {
    for (std::size_t j = from; j < placed_.size(); ++j) {
        const PlacedGauge& placed = placed_[j];
        Placement& where = placements_[j];
        where = Placement{placed.gauge, 0, 0, 0, 0};
        if (placed.gauge < 0 || std::find(shown_.begin(), shown_.end(), placed.window) == shown_.end()) continue;
        const PanelWindow& window = layout_.windows[static_cast<std::size_t>(placed.window)];
        const WindowBox& on_screen = boxes_[static_cast<std::size_t>(placed.window)];
        if (window.width < 1 || window.height < 1) continue;
        const double sx = double(on_screen.width) / window.width, sy = double(on_screen.height) / window.height;
        GaugeBox box = gauge_box(*host_, placed);
        int x = scaled(box.x, sx), y = scaled(box.y, sy);
        where =
            Placement{placed.gauge, on_screen.x + x, on_screen.y + y, std::max(1, scaled(box.x + box.width, sx) - x),
                      std::max(1, scaled(box.y + box.height, sy) - y)};
    }
}

LivePanel::~LivePanel() {
    // The key handler refers to this panel: the host's destruction stops it.
    if (host_) host_->set_key_handler(nullptr);
    views_.clear();
    aircraft_.reset();
    host_.reset();
    std::error_code ignored;
    if (!shadow_dir_.empty()) std::filesystem::remove_all(shadow_dir_, ignored);
}

void LivePanel::note_line(const std::string& line) {
    new_lines_.push_back(line);
    backlog_.push_back(line);
    while (backlog_.size() > kLogBacklog) backlog_.pop_front();
}

void LivePanel::take_sounds_and_events() {
    for (const auto& call : sounds_.read()) {
        note_line("update " + std::to_string(updates_) + ": sound " + call.line);
        if (feed_) feed_->sound_call(call.line);
        if (!call.wav.empty()) new_sounds_.push_back(call.wav);
    }
    // The handler has seen them: the host need not keep them all.
    if (host_->key_events().size() > 1024) host_->clear_key_events();
}

void LivePanel::one_update() {
    // A value held by hand is set before each step, as a scenario's `token`
    // line is: the model carries on from it, so the replay is the same.
    for (const auto& [token, value] : held_values_) {
        host_->set_token(token, value);
        record_.line("token " + std::to_string(token) + " " + number_word(value));
    }
    aircraft_->step();
    // The feed's values over the model's, as the scenario's `feed` sets them.
    if (feed_) {
        feed_->before_update(*host_, feed_seconds());
        record_feed();
    }
    // And again after it, so the gauges read the held value even where the
    // model (or the feed) works a value of its own out from it (a speed on
    // the ground).
    for (const auto& [token, value] : held_values_) host_->set_token(token, value);
    host_->update();
    if (feed_) feed_->after_update(feed_seconds());
    ++updates_;
    ++revision_;
    record_.update();
    take_sounds_and_events();
}

LivePanel::FileStamp LivePanel::file_stamp(const std::string& path) {
    std::error_code error;
    FileStamp stamp;
    stamp.time = std::filesystem::last_write_time(path, error);
    if (error) return FileStamp{};
    stamp.size = std::filesystem::file_size(path, error);
    if (error) return FileStamp{};
    stamp.present = true;
    return stamp;
}

void LivePanel::watch_files() {
    module_files_.clear();
    for (const auto& placed : placed_) {
        std::string path = setup_.module_dir + "/" + placed.line.module + module_suffix();
        module_files_.push_back(ModuleFile{path, file_stamp(path), false});
    }
}

int LivePanel::check_modules() {
    int reloaded = 0;
    for (std::size_t i = 0; i < module_files_.size(); ++i) {
        ModuleFile& file = module_files_[i];
        FileStamp stamp = file_stamp(file.path);
        if (stamp != file.stamp) {
            // Still being written, perhaps: loaded once it has stayed so.
            file.stamp = stamp;
            file.changed = true;
        } else if (file.changed && stamp.present) {
            file.changed = false;
            reload(i);
            ++reloaded;
            // The module's other listings came back with it.
            for (std::size_t j = i + 1; j < module_files_.size(); ++j)
                if (module_files_[j].path == file.path) module_files_[j] = ModuleFile{file.path, stamp, false};
        }
    }
    return reloaded;
}

void LivePanel::reload(std::size_t i) {
    namespace fs = std::filesystem;
    // The rebuilt file, with its bitmaps natively, over its copy once that
    // is unloaded. A panel loads modules only while stopped; the gauges
    // after it in panel order are loaded again too, so that the order stays
    // the panel file's (the tank selector binds the fuel switch's selpos on
    // pre-initialize, in panel order). The tokens and the model carry on.
    // (A module's first listing takes its other listings' instances with it.)
    for (std::size_t j = i; j < placed_.size(); ++j)
        if (placed_[j].gauge >= 0 && host_->loaded(placed_[j].gauge)) host_->unload(placed_[j].gauge);
    holder_ = -1;
    host_->stop();
    std::error_code error;
    fs::path source(module_files_[i].path);
    fs::path copy = fs::path(shadow_dir_) / source.filename();
    fs::copy_file(source, copy, fs::copy_options::overwrite_existing, error);
    fs::path bitmaps = source.parent_path() / (placed_[i].line.module + ".bitmaps");
    std::error_code absent;  // a module without bitmap files beside it (win32) is no error
    if (!error && fs::is_directory(bitmaps, absent)) {
        fs::remove_all(copy.parent_path() / bitmaps.filename(), error);
        fs::copy(bitmaps, copy.parent_path() / bitmaps.filename(), fs::copy_options::recursive, error);
    }
    std::string line = "update " + std::to_string(updates_) + ": ";
    for (std::size_t j = i; j < placed_.size(); ++j) {
        PlacedGauge& placed = placed_[j];
        std::string path = (fs::path(shadow_dir_) / (placed.line.module + module_suffix())).string();
        // A module listed again (its instance in another window) runs as
        // another instance of its first listing's gauge, as the panel file's
        // load made it.
        int first = -1;
        bool again = false;
        for (std::size_t k = 0; k < j && !again; ++k)
            if (placed_[k].line.module == placed.line.module) {
                again = true;
                first = placed_[k].gauge;
            }
        LoadOutcome outcome =
            j == i && error ? LoadOutcome{-1, source.string() + ": cannot be copied: " + error.message()}
            : again
                ? (first >= 0 && host_->loaded(first) ? host_->add_instance(first)
                                                      : LoadOutcome{-1, "its first listing could not be loaded again"})
                : host_->load(path);
        if (outcome.ok() && host_->gauge_name(outcome.gauge) != placed.line.gauge) {
            outcome.error = module_files_[j].path + ": its gauge is \"" + host_->gauge_name(outcome.gauge) +
                            "\", the panel file names \"" + placed.line.gauge + "\"";
            host_->unload(outcome.gauge);
        }
        if (outcome.ok()) {
            moved_[placed.gauge] = outcome.gauge;
            for (auto& [from, to] : moved_)
                if (to == placed.gauge) to = outcome.gauge;
        } else {
            note_line(line + "cannot load " + placed.line.module + " again: " + outcome.error);
        }
        placed.gauge = outcome.ok() ? outcome.gauge : -1;
    }
    host_->start();
    place_gauges(i);
    if (placed_[i].gauge >= 0) note_line(line + "loaded " + placed_[i].line.module + " again: its file changed");
    // The renderers keep each gauge's layers by its index.
    views_.clear();
    ++revision_;
    record_.comment(placed_[i].line.module + " was loaded again here: the replay runs the module as it is now");
}

std::optional<ViewKey> LivePanel::moved(const ViewKey& view) const {
    auto found = view.gauge >= 0 ? moved_.find(view.gauge) : moved_.end();
    if (found == moved_.end()) return std::nullopt;
    return ViewKey{found->second, view.width, view.height};
}

void LivePanel::tick() {
    for (std::size_t n = 0; n < kInputsPerUpdate && !inputs_.empty(); ++n) {
        PointerInput input = inputs_.front();
        inputs_.pop_front();
        apply(input);
    }
    if (!paused_) one_update();
    if (setup_.watch && updates_ % kWatchEveryUpdates == 0) check_modules();
    take_sounds_and_events();
}

void LivePanel::step() { one_update(); }

void LivePanel::fly() {
    aircraft_->fly();
    record_.line("fly");
}

void LivePanel::set_night(bool night) {
    double value = night ? 1.0 : 0.0;
    if (host_->token(kPanelLightToken) == value) return;
    host_->set_token(kPanelLightToken, value);
    record_.line("token " + std::to_string(kPanelLightToken) + " " + number_word(value));
    ++revision_;
}

bool LivePanel::night() const { return host_->token(kPanelLightToken) == 1.0; }

bool LivePanel::queue(const PointerInput& input) {
    if (inputs_.size() >= kMaxQueuedInputs) {
        ++dropped_inputs_;
        return false;
    }
    inputs_.push_back(input);
    return true;
}

void LivePanel::client_gone(int client) {
    // What it queued still counts (it was sent whole); a button it holds is
    // let go, as a pointer leaving the window lets go of it.
    inputs_.push_back(PointerInput{PointerInput::Kind::Up, ViewKey{}, 0, 0, client});
}

void LivePanel::apply(const PointerInput& input) {
    if (input.kind == PointerInput::Kind::Up) {
        if (holder_ != input.client) return;
        host_->release();
        holder_ = -1;
        record_.line("release");
        return;
    }
    auto at = locate(input.view, input.x, input.y);
    if (!at) return;
    host_->press(at->first, at->second.x, at->second.y);
    holder_ = input.client;
    record_.line("press " + host_->module_name(at->first) + " " + std::to_string(at->second.x) + " " +
                 std::to_string(at->second.y));
}

bool LivePanel::hold_value(SINT32 token, double value) {
    const Slider* slider = find_slider(token);
    if (slider == nullptr || !(value >= slider->minimum && value <= slider->maximum)) return false;
    held_values_[token] = value;
    return true;
}

void LivePanel::release_value(SINT32 token) { held_values_.erase(token); }

std::optional<std::pair<int, PIXPOINT>> LivePanel::locate(const ViewKey& view, int x, int y) const {
    if (view.gauge < 0) {
        // The topmost window under the point takes it, whether or not a
        // gauge of it is there; in it later gauges lie over earlier ones.
        for (auto w = shown_.rbegin(); w != shown_.rend(); ++w) {
            const WindowBox& box = boxes_[static_cast<std::size_t>(*w)];
            if (x < box.x || y < box.y || x >= box.x + box.width || y >= box.y + box.height) continue;
            for (std::size_t j = placements_.size(); j-- > 0;) {
                const Placement& p = placements_[j];
                if (placed_[j].window != *w || !host_->loaded(p.gauge)) continue;
                if (x < p.x || y < p.y || x >= p.x + p.width || y >= p.y + p.height) continue;
                int bw = host_->background_width(p.gauge), bh = host_->background_height(p.gauge);
                if (bw <= 0 || bh <= 0) return std::nullopt;
                return std::make_pair(p.gauge, PIXPOINT{static_cast<SINT32>((long long)(x - p.x) * bw / p.width),
                                                        static_cast<SINT32>((long long)(y - p.y) * bh / p.height)});
            }
            return std::nullopt;
        }
        return std::nullopt;
    }
    if (x < 0 || y < 0 || x >= view.width || y >= view.height || !host_->loaded(view.gauge)) return std::nullopt;
    int bw = host_->background_width(view.gauge), bh = host_->background_height(view.gauge);
    if (bw <= 0 || bh <= 0) return std::nullopt;
    return std::make_pair(view.gauge, PIXPOINT{static_cast<SINT32>((long long)x * bw / view.width),
                                               static_cast<SINT32>((long long)y * bh / view.height)});
}

HoverAnswer LivePanel::hover(const ViewKey& view, int x, int y) const {
    HoverAnswer answer;
    auto at = locate(view, x, y);
    if (!at) return answer;
    answer.cursor = host_->cursor_at(at->first, at->second.x, at->second.y);
    answer.tooltip = tooltip_text(host_->tooltip(at->first));
    return answer;
}

std::optional<ViewKey> LivePanel::gauge_view(const std::string& name, int width, int height) const {
    for (std::size_t i = 0; i < placed_.size(); ++i) {
        if (placed_[i].line.module != name || !host_->loaded(placed_[i].gauge)) continue;
        // Without a size, its box in its window.
        GaugeBox box = gauge_box(*host_, placed_[i]);
        if (width == 0 && height == 0)
            return ViewKey{placed_[i].gauge, std::max(box.width, 1), std::max(box.height, 1)};
        if (width < 1 || height < 1 || width > kMaxImageSide || height > kMaxImageSide) return std::nullopt;
        return ViewKey{placed_[i].gauge, width, height};
    }
    return std::nullopt;
}

const Image& LivePanel::picture(const ViewKey& view, std::string& error, long long* changes) {
    static const Image kNone;
    auto found = views_.find(view);
    if (found == views_.end()) {
        if (views_.size() >= kMaxViews) {
            error = "too many views at once (" + std::to_string(kMaxViews) + ")";
            return kNone;
        }
        // Only the panel's renderers run a gauge's generate on a new size:
        // the pages of single gauges would otherwise run it on every frame.
        ViewPicture fresh;
        if (view.gauge < 0)
            fresh.painter = std::make_shared<WindowPainter>(*host_);
        else
            fresh.renderer = std::make_shared<Renderer>(*host_, false);
        found = views_.emplace(view, std::move(fresh)).first;
    }
    ViewPicture& v = found->second;
    if (v.drawn_at != revision_) {
        // The window's colour changes with night while no gauge may have.
        if (v.night != night()) v.picture = Image();
        v.night = night();
        if (draw(view, v, false)) ++v.changes;
        v.drawn_at = revision_;
    }
    error = v.error;
    if (changes != nullptr) *changes = v.changes;
    return v.picture;
}

Image LivePanel::full_picture(const ViewKey& view, std::string& error) {
    ViewPicture v;
    auto seen = views_.find(view);
    if (seen != views_.end()) {
        v.painter = seen->second.painter;
        v.renderer = seen->second.renderer;
    } else if (view.gauge < 0) {
        v.painter = std::make_shared<WindowPainter>(*host_);
    } else {
        v.renderer = std::make_shared<Renderer>(*host_, false);
    }
    draw(view, v, true);
    error = v.error;
    return std::move(v.picture);
}

bool LivePanel::draw(const ViewKey& view, ViewPicture& v, bool full) {
    // A gauge whose module could not be loaded again is left out.
    Frame frame;
    if (view.gauge < 0) {
        std::vector<PlacedGauge> loaded;
        for (const PlacedGauge& p : placed_)
            if (host_->loaded(p.gauge)) loaded.push_back(p);
        frame = draw_panel_screen(*v.painter, *host_, layout_, loaded, view.width, view.height, -1, {}, full);
    } else {
        std::vector<Placement> where = {Placement{view.gauge, 0, 0, view.width, view.height}};
        frame = full ? v.renderer->draw_full(where) : v.renderer->draw(where);
    }
    if (!frame.ok()) {
        v.error = frame.error;
        v.picture = Image();
        return true;
    }
    v.error.clear();
    // Nothing repainted: the picture is the one drawn before.
    if (!full && frame.repainted == 0 && !v.picture.empty()) return false;
    v.picture = view.gauge < 0 ? std::move(frame.image) : frame.image.copy();
    return true;
}

void LivePanel::forget_views(const std::vector<ViewKey>& keep) {
    for (auto v = views_.begin(); v != views_.end();)
        v = std::find(keep.begin(), keep.end(), v->first) == keep.end() ? views_.erase(v) : std::next(v);
}

std::vector<std::string> LivePanel::take_log() { return std::exchange(new_lines_, {}); }

std::vector<std::string> LivePanel::take_sounds() { return std::exchange(new_sounds_, {}); }

double LivePanel::feed_seconds() const {
    // A socket's source keeps its own time; a recorded one runs at the
    // updates, as the scenario runner replays it.
    if (feed_ && !feed_->live()) return updates_ / kFeedUpdatesPerSecond;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - opened_at_).count();
}

void LivePanel::record_feed() {
    // A line with every field received so far at its last value, for an
    // update that brought any: replayed, the feed applies the same values.
    FeedStatus status = feed_->status(feed_seconds());
    std::string line;
    if (status.lines != feed_lines_seen_) {
        for (const auto& field : status.values) {
            if (std::find(status.never_had.begin(), status.never_had.end(), field.name) != status.never_had.end())
                continue;
            line += (line.empty() ? "" : " ") + field.name + "=" + feed_number(field.value);
        }
        feed_lines_seen_ = status.lines;
    }
    // Bounded as a recorded feed is: past that the replay has no lines left.
    record_.feed_line(line);
}

std::string LivePanel::feed_record() const { return record_.feed_record(); }

std::string LivePanel::scenario(const std::string& picture_file, const std::string& feed_file) const {
    return record_.scenario(picture_file, feed_file, feed_ ? absolute(feed_->feed().map().file) : std::string());
}

}  // namespace panel_host
