// The compass: the card on its plate, N where a needle on 0 points, and
// the magnetic needle.
#include <map>

#include "dial_drawing.h"

#include "compass_tables.h"

namespace art {

namespace {

// Builds the face and the needle as two separate pictures. Angles on the face come from the dial
// table through dial.direction, so ticks and labels follow the table's rows even where these are
// unevenly spaced.
Set compass() {
    Set set;
    const Dial dial{CompassPivotX, CompassPivotY, {COMPASS_DIAL_ROWS(ART_DIAL_ROW)}};
    {
        Picture p(CompassFaceWidth, CompassFaceHeight);
        cairo_t* cr = p.cr();
        plate(cr, 8, 4, CompassFaceWidth - 16, CompassFaceHeight - 8, 22, true);
        round_instrument(cr, CompassPivotX, CompassPivotY, 137, 124);
        // Reading 0 is left out because north gets its own red mark below. Tick length shows the
        // rank: 30 starts at radius 100, 40 at 106 and 45 at 111, and all end at 119.
        for (int v = 5; v <= 355; v += 5) {
            const bool ten = v % 10 == 0;
            const bool thirty = v % 30 == 0;
            tick(cr, CompassPivotX, CompassPivotY, dial.direction(v), thirty ? 100 : (ten ? 106 : 111), 119,
                 thirty ? 3.0 : 1.5, v % 90 == 0 ? ink::Red : ink::Marking);
        }
        // North where a needle on 0 (or 1) points.
        tick(cr, CompassPivotX, CompassPivotY, dial.direction(1), 98, 119, 3.5, ink::Red);
        // Uses reading 1, like the tick above, so the letter and its mark stay in line.
        radial_text(cr, CompassPivotX, CompassPivotY, dial.direction(1), 82, "N", 24, ink::Red);
        const std::map<int, std::string> points = {{90, "E"}, {180, "S"}, {270, "W"}};
        // A multiple of 30 found in the map shows its letter; the others show tens of degrees, so
        // 30 reads "3" and 330 reads "33".
        for (int v = 30; v <= 330; v += 30) {
            auto it = points.find(v);
            if (it != points.end())
                radial_text(cr, CompassPivotX, CompassPivotY, dial.direction(v), 82, it->second, 24, ink::Marking);
            else
                radial_text(cr, CompassPivotX, CompassPivotY, dial.direction(v), 84, std::to_string(v / 10), 16,
                            ink::Marking);
        }
        add(set, CompassFaceBitmap, p, CompassBitmapDepth, ink::Panel);
    }
    {
        Picture p(CompassNeedleWidth, CompassNeedleHeight);
        cairo_t* cr = p.cr();
        // A magnetic needle: red half towards the heading mark, an arrow head.
        const double y = CompassNeedlePivotY, x = CompassNeedlePivotX;
        // Leaves 3 pixels between the tip and the picture's right edge.
        const double length = CompassNeedleWidth - x - 3;
        cairo_move_to(cr, x, y - 5);
        cairo_line_to(cr, x + length - 18, y - 3);
        // The barbs sit 2 pixels further back than the point where the shaft meets the head, which
        // gives the arrow its swept shape.
        cairo_line_to(cr, x + length - 20, y - 9);
        cairo_line_to(cr, x + length, y);
        cairo_line_to(cr, x + length - 20, y + 9);
        cairo_line_to(cr, x + length - 18, y + 3);
        cairo_line_to(cr, x, y + 5);
        cairo_close_path(cr);
        set_colour(cr, ink::Marking);
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 0.8);
        set_colour(cr, {0.3, 0.3, 0.3});
        cairo_stroke(cr);
        // The head is laid again as a plain triangle and filled red over the finished needle, so
        // this must follow the first fill and stroke.
        cairo_move_to(cr, x + length - 20, y - 9);
        cairo_line_to(cr, x + length, y);
        cairo_line_to(cr, x + length - 20, y + 9);
        cairo_close_path(cr);
        set_colour(cr, ink::Red);
        cairo_fill(cr);
        // Drawn last to cover the shaft's square end, which reaches 5 pixels either side of the
        // pivot.
        hub(cr, x, y, 5, ink::DarkSteel);
        add(set, CompassNeedleBitmap, p, CompassBitmapDepth);
    }
    return set;
}

const Registered registered{{"Zo_Compass", compass}};

}  // namespace

}  // namespace art
