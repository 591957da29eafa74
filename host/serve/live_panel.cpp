// The live panel: the panel file's gauges and the aircraft model run update
// by update, the clients' input applied in order, each view's picture drawn
// by the renderer, and the session kept as a scenario.
#include "serve/live_panel.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <sstream>
#include <utility>

#include "render/panel_picture.h"
#include "sim/panel_file.h"

namespace panel_host {

namespace {

// Windows of a panel file side by side in the whole panel's picture.
constexpr int kWindowGap = 8;

std::string number_text(double value) {
    char text[64];
    auto result = std::to_chars(text, text + sizeof text, value + 0.0); // + 0.0: no "-0"
    return std::string(text, result.ptr);
}

// A word of a scenario line, quoted so that any path stays one word.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string absolute(const std::string& path) {
    std::error_code error;
    auto full = std::filesystem::absolute(path, error);
    return error ? path : full.generic_string();
}

// The window's own colour, darkened with the gauges at night.
std::uint32_t window_colour(const PanelWindow& window, bool night) {
    std::uint32_t rgb = 0;
    for (int i = 0; i < 3; ++i) {
        std::uint32_t c = window.background[i];
        rgb = rgb << 8 | (night ? c * kNightBrightness / 255 : c);
    }
    return rgb;
}

} // namespace

const std::vector<Slider>& sliders() {
    static const std::vector<Slider> table = {
        {sim_token::Airspeed, "airspeed (kt)", 0.0, 200.0, 1.0},
        {sim_token::Altitude, "altitude (ft)", 0.0, 20000.0, 50.0},
        {sim_token::Heading, "heading (deg)", 0.0, 359.0, 1.0},
        {sim_token::EngineSpeed, "engine speed (rpm)", 0.0, 1800.0, 10.0},
        {sim_token::Throttle, "throttle", 0.0, 1.0, 0.05},
        {sim_token::Mixture, "mixture", 0.0, 1.0, 0.05},
        {sim_token::LeftTank, "left tank (US gal)", 0.0, 60.0, 0.5},
        {sim_token::RightTank, "right tank (US gal)", 0.0, 60.0, 0.5},
        {sim_token::OilPressure, "oil pressure (gauge units)", 0.0, 12000.0, 100.0},
        {sim_token::FuelPressure, "fuel pressure (gauge units)", 0.0, 12000.0, 100.0},
    };
    return table;
}

const Slider* find_slider(SINT32 token) {
    for (const auto& slider : sliders())
        if (slider.token == token) return &slider;
    return nullptr;
}

std::string tooltip_text(UINT32 help_id) {
    // The tooltip texts are the host's: the modules give only the ids.
    static const std::map<UINT32, const char*> texts = {
        {0xAB02, "Airspeed indicator"},
        {0xAB07, "Altimeter"},
        {0xAB16, "Clock"},
        {0xAB58, "Tachometer"},
        {0xAB2C, "Pressure gauge"},
        {0xA8A7, "Throttle"},
        {0xA8A8, "Mixture"},
        {0xA206, "Magneto switch"},
        {0xAB65, "Starter crank"},
        {0xAB2D, "Fuel tank selector"},
        {0xAB26, "Fuel quantity"},
    };
    auto found = texts.find(help_id);
    return found != texts.end() ? found->second : "";
}

