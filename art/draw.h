// The panel's drawing vocabulary: its colours and fonts, bezels, dial faces,
// scale marks placed from a gauge's calibration rows, numerals, needles and
// knobs. Directions are in degrees clockwise from +x (y downward), as the
// host turns needles.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

#include "bitmap.h"

namespace art {

// The panel's colours.
namespace ink {
constexpr Colour Face{0.075, 0.075, 0.07};       // dial black, a near-black the host draws
constexpr Colour Marking{0.94, 0.91, 0.80};      // cream paint of scales and numerals
constexpr Colour Luminous{0.66, 1.00, 0.52};     // luminous paint, as it glows at night
constexpr Colour LuminousDim{0.46, 0.78, 0.38};  // the same paint by day, on needles
constexpr Colour Red{0.80, 0.16, 0.12};
constexpr Colour Green{0.22, 0.62, 0.28};
constexpr Colour Yellow{0.92, 0.76, 0.20};
constexpr Colour Steel{0.58, 0.60, 0.62};
constexpr Colour DarkSteel{0.22, 0.23, 0.25};
constexpr Colour Brass{0.72, 0.58, 0.30};
constexpr Colour Panel{0.17, 0.18, 0.17};  // the panel board behind the gauges
}  // namespace ink

constexpr double kPi = 3.14159265358979323846;
constexpr double radians(double degrees) { return degrees * kPi / 180.0; }

enum class Font { Sans, SansBold, Serif, SerifBold };

void set_colour(cairo_t* cr, Colour c, double alpha = 1.0);
Colour mix(Colour a, Colour b, double t);

// Text centred on (x, y) by its ink, in the panel's DejaVu fonts.
void text(cairo_t* cr, const std::string& s, double x, double y, double size, Colour c, Font font = Font::SansBold);
// The outline of a text so centred, as the current path, for stroking or
// filling.
void text_path(cairo_t* cr, const std::string& s, double x, double y, double size, Font font = Font::SansBold);
// Width of a text's ink.
double text_width(cairo_t* cr, const std::string& s, double size, Font font = Font::SansBold);
// The fonts' FreeType faces are released and Cairo's caches emptied.
void release_fonts();

// A round instrument: a metal bezel ring from r_outer to r_face, the black
// face inside, and a thin shadow where the ring meets the face.
void round_instrument(cairo_t* cr, double cx, double cy, double r_outer, double r_face);
// A screw head of radius r with its slot at `slot_degrees`.
void screw(cairo_t* cr, double x, double y, double r, double slot_degrees);
// A rectangular panel plate with rounded corners and screws in its corners.
void plate(cairo_t* cr, double x, double y, double w, double h, double radius, bool screws = true);

// One calibration row of a dial: the face point a needle points at for the
// value.
struct DialRow {
    double x, y, value;
};

// A needle's calibration about its pivot: the direction of any value,
// between rows as the host turns a needle (linearly, always clockwise from
// one row to the next).
struct Dial {
    double pivot_x, pivot_y;
    std::vector<DialRow> rows;

    double row_direction(std::size_t i) const;
    double direction(double value) const;
};

// A radial mark at `degrees` about (cx, cy), from radius r1 to r2.
void tick(cairo_t* cr, double cx, double cy, double degrees, double r1, double r2, double width, Colour c);
// Text centred at radius r in the direction `degrees`.
void radial_text(cairo_t* cr, double cx, double cy, double degrees, double r, const std::string& s, double size,
                 Colour c, Font font = Font::SansBold);
// An arc band from direction a1 clockwise to a2 between radii r1 and r2.
void arc_band(cairo_t* cr, double cx, double cy, double a1, double a2, double r1, double r2, Colour c);

// The hub over a needle's pivot.
void hub(cairo_t* cr, double x, double y, double r, Colour c);

// A needle pointing towards +x from its pivot (x, y): a tapered blade of
// `length` ending in a point, a tail of `tail` behind the pivot, a hub.
struct NeedleStyle {
    double length;
    double tail;
    double width;  // at the pivot
    double hub_radius;
    Colour blade;
    Colour tip;         // the last third of the blade
    bool glow = false;  // a lit needle: a soft glow around the blade
};
void needle(cairo_t* cr, double x, double y, const NeedleStyle& style);

// A ball knob of radius r lit from the upper left.
void ball(cairo_t* cr, double x, double y, double r, Colour c);

}  // namespace art
