// The panel file's windows drawn: a loaded layout turned into the
// painter's windows and screen, and gauge-host --panel's picture run.
#include "render/panel_pictures.h"

#include <cmath>
#include <ostream>

#include "render/overlay.h"
#include "render/png_file.h"

namespace panel_host {

// Turns a loaded layout and its placed gauges into pictures the painter can draw, and runs the
// command that writes one of them to a PNG file. A window's colour, fitting background and gauge
// boxes are gathered in the window's own pixels; the painter does the scaling. Drawing one window
// and drawing the screen both go through this step and both add the panel's night tint. The
// window's index, which must be valid for the layout, is also the painter's key, so what the
// painter keeps from earlier frames stays with that window.
WindowPicture window_picture(const PanelHost& host, const PanelLayout& layout, const std::vector<PlacedGauge>& placed,
                             int index, int drawn_width) {
    const PanelWindow& window = layout.windows[static_cast<std::size_t>(index)];
    WindowPicture picture;
    picture.width = window.width;
    picture.height = window.height;
    // Packed as 0xRRGGBB: a background of 32, 34, 36 becomes 0x202224.
    picture.colour =
        std::uint32_t(window.background[0]) << 16 | std::uint32_t(window.background[1]) << 8 | window.background[2];
    picture.picture = picture_for(window, drawn_width);
    for (const PlacedGauge& p : placed) {
        if (p.window != index || !host.loaded(p.gauge)) continue;
        PixelBox box = gauge_box(host, p);
        if (box.width <= 0 || box.height <= 0) continue;  // of size 0: it runs, unseen
        picture.gauges.push_back(Placement{p.gauge, box.x, box.y, box.width, box.height});
    }
    return picture;
}

FrameOptions panel_frame_options(const PanelLayout& layout, FrameOptions options) {
    // The panel's own tint wins over the caller's, which stays when the layout gives none. The
    // painter tints a window's background only at night, so setting it here does not darken a day
    // frame.
    if (layout.night) options.night_tint = *layout.night;
    return options;
}

Frame draw_panel_window(WindowPainter& painter, const PanelHost& host, const PanelLayout& layout,
                        const std::vector<PlacedGauge>& placed, int index, const FrameOptions& options,
                        bool from_nothing) {
    const PanelWindow& window = layout.windows[static_cast<std::size_t>(index)];
    WindowPicture picture = window_picture(host, layout, placed, index, window.width);
    FrameOptions tinted = panel_frame_options(layout, options);
    // Width and height of 0 tell the painter to use the window's own size, so the gauges are drawn
    // at scale 1.
    return from_nothing ? painter.draw_full(index, picture, 0, 0, tinted) : painter.draw(index, picture, 0, 0, tinted);
}

Frame draw_panel_screen(WindowPainter& painter, const PanelHost& host, const PanelLayout& layout,
                        const std::vector<PlacedGauge>& placed, int width, int height, int opened,
                        const FrameOptions& options, bool from_nothing) {
    std::vector<int> shown = screen_windows(layout, opened);
    std::vector<WindowPicture> pictures;
    // The screen windows below hold pointers into this vector. Room for one picture per shown
    // window is taken up front, because a push_back that had to grow it would leave the earlier
    // pointers dangling.
    pictures.reserve(shown.size());
    std::vector<ScreenWindow> windows;
    for (int index : shown) {
        PixelBox box = window_on_screen(layout.windows[static_cast<std::size_t>(index)], width, height);
        // The background is picked for the width on the screen, not the window's own width, as
        // that is the size it will be stretched to.
        pictures.push_back(window_picture(host, layout, placed, index, box.width));
        windows.push_back(ScreenWindow{index, &pictures.back(), box.x, box.y, box.width, box.height});
    }
    return painter.screen(width, height, windows, panel_frame_options(layout, options), from_nothing);
}

namespace {

// The gauges the load left out of window `index`, marked where their lines
// put them on the window drawn over `at` of the image (scaled as the
// window is), cut to the window.
void mark_unplaced(Image& image, const PanelLayout& layout, const std::vector<UnplacedGauge>& unplaced, int index,
                   const PixelBox& at) {
    const PanelWindow& window = layout.windows[static_cast<std::size_t>(index)];
    // The window's sizes are divisors below, so a window of size 0 must leave here.
    if (window.width <= 0 || window.height <= 0 || at.empty()) return;
    const double sx = double(at.width) / window.width, sy = double(at.height) / window.height;
    for (const UnplacedGauge& gauge : unplaced) {
        if (gauge.window != index) continue;
        const PixelBox box = unplaced_box(gauge.line);
        if (box.empty()) continue;  // of size 0: nothing of it would be seen
        // Edges are scaled, not widths, so boxes that touch in the window still touch in the
        // picture. At scale 0.5 with the window at 10, a box from 101 to 151 runs from 10 + 50 =
        // 60 to 10 + 75 = 85, and a neighbour starting at 151 also starts at 85.
        auto across = [](int from, double scale, long long edge) {
            return within_int(from + static_cast<long long>(std::floor(edge * scale)));
        };
        const PixelBox shown = PixelBox::between(across(at.x, sx, box.x), across(at.y, sy, box.y),
                                                 across(at.x, sx, box.right()), across(at.y, sy, box.bottom()));
        mark_box(image, shown, at, gauge.why, gauge.other_kind ? MarkKind::other_kind : MarkKind::left_out);
    }
}

}  // namespace

// Requests that the layout alone can rule out are refused before any module is loaded. After that
// the order matters: start, set the values, update, draw, stop, and then mark and write the
// picture.
int run_panel_picture(const PanelPictureRun& run, std::ostream& out) {
    const std::string file = panel_file_of(run.panel);
    PanelRead read = read_panel(file);
    if (!read.ok()) {
        out << read.error << "\n";
        return 2;
    }
    const PanelLayout& layout = read.layout;
    int window = 0;
    if (!run.window.empty()) {
        window = find_window(layout, run.window);
        if (window < 0) {
            out << file << ": no window " << run.window
                << " (a window's number, ident or section, such as 1 or Window01)\n";
            return 2;
        }
        if (run.screen_width > 0 && layout.windows[static_cast<std::size_t>(window)].virtual_cockpit) {
            out << file << ": " << run.window << " is a virtual cockpit's texture, not a window of the screen\n";
            return 2;
        }
    }
    const PanelWindow& shown = layout.windows[static_cast<std::size_t>(window)];
    // Asked for alone, a window of size 0 leaves nothing to write; a screen picture goes on, since
    // it is made of the layout's visible windows.
    if (run.screen_width == 0 && !shown.drawn) {
        out << file << ": [" << shown.section << "] is of size 0: its gauges run, and there is nothing to draw"
            << (run.window.empty() ? " (--window names another)" : "") << "\n";
        return 2;
    }
    std::string module_dir = run.module_dir;
    if (module_dir.empty()) {
        // Without a folder given, modules are looked for beside the panel file, with either kind
        // of slash: panels/a/panel.cfg gives panels/a, and a bare file name gives the current
        // folder.
        auto slash = file.find_last_of("/\\");
        module_dir = slash == std::string::npos ? "." : file.substr(0, slash);
    }
    PanelHost host;
    PanelLoad load = load_panel(host, layout, module_dir);
    // These lines are only printed; the run ends here only when the load as a whole failed.
    for (const auto& line : load.reported) out << "not loaded: " << line << "\n";
    for (const auto& line : load.other_kind) out << "note: " << line << "\n";
    if (!load.ok()) {
        out << load.error << "\n";
        return 2;
    }
    host.start();
    if (std::string misplaced = check_placement(host, layout, load.placed); !misplaced.empty()) {
        out << misplaced << "\n";
        return 2;
    }
    const std::vector<std::string> placement = placement_notes(host, layout, load.placed);
    // The light goes on before the caller's values, so a value given for the same token replaces
    // it. The frame is still drawn as night, because options.night is set from run.night as well.
    if (run.night) host.set_token(kPanelLightToken, 1.0);
    for (const auto& [token, value] : run.tokens) host.set_token(token, value);
    host.update(run.updates);
    WindowPainter painter(host);
    FrameOptions options;
    options.night = run.night;
    options.overlay = run.overlay;
    // With no window named, -1 opens none over the visible ones; window 0 is only the default for
    // a picture of one window.
    Frame frame = run.screen_width > 0 ? draw_panel_screen(painter, host, layout, load.placed, run.screen_width,
                                                           run.screen_height, run.window.empty() ? -1 : window, options)
                                       : draw_panel_window(painter, host, layout, load.placed, window, options);
    // The painter reads tokens from the host while drawing, so the host is stopped only after the
    // frame is made.
    host.stop();
    int status = 0;
    Image picture;
    // Marks go on a copy, because the frame's image can share its pixels with the canvas the
    // painter keeps.
    if (frame.ok()) {
        // The gauges left out marked where their lines put them, each kind
        // in its colours.
        picture = frame.image.copy();
        if (run.screen_width > 0) {
            // The same windows and boxes as the drawing used, so each mark lands on its own
            // window.
            for (int index : screen_windows(layout, run.window.empty() ? -1 : window))
                mark_unplaced(picture, layout, load.unplaced, index,
                              window_on_screen(layout.windows[static_cast<std::size_t>(index)], run.screen_width,
                                               run.screen_height));
        } else {
            mark_unplaced(picture, layout, load.unplaced, window, PixelBox{0, 0, picture.width(), picture.height()});
        }
    }
    if (!frame.ok()) {
        out << frame.error << "\n";
        status = 2;
    } else if (std::string failure = write_png(picture, run.picture); !failure.empty()) {
        out << failure << "\n";
        status = 2;
    } else {
        out << "wrote " << run.picture << "\n";
        bool left_out = false, other_kind = false;
        // The conditional picks which flag is set: one gauge of each kind sets both, and the
        // legend joins their words with a semicolon.
        for (const auto& gauge : load.unplaced) (gauge.other_kind ? other_kind : left_out) = true;
        if (left_out || other_kind)
            out << "marked in the picture: "
                << (left_out ? std::string(mark_legend(MarkKind::left_out)) + (other_kind ? "; " : "") : "")
                << (other_kind ? mark_legend(MarkKind::other_kind) : "") << "\n";
    }
    // Printed even when the drawing or writing failed, as the gauges' problems may help explain
    // it.
    for (const auto& problem : host.problems()) out << "problem: " << problem << "\n";
    for (const auto& note : layout.notes) out << "note: " << note << "\n";
    for (const auto& note : placement) out << "note: " << note << "\n";
    return status;
}

}  // namespace panel_host
