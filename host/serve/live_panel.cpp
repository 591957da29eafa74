// The live panel's run loop: the panel file's gauges loaded and the scene
// set, each update (the queued input, the hand-set values, the model's step,
// the feed, the host's update), and what the gauges sent (key events, sound
// calls) taken into the event log. Its other parts: live_input.cpp (the
// clients' pointer events and hand-set values), live_views.cpp (each view's
// picture), live_watch.cpp (modules loaded again on a rebuild), and
// session_record.* (the session as a scenario).
#include "serve/live_panel.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <random>
#include <utility>

#include "common/scenario_words.h"
#include "common/sim_values.h"
#include "layout/panel_file.h"

namespace panel_host {

namespace {

std::string absolute(const std::string& path) {
    std::error_code error;
    auto full = std::filesystem::absolute(path, error);
    return error ? path : full.generic_string();
}

// A word no other start of the server gives: the page tells a server
// started again by it. Not a secret, only different each time.
std::string session_word() {
    std::random_device device;
    std::uint64_t bits = (std::uint64_t(device()) << 32) ^ device() ^
                         static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    static const char digits[] = "0123456789abcdef";
    std::string word;
    for (int i = 0; i < 16; ++i, bits >>= 4) word += digits[bits & 15];
    return word;
}

}  // namespace

LivePanelOpen LivePanel::open(const LiveSetup& setup) {
    if (setup.screen_width < 1 || setup.screen_height < 1 || setup.screen_width > kMaxImageSide ||
        setup.screen_height > kMaxImageSide) {
        return LivePanelOpen{nullptr, "a screen of " + std::to_string(setup.screen_width) + "x" +
                                          std::to_string(setup.screen_height) + " pixels; a screen is 1 to " +
                                          std::to_string(kMaxImageSide) + " pixels a side"};
    }
    PanelRead read = read_panel(setup.panel_file);
    if (!read.ok()) return LivePanelOpen{nullptr, read.error};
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
        std::string failure = p.copy_modules();
        if (!failure.empty()) return LivePanelOpen{nullptr, failure};
        load_dir = p.shadow_dir_;
    }
    PanelLoad load = load_panel(*p.host_, p.layout_, load_dir);
    for (const auto& line : load.reported) p.note_line("not loaded: " + line);
    if (!load.ok()) return LivePanelOpen{nullptr, load.error};
    p.placed_ = load.placed;

    // The scene: the clock as set up, both tanks full, heading west, mixture
    // rich, by day; the model then owns the values it reads.
    int clock = std::clamp(setup.clock_start_s, 0, 86399);
    std::vector<std::pair<SINT32, double>> scene = {
        {sim_token::Hour, clock / 3600}, {sim_token::Minute, clock / 60 % 60}, {sim_token::Second, clock % 60},
        {sim_token::Heading, 270.0},     {sim_token::RightTank, 40.0},         {sim_token::LeftTank, 40.0},
        {sim_token::Mixture, 1.0},       {sim_token::PanelLight, 0.0},
    };
    p.record_.line("# A session of the live panel, replayed as a scenario.");
    p.record_.line("modules " + quoted_word(absolute(setup.module_dir)));
    p.record_.line("repeat " + std::to_string(setup.host_options.repeat_delay_updates) + " " +
                   std::to_string(setup.host_options.repeat_interval_updates));
    p.record_.line("panel " + quoted_word(absolute(setup.panel_file)));
    p.record_.line("screen " + std::to_string(setup.screen_width) + " " + std::to_string(setup.screen_height));
    for (const auto& [token, value] : scene) {
        p.host_->set_token(token, value);
        p.record_.line("token " + std::to_string(token) + " " + number_text(value));
    }
    AircraftOptions options;
    options.updates_per_second = setup.updates_per_second;
    p.aircraft_ = std::make_unique<AircraftModel>(*p.host_, options);
    p.record_.line("aircraft " + number_text(setup.updates_per_second));
    p.opened_at_ = std::chrono::steady_clock::now();
    p.session_ = session_word();
    if (setup.feed) {
        FeedLinkOpen opened = FeedLink::open(*setup.feed);
        if (!opened.ok()) return LivePanelOpen{nullptr, opened.error};
        p.feed_ = std::move(opened.link);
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
    if (!misplaced.empty()) return LivePanelOpen{nullptr, misplaced};
    for (const auto& note : placement_notes(*p.host_, p.layout_, p.placed_)) p.note_line("note: " + note);

    // The screen: each window where the panel file puts it, each gauge
    // scaled with its window as the painter scales it.
    p.shown_ = screen_windows(p.layout_);
    for (const auto& window : p.layout_.windows)
        p.boxes_.push_back(window_on_screen(window, setup.screen_width, setup.screen_height));
    p.placements_.resize(p.placed_.size());
    p.place_gauges(0);
    if (setup.watch) p.watch_files();
    p.take_sounds_and_events();
    return LivePanelOpen{std::move(live), {}};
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
        // A play names its file, so that the log says which sound it was.
        note_line("update " + std::to_string(updates_) + ": sound " + call.line +
                  (call.wav.empty() ? std::string() : " (" + call.wav + ")"));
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
        record_.line("token " + std::to_string(token) + " " + number_text(value));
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
    if (host_->token(sim_token::PanelLight) == value) return;
    host_->set_token(sim_token::PanelLight, value);
    record_.line("token " + std::to_string(sim_token::PanelLight) + " " + number_text(value));
    ++revision_;
}

std::string LivePanel::phase() const {
    const AircraftState& s = aircraft_->state();
    switch (s.phase) {
        case FlightPhase::Waiting: return "take-off armed";
        case FlightPhase::Roll: return "rolling";
        case FlightPhase::Climb:
        case FlightPhase::Cruise: return "flying";
        case FlightPhase::None: break;
    }
    return s.flight.on_ground ? "on the ground" : "flying";
}

bool LivePanel::night() const { return host_->token(sim_token::PanelLight) == 1.0; }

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
