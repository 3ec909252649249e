#pragma once
// The reshaping tools of the editor, as free functions on the design they are given (the editor
// gives `currentDesign`); the girdle, tangent-ratio, flip and mirror tools and the preview
// protocol are members of `Design`, declared with it.
//
// Live tools recompute their result on the design's scratch from the untouched design on every
// slider movement; APPLY copies the scratch into the design, CANCEL copies the design back into
// the scratch:
//
//   tool                      preview                          APPLY                       CANCEL
//   tangent ratios            Design::previewTangentRatios     Design::applyPreview        Design::beginPreview
//   girdle thickness          Design::previewGirdleThickness   Design::applyPreview        Design::beginPreview
//   rotate crown / pavilion   previewRotateCrownPavilion       applyRotateCrownPavilion    (none)
//   stretch                   previewStretch                   applyStretch                cancelStretch
//   split and stretch         previewElongate                  applyElongate               cancelElongate
//
// Every function here takes the design's lock (then its scratch's) itself; UI thread only.
#include <vector>

#include "core/model/Design.h"

// Some point of the set lies within 0.001 of p in x, in y and in z (strict bounds).
bool pointSetContains(const Vec3d& p, const std::vector<Vec3d>& set);

// Turns the crown by crownTeeth and the pavilion by pavilionTeeth (teeth of the design's gear)
// and recuts the scratch. Both parts turn counterclockwise seen from +z for positive values.
void previewRotateCrownPavilion(Design& design, double crownTeeth, double pavilionTeeth);
void applyRotateCrownPavilion(Design& design);

// Stretches the outline: factor > 1 multiplies x, factor < 1 divides y; with snapToGear every
// facet moves back onto a tooth at its tier's angle and depth. A factor of 1 (or one that is
// not positive) leaves the scratch equal to the design.
void previewStretch(Design& design, double factor, bool snapToGear);
void applyStretch(Design& design);
void cancelStretch(Design& design);

// Splits the stone across its middle and pulls the halves apart by distance (model units):
// positive along x, negative along y, 0 only refreshes the scratch.
void previewElongate(Design& design, double distance);
void applyElongate(Design& design);
void cancelElongate(Design& design);
