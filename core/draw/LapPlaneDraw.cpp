#include "core/draw/LapPlaneDraw.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "core/draw/Draw2D.h"

namespace {

// The white patch of the UI atlas.
constexpr float WHITE_S1 = 0.0234375f, WHITE_T1 = 0.046875f;
constexpr float WHITE_S2 = 0.03515625f, WHITE_T2 = 0.0703125f;

// The rectangle stands this far outside the facet's plane so that it does not fight with the facet.
constexpr float LAP_OFFSET = 0.01f;

float clampFade(float t) { return std::isfinite(t) ? std::clamp(t, 0.0f, 1.0f) : 0.0f; }

// Restores the depth-write mask as it was, on every path out of a scope.
class DepthMaskGuard {
public:
    DepthMaskGuard() { glGetBooleanv(GL_DEPTH_WRITEMASK, &saved_); }
    ~DepthMaskGuard() { glDepthMask(saved_); }
    DepthMaskGuard(const DepthMaskGuard&) = delete;
    DepthMaskGuard& operator=(const DepthMaskGuard&) = delete;

private:
    GLboolean saved_ = GL_TRUE;
};

} // namespace

void drawLapPlane(const LapPlaneTier& tier, double tooth, const float rgba[4])
{
    if (tier.gear < 1)
        return;
    const float indexDeg = float(tooth * 360.0 / tier.gear);
    const float mast = float(tier.mastAngleDeg);
    MatrixRestoreGuard restore(saveMatrix(GL_MODELVIEW_MATRIX));
    // Turn the frame so that its +y axis is the facet's outward normal: the index about the
    // stone's axis, then the mast angle (crown and pavilion lean opposite ways).
    if (tier.side == 1) {
        glRotatef(indexDeg + 180.0f, 0, 0, 1);
        glRotatef(mast + 270.0f, -1, 0, 0);
    } else {
        glRotatef(indexDeg, 0, 0, -1);
        glRotatef(mast + 90.0f, -1, 0, 0);
    }
    // Out to the facet's plane, then lay the rectangle into it.
    glTranslatef(0, float(tier.depth) + LAP_OFFSET, 0);
    glRotatef(90, 1, 0, 0);
    drawTexturedQuad(-0.5f, -1.0f, 0.5f, 1.0f, WHITE_S1, WHITE_T1, WHITE_S2, WHITE_T2, rgba[0], rgba[1], rgba[2],
                     rgba[3]);
}

void drawSymmetricLapPlanes(const LapPlaneTier& tier, int32_t startIndex, int32_t mirror, float t,
                            const float colour[4])
{
    const float fade = clampFade(t);
    float rgba[4] = {colour[0], colour[1], colour[2], fade * colour[3] / 3.0f};
    if (mirror == 0) {
        drawLapPlane(tier, startIndex, rgba);
        return;
    }
    // The mirrored pair overlaps: without depth writes the fainter one still shows behind.
    DepthMaskGuard depthMask;
    glDepthMask(GL_FALSE);
    drawLapPlane(tier, double(startIndex) - mirror, rgba);
    rgba[3] = fade * colour[3] / 12.0f;
    drawLapPlane(tier, double(startIndex) + mirror, rgba);
}

void drawListedLapPlane(const LapPlaneTier& tier, int32_t firstIndex, float t)
{
    const float rgba[4] = {1, 1, 1, clampFade(t) / 3.0f};
    drawLapPlane(tier, firstIndex, rgba);
}

void GlLapPlaneDrawing::drawSymmetricLapPlanes(const LapPlaneTier& tier, int32_t startIndex, int32_t mirror, float t,
                                               const float colour[4])
{
    ::drawSymmetricLapPlanes(tier, startIndex, mirror, t, colour);
}

void GlLapPlaneDrawing::drawListedLapPlane(const LapPlaneTier& tier, int32_t firstIndex, float t)
{
    ::drawListedLapPlane(tier, firstIndex, t);
}
