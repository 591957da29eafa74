// gauge-doctor: every gauge line of a panel followed as the simulator
// follows it, each thing that would keep a gauge from showing one finding.
#include "install/doctor.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "common/file_checks.h"
#include "common/output_file.h"
#include "common/pixel_box.h"
#include "common/printable.h"
#include "common/text_file.h"
#include "common/words.h"
#include "install/doctor_picture.h"
#include "install/module_record.h"
#include "install/sim_folder.h"
#include "layout/panel_file.h"
#include "layout/panel_loader.h"
#include "panel/panel_host.h"
#include "render/panel_windows.h"
#include "render/png_file.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace panel_host {

namespace {

namespace fs = std::filesystem;

// The module names (without .gau) of the folders the lookup searches.
std::vector<std::string> modules_in(const std::vector<std::string>& folders) {
    // A folder that cannot be opened sets `error` and gives an empty iteration, so it adds no
    // names instead of throwing. A module standing in two folders is listed twice, which does no
    // harm to the search for a near name.
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& folder : folders) {
        if (folder.empty()) continue;
        for (const auto& entry : fs::directory_iterator(folder, error)) {
            std::string name = entry.path().filename().string();
            if (name.size() > 4 && lower(name.substr(name.size() - 4)) == ".gau")
                names.push_back(name.substr(0, name.size() - 4));
        }
    }
    // Directory order is unspecified; sorting makes the suggestion built from this list the same
    // on each run, with ties going to the name that sorts first.
    std::sort(names.begin(), names.end());
    return names;
}

// A gauge's box on its window: the line's width, else its background's;
// the line's height, else the background's shape at that width. A module
// that cannot be read is taken as square; a line that gives 0 for a side
// has no box, as nothing of it is drawn.
PixelBox box_of(const PanelGauge& line, const Bitmap* background) {
    PixelBox box{line.x, line.y, line.width, line.height};
    if (line.unseen) return PixelBox{line.x, line.y, 0, 0};
    if (box.width == 0) box.width = background != nullptr ? background->width : 64;
    if (box.height == 0)
        box.height = background != nullptr && background->width > 0
                         ? within_int(height_at_width(background->width, background->height, box.width))
                         : box.width;
    return box;
}

class Doctor {
  public:
    Doctor(const DoctorOptions& args, std::ostream& out, std::ostream& err)
        : args_(args), sim_(args.sim), out_(out), err_(err) {}

    int run() {
        if (!sim_.ok()) return fail(sim_.error());
        if (!args_.render.empty())
            if (auto why = render_folder(); !why.empty()) return fail(why);
        AircraftPanel panel = find_aircraft_panel(sim_, args_.aircraft);
        for (const auto& step : panel.steps) out_ << printable_message(step) << "\n";
        if (panel.alias_loop) {
            finding(panel.error, "");
            return summary();
        }
        if (!panel.ok()) return fail(panel.error);
        out_ << "panel: " << printable_message(sim_.shown(panel.panel_file)) << "\n";
        PanelRead read = read_panel(panel.panel_file);
        if (!read.ok()) return fail(read.error);
        layout_ = read.layout;
        panel_dir_ = panel.panel_dir;
        where_ = sim_.shown(panel.panel_file) + ":";
        std::string text;
        read_text_file(panel.panel_file, "panel", text);

        check_notes();
        check_gaps(text);
        check_pictures();
        check_gauges();
        if (args_.run) run_modules();
        if (!args_.render.empty())
            if (int status = render(); status != 0) return status;
        stop_modules();
        return summary();
    }

  private:
    // The pictures' folder made, as mkdir makes it (its parent must be
    // there), and a file made and removed in it: why it cannot hold the
    // pictures, before anything else is done.
    std::string render_folder() const {
        std::string folder = args_.render;
        while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
        const char* use = "; --render names a folder for the pictures";
        if (file_status(folder).kind == FileKind::missing) {
            std::string parent = folder_of(folder);
            if (auto why = not_a_folder(parent); !why.empty())
                return folder + ": cannot be made: its folder " + parent + " " + why + use;
            std::error_code error;
            if (!fs::create_directory(folder, error) && error)
                return folder + ": cannot be made (" + error.message() + ")" + use;
        }
        if (auto why = not_a_folder(folder); !why.empty()) return folder + ": " + why + use;
        OutputFile probe(folder + "/Window00.png");
        if (!probe.error().empty()) return probe.error() + use;
        probe.abandon();
        return "";
    }

