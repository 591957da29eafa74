// The magneto switch: the face with its four positions, and the bar
// handle turned to each.
#include "dial_drawing.h"

#include "magneto_tables.h"

namespace art {

namespace {

// The switch's centre on the face and the lever's four directions, left to right.
constexpr double kMagnetoCentreX = 177, kMagnetoCentreY = 200;
// The angles lie evenly about straight up, 270: 52 and 24 degrees to either side. The index also
// picks the label and the lever's bitmap number, so a reordering must be made in all three.
constexpr double kMagnetoDirections[MagnetoLeverPictures] = {218, 246, 294, 322};

// Builds the face first, then one lever picture for each direction. Face and levers read the same
// angle table, which keeps each handle in line with its printed mark.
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
        // Moves the switch's centre from face coordinates into the smaller lever picture, whose
        // corner is at MagnetoLeverX, MagnetoLeverY on the face.
        const double x = kMagnetoCentreX - MagnetoLeverX, y = kMagnetoCentreY - MagnetoLeverY;
        cairo_translate(cr, x, y);
        cairo_rotate(cr, radians(kMagnetoDirections[i]));
        // A bar handle across the switch, its pointer end towards the mark.
        cairo_move_to(cr, -70, -14);
        cairo_line_to(cr, 78, -10);
        // The tip ends at 100, 8 short of the ticks, which start at 108, so the handle never
        // covers its mark.
        cairo_line_to(cr, 100, 0);
        cairo_line_to(cr, 78, 10);
        cairo_line_to(cr, -70, 14);
        cairo_arc(cr, -70, 0, 14, kPi / 2, 3 * kPi / 2);
        cairo_close_path(cr);
        // Set after the rotation, so the shading runs across the bar at whatever angle it stands.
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
        // Clears the shift and the turn together; the hub is then placed by x, y in plain picture
        // coordinates. Without this the shift would be applied twice.
        cairo_identity_matrix(cr);
        hub(cr, x, y, 12, ink::DarkSteel);
        add(set, MagnetoLeverBitmap + i, p, MagnetoBitmapDepth);
    }
    return set;
}

const Registered registered{{"Kesk_Ravik_magsw_100", magneto}};

}  // namespace

}  // namespace art
