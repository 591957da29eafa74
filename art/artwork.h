// The artwork of every module: each bitmap drawn from the module's own
// tables header, so a face's marks stand where its needle points.
#pragma once

#include <string>
#include <vector>

#include "bitmap.h"

namespace art {

struct Drawn {
    unsigned id;
    Bitmap bitmap;
};

// The bitmaps of the artwork set `name` (a module's file name). A Failure
// for a name without artwork.
std::vector<Drawn> draw_artwork(const std::string& name);

// The names with artwork, for messages.
std::string artwork_names();

// A module's place on the panel, for listing the modules in order; past
// the end for a name without artwork.
int artwork_rank(const std::string& name);

// Plain grey pictures of the given size and depth, for test-only modules.
Bitmap plain_bitmap(int width, int height, int depth);

}  // namespace art
