// The panel host and the renderer side by side with their references. Each
// benchmark times a piece of work and its reference by turns, in blocks,
// so that both see the same machine (the report takes the ratio of the
// two, repetition by repetition):
//   update: host.update() against the gauges' own routines called bare;
//   the link's cost: the demo panel's update with the link module added,
//     against the same panel without it;
//   full frame: every pixel of the panel repainted, against a memcpy of as
//     many pixels in cache, and against the same frame composed by two
//     Cairo hosts (checked once to be the same picture before timing);
//   incremental frame: a frame after one update of the climb, against the
//     full frame (checked to be the same pixels before timing);
//   scale: the full frame for 17, 68 and 272 gauges against one fixed
//     reference, the in-cache memcpy of the 17 gauges' frame;
//   memcpy out of cache (a buffer larger than the last-level cache)
//     against in cache: the machine's copy bandwidth;
//   the needle path: one turned needle, ours against pixman's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <iostream>
#include <stdexcept>

#include "cairo_frame.h"
#include "demo_panel.h"
#include "feed/feed_socket.h"
#include "panel/gauge_view.h"
#include "render/needle_rotate.h"
#include "render/png_file.h"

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

// --- Work by turns ------------------------------------------------------------

// A piece of work: `run` timed, `before` (when given) run untimed before
// each run, `block` runs at a turn.
struct Work {
    std::function<void()> run;
    std::function<void()> before;
    int block = 1;
};

double seconds_of(const Work& work) {
    using Clock = std::chrono::steady_clock;
    if (!work.before) {
        auto start = Clock::now();
        for (int i = 0; i < work.block; ++i) work.run();
        return std::chrono::duration<double>(Clock::now() - start).count();
    }
    double total = 0;
    for (int i = 0; i < work.block; ++i) {
        work.before();
        auto start = Clock::now();
        work.run();
        total += std::chrono::duration<double>(Clock::now() - start).count();
    }
    return total;
}

// Each iteration runs a block of each, the first by turns: the counters
// are the time a run of each (measured_ns, reference_ns) and their ratio.
void by_turns(benchmark::State& state, const Work& measured, const Work& reference) {
    double measured_s = 0, reference_s = 0;
    std::int64_t measured_runs = 0, reference_runs = 0;
    bool measured_first = true;
    for (auto _ : state) {
        if (measured_first) {
            measured_s += seconds_of(measured);
            reference_s += seconds_of(reference);
        } else {
            reference_s += seconds_of(reference);
            measured_s += seconds_of(measured);
        }
        measured_first = !measured_first;
        measured_runs += measured.block;
        reference_runs += reference.block;
    }
    state.counters["measured_ns"] = measured_s / double(measured_runs) * 1e9;
    state.counters["reference_ns"] = reference_s / double(reference_runs) * 1e9;
    state.counters["ratio"] = (measured_s / double(measured_runs)) / (reference_s / double(reference_runs));
}

// A copy of `bytes` between two buffers of their own.
struct Copy {
    explicit Copy(std::size_t bytes) : from(bytes / 4, 0xFF2E2822u), to(bytes / 4) {}
    void operator()() {
        std::memcpy(to.data(), from.data(), from.size() * 4);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    std::size_t bytes() const { return from.size() * 4; }
    std::vector<std::uint32_t> from, to;
};

std::size_t frame_bytes(const bench::BenchPanel& panel) {
    return static_cast<std::size_t>(panel.width) * static_cast<std::size_t>(panel.height) * 4;
}

// The largest cache the benchmark library knows of.
std::size_t last_level_cache() {
    std::size_t largest = 0;
    for (const auto& cache : benchmark::CPUInfo::Get().caches)
        largest = std::max(largest, static_cast<std::size_t>(cache.size));
    return largest > 0 ? largest : std::size_t(32) << 20;
}

// A full frame: every pixel of every gauge repainted from its kept face
// layer with every moving element drawn over it, the panel between them
// cleared.
Work full_frame(Renderer& renderer, const bench::BenchPanel& panel, bool night, int block) {
    FrameOptions options;
    options.night = night;
    return Work{[&renderer, &panel, options] {
                    renderer.repaint();
                    Frame frame = renderer.draw(panel.placements, options);
                    benchmark::DoNotOptimize(frame.image.get());
                },
                {},
                block};
}

// A renderer past its first frames (the first repaints touch memory the
// panel has not used yet); false with the benchmark skipped if it cannot draw.
bool warm(benchmark::State& state, Renderer& renderer, const bench::BenchPanel& panel, bool night) {
    FrameOptions options;
    options.night = night;
    for (int i = 0; i < 4; ++i) {
        renderer.repaint();
        Frame frame = renderer.draw(panel.placements, options);
        if (!frame.ok()) {
            state.SkipWithError(frame.error.c_str());
            return false;
        }
    }
    return true;
}

// --- Update -----------------------------------------------------------------

// The gauges' callbacks (pre-update, pre-draw) and element update routines,
// called straight through their pointers in a loop.
class BareRoutines {
  public:
    explicit BareRoutines(PanelHost& host) : host_(host) {
        for (int g = 0; g < host.gauge_count(); ++g) {
            const GaugeView gauge(host, g);
            Bare b{g, host.header(g)->gauge_callback, host.header(g), {}};
            for (int i = 0; i < gauge.element_count(); ++i) {
                const PlacedElement element = gauge.element(i);
                b.routines.push_back(Routine{element.kind, element.record});
            }
            bare_.push_back(std::move(b));
        }
    }

