#pragma once
// The four outline views of a design that the sheets and the sizer chart place on a page:
// face-up, face-down, side elevation and profile.
//
// A view projects a model point to two coordinates (a, b) and draws it at the page point
// (centreX + s·a, centreY + s·b), s = DesignSheetPrinter::scale. Frosted facets are filled grey,
// every projected edge is stroked once (0.5 pt). With `annotate` a view names each tier on the
// first facet of it that it draws, leaving out a name that would overprint one it has drawn, and
// adds its extras: the gear ring (face-up) or the dimension arrows (side elevation, profile). The
// design's metrics must be up to date.
#include "print/DesignSheetPrinter.h"

struct Design;

// Facets facing up (normal z above 0.001), seen from above: (x, y).
void drawFaceUpView(DesignSheetPrinter& printer, const Design& design, float centreX, float centreY, bool annotate);
// Every facet of the pavilion side (tier angle 89.99 or more), seen from below: (−x, y).
void drawFaceDownView(DesignSheetPrinter& printer, const Design& design, float centreX, float centreY, bool annotate);
// Facets facing +x, seen from that side: (−z, y).
void drawSideElevation(DesignSheetPrinter& printer, const Design& design, float centreX, float centreY, bool annotate);
// Facets facing −y, seen from the front: (x, z).
void drawProfileView(DesignSheetPrinter& printer, const Design& design, float centreX, float centreY, bool annotate);

// The gear ring's divisions: the largest divisor of the gear among 2..16, 1 when there is none.
int gearRingDivisions(int gear);
