// The contact sheet drawn (contact_sheet.h): every module's bitmaps laid
// out in rows with their labels, over a checkerboard where transparent.
#include "contact_sheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

#include "bitmap.h"
#include "common/file_checks.h"
#include "common/output_file.h"
#include "draw.h"

namespace art {

namespace {

// One bitmap file as found: the module is its folder's name and the id comes from its file name.
struct Entry {
    std::string module;
    unsigned id;
    Bitmap bitmap;
};

// The bitmap as a Cairo surface, its transparent pixels see-through.
cairo_surface_t* surface_of(const Bitmap& b) {
    // The caller owns the surface returned and must destroy it.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, b.width, b.height);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < b.height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < b.width; ++x) {
            const std::uint32_t c = b.pixels[static_cast<std::size_t>(y) * b.width + x];
            // Cairo expects premultiplied colour. With alpha only 0 or 255 no scaling is needed:
            // the pixel is all zero or the colour unchanged.
            row[x] = c == kTransparent ? 0u : (0xFF000000u | c);
        }
    }
    // Cairo must be told that the pixels were changed directly, or it may draw from stale
    // contents.
    cairo_surface_mark_dirty(s);
    return s;
}

void checkerboard(cairo_t* cr, double x, double y, double w, double h) {
    const double cell = 6;
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    // The clip trims the last cells: a width of 15 takes three columns, the third running from 12
    // to 18 and cut at 15.
    cairo_clip(cr);
    for (int row = 0; row * cell < h; ++row)
        for (int col = 0; col * cell < w; ++col) {
            const double v = (row + col) % 2 ? 0.80 : 0.62;
            cairo_set_source_rgb(cr, v, v, v);
            cairo_rectangle(cr, x + col * cell, y + row * cell, cell, cell);
            cairo_fill(cr);
        }
    cairo_restore(cr);
}

// The id of a bitmap file the generator wrote, 0x<ID>.bmp; nothing for any
// other file.
std::optional<unsigned> bitmap_id(const std::string& name) {
    // The lengths 7 to 10 allow one to four hex digits, from 0x1.bmp to 0xFFFF.bmp.
    if (name.size() < 7 || name.size() > 10 || name.rfind("0x", 0) != 0 || name.substr(name.size() - 4) != ".bmp")
        return std::nullopt;
    unsigned id = 0;
    for (char c : name.substr(2, name.size() - 6)) {
        int digit = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                           : -1;
        if (digit < 0) return std::nullopt;
        // Four digits at most keep this within 0xFFFF. For 0x3A.bmp it goes 3, then 3 * 16 + 10 =
        // 58.
        id = id * 16 + static_cast<unsigned>(digit);
    }
    return id;
}

std::string hex_id(unsigned id) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", id);
    return text;
}

}  // namespace

