// The fuel quantity gauges, the same for either tank: the litre face
// with its red arc near empty, the needle by day and lit, and the luminous
// overlay of its scale.
#include "dial_drawing.h"

#include "fuel_quantity_tables.h"

namespace art {

namespace {

Set fuel_quantity() {
    Set set;
    const Dial dial{FuelPivotX, FuelPivotY, {FUEL_DIAL_ROWS(ART_DIAL_ROW)}};
    const ScaleStyle style{144, 22, 11, 3.4, 1.8, 104, 24};
    const auto ms = marks(0, 175, 12.5, 25, 25);
    {
        Picture p(FuelFaceWidth, FuelFaceHeight);
        cairo_t* cr = p.cr();
        round_instrument(cr, FuelPivotX, FuelPivotY, 182, 164);
        arc_band(cr, FuelPivotX, FuelPivotY, dial.direction(25), dial.direction(0), 145, 151, ink::Red);
        draw_scale(cr, dial, ms, style, ink::Marking);
        text(cr, "FUEL", FuelPivotX, FuelPivotY + 50, 20, ink::Marking);
        text(cr, "LITRES", FuelPivotX, FuelPivotY + 74, 13, mix(ink::Marking, ink::Face, 0.2), Font::Sans);
        add(set, FuelFaceBitmap, p, FuelBitmapDepth, ink::Panel);
    }
    for (bool lit : {false, true}) {
        Picture p(FuelNeedleWidth, FuelNeedleHeight);
        needle(p.cr(), FuelNeedlePivotX, FuelNeedlePivotY,
               pointer(FuelNeedleWidth - FuelNeedlePivotX - 4, 14, 9, 13, lit));
        add(set, lit ? FuelNeedleLitBitmap : FuelNeedleBitmap, p, FuelBitmapDepth);
    }
    {
        Picture p(FuelFaceWidth, FuelFaceHeight);
        overlay_scale(p.cr(), dial, ms, style);
        add(set, FuelOverlayBitmap, p, FuelBitmapDepth);
    }
    return set;
}

const Registered registered{{"Kesk_Ravik_fuelanr_100", fuel_quantity}, {"Kesk_Ravik_fuelanl_100", fuel_quantity}};

}  // namespace

}  // namespace art
