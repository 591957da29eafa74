// Reads a gauge's records once, at load, and checks everything the host
// will follow: every pointer lies inside the module's image (and is aligned
// for its record), every walk is bounded, tables are usable. The host keeps
// what it read; afterwards it reads only the words that change at run time
// (image flags and variable values).
#pragma once

#include <string>
#include <vector>

#include "gauge_records.h"
#include "load/module_loader.h"

namespace panel_host {

// Bounds of every walk over a module's records.
inline constexpr int kMaxElements = 256;
inline constexpr int kMaxTableRows = 1024;
inline constexpr int kMaxPictures = 1024;
inline constexpr int kMaxFailureEntries = 64;
inline constexpr int kMaxMouseRows = 256;
inline constexpr int kMaxNameLength = 255;

// A row of a needle's table as read: the value, and the point on the face
// the needle points to at that value.
struct NeedleRow {
    double value = 0.0;
    PIXPOINT point{0, 0};
};

struct CheckedElement {
    ELEMENT_HEADER* header = nullptr;
    UINT32 kind = 0;
    UINT32 bitmap_id = 0;
    PIXPOINT position{0, 0};
    std::vector<FAILURE_ENTRY> failures;  // without the end entry
    MODULE_VAR* var = nullptr;            // needle and icon; a slider's x variable
    MODULE_VAR* var_y = nullptr;          // a slider's y variable
    PNEEDLE_UPDATE_CALLBACK needle_routine = nullptr;
    ICON_UPDATE_CALLBACK icon_routine = nullptr;
    SLIDER_UPDATE_CALLBACK slider_x_routine = nullptr;
    SLIDER_UPDATE_CALLBACK slider_y_routine = nullptr;
    double scale_x = 0.0;  // slider
    double scale_y = 0.0;
    UINT32 picture_count = 0;     // icon
    std::vector<NeedleRow> rows;  // needle
};

struct MouseRow {
    UINT32 kind = 0;
    MOUSE_BOX box{0, 0, 0, 0};
    SINT32 cursor = CursorNone;
    UINT32 help_id = 0;
    UINT32 flags = 0;
    MOUSE_FUNCTION routine = nullptr;
};

struct CheckedGauge {
    GAUGE_HEADER* header = nullptr;
    UINT32 version = 0;
    std::string name;
    ELEMENT_HEADER* root = nullptr;
    QUERY_ROUTINE query = nullptr;
    INSTALL_ROUTINE install = nullptr;
    INITIALIZE_ROUTINE initialize = nullptr;
    UPDATE_ROUTINE update = nullptr;
    GENERATE_ROUTINE generate = nullptr;
    DRAW_ROUTINE draw = nullptr;
    KILL_ROUTINE kill = nullptr;
    GAUGE_CALLBACK callback = nullptr;
    std::vector<CheckedElement> elements;  // by chain index
    std::vector<MouseRow> child_rows;      // in table order
    bool has_parent = false;
    MOUSE_BOX parent_box{0, 0, 0, 0};
    UINT32 help_id = 0;  // the parent row's
};

struct GaugeCheck {
    CheckedGauge gauge;
    std::string error;  // what is wrong, without the file name; empty when usable
    bool ok() const { return error.empty(); }
};

// Reads and checks the gauge whose header is at `header`, in `image`.
GaugeCheck check_gauge(GAUGE_HEADER* header, const ImageRange& image);

}  // namespace panel_host