    // Returns the status so that callers can write `return fail(...)`. It does not touch
    // findings_.
    int fail(const std::string& why) {
        err_ << "gauge-doctor: " << printable_message(why) << "\n";
        return 2;
    }

    // An empty fix leaves out the "; fix: " part, as for an alias loop or a problem the host
    // reports.
    void finding(const std::string& what, const std::string& fix) {
        out_ << "finding: " << printable_message(what) << (fix.empty() ? "" : "; fix: " + printable_message(fix))
             << "\n";
        ++findings_;
    }

    // A gauge of another kind: named, and not counted among the findings.
    void other_kind(const std::string& what) {
        out_ << "other kind: " << printable_message(what) << "\n";
        ++other_kinds_;
    }

    std::string at(int line) const { return where_ + std::to_string(line) + ": "; }

    // The count of findings; a panel whose only lines the doctor cannot
    // follow are gauges of another kind is not broken: status 0.
    int summary() {
        const std::string others =
            other_kinds_ == 0
                ? ""
                : std::to_string(other_kinds_) +
                      (other_kinds_ == 1 ? " gauge of another kind is" : " gauges of another kind are") + " left alone";
        if (findings_ == 0) {
            out_ << "no findings: every gauge would show" << (others.empty() ? "" : " that this tool runs; " + others)
                 << "\n";
            return 0;
        }
        out_ << findings_ << (findings_ == 1 ? " finding" : " findings") << (others.empty() ? "" : "; " + others)
             << "\n";
        return 1;
    }

    // The reader's notes that say a line is not read as its author meant,
    // or a window cannot be opened by its ident.
    void check_notes() {
        // Notes are picked by phrases in their text, so these phrases must match the reader's
        // wording: if that changes, the note is passed over in silence. Notes that match none of
        // them are not findings.
        for (const auto& note : layout_.notes) {
            std::string shown = note;
            // A note that begins with the layout's file name gets the shown path instead. The + 1
            // drops the colon after the name, since where_ brings its own: "FILE:12: text" becomes
            // where_ + "12: text".
            if (shown.rfind(layout_.file, 0) == 0) shown = where_ + shown.substr(layout_.file.size() + 1);
            if (note.find("misspelt") != std::string::npos)
                finding(shown, "correct the key's spelling");
            else if (note.find("the simulator opens only one of the two by it") != std::string::npos)
                finding(shown, "give one of the two windows an ident of its own");
            else if (note.find("numbered in two digits") != std::string::npos ||
                     note.find("gauge numbers in two digits") != std::string::npos)
                finding(shown, "write the number in two digits");
        }
    }