// Works in three passes: read every bitmap, place each one to learn the sheet's size, then draw.
// The surface cannot be made before the layout has given its height.
void contact_sheet(const std::string& png_path, double scale, const std::string& root,
                   const std::vector<std::string>& modules) {
    std::vector<std::vector<Entry>> groups;
    for (const std::string& module : modules) {
        const std::filesystem::path dir = std::filesystem::path(root) / module;
        if (auto why = panel_host::not_a_folder(dir.string()); !why.empty()) throw Failure(dir.string() + ": " + why);
        std::vector<Entry> entries;
        std::error_code error;
        for (const auto& file : std::filesystem::directory_iterator(dir, error)) {
            const std::string name = file.path().filename().string();
            if (auto id = bitmap_id(name)) entries.push_back({module, *id, read_bmp(file.path().string())});
        }
        // A folder that cannot be opened also leaves the loop empty, so the error is tested before
        // the missing bitmaps.
        if (error) throw Failure(dir.string() + ": cannot be read");
        // This also guarantees that the layout's group.front() exists.
        if (entries.empty()) throw Failure(dir.string() + ": no bitmaps");
        // A directory is listed in no set order; sorting by id gives the same sheet each time.
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.id < b.id; });
        groups.push_back(std::move(entries));
    }

    // Lay out: the modules in two columns, each module's bitmaps in a row
    // that wraps within its column.
    const double pad = 14 * std::max(scale, 0.5), label = std::max(7.0, 22 * scale),
                 heading = std::max(8.0, 30 * scale);
    const double column_width = std::max(700 * scale * 2, 300.0);
    struct Placed {
        const Entry* entry;
        double x, y;
    };
    // The entries are pointed to, not copied, so `groups` must stay unchanged until the drawing is
    // done.
    std::vector<Placed> placed;
    std::vector<std::pair<std::string, std::pair<double, double>>> headings;
    double column_y[2] = {pad, pad};
    for (const auto& group : groups) {
        // Each module goes to the column that is shorter so far, the left one on a tie.
        const int column = column_y[0] <= column_y[1] ? 0 : 1;
        const double left = pad + column * (column_width + pad);
        double y = column_y[column];
        headings.push_back({group.front().module, {left, y}});
        y += heading + pad / 2;
        double x = left, row_height = 0;
        for (const Entry& e : group) {
            const double w = e.bitmap.width * scale, h = e.bitmap.height * scale;
            // The first bitmap of a row is placed even when wider than the column; wrapping it
            // would only leave an empty row.
            if (x > left && x + w > left + column_width) {
                x = left;
                // The 2.6 label heights leave room for the two lines of text under each bitmap.
                y += row_height + label * 2.6 + pad;
                row_height = 0;
            }
            placed.push_back({&e, x, y});
            // A narrow bitmap still takes seven label heights of width, leaving room for its text.
            x += std::max(w, label * 7) + pad;
            row_height = std::max(row_height, h);
        }
        column_y[column] = y + row_height + label * 2.6 + pad * 2;
    }
    // Three pads: left, between the columns and right. At scale 0.25 that is 21 + 2 * 350 = 721.
    const int width = static_cast<int>(std::ceil(pad * 3 + column_width * 2));
    const int height = static_cast<int>(std::ceil(std::max(column_y[0], column_y[1])));

    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(sheet);
    cairo_set_source_rgb(cr, 0.13, 0.14, 0.13);
    cairo_paint(cr);
    for (const auto& [module, at] : headings) {
        cairo_save(cr);
        const double w = text_width(cr, module, heading * 0.8);
        // Half the measured width is added to the left edge, so the point passed is the middle of
        // the heading.
        text(cr, module, at.first + w / 2, at.second + heading / 2, heading * 0.8, ink::Marking);
        cairo_restore(cr);
    }
    for (const Placed& p : placed) {
        const Bitmap& b = p.entry->bitmap;
        const double w = b.width * scale, h = b.height * scale;
        checkerboard(cr, p.x, p.y, w, h);
        cairo_surface_t* s = surface_of(b);
        cairo_save(cr);
        // Moving before scaling keeps the position in sheet units; the other way round it would be
        // scaled too.
        cairo_translate(cr, p.x, p.y);
        cairo_scale(cr, scale, scale);
        cairo_set_source_surface(cr, s, 0, 0);
        // The filter belongs to the source pattern, so it can be set only after the source is.
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_surface_destroy(s);
        const std::string line1 = hex_id(p.entry->id);
        const std::string line2 =
            std::to_string(b.width) + "x" + std::to_string(b.height) + ", " + std::to_string(b.depth) + "-bit";
        const double w1 = text_width(cr, line1, label), w2 = text_width(cr, line2, label * 0.85, Font::Sans);
        text(cr, line1, p.x + w1 / 2, p.y + h + label * 0.9, label, ink::Marking);
        text(cr, line2, p.x + w2 / 2, p.y + h + label * 2.0, label * 0.85, {0.75, 0.75, 0.72}, Font::Sans);
    }
    cairo_destroy(cr);
    // Into memory, then written whole or not at all: a failed write leaves
    // the old sheet as it was.
    std::string png;
    const cairo_status_t status = cairo_surface_write_to_png_stream(
        sheet,
        [](void* into, const unsigned char* data, unsigned int length) {
            // Cairo hands over the PNG in pieces, so each is appended.
            static_cast<std::string*>(into)->append(reinterpret_cast<const char*>(data), length);
            return CAIRO_STATUS_SUCCESS;
        },
        &png);
    // The status is already kept, so the surface is released before either Failure below can be
    // thrown.
    cairo_surface_destroy(sheet);
    if (status != CAIRO_STATUS_SUCCESS)
        throw Failure(png_path + ": cannot be written (" + cairo_status_to_string(status) + ")");
    if (std::string error = panel_host::write_file(png_path, png); !error.empty()) throw Failure(error);
}

}  // namespace art
