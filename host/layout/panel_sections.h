// The panel file's sections read into its layout: the windows and virtual
// cockpits with their keys and gauge lines, the titles, the colours; the
// listings named; and the checks of what the lines ask for (a gauge inside
// its window, an ident shared). Private to sim/: panel_file.cpp reads the
// file with it, then the pictures beside it.
#pragma once

#include <string>

#include "layout/panel_file.h"
#include "layout/panel_text.h"

namespace panel_host::panel_text {

// The layout of a panel file's text; `file` names it in the notes. Throws
// PanelError at the first value that is plainly broken.
PanelLayout read_sections(const std::string& text, const std::string& file);

// The height is known only once the gauge's background is read; what the
// line says is checked here, against the sides the window has. Throws
// PanelError at the gauge's line.
void check_inside(const PanelWindow& window);

}  // namespace panel_host::panel_text
