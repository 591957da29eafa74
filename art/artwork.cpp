#include "artwork.h"

#include <cmath>
#include <functional>
#include <map>

#include "draw.h"

#include "airspeed_tables.h"
#include "altimeter_tables.h"
#include "clock_tables.h"
#include "compass_tables.h"
#include "coolant_tables.h"
#include "crank_tables.h"
#include "fuel_quantity_tables.h"
#include "fuel_switch_tables.h"
#include "lever_tables.h"
#include "magneto_tables.h"
#include "pressure_tables.h"
#include "tachometer_tables.h"
#include "tank_selector_tables.h"

namespace art {

namespace {

constexpr double kPi = 3.14159265358979323846;
double radians(double degrees) { return degrees * kPi / 180.0; }

#define ART_DIAL_ROW(x, y, value, ...) DialRow{x, y, value},

// Colours the quantiser keeps exact in every 8-bit picture.
const std::vector<Colour> kMarkingInks = {ink::Marking, ink::Luminous, ink::Face, ink::Red};

using Set = std::vector<Drawn>;

void add(Set& set, unsigned id, const Picture& picture, int depth, Colour edge = ink::Face) {
    set.push_back({id, make_bitmap(picture, depth, edge, kMarkingInks)});
}

// Where the marks of a round scale go, and how they look.
struct ScaleStyle {
    double tick_outer;   // radius of the ticks' outer ends
    double major_length;
    double minor_length;
    double major_width = 3.0;
    double minor_width = 1.6;
    double label_radius;
    double label_size;
};

struct Mark {
    double value;
    bool major;
    std::string label;  // empty: no numeral
};

void draw_scale(cairo_t* cr, const Dial& dial, const std::vector<Mark>& marks, const ScaleStyle& s, Colour c,
                Font font = Font::SansBold) {
    for (const Mark& m : marks) {
        const double d = dial.direction(m.value);
        const double length = m.major ? s.major_length : s.minor_length;
        tick(cr, dial.pivot_x, dial.pivot_y, d, s.tick_outer - length, s.tick_outer,
             m.major ? s.major_width : s.minor_width, c);
        if (!m.label.empty()) radial_text(cr, dial.pivot_x, dial.pivot_y, d, s.label_radius, m.label, s.label_size, c, font);
    }
}

// Marks every `step` from `from` to `to`, major where `major_every` divides
// the value, labelled where `label_every` does (with the value / divisor).
std::vector<Mark> marks(double from, double to, double step, double major_every, double label_every,
                        double divisor = 1.0) {
    std::vector<Mark> out;
    for (double v = from; v <= to + 1e-9; v += step) {
        const bool major = std::fmod(v + 1e-9, major_every) < 1e-6;
        const bool label = std::fmod(v + 1e-9, label_every) < 1e-6;
        out.push_back({v, major, label ? std::to_string(static_cast<int>(std::lround(v / divisor))) : ""});
    }
    return out;
}

NeedleStyle pointer(double length, double tail, double width, double hub_radius, bool lit) {
    NeedleStyle s{length, tail, width, hub_radius, lit ? ink::Luminous : ink::Marking,
                  lit ? ink::Luminous : ink::Marking, lit};
    return s;
}

// Luminous paint on an overlay: each mark and numeral with a soft halo of
// its own light around it, and nothing else.
void glow_stroke(cairo_t* cr, double width) {
    set_colour(cr, ink::Luminous, 0.30);
    cairo_set_line_width(cr, width + 4.0);
    cairo_stroke_preserve(cr);
    set_colour(cr, ink::Luminous, 0.45);
    cairo_set_line_width(cr, width + 2.0);
    cairo_stroke_preserve(cr);
    set_colour(cr, ink::Luminous);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

void glow_text(cairo_t* cr, const Dial& dial, double degrees, double r, const std::string& s, double size) {
    const double a = radians(degrees);
    const double x = dial.pivot_x + std::cos(a) * r, y = dial.pivot_y + std::sin(a) * r;
    cairo_save(cr);
    text_path(cr, s, x, y, size);
    set_colour(cr, ink::Luminous, 0.30);
    cairo_set_line_width(cr, 3.5);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
    set_colour(cr, ink::Luminous);
    cairo_fill(cr);
    cairo_restore(cr);
}

void overlay_scale(cairo_t* cr, const Dial& dial, const std::vector<Mark>& ms, const ScaleStyle& s) {
    cairo_save(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (const Mark& m : ms) {
        const double a = radians(dial.direction(m.value));
        const double r1 = s.tick_outer - (m.major ? s.major_length : s.minor_length), r2 = s.tick_outer;
        cairo_new_path(cr);
        cairo_move_to(cr, dial.pivot_x + std::cos(a) * r1, dial.pivot_y + std::sin(a) * r1);
        cairo_line_to(cr, dial.pivot_x + std::cos(a) * r2, dial.pivot_y + std::sin(a) * r2);
        glow_stroke(cr, m.major ? s.major_width : s.minor_width);
        if (!m.label.empty()) glow_text(cr, dial, dial.direction(m.value), s.label_radius, m.label, s.label_size);
    }
    cairo_restore(cr);
}

// ---------------------------------------------------------------------------
// Airspeed indicator
// ---------------------------------------------------------------------------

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
    for (MarkPicture m : {MarkPicture{LowMarkBitmap, ink::Yellow, false}, MarkPicture{LowMarkLitBitmap, ink::Yellow, true},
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

// ---------------------------------------------------------------------------
// Altimeter
// ---------------------------------------------------------------------------

Dial altimeter_dial() { return {AltimeterPivotX, AltimeterPivotY, {ALTIMETER_DIAL_ROWS(ART_DIAL_ROW)}}; }

std::vector<Mark> altimeter_marks() {
    std::vector<Mark> ms;
    for (double v = 0; v <= 1300; v += 100) ms.push_back({v, std::fmod(v, 500) == 0, ""});
    for (double v = 1500; v <= 8000; v += 500) ms.push_back({v, std::fmod(v, 1000) == 0, ""});
    for (auto& m : ms)
        if (std::fmod(m.value, 1000) == 0) m.label = std::to_string(int(m.value) / 1000);
    return ms;
}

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
    for (double gx = x + 3; gx < x + w - 1; gx += 4) {
        cairo_move_to(cr, gx, y + 2);
        cairo_line_to(cr, gx, y + h - 2);
    }
    cairo_stroke(cr);
    cairo_restore(cr);
}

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
        cairo_line_to(cr, ReferenceNeedleWidth - 22, y);
        set_colour(cr, orange);
        cairo_stroke(cr);
        cairo_move_to(cr, ReferenceNeedleWidth - 3, y);
        cairo_line_to(cr, ReferenceNeedleWidth - 24, y - 8);
        cairo_line_to(cr, ReferenceNeedleWidth - 24, y + 8);
        cairo_close_path(cr);
        cairo_fill(cr);
        hub(cr, ReferenceNeedlePivotX, y, 4.5, ink::DarkSteel);
        add(set, ReferenceNeedleBitmap, p, ReferenceNeedleDepth);
    }
    return set;
}

// ---------------------------------------------------------------------------
// Clock
// ---------------------------------------------------------------------------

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
        for (int m = 0; m < 60; ++m) {
            const bool five = m % 5 == 0;
            tick(cr, ClockPivotX, ClockPivotY, minutes.direction(m), five ? 108 : 117, 127, five ? 4.0 : 1.8,
                 ink::Marking);
        }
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
        cairo_arc(cr, SecondDialPivotX, SecondDialPivotY, 39, 0, 2 * kPi);
        set_colour(cr, mix(ink::Marking, ink::Face, 0.4));
        cairo_stroke(cr);
        for (int s = 0; s < 60; s += 5)
            tick(cr, SecondDialPivotX, SecondDialPivotY, seconds.direction(s), s % 15 == 0 ? 29 : 32, 37,
                 s % 15 == 0 ? 2.2 : 1.6, ink::Marking);
        for (int s : {15, 30, 45, 60})
            radial_text(cr, SecondDialPivotX, SecondDialPivotY, seconds.direction(s % 60), 21, std::to_string(s), 9,
                        ink::Marking, Font::Sans);
        text(cr, "KESK", ClockPivotX, ClockPivotY - 42, 12, mix(ink::Marking, ink::Face, 0.3), Font::Serif);
        add(set, ClockFaceBitmap, p, ClockBitmapDepth, ink::Panel);
    }
    struct Hand {
        unsigned id;
        int w, h, px, py;
        double tail, width, hub;
    };
    for (Hand hand : {Hand{MinuteHandBitmap, MinuteHandWidth, MinuteHandHeight, MinuteHandPivotX, MinuteHandPivotY, 12, 7, 9},
                      Hand{HourHandBitmap, HourHandWidth, HourHandHeight, HourHandPivotX, HourHandPivotY, 12, 10, 10}}) {
        Picture p(hand.w, hand.h);
        cairo_t* cr = p.cr();
        // A spade hand: a blade with a pierced lozenge near its tip.
        const double length = hand.w - hand.px - 3;
        cairo_translate(cr, hand.px, hand.py);
        const double w = hand.width / 2;
        cairo_move_to(cr, -hand.tail, -w * 0.6);
        cairo_line_to(cr, length * 0.55, -w * 0.5);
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
        cairo_move_to(cr, SecondHandPivotX - 8, SecondHandPivotY);
        cairo_line_to(cr, SecondHandWidth - 2, SecondHandPivotY);
        set_colour(cr, ink::Red);
        cairo_stroke(cr);
        hub(cr, SecondHandPivotX, SecondHandPivotY, 4, ink::Red);
        add(set, SecondHandBitmap, p, ClockBitmapDepth);
    }
    return set;
}

// ---------------------------------------------------------------------------
// Compass
// ---------------------------------------------------------------------------

Set compass() {
    Set set;
    const Dial dial{CompassPivotX, CompassPivotY, {COMPASS_DIAL_ROWS(ART_DIAL_ROW)}};
    {
        Picture p(CompassFaceWidth, CompassFaceHeight);
        cairo_t* cr = p.cr();
        plate(cr, 8, 4, CompassFaceWidth - 16, CompassFaceHeight - 8, 22, true);
        round_instrument(cr, CompassPivotX, CompassPivotY, 137, 124);
        for (int v = 5; v <= 355; v += 5) {
            const bool ten = v % 10 == 0;
            const bool thirty = v % 30 == 0;
            tick(cr, CompassPivotX, CompassPivotY, dial.direction(v), thirty ? 100 : (ten ? 106 : 111), 119,
                 thirty ? 3.0 : 1.5, v % 90 == 0 ? ink::Red : ink::Marking);
        }
        // North where a needle on 0 (or 1) points.
        tick(cr, CompassPivotX, CompassPivotY, dial.direction(1), 98, 119, 3.5, ink::Red);
        radial_text(cr, CompassPivotX, CompassPivotY, dial.direction(1), 82, "N", 24, ink::Red);
        const std::map<int, std::string> points = {{90, "E"}, {180, "S"}, {270, "W"}};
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
        const double length = CompassNeedleWidth - x - 3;
        cairo_move_to(cr, x, y - 5);
        cairo_line_to(cr, x + length - 18, y - 3);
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
        cairo_move_to(cr, x + length - 20, y - 9);
        cairo_line_to(cr, x + length, y);
        cairo_line_to(cr, x + length - 20, y + 9);
        cairo_close_path(cr);
        set_colour(cr, ink::Red);
        cairo_fill(cr);
        hub(cr, x, y, 5, ink::DarkSteel);
        add(set, CompassNeedleBitmap, p, CompassBitmapDepth);
    }
    return set;
}

// ---------------------------------------------------------------------------
// Tachometer
// ---------------------------------------------------------------------------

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
        needle(p.cr(), RpmNeedlePivotX, RpmNeedlePivotY, pointer(RpmNeedleWidth - RpmNeedlePivotX - 4, 44, 10, 13, lit));
        add(set, lit ? RpmNeedleLitBitmap : RpmNeedleBitmap, p, RpmBitmapDepth);
    }
    return set;
}