    void operator()() const {
        for (const Bare& b : bare_) {
            // The module the calls come from, as any host must know it for
            // the calls back.
            ModuleCaller calling(host_, b.gauge);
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

  private:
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
    PanelHost& host_;
    std::vector<Bare> bare_;
};

// One whole panel update (every gauge's pre-update, the variables refreshed
// from the simulator values, the update routines, needle and slider
// geometry, pre-draw and the draw pass, in panel order) against the bare
// routines.
void BM_Update(benchmark::State& state) {
    bench::BenchPanel& panel = bench::panel_of(tiles_of(state));
    BareRoutines bare(panel.host);
    const int block = 2 + 200 / tiles_of(state);
    by_turns(state, Work{[&] { panel.host.update(); }, {}, block}, Work{[&] { bare(); }, {}, block});
    report_panel(state, panel);
}
BENCHMARK(BM_Update)->Apply(scale_args)->MinTime(0.3);

// The demo panel's update with the link module added (its line built and
// sent, its port looked at: where it talks by default, as no file is beside
// the built module), against the same panel without it: the demo panel's
// copies of tile 1, flown alike, beside it in the process. A socket stands
// at the link's default peer, as a live panel's feed would (one already
// there does as well).
void BM_UpdateWithLink(benchmark::State& state) {
    FeedAddress live_feed;
    live_feed.port = 5520;
    FeedSocketOpen live_panel = FeedSocket::open(live_feed, std::nullopt);
    bench::drop_panel();
    bench::BenchPanel with_link(1, 0, {"Kesk_Ravik_link_100"});
    bench::BenchPanel without(1, 1);
    with_link.fly_into_climb();
    without.fly_into_climb();
    constexpr int block = 100;
    by_turns(state, Work{[&] { with_link.host.update(); }, {}, block}, Work{[&] { without.host.update(); }, {}, block});
    report_panel(state, without);
}
BENCHMARK(BM_UpdateWithLink)->MinTime(0.3);

// --- Frames -----------------------------------------------------------------

bool night_of(const benchmark::State& state) { return state.range(0) != 0; }

// Our full frame against a memcpy of as many pixels, in cache.
void BM_FrameVsMemcpy(benchmark::State& state) {
    bench::BenchPanel& panel = bench::panel_of(kTiles17);
    Renderer renderer(panel.host);
    if (!warm(state, renderer, panel, false)) return;
    Copy copy(frame_bytes(panel));
    copy();  // into the cache
    by_turns(state, full_frame(renderer, panel, false, 4), Work{[&] { copy(); }, {}, 12});
    report_panel(state, panel);
}
BENCHMARK(BM_FrameVsMemcpy)->MinTime(0.5);

// Checks once that the Cairo host's frame is ours within the pictures'
// tolerance; false with the benchmark skipped when it is not.
template <typename Host>
bool same_picture(benchmark::State& state, Host& cairo, Renderer& renderer, const bench::BenchPanel& panel,
                  bool night) {
    FrameOptions options;
    options.night = night;
    Frame ours = renderer.draw_full(panel.placements, options);
    cairo.draw(night);
    PictureComparison same = compare_pictures(cairo.picture(), ours.image);
    state.counters["pixels_off"] = static_cast<double>(same.pixels_off);
    state.counters["largest_difference"] = same.largest_difference;
    if (same.matches()) return true;
    std::string why = "the Cairo host's frame differs from ours in " + std::to_string(same.pixels_off) +
                      " pixels (by up to " + std::to_string(same.largest_difference) + ")";
    state.SkipWithError(why.c_str());
    return false;
}

template <typename Host>
void frame_against(benchmark::State& state) {
    bench::BenchPanel& panel = bench::panel_of(kTiles17);
    bool night = night_of(state);
    Renderer renderer(panel.host);
    Host cairo(panel);
    if (!warm(state, renderer, panel, night) || !same_picture(state, cairo, renderer, panel, night)) return;
    by_turns(state, full_frame(renderer, panel, night, 4), Work{[&] { cairo.draw(night); }, {}, 1});
    report_panel(state, panel);
}

// Our full frame against the best Cairo host's and the straightforward one's.
void BM_FrameVsBestCairo(benchmark::State& state) { frame_against<bench::CairoBestPanel>(state); }
BENCHMARK(BM_FrameVsBestCairo)->ArgName("night")->Arg(0)->Arg(1)->MinTime(0.5);

void BM_FrameVsCairo(benchmark::State& state) { frame_against<bench::CairoPanel>(state); }
BENCHMARK(BM_FrameVsCairo)->ArgName("night")->Arg(0)->Arg(1)->MinTime(0.5);

// A frame after one update of the climb (the aircraft model steps and the
// panel updates untimed, the renderer draws what moved) against a full
// frame. Each repetition flies the same six minutes of the flight at six
// updates a second from the throttle opened: the roll, the climb, the turn
// and the level-off.
void BM_IncrementalVsFull(benchmark::State& state) {
    bench::BenchPanel& panel = bench::panel_of(kTiles17, true);
    Renderer renderer(panel.host), full(panel.host);
    Frame first = renderer.draw(panel.placements);
    // Once before timing: an incremental frame is the full redraw's pixels.
    panel.step();
    Frame next = renderer.draw(panel.placements);
    Frame whole = renderer.draw_full(panel.placements);
    if (!first.ok() || !next.ok() || !whole.ok()) {
        state.SkipWithError("a frame could not be drawn");
        return;
    }
    long long differing = pixels_differing(next.image, whole.image);
    if (differing != 0) {
        std::string why =
            "the incremental frame differs from a full redraw in " + std::to_string(differing) + " pixels";
        state.SkipWithError(why.c_str());
        return;
    }
    first = Frame{};
    next = Frame{};
    whole = Frame{};
    if (!warm(state, full, panel, false)) return;
    long long repainted = 0, frames = 0;
    Work incremental{[&] {
                         Frame frame = renderer.draw(panel.placements);
                         benchmark::DoNotOptimize(frame.image.get());
                         repainted += frame.repainted;
                         ++frames;
                     },
                     [&] { panel.step(); }, 12};
    by_turns(state, incremental, full_frame(full, panel, false, 2));
    report_panel(state, panel);
    state.counters["repainted"] = static_cast<double>(repainted) / static_cast<double>(frames);
    bench::drop_panel();
}
BENCHMARK(BM_IncrementalVsFull)->Iterations(180);

// The full frame at 17, 68 and 272 gauges against one fixed reference, a
// memcpy of the 17 gauges' frame in cache: the growth of the ratio is the
// frame's growth, whatever the machine did between the runs.
// The 17 gauges' frame bytes, their panel built once for them.
std::size_t frame_bytes_17() {
    static const std::size_t bytes = frame_bytes(bench::panel_of(kTiles17));
    return bytes;
}

void BM_FrameScale(benchmark::State& state) {
    const std::size_t reference_bytes = frame_bytes_17();
    bench::BenchPanel& panel = bench::panel_of(tiles_of(state));
    Renderer renderer(panel.host);
    if (!warm(state, renderer, panel, false)) return;
    Copy copy(reference_bytes);
    copy();
    const int tiles = tiles_of(state);
    by_turns(state, full_frame(renderer, panel, false, tiles == 1 ? 4 : 1),
             Work{[&] { copy(); }, {}, tiles == 1 ? 12 : 4 * tiles});
    report_panel(state, panel);
}
BENCHMARK(BM_FrameScale)->Apply(scale_args)->MinTime(1.0);

// A copy through buffers twice the last-level cache against one of the
// 17 gauges' frame in cache, both given as the time for the frame's bytes;
// with the machine's copy bandwidth either way.
void BM_MemcpyOutOfCache(benchmark::State& state) {
    const std::size_t bytes = frame_bytes_17();
    Copy in_cache(bytes), out_of_cache(2 * last_level_cache());
    in_cache();
    by_turns(state, Work{[&] { out_of_cache(); }, {}, 1}, Work{[&] { in_cache(); }, {}, 20});
    double scale = double(bytes) / double(out_of_cache.bytes());
    state.counters["measured_ns"] = state.counters["measured_ns"] * scale;
    state.counters["ratio"] = state.counters["ratio"] * scale;
    state.counters["out_of_cache_gbps"] = double(bytes) / state.counters["measured_ns"];
    state.counters["in_cache_gbps"] = double(bytes) / state.counters["reference_ns"];
    state.counters["frame_bytes"] = double(bytes);
    state.counters["buffer_bytes"] = double(out_of_cache.bytes());
}
BENCHMARK(BM_MemcpyOutOfCache)->MinTime(1.0);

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

// --- The needle path ---------------------------------------------------------

// One needle as the airspeed indicator's (240x31: an opaque blade, clear
// around it) turned 37 degrees at half size over a 190x190 face, the whole
// face its box: our path (1 the scalar reference, 2 SSE2, 3 AVX2) against
// pixman's bilinear composite.
void BM_TurnedNeedle(benchmark::State& state) {
    const int path = static_cast<int>(state.range(0));
    const TurnPath ours = path == 1 ? TurnPath::kScalar : path == 2 ? TurnPath::kSse2 : TurnPath::kAvx2;
    if (!turn_path_runs(ours)) {
        state.SkipWithError("the processor lacks this path");
        return;
    }
    Image needle(240, 31, kTurnMargin), face(190, 190);
    for (int y = 0; y < 31; ++y)
        for (int x = 0; x < 240; ++x)
            needle.bits()[y * needle.stride() + x] = (y >= 12 && y < 19 && x >= 20) ? 0xFFE0E0E0u : 0u;
    for (int i = 0; i < 190 * 190; ++i) face.bits()[i] = 0xFF202020u;
    pixman_f_transform forward, reverse;
    pixman_f_transform_init_identity(&forward);
    pixman_f_transform_init_identity(&reverse);
    pixman_f_transform_translate(&forward, &reverse, -20.5, -15.5);
    pixman_f_transform_rotate(&forward, &reverse, std::cos(37 * M_PI / 180), std::sin(37 * M_PI / 180));
    pixman_f_transform_translate(&forward, &reverse, 192.5, 192.5);
    pixman_f_transform_scale(&forward, &reverse, 0.5, 0.5);
    pixman_f_transform_invert(&reverse, &forward);
    pixman_transform fixed;
    pixman_transform_from_pixman_f_transform(&fixed, &reverse);
    const pixman_box32_t box{0, 0, 190, 190};
    Work by_us{[&] {
                   draw_turned(needle, fixed, face.get(), box, nullptr, ours);
                   benchmark::ClobberMemory();
               },
               {},
               20};
    Work by_pixman{[&] {
                       pixman_image_set_transform(needle.get(), &fixed);
                       pixman_image_set_filter(needle.get(), PIXMAN_FILTER_BILINEAR, nullptr, 0);
                       pixman_image_composite32(PIXMAN_OP_OVER, needle.get(), nullptr, face.get(), 0, 0, 0, 0, 0, 0,
                                                190, 190);
                       pixman_image_set_transform(needle.get(), nullptr);
                       benchmark::ClobberMemory();
                   },
                   {},
                   4};
    by_turns(state, by_us, by_pixman);
}
BENCHMARK(BM_TurnedNeedle)->ArgName("path")->DenseRange(1, 3)->MinTime(0.3);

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
