// The panel host and the renderer side by side with their references, each
// measured in the same run:
//   update: host.update() against the gauges' own routines called bare;
//   full frame: every pixel of the panel repainted, against a memcpy of as
//     many pixels, and against the same frame composed with Cairo;
//   incremental frame: a frame after one update of the climb, against the
//     full frame (checked to be the same pixels before timing);
//   scale: update and full frame for 17, 68 and 272 gauges.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <iostream>
#include <stdexcept>

#include "cairo_frame.h"
#include "demo_panel.h"
#include "panel/gauge_view.h"

using namespace panel_host;

namespace {

constexpr int kTiles17 = 1;

// The arguments of the scale runs: tiles of the 17-gauge demo panel.
void scale_args(benchmark::internal::Benchmark* b) { b->ArgName("gauges")->Arg(17)->Arg(68)->Arg(272); }
int tiles_of(const benchmark::State& state) { return static_cast<int>(state.range(0) / 17); }

void report_panel(benchmark::State& state, const bench::BenchPanel& panel) {
    state.counters["gauges"] = static_cast<double>(panel.placements.size());
    state.counters["pixels"] = static_cast<double>(panel.width) * panel.height;
}

// --- Update -----------------------------------------------------------------

// One whole panel update: every gauge's pre-update, the variables
// refreshed from the simulator values, the update routines, needle and
// slider geometry, pre-draw and the draw pass, in panel order.
void BM_Update(benchmark::State& state) {
    bench::BenchPanel& panel = bench::panel_of(tiles_of(state));
    for (auto _ : state) panel.host.update();
    report_panel(state, panel);
}
BENCHMARK(BM_Update)->Apply(scale_args);

// The same gauges' callbacks (pre-update, pre-draw) and element update
// routines, called straight through their pointers in a loop.
void BM_UpdateBare(benchmark::State& state) {
    bench::BenchPanel& panel = bench::panel_of(tiles_of(state));
    PanelHost& host = panel.host;
    struct Routine {
        UINT32 kind;
        ELEMENT_HEADER* header;  // the module's own record, holding its routines
    };
    struct Bare {
        int gauge;
        GAUGE_CALLBACK callback;
        GAUGE_HEADER* header;
        std::vector<Routine> routines;
    };
    std::vector<Bare> bare;
    for (int g = 0; g < host.gauge_count(); ++g) {
        const GaugeView gauge(host, g);
        Bare b{g, host.header(g)->gauge_callback, host.header(g), {}};
        for (int i = 0; i < gauge.element_count(); ++i) {
            const PlacedElement element = gauge.element(i);
            b.routines.push_back(Routine{element.kind, element.record});
        }
        bare.push_back(std::move(b));
    }
    for (auto _ : state) {
        for (const Bare& b : bare) {
            // The module the calls come from, as any host must know it for
            // the calls back.
            ModuleCaller calling(host, b.gauge);
            if (b.callback != nullptr) b.callback(b.header, ServicePreUpdate, 0);
            for (const Routine& r : b.routines) {
                double v = 0.0;
                switch (r.kind) {
                    case ELEMENT_TYPE_NEEDLE: {
                        auto* needle = reinterpret_cast<ELEMENT_NEEDLE*>(r.header);
                        if (needle->update_cb) v = needle->update_cb(needle);
                        break;
                    }
                    case ELEMENT_TYPE_ICON: {
                        auto* icon = reinterpret_cast<ELEMENT_ICON*>(r.header);
                        if (icon->update_cb) v = icon->update_cb(icon);
                        break;
                    }
                    case ELEMENT_TYPE_SLIDER: {
                        auto* slider = reinterpret_cast<ELEMENT_SLIDER*>(r.header);
                        if (slider->update_x) v = slider->update_x(slider);
                        if (slider->update_y) v += slider->update_y(slider);
                        break;
                    }
                    default: break;
                }
                benchmark::DoNotOptimize(v);
            }
            if (b.callback != nullptr) b.callback(b.header, ServicePreDraw, 0);
        }
    }
    report_panel(state, panel);
}
BENCHMARK(BM_UpdateBare)->Apply(scale_args);

// --- Frames -----------------------------------------------------------------

bool night_of(const benchmark::State& state) { return state.range(0) != 0; }

// A complete redraw: every pixel of every gauge repainted from its kept face
// layer with every moving element drawn over it, then every gauge onto the
// panel.
void full_frames(benchmark::State& state, bench::BenchPanel& panel, bool night) {
    Renderer renderer(panel.host);
    FrameOptions options;
    options.night = night;
    Frame first = renderer.draw(panel.placements, options);
    if (!first.ok()) {
        state.SkipWithError(first.error.c_str());
        return;
    }
    first = Frame{};
    // Untimed: the first repaints touch memory the panel has not used yet.
    for (int i = 0; i < 3; ++i) {
        renderer.repaint();
        renderer.draw(panel.placements, options);
    }
    long long repainted = 0;
    for (auto _ : state) {
        renderer.repaint();
        Frame frame = renderer.draw(panel.placements, options);
        repainted = frame.repainted;
        benchmark::DoNotOptimize(frame.image.get());
    }
    report_panel(state, panel);
    state.counters["repainted"] = static_cast<double>(repainted);
}

void BM_FullFrame(benchmark::State& state) { full_frames(state, bench::panel_of(kTiles17), night_of(state)); }
BENCHMARK(BM_FullFrame)->ArgName("night")->Arg(0)->Arg(1);

void BM_FullFrameScale(benchmark::State& state) { full_frames(state, bench::panel_of(tiles_of(state)), false); }
BENCHMARK(BM_FullFrameScale)->Apply(scale_args)->MinTime(2.0);

// The first frame of a renderer: every bitmap made an image, every face
// layer drawn at its size, then the frame.
void BM_FirstFrame(benchmark::State& state) {
    bench::BenchPanel& panel = bench::panel_of(kTiles17);
    Renderer renderer(panel.host);
    for (auto _ : state) {
        Frame frame = renderer.draw_full(panel.placements);
        benchmark::DoNotOptimize(frame.image.get());
    }
    report_panel(state, panel);
}
BENCHMARK(BM_FirstFrame)->Unit(benchmark::kMillisecond);

// A plain copy of as many pixels as the frame has.
void BM_Memcpy(benchmark::State& state) {
    bench::BenchPanel& panel = bench::panel_of(tiles_of(state));
    std::size_t bytes = static_cast<std::size_t>(panel.width) * panel.height * 4;
    std::vector<std::uint32_t> from(bytes / 4, 0xFF2E2822u), to(bytes / 4);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    report_panel(state, panel);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_Memcpy)->Apply(scale_args);

void BM_CairoFrame(benchmark::State& state) {
    bench::BenchPanel& panel = bench::panel_of(kTiles17);
    bench::CairoPanel cairo(panel);
    bool night = night_of(state);
    for (auto _ : state) cairo.draw(night);
    report_panel(state, panel);
}
BENCHMARK(BM_CairoFrame)->ArgName("night")->Arg(0)->Arg(1);

// A frame when nothing has moved since the last one: what every frame
// costs before it repaints anything.
void BM_IdleFrame(benchmark::State& state) {
    bench::BenchPanel& panel = bench::panel_of(kTiles17);
    Renderer renderer(panel.host);
    Frame first = renderer.draw(panel.placements);
    first = Frame{};
    for (auto _ : state) {
        Frame frame = renderer.draw(panel.placements);
        benchmark::DoNotOptimize(frame.image.get());
    }
    report_panel(state, panel);
}
BENCHMARK(BM_IdleFrame);

// A frame after one update of the climb: the aircraft model steps, the
// panel updates (neither timed), the renderer draws what moved. Six minutes
// of the flight at six updates a second, from the throttle opened: the
// roll, the climb, the turn and the level-off.
void BM_IncrementalFrame(benchmark::State& state) {
    bench::BenchPanel& panel = bench::panel_of(kTiles17, true);
    Renderer renderer(panel.host);
    Frame first = renderer.draw(panel.placements);
    // Once before timing: an incremental frame is the full redraw's pixels.
    panel.step();
    Frame next = renderer.draw(panel.placements);
    Frame full = renderer.draw_full(panel.placements);
    if (!first.ok() || !next.ok() || !full.ok()) {
        state.SkipWithError("a frame could not be drawn");
        return;
    }
    long long differing = pixels_differing(next.image, full.image);
    if (differing != 0) {
        std::string why =
            "the incremental frame differs from a full redraw in " + std::to_string(differing) + " pixels";
        state.SkipWithError(why.c_str());
        return;
    }
    first = Frame{};
    next = Frame{};
    full = Frame{};
    long long repainted = 0;
    for (auto _ : state) {
        panel.step();
        auto begin = std::chrono::steady_clock::now();
        Frame frame = renderer.draw(panel.placements);
        benchmark::DoNotOptimize(frame.image.get());
        auto end = std::chrono::steady_clock::now();
        repainted += frame.repainted;
        frame = Frame{};
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
    }
    report_panel(state, panel);
    state.counters["repainted"] = static_cast<double>(repainted) / static_cast<double>(state.iterations());
    bench::drop_panel();
}
BENCHMARK(BM_IncrementalFrame)->UseManualTime()->Iterations(2160);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    try {
        benchmark::RunSpecifiedBenchmarks();
    } catch (const std::exception& e) {
        std::cerr << "panel_bench: " << e.what() << "\n";
        return 1;
    }
    bench::drop_panel();
    benchmark::Shutdown();
    return 0;
}
