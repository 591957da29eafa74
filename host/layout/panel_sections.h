// The panel file's sections read into its layout: the windows and virtual
// cockpits with their keys and gauge lines, the titles, the colours; the
// listings named; and the checks of what the lines ask for (a gauge over
// its window's edge, an ident shared). Private to sim/: panel_file.cpp reads the
// file with it, then the pictures beside it.
#pragma once

#include <string>

#include "layout/panel_file.h"
#include "layout/panel_text.h"

namespace panel_host::panel_text {

// The layout of a panel file's text; `file` names it in the notes. Throws
// PanelError at the first value that is plainly broken.
PanelLayout read_sections(const std::string& text, const std::string& file);

// A gauge whose line gives its whole box (its width and height) and which
// reaches past its window's edge: a note, as it is drawn clipped to the
// window. The others' boxes are known once their backgrounds are read
// (placement_notes).
void check_inside(const PanelWindow& window, Notes& notes);

}  // namespace panel_host::panel_text
