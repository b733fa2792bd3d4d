// The rounded outline the skinned top-level windows cut themselves to.
#ifndef RESTAVIO_WINDOW_SHAPE_H
#define RESTAVIO_WINDOW_SHAPE_H

#include <wx/region.h>

// A rounded rectangle over width x height, drawn as a mask so the corners
// match what the painter draws; empty when either side is not positive.
wxRegion RoundedWindowRegion(int width, int height, double radius);

#endif
