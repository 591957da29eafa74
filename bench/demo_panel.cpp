// The benchmarks' demo panel (demo_panel.h): the panel file's gauges
// loaded in tiles, the model stepped and flown into the climb, and the one
// panel kept between benchmarks of the same size.
#include "demo_panel.h"

#include <stdexcept>

#include "layout/panel_loader.h"

namespace bench {

using namespace panel_host;

// Filled on the first call and handed out by reference, so a changed path counts only for panels
// built afterwards.
Paths& paths() {
    static Paths p{BENCH_PANEL_FILE, BENCH_MODULE_DIR, BENCH_COPY_DIR};
    return p;
}

namespace {

constexpr int kTilesPerRow = 4;

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error(what); }

}  // namespace

namespace {

std::string module_file(const std::string& module, int tile) {
    return tile == 0 ? paths().modules + "/" + module + module_suffix()
                     : paths().copies + "/" + module + "_" + std::to_string(tile) + module_suffix();
}

}  // namespace

BenchPanel::BenchPanel(int tile_count, int first, const std::vector<std::string>& extra_modules)
    : tiles(tile_count), first_tile(first) {
    PanelRead read = read_panel(paths().panel_file);
    if (!read.ok()) fail(read.error);
    layout = read.layout;
    const PanelWindow& window = layout.windows.front();
    std::vector<PlacedGauge> placed;
    for (int tile = first_tile; tile < first_tile + tiles; ++tile) {
        const int at = tile - first_tile;
        int dx = (at % kTilesPerRow) * window.width, dy = (at / kTilesPerRow) * window.height;
        for (const PanelGauge& line : window.gauges) {
            LoadOutcome outcome = host.load(module_file(line.module, tile));
            if (!outcome.ok()) fail(outcome.error);
            PanelGauge moved = line;
            moved.x += dx;
            moved.y += dy;
            placed.push_back(PlacedGauge{outcome.gauge, 0, moved});
            gauges.push_back(PanelGaugeInfo{outcome.gauge, line.module, tile});
        }
    }
    for (const std::string& module : extra_modules) {
        LoadOutcome outcome = host.load(module_file(module, first_tile));
        if (!outcome.ok()) fail(outcome.error);
        gauges.push_back(PanelGaugeInfo{outcome.gauge, module, first_tile});
    }
    // The demo's scene: on the ground at 17:40:00, heading 270, both tanks
    // at 40 US gallons, mixture rich, throttle closed, daylight.
    for (auto [token, value] :
         {std::pair{3, 17.0}, {4, 40.0}, {5, 0.0}, {83, 270.0}, {303, 40.0}, {304, 40.0}, {393, 1.0}, {10, 0.0}})
        host.set_token(token, value);
    aircraft = std::make_unique<AircraftModel>(host, AircraftOptions{6.0});
    aircraft->attach();
    host.start();
    for (const PlacedGauge& p : placed) {
        PixelBox box = gauge_box(host, p);
        placements.push_back(Placement{p.gauge, box.x, box.y, box.width, box.height});
        width = std::max(width, box.x + box.width);
        height = std::max(height, box.y + box.height);
    }
}

// The aircraft is declared after the host, so it is destroyed first.
BenchPanel::~BenchPanel() {
    // The model is the key handler; the host's destructor stops the panel
    // without calling it.
    host.set_key_handler(nullptr);
}

void BenchPanel::step(int count) {
    for (int i = 0; i < count; ++i) {
        aircraft->step();
        host.update();
    }
}

int BenchPanel::gauge_of(const std::string& module, int tile) const {
    if (tile < 0) tile = first_tile;
    for (const auto& g : gauges)
        if (g.module == module && g.tile == tile) return g.gauge;
    fail("no gauge " + module + " in tile " + std::to_string(tile));
}

void BenchPanel::click_all(const std::string& module, int x, int y) {
    for (int tile = first_tile; tile < first_tile + tiles; ++tile) host.click(gauge_of(module, tile), x, y);
}

// The demo's own clicks, in gauge background pixels, made on every tile;
// only the first tile's crank is held (one button at a time).
void BenchPanel::fly_into_climb() {
    step(6);
    click_all("Kesk_Ravik_fs_100", 230, 90);  // the cock closed, then open on the left
    step(2);
    click_all("Kesk_Ravik_fs_100", 150, 90);
    step(2);
    for (int i = 0; i < 3; ++i) click_all("Kesk_Ravik_magsw_100", 250, 150);  // M1, M2, both
    step(2);
    host.press(gauge_of("Kesk_Ravik_stupmag_100"), 200, 200);
    // The button stays down through these 90 steps; the whole routine takes 134.
    step(90);
    host.release();
    if (!aircraft->state().running) fail("the engine did not start");
    aircraft->fly();
    for (int i = 0; i < 5; ++i) click_all("Kesk_Ravik_thr_100", 50, 10);
    host.press(gauge_of("Kesk_Ravik_thr_100"), 50, 10);
    step(32);
    host.release();
}

namespace {
std::unique_ptr<BenchPanel>& current() {
    static std::unique_ptr<BenchPanel> panel;
    return panel;
}
}  // namespace

BenchPanel& panel_of(int tiles, bool fresh) {
    auto& panel = current();
    if (fresh || !panel || panel->tiles != tiles) {
        // Emptied first because make_unique would otherwise build the new panel while the old one
        // still lived. References from earlier calls end here.
        panel.reset();
        panel = std::make_unique<BenchPanel>(tiles);
        panel->fly_into_climb();
    }
    // A reused panel comes back as its last user left it, perhaps well past the start of the
    // climb.
    return *panel;
}

void drop_panel() { current().reset(); }

}  // namespace bench
