// What the panel costs in memory and on disk, each against its reference:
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

#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>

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
