// The fuel switch: the cock's face marked OPEN, CLOSED, OPEN, and the red
// wing handle in each of the three positions.
#include "cock.h"
#include "dial_drawing.h"

#include "fuel_switch_tables.h"

namespace art {

namespace {

// Lever angles by position, clockwise from +x with y pointing down: 270 is straight up, and the
// others lean 55 degrees to either side. The labels and the bitmap numbers use the same index, so
// all must keep one order.
constexpr double kFuelLeverDirections[FuelLeverPictureCount] = {215, 270, 325};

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
        // The tip reaches 78 from the centre, between the ends of the position ticks at 72 and 86.
        wing(p.cr(), kFuelLeverDirections[i], 78, {0.62, 0.12, 0.10});
        // Position i gets the number FuelLeverBitmap + i, so these numbers must stay consecutive.
        add(set, FuelLeverBitmap + i, p, FuelSwitchBitmapDepth);
    }
    return set;
}

const Registered registered{{"Kesk_Ravik_fs_100", fuel_switch}};

}  // namespace

}  // namespace art