// ---------------------------------------------------------------------------
// Oil and fuel pressure gauges
// ---------------------------------------------------------------------------

Set pressure(bool fuel) {
    Set set;
    const Dial dial{PressurePivotX, PressurePivotY, {PRESSURE_DIAL_ROWS(ART_DIAL_ROW)}};
    const char* const* labels = fuel ? FuelPressureFaceLabels : OilPressureFaceLabels;
    {
        Picture p(PressureFaceWidth, PressureFaceHeight);
        cairo_t* cr = p.cr();
        const double cx = PressureFaceWidth / 2.0, cy = PressureFaceHeight / 2.0;
        round_instrument(cr, cx, cy, 128, 112);
        for (double v = 0; v <= 5.0 + 1e-9; v += 0.5) {
            const bool major = std::fmod(v, 1.0) == 0;
            tick(cr, PressurePivotX, PressurePivotY, dial.direction(v), major ? 98 : 106, 116, major ? 3.2 : 1.6,
                 ink::Marking);
        }
        for (unsigned i = 0; i < PressureDialRowCount; ++i) {
            const double d = dial.direction(dial.rows[i].value);
            const std::string label = labels[i];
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
        needle(p.cr(), PressureNeedlePivotX, PressureNeedlePivotY,
               pointer(PressureNeedleWidth - PressureNeedlePivotX - 3, 10, 7, 11, false));
        add(set, PressureNeedleBitmap, p, PressureBitmapDepth);
    }
    return set;
}

// ---------------------------------------------------------------------------
// Coolant temperature gauge
// ---------------------------------------------------------------------------

struct CoolantRow {
    double x, y, value;
    int celsius;
};

Set coolant() {
    Set set;
#define ART_COOLANT_ROW(x, y, value, celsius) CoolantRow{x, y, value, celsius},
    const std::vector<CoolantRow> rows = {COOLANT_DIAL_ROWS(ART_COOLANT_ROW)};
#undef ART_COOLANT_ROW
    Dial dial{CoolantPivotX, CoolantPivotY, {}};
    for (const auto& r : rows) dial.rows.push_back({r.x, r.y, r.value});
    {
        Picture p(CoolantFaceWidth, CoolantFaceHeight);
        cairo_t* cr = p.cr();
        round_instrument(cr, CoolantPivotX, CoolantPivotY, 166, 150);
        arc_band(cr, CoolantPivotX, CoolantPivotY, dial.direction(700), dial.direction(1100), 111, 117, ink::Green);
        arc_band(cr, CoolantPivotX, CoolantPivotY, dial.direction(1300), dial.direction(1600), 111, 117, ink::Red);
        for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
            if (rows[i].celsius == 0) continue;
            // A half-way mark between two labelled rows.
            tick(cr, CoolantPivotX, CoolantPivotY, dial.direction((rows[i].value + rows[i + 1].value) / 2), 100, 110,
                 1.8, ink::Marking);
        }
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
        needle(p.cr(), CoolantNeedlePivotX, CoolantNeedlePivotY,
               pointer(CoolantNeedleWidth - CoolantNeedlePivotX - 4, 40, 9, 12, false));
        add(set, CoolantNeedleBitmap, p, CoolantBitmapDepth);
    }
    return set;
}

