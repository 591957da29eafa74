// The airspeed indicator: the km/h face with its green arc of normal
// flight and red line, the needle by day and lit, and the low and high
// speed marks by day and lit.
#include "dial_drawing.h"

#include "airspeed_tables.h"

namespace art {

namespace {

Dial speed_dial() { return {SpeedPivotX, SpeedPivotY, {SPEED_DIAL_ROWS(ART_DIAL_ROW)}}; }

Set airspeed() {
    Set set;
    const Dial dial = speed_dial();
    const ScaleStyle style{160, 18, 9, 3.2, 1.6, 128, 24};
    {
        Picture p(SpeedFaceWidth, SpeedFaceHeight);
        cairo_t* cr = p.cr();
        round_instrument(cr, SpeedPivotX, SpeedPivotY, 191, 168);
        // Green arc of normal flight, a red line at the dial's end.
        arc_band(cr, SpeedPivotX, SpeedPivotY, dial.direction(200), dial.direction(90), 161, 166, ink::Green);
        auto ms = marks(50, 250, 5, 10, 50);
        draw_scale(cr, dial, ms, style, ink::Marking);
        tick(cr, SpeedPivotX, SpeedPivotY, dial.direction(250), 138, 166, 4, ink::Red);
        // The needle's rest below 50.
        tick(cr, SpeedPivotX, SpeedPivotY, dial.direction(0), 146, 160, 3, ink::Marking);
        radial_text(cr, SpeedPivotX, SpeedPivotY, dial.direction(0), 134, "0", 15, ink::Marking);
        text(cr, "km/h", SpeedPivotX, SpeedPivotY + 58, 20, ink::Marking);
        text(cr, "SPEED", SpeedPivotX, SpeedPivotY - 58, 15, mix(ink::Marking, ink::Face, 0.2), Font::Sans);
        add(set, SpeedFaceBitmap, p, SpeedBitmapDepth, ink::Panel);
    }
    for (bool lit : {false, true}) {
        Picture p(SpeedNeedleWidth, SpeedNeedleHeight);
        needle(p.cr(), SpeedNeedlePivotX, SpeedNeedlePivotY,
               pointer(SpeedNeedleWidth - SpeedNeedlePivotX - 4, 48, 9, 12, lit));
        add(set, lit ? SpeedNeedleLitBitmap : SpeedNeedleBitmap, p, SpeedBitmapDepth);
    }
    // The marks: a small pointer at the rim, and a cap over the hub.
    struct MarkPicture {
        unsigned id;
        Colour colour;
        bool lit;
    };
    for (MarkPicture m :
         {MarkPicture{LowMarkBitmap, ink::Yellow, false}, MarkPicture{LowMarkLitBitmap, ink::Yellow, true},
          MarkPicture{HighMarkBitmap, ink::Red, false}, MarkPicture{HighMarkLitBitmap, ink::Red, true}}) {
        Picture p(MarkWidth, MarkHeight);
        cairo_t* cr = p.cr();
        const double y = MarkPivotY;
        const double tip = MarkPivotX + 158, back = MarkPivotX + 186;
        cairo_move_to(cr, tip, y);
        cairo_line_to(cr, back, y - 9);
        cairo_line_to(cr, back, y + 9);
        cairo_close_path(cr);
        set_colour(cr, m.lit ? mix(m.colour, ink::Luminous, 0.45) : m.colour);
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 1.0);
        set_colour(cr, mix(m.colour, {0, 0, 0}, 0.5));
        cairo_stroke(cr);
        hub(cr, MarkPivotX, y, 5, ink::DarkSteel);
        add(set, m.id, p, SpeedBitmapDepth);
    }
    return set;
}

const Registered registered{{"Kesk_Ravik_spd_100", airspeed}};

}  // namespace

}  // namespace art
