// What the fuel switch and the tank selector share: the plate with the
// cock's round boss and its title, and the wing handle turned about it.
#pragma once

#include "draw.h"

namespace art {

// Both turn about the same point of their 385 x 285 faces.
constexpr double kCockX = 191, kCockY = 122;

// The face: a plate, the cock's boss, the title under it.
void cock_face(cairo_t* cr, int width, int height, const char* title);

// A lever handle turned to `degrees`: a tapered wing with a pointer tip.
void wing(cairo_t* cr, double degrees, double length, Colour c);

}  // namespace art