std::unique_ptr<LivePanel> LivePanel::open(const LiveSetup& setup, std::string& error) {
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
    PanelLoad load = load_panel(*p.host_, p.layout_, setup.module_dir);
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
    p.record_.push_back("# A session of the live panel, replayed as a scenario.");
    p.record_.push_back("modules " + quoted(absolute(setup.module_dir)));
    p.record_.push_back("repeat " + std::to_string(setup.host_options.repeat_delay_updates) + " " +
                        std::to_string(setup.host_options.repeat_interval_updates));
    p.record_.push_back("panel " + quoted(absolute(setup.panel_file)));
    for (const auto& [token, value] : scene) {
        p.host_->set_token(token, value);
        p.record_.push_back("token " + std::to_string(token) + " " + number_text(value));
    }
    AircraftOptions options;
    options.updates_per_second = setup.updates_per_second;
    p.aircraft_ = std::make_unique<AircraftModel>(*p.host_, options);
    p.record_.push_back("aircraft " + number_text(setup.updates_per_second));
    p.host_->set_key_handler([&p](const KeyEvent& event) {
        std::string module = event.gauge >= 0 ? p.host_->module_name(event.gauge) : std::string("(host)");
        p.note_line("update " + std::to_string(p.updates_) + ": " + module + " key " +
                    std::to_string(event.event) + ":" + std::to_string(event.value));
        p.aircraft_->key_event(event);
    });
    p.host_->start();
    p.record_.push_back("start");
    std::string misplaced = check_placement(*p.host_, p.layout_, p.placed_);
    if (!misplaced.empty()) {
        error = misplaced;
        return nullptr;
    }

    // The windows side by side, each gauge where the panel file puts it.
    int left = 0;
    for (const auto& window : p.layout_.windows) {
        p.window_x_.push_back(left);
        left += window.width + kWindowGap;
        p.panel_height_ = std::max(p.panel_height_, window.height);
    }
    p.panel_width_ = std::max(left - kWindowGap, 1);
    p.panel_height_ = std::max(p.panel_height_, 1);
    for (const auto& placed : p.placed_) {
        GaugeBox box = gauge_box(*p.host_, placed);
        p.placements_.push_back(Placement{placed.gauge,
                                          box.x + p.window_x_[static_cast<std::size_t>(placed.window)], box.y,
                                          box.width, box.height});
    }
    p.take_sounds_and_events();
    return live;
}

LivePanel::~LivePanel() {
    // The key handler refers to this panel: the host's destruction stops it.
    if (host_) host_->set_key_handler(nullptr);
}

void LivePanel::note_line(const std::string& line) {
    new_lines_.push_back(line);
    backlog_.push_back(line);
    while (backlog_.size() > kLogBacklog) backlog_.pop_front();
}

void LivePanel::take_sounds_and_events() {
    for (const auto& call : sounds_.read()) {
        note_line("update " + std::to_string(updates_) + ": sound " + call.line);
        if (!call.wav.empty()) new_sounds_.push_back(call.wav);
    }
    // The handler has seen them: the host need not keep them all.
    if (host_->key_events().size() > 1024) host_->clear_key_events();
}

void LivePanel::record_line(const std::string& line) {
    if (record_pending_updates_ > 0) {
        record_.push_back("update " + std::to_string(record_pending_updates_));
        record_pending_updates_ = 0;
    }
    record_.push_back(line);
}

void LivePanel::one_update() {
    // A value held by hand is set before each step, as a scenario's `token`
    // line is: the model carries on from it, so the replay is the same.
    for (const auto& [token, value] : held_values_) {
        host_->set_token(token, value);
        record_line("token " + std::to_string(token) + " " + number_text(value));
    }
    aircraft_->step();
    host_->update();
    ++updates_;
    ++revision_;
    ++record_pending_updates_;
    take_sounds_and_events();
}

void LivePanel::tick() {
    for (std::size_t n = 0; n < kInputsPerUpdate && !inputs_.empty(); ++n) {
        PointerInput input = inputs_.front();
        inputs_.pop_front();
        apply(input);
    }
    if (!paused_) one_update();
    take_sounds_and_events();
}

void LivePanel::step() {
    one_update();
}

void LivePanel::set_night(bool night) {
    double value = night ? 1.0 : 0.0;
    if (host_->token(kPanelLightToken) == value) return;
    host_->set_token(kPanelLightToken, value);
    record_line("token " + std::to_string(kPanelLightToken) + " " + number_text(value));
    ++revision_;
}

bool LivePanel::night() const {
    return host_->token(kPanelLightToken) == 1.0;
}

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
        record_line("release");
        return;
    }
    auto at = locate(input.view, input.x, input.y);
    if (!at) return;
    host_->press(at->first, at->second.x, at->second.y);
    holder_ = input.client;
    record_line("press " + host_->module_name(at->first) + " " + std::to_string(at->second.x) + " " +
                std::to_string(at->second.y));
}

bool LivePanel::hold_value(SINT32 token, double value) {
    const Slider* slider = find_slider(token);
    if (slider == nullptr || !(value >= slider->minimum && value <= slider->maximum)) return false;
    held_values_[token] = value;
    return true;
}

