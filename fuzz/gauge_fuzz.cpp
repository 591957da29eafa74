// gauge-fuzz: plays random but valid-looking panels at the shipped modules
// and checks after every step that nothing went wrong.
//
//   gauge-fuzz --modules DIR --manifest FILE [--steps N] [--seed S] [--only MODULE]...
//
// For each module (the shipped ones the manifest declares, or those named
// with --only) it builds panels of the module and up to two others in a
// random order, and runs N steps on them: hostile simulator values (not a
// number, the infinities, ±1e308, denormals, -0, whole numbers near each
// table row and limit), updates, clicks, presses and releases on and off
// the gauges, services with known and unknown ids at any time, failures set
// and cleared, the published variable written, the panel stopped and
// started, a neighbour unloaded and loaded again. After every step: no trap
// and no host problem; every needle direction and slider offset finite; the
// limits of the gauges that limit what they show; lit and normal sets never
// visible together. Under the sanitizers a fault stops the run with its
// report. The first broken rule stops the run with the module, the seed,
// the step and the steps before it; exit status 1. Bad arguments: 2.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <limits>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/printable.h"
#include "common/text_file.h"
#include "fuzz_values.h"
#include "panel/panel_host.h"

namespace {

using panel_host::ElementView;
using panel_host::PanelHost;

#if defined(_WIN32)
const char* const kModuleSuffix = ".gau";
#else
const char* const kModuleSuffix = ".so";
#endif

// What a gauge may show: element values within low .. high (a NaN breaks a
// range that asks for finite values), and its lit and normal sets.
struct Range {
    int element;
    double low;
    double high;
    bool finite;
};

struct Rules {
    const char* module;
    std::vector<Range> ranges;
    std::vector<int> lit;     // chain indexes of the lit set
    std::vector<int> normal;  // of the normal set
};

constexpr double kInfinity = std::numeric_limits<double>::infinity();

const std::vector<Rules>& all_rules() {
    static const std::vector<Rules> rules = {
        // Speed needles within 0 .. 255 km/h; HighMark 20 .. 250, LowMark 0 .. 250.
        {"Kesk_Ravik_spd_100",
         {{1, 0, 255, true},
          {4, 0, 255, true},
          {2, 20, 250, true},
          {5, 20, 250, true},
          {3, 0, 250, true},
          {6, 0, 250, true}},
         {1, 2, 3},
         {4, 5, 6}},
        // Altitude needles within 0 .. 8000 m.
        {"Kesk_Ravik_alt_100", {{2, 0, 8000, true}, {4, 0, 8000, true}}, {1, 2, 3}, {4, 5}},
        // At most 1600 rpm, no lower limit.
        {"Kesk_Ravik_rpm_100", {{2, -kInfinity, 1600, false}, {3, -kInfinity, 1600, false}}, {1, 2}, {3}},
        // The coolant needle stops at 1300, the 90 degree mark.
        {"Kesk_Ravik_cw_100", {{1, -kInfinity, 1300, false}}, {}, {}},
        {"Kesk_Ravik_fuelanl_100", {}, {1, 2}, {3}},
        {"Kesk_Ravik_fuelanr_100", {}, {1, 2}, {3}},
    };
    return rules;
}

const Rules* rules_of(const std::string& module) {
    for (const auto& r : all_rules())
        if (module == r.module) return &r;
    return nullptr;
}

// The tokens the gauges read, and a few no gauge reads.
const std::vector<SINT32> kTokens = {3, 4, 5, 10, 61, 74, 83, 303, 304, 390, 392, 393, 399, 400, 401, 418, 425};
const std::vector<SINT32> kOtherTokens = {0, -1, 1, 2, 6, 11, 60, 62, 389, 391, 402, 1000, INT32_MAX, INT32_MIN};
// Services the life cycle sends, and ids it never sends.
const std::vector<SINT32> kServices = {3, 4, 6, 10, 12};
const std::vector<SINT32> kUnknownServices = {0, 1, 2, 5, 7, 8, 9, 11, 13, 14, 15, 100, -1, INT32_MAX, INT32_MIN};
// Limits and thresholds the gauges are built around.
const std::vector<double> kLimits = {0,    1,    2,    3,    4,    5,   10,   12,    20,       23,     24,   50,
                                     59,   60,   100,  137,  147,  175, 250,  255,   300,      500,    1300, 1600,
                                     1700, 1800, 7000, 8000, 0.05, 0.5, 0.95, 1.852, 3.785412, 0.3048, 2048};

enum class Act { Token, Update, Click, Press, Release, Service, Failure, Variable, Restart, Reload, Cursor };

struct Action {
    Act act = Act::Update;
    int gauge = -1;
    long long a = 0;
    long long b = 0;
    double value = 0.0;
};

std::string action_text(const Action& x, const PanelHost& host) {
    std::ostringstream out;
    std::string who = x.gauge >= 0 ? host.module_name(x.gauge) : "";
    switch (x.act) {
        case Act::Token: out << "token " << x.a << " " << fuzz::number_text(x.value); break;
        case Act::Update: out << "update " << x.a; break;
        case Act::Click: out << "click " << who << " " << x.a << " " << x.b; break;
        case Act::Press: out << "press " << who << " " << x.a << " " << x.b; break;
        case Act::Release: out << "release"; break;
        case Act::Service: out << "service " << who << " " << x.a; break;
        case Act::Failure: out << (x.b ? "fail " : "restore ") << x.a; break;
        case Act::Variable: out << "var selpos " << fuzz::number_text(x.value); break;
        case Act::Restart: out << "stop, start"; break;
        case Act::Reload: out << "stop, unload and load " << who << ", start"; break;
        case Act::Cursor: out << "cursor " << who << " " << x.a << " " << x.b; break;
    }
    return out.str();
}

struct Options {
    std::string module_dir;
    std::string manifest;
    long long steps = 1000000;
    std::uint64_t seed = 1;
    std::vector<std::string> only;
};

// Shipped modules of the manifest: name|description|version|imports|bitmaps|test-only.
bool shipped_modules(const std::string& manifest, std::vector<std::string>& modules, std::string& error) {
    std::string text;
    if (auto why = panel_host::read_text_file(manifest, "manifest", text); !why.empty()) {
        error = manifest + ": " + why;
        return false;
    }
    std::istringstream file(text);
    std::string line;
    int number = 0;
    while (std::getline(file, line)) {
        ++number;
        if (line.empty()) continue;
        std::vector<std::string> fields;
        std::stringstream stream(line);
        std::string field;
        while (std::getline(stream, field, '|')) fields.push_back(field);
        if (line.back() == '|') fields.push_back("");
        if (fields.size() != 6 || fields[0].empty()) {
            error = manifest + ":" + std::to_string(number) + ": expected six fields separated by |";
            return false;
        }
        if (fields[5].empty()) modules.push_back(fields[0]);
    }
    if (modules.empty()) {
        error = manifest + ": declares no shipped module";
        return false;
    }
    return true;
}

// The values of the needle tables of a loaded gauge: the host checked the
// records at load, so the chain may be walked here.
void table_values(const PanelHost& host, int gauge, std::vector<double>& values) {
    GAUGE_HEADER* header = host.header(gauge);
    if (header == nullptr || header->elements_list == nullptr) return;
    ELEMENT_HEADER* element = header->elements_list[0];
    for (int i = 0; element != nullptr && i < host.element_count(gauge); ++i) {
        if (element->element_type == ELEMENT_TYPE_NEEDLE) {
            auto* needle = reinterpret_cast<ELEMENT_NEEDLE*>(element);
            for (UINT32 row = 0; row < needle->nonlinearity_table_size; ++row)
                values.push_back(needle->nonlinearity_table[row].value);
        }
        element = element->next_element != nullptr ? element->next_element[0] : nullptr;
    }
}

class Run {
  public:
    Run(const Options& options, const std::vector<std::string>& modules, const std::string& module)
        : options_(options),
          modules_(modules),
          module_(module),
          seed_(fuzz::seed_of(module, options.seed)),
          random_(seed_) {}

