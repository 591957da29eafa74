// The background picture of a panel window. It reads the window's size and
// gauge lines from the panel file itself, as the host does, so the
// recesses stand where the gauges do; each recess is the gauge's face (the
// lowest-numbered bitmap of its artwork, the background of every gauge of
// this panel) grown by a few pixels, or a round hole for a gauge of
// another maker. Whatever is left unpainted is the transparent colour.
#include "panel_background.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <vector>

#include "artwork.h"
#include "draw.h"

namespace art {

namespace {

struct GaugeLine {
    std::string module;
    double x = 0, y = 0, width = 0, height = 0;  // 0: not given
};

struct Window {
    double width = 0, height = 0;  // size_mm; 0: not given
    std::vector<GaugeLine> gauges;
};

std::string trim(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t\r\n"), e = s.find_last_not_of(" \t\r\n");
    return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::vector<double> numbers(const std::string& text, const std::string& where) {
    std::vector<double> out;
    std::stringstream fields(text);
    for (std::string field; std::getline(fields, field, ',');) {
        field = trim(field);
        char* end = nullptr;
        double v = std::strtod(field.c_str(), &end);
        if (field.empty() || *end != '\0') throw Failure(where + ": '" + field + "' is not a number");
        out.push_back(v);
    }
    return out;
}

// The window's lines of the panel file: size_mm and its gauges. The same
// forms as the host reads (any case, comments, a byte-order mark); what
// the picture does not need is passed over.
Window read_window(const std::string& path, const std::string& section) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw Failure(path + ": cannot be read");
    Window window;
    bool inside = false, found = false;
    int number = 0;
    for (std::string raw; std::getline(file, raw);) {
        ++number;
        if (number == 1 && raw.rfind("\xEF\xBB\xBF", 0) == 0) raw.erase(0, 3);
        std::string line = trim(raw.substr(0, std::min(raw.find("//"), raw.find(';'))));
        const std::string where = path + ":" + std::to_string(number);
        if (line.empty()) continue;
        if (line.front() == '[') {
            inside = lower(trim(line.substr(1, line.find(']') - 1))) == lower(section);
            found = found || inside;
            continue;
        }
        auto equals = line.find('=');
        if (!inside || equals == std::string::npos) continue;
        std::string key = lower(trim(line.substr(0, equals))), value = trim(line.substr(equals + 1));
        if (key == "size_mm") {
            auto n = numbers(value, where);
            window.width = n.at(0);
            window.height = n.size() > 1 ? n[1] : 0;
        } else if (key.rfind("gauge", 0) == 0 && key.size() > 5 &&
                   std::all_of(key.begin() + 5, key.end(), [](char c) { return std::isdigit(c); })) {
            auto bang = value.find('!'), comma = value.find(',');
            if (bang == std::string::npos || comma == std::string::npos || comma < bang)
                throw Failure(where + ": expected module!gauge, x, y[, width[, height]]");
            auto n = numbers(value.substr(comma + 1), where);
            if (n.size() < 2) throw Failure(where + ": expected module!gauge, x, y[, width[, height]]");
            window.gauges.push_back(
                GaugeLine{trim(value.substr(0, bang)), n[0], n[1], n.size() > 2 ? n[2] : 0, n.size() > 3 ? n[3] : 0});
        }
    }
    if (!found) throw Failure(path + ": has no [" + section + "] section");
    return window;
}

// A gauge's face as a mask: opaque where the face is drawn.
struct Face {
    cairo_surface_t* mask = nullptr;
    int width = 0, height = 0;
};

Face face_of(const std::string& module) {
    std::vector<Drawn> drawn;
    try {
        drawn = draw_artwork(module);
    } catch (const Failure&) {
        return Face{};  // a gauge of another maker: a round hole
    }
    auto face =
        std::min_element(drawn.begin(), drawn.end(), [](const Drawn& a, const Drawn& b) { return a.id < b.id; });
    const Bitmap& b = face->bitmap;
    Face out{cairo_image_surface_create(CAIRO_FORMAT_A8, b.width, b.height), b.width, b.height};
    cairo_surface_flush(out.mask);
    unsigned char* data = cairo_image_surface_get_data(out.mask);
    int stride = cairo_image_surface_get_stride(out.mask);
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            data[y * stride + x] = b.pixels[static_cast<std::size_t>(y) * b.width + x] == kTransparent ? 0 : 255;
    cairo_surface_mark_dirty(out.mask);
    return out;
}

// A small fixed sequence of pseudo-random numbers in [0, 1): the grain and
// the screws' slots come out the same in every build.
struct Noise {
    std::uint32_t state = 0x9E3779B9u;
    double next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return (state >> 8) / double(1u << 24);
    }
};

// The board's outline: a rectangle, or with an arched top whose ends stand
// `rise` lower than its middle.
void outline(cairo_t* cr, double w, double h, double rise) {
    cairo_new_path(cr);
    if (rise <= 0) {
        cairo_rectangle(cr, 0, 0, w, h);
        return;
    }
    cairo_move_to(cr, 0, rise);
    cairo_curve_to(cr, w * 0.25, -rise / 3, w * 0.75, -rise / 3, w, rise);
    cairo_line_to(cr, w, h);
    cairo_line_to(cr, 0, h);
    cairo_close_path(cr);
}

void board(cairo_t* cr, double w, double h, bool wood, double rise) {
    Noise noise;
    cairo_save(cr);
    outline(cr, w, h, rise);
    cairo_clip_preserve(cr);
    cairo_pattern_t* base = cairo_pattern_create_linear(0, 0, 0, h);
    if (wood) {
        cairo_pattern_add_color_stop_rgb(base, 0.0, 0.42, 0.26, 0.14);
        cairo_pattern_add_color_stop_rgb(base, 1.0, 0.30, 0.18, 0.09);
    } else {
        cairo_pattern_add_color_stop_rgb(base, 0.0, 0.25, 0.26, 0.25);
        cairo_pattern_add_color_stop_rgb(base, 1.0, 0.15, 0.16, 0.15);
    }
    cairo_set_source(cr, base);
    cairo_fill(cr);
    cairo_pattern_destroy(base);
    if (wood) {
        // Grain: long wavy lines, lighter and darker than the board.
        for (double y = -20; y < h + 20; y += 3 + 4 * noise.next()) {
            double phase = noise.next() * 6.28, amplitude = 2 + 6 * noise.next(), shade = noise.next();
            cairo_move_to(cr, 0, y);
            for (double x = 0; x <= w; x += 16)
                cairo_line_to(cr, x, y + amplitude * std::sin(phase + x / (90 + 60 * shade)));
            cairo_set_line_width(cr, 0.6 + 1.4 * noise.next());
            if (shade < 0.5)
                cairo_set_source_rgba(cr, 0.16, 0.08, 0.03, 0.35);
            else
                cairo_set_source_rgba(cr, 0.62, 0.42, 0.24, 0.18);
            cairo_stroke(cr);
        }
    } else {
        // Brushed metal: short streaks across the board.
        for (int i = 0; i < int(w * h / 90); ++i) {
            double x = noise.next() * w, y = noise.next() * h, length = 20 + 80 * noise.next();
            cairo_move_to(cr, x, y);
            cairo_line_to(cr, x + length, y + (noise.next() - 0.5));
            cairo_set_line_width(cr, 0.8);
            double light = noise.next() < 0.5 ? 0.0 : 1.0;
            cairo_set_source_rgba(cr, light, light, light, 0.035);
            cairo_stroke(cr);
        }
    }
    cairo_restore(cr);
    // The edge: light along the top and left, shadow along the bottom and right.
    cairo_save(cr);
    outline(cr, w, h, rise);
    cairo_clip_preserve(cr);
    cairo_set_line_width(cr, 6);
    set_colour(cr, wood ? Colour{0.22, 0.12, 0.05} : Colour{0.09, 0.09, 0.09});
    cairo_stroke(cr);
    cairo_restore(cr);
    if (rise > 0) {
        // The glare shield's lip along the arch.
        cairo_save(cr);
        cairo_move_to(cr, 0, rise);
        cairo_curve_to(cr, w * 0.25, -rise / 3, w * 0.75, -rise / 3, w, rise);
        cairo_set_line_width(cr, 18);
        set_colour(cr, {0.06, 0.06, 0.065});
        cairo_stroke(cr);
        cairo_restore(cr);
    }
}

struct Box {
    double x, y, w, h;
};

// The recess round one gauge: the face (or a disc) grown by `grow`, dark,
// with a lit rim on its lower right and a shadow above its upper left.
void recess(cairo_t* cr, const Face& face, const Box& box, double grow, Colour board) {
    auto shape = [&](double dx, double dy, double extra, Colour c, double alpha) {
        cairo_save(cr);
        set_colour(cr, c, alpha);
        const int steps = 24;
        for (int i = 0; i < steps; ++i) {
            double a = 2 * kPi * i / steps;
            double ox = dx + (grow + extra) * std::cos(a), oy = dy + (grow + extra) * std::sin(a);
            if (face.mask == nullptr) {
                cairo_new_path(cr);
                cairo_save(cr);
                cairo_translate(cr, box.x + box.w / 2 + ox, box.y + box.h / 2 + oy);
                cairo_scale(cr, box.w / 2, box.h / 2);
                cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
                cairo_restore(cr);
                cairo_fill(cr);
            } else {
                cairo_save(cr);
                cairo_translate(cr, box.x + ox, box.y + oy);
                cairo_scale(cr, box.w / face.width, box.h / face.height);
                cairo_mask_surface(cr, face.mask, 0, 0);
                cairo_restore(cr);
            }
        }
        cairo_restore(cr);
    };
    shape(-1.5, -1.5, 1, mix(board, {0, 0, 0}, 0.55), 0.6);
    shape(1.5, 1.5, 0, mix(board, {1, 1, 1}, 0.35), 1.0);
    shape(0, 0, 0, {0.045, 0.045, 0.05}, 1.0);
}

bool overlaps(const std::vector<Box>& boxes, double x, double y, double margin) {
    return std::any_of(boxes.begin(), boxes.end(), [&](const Box& b) {
        return x > b.x - margin && x < b.x + b.w + margin && y > b.y - margin && y < b.y + b.h + margin;
    });
}

}  // namespace