void LivePanel::release_value(SINT32 token) {
    held_values_.erase(token);
}

std::optional<std::pair<int, PIXPOINT>> LivePanel::locate(const ViewKey& view, int x, int y) const {
    if (view.gauge < 0) {
        // Later gauges lie over earlier ones.
        for (auto p = placements_.rbegin(); p != placements_.rend(); ++p) {
            if (x < p->x || y < p->y || x >= p->x + p->width || y >= p->y + p->height) continue;
            int bw = host_->background_width(p->gauge), bh = host_->background_height(p->gauge);
            if (bw <= 0 || bh <= 0) return std::nullopt;
            return std::make_pair(p->gauge,
                                  PIXPOINT{static_cast<SINT32>((long long)(x - p->x) * bw / p->width),
                                           static_cast<SINT32>((long long)(y - p->y) * bh / p->height)});
        }
        return std::nullopt;
    }
    if (x < 0 || y < 0 || x >= view.width || y >= view.height || !host_->loaded(view.gauge))
        return std::nullopt;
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
        const Placement& p = placements_[i];
        if (width == 0 && height == 0) return ViewKey{p.gauge, p.width, p.height};
        if (width < 1 || height < 1 || width > kMaxImageSide || height > kMaxImageSide) return std::nullopt;
        return ViewKey{p.gauge, width, height};
    }
    return std::nullopt;
}

const Image& LivePanel::picture(const ViewKey& view, std::string& error) {
    static const Image kNone;
    auto found = views_.find(view);
    if (found == views_.end()) {
        if (views_.size() >= kMaxViews) {
            error = "too many views at once (" + std::to_string(kMaxViews) + ")";
            return kNone;
        }
        // Only the panel's renderer runs a gauge's generate on a new size:
        // the pages of single gauges would otherwise run it on every frame.
        found = views_
                    .emplace(view,
                             ViewPicture{std::make_unique<Renderer>(*host_, view.gauge < 0), Image(), -1, ""})
                    .first;
    }
    ViewPicture& v = found->second;
    if (v.drawn_at != revision_) {
        v.picture = draw(view, *v.renderer, false, v.error);
        v.drawn_at = revision_;
    }
    error = v.error;
    return v.picture;
}

Image LivePanel::full_picture(const ViewKey& view, std::string& error) {
    Renderer renderer(*host_, false);
    return draw(view, renderer, true, error);
}

Image LivePanel::draw(const ViewKey& view, Renderer& renderer, bool full, std::string& error) {
    std::vector<Placement> where =
        view.gauge < 0 ? placements_
                       : std::vector<Placement>{Placement{view.gauge, 0, 0, view.width, view.height}};
    Frame frame = full ? renderer.draw_full(where) : renderer.draw(where);
    if (!frame.ok()) {
        error = frame.error;
        return Image();
    }
    error.clear();
    if (view.gauge >= 0) return frame.image.copy();
    // The whole panel: each window's colour under its gauges.
    Image panel(panel_width_, panel_height_);
    for (std::size_t w = 0; w < layout_.windows.size(); ++w) {
        const PanelWindow& window = layout_.windows[w];
        paste(panel, filled(window.width, window.height, window_colour(window, night())), window_x_[w], 0);
    }
    paste(panel, frame.image, 0, 0);
    return panel;
}

void LivePanel::forget_views(const std::vector<ViewKey>& keep) {
    for (auto v = views_.begin(); v != views_.end();)
        v = std::find(keep.begin(), keep.end(), v->first) == keep.end() ? views_.erase(v) : std::next(v);
}

std::vector<std::string> LivePanel::take_log() {
    return std::exchange(new_lines_, {});
}

std::vector<std::string> LivePanel::take_sounds() {
    return std::exchange(new_sounds_, {});
}

std::string LivePanel::scenario(const std::string& picture_file) const {
    std::ostringstream text;
    for (const auto& line : record_) text << line << "\n";
    if (record_pending_updates_ > 0) text << "update " << record_pending_updates_ << "\n";
    text << "expect picture " << quoted(picture_file) << "\n";
    text << "stop\n";
    return text.str();
}

} // namespace panel_host
