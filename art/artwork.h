// The artwork of every module: each bitmap drawn from the module's own
// tables header, so a face's marks stand where its needle points. Each
// design's file under designs/ draws its modules' bitmaps and names those
// modules in its registry rows, beside the drawing.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "bitmap.h"

namespace art {

struct Drawn {
    unsigned id;
    Bitmap bitmap;
};

// A registry row: module `module`'s bitmaps are what `draw` draws.
struct Design {
    const char* module;
    std::vector<Drawn> (*draw)();
};

// A design file's rows, registered as the program starts:
//   const Registered registered{{"<module>", draw}, ...};
struct Registered {
    Registered(std::initializer_list<Design> rows);
};

// The bitmaps of the artwork set `name` (a module's file name). A Failure
// for a name without artwork, or with two designs.
std::vector<Drawn> draw_artwork(const std::string& name);

// The names with artwork, for messages.
std::string artwork_names();

// Plain grey pictures of the given size and depth, for test-only modules.
Bitmap plain_bitmap(int width, int height, int depth);

}  // namespace art
