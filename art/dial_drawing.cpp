// What the designs share, drawn (dial_drawing.h): bitmaps added to a
// design's set, a round scale's marks from a calibration, the same marks
// glowing on a night overlay, the plain pointer needle.
#include "dial_drawing.h"

#include <cmath>

namespace art {

namespace {

// Colours the quantiser keeps exact in every 8-bit picture.
const std::vector<Colour> kMarkingInks = {ink::Marking, ink::Luminous, ink::Face, ink::Red};

// Luminous paint on an overlay: each mark and numeral with a soft halo of
// its own light around it, and nothing else.
void glow_stroke(cairo_t* cr, double width) {
    // The widest and faintest stroke goes first, so each narrower, stronger one lands on top: a
    // mark 1.6 wide is stroked at 5.6, 3.6 and 1.6. The preserving strokes keep the caller's path
    // for the next one, and the last uses it up.
    set_colour(cr, ink::Luminous, 0.30);
    cairo_set_line_width(cr, width + 4.0);
    cairo_stroke_preserve(cr);
    set_colour(cr, ink::Luminous, 0.45);
    cairo_set_line_width(cr, width + 2.0);
    cairo_stroke_preserve(cr);
    set_colour(cr, ink::Luminous);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

void glow_text(cairo_t* cr, const Dial& dial, double degrees, double r, const std::string& s, double size) {
    const double a = radians(degrees);
    const double x = dial.pivot_x + std::cos(a) * r, y = dial.pivot_y + std::sin(a) * r;
    cairo_save(cr);
    // The halo is stroked along the outlines, so half of its 3.5 width falls inside the glyphs,
    // where the solid fill then covers it. The save and restore keep the font that text_path sets
    // from leaking out.
    text_path(cr, s, x, y, size);
    set_colour(cr, ink::Luminous, 0.30);
    cairo_set_line_width(cr, 3.5);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
    set_colour(cr, ink::Luminous);
    cairo_fill(cr);
    cairo_restore(cr);
}

}  // namespace

void add(Set& set, unsigned id, const Picture& picture, int depth, Colour edge) {
    set.push_back({id, make_bitmap(picture, depth, edge, kMarkingInks)});
}

void draw_scale(cairo_t* cr, const Dial& dial, const std::vector<Mark>& marks, const ScaleStyle& s, Colour c,
                Font font) {
    for (const Mark& m : marks) {
        const double d = dial.direction(m.value);
        // Ticks grow inward from tick_outer: with 158, 20 and 10 a major one runs from 138 to 158,
        // a minor one from 148.
        const double length = m.major ? s.major_length : s.minor_length;
        tick(cr, dial.pivot_x, dial.pivot_y, d, s.tick_outer - length, s.tick_outer,
             m.major ? s.major_width : s.minor_width, c);
        if (!m.label.empty())
            radial_text(cr, dial.pivot_x, dial.pivot_y, d, s.label_radius, m.label, s.label_size, c, font);
    }
}

std::vector<Mark> marks(double from, double to, double step, double major_every, double label_every, double divisor) {
    std::vector<Mark> out;
    // The small tolerances absorb rounding in the repeated additions: the mark at the end is not
    // lost, and a value a hair under a multiple still counts as one. The step must be above zero,
    // or the loop does not end.
    for (double v = from; v <= to + 1e-9; v += step) {
        const bool major = std::fmod(v + 1e-9, major_every) < 1e-6;
        const bool label = std::fmod(v + 1e-9, label_every) < 1e-6;
        out.push_back({v, major, label ? std::to_string(static_cast<int>(std::lround(v / divisor))) : ""});
    }
    return out;
}

// Blade and tip share one colour, so the tip that needle paints does not stand out; lit also turns
// on the halo.
NeedleStyle pointer(double length, double tail, double width, double hub_radius, bool lit) {
    NeedleStyle s{
        length, tail, width, hub_radius, lit ? ink::Luminous : ink::Marking, lit ? ink::Luminous : ink::Marking, lit};
    return s;
}

void overlay_scale(cairo_t* cr, const Dial& dial, const std::vector<Mark>& ms, const ScaleStyle& s) {
    cairo_save(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (const Mark& m : ms) {
        const double a = radians(dial.direction(m.value));
        // The same radii as in draw_scale, so with the same dial, marks and style the glow lies
        // over the face's painted ticks.
        const double r1 = s.tick_outer - (m.major ? s.major_length : s.minor_length), r2 = s.tick_outer;
        cairo_new_path(cr);
        cairo_move_to(cr, dial.pivot_x + std::cos(a) * r1, dial.pivot_y + std::sin(a) * r1);
        cairo_line_to(cr, dial.pivot_x + std::cos(a) * r2, dial.pivot_y + std::sin(a) * r2);
        glow_stroke(cr, m.major ? s.major_width : s.minor_width);
        if (!m.label.empty()) glow_text(cr, dial, dial.direction(m.value), s.label_radius, m.label, s.label_size);
    }
    cairo_restore(cr);
}

}  // namespace art