    // Gauge numbers of each window section with a gap: the simulator stops
    // at the first number missing.
    void check_gaps(const std::string& text) {
        // Names of the sections met so far; when one is repeated, only its first occurrence is
        // examined.
        std::set<std::string> seen;
        for (const auto& section : read_config(text)) {
            // rfind with position 0 is a prefix test, so "window00" passes and "mywindow" does
            // not. The comparison is with lower-case names.
            if (section.name.rfind("window", 0) != 0 && section.name.rfind("vcockpit", 0) != 0) continue;
            if (!seen.insert(section.name).second) continue;
            std::map<int, int> numbers;  // number -> line
            for (const auto& entry : section.entries) {
                // Seven characters are "gauge" and two digits, so a key such as gauge1 is passed
                // over here; check_notes reports numbers not written in two digits.
                if (entry.key.size() < 7 || entry.key.rfind("gauge", 0) != 0) continue;
                std::string digits = entry.key.substr(5);
                // At most four digits reach std::stoi, which would throw on a number too large for
                // int; text that is not all digits is skipped for the same reason.
                if (digits.size() > 4 || !std::all_of(digits.begin(), digits.end(), [](char c) {
                        return std::isdigit(static_cast<unsigned char>(c));
                    }))
                    continue;
                int number = std::stoi(digits);
                // Counts a key only when it is spelt as two_digits writes its number. emplace
                // keeps the first line of a number given twice.
                if (two_digits(number) == digits) numbers.emplace(number, entry.line);
            }
            // Becomes the lowest number missing, counting from 0. With gauge00, gauge01, gauge03
            // and gauge04 it stops at 2, and the loop below then collects 03 and 04 as lost. With
            // no gap it ends one past the last number, and nothing is lost.
            int next = 0;
            while (numbers.count(next) != 0) ++next;
            std::string lost;
            int first_line = 0;
            // The map runs in order of number, so the first lost entry is the lowest one, and
            // first_line is the line the finding points to.
            for (const auto& [number, line] : numbers) {
                if (number < next) continue;
                lost += (lost.empty() ? "" : ", ") + std::string("gauge") + two_digits(number) + " (line " +
                        std::to_string(line) + ")";
                if (first_line == 0) first_line = line;
            }
            if (lost.empty()) continue;
            std::string name = section.name;
            // Section names are compared in lower case but shown with a capital: "window00" is
            // printed as [Window00].
            name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
            // The first seven characters of `lost` name the first lost gauge, "gauge03" in the
            // example above, and the fix proposes it as gauge02.
            finding(at(first_line) + "[" + name + "] has no gauge" + two_digits(next) +
                        ", so the simulator reads none of " + lost,
                    "number the gauges without a gap (the line of " + lost.substr(0, 7) + " as gauge" +
                        two_digits(next) + ")");
        }
    }

    void check_pictures() {
        for (const auto& window : layout_.windows)
            for (const PanelPicture* picture : {&window.picture, &window.picture_1024}) {
                // Nothing to report when no file is named or its bitmap was loaded.
                if (picture->file.empty() || picture->bitmap) continue;
                // The bitmap is already known not to have loaded; this second search tells a file
                // that is absent from one that is there but cannot be drawn.
                std::string path = find_in_folder(panel_dir_, picture->file);
                finding(at(window.line) + "[" + window.section + "] shows " + picture->file + ", which " +
                            (path.empty() ? "is not in " + sim_.shown(panel_dir_)
                                          : "cannot be drawn (" + sim_.shown(path) +
                                                " is no uncompressed 8-, 24- or "
                                                "32-bit bitmap)") +
                            ": the window shows its background colour",
                        "put the bitmap " + picture->file + " beside panel.cfg");
            }
    }

    // Reads a module's record once per path, however many gauge lines name it. The pointer stays
    // good while other records are added, because std::map does not move its elements. Failed
    // reads are kept as well, so callers must test ok().
    const ModuleRecord* record_of(const std::string& path) {
        auto found = records_.find(path);
        if (found == records_.end()) found = records_.emplace(path, read_module_record(path)).first;
        return &found->second;
    }

    // Every gauge line, window by window: its module, its gauge, the
    // libraries it needs and its box on the window; then the fuel switch
    // before the selector.
    void check_gauges() {
        const std::string gauges_folder = sim_.find("Gauges");
        std::set<std::string> libraries_told;  // module/library, each named once
        int switch_line = 0, selector_line = 0;
        for (std::size_t w = 0; w < layout_.windows.size(); ++w) {
            const PanelWindow& window = layout_.windows[w];
            out_ << "[" << window.section << "]" << (window.title.empty() ? "" : " \"" + printable(window.title) + "\"")
                 << ": " << window.gauges.size() << " gauges\n";
            for (const auto& line : window.gauges) {
                checked_[w].push_back(check_gauge_line(window, line, gauges_folder, libraries_told));
                if (lower(line.module) == "kesk_ravik_fs_100" && switch_line == 0) switch_line = line.line;
                if (lower(line.module) == "kesk_ravik_ts_100" && selector_line == 0) selector_line = line.line;
            }
        }
        if (selector_line > 0 && (switch_line == 0 || panel_order_of(switch_line) > panel_order_of(selector_line)))
            finding(at(selector_line) + "the tank selector Kesk_Ravik_ts_100 comes " +
                        (switch_line == 0
                             ? std::string("without the fuel switch Kesk_Ravik_fs_100")
                             : "before the fuel switch Kesk_Ravik_fs_100 (line " + std::to_string(switch_line) + ")") +
                        " in panel order: it binds the switch's selpos as it starts, and the tank chosen never reaches "
                        "the simulator",
                    "list Kesk_Ravik_fs_100 before Kesk_Ravik_ts_100");
    }

