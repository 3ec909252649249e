#pragma once
// The lap planes: translucent rectangles drawn in the plane of the facet about to be cut, just
// outside it, long side along the slope, to show where the lap will touch the stone. Drawn with
// the stone's rotation on the modelview matrix; the matrix and the depth-write mask are restored
// on the way out. UI thread only; the UI atlas is expected to be bound (its white patch is drawn).
#include <cstdint>

// The tier the rectangles stand for.
struct LapPlaneTier {
    int32_t side = 0;          // CUT_SIDE_PAVILION 0 or CUT_SIDE_CROWN 1
    int32_t gear = 96;         // teeth of the index gear; nothing is drawn for a gear below 1
    double mastAngleDeg = 0;   // 0..90 as the mast reads it
    double depth = 0;          // model units
};

// One rectangle from (−0.5, −1) to (0.5, 1) in the plane of the facet at index position `tooth`
// (one tooth being 360 / gear degrees), tinted rgba.
void drawLapPlane(const LapPlaneTier& tier, double tooth, const float rgba[4]);

// A symmetric tier: without mirror one rectangle at the start index in `colour` at alpha
// t × its alpha / 3; with a mirror offset, rectangles at start − mirror (alpha t × alpha / 3) and
// start + mirror (t × alpha / 12) without depth writes. t is the view's fade, at most 1.
void drawSymmetricLapPlanes(const LapPlaneTier& tier, int32_t startIndex, int32_t mirror, float t,
                            const float colour[4]);

// A tier at listed positions: one white rectangle at the first position, alpha t / 3.
void drawListedLapPlane(const LapPlaneTier& tier, int32_t firstIndex, float t);

// The cut calculators' lap planes (CutCalculator::draw forwards here once installed). The
// symmetric calculator draws at the index wheel's start index and mirror (its own rotation and
// mirror while there is no wheel), in the colour the source gives (the theme's lap-plane entry;
// opaque white without a source); the listed calculator at its first position. The gear is
// currentDesign's. The skin holder installs it at start-up.
using LapPlaneColourSource = void (*)(float rgba[4]);
void installLapPlaneDrawing(LapPlaneColourSource colour);
