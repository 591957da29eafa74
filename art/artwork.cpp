// The artwork's registry (artwork.h): each design's rows gathered by
// module as the program starts, and a module's bitmaps drawn from them.
#include "artwork.h"

#include <iterator>
#include <map>

#include "draw.h"

namespace art {

namespace {

// Every module's rows, by module; filled as the program starts, before
// anything draws.
std::multimap<std::string, Design>& registry() {
    // Built on the first call, so a Registered object in another source file can add rows whatever
    // order static objects are constructed in.
    static std::multimap<std::string, Design> rows;
    return rows;
}

}  // namespace

Registered::Registered(std::initializer_list<Design> rows) {
    for (const Design& row : rows) registry().emplace(row.module, row);
}

std::vector<Drawn> draw_artwork(const std::string& name) {
    const auto [first, last] = registry().equal_range(name);
    if (first == last) throw Failure("no artwork for '" + name + "'; there is artwork for " + artwork_names());
    if (std::next(first) != last) throw Failure("'" + name + "' has artwork in two designs");
    return first->second.draw();
}

std::string artwork_names() {
    std::string names;
    // Jumps past all rows with the same key, so a name registered twice is listed once.
    for (auto row = registry().begin(); row != registry().end(); row = registry().upper_bound(row->first))
        names += (names.empty() ? "" : ", ") + row->first;
    return names;
}

Bitmap plain_bitmap(int width, int height, int depth) {
    Picture p(width, height);
    cairo_t* cr = p.cr();
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_set_source_rgb(cr, 0.88, 0.88, 0.88);
    cairo_fill(cr);
    cairo_rectangle(cr, 1, 1, width - 2, height - 2);
    cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
    cairo_fill(cr);
    return make_bitmap(p, depth, ink::Face);
}

}  // namespace art