// ---------------------------------------------------------------------------
// Fuel quantity gauges
// ---------------------------------------------------------------------------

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
        needle(p.cr(), FuelNeedlePivotX, FuelNeedlePivotY, pointer(FuelNeedleWidth - FuelNeedlePivotX - 4, 14, 9, 13, lit));
        add(set, lit ? FuelNeedleLitBitmap : FuelNeedleBitmap, p, FuelBitmapDepth);
    }
    {
        Picture p(FuelFaceWidth, FuelFaceHeight);
        overlay_scale(p.cr(), dial, ms, style);
        add(set, FuelOverlayBitmap, p, FuelBitmapDepth);
    }
    return set;
}

// ---------------------------------------------------------------------------
// Throttle and mixture levers
// ---------------------------------------------------------------------------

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

// ---------------------------------------------------------------------------
// Magneto switch
// ---------------------------------------------------------------------------

// The switch's centre on the face and the lever's four directions, left to right.
constexpr double kMagnetoCentreX = 177, kMagnetoCentreY = 200;
constexpr double kMagnetoDirections[MagnetoLeverPictures] = {218, 246, 294, 322};

Set magneto() {
    Set set;
    {
        Picture p(MagnetoFaceWidth, MagnetoFaceHeight);
        cairo_t* cr = p.cr();
        plate(cr, 6, 20, MagnetoFaceWidth - 12, MagnetoFaceHeight - 40, 24, true);
        text(cr, "MAGNETO", kMagnetoCentreX, 52, 20, ink::Marking);
        const char* const labels[MagnetoLeverPictures] = {"0", "M1", "M2", "2"};
        for (unsigned i = 0; i < MagnetoLeverPictures; ++i) {
            tick(cr, kMagnetoCentreX, kMagnetoCentreY, kMagnetoDirections[i], 108, 122, 3.5, ink::Marking);
            radial_text(cr, kMagnetoCentreX, kMagnetoCentreY, kMagnetoDirections[i], 138, labels[i], 22,
                        i == 0 ? ink::Red : ink::Marking);
        }
        round_instrument(cr, kMagnetoCentreX, kMagnetoCentreY, 74, 62);
        add(set, MagnetoFaceBitmap, p, MagnetoBitmapDepth, ink::Panel);
    }
    for (unsigned i = 0; i < MagnetoLeverPictures; ++i) {
        Picture p(MagnetoLeverWidth, MagnetoLeverHeight);
        cairo_t* cr = p.cr();
        const double x = kMagnetoCentreX - MagnetoLeverX, y = kMagnetoCentreY - MagnetoLeverY;
        cairo_translate(cr, x, y);
        cairo_rotate(cr, radians(kMagnetoDirections[i]));
        // A bar handle across the switch, its pointer end towards the mark.
        cairo_move_to(cr, -70, -14);
        cairo_line_to(cr, 78, -10);
        cairo_line_to(cr, 100, 0);
        cairo_line_to(cr, 78, 10);
        cairo_line_to(cr, -70, 14);
        cairo_arc(cr, -70, 0, 14, kPi / 2, 3 * kPi / 2);
        cairo_close_path(cr);
        cairo_pattern_t* bar = cairo_pattern_create_linear(0, -14, 0, 14);
        cairo_pattern_add_color_stop_rgb(bar, 0.0, 0.36, 0.36, 0.36);
        cairo_pattern_add_color_stop_rgb(bar, 0.35, 0.16, 0.16, 0.16);
        cairo_pattern_add_color_stop_rgb(bar, 1.0, 0.07, 0.07, 0.07);
        cairo_set_source(cr, bar);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(bar);
        cairo_set_line_width(cr, 1.2);
        set_colour(cr, {0.45, 0.45, 0.45});
        cairo_stroke(cr);
        tick(cr, 0, 0, 0, 40, 92, 3, ink::Marking);
        cairo_identity_matrix(cr);
        hub(cr, x, y, 12, ink::DarkSteel);
        add(set, MagnetoLeverBitmap + i, p, MagnetoBitmapDepth);
    }
    return set;
}

