// panel-soak: the whole panel through many updates with clicks, its memory
// sampled.
//
//   panel-soak --modules DIR --panel FILE [--updates N] [--samples K] [--seed S] [--growth-kib G]
//
// The panel file's gauges are loaded from DIR, the aircraft model is
// attached and flies its profile. Every 50000 updates the pilot starts the
// engine (fuel cock open, both tanks tried, magnetos on, the crank held,
// the throttle opened); between those, every update comes with what a
// pilot does at random: clicks, presses held for a while and released, on
// every gauge of the panel. After each update: no trap, no host problem (the key
// events are handed to the model and then forgotten, as the simulator keeps
// no log of them). The process's resident memory is printed K + 1 times;
// the run fails (exit status 1) when the last sample exceeds the first one
// taken after the first tenth of the run by more than G KiB (default 512).
// Bad arguments or a panel that does not load: exit status 2.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "fuzz_values.h"
#include "layout/panel_file.h"
#include "layout/panel_loader.h"
#include "model/aircraft_model.h"
#include "panel/panel_host.h"

#if defined(_WIN32)
// psapi.h needs the types windows.h declares.
#include <windows.h>

#include <psapi.h>
#else
#include <unistd.h>
#endif

namespace {

// Resident memory of this process in KiB; 0 when it cannot be read.
long long resident_kib() {
#if defined(_WIN32)
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
    return static_cast<long long>(counters.WorkingSetSize / 1024);
#else
    std::FILE* file = std::fopen("/proc/self/statm", "r");
    if (file == nullptr) return 0;
    long long pages = 0, resident = 0;
    int read = std::fscanf(file, "%lld %lld", &pages, &resident);
    std::fclose(file);
    if (read != 2) return 0;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
#endif
}

// One move of the pilot's start-up: a click, a press held for `updates`
// updates and released, or a wait.
struct Move {
    const char* module;  // 0: a wait
    int x;
    int y;
    int updates;  // held (a press) or waited; 0 for a click
};

const Move kStartUp[] = {
    {"Kesk_Ravik_fs_100", 230, 90, 0},        {nullptr, 0, 0, 2},
    {"Kesk_Ravik_fs_100", 150, 90, 0},        {nullptr, 0, 0, 2},
    {"Kesk_Ravik_ts_100", 230, 90, 0},        {nullptr, 0, 0, 2},
    {"Kesk_Ravik_ts_100", 150, 90, 0},        {nullptr, 0, 0, 2},
    {"Kesk_Ravik_magsw_100", 250, 150, 0},    {"Kesk_Ravik_magsw_100", 250, 150, 0},
    {"Kesk_Ravik_magsw_100", 250, 150, 0},    {nullptr, 0, 0, 2},
    {"Kesk_Ravik_stupmag_100", 200, 200, 90}, {"Kesk_Ravik_thr_100", 50, 10, 0},
    {"Kesk_Ravik_thr_100", 50, 10, 0},        {"Kesk_Ravik_thr_100", 50, 10, 0},
    {"Kesk_Ravik_thr_100", 50, 10, 32},
};
constexpr long long kStartUpEvery = 50000;

int usage(const std::string& why) {
    std::cerr << "panel-soak: " << why
              << "\nusage: panel-soak --modules DIR --panel FILE [--updates N] [--samples K] [--seed S] "
                 "[--growth-kib G]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string module_dir, panel_path;
    long long updates = 1000000, samples = 20, seed = 1, growth_kib = 512;
    std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (i + 1 >= args.size()) return usage("'" + arg + "' needs a value");
        const std::string& value = args[++i];
        if (arg == "--modules") {
            module_dir = value;
        } else if (arg == "--panel") {
            panel_path = value;
        } else if (arg == "--updates") {
            if (!fuzz::whole_number(value, 1, updates)) return usage("bad update count '" + value + "'");
        } else if (arg == "--samples") {
            if (!fuzz::whole_number(value, 1, samples)) return usage("bad sample count '" + value + "'");
        } else if (arg == "--seed") {
            if (!fuzz::whole_number(value, 0, seed)) return usage("bad seed '" + value + "'");
        } else if (arg == "--growth-kib") {
            if (!fuzz::whole_number(value, 0, growth_kib)) return usage("bad growth '" + value + "'");
        } else {
            return usage("unknown argument '" + arg + "'");
        }
    }
    if (module_dir.empty() || panel_path.empty()) return usage("--modules and --panel are needed");