    // One gauge line followed as the simulator follows it: what would keep
    // it from showing, and its box and face for the picture.
    DoctorGauge check_gauge_line(const PanelWindow& window, const PanelGauge& line, const std::string& gauges_folder,
                                 std::set<std::string>& libraries_told) {
        const std::string here =
            at(line.line) + "gauge" + two_digits(line.number) + " " + line.module + "!" + line.gauge;
        DoctorGauge checked;
        std::string path = find_gauge_module(sim_, panel_dir_, line.module);
        const ModuleRecord* record = nullptr;
        if (path.empty()) {
            for (const std::string& folder : {panel_dir_, gauges_folder}) {
                OtherGauge other = folder.empty() ? OtherGauge{} : other_gauge_kind(folder, line.module);
                if (!other.found()) continue;
                other_kind(here + ": " + sim_.shown(other.path) + " is " + other.kind +
                           ", not a module this tool runs: the simulator runs it, and the doctor leaves it alone");
                checked.missing = other.short_kind;
                checked.other_kind = true;
                checked.box = box_of(line, nullptr);
                return checked;
            }
            checked.missing = "no module " + line.module + ".gau";
            module_not_found(line, here, gauges_folder);
        } else {
            record = record_of(path);
            checked.missing = check_module(line, here, path, *record, libraries_told);
        }
        // The background of the gauge the line names, where the module
        // holds it; else of its first.
        std::shared_ptr<const Bitmap> background;
        if (record != nullptr && record->ok()) {
            int index = std::max(0, gauge_index(*record, line.gauge));
            background = record->backgrounds[static_cast<std::size_t>(index)];
        }
        checked.box = box_of(line, background.get());
        checked.face = background;
        const bool shape_known = line.height > 0 || background != nullptr;
        if (shape_known && !line.unseen && !within_window(window, here, checked.box)) checked.outside = true;
        return checked;
    }

    // A module in neither folder the simulator looks in, the nearest name
    // there as the fix.
    void module_not_found(const PanelGauge& line, const std::string& here, const std::string& gauges_folder) {
        // A module below the gauges folder (Radios\Stack) goes into that
        // folder of it.
        const std::size_t slash = line.module.find_last_of("\\/");
        const std::string file = line.module.substr(slash == std::string::npos ? 0 : slash + 1) + ".gau";
        std::string into = sim_.shown(gauges_folder.empty() ? sim_.root() + "/Gauges" : gauges_folder);
        if (slash != std::string::npos) into += with_platform_separators("/" + line.module.substr(0, slash));
        std::string fix = "copy " + file + " into " + into;
        std::string nearest;
        std::size_t best = 4;
        for (const auto& module : modules_in({panel_dir_, gauges_folder})) {
            std::size_t distance = edit_distance(lower(module), lower(line.module));
            if (distance < best) best = distance, nearest = module;
        }
        if (!nearest.empty())
            fix = "write " + nearest + "!" + line.gauge + " if " + nearest + ".gau is the one meant, or " + fix;
        finding(here + ": no module " + line.module + ".gau in " + sim_.shown(panel_dir_) + " or " +
                    (gauges_folder.empty() ? std::string("Gauges (there is none)") : sim_.shown(gauges_folder)) +
                    ": the simulator leaves the gauge out",
                fix);
    }

