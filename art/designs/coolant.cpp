// The coolant temperature gauge: the face marked in degrees Celsius at
// its calibration rows, with its green and red arcs, and the needle.
#include "dial_drawing.h"

#include "coolant_tables.h"

namespace art {

namespace {

// One calibration row: a point on the face, the reading there, and the temperature to print. A
// celsius of 0 means the row is not labelled; it still shapes the dial.
struct CoolantRow {
    double x, y, value;
    int celsius;
};

Set coolant() {
    Set set;
// Turns each table row into an initialiser; the trailing comma separates the rows and is allowed
// after the last one.
#define ART_COOLANT_ROW(x, y, value, celsius) CoolantRow{x, y, value, celsius},
    const std::vector<CoolantRow> rows = {COOLANT_DIAL_ROWS(ART_COOLANT_ROW)};
#undef ART_COOLANT_ROW
    Dial dial{CoolantPivotX, CoolantPivotY, {}};
    // The dial takes every row, labelled or not, in the table's order.
    for (const auto& r : rows) dial.rows.push_back({r.x, r.y, r.value});
    {
        Picture p(CoolantFaceWidth, CoolantFaceHeight);
        cairo_t* cr = p.cr();
        round_instrument(cr, CoolantPivotX, CoolantPivotY, 166, 150);
        // The limits of both arcs are dial readings, not degrees Celsius. The bands start at
        // radius 111, just outside the ticks, which end at 110.
        arc_band(cr, CoolantPivotX, CoolantPivotY, dial.direction(700), dial.direction(1100), 111, 117, ink::Green);
        arc_band(cr, CoolantPivotX, CoolantPivotY, dial.direction(1300), dial.direction(1600), 111, 117, ink::Red);
        // Written as i + 1 < size() because size() - 1 would wrap round on an empty table.
        for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
            // Tests just the first row of the pair; the second may be unlabelled and the mark is
            // still drawn.
            if (rows[i].celsius == 0) continue;
            // A half-way mark between two labelled rows.
            tick(cr, CoolantPivotX, CoolantPivotY, dial.direction((rows[i].value + rows[i + 1].value) / 2), 100, 110,
                 1.8, ink::Marking);
        }
        // Labelled rows get ticks from 90 to 110, twice as long as the half-way marks.
        for (const auto& r : rows) {
            if (r.celsius == 0) continue;
            const double d = dial.direction(r.value);
            tick(cr, CoolantPivotX, CoolantPivotY, d, 90, 110, 3.4, ink::Marking);
            radial_text(cr, CoolantPivotX, CoolantPivotY, d, 128, std::to_string(r.celsius), 22, ink::Marking);
        }
        text(cr, "\u00B0C", CoolantPivotX, CoolantPivotY + 48, 22, ink::Marking);
        text(cr, "WATER", CoolantPivotX, CoolantPivotY - 42, 14, mix(ink::Marking, ink::Face, 0.2), Font::Sans);
        add(set, CoolantFaceBitmap, p, CoolantBitmapDepth, ink::Panel);
    }
    {
        Picture p(CoolantNeedleWidth, CoolantNeedleHeight);
        // The pointer's length is measured from the pivot and leaves 4 pixels before the right
        // edge.
        needle(p.cr(), CoolantNeedlePivotX, CoolantNeedlePivotY,
               pointer(CoolantNeedleWidth - CoolantNeedlePivotX - 4, 40, 9, 12, false));
        add(set, CoolantNeedleBitmap, p, CoolantBitmapDepth);
    }
    return set;
}

const Registered registered{{"Kesk_Ravik_cw_100", coolant}};

}  // namespace

}  // namespace art