    // Steps done; a broken rule is reported to `err` and ends the run.
    bool run(std::ostream& out, std::ostream& err) {
        while (steps_ < options_.steps) {
            if (!episode(err)) return false;
        }
        out << "gauge-fuzz: " << module_ << ": " << steps_ << " steps, " << panels_ << " panels, no report (seed "
            << options_.seed << ")\n";
        return true;
    }

  private:
    const Options& options_;
    const std::vector<std::string>& modules_;
    std::string module_;
    std::uint64_t seed_;
    fuzz::Random random_;
    long long steps_ = 0;
    long long panels_ = 0;
    std::unique_ptr<PanelHost> host_;
    std::vector<int> gauges_;  // of the panel, the module under test first
    std::vector<double> near_;
    Action recent_[32];
    long long recorded_ = 0;
    bool held_ = false;
    // Until its first update after a start an element shows the host's 0,
    // and after a failure is set or cleared what it showed before: the
    // ranges hold from the next update on, on elements not failed.
    bool updated_ = false;

    std::string path_of(const std::string& module) const { return options_.module_dir + "/" + module + kModuleSuffix; }

    bool load(const std::string& module, std::ostream& err) {
        auto outcome = host_->load(path_of(module));
        if (!outcome.ok()) {
            err << "gauge-fuzz: " << outcome.error << "\n";
            return false;
        }
        gauges_.push_back(outcome.gauge);
        return true;
    }

