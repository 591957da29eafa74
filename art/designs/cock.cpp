// The fuel cock's plate and wing handle (cock.h), drawn for both of the
// modules that share them.
#include "cock.h"

namespace art {

void cock_face(cairo_t* cr, int width, int height, const char* title) {
    plate(cr, 6, 6, width - 12, height - 12, 22, true);
    round_instrument(cr, kCockX, kCockY, 70, 58);
    text(cr, title, kCockX, height - 34, 20, ink::Marking);
}

// Drawn in the handle's own coordinates, with the pivot at the origin and the tip on the positive
// x axis, so outline, shading and pointer line all turn together.
void wing(cairo_t* cr, double degrees, double length, Colour c) {
    cairo_save(cr);
    cairo_translate(cr, kCockX, kCockY);
    cairo_rotate(cr, radians(degrees));
    cairo_move_to(cr, -30, -20);
    cairo_line_to(cr, length - 18, -11);
    cairo_line_to(cr, length, 0);
    cairo_line_to(cr, length - 18, 11);
    cairo_line_to(cr, -30, 20);
    // The rounded tail: a half circle about (-30, 0) from (-30, 20) through (-50, 0) to (-30,
    // -20), where the path began.
    cairo_arc(cr, -30, 0, 20, kPi / 2, 3 * kPi / 2);
    cairo_close_path(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, -20, 0, 20);
    Colour light = mix(c, {1, 1, 1}, 0.35), dark = mix(c, {0, 0, 0}, 0.6);
    cairo_pattern_add_color_stop_rgb(p, 0.0, light.r, light.g, light.b);
    cairo_pattern_add_color_stop_rgb(p, 1.0, dark.r, dark.g, dark.b);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    cairo_set_line_width(cr, 1.2);
    set_colour(cr, mix(c, {0, 0, 0}, 0.75));
    cairo_stroke(cr);
    tick(cr, 0, 0, 0, 24, length - 12, 3, ink::Marking);
    cairo_restore(cr);
    // Drawn after the restore, in face coordinates, so the hub covers the wing at the pivot and
    // does not turn with it.
    hub(cr, kCockX, kCockY, 13, ink::DarkSteel);
}

}  // namespace art
