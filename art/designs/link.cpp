// The link: one pixel of the transparent colour, so it draws nothing.
#include "dial_drawing.h"

#include "link_tables.h"

namespace art {

namespace {

Set link() {
    Set set;
    Picture p(LinkBitmapWidth, LinkBitmapHeight);  // nothing drawn: transparent
    add(set, LinkBitmap, p, LinkBitmapDepth);
    return set;
}

const Registered registered{{"Kesk_Ravik_link_100", link}};

}  // namespace

}  // namespace art
