#pragma once
// The lap planes: translucent rectangles drawn in the plane of the facet about to be cut, just
// outside it, long side along the slope, to show where the lap will touch the stone. Drawn with
// the stone's rotation on the modelview matrix; the matrix and the depth-write mask are restored
// on the way out. UI thread only; the UI atlas is expected to be bound (its white patch is drawn).
#include <cstdint>

#include "core/geometry/GeometrySeams.h"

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

// The cut calculators' lap planes drawn with OpenGL (the functions above); installed for
// `LapPlaneDrawingSeam` by the program's start-up.
class GlLapPlaneDrawing final : public LapPlaneDrawingSeam {
public:
    void drawSymmetricLapPlanes(const LapPlaneTier& tier, int32_t startIndex, int32_t mirror, float t,
                                const float colour[4]) override;
    void drawListedLapPlane(const LapPlaneTier& tier, int32_t firstIndex, float t) override;
};
