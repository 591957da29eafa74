// The contact sheet: every bitmap of every module on one PNG, each with its
// module, id, size and depth, the transparent colour shown as a
// checkerboard.
#pragma once

#include <string>
#include <vector>

namespace art {

// Reads the bitmaps in `root`/<module>/0x<ID>.bmp for each module and draws
// them at `scale`, the modules in the order given (the build's, as it
// declares them).
void contact_sheet(const std::string& png_path, double scale, const std::string& root,
                   const std::vector<std::string>& modules);

}  // namespace art