    // The module found at `path`: read, holding the gauge the line names,
    // with every library it imports in the simulator's folder. Why the
    // gauge would be missing, or empty.
    std::string check_module(const PanelGauge& line, const std::string& here, const std::string& path,
                             const ModuleRecord& record, std::set<std::string>& libraries_told) {
        const std::string name = line.module + "!" + line.gauge;
        std::string file = fs::path(path).filename().string();
        // The line's own spelling, its parts apart by '/' as the path has them.
        std::string spelt = line.module + ".gau";
        std::replace(spelt.begin(), spelt.end(), '\\', '/');
        const std::string found = fs::path(path).generic_string();
        const bool as_spelt = found.size() > spelt.size() &&
                              found.compare(found.size() - spelt.size(), spelt.size(), spelt) == 0 &&
                              found[found.size() - spelt.size() - 1] == '/';
        out_ << "  gauge" << two_digits(line.number) << " " << printable_message(name) << ": "
             << printable_message(sim_.shown(path))
             << (as_spelt ? "" : " (found whatever its letter case, as the simulator finds it)") << "\n";
        std::string missing;
        if (!record.ok()) {
            finding(here + ": " + record.error + ": the simulator cannot load it",
                    "put a good copy of " + line.module + ".gau in its place");
            return "the module cannot be read";
        }
        if (gauge_index(record, line.gauge) < 0) {
            missing = "no gauge " + line.gauge + " in " + line.module;
            std::string held, nearest = record.gauges.front();
            for (const auto& gauge : record.gauges) {
                held += (held.empty() ? "'" : ", '") + gauge + "'";
                if (edit_distance(lower(gauge), lower(line.gauge)) < edit_distance(lower(nearest), lower(line.gauge)))
                    nearest = gauge;
            }
            finding(here + ": the module holds the gauge" + (record.gauges.size() > 1 ? "s " : " ") + held + ", not '" +
                        line.gauge + "': the simulator leaves it out",
                    "write " + line.module + "!" + nearest);
        }
        for (const auto& library : record.libraries) {
            if (system_library(library) || !sim_.find(library).empty()) continue;
            if (missing.empty()) missing = "needs " + library;
            if (!libraries_told.insert(lower(line.module) + "/" + lower(library)).second) continue;
            finding(here + ": " + file + " imports " + library +
                        ", which is not in the simulator's folder: the simulator cannot load the module",
                    "put " + library + " in " + sim_.root() + ", beside the simulator's program");
        }
        return missing;
    }

    // Whether the box lies within its window (of a known size); a finding
    // where it does not.
    bool within_window(const PanelWindow& window, const std::string& here, const PixelBox& box) {
        if (window.width <= 0 || window.height <= 0 ||
            (box.x >= 0 && box.y >= 0 && box.right() <= window.width && box.bottom() <= window.height))
            return true;
        finding(here + " fills " + std::to_string(box.x) + "," + std::to_string(box.y) + " to " +
                    std::to_string(box.right()) + "," + std::to_string(box.bottom()) + ", outside its window (" +
                    std::to_string(window.width) + "x" + std::to_string(window.height) + "): the simulator cuts it off",
                "move it or make it smaller to lie within " + std::to_string(window.width) + "x" +
                    std::to_string(window.height));
        return false;
    }

    // A line's place in panel order: window by window, gauge by gauge.
    int panel_order_of(int line) const {
        // Counts gauges across the windows until the line is met. With three gauges in the first
        // window, the second gauge of the next has place 4. A line that belongs to no gauge gives
        // the total count, which is after all of them.
        int order = 0;
        for (const auto& window : layout_.windows)
            for (const auto& gauge : window.gauges) {
                if (gauge.line == line) return order;
                ++order;
            }
        return order;
    }

    // Each gauge line that would load, loaded and started in our panel
    // host as the simulator runs it (a module listed again as another
    // instance), with the simulator's folder where its imports are looked
    // for; kept running for the pictures.
    void run_modules() {
#if defined(_WIN32)
        SetDllDirectoryA(sim_.root().c_str());
        host_ = std::make_unique<PanelHost>();
        std::map<std::string, int> first;  // module path -> its first gauge
        for (std::size_t w = 0; w < layout_.windows.size(); ++w)
            for (std::size_t i = 0; i < layout_.windows[w].gauges.size(); ++i) {
                const PanelGauge& line = layout_.windows[w].gauges[i];
                DoctorGauge& checked = checked_[w][i];
                if (!checked.missing.empty()) continue;
                std::string path = lower(find_gauge_module(sim_, panel_dir_, line.module));
                auto loaded = first.find(path);
                LoadOutcome outcome = loaded != first.end()
                                          ? host_->add_instance(loaded->second)
                                          : host_->load(find_gauge_module(sim_, panel_dir_, line.module));
                if (!outcome.ok()) {
                    checked.missing = "does not load";
                    finding(at(line.line) + "our host cannot load " + line.module + ": " + outcome.error,
                            "replace " + line.module + ".gau with a copy that loads");
                    continue;
                }
                if (loaded == first.end()) first.emplace(path, outcome.gauge);
                running_[w].emplace(i, outcome.gauge);
            }
        host_->start();
        host_->update(3);
        out_ << "--run: " << first.size() << " modules loaded, started and updated three times in our host\n";
#else
        out_ << "--run: the modules are Windows libraries, which this native program does not load; "
                "gauge-doctor.exe runs them (under Wine here)\n";
#endif
    }

