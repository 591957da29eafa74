// Our gauges merged into a pilot's panel.cfg as a person would do it with
// care: lines added, never an existing line renumbered or rewritten. The
// untouched lines keep their bytes, line ends and encoding; the added ones
// take the file's line end. Either a pop-up window of our own (the next
// free window number, never 00, its title, an ident no other window has,
// hidden until opened) or our gauges on the main window shown in flight,
// only over its plain opaque board where no gauge sits (board_areas.h).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "layout/panel_file.h"

namespace panel_host {

// A gauge of our layout with the height its background gives it at its
// width.
struct OurGauge {
    std::string module;
    std::string gauge;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Our panel's main window, as panel/panel.cfg lays it out.
struct OurLayout {
    std::string title;    // the pop-up's title in the window menu
    std::string ident;    // its ident, or the start of one where another window has it
    std::string picture;  // the board, file=
    int width = 0;
    int height = 0;
    unsigned char colour[3] = {0, 0, 0};
    std::vector<OurGauge> gauges;  // in panel order: the fuel switch before the selector
    // Modules that must come before others in panel order (the fuel switch
    // publishes the variable the selector binds), first then second.
    std::vector<std::pair<std::string, std::string>> first_before;
};

// A gauge's background size (width, height) by module and gauge name;
// nothing when the module cannot be read.
using GaugeShape =
    std::function<std::optional<std::pair<int, int>>(const std::string& module, const std::string& gauge)>;

struct PanelMerge {
    std::string text;               // the panel file after the merge
    std::vector<std::string> said;  // what was done, a line each
    std::vector<std::string> kept;  // our modules the panel lists already, left as they stand
    bool needs_picture = false;     // the pop-up shows our board: it goes beside the panel file
    std::string error;              // why the merge cannot be made; empty when it can
    bool already = false;           // the panel holds our window already: nothing to do
    bool ok() const { return error.empty(); }
};

// `text` is the panel file's bytes, `layout` what the reader made of them.
PanelMerge merge_panel(const std::string& text, const PanelLayout& layout, const OurLayout& ours, bool main_window,
                       const GaugeShape& shape);

// The change from `before` to `after`, where `after` only adds lines, as a
// unified diff with two lines of context: "--- label", "+++ label", hunks.
std::string added_lines_diff(const std::string& before, const std::string& after, const std::string& label);

}  // namespace panel_host
