// The host's tables behind what a page shows: the side panel's sliders
// (which simulator values may be set by hand, within which range), the
// tooltip texts by the modules' help ids, and the cursors by the mouse
// rows' cursor ids as a browser names them (the page is sent the table).
#pragma once

#include <span>
#include <string>
#include <vector>

#include "gauge_records.h"

namespace panel_host {

// A simulator value a page may set by hand, with its range.
struct Slider {
    SINT32 token = 0;
    const char* label = "";
    double minimum = 0.0;
    double maximum = 0.0;
    double step = 1.0;
};

// The sliders of the side panel, in the order shown.
const std::vector<Slider>& sliders();
const Slider* find_slider(SINT32 token);

// The host's tooltip text behind a help id, empty for none.
std::string tooltip_text(UINT32 help_id);

// A mouse row's cursor (Cursor...) and the CSS cursor a page shows for it.
struct CursorName {
    SINT32 cursor = CursorNone;
    const char* css = "";
};

// Every cursor a mouse row may name; a page shows its default for any other.
std::span<const CursorName> cursor_names();

}  // namespace panel_host