    void stop_modules() {
        // Null when --run was not given or this program cannot load modules.
        if (!host_) return;
        // Stops before reading problems(), so that problems met while stopping are reported too.
        host_->stop();
        for (const auto& problem : host_->problems()) finding("--run: " + problem, "");
#if defined(_WIN32)
        // A null argument restores the default search order for libraries.
        SetDllDirectoryA(nullptr);
#endif
    }

    // Each window as a picture: with --run where the gauges run, the host's
    // own drawing of them, else their faces from the records; the marked
    // boxes over either.
    int render() {
        std::set<MarkKind> marked;
        std::unique_ptr<WindowPainter> painter;
        if (host_) painter = std::make_unique<WindowPainter>(*host_);
        for (std::size_t w = 0; w < layout_.windows.size(); ++w) {
            const PanelWindow& window = layout_.windows[w];
            DoctorWindow picture;
            picture.width = window.width;
            picture.height = window.height;
            picture.colour = std::uint32_t(window.background[0]) << 16 | std::uint32_t(window.background[1]) << 8 |
                             window.background[2];
            picture.picture = window.picture.bitmap ? window.picture.bitmap.get() : window.picture_1024.bitmap.get();
            picture.gauges = checked_[w];
            ImageResult drawn;
            if (painter) {
                WindowPicture running{picture.width, picture.height, picture.colour, picture.picture, {}};
                for (const auto& [index, gauge] : running_[w]) {
                    const PixelBox& box = checked_[w][index].box;
                    running.gauges.push_back(Placement{gauge, box.x, box.y, box.width, box.height});
                }
                Frame frame = painter->draw(static_cast<int>(w), running, 0, 0, FrameOptions{});
                if (frame.ok()) {
                    drawn.image = frame.image.copy();
                    mark_findings(drawn.image, picture.gauges);
                } else {
                    drawn.error = frame.error;
                }
            } else {
                drawn = draw_checked_window(picture);
            }
            if (!drawn.ok()) {
                out_ << "[" << window.section << "]: not drawn: " << drawn.error << "\n";
                continue;
            }
            const std::string file = args_.render + "/" + window.section + ".png";
            if (auto why = write_png(drawn.image, file); !why.empty()) return fail(why);
            out_ << "picture: " << printable_message(file) << "\n";
            for (const auto& gauge : picture.gauges)
                if (auto kind = gauge.mark()) marked.insert(*kind);
        }
        // The colours named once, for the kinds the pictures show.
        std::string legend;
        for (MarkKind kind : marked) legend += (legend.empty() ? "" : "; ") + std::string(mark_legend(kind));
        if (!legend.empty()) out_ << "marked in the pictures: " << legend << "\n";
        return 0;
    }

    const DoctorOptions& args_;
    SimFolder sim_;
    std::ostream& out_;
    std::ostream& err_;
    PanelLayout layout_;
    std::string panel_dir_;
    std::string where_;
    std::map<std::string, ModuleRecord> records_;
    std::map<std::size_t, std::vector<DoctorGauge>> checked_;    // by window, a gauge line each
    std::unique_ptr<PanelHost> host_;                            // with --run, where the target loads modules
    std::map<std::size_t, std::map<std::size_t, int>> running_;  // by window: gauge line -> the host's gauge
    int findings_ = 0;
    int other_kinds_ = 0;
};

}  // namespace

int run_doctor(const DoctorOptions& options, std::ostream& out, std::ostream& err) {
    Doctor doctor(options, out, err);
    return doctor.run();
}

}  // namespace panel_host
