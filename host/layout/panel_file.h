// The panel layout in the simulator's own panel configuration format, the
// file that places the gauges in the simulator and on this host alike:
//
//   [Window Titles]
//   Window00=Main Panel
//
//   [Window00]
//   file=panel.bmp
//   size_mm=1024
//   position=7
//   window_size_ratio=1.0
//   gauge00=Kesk_Ravik_spd_100!speed, 40, 60, 200
//
// A window lists its gauges as gaugeNN=module!gauge, x, y[, width[, height]]
// in panel pixels; the gauges load in the order of their numbers, window by
// window, the virtual cockpit's sections after the windows (panel order).
//
// The reader takes the files people keep as the simulator does: keys in any
// case, comments, a byte-order mark, keys and sections it has no use for.
// What it passes over, or reads otherwise than the file seems to ask, is a
// note; only a value that is plainly broken is an error.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "load/bitmap_resources.h"

namespace panel_host {

struct PanelGauge {
    // The module file's name without extension, as the line writes it: in
    // the module folder, or below it (Radios\Stack: Radios/Stack.gau).
    std::string module;
    std::string gauge;  // the gauge's name inside the module
    int x = 0;          // negative where the gauge starts left of or above its window
    int y = 0;
    int width = 0;   // 0: the gauge's own background width
    int height = 0;  // 0: from the width, keeping the background's shape
    // The line gives 0 for its width or height: the gauge runs, and nothing
    // of it is drawn.
    bool unseen = false;
    int number = 0;  // the NN of gaugeNN
    int line = 0;    // where the file names it
    // The listing's own name, one for each in the panel: the module's for
    // its first listing in panel order, MODULE@SECTION for each further one
    // (Kesk_Ravik_rpm_100@Window01; .2, .3 ... after it for one listed
    // again in the same section). A scenario names the gauge by it.
    std::string name;
};

// A colour of the file, 0xRRGGBB.
using PanelColour = std::uint32_t;

// A background picture beside the panel file, once read_panel has read it.
struct PanelPicture {
    std::string file;                      // as the panel file names it
    std::shared_ptr<const Bitmap> bitmap;  // null when it could not be read (a note says why)
};

struct PanelWindow {
    std::string title;  // from [Window Titles]; empty when it gives none
    int number = 0;     // the NN of WindowNN or VcockpitNN
    // Panel pixels: size_mm (a virtual cockpit's pixel_size). 0 until known
    // where the background picture gives it: size_mm with one number gives
    // the width alone, and no size_mm at all leaves both to the picture.
    int width = 0;
    int height = 0;
    // False for a window or texture of size 0 (size_mm=0,0, or neither a
    // size nor a picture): its gauges run, and nothing of it is drawn.
    bool drawn = true;
    unsigned char background[3] = {0, 0, 0};  // background_color, RGB
    std::string background_file;              // file=, a bitmap beside the panel file
    std::vector<PanelGauge> gauges;           // in panel order
    int line = 0;                             // of its section header

    std::string section;                   // "Window00", "Vcockpit01"
    bool virtual_cockpit = false;          // a [VcockpitNN] section: a texture of the cockpit model
    std::string background_file_1024;      // file_1024=: the picture for a 1024-pixel-wide screen
    PanelPicture picture;                  // file=, read by read_panel
    PanelPicture picture_1024;             // file_1024=
    std::string ident;                     // a name (MAIN_PANEL) or a number (10050); empty when not given
    bool visible = true;                   // visible=: shown when the flight starts
    int zorder = 0;                        // windows of a higher zorder lie over those of a lower
    std::optional<int> position;           // position=0..8: a corner, an edge's middle or the centre of the screen
    std::optional<double> size_ratio;      // window_size_ratio: its width against the screen's
    std::optional<double> pos_x, pos_y;    // window_pos: its top-left corner, fractions of the screen
    std::optional<double> size_x, size_y;  // window_size: fractions of the screen (one number: the width)
    std::string texture;                   // a virtual cockpit's texture=, e.g. $VC01
};

struct PanelLayout {
    std::string file;                  // as given to read_panel
    std::vector<PanelWindow> windows;  // [WindowNN] by number, then [VcockpitNN] by number
    // What the reader passed over or read otherwise than asked, one line
    // each, "file:line: what": a key this host does not use, a gauge list
    // cut short by a gap in its numbers, a picture not found...
    std::vector<std::string> notes;
    // [Color]: the panel's tint by day, at night and of its luminous paint,
    // where the file gives them. Night tints the night picture in place of
    // the host's own dimming.
    std::optional<PanelColour> day, night, luminous;
};

struct PanelRead {
    PanelLayout layout;
    std::string error;  // "file:line: what is wrong"; empty when usable
    bool ok() const { return error.empty(); }
};

// Bounds of what a panel file may ask for.
inline constexpr int kMaxPanelSize = 8192;  // pixels a window is wide or high
inline constexpr int kMaxWindows = 64;      // windows and virtual-cockpit sections
inline constexpr int kMaxGaugesPerWindow = 256;

// Reads a panel file's text; `file` names it in messages. Pictures are not
// read: a window whose size they give keeps 0 for it.
PanelRead parse_panel(const std::string& text, const std::string& file);

// Reads the panel file at `path`, and the background pictures beside it: a
// window whose size follows its picture gets it from there.
PanelRead read_panel(const std::string& path);

// The panel file a path names: a folder's panel.cfg (found whatever its
// letter case), else the path itself.
std::string panel_file_of(const std::string& path);

// The entry of `folder` named `name` whatever its letter case, as the
// simulator's file lookup finds it, as "folder/Name"; empty when none.
std::string find_in_folder(const std::string& folder, const std::string& name);

// The entry a relative path names below `folder` (its parts apart by a
// backslash or '/', each found whatever its letter case), as "folder/Sub/Name"; empty
// when there is none, and for a path that would leave the folder (an
// empty part, "." or "..").
std::string find_below(const std::string& folder, const std::string& path);

// Where a gauge of `width` x `height` at its line's place reaches past the
// edge of its window (of a known size), what it comes to, as a note: drawn
// clipped to the window, or, wholly outside it, never seen. Empty where it
// lies within.
std::string outside_note(const PanelGauge& gauge, const PanelWindow& window, long long width, long long height);

// The window a name picks: its number (the NN of WindowNN), its ident, or
// its section's name (Window01, Vcockpit01) or a virtual cockpit's texture,
// letter case aside. -1 when none.
int find_window(const PanelLayout& layout, const std::string& name);

}  // namespace panel_host
