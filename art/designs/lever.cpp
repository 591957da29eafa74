// The throttle and mixture levers, the same for both: the slotted
// quadrant with the rod in it, and the ball knob that rides the rod.
#include "dial_drawing.h"

#include "lever_tables.h"

namespace art {

namespace {

Set lever() {
    Set set;
    {
        Picture p(LeverRodWidth, LeverRodHeight);
        cairo_t* cr = p.cr();
        // A slotted quadrant with the rod in its slot.
        const double cx = LeverRodWidth / 2.0;
        cairo_rectangle(cr, cx - 22, 2, 44, LeverRodHeight - 4);
        set_colour(cr, {0.16, 0.165, 0.16});
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 1.5);
        set_colour(cr, {0.34, 0.35, 0.34});
        cairo_stroke(cr);
        cairo_rectangle(cr, cx - 5, 8, 10, LeverRodHeight - 16);
        set_colour(cr, {0.05, 0.05, 0.05});
        cairo_fill(cr);
        cairo_rectangle(cr, cx - 3, 6, 6, LeverRodHeight - 12);
        cairo_pattern_t* rod = cairo_pattern_create_linear(cx - 3, 0, cx + 3, 0);
        cairo_pattern_add_color_stop_rgb(rod, 0.0, 0.35, 0.35, 0.36);
        cairo_pattern_add_color_stop_rgb(rod, 0.4, 0.85, 0.85, 0.86);
        cairo_pattern_add_color_stop_rgb(rod, 1.0, 0.30, 0.30, 0.31);
        cairo_set_source(cr, rod);
        cairo_fill(cr);
        cairo_pattern_destroy(rod);
        for (int i = 0; i <= 4; ++i) {
            const double y = 12 + i * (LeverRodHeight - 24) / 4.0;
            tick(cr, 0, y, 0, cx - 20, cx - 10, 1.6, ink::Marking);
            tick(cr, 0, y, 0, cx + 10, cx + 20, 1.6, ink::Marking);
        }
        add(set, LeverRodBitmap, p, LeverBitmapDepth, ink::Panel);
    }
    {
        Picture p(LeverKnobWidth, LeverKnobHeight);
        cairo_t* cr = p.cr();
        // The ball on a short collar; the ball's centre 22 rows below the
        // knob's top-left corner, so it rides the rod at every height.
        const double cx = LeverRodWidth / 2.0;
        cairo_rectangle(cr, cx - 5, 22, 10, 26);
        cairo_pattern_t* collar = cairo_pattern_create_linear(cx - 5, 0, cx + 5, 0);
        cairo_pattern_add_color_stop_rgb(collar, 0.0, 0.30, 0.30, 0.31);
        cairo_pattern_add_color_stop_rgb(collar, 0.4, 0.80, 0.80, 0.81);
        cairo_pattern_add_color_stop_rgb(collar, 1.0, 0.25, 0.25, 0.26);
        cairo_set_source(cr, collar);
        cairo_fill(cr);
        cairo_pattern_destroy(collar);
        ball(cr, cx, 22, 21, {0.16, 0.16, 0.17});
        add(set, LeverKnobBitmap, p, LeverBitmapDepth);
    }
    return set;
}

const Registered registered{{"Kesk_Ravik_thr_100", lever}, {"Kesk_Ravik_Mix_100", lever}};

}  // namespace

}  // namespace art
