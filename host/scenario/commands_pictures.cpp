// The scenario's commands that draw: where a gauge stands in a frame, a
// frame to a picture file, the panel's frames through the run, snapshots of
// every gauge and the sheet that puts them side by side.
#include <filesystem>

#include "common/file_checks.h"
#include "layout/panel_names.h"
#include "render/panel_picture.h"
#include "scenario/commands.h"

namespace panel_host {

namespace {

// The options of a frame's line, each a flag of FrameOptions.
struct FrameFlag {
    const char* name;
    bool FrameOptions::*flag;
};
constexpr FrameFlag kFrameFlags[] = {{"--night", &FrameOptions::night}, {"--overlay", &FrameOptions::overlay}};

void check_png_name(const std::string& file) {
    if (file.size() < 5 || file.substr(file.size() - 4) != ".png") stop_with("a picture file ends in .png: " + file);
}

// place NAME X Y [WIDTH [HEIGHT]]
struct PlaceArgs {
    std::string name;
    Placement where;
};

PlaceArgs parse_place(Line& line) {
    if (line.size() < 4 || line.size() > 6) line.wrong();
    std::string name = line.alias(1);
    Placement p;
    p.x = parse_int32(line.word(2), "x");
    p.y = parse_int32(line.word(3), "y");
    if (line.size() > 4) p.width = parse_int32(line.word(4), "a width");
    if (line.size() > 5) p.height = parse_int32(line.word(5), "a height");
    if (p.x < 0 || p.y < 0 || p.x > kMaxImageSide || p.y > kMaxImageSide)
        stop_with("a gauge is placed at 0 to " + std::to_string(kMaxImageSide) + " on each axis");
    if ((line.size() > 4 && (p.width < 1 || p.width > kMaxImageSide)) ||
        (line.size() > 5 && (p.height < 1 || p.height > kMaxImageSide)))
        stop_with("a gauge is drawn 1 to " + std::to_string(kMaxImageSide) + " pixels a side");
    return PlaceArgs{name, p};
}

void run_place(RunState& r, const PlaceArgs& place) { r.placed[place.name] = place.where; }

// screen WIDTH HEIGHT: from here on the panel file's whole panel is the
// pilot's screen of that size, as gauge-host --screen draws it.
std::pair<int, int> parse_screen(Line& line) {
    line.count(3);
    int width = parse_int32(line.word(1), "a screen width");
    int height = parse_int32(line.word(2), "a screen height");
    if (width < 1 || height < 1 || width > kMaxImageSide || height > kMaxImageSide)
        stop_with("a screen is 1 to " + std::to_string(kMaxImageSide) + " pixels a side");
    return {width, height};
}

void run_screen(RunState& r, const std::pair<int, int>& size) {
    if (r.layout.windows.empty()) stop_with("screen draws a panel file's windows: a `panel` line first");
    r.screen_width = size.first;
    r.screen_height = size.second;
}

// window open|close NAME: a window of the panel file shown on the screen
// from here on, or hidden, as the pilot opens and closes a pop-up; NAME as
// --window takes it (its number, ident or section).
struct WindowArgs {
    int window = -1;
    bool open = false;
};

WindowArgs parse_window(Line& line) {
    line.count(3);
    if (line.word(1) != "open" && line.word(1) != "close") line.wrong();
    const PanelLayout& layout = line.context.layout;
    if (layout.windows.empty()) stop_with("window opens a panel file's window: a `panel` line first");
    int window = find_window(layout, line.word(2));
    if (window < 0) stop_with("the panel file has no window '" + line.word(2) + "'");
    const PanelWindow& w = layout.windows[static_cast<std::size_t>(window)];
    if (w.virtual_cockpit || !w.drawn)
        stop_with("[" + w.section + "] is no window of the screen: " +
                  (w.virtual_cockpit ? "a texture of the virtual cockpit" : "a window of size 0"));
    return WindowArgs{window, line.word(1) == "open"};
}

void run_window(RunState& r, const WindowArgs& set) {
    r.layout.windows[static_cast<std::size_t>(set.window)].visible = set.open;
}

// render FILE.png [NAME ...] [--night] [--overlay]
FrameArgs parse_render(Line& line) { return read_frame_words(line, 1); }

void run_render(RunState& r, const FrameArgs& frame) { r.write_picture(picture_of(r, frame), frame.file); }

// frames FOLDER EVERY: from here on, the whole panel drawn every EVERY
// updates into FOLDER/frame_NNNNN.png, for an animation of the run.
struct FramesArgs {
    std::string folder;
    int every = 0;
};

FramesArgs parse_frames(Line& line) {
    line.count(3);
    int every = parse_count(line.word(2), "updates between frames");
    if (every < 1) stop_with("frames come at least 1 update apart");
    if (line.context.work.frames_every != 0) stop_with("one `frames` line per run");
    line.context.work.frames_every = every;
    return FramesArgs{line.word(1), every};
}

void run_frames(RunState& r, const FramesArgs& frames) {
    if (r.layout.windows.empty()) stop_with("frames draw the panel: a `panel` line first");
    std::string path = r.output_path(frames.folder);
    std::error_code error;
    if (file_status(path).kind == FileKind::missing) std::filesystem::create_directories(path, error);
    if (auto why = not_a_folder(path); !why.empty()) stop_with("cannot write frames into " + path + ": it " + why);
    r.frames_folder = frames.folder;
    r.frames_every = frames.every;
    r.outputs.push_back(path + "/frame_*.png");
}

// snapshot LABEL: each of the panel's gauges drawn alone (night dimming as
// the panel light is now), kept for a later `sheet`.
constexpr int kSheetGaugeWidth = 180;
constexpr std::size_t kMaxSnapshots = 8;

void run_snapshot(RunState& r, const std::string& label) {
    if (r.panel_placed.empty()) stop_with("snapshot draws the panel's gauges: a `panel` line first");
    if (r.snapshots.size() >= kMaxSnapshots) stop_with("at most " + std::to_string(kMaxSnapshots) + " snapshots");
    if (!r.renderer) r.renderer = std::make_unique<Renderer>(r.panel());
    Snapshot shot{label, {}};
    for (const auto& placed : r.panel_placed) {
        if (!r.panel().loaded(placed.gauge)) continue;
        Frame drawn = r.renderer->draw_full({Placement{placed.gauge, 0, 0, kSheetGaugeWidth, 0}}, {});
        if (!drawn.ok()) stop_with(drawn.error);
        shot.gauges.emplace_back(placed.line.module, std::move(drawn.image));
    }
    r.snapshots.push_back(std::move(shot));
}

// sheet FILE.png: the snapshots side by side for every gauge, each
// labelled with its module and the snapshot's label.
std::string parse_sheet(Line& line) {
    line.count(2);
    check_png_name(line.word(1));
    line.context.work.add_pictures(1);
    return line.word(1);
}

void run_sheet(RunState& r, const std::string& file) {
    if (r.snapshots.empty()) stop_with("no snapshot to put on a sheet: `snapshot LABEL` first");
    std::vector<SheetCell> cells;
    std::size_t gauges = r.snapshots.front().gauges.size();
    for (std::size_t g = 0; g < gauges; ++g)
        for (const auto& shot : r.snapshots)
            if (g < shot.gauges.size())
                cells.push_back(
                    SheetCell{&shot.gauges[g].second, module_label(shot.gauges[g].first) + " " + shot.label});
    int columns = static_cast<int>(r.snapshots.size()) * (r.snapshots.size() > 2 ? 1 : 3);
    Image picture = sheet(cells, columns);
    if (picture.empty())
        stop_with("the sheet would be larger than " + std::to_string(kMaxImageSide) + " pixels a side");
    r.write_picture(picture, file);
}

}  // namespace

// The option that is no flag of the renderer's: the feed's values beside the frame.
constexpr const char* kFeedOption = "--feed";

std::string frame_words_usage() {
    std::string usage = "[NAME ...]";
    for (const auto& flag : kFrameFlags) usage += std::string(" [") + flag.name + "]";
    return usage + " [" + kFeedOption + "]";
}

// The feed's source and state, then each field and its last value as
// received, in words the overlay's letters have.
Image picture_of(RunState& r, const FrameArgs& frame) {
    Image image = r.frame(frame.names, frame.options);
    if (!frame.feed) return image;
    if (!r.feed) stop_with("--feed draws the feed's values: a `feed` line first");
    FeedStatus status = r.feed->status(r.feed_seconds());
    std::vector<std::string> lines = {r.feed->source(),
                                      std::string(feed_state_name(status.state)) + " - " +
                                          std::to_string(status.lines) + " lines - " +
                                          std::to_string(status.bad_lines) + " refused",
                                      ""};
    for (const auto& field : status.values) lines.push_back(field.name + " " + number_text(field.value));
    Image picture = beside_lines(image, lines, 2);
    if (picture.empty())
        stop_with("the frame and the feed's values would be larger than " + std::to_string(kMaxImageSide) +
                  " pixels a side");
    return picture;
}

FrameArgs read_frame_words(Line& line, std::size_t file_at) {
    if (line.size() <= file_at) line.wrong();
    FrameArgs frame;
    frame.file = line.word(file_at);
    check_png_name(frame.file);
    line.context.work.add_pictures(1);
    for (std::size_t i = file_at + 1; i < line.size(); ++i) {
        if (line.word(i) == kFeedOption)
            frame.feed = true;
        else if (const FrameFlag* flag = find_named(kFrameFlags, line.word(i)))
            frame.options.*flag->flag = true;
        else if (!line.word(i).empty() && line.word(i)[0] == '-')
            stop_with("unknown option '" + line.word(i) + "' (known: " + name_list(names_of(kFrameFlags)) + ", " +
                      kFeedOption + ")");
        else
            frame.names.push_back(line.alias(i));
    }
    return frame;
}

std::span<const Command> picture_commands() {
    static const Command rows[] = {
        command("place", "place NAME X Y [WIDTH [HEIGHT]]", parse_place, run_place),
        command("screen", "screen WIDTH HEIGHT", parse_screen, run_screen),
        command("window", "window open|close NAME", parse_window, run_window),
        command("render", "render FILE.png " + frame_words_usage(), parse_render, run_render),
        command("frames", "frames FOLDER EVERY", parse_frames, run_frames),
        command("snapshot", "snapshot LABEL", parse_word, run_snapshot),
        command("sheet", "sheet FILE.png", parse_sheet, run_sheet),
    };
    return rows;
}

}  // namespace panel_host
