#pragma once
// The 3-D drawing of a view's inset (the design view, the light path viewer, the cutting
// assistant's preview) inside the 2-D interface, set up and undone in one place.
//
// On entry: both matrices pushed; the viewport is the inset's pixels and only their depth is
// cleared; the projection an orthographic view volume `halfHeight` model units high on either
// side of the axis, as wide as the pixels' aspect, from -depth to depth. The modelview is the
// caller's to load. On exit: the depth test off and the colour white, the viewport the whole client
// area again, the matrices popped, the fixed 2-D state restored (core/draw/Fixed2DState.h) and the
// scissor back to the clip stack's. UI thread only, GL context current.
#include "ui/UIRect.h"

class Inset3DScope {
public:
    Inset3DScope(const UIRect& canvasRect, double halfHeight, double depth);
    ~Inset3DScope();
    Inset3DScope(const Inset3DScope&) = delete;
    Inset3DScope& operator=(const Inset3DScope&) = delete;

    // Width over height of the inset's pixels.
    double aspect() const { return double(pixels_[2]) / double(pixels_[3]); }

private:
    int pixels_[4] = {0, 0, 1, 1};
};

// A canvas rectangle's pixels on the client area: x and y of its bottom left corner (GL's window
// coordinates, y up), then its width and height, each at least 1.
void insetPixels(const UIRect& canvasRect, int out[4]);
