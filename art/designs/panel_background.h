// The panel's background picture: a board of metal or wood with screw
// heads, and a recess cut for each gauge where the panel file puts it, the
// shape of the gauge's own face. Not a module's artwork: a panel file's.
#pragma once

#include <string>

#include "bitmap.h"

namespace art {

struct BackgroundRequest {
    std::string panel_file;  // the panel file the gauges are read from
    std::string section;     // its window section, e.g. Window00
    int width = 0;           // of the picture, pixels
    int height = 0;
    int depth = 8;
    bool wood = false;    // else metal
    bool arched = false;  // the top edge an arch, the sky seen over its ends
};

// The picture. A Failure names the panel file, the line and what is wrong
// with it for this purpose.
Bitmap panel_background(const BackgroundRequest& request);

}  // namespace art
