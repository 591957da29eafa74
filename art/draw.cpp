// The drawing vocabulary (draw.h) on Cairo: the fonts loaded once, text,
// bezels, faces, scale marks and numerals, needles and knobs.
#include "draw.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <map>

namespace art {

namespace {

const char* font_file(Font font) {
    switch (font) {
        case Font::Sans: return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
        case Font::SansBold: return "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
        case Font::Serif: return "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
        case Font::SerifBold: return "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf";
    }
    return "";
}

// Both handles of a font are kept together because the Cairo face draws through the FreeType face
// without owning it: the FreeType face has to outlive it, and release_fonts frees both.
struct Fonts {
    FT_Library library = nullptr;
    std::map<Font, std::pair<FT_Face, cairo_font_face_t*>> faces;
};
Fonts& fonts() {
    static Fonts f;
    return f;
}

// The font file itself, not a font found by name: the same glyphs on every
// machine, or a clear failure.
cairo_font_face_t* font_face(Font font) {
    // FreeType starts at the first request, and each font is opened once and then served from the
    // map. A failed load throws before anything is stored, so a later call tries again.
    Fonts& f = fonts();
    auto found = f.faces.find(font);
    if (found != f.faces.end()) return found->second.second;
    if (!f.library && FT_Init_FreeType(&f.library) != 0) throw Failure("FreeType cannot start");
    FT_Face face = nullptr;
    if (FT_New_Face(f.library, font_file(font), 0, &face) != 0)
        throw Failure(std::string(font_file(font)) + ": cannot be read (fonts-dejavu-core)");
    cairo_font_face_t* cairo_face = cairo_ft_font_face_create_for_ft_face(face, 0);
    f.faces[font] = {face, cairo_face};
    return cairo_face;
}

// Changes the context's font and leaves it changed; callers that must not disturb it save and
// restore around the call. Grey antialiasing keeps the colour fringes of subpixel rendering out of
// the pictures.
void use_font(cairo_t* cr, double size, Font font) {
    cairo_set_font_face(cr, font_face(font));
    cairo_set_font_size(cr, size);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

}  // namespace

void set_colour(cairo_t* cr, Colour c, double alpha) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

Colour mix(Colour a, Colour b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

void text(cairo_t* cr, const std::string& s, double x, double y, double size, Colour c, Font font) {
    cairo_save(cr);
    use_font(cr, size, font);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    // Centres the inked box, not the advance or the baseline. With x = 100, a bearing of 2 and a
    // width of 20 the pen starts at 88 and the ink runs from 90 to 110.
    cairo_move_to(cr, x - e.x_bearing - e.width / 2.0, y - e.y_bearing - e.height / 2.0);
    set_colour(cr, c);
    cairo_show_text(cr, s.c_str());
    cairo_restore(cr);
}

// Drops any path already begun and leaves the centred outlines as the current path for the caller
// to stroke or fill. The font stays set as well, so the caller does the saving.
void text_path(cairo_t* cr, const std::string& s, double x, double y, double size, Font font) {
    use_font(cr, size, font);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    cairo_new_path(cr);
    cairo_move_to(cr, x - e.x_bearing - e.width / 2.0, y - e.y_bearing - e.height / 2.0);
    cairo_text_path(cr, s.c_str());
}

double text_width(cairo_t* cr, const std::string& s, double size, Font font) {
    cairo_save(cr);
    use_font(cr, size, font);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    cairo_restore(cr);
    // The width of the ink, the same measure text centres by, not the pen's advance.
    return e.width;
}

// To be called when no Cairo surface or context is left, since it resets Cairo's own caches.
// Cairo's faces go before the FreeType faces under them, and the library goes last. With nothing
// loaded it frees no font.
void release_fonts() {
    Fonts& f = fonts();
    for (auto& [font, pair] : f.faces) {
        cairo_font_face_destroy(pair.second);
        FT_Done_Face(pair.first);
    }
    f.faces.clear();
    cairo_debug_reset_static_data();
    if (f.library) FT_Done_FreeType(f.library);
    // Back to null, so a second call does not free the library twice and a later font_face starts
    // it afresh.
    f.library = nullptr;
}

// Three discs painted from the outside in, each covering the middle of the one before, so r_face
// must be the smaller radius. With 182 and 164 the lip's radius is 172.1: the bezel shows from
// there to 182, the lip from 164 to 172.1.
void round_instrument(cairo_t* cr, double cx, double cy, double r_outer, double r_face) {
    cairo_save(cr);
    // The bezel: dark metal, light from the upper left.
    cairo_pattern_t* ring = cairo_pattern_create_linear(cx - r_outer, cy - r_outer, cx + r_outer, cy + r_outer);
    cairo_pattern_add_color_stop_rgb(ring, 0.0, 0.50, 0.51, 0.52);
    cairo_pattern_add_color_stop_rgb(ring, 0.45, 0.25, 0.26, 0.27);
    cairo_pattern_add_color_stop_rgb(ring, 1.0, 0.11, 0.11, 0.12);
    cairo_arc(cr, cx, cy, r_outer, 0, 2 * kPi);
    cairo_set_source(cr, ring);
    cairo_fill(cr);
    // The context holds its own reference to its source pattern, so ours can be dropped here.
    cairo_pattern_destroy(ring);
    // Its inner lip, lit the other way.
    double lip = r_face + (r_outer - r_face) * 0.45;
    cairo_pattern_t* inner = cairo_pattern_create_linear(cx - lip, cy - lip, cx + lip, cy + lip);
    cairo_pattern_add_color_stop_rgb(inner, 0.0, 0.10, 0.10, 0.11);
    cairo_pattern_add_color_stop_rgb(inner, 1.0, 0.42, 0.43, 0.44);
    cairo_arc(cr, cx, cy, lip, 0, 2 * kPi);
    cairo_set_source(cr, inner);
    cairo_fill(cr);
    cairo_pattern_destroy(inner);
    // The face, a touch lighter at its centre.
    cairo_pattern_t* face = cairo_pattern_create_radial(cx, cy, r_face * 0.1, cx, cy, r_face);
    cairo_pattern_add_color_stop_rgb(face, 0.0, 0.11, 0.11, 0.105);
    cairo_pattern_add_color_stop_rgb(face, 1.0, ink::Face.r, ink::Face.g, ink::Face.b);
    cairo_arc(cr, cx, cy, r_face, 0, 2 * kPi);
    cairo_set_source(cr, face);
    cairo_fill(cr);
    cairo_pattern_destroy(face);
    // The glass's shadow at the rim.
    cairo_set_line_width(cr, 2.0);
    set_colour(cr, {0.03, 0.03, 0.03}, 0.8);
    cairo_arc(cr, cx, cy, r_face - 1.0, 0, 2 * kPi);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void screw(cairo_t* cr, double x, double y, double r, double slot_degrees) {
    cairo_save(cr);
    cairo_pattern_t* p = cairo_pattern_create_radial(x - r * 0.4, y - r * 0.4, r * 0.1, x, y, r);
    cairo_pattern_add_color_stop_rgb(p, 0.0, 0.78, 0.78, 0.76);
    cairo_pattern_add_color_stop_rgb(p, 1.0, 0.28, 0.28, 0.28);
    cairo_arc(cr, x, y, r, 0, 2 * kPi);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    cairo_set_line_width(cr, 0.8);
    set_colour(cr, {0.08, 0.08, 0.08});
    cairo_stroke(cr);
    double a = radians(slot_degrees);
    // The slot scales with the head, 1.82 wide at r = 6.5, but never gets thinner than 1.2. It
    // runs through the centre both ways, so angles 180 degrees apart look the same.
    cairo_set_line_width(cr, std::max(1.2, r * 0.28));
    cairo_move_to(cr, x - std::cos(a) * r * 0.8, y - std::sin(a) * r * 0.8);
    cairo_line_to(cr, x + std::cos(a) * r * 0.8, y + std::sin(a) * r * 0.8);
    set_colour(cr, {0.10, 0.10, 0.10});
    cairo_stroke(cr);
    cairo_restore(cr);
}

void plate(cairo_t* cr, double x, double y, double w, double h, double radius, bool screws) {
    cairo_save(cr);
    // Without a fresh sub-path the first arc would be joined by a line to any current point. The
    // arcs go clockwise from the top right corner; Cairo joins them with the straight sides, and
    // closing the path adds the top one. The radius should be at most half the shorter side.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - radius, y + radius, radius, -kPi / 2, 0);
    cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, kPi / 2);
    cairo_arc(cr, x + radius, y + h - radius, radius, kPi / 2, kPi);
    cairo_arc(cr, x + radius, y + radius, radius, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(x, y, x + w * 0.3, y + h);
    cairo_pattern_add_color_stop_rgb(p, 0.0, 0.24, 0.25, 0.24);
    cairo_pattern_add_color_stop_rgb(p, 1.0, 0.12, 0.125, 0.12);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    cairo_set_line_width(cr, 2.0);
    set_colour(cr, {0.36, 0.37, 0.36});
    cairo_stroke(cr);
    if (screws) {
        // At least 9 in from the edges, which leaves 3 pixels beside a screw of radius 6; a corner
        // radius of 20 moves them in to 18.
        double in = std::max(9.0, radius * 0.9);
        screw(cr, x + in, y + in, 6, 30);
        screw(cr, x + w - in, y + in, 6, 100);
        screw(cr, x + in, y + h - in, 6, 160);
        screw(cr, x + w - in, y + h - in, 6, 60);
    }
    cairo_restore(cr);
}

double Dial::row_direction(std::size_t i) const {
    // Picture y grows downward, so the angles run clockwise from the right: 90 is down, 270 is up.
    // The wrap turns atan2's -90 for straight up into 270.
    double d = std::atan2(rows[i].y - pivot_y, rows[i].x - pivot_x) * 180.0 / kPi;
    return d < 0.0 ? d + 360.0 : d;
}

// Interpolates the angle between the two calibration rows round the value. The rows must be in
// order of value, rising or falling, and go clockwise from each to the next. Values beyond either
// end stay at the end row's direction, and a dial without rows gives 0.
double Dial::direction(double value) const {
    if (rows.empty()) return 0.0;
    const std::size_t last = rows.size() - 1;
    const bool rising = rows[last].value >= rows[0].value;
    auto before = [rising](double a, double b) { return rising ? a < b : a > b; };
    // The two end checks also settle a dial with a single row, so the code below has at least two
    // rows and i + 1 is a valid index.
    if (!before(rows[0].value, value)) return row_direction(0);
    if (!before(value, rows[last].value)) return row_direction(last);
    std::size_t i = 0;
    while (i + 1 < last && before(rows[i + 1].value, value)) ++i;
    const double span = rows[i + 1].value - rows[i].value;
    // On a falling scale both differences are negative and the fraction still comes out positive:
    // from 100 down to 0, the value 75 gives 0.25.
    const double fraction = span != 0.0 ? (value - rows[i].value) / span : 1.0;
    // Adding 360 before the remainder carries the sweep across 0 degrees: from 300 to 20 the step
    // is 80, not -280, and four fifths of the way is 364, returned as 4.
    const double step = std::fmod(row_direction(i + 1) - row_direction(i) + 360.0, 360.0);
    return std::fmod(row_direction(i) + fraction * step, 360.0);
}

void tick(cairo_t* cr, double cx, double cy, double degrees, double r1, double r2, double width, Colour c) {
    const double a = radians(degrees);
    cairo_save(cr);
    cairo_set_line_width(cr, width);
    // Butt caps end the line exactly at r1 and r2. With the centre at x = 0 and 0 degrees the
    // radii are plain x positions, which is how the lever draws its level marks.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_move_to(cr, cx + std::cos(a) * r1, cy + std::sin(a) * r1);
    cairo_line_to(cr, cx + std::cos(a) * r2, cy + std::sin(a) * r2);
    set_colour(cr, c);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void radial_text(cairo_t* cr, double cx, double cy, double degrees, double r, const std::string& s, double size,
                 Colour c, Font font) {
    const double a = radians(degrees);
    // Only the position follows the angle; the text itself stays upright, centred on the radius.
    text(cr, s, cx + std::cos(a) * r, cy + std::sin(a) * r, size, c, font);
}

void arc_band(cairo_t* cr, double cx, double cy, double a1, double a2, double r1, double r2, Colour c) {
    cairo_save(cr);
    cairo_new_path(cr);
    // Out along the outer radius clockwise and back along the inner one. Cairo adds a full turn
    // when the end angle is the smaller, so a band from 350 to 20 covers 30 degrees; swapping a1
    // and a2 would paint the rest of the ring instead.
    cairo_arc(cr, cx, cy, r2, radians(a1), radians(a2));
    cairo_arc_negative(cr, cx, cy, r1, radians(a2), radians(a1));
    cairo_close_path(cr);
    set_colour(cr, c);
    cairo_fill(cr);
    cairo_restore(cr);
}

void hub(cairo_t* cr, double x, double y, double r, Colour c) {
    cairo_save(cr);
    cairo_arc(cr, x, y, r, 0, 2 * kPi);
    set_colour(cr, c);
    cairo_fill(cr);
    cairo_pattern_t* cap = cairo_pattern_create_radial(x - r * 0.35, y - r * 0.35, r * 0.05, x, y, r * 0.62);
    // The shaded cap covers the inner 62 percent, so the colour c remains only as a ring: at r =
    // 13, from about 8 outward.
    cairo_pattern_add_color_stop_rgb(cap, 0.0, 0.62, 0.62, 0.60);
    cairo_pattern_add_color_stop_rgb(cap, 1.0, 0.16, 0.16, 0.16);
    cairo_arc(cr, x, y, r * 0.62, 0, 2 * kPi);
    cairo_set_source(cr, cap);
    cairo_fill(cr);
    cairo_pattern_destroy(cap);
    cairo_restore(cr);
}

// Drawn in its own frame, pivot at the origin and pointing right. The layers go from halo to hub,
// each over the last, and the hub hides the middle of the blade.
void needle(cairo_t* cr, double x, double y, const NeedleStyle& s) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    const double w = s.width / 2.0;
    // Rebuilt on each call because a plain stroke uses up the path. With a width of 10 the half
    // width is 5.75 at the tail, 5 at the pivot and 2.1 at 86 percent of the length, then it runs
    // to a point.
    auto blade = [&]() {
        cairo_new_path(cr);
        cairo_move_to(cr, -s.tail, -w * 1.15);
        cairo_line_to(cr, 0, -w);
        cairo_line_to(cr, s.length * 0.86, -w * 0.42);
        cairo_line_to(cr, s.length, 0);
        cairo_line_to(cr, s.length * 0.86, w * 0.42);
        cairo_line_to(cr, 0, w);
        cairo_line_to(cr, -s.tail, w * 1.15);
        cairo_close_path(cr);
    };
    if (s.glow) {
        // A soft halo, three widening strokes of falling strength.
        for (int i = 3; i >= 1; --i) {
            blade();
            // Widths 6.6, 4.4 and 2.2, all at the same alpha: the light is strongest by the blade,
            // where they overlap, about 0.41 against 0.16 at the outside. The halo reaches 3.3
            // past the outline, so the picture needs that much room beyond the tip.
            cairo_set_line_width(cr, 2.2 * i);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            set_colour(cr, s.blade, 0.16);
            cairo_stroke(cr);
        }
    }
    blade();
    set_colour(cr, s.blade);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 0.9);
    set_colour(cr, mix(s.blade, {0, 0, 0}, 0.45));
    cairo_stroke(cr);
    // The tip's colour over the outer third.
    cairo_new_path(cr);
    // The base is a hair wider than the blade is there, about 0.58 w, and the other points are the
    // blade's own, so the blade's colour does not show beside the tip.
    cairo_move_to(cr, s.length * 0.62, -w * 0.62);
    cairo_line_to(cr, s.length * 0.86, -w * 0.42);
    cairo_line_to(cr, s.length, 0);
    cairo_line_to(cr, s.length * 0.86, w * 0.42);
    cairo_line_to(cr, s.length * 0.62, w * 0.62);
    cairo_close_path(cr);
    set_colour(cr, s.tip);
    cairo_fill(cr);
    // A dark counterweight on the tail.
    cairo_arc(cr, -s.tail * 0.72, 0, std::max(2.0, w * 1.25), 0, 2 * kPi);
    set_colour(cr, ink::DarkSteel);
    cairo_fill(cr);
    hub(cr, 0, 0, s.hub_radius, ink::DarkSteel);
    cairo_restore(cr);
}

void ball(cairo_t* cr, double x, double y, double r, Colour c) {
    cairo_save(cr);
    cairo_pattern_t* p = cairo_pattern_create_radial(x - r * 0.38, y - r * 0.42, r * 0.08, x, y, r);
    // The highlight, the ball's own colour and the shaded rim all derive from c: a channel of 0.16
    // gives about 0.66 at the highlight and 0.05 at the rim.
    Colour light = mix(c, {1, 1, 1}, 0.6);
    Colour dark = mix(c, {0, 0, 0}, 0.7);
    cairo_pattern_add_color_stop_rgb(p, 0.0, light.r, light.g, light.b);
    cairo_pattern_add_color_stop_rgb(p, 0.55, c.r, c.g, c.b);
    cairo_pattern_add_color_stop_rgb(p, 1.0, dark.r, dark.g, dark.b);
    cairo_arc(cr, x, y, r, 0, 2 * kPi);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_restore(cr);
}

}  // namespace art