    // One panel: the module and up to two others, in a random order, then
    // steps on it until the episode's length.
    bool episode(std::ostream& err) {
        ++panels_;
        panel_host::HostOptions host_options;
        host_options.repeat_delay_updates = static_cast<int>(random_.between(0, 6));
        host_options.repeat_interval_updates = static_cast<int>(random_.between(0, 4));
        host_ = std::make_unique<PanelHost>(host_options);
        gauges_.clear();
        held_ = false;
        updated_ = false;
        recorded_ = 0;
        std::vector<std::string> panel = {module_};
        for (int n = static_cast<int>(random_.below(3)); n > 0; --n) {
            const std::string& other = random_.pick(modules_);
            bool already = false;
            for (const auto& m : panel) already = already || m == other;
            if (!already) panel.push_back(other);
        }
        // The module under test anywhere in panel order.
        std::swap(panel[0], panel[static_cast<std::size_t>(random_.below(panel.size()))]);
        for (const auto& m : panel)
            if (!load(m, err)) return false;
        under_test_ = host_->find_gauge(module_);
        near_ = kLimits;
        for (int g : gauges_) table_values(*host_, g, near_);
        // Values set before the start, and services before the start.
        for (int i = static_cast<int>(random_.below(8)); i > 0; --i)
            host_->set_token(random_.pick(kTokens), fuzz::hostile_value(random_, near_));
        if (random_.chance(10)) host_->service(random_.pick(gauges_), random_.pick(kServices));
        if (!check(err, "after loading")) return false;
        host_->start();
        updated_ = false;
        if (!check(err, "after the start")) return false;
        // Starts are costly (every bitmap is read again), so panels last
        // long and the life cycle restarts now and then.
        long long length = random_.between(20000, 200000);
        for (long long i = 0; i < length && steps_ < options_.steps; ++i) {
            step();
            ++steps_;
            if (!check(err, "")) return false;
            if (steps_ % 1024 == 0) host_->clear_key_events();  // the host's log, not the gauges'
        }
        host_.reset();
        return true;
    }

    int under_test_ = -1;

    int any_gauge() {
        // The module under test most often.
        if (random_.chance(60) && host_->loaded(under_test_)) return under_test_;
        for (int tries = 0; tries < 8; ++tries) {
            int g = random_.pick(gauges_);
            if (host_->loaded(g)) return g;
        }
        return under_test_;
    }

    // A point on the gauge, near it, or far off.
    PIXPOINT point_on(int gauge) {
        int width = host_->background_width(gauge), height = host_->background_height(gauge);
        if (width <= 0) width = 400;
        if (height <= 0) height = 400;
        switch (random_.below(10)) {
            case 0: {
                static const int far[] = {INT32_MIN, INT32_MAX, -1, 0, 1, -100000, 100000};
                return PIXPOINT{far[random_.below(7)], far[random_.below(7)]};
            }
            case 1: {
                const int edges_x[] = {-1, 0, width - 1, width, width / 2};
                const int edges_y[] = {-1, 0, height - 1, height, height / 2};
                return PIXPOINT{edges_x[random_.below(5)], edges_y[random_.below(5)]};
            }
            case 2:
            case 3:
                return PIXPOINT{static_cast<SINT32>(random_.between(-20, width + 20)),
                                static_cast<SINT32>(random_.between(-20, height + 20))};
            default:
                return PIXPOINT{static_cast<SINT32>(random_.below(static_cast<std::uint64_t>(width))),
                                static_cast<SINT32>(random_.below(static_cast<std::uint64_t>(height)))};
        }
    }

    void record(const Action& action) { recent_[recorded_++ % 32] = action; }

