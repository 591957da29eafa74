// What the designs share: a design's set of bitmaps, a round scale's marks
// drawn from a needle's calibration, the same marks in luminous paint for a
// night overlay, and the panel's plain pointer needle.
#pragma once

#include <string>
#include <vector>

#include "artwork.h"
#include "draw.h"

namespace art {

// A dial's calibration rows from a tables header's ..._DIAL_ROWS(X) list,
// whatever else a row carries: Dial{x, y, {NAME_DIAL_ROWS(ART_DIAL_ROW)}}.
#define ART_DIAL_ROW(x, y, value, ...) DialRow{x, y, value},

using Set = std::vector<Drawn>;

// The picture as bitmap `id` of the set, its markings' colours kept exact
// when it is 8-bit.
void add(Set& set, unsigned id, const Picture& picture, int depth, Colour edge = ink::Face);

// Where the marks of a round scale go, and how they look.
struct ScaleStyle {
    double tick_outer;  // radius of the ticks' outer ends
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
                Font font = Font::SansBold);

// Marks every `step` from `from` to `to`, major where `major_every` divides
// the value, labelled where `label_every` does (with the value / divisor).
std::vector<Mark> marks(double from, double to, double step, double major_every, double label_every,
                        double divisor = 1.0);

// The same marks and numerals in luminous paint, each with a soft halo of
// its own light, and nothing else: a night overlay.
void overlay_scale(cairo_t* cr, const Dial& dial, const std::vector<Mark>& ms, const ScaleStyle& s);

// The plain pointer of the round instruments, cream by day, luminous and
// glowing lit.
NeedleStyle pointer(double length, double tail, double width, double hub_radius, bool lit);

}  // namespace art
