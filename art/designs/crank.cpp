// The starter cranks: the magneto's housing, seen at a slant for the
// one and face-on for the other, and the crank arm with its grip.
#include <cmath>

#include "dial_drawing.h"

#include "crank_tables.h"

namespace art {

namespace {

// Builds the housing and the arm for one crank. face_on changes the housing alone; both versions
// share the picture sizes, the pivot, the boss and the arm, so a change to any of these shows in
// both gauges.
Set crank(bool face_on) {
    Set set;
    {
        Picture p(CrankHousingWidth, CrankHousingHeight);
        cairo_t* cr = p.cr();
        const double bx = CrankPivotX, by = CrankPivotY;
        if (face_on) {
            // The magneto's round end plate, the shaft in its centre.
            cairo_arc(cr, bx, by, 116, 0, 2 * kPi);
            // The inner circle is offset 40 pixels up and left of the centre, so the highlight
            // falls there and the plate looks domed.
            cairo_pattern_t* body = cairo_pattern_create_radial(bx - 40, by - 40, 10, bx, by, 116);
            cairo_pattern_add_color_stop_rgb(body, 0.0, 0.34, 0.35, 0.33);
            cairo_pattern_add_color_stop_rgb(body, 1.0, 0.10, 0.11, 0.10);
            cairo_set_source(cr, body);
            cairo_fill(cr);
            cairo_pattern_destroy(body);
            cairo_set_line_width(cr, 3);
            set_colour(cr, {0.42, 0.43, 0.41});
            // A 3 pixel line at radius 114 covers 112.5 to 115.5, which keeps the rim inside the
            // disc of 116.
            cairo_arc(cr, bx, by, 114, 0, 2 * kPi);
            cairo_stroke(cr);
            for (int i = 0; i < 6; ++i) {
                // Six screws 60 degrees apart, starting at 30: the first lies at about (bx + 87,
                // by + 50) and the second straight below the shaft. The i * 37 gives each slot a
                // different turn.
                const double a = radians(i * 60 + 30);
                screw(cr, bx + std::cos(a) * 100, by + std::sin(a) * 100, 7, i * 37.0);
            }
            // The name plate below the end plate.
            plate(cr, bx - 80, by + 140, 160, 56, 10, false);
            text(cr, "START", bx, by + 168, 24, ink::Marking);
        } else {
            // The magneto's body seen at a slant: a cylinder lying back.
            cairo_save(cr);
            // The body is placed by fixed coordinates, while the end plate and boss follow the
            // pivot. If the pivot moves, this outline and the gradient's 40 to 315 span must be
            // moved to match.
            cairo_move_to(cr, 40, 150);
            cairo_line_to(cr, 40, 320);
            cairo_curve_to(cr, 40, 350, 315, 350, 315, 320);
            cairo_line_to(cr, 315, 150);
            cairo_close_path(cr);
            cairo_pattern_t* side = cairo_pattern_create_linear(40, 0, 315, 0);
            cairo_pattern_add_color_stop_rgb(side, 0.0, 0.10, 0.11, 0.10);
            cairo_pattern_add_color_stop_rgb(side, 0.35, 0.36, 0.37, 0.35);
            cairo_pattern_add_color_stop_rgb(side, 1.0, 0.08, 0.08, 0.08);
            cairo_set_source(cr, side);
            cairo_fill(cr);
            cairo_pattern_destroy(side);
            cairo_restore(cr);
            // Its end plate, an ellipse round the shaft.
            cairo_save(cr);
            cairo_translate(cr, bx, by + 28);
            // Squashes the circle of 138 into an ellipse about 76 high from centre to edge.
            cairo_scale(cr, 1.0, 0.55);
            cairo_arc(cr, 0, 0, 138, 0, 2 * kPi);
            // Restoring brings back the scale but keeps the path. Stroking under the squashed
            // scale would make the outline thinner at top and bottom than at the sides.
            cairo_restore(cr);
            set_colour(cr, {0.26, 0.27, 0.25});
            cairo_fill_preserve(cr);
            cairo_set_line_width(cr, 3);
            set_colour(cr, {0.45, 0.46, 0.44});
            cairo_stroke(cr);
            text(cr, "START", bx, 290, 22, ink::Marking);
        }
        // The boss the crank turns on.
        cairo_arc(cr, bx, by, 24, 0, 2 * kPi);
        set_colour(cr, ink::DarkSteel);
        cairo_fill(cr);
        // Leaves a dark ring of the boss showing round the smaller steel hub.
        hub(cr, bx, by, 18, ink::Steel);
        add(set, CrankHousingBitmap, p, CrankBitmapDepth, ink::Panel);
    }
    {
        Picture p(CrankArmWidth, CrankArmHeight);
        cairo_t* cr = p.cr();
        const double x = CrankArmPivotX, y = CrankArmPivotY;
        // The grip's centre is 20 pixels from the right edge, which leaves room for the ball of
        // 17.
        const double grip = CrankArmWidth - 20;
        cairo_move_to(cr, x, y - 9);
        cairo_line_to(cr, grip, y - 5);
        cairo_line_to(cr, grip, y + 5);
        cairo_line_to(cr, x, y + 9);
        cairo_close_path(cr);
        // Runs across the arm, not along it, so the flat shape looks like a round bar.
        cairo_pattern_t* arm = cairo_pattern_create_linear(0, y - 9, 0, y + 9);
        cairo_pattern_add_color_stop_rgb(arm, 0.0, 0.75, 0.75, 0.74);
        cairo_pattern_add_color_stop_rgb(arm, 0.5, 0.45, 0.45, 0.45);
        cairo_pattern_add_color_stop_rgb(arm, 1.0, 0.22, 0.22, 0.22);
        cairo_set_source(cr, arm);
        cairo_fill(cr);
        cairo_pattern_destroy(arm);
        hub(cr, x, y, 15, ink::Steel);
        ball(cr, grip, y, 17, {0.35, 0.12, 0.08});
        add(set, CrankArmBitmap, p, CrankBitmapDepth);
    }
    return set;
}

// The lambdas bind face_on, since the registered functions are called without arguments.
const Registered registered{{"Kesk_Ravik_stupmag_100", [] { return crank(false); }},
                            {"Kesk_stupmag_velt_100", [] { return crank(true); }}};

}  // namespace

}  // namespace art
