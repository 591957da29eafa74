// The tank selector: the cock's face marked LEFT and RIGHT, and the dark
// wing handle in each of the two positions.
#include "cock.h"
#include "dial_drawing.h"

#include "tank_selector_tables.h"

namespace art {

namespace {

constexpr double kSelectorDirections[SelectorHandlePictureCount] = {220, 320};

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

const Registered registered{{"Kesk_Ravik_ts_100", tank_selector}};

}  // namespace

}  // namespace art