// ---------------------------------------------------------------------------
// Starter cranks
// ---------------------------------------------------------------------------

Set crank(bool face_on) {
    Set set;
    {
        Picture p(CrankHousingWidth, CrankHousingHeight);
        cairo_t* cr = p.cr();
        const double bx = CrankPivotX, by = CrankPivotY;
        if (face_on) {
            // The magneto's round end plate, the shaft in its centre.
            cairo_arc(cr, bx, by, 116, 0, 2 * kPi);
            cairo_pattern_t* body = cairo_pattern_create_radial(bx - 40, by - 40, 10, bx, by, 116);
            cairo_pattern_add_color_stop_rgb(body, 0.0, 0.34, 0.35, 0.33);
            cairo_pattern_add_color_stop_rgb(body, 1.0, 0.10, 0.11, 0.10);
            cairo_set_source(cr, body);
            cairo_fill(cr);
            cairo_pattern_destroy(body);
            cairo_set_line_width(cr, 3);
            set_colour(cr, {0.42, 0.43, 0.41});
            cairo_arc(cr, bx, by, 114, 0, 2 * kPi);
            cairo_stroke(cr);
            for (int i = 0; i < 6; ++i) {
                const double a = radians(i * 60 + 30);
                screw(cr, bx + std::cos(a) * 100, by + std::sin(a) * 100, 7, i * 37.0);
            }
            // The name plate below the end plate.
            plate(cr, bx - 80, by + 140, 160, 56, 10, false);
            text(cr, "START", bx, by + 168, 24, ink::Marking);
        } else {
            // The magneto's body seen at a slant: a cylinder lying back.
            cairo_save(cr);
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
            cairo_scale(cr, 1.0, 0.55);
            cairo_arc(cr, 0, 0, 138, 0, 2 * kPi);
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
        hub(cr, bx, by, 18, ink::Steel);
        add(set, CrankHousingBitmap, p, CrankBitmapDepth, ink::Panel);
    }
    {
        Picture p(CrankArmWidth, CrankArmHeight);
        cairo_t* cr = p.cr();
        const double x = CrankArmPivotX, y = CrankArmPivotY;
        const double grip = CrankArmWidth - 20;
        cairo_move_to(cr, x, y - 9);
        cairo_line_to(cr, grip, y - 5);
        cairo_line_to(cr, grip, y + 5);
        cairo_line_to(cr, x, y + 9);
        cairo_close_path(cr);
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

// ---------------------------------------------------------------------------
// Fuel switch and tank selector
// ---------------------------------------------------------------------------

// Both turn about the same point of their 385 x 285 faces.
constexpr double kCockX = 191, kCockY = 122;

void cock_face(cairo_t* cr, int width, int height, const char* title) {
    plate(cr, 6, 6, width - 12, height - 12, 22, true);
    round_instrument(cr, kCockX, kCockY, 70, 58);
    text(cr, title, kCockX, height - 34, 20, ink::Marking);
}

// A lever handle turned to `degrees`: a tapered wing with a pointer tip.
void wing(cairo_t* cr, double degrees, double length, Colour c) {
    cairo_save(cr);
    cairo_translate(cr, kCockX, kCockY);
    cairo_rotate(cr, radians(degrees));
    cairo_move_to(cr, -30, -20);
    cairo_line_to(cr, length - 18, -11);
    cairo_line_to(cr, length, 0);
    cairo_line_to(cr, length - 18, 11);
    cairo_line_to(cr, -30, 20);
    cairo_arc(cr, -30, 0, 20, kPi / 2, 3 * kPi / 2);
    cairo_close_path(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, -20, 0, 20);
    Colour light = mix(c, {1, 1, 1}, 0.35), dark = mix(c, {0, 0, 0}, 0.6);
    cairo_pattern_add_color_stop_rgb(p, 0.0, light.r, light.g, light.b);
    cairo_pattern_add_color_stop_rgb(p, 1.0, dark.r, dark.g, dark.b);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    cairo_set_line_width(cr, 1.2);
    set_colour(cr, mix(c, {0, 0, 0}, 0.75));
    cairo_stroke(cr);
    tick(cr, 0, 0, 0, 24, length - 12, 3, ink::Marking);
    cairo_restore(cr);
    hub(cr, kCockX, kCockY, 13, ink::DarkSteel);
}

constexpr double kFuelLeverDirections[FuelLeverPictureCount] = {215, 270, 325};
constexpr double kSelectorDirections[SelectorHandlePictureCount] = {220, 320};

Set fuel_switch() {
    Set set;
    {
        Picture p(FuelSwitchWidth, FuelSwitchHeight);
        cairo_t* cr = p.cr();
        cock_face(cr, FuelSwitchWidth, FuelSwitchHeight, "FUEL");
        const char* const labels[FuelLeverPictureCount] = {"OPEN", "CLOSED", "OPEN"};
        for (unsigned i = 0; i < FuelLeverPictureCount; ++i) {
            const double d = kFuelLeverDirections[i];
            tick(cr, kCockX, kCockY, d, 72, 86, 4, i == FuelSwitchClosed ? ink::Red : ink::Marking);
            radial_text(cr, kCockX, kCockY, d, 100, labels[i], 16, i == FuelSwitchClosed ? ink::Red : ink::Marking);
        }
        text(cr, "L", kCockX - 150, kCockY - 18, 18, ink::Marking);
        text(cr, "R", kCockX + 150, kCockY - 18, 18, ink::Marking);
        add(set, FuelSwitchFaceBitmap, p, FuelSwitchBitmapDepth, ink::Panel);
    }
    for (unsigned i = 0; i < FuelLeverPictureCount; ++i) {
        Picture p(FuelSwitchWidth, FuelSwitchHeight);
        wing(p.cr(), kFuelLeverDirections[i], 78, {0.62, 0.12, 0.10});
        add(set, FuelLeverBitmap + i, p, FuelSwitchBitmapDepth);
    }
    return set;
}

Set tank_selector() {
    Set set;
    {
        Picture p(SelectorWidth, SelectorHeight);
        cairo_t* cr = p.cr();
        cock_face(cr, SelectorWidth, SelectorHeight, "TANK");
        const char* const labels[SelectorHandlePictureCount] = {"LEFT", "RIGHT"};
        for (unsigned i = 0; i < SelectorHandlePictureCount; ++i) {
            const double d = kSelectorDirections[i];
            tick(cr, kCockX, kCockY, d, 74, 90, 4, ink::Marking);
            radial_text(cr, kCockX, kCockY, d, 110, labels[i], 17, ink::Marking);
        }
        add(set, SelectorFaceBitmap, p, SelectorBitmapDepth, ink::Panel);
    }
    for (unsigned i = 0; i < SelectorHandlePictureCount; ++i) {
        Picture p(SelectorWidth, SelectorHeight);
        wing(p.cr(), kSelectorDirections[i], 80, {0.18, 0.18, 0.19});
        add(set, SelectorHandleBitmap + i, p, SelectorBitmapDepth);
    }
    return set;
}

const std::map<std::string, std::function<Set()>>& artwork() {
    static const std::map<std::string, std::function<Set()>> sets = {
        {"Kesk_Ravik_spd_100", airspeed},
        {"Kesk_Ravik_alt_100", altimeter},
        {"Kesk_Ravik_clk_100", clock},
        {"Zo_Compass", compass},
        {"Kesk_Ravik_rpm_100", tachometer},
        {"Kesk_Ravik_oilpress_100", [] { return pressure(false); }},
        {"Kesk_Ravik_fuelpre_100", [] { return pressure(true); }},
        {"Kesk_Ravik_cw_100", coolant},
        {"Kesk_Ravik_thr_100", lever},
        {"Kesk_Ravik_Mix_100", lever},
        {"Kesk_Ravik_magsw_100", magneto},
        {"Kesk_Ravik_stupmag_100", [] { return crank(false); }},
        {"Kesk_stupmag_velt_100", [] { return crank(true); }},
        {"Kesk_Ravik_fs_100", fuel_switch},
        {"Kesk_Ravik_ts_100", tank_selector},
        {"Kesk_Ravik_fuelanr_100", fuel_quantity},
        {"Kesk_Ravik_fuelanl_100", fuel_quantity},
    };
    return sets;
}

}  // namespace

std::vector<Drawn> draw_artwork(const std::string& name) {
    auto found = artwork().find(name);
    if (found == artwork().end()) throw Failure("no artwork for '" + name + "'; there is artwork for " + artwork_names());
    return found->second();
}

int artwork_rank(const std::string& name) {
    // The panel's order: flight instruments, engine instruments, engine
    // controls, fuel system.
    static const char* const order[] = {
        "Kesk_Ravik_spd_100", "Kesk_Ravik_alt_100", "Kesk_Ravik_clk_100", "Zo_Compass",
        "Kesk_Ravik_rpm_100", "Kesk_Ravik_oilpress_100", "Kesk_Ravik_fuelpre_100", "Kesk_Ravik_cw_100",
        "Kesk_Ravik_thr_100", "Kesk_Ravik_Mix_100", "Kesk_Ravik_magsw_100", "Kesk_Ravik_stupmag_100",
        "Kesk_stupmag_velt_100", "Kesk_Ravik_fs_100", "Kesk_Ravik_ts_100", "Kesk_Ravik_fuelanr_100",
        "Kesk_Ravik_fuelanl_100"};
    int rank = 0;
    for (const char* n : order) {
        if (name == n) return rank;
        ++rank;
    }
    return rank;
}

std::string artwork_names() {
    std::string names;
    for (const auto& [name, draw] : artwork()) names += (names.empty() ? "" : ", ") + name;
    return names;
}

Bitmap plain_bitmap(int width, int height, int depth) {
    Picture p(width, height);
    cairo_t* cr = p.cr();
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_set_source_rgb(cr, 0.88, 0.88, 0.88);
    cairo_fill(cr);
    cairo_rectangle(cr, 1, 1, width - 2, height - 2);
    cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
    cairo_fill(cr);
    return make_bitmap(p, depth, ink::Face);
}

}  // namespace art