    void step() {
        Action x;
        std::uint64_t roll = random_.below(1000);
        std::uint64_t rare = random_.below(100000);
        if (rare < 5) {
            restart();
        } else if (rare < 7) {
            reload();
        } else if (roll < 300) {
            x.act = Act::Token;
            x.a = random_.chance(95) ? random_.pick(kTokens) : random_.pick(kOtherTokens);
            x.value = fuzz::hostile_value(random_, near_);
            record(x);
            host_->set_token(static_cast<SINT32>(x.a), x.value);
        } else if (roll < 600) {
            x.act = Act::Update;
            x.a = random_.chance(90) ? 1 : random_.between(2, 8);
            record(x);
            host_->update(static_cast<int>(x.a));
            updated_ = true;
        } else if (roll < 760) {
            // Clicks come in storms: several at once, on one gauge.
            x.gauge = any_gauge();
            for (int n = random_.chance(20) ? static_cast<int>(random_.between(2, 12)) : 1; n > 0; --n) {
                PIXPOINT p = point_on(x.gauge);
                x.act = Act::Click;
                x.a = p.x;
                x.b = p.y;
                record(x);
                host_->click(x.gauge, p.x, p.y);
            }
            held_ = false;
        } else if (roll < 830) {
            x.act = Act::Press;
            x.gauge = any_gauge();
            PIXPOINT p = point_on(x.gauge);
            x.a = p.x;
            x.b = p.y;
            record(x);
            host_->press(x.gauge, p.x, p.y);
            held_ = true;
        } else if (roll < 870) {
            x.act = Act::Release;
            record(x);
            host_->release();
            held_ = false;
        } else if (roll < 910) {
            x.act = Act::Service;
            x.gauge = any_gauge();
            x.a = random_.chance(60) ? random_.pick(kServices) : random_.pick(kUnknownServices);
            record(x);
            host_->service(x.gauge, static_cast<SINT32>(x.a));
        } else if (roll < 950) {
            x.act = Act::Failure;
            x.a = random_.chance(80) ? random_.between(0, 64) : static_cast<long long>(random_.next() & 0xFFFFFFFFu);
            x.b = random_.chance(50);
            record(x);
            host_->set_failure(static_cast<UINT32>(x.a), x.b != 0);
            // An element under failure action 2 keeps what it showed.
            updated_ = false;
        } else if (roll < 970) {
            x.act = Act::Variable;
            x.value =
                random_.chance(50) ? static_cast<double>(random_.between(-2, 3)) : fuzz::hostile_value(random_, near_);
            record(x);
            host_->set_named_variable("selpos", x.value);
        } else {
            x.act = Act::Cursor;
            x.gauge = any_gauge();
            PIXPOINT p = point_on(x.gauge);
            x.a = p.x;
            x.b = p.y;
            record(x);
            (void)host_->cursor_at(x.gauge, p.x, p.y);
            (void)host_->tooltip(x.gauge);
        }
    }

    // The life cycle again: stop, values set while stopped, start.
    void restart() {
        Action x;
        x.act = Act::Restart;
        record(x);
        host_->stop();
        held_ = false;
        for (int i = static_cast<int>(random_.below(4)); i > 0; --i)
            host_->set_token(random_.pick(kTokens), fuzz::hostile_value(random_, near_));
        if (random_.chance(20)) host_->service(any_gauge(), random_.pick(kServices));
        host_->start();
        updated_ = false;
    }

    // A neighbour taken out of the panel and loaded again.
    void reload() {
        int g = random_.pick(gauges_);
        if (g == under_test_ || !host_->loaded(g)) return;
        Action x;
        x.act = Act::Reload;
        x.gauge = g;
        record(x);
        std::string module = host_->module_name(g);
        host_->stop();
        held_ = false;
        host_->unload(g);
        auto outcome = host_->load(path_of(module));
        if (outcome.ok()) gauges_.push_back(outcome.gauge);
        host_->start();
        updated_ = false;
    }

    bool fail(std::ostream& err, const std::string& when, const std::string& what) {
        err << "gauge-fuzz: " << module_ << ": step " << steps_ << " (seed " << options_.seed << ")" << when << ": "
            << what << "\n  on a panel of";
        for (int g : gauges_) err << " " << host_->module_name(g) << (host_->loaded(g) ? "" : " (unloaded)");
        err << "\n  the steps before it on this panel, last one last:\n";
        long long first = recorded_ > 32 ? recorded_ - 32 : 0;
        for (long long i = first; i < recorded_; ++i) err << "    " << action_text(recent_[i % 32], *host_) << "\n";
        return false;
    }