    auto read = panel_host::read_panel(panel_path);
    if (!read.ok()) {
        std::cerr << "panel-soak: " << read.error << "\n";
        return 2;
    }
    panel_host::PanelHost host;
    auto load = panel_host::load_panel(host, read.layout, module_dir);
    for (const auto& line : load.reported) std::cerr << "panel-soak: not loaded: " << line << "\n";
    if (!load.ok() || !load.reported.empty()) {
        if (!load.ok()) std::cerr << "panel-soak: " << load.error << "\n";
        return 2;
    }
    std::vector<int> gauges;
    for (const auto& placed : load.placed) gauges.push_back(placed.gauge);

    // Fuel in both tanks, the clock at noon; the model starts from these.
    host.set_token(panel_host::sim_token::LeftTank, 30.0);
    host.set_token(panel_host::sim_token::RightTank, 30.0);
    host.set_token(panel_host::sim_token::Hour, 12.0);
    host.set_token(panel_host::sim_token::Mixture, 1.0);
    host.set_token(10, 0.0);  // the panel light: normal sets
    panel_host::AircraftModel aircraft(host);
    aircraft.attach();
    aircraft.fly();
    host.start();
    std::string misplaced = panel_host::check_placement(host, read.layout, load.placed);
    if (!misplaced.empty()) {
        std::cerr << "panel-soak: " << misplaced << "\n";
        return 2;
    }

    // The same clicks on every target for a seed, whatever the paths.
    fuzz::Random random(fuzz::seed_of("panel-soak", static_cast<std::uint64_t>(seed)));
    const long long every = updates / samples > 0 ? updates / samples : 1;
    long long first = 0, settled = 0, last = 0, highest = 0;
    long long held_for = 0;
    std::size_t move = sizeof kStartUp / sizeof kStartUp[0];  // past the last: the random hand
    long long wait = 0;
    long long starts = 0, running_updates = 0;
    bool was_running = false;
    auto sample = [&](long long update) {
        long long kib = resident_kib();
        if (update == 0) first = kib;
        if (settled == 0 && update >= updates / 10) settled = kib;
        if (kib > highest) highest = kib;
        last = kib;
        std::cout << "panel-soak: update " << update << ": resident " << kib << " KiB\n";
        std::cout.flush();
    };
    sample(0);
    for (long long update = 1; update <= updates; ++update) {
        if ((update - 1) % kStartUpEvery == 0) {
            host.release();
            held_for = 0;
            move = 0;
        }
        if (held_for > 0 && --held_for == 0) host.release();
        // The start-up, one move at a time, each after the last one's wait.
        const std::size_t moves = sizeof kStartUp / sizeof kStartUp[0];
        if (move < moves && held_for == 0 && (wait == 0 || --wait == 0)) {
            const Move& m = kStartUp[move++];
            int g = m.module != nullptr ? host.find_gauge(m.module) : -1;
            if (m.module == nullptr) {
                wait = m.updates;
            } else if (g >= 0 && m.updates > 0) {
                host.press(g, m.x, m.y);
                held_for = m.updates;
            } else if (g >= 0) {
                host.click(g, m.x, m.y);
            }
        }
        // A pilot's hand: mostly still, now and then a click or a hold.
        if (move >= moves && held_for == 0 && random.chance(10)) {
            int g = random.pick(gauges);
            int width = host.background_width(g) > 0 ? host.background_width(g) : 1;
            int height = host.background_height(g) > 0 ? host.background_height(g) : 1;
            auto x = static_cast<int>(random.below(static_cast<std::uint64_t>(width)));
            auto y = static_cast<int>(random.below(static_cast<std::uint64_t>(height)));
            if (random.chance(25)) {
                host.press(g, x, y);
                held_for = random.between(1, 30);
            } else {
                host.click(g, x, y);
            }
        }
        aircraft.step();
        host.update();
        bool running = aircraft.state().running;
        if (running && !was_running) ++starts;
        if (running) ++running_updates;
        was_running = running;
        if (!host.traps().empty() || !host.problems().empty()) {
            std::cerr << "panel-soak: update " << update << ": "
                      << (!host.traps().empty() ? "a trap fired: " + host.traps().front().module + " called entry " +
                                                      std::to_string(host.traps().front().entry)
                                                : "the host reported: " + host.problems().front())
                      << "\n";
            return 1;
        }
        host.clear_key_events();
        if (update % every == 0 || update == updates) sample(update);
    }
    host.stop();
    std::cout << "panel-soak: " << updates << " updates of " << gauges.size() << " gauges; resident at the start "
              << first << " KiB, after the first tenth " << settled << " KiB, at the end " << last << " KiB, highest "
              << highest << " KiB; the engine started " << starts << " times and ran " << running_updates
              << " updates\n";
    if (last > settled + growth_kib) {
        std::cerr << "panel-soak: resident memory grew by " << (last - settled)
                  << " KiB after the first tenth (at most " << growth_kib << " allowed)\n";
        return 1;
    }
    return 0;
}