Bitmap panel_background(const BackgroundRequest& request) {
    const Window window = read_window(request.panel_file, request.section);
    const double w = request.width, h = request.height;
    // Panel pixels to picture pixels: size_mm to the picture's size (one
    // number: both axes alike, the height following the picture).
    const double sx = window.width > 0 ? w / window.width : 1.0;
    const double sy = window.height > 0 ? h / window.height : sx;
    Picture p(request.width, request.height);
    cairo_t* cr = p.cr();
    const double rise = request.arched ? h * 0.2 : 0;
    board(cr, w, h, request.wood, rise);
    const Colour board_colour = request.wood ? Colour{0.36, 0.22, 0.11} : Colour{0.2, 0.21, 0.2};
    std::vector<Box> boxes;
    for (const GaugeLine& g : window.gauges) {
        Face face = face_of(g.module);
        // Sized as the host sizes it: the line's width, else the face's; the
        // line's height, else the face's shape at that width.
        double gw = g.width > 0 ? g.width : (face.mask ? face.width : 100);
        double gh = g.height > 0 ? g.height : (face.mask ? std::floor(face.height * gw / face.width) : gw);
        Box box{g.x * sx, g.y * sy, gw * sx, gh * sy};
        recess(cr, face, box, std::max(3.0, 5 * sx), board_colour);
        boxes.push_back(box);
        if (face.mask != nullptr) cairo_surface_destroy(face.mask);
    }
    // Screws along the edges, where no gauge stands.
    Noise noise;
    const double in = 14;
    const int across = std::max(1, int(w / 230));
    for (int i = 0; i <= across; ++i) {
        double x = in + (w - 2 * in) * i / across;
        double top = rise > 0 ? in + rise * std::pow(2 * x / w - 1, 2) + 6 : in;
        for (double y : {top, h - in})
            if (!overlaps(boxes, x, y, 10)) screw(cr, x, y, 6.5, 180 * noise.next());
    }
    for (double x : {in, w - in})
        for (double y = h / 3; y < h - 2 * in; y += h / 3)
            if (!overlaps(boxes, x, y, 10)) screw(cr, x, y, 6.5, 180 * noise.next());
    return make_bitmap(p, request.depth, board_colour);
}

}  // namespace art
