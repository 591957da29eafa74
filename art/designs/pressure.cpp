// The oil and fuel pressure gauges: one face with each module's own
// labels from the tables, titled OIL or FUEL, and the needle.
#include <cmath>

#include "dial_drawing.h"

#include "pressure_tables.h"

namespace art {

namespace {

// Both gauges share the calibration, the ticks and the needle, so a change to any of these shows
// in both. The flag picks only the label table and the title. The chosen table needs an entry for
// every calibration row, as it is indexed by row below.
Set pressure(bool fuel) {
    Set set;
    const Dial dial{PressurePivotX, PressurePivotY, {PRESSURE_DIAL_ROWS(ART_DIAL_ROW)}};
    const char* const* labels = fuel ? FuelPressureFaceLabels : OilPressureFaceLabels;
    {
        Picture p(PressureFaceWidth, PressureFaceHeight);
        cairo_t* cr = p.cr();
        const double cx = PressureFaceWidth / 2.0, cy = PressureFaceHeight / 2.0;
        round_instrument(cr, cx, cy, 128, 112);
        // Half steps are exact in binary, so v gathers no rounding error and the exact test for
        // whole numbers holds: 0, 1, 2, 3, 4 and 5 get long ticks, the halves between them short
        // ones.
        for (double v = 0; v <= 5.0 + 1e-9; v += 0.5) {
            const bool major = std::fmod(v, 1.0) == 0;
            tick(cr, PressurePivotX, PressurePivotY, dial.direction(v), major ? 98 : 106, 116, major ? 3.2 : 1.6,
                 ink::Marking);
        }
        for (unsigned i = 0; i < PressureDialRowCount; ++i) {
            const double d = dial.direction(dial.rows[i].value);
            const std::string label = labels[i];
            // A label of "05" becomes a 0 of size 10, 6 left of the numeral's centre, and a 5 of
            // size 18, 4 right of it. A lone "0" is drawn whole.
            if (label.size() == 2 && label[0] == '0') {
                // A small leading zero before the tenths' digit.
                const double a = radians(d), r = 131;
                const double x = PressurePivotX + std::cos(a) * r, y = PressurePivotY + std::sin(a) * r;
                text(cr, "0", x - 6, y + 2, 10, ink::Marking);
                text(cr, label.substr(1), x + 4, y, 18, ink::Marking);
            } else {
                radial_text(cr, PressurePivotX, PressurePivotY, d, 131, label, 18, ink::Marking);
            }
        }
        text(cr, fuel ? "FUEL" : "OIL", cx, PressurePivotY + 20, 18, ink::Marking);
        text(cr, "kg/cm\u00B2", cx, PressurePivotY + 44, 13, mix(ink::Marking, ink::Face, 0.2), Font::Sans);
        add(set, PressureFaceBitmap, p, PressureBitmapDepth, ink::Panel);
    }
    {
        Picture p(PressureNeedleWidth, PressureNeedleHeight);
        // The blade stops 3 pixels short of the picture's right edge, which leaves room for the
        // outline at its tip.
        needle(p.cr(), PressureNeedlePivotX, PressureNeedlePivotY,
               pointer(PressureNeedleWidth - PressureNeedlePivotX - 3, 10, 7, 11, false));
        add(set, PressureNeedleBitmap, p, PressureBitmapDepth);
    }
    return set;
}

const Registered registered{{"Kesk_Ravik_oilpress_100", [] { return pressure(false); }},
                            {"Kesk_Ravik_fuelpre_100", [] { return pressure(true); }}};

}  // namespace

}  // namespace art
