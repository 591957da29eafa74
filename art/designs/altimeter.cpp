// The altimeter: the face in its case with the two setting knobs, the
// altitude needle by day and lit, the luminous overlay of its scale, and
// the orange reference needle.
#include <cmath>

#include "dial_drawing.h"

#include "altimeter_tables.h"

namespace art {

namespace {

Dial altimeter_dial() { return {AltimeterPivotX, AltimeterPivotY, {ALTIMETER_DIAL_ROWS(ART_DIAL_ROW)}}; }

// Marks are closer together at the low end: every 100 up to 1300, then every 500 from 1500 to
// 8000, with none at 1400.
std::vector<Mark> altimeter_marks() {
    std::vector<Mark> ms;
    // The second value is true at 0, 500 and 1000 here, and at each full 1000 in the next loop.
    for (double v = 0; v <= 1300; v += 100) ms.push_back({v, std::fmod(v, 500) == 0, ""});
    for (double v = 1500; v <= 8000; v += 500) ms.push_back({v, std::fmod(v, 1000) == 0, ""});
    // Labels count thousands, so 3000 gets "3" and the dial reads 0 to 8; 500 and 1500 stay
    // unlabelled.
    for (auto& m : ms)
        if (std::fmod(m.value, 1000) == 0) m.label = std::to_string(int(m.value) / 1000);
    return ms;
}

// Shades a rectangle from side to side, dark at both edges and brightest at 40% of the width, so
// it looks round. Save and restore keep its colours and line width from the caller.
void knob(cairo_t* cr, double x, double y, double w, double h) {
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_pattern_t* p = cairo_pattern_create_linear(x, y, x + w, y);
    cairo_pattern_add_color_stop_rgb(p, 0.0, 0.15, 0.15, 0.15);
    cairo_pattern_add_color_stop_rgb(p, 0.4, 0.50, 0.50, 0.49);
    cairo_pattern_add_color_stop_rgb(p, 1.0, 0.12, 0.12, 0.12);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // Knurling.
    cairo_set_line_width(cr, 1.0);
    set_colour(cr, {0.08, 0.08, 0.08});
    // A knob 24 wide at x = 170 gets five lines, from 173 to 189; one 18 wide gets four.
    for (double gx = x + 3; gx < x + w - 1; gx += 4) {
        cairo_move_to(cr, gx, y + 2);
        cairo_line_to(cr, gx, y + h - 2);
    }
    cairo_stroke(cr);
    cairo_restore(cr);
}

// Draws five bitmaps. Later shapes cover earlier ones, so the face is built from the case
// forwards. The face and the overlay share one dial, one list of marks and one style, which is
// what makes the overlay's scale lie exactly on the face's.
Set altimeter() {
    Set set;
    const Dial dial = altimeter_dial();
    const ScaleStyle style{166, 20, 10, 3.4, 1.8, 136, 30};
    const auto ms = altimeter_marks();
    {
        Picture p(AltimeterFaceWidth, AltimeterFaceHeight);
        cairo_t* cr = p.cr();
        // The case behind the dial, reaching up to the two setting knobs.
        plate(cr, 14, 50, 372, 400, 26, true);
        knob(cr, 170, 12, 24, 40);
        knob(cr, 205, 12, 18, 40);
        round_instrument(cr, AltimeterPivotX, AltimeterPivotY, 190, 172);
        draw_scale(cr, dial, ms, style, ink::Marking);
        text(cr, "x1000 m", AltimeterPivotX, AltimeterPivotY + 62, 17, ink::Marking);
        text(cr, "ALT", AltimeterPivotX, AltimeterPivotY - 60, 18, mix(ink::Marking, ink::Face, 0.2), Font::Sans);
        add(set, AltimeterFaceBitmap, p, AltimeterFaceDepth, ink::Panel);
    }
    // The needle's length follows from the bitmap's width, ending 4 pixels short of the right
    // edge, so a new size in the tables needs no change here.
    for (bool lit : {false, true}) {
        Picture p(AltitudeNeedleWidth, AltitudeNeedleHeight);
        needle(p.cr(), AltitudeNeedlePivotX, AltitudeNeedlePivotY,
               pointer(AltitudeNeedleWidth - AltitudeNeedlePivotX - 4, 52, 10, 13, lit));
        add(set, lit ? AltitudeNeedleLitBitmap : AltitudeNeedleBitmap, p, AltitudeNeedleDepth);
    }
    {
        Picture p(AltimeterOverlayWidth, AltimeterOverlayHeight);
        overlay_scale(p.cr(), dial, ms, style);
        add(set, AltimeterOverlayBitmap, p, AltimeterOverlayDepth);
    }
    {
        // The reference needle: a thin orange line ending in a wedge.
        Picture p(ReferenceNeedleWidth, ReferenceNeedleHeight);
        cairo_t* cr = p.cr();
        const double y = ReferenceNeedlePivotY;
        const Colour orange{0.95, 0.52, 0.12};
        cairo_set_line_width(cr, 2.0);
        cairo_move_to(cr, ReferenceNeedlePivotX, y);
        // Ends 22 pixels from the right edge, 2 inside the wedge that starts at 24, so no gap
        // shows between them.
        cairo_line_to(cr, ReferenceNeedleWidth - 22, y);
        set_colour(cr, orange);
        cairo_stroke(cr);
        cairo_move_to(cr, ReferenceNeedleWidth - 3, y);
        cairo_line_to(cr, ReferenceNeedleWidth - 24, y - 8);
        cairo_line_to(cr, ReferenceNeedleWidth - 24, y + 8);
        cairo_close_path(cr);
        cairo_fill(cr);
        // Drawn last, to cover the line's blunt start at the pivot.
        hub(cr, ReferenceNeedlePivotX, y, 4.5, ink::DarkSteel);
        add(set, ReferenceNeedleBitmap, p, ReferenceNeedleDepth);
    }
    return set;
}

const Registered registered{{"Kesk_Ravik_alt_100", altimeter}};

}  // namespace

}  // namespace art