    bool check(std::ostream& err, const char* when) {
        std::string at = *when != '\0' ? std::string(" ") + when : std::string();
        if (!host_->traps().empty())
            return fail(err, at,
                        "a trap fired: " + host_->traps().front().module + " called entry " +
                            std::to_string(host_->traps().front().entry));
        if (!host_->problems().empty()) return fail(err, at, "the host reported: " + host_->problems().front());
        for (int g : gauges_) {
            if (!host_->loaded(g)) continue;
            const std::string module = host_->module_name(g);
            int count = host_->element_count(g);
            for (int i = 0; i < count; ++i) {
                ElementView v = *host_->element(g, i);
                if (v.kind == ELEMENT_TYPE_NEEDLE &&
                    !(std::isfinite(v.needle_degrees) && v.needle_degrees >= 0.0 && v.needle_degrees < 360.0))
                    return fail(err, at,
                                module + " element " + std::to_string(i) + " points " +
                                    fuzz::number_text(v.needle_degrees) + " degrees");
                if (v.kind == ELEMENT_TYPE_SLIDER && !(std::isfinite(v.offset_x) && std::isfinite(v.offset_y)))
                    return fail(err, at,
                                module + " element " + std::to_string(i) + " is displaced by " +
                                    fuzz::number_text(v.offset_x) + " " + fuzz::number_text(v.offset_y));
                if (v.kind == ELEMENT_TYPE_ICON && v.picture < 0)
                    return fail(
                        err, at,
                        module + " element " + std::to_string(i) + " shows picture " + std::to_string(v.picture));
            }
            const Rules* rules = rules_of(module);
            if (rules == nullptr) continue;
            for (const auto& range : rules->ranges) {
                if (!updated_) break;
                if (range.element >= count)
                    return fail(err, at, module + " has no element " + std::to_string(range.element));
                ElementView v = *host_->element(g, range.element);
                if (v.failed) continue;
                double value = v.value;
                bool within = range.finite ? (value >= range.low && value <= range.high)
                                           : !(value < range.low) && !(value > range.high);
                if (!within)
                    return fail(err, at,
                                module + " element " + std::to_string(range.element) + " shows " +
                                    fuzz::number_text(value) + ", outside " + fuzz::number_text(range.low) + " .. " +
                                    fuzz::number_text(range.high));
            }
            bool lit = false, normal = false;
            for (int i : rules->lit) lit = lit || host_->element(g, i)->visible;
            for (int i : rules->normal) normal = normal || host_->element(g, i)->visible;
            if (lit && normal) return fail(err, at, module + " shows its lit and its normal set together");
        }
        return true;
    }
};

int usage(const std::string& why) {
    std::cerr << "gauge-fuzz: " << why
              << "\nusage: gauge-fuzz --modules DIR --manifest FILE [--steps N] [--seed S] [--only MODULE]...\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (i + 1 >= args.size()) return usage("'" + arg + "' needs a value");
        const std::string& value = args[++i];
        long long number = 0;
        if (arg == "--modules") {
            options.module_dir = value;
        } else if (arg == "--manifest") {
            options.manifest = value;
        } else if (arg == "--steps") {
            if (!fuzz::whole_number(value, 1, number)) return usage("bad step count '" + value + "'");
            options.steps = number;
        } else if (arg == "--seed") {
            if (!fuzz::whole_number(value, 0, number)) return usage("bad seed '" + value + "'");
            options.seed = static_cast<std::uint64_t>(number);
        } else if (arg == "--only") {
            options.only.push_back(value);
        } else {
            return usage("unknown argument '" + arg + "'");
        }
    }
    if (options.module_dir.empty() || options.manifest.empty()) return usage("--modules and --manifest are needed");
    std::vector<std::string> modules;
    std::string error;
    if (!shipped_modules(options.manifest, modules, error)) {
        std::cerr << "gauge-fuzz: " << panel_host::printable_message(error) << "\n";
        return 2;
    }
    std::vector<std::string> targets = options.only.empty() ? modules : options.only;
    for (const auto& target : targets) {
        bool known = false;
        for (const auto& m : modules) known = known || m == target;
        if (!known) return usage("'" + target + "' is not a shipped module of " + options.manifest);
    }
    for (const auto& target : targets) {
        Run run(options, modules, target);
        if (!run.run(std::cout, std::cerr)) return 1;
        std::cout.flush();
    }
    return 0;
}
