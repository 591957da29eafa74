// What the panel costs in memory and on disk, each against its reference:
//   steady resident memory: a process running the demo panel through six
//     minutes of the climb, a frame drawn after every update, with our
//     renderer against the same with the best Cairo host (and, to show
//     what is whose, with the straightforward one and with no renderer);
//   peak memory: the host's peak resident memory through the demo (the
//     gauge-host program running panel/demo.scn on the native modules)
//     against the bytes of the seventeen modules' bitmap pixels;
//   long run: resident memory after an hour of flight drawn frame by frame
//     against after the first six minutes;
//   module size: each shipped .gau against the bytes of its bitmaps.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>

#include "cairo_frame.h"
#include "demo_panel.h"
#include "load/pe_image.h"

extern char** environ;

using namespace panel_host;

namespace {

std::vector<std::string> panel_modules() {
    PanelRead read = read_panel(bench::paths().panel_file);
    if (!read.ok()) throw std::runtime_error(read.error);
    std::vector<std::string> modules;
    for (const auto& g : read.layout.windows.front().gauges) modules.push_back(g.module);
    return modules;
}

// The pixel bytes of every bitmap of the panel's modules, as the modules
// carry them (width x height x depth / 8), read from the shipped .gau files.
double bitmap_pixel_bytes() {
    double bytes = 0;
    for (const auto& module : panel_modules()) {
        PeReadResult read = read_pe_file(std::string(BENCH_GAU_DIR) + "/" + module + ".gau");
        if (!read.ok()) throw std::runtime_error(read.error);
        for (const auto& b : read.image.bitmaps) bytes += double(b.width) * std::abs(b.height) * b.depth / 8.0;
    }
    return bytes;
}

// The demo run by the host program itself, in a process of its own.
void BM_DemoPeakMemory(benchmark::State& state) {
    std::filesystem::create_directories(BENCH_OUTPUT_DIR);
    std::string program = BENCH_GAUGE_HOST;
    std::string modules = bench::paths().modules;
    std::string output = std::string(BENCH_OUTPUT_DIR) + "/demo";
    std::string scenario = BENCH_DEMO_SCENARIO;
    long peak_kib = 0;
    for (auto _ : state) {
        std::vector<std::string> args{program, "--modules", modules, "--output", output, scenario};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        std::string log = std::string(BENCH_OUTPUT_DIR) + "/demo_run.log";
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        pid_t pid = 0;
        int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (failed != 0) {
            state.SkipWithError("gauge-host could not be started");
            return;
        }
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError(("the demo failed; see " + log).c_str());
            return;
        }
        peak_kib = usage.ru_maxrss;
    }
    double pixels = bitmap_pixel_bytes();
    state.counters["peak_rss_bytes"] = double(peak_kib) * 1024.0;
    state.counters["bitmap_pixel_bytes"] = pixels;
    state.counters["ratio"] = double(peak_kib) * 1024.0 / pixels;
}
BENCHMARK(BM_DemoPeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

long resident_bytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// --- Steady resident memory --------------------------------------------------

// The drawers a running panel is measured with, by the name a child
// process is started with.
constexpr const char* kDrawers[] = {"ours", "cairo-best", "cairo", "none"};

// In a process of its own: the demo panel flown into the climb, then six
// minutes of it at six updates a second with a frame drawn by `drawer`
// after every update; prints the resident bytes then.
int resident_child(const std::string& drawer) {
    bench::BenchPanel& panel = bench::panel_of(1);
    std::unique_ptr<Renderer> ours;
    std::unique_ptr<bench::CairoBestPanel> best;
    std::unique_ptr<bench::CairoPanel> plain;
    if (drawer == "ours") ours = std::make_unique<Renderer>(panel.host);
    if (drawer == "cairo-best") best = std::make_unique<bench::CairoBestPanel>(panel);
    if (drawer == "cairo") plain = std::make_unique<bench::CairoPanel>(panel);
    for (int i = 0; i < 6 * 60 * 6; ++i) {
        panel.step();
        panel.host.clear_key_events();
        if (ours) {
            Frame frame = ours->draw(panel.placements);
            if (!frame.ok()) throw std::runtime_error(frame.error);
        }
        if (best) best->draw(false);
        if (plain) plain->draw(false);
    }
    std::printf("%ld\n", resident_bytes());
    return 0;
}

// Runs this program as a child drawing with `drawer`; its resident bytes.
double resident_of(const std::string& drawer) {
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) throw std::runtime_error("no pipe for the child");
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string flag = "--resident-child=" + drawer;
    char* argv[] = {self.data(), flag.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
    pid_t pid = 0;
    int failed = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_ends[1]);
    std::string out;
    char buffer[256];
    for (ssize_t n; (n = read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<std::size_t>(n));
    close(pipe_ends[0]);
    int status = 0;
    if (failed == 0) waitpid(pid, &status, 0);
    if (failed != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || out.empty())
        throw std::runtime_error("the child drawing with " + drawer + " failed");
    return std::stod(out);
}

// Ours against the best Cairo host's, each in a fresh process; the
// straightforward host and no renderer beside them.
void BM_SteadyResident(benchmark::State& state) {
    for (auto _ : state) {
        for (const char* drawer : kDrawers) state.counters[std::string("resident_") + drawer] = resident_of(drawer);
    }
    state.counters["ratio"] = state.counters["resident_ours"] / state.counters["resident_cairo-best"];
}
BENCHMARK(BM_SteadyResident)->Iterations(1)->Unit(benchmark::kMillisecond);

// An hour of flight at six updates a second, a frame drawn after every
// update, as a host drives its panel: the key events it has handled are
// cleared as it goes.
void BM_LongRun(benchmark::State& state) {
    long after_warmup = 0, after_run = 0;
    constexpr int kWarmup = 6 * 60 * 6, kRun = 6 * 60 * 60;
    for (auto _ : state) {
        bench::BenchPanel& panel = bench::panel_of(1, true);
        Renderer renderer(panel.host);
        auto run = [&](int updates) {
            for (int i = 0; i < updates; ++i) {
                panel.step();
                panel.host.clear_key_events();
                Frame frame = renderer.draw(panel.placements);
                benchmark::DoNotOptimize(frame.image.get());
            }
        };
        run(kWarmup);
        after_warmup = resident_bytes();
        run(kRun - kWarmup);
        after_run = resident_bytes();
        bench::drop_panel();
    }
    state.counters["rss_after_6min"] = double(after_warmup);
    state.counters["rss_after_1h"] = double(after_run);
    state.counters["growth_bytes"] = double(after_run - after_warmup);
    state.counters["ratio"] = double(after_run) / double(after_warmup);
}
BENCHMARK(BM_LongRun)->Iterations(1)->Unit(benchmark::kMillisecond);

// One shipped module file against its bitmaps' resource bytes (header,
// palette and pixels, as the file carries them).
void module_size(benchmark::State& state, const std::string& module) {
    std::string path = std::string(BENCH_GAU_DIR) + "/" + module + ".gau";
    double file = 0, bitmaps = 0;
    for (auto _ : state) {
        PeReadResult read = read_pe_file(path);
        if (!read.ok()) {
            state.SkipWithError(read.error.c_str());
            return;
        }
        file = double(std::filesystem::file_size(path));
        bitmaps = 0;
        for (const auto& b : read.image.bitmaps) bitmaps += double(b.dib.size());
    }
    state.counters["file_bytes"] = file;
    state.counters["bitmap_bytes"] = bitmaps;
    state.counters["other_bytes"] = file - bitmaps;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string child = "--resident-child=";
    if (argc == 2 && std::strncmp(argv[1], child.c_str(), child.size()) == 0) {
        try {
            return resident_child(argv[1] + child.size());
        } catch (const std::exception& e) {
            std::cerr << "footprint_bench: " << e.what() << "\n";
            return 1;
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    try {
        for (const auto& module : panel_modules())
            benchmark::RegisterBenchmark(("BM_ModuleSize/" + module).c_str(), module_size, module)->Iterations(1);
        benchmark::RunSpecifiedBenchmarks();
    } catch (const std::exception& e) {
        std::cerr << "footprint_bench: " << e.what() << "\n";
        return 1;
    }
    bench::drop_panel();
    benchmark::Shutdown();
    return 0;
}
