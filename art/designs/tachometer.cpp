// The tachometer: the face with its green and red arcs and the limit
// line, the luminous overlay of its scale, and the needle by day and lit.
#include <cmath>

#include "dial_drawing.h"

#include "tachometer_tables.h"

namespace art {

namespace {

Set tachometer() {
    Set set;
    const Dial dial{RpmPivotX, RpmPivotY, {RPM_DIAL_ROWS(ART_DIAL_ROW)}};
    const ScaleStyle style{158, 20, 10, 3.4, 1.6, 122, 25};
    // Numerals on the hundreds from 400 to 1600: the 300 and 1700 marks
    // stand too close to the 0 for numerals of their own.
    std::vector<Mark> ms = {{0, true, "0"}};
    for (double v = 300; v <= 1700; v += 50) {
        const bool major = std::fmod(v, 100) == 0;
        const bool label = major && v >= 400 && v <= RpmLimit;
        ms.push_back({v, major, label ? std::to_string(int(v) / 100) : ""});
    }
    {
        Picture p(RpmFaceWidth, RpmFaceHeight);
        cairo_t* cr = p.cr();
        round_instrument(cr, RpmPivotX, RpmPivotY, 182, 164);
        arc_band(cr, RpmPivotX, RpmPivotY, dial.direction(900), dial.direction(1450), 151, 158, ink::Green);
        arc_band(cr, RpmPivotX, RpmPivotY, dial.direction(1600), dial.direction(1700), 151, 158, ink::Red);
        draw_scale(cr, dial, ms, style, ink::Marking);
        tick(cr, RpmPivotX, RpmPivotY, dial.direction(RpmLimit), 132, 162, 4.5, ink::Red);
        text(cr, "U/MIN", RpmPivotX, RpmPivotY - 55, 15, mix(ink::Marking, ink::Face, 0.2), Font::Sans);
        text(cr, "x100", RpmPivotX, RpmPivotY + 55, 19, ink::Marking);
        add(set, RpmFaceBitmap, p, RpmBitmapDepth, ink::Panel);
    }
    {
        Picture p(RpmFaceWidth, RpmFaceHeight);
        overlay_scale(p.cr(), dial, ms, style);
        add(set, RpmOverlayBitmap, p, RpmBitmapDepth);
    }
    for (bool lit : {false, true}) {
        Picture p(RpmNeedleWidth, RpmNeedleHeight);
        needle(p.cr(), RpmNeedlePivotX, RpmNeedlePivotY,
               pointer(RpmNeedleWidth - RpmNeedlePivotX - 4, 44, 10, 13, lit));
        add(set, lit ? RpmNeedleLitBitmap : RpmNeedleBitmap, p, RpmBitmapDepth);
    }
    return set;
}

const Registered registered{{"Kesk_Ravik_rpm_100", tachometer}};

}  // namespace

}  // namespace art
