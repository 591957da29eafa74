// The clock: the face with its small seconds dial, the spade minute and
// hour hands, and the red second hand.
#include "dial_drawing.h"

#include "clock_tables.h"

namespace art {

namespace {

// Builds the clock's pictures in turn: the face, the minute and hour hands, then the second hand.
// The marks take their angles from the three dial tables, not from even division of the circle, so
// a changed table row moves the printed marks with it. Later drawing covers earlier, which is why
// the small dial comes after the main track.
Set clock() {
    Set set;
    const Dial hours{ClockPivotX, ClockPivotY, {HOUR_DIAL_ROWS(ART_DIAL_ROW)}};
    const Dial minutes{ClockPivotX, ClockPivotY, {MINUTE_DIAL_ROWS(ART_DIAL_ROW)}};
    const Dial seconds{SecondDialPivotX, SecondDialPivotY, {SECOND_DIAL_ROWS(ART_DIAL_ROW)}};
    {
        Picture p(ClockFaceWidth, ClockFaceHeight);
        cairo_t* cr = p.cr();
        // The minute track just beyond the minute hand's tip, the hours
        // inside it where the hour hand reaches; no 6 over the small dial.
        round_instrument(cr, ClockPivotX, ClockPivotY, 178, 146);
        // Every fifth minute gets a longer, thicker tick: m = 10 runs from radius 108 to 127, m =
        // 11 from 117 to 127. All end at 127, which keeps the outer edge of the track even.
        for (int m = 0; m < 60; ++m) {
            const bool five = m % 5 == 0;
            tick(cr, ClockPivotX, ClockPivotY, minutes.direction(m), five ? 108 : 117, 127, five ? 4.0 : 1.8,
                 ink::Marking);
        }
        // The hour table is looked up at the hour times 100, so 3 is read at 300 and 12 at 1200,
        // not at 0.
        for (int h = 1; h <= 12; ++h) {
            if (h == 6) continue;
            radial_text(cr, ClockPivotX, ClockPivotY, hours.direction(h * 100.0), 91, std::to_string(h), 23,
                        ink::Marking);
        }
        // The small seconds dial.
        cairo_arc(cr, SecondDialPivotX, SecondDialPivotY, 39, 0, 2 * kPi);
        set_colour(cr, {0.05, 0.05, 0.05});
        cairo_fill(cr);
        cairo_set_line_width(cr, 1.2);
        // cairo_fill has used up the path, so the circle is laid again for its rim.
        cairo_arc(cr, SecondDialPivotX, SecondDialPivotY, 39, 0, 2 * kPi);
        set_colour(cr, mix(ink::Marking, ink::Face, 0.4));
        cairo_stroke(cr);
        for (int s = 0; s < 60; s += 5)
            tick(cr, SecondDialPivotX, SecondDialPivotY, seconds.direction(s), s % 15 == 0 ? 29 : 32, 37,
                 s % 15 == 0 ? 2.2 : 1.6, ink::Marking);
        // The label 60 wraps to reading 0, since s % 60 keeps the lookup within 0 to 59.
        for (int s : {15, 30, 45, 60})
            radial_text(cr, SecondDialPivotX, SecondDialPivotY, seconds.direction(s % 60), 21, std::to_string(s), 9,
                        ink::Marking, Font::Sans);
        text(cr, "KESK", ClockPivotX, ClockPivotY - 42, 12, mix(ink::Marking, ink::Face, 0.3), Font::Serif);
        add(set, ClockFaceBitmap, p, ClockBitmapDepth, ink::Panel);
    }
    // The table below fills this by position, so the field order matters. px and py are the pivot
    // within the picture, tail is the reach behind it, and width is halved before use.
    struct Hand {
        unsigned id;
        int w, h, px, py;
        double tail, width, hub;
    };
    for (Hand hand :
         {Hand{MinuteHandBitmap, MinuteHandWidth, MinuteHandHeight, MinuteHandPivotX, MinuteHandPivotY, 12, 7, 9},
          Hand{HourHandBitmap, HourHandWidth, HourHandHeight, HourHandPivotX, HourHandPivotY, 12, 10, 10}}) {
        Picture p(hand.w, hand.h);
        cairo_t* cr = p.cr();
        // A spade hand: a blade with a pierced lozenge near its tip.
        const double length = hand.w - hand.px - 3;
        // From here the origin is the pivot and the hand points along +x, ending 3 pixels short of
        // the picture's right edge.
        cairo_translate(cr, hand.px, hand.py);
        const double w = hand.width / 2;
        cairo_move_to(cr, -hand.tail, -w * 0.6);
        cairo_line_to(cr, length * 0.55, -w * 0.5);
        // The shoulders are the widest part: for the minute hand w is 3.5, giving 4.55 either side
        // of the axis.
        cairo_line_to(cr, length * 0.72, -w * 1.3);
        cairo_line_to(cr, length, 0);
        cairo_line_to(cr, length * 0.72, w * 1.3);
        cairo_line_to(cr, length * 0.55, w * 0.5);
        cairo_line_to(cr, -hand.tail, w * 0.6);
        cairo_close_path(cr);
        set_colour(cr, ink::Marking);
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 0.8);
        set_colour(cr, {0.35, 0.33, 0.28});
        cairo_stroke(cr);
        // Luminous paint in the spade.
        cairo_move_to(cr, length * 0.62, 0);
        cairo_line_to(cr, length * 0.72, -w * 0.75);
        cairo_line_to(cr, length * 0.9, 0);
        cairo_line_to(cr, length * 0.72, w * 0.75);
        cairo_close_path(cr);
        set_colour(cr, ink::LuminousDim);
        cairo_fill(cr);
        hub(cr, 0, 0, hand.hub, ink::DarkSteel);
        add(set, hand.id, p, ClockBitmapDepth);
    }
    {
        Picture p(SecondHandWidth, SecondHandHeight);
        cairo_t* cr = p.cr();
        cairo_set_line_width(cr, 1.8);
        // The line starts 8 pixels behind the pivot, leaving a short tail.
        cairo_move_to(cr, SecondHandPivotX - 8, SecondHandPivotY);
        cairo_line_to(cr, SecondHandWidth - 2, SecondHandPivotY);
        set_colour(cr, ink::Red);
        cairo_stroke(cr);
        hub(cr, SecondHandPivotX, SecondHandPivotY, 4, ink::Red);
        add(set, SecondHandBitmap, p, ClockBitmapDepth);
    }
    return set;
}

// clock has internal linkage, so this entry is how code elsewhere reaches it.
const Registered registered{{"Kesk_Ravik_clk_100", clock}};

}  // namespace

}  // namespace art
