// A panel file's gauges loaded onto a panel in panel order, each placed
// and sized where its window puts it; a gauge listed again an instance of
// the module loaded, a gauge that is not there left out.
#include "layout/panel_loader.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <utility>

namespace panel_host {

const char* module_suffix() {
#if defined(_WIN32)
    return ".gau";
#else
    return ".so";
#endif
}

namespace {

std::string lower(std::string text) {
    // The cast matters: tolower is undefined for a negative char, which a letter outside ASCII can
    // be.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool same_name(const std::string& a, const std::string& b) { return lower(a) == lower(b); }

}  // namespace

// The suffix goes on before the path is split, so it lands on the last part alone. A folder that
// happens to bear the module file's name is not taken for a module.
std::string find_module(const std::string& module_dir, const std::string& module) {
    std::string path = find_below(module_dir, module + module_suffix());
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error) ? path : "";
}

OtherGauge other_gauge_kind(const std::string& folder, const std::string& module) {
    OtherGauge other;
    std::error_code error;
    const std::string cab = find_below(folder, module + ".cab");
    // The cabinet is looked for first, so it is the one named where a folder of the same name
    // stands beside it.
    if (!cab.empty() && std::filesystem::is_regular_file(cab, error)) {
        other.path = cab;
        other.kind = "a cabinet (.cab) of gauges";
        other.short_kind = "cab";
        return other;
    }
    const std::string below = find_below(folder, module);
    if (below.empty() || !std::filesystem::is_directory(below, error)) return other;
    int xml = 0;
    for (const auto& entry : std::filesystem::directory_iterator(below, error)) {
        const std::string name = entry.path().filename().string();
        // Only files directly in the folder count, in any letter case. The length test keeps
        // substr in range and passes over a file named just .xml.
        if (name.size() > 4 && lower(name.substr(name.size() - 4)) == ".xml" && entry.is_regular_file(error)) ++xml;
    }
    // A folder without XML files is no gauge; the empty result lets load_panel report the module
    // as missing.
    if (xml == 0) return other;
    other.path = below;
    other.kind = "a folder of XML gauges (" + std::to_string(xml) + (xml == 1 ? " .xml file)" : " .xml files)");
    other.short_kind = "XML gauges";
    return other;
}

PixelBox unplaced_box(const PanelGauge& line) {
    if (line.unseen) return PixelBox{line.x, line.y, 0, 0};
    // With neither number the box is 64x64; a width of 60 alone gives 60x60.
    const int width = line.width > 0 ? line.width : 64;
    return PixelBox{line.x, line.y, width, line.height > 0 ? line.height : width};
}

// Each gauge line ends in exactly one of two lists: placed, or unplaced with a message in reported
// or other_kind. A failing line never stops the ones after it.
PanelLoad load_panel(PanelHost& host, const PanelLayout& layout, const std::string& module_dir) {
    PanelLoad load;
    // The key is the lower-cased path that find_module gives, so two spellings of one file meet in
    // one entry.
    std::map<std::string, int> below;  // a module in a folder below module_dir, by its file -> its first gauge
    // Keeps a plain module name from matching a gauge of the same name that this load took from a
    // folder below: a line for Stack must not become an instance of Radios\Stack.
    auto from_below = [&](int gauge) {
        return std::any_of(below.begin(), below.end(), [&](const auto& known) { return known.second == gauge; });
    };
    for (std::size_t w = 0; w < layout.windows.size(); ++w) {
        for (const PanelGauge& line : layout.windows[w].gauges) {
            const std::string where = layout.file + ":" + std::to_string(line.line) + ": ";
            auto unplaced = [&](const std::string& why, bool other_kind) {
                load.unplaced.push_back(UnplacedGauge{static_cast<int>(w), line, other_kind, why});
            };
            // The long reason goes to the report with its file and line, the short one to the box
            // marked in the picture.
            auto left_out = [&](const std::string& why, const std::string& short_why) {
                load.reported.push_back(where + why + "; the gauge is left out and the rest of the panel loads");
                unplaced(short_why, false);
            };
            // Reports a mismatch itself, so its callers only have to go on to the next line.
            auto holds = [&](int gauge) {
                if (same_name(host.gauge_name(gauge), line.gauge)) return true;
                left_out(
                    "module " + line.module + " holds gauge '" + host.gauge_name(gauge) + "', not '" + line.gauge + "'",
                    "no gauge " + line.gauge);
                return false;
            };
            // A module the panel holds already: the platform would hand
            // back the same image, so the gauge runs as another instance.
            // A module below the folder is known by its file: another
            // folder may hold one of the same name.
            const bool in_folder = line.module.find_first_of("\\/") != std::string::npos;
            const std::string path = in_folder ? find_module(module_dir, line.module) : std::string();
            int first = -1;
            if (in_folder) {
                // The file must exist and the gauge must still be loaded; otherwise the line takes
                // the loading path below.
                if (auto known = below.find(lower(path));
                    !path.empty() && known != below.end() && host.loaded(known->second))
                    first = known->second;
            } else {
                for (int g = 0; g < host.gauge_count() && first < 0; ++g)
                    if (host.loaded(g) && host.instance_of(g) < 0 && same_name(host.module_name(g), line.module) &&
                        !from_below(g))
                        first = g;
            }
            LoadOutcome outcome;
            if (first >= 0) {
                // The name is checked before the instance is made, so a mismatch leaves nothing to
                // undo.
                if (!holds(first)) continue;
                outcome = host.add_instance(first);
            } else {
                const std::string found = in_folder ? path : find_module(module_dir, line.module);
                if (found.empty()) {
                    // Asked only after no module file was found, so a module wins over a cabinet
                    // or XML folder of the same name.
                    if (OtherGauge other = other_gauge_kind(module_dir, line.module); other.found()) {
                        load.other_kind.push_back(where + line.module + "!" + line.gauge + ": " + other.path + " is " +
                                                  other.kind +
                                                  ", not a module this tool runs: it is left alone, and the rest of "
                                                  "the panel loads");
                        unplaced(other.short_kind, true);
                        continue;
                    }
                    left_out("no module " + line.module + " in " + module_dir, "no module " + line.module);
                    continue;
                }
                outcome = host.load(found);
                // The gauge's name is known only once its module is loaded, so a wrong one has to
                // be unloaded again. This comes before the entry in below, which therefore never
                // records a gauge dropped here.
                if (outcome.ok() && !holds(outcome.gauge)) {
                    host.unload(outcome.gauge);
                    continue;
                }
                if (outcome.ok() && in_folder) below.emplace(lower(found), outcome.gauge);
            }
            // Takes in both ways above, a failed load and a failed instance.
            if (!outcome.ok()) {
                load.reported.push_back(where + outcome.error);
                unplaced("does not load", false);
                continue;
            }
            load.placed.push_back(PlacedGauge{outcome.gauge, static_cast<int>(w), line});
        }
    }
    return load;
}

namespace {

// A gauge's width and height in a width their arithmetic cannot overflow:
// a bitmap may say it is 2^31 - 1 wide, and a height is scaled from it.
std::pair<long long, long long> wide_size(const PanelHost& host, const PlacedGauge& placed) {
    long long background_width = host.background_width(placed.gauge);
    long long background_height = host.background_height(placed.gauge);
    // Without a background there is no size, even where the line gives both numbers. This is the
    // state before the gauge is started, and the callers rely on the zeros.
    if (background_width <= 0 || background_height <= 0) return {0, 0};
    // A line's width replaces the background's, and the height follows unless given: a 200x100
    // background at width 60 comes out 30 high.
    long long width = placed.line.width != 0 ? placed.line.width : background_width;
    long long height =
        placed.line.height != 0 ? placed.line.height : height_at_width(background_width, background_height, width);
    return {width, height};
}

}  // namespace

PixelBox gauge_box(const PanelHost& host, const PlacedGauge& placed) {
    if (placed.line.unseen) return PixelBox{placed.line.x, placed.line.y, 0, 0};
    auto [width, height] = wide_size(host, placed);
    // The sizes are worked out wide and brought back to int only here, as the box holds ints.
    return PixelBox{placed.line.x, placed.line.y, within_int(width), within_int(height)};
}

std::string check_placement(const PanelHost& host, const PanelLayout& layout, const std::vector<PlacedGauge>& placed) {
    for (const PlacedGauge& p : placed) {
        auto [width, height] = wide_size(host, p);
        // A side of exactly kMaxPanelSize passes, and so does a size of 0; asked before the start,
        // this finds nothing.
        if (p.line.unseen || (width <= kMaxPanelSize && height <= kMaxPanelSize)) continue;
        // Kept wide so that adding the size to the place cannot overflow in the message.
        const long long x = p.line.x, y = p.line.y;
        return layout.file + ":" + std::to_string(p.line.line) + ": " + p.line.module + "!" + p.line.gauge + " fills " +
               std::to_string(x) + "," + std::to_string(y) + " to " + std::to_string(x + width) + "," +
               std::to_string(y + height) + ", past the " + std::to_string(kMaxPanelSize) +
               " pixels a side of any window";
    }
    return {};
}

std::vector<std::string> placement_notes(const PanelHost& host, const PanelLayout& layout,
                                         const std::vector<PlacedGauge>& placed) {
    std::vector<std::string> notes;
    for (const PlacedGauge& p : placed) {
        // The index was set by load_panel, so the layout passed here must be the one the gauges
        // were placed from.
        const PanelWindow& window = layout.windows[static_cast<std::size_t>(p.window)];
        // A line giving its whole box was judged as the file was read.
        if (p.line.unseen || !window.drawn || (p.line.width > 0 && p.line.height > 0)) continue;
        auto [width, height] = wide_size(host, p);
        // A gauge not yet started has no box to judge, so it gets no note.
        if (width <= 0 || height <= 0) continue;
        std::string note = outside_note(p.line, window, width, height);
        if (!note.empty()) notes.push_back(layout.file + ":" + std::to_string(p.line.line) + ": " + note);
    }
    return notes;
}

}  // namespace panel_host
