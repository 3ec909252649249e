// Lap planes in a real context, looked at from straight above (orthographic, model units
// −1.5..1.5 over 256 pixels, +z toward the viewer).
#include <GL/gl.h>

#include <cmath>

#include <gtest/gtest.h>

#include "core/draw/LapPlaneDraw.h"
#include "core/model/AngleConvention.h"
#include "tests/support/GlTestContext.h"

namespace {

using testing_support::Rgba8;

// The view is 3 units across 256 pixels, about 85 pixels per unit.
constexpr float kHalfView = 1.5f;
const float kOpaqueWhite[4] = {1, 1, 1, 1};

class LapPlaneDrawTest : public testing_support::GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        if (IsSkipped())
            return;
        gl->setUpCentredOrtho(kHalfView);
    }

    // Pixel rows count downward while y points up, hence kHalfView - y. For example (0, -0.9)
    // gives column 128 and row 2.4 / 3 * 256 = 204. The point must lie inside the view: x = 1.5
    // would give column 256, one past the last.
    Rgba8 at(double x, double y) const
    {
        const int px = int((x + kHalfView) / (2 * kHalfView) * gl->width());
        const int py = int((kHalfView - y) / (2 * kHalfView) * gl->height());
        return gl->pixel(px, py);
    }
    // Drops z because the camera looks straight along it. The threshold suits opaque white drawn
    // with blending off; the faint blended planes would fall below it.
    bool covered(const Vec3d& p) const { return at(p.x, p.y).r > 128; }
};

struct PlaneCase {
    const char* what;
    int side;
    double mastAngle;
    int tooth;
    double depth;
};

// The rectangle lies in the facet's plane at the depth plus 0.01, centred on the normal through
// the origin, 1 wide across the slope and 2 long along it.
TEST_F(LapPlaneDrawTest, RectangleLiesInTheFacetPlane)
{
    const PlaneCase cases[] = {
        {"crown 45 at tooth 0", 1, 45, 0, 0.6},      {"crown 30 at tooth 12", 1, 30, 12, 0.8},
        {"crown 60 at tooth 70", 1, 60, 70, 0.5},    {"pavilion 45 at tooth 24", 0, 45, 24, 0.5},
        {"pavilion 41 at tooth 90", 0, 41, 90, 0.7}, {"pavilion 20 at tooth 3", 0, 20, 3, 0.4},
    };
    // Without blending the plane is written at full white whatever its alpha, which covered()
    // relies on.
    glDisable(GL_BLEND);
    for (const PlaneCase& c : cases) {
        SCOPED_TRACE(c.what);
        glClear(GL_COLOR_BUFFER_BIT);
        LapPlaneTier tier;
        tier.side = c.side;
        tier.gear = 96;
        tier.mastAngleDeg = c.mastAngle;
        tier.depth = c.depth;
        drawLapPlane(tier, c.tooth, kOpaqueWhite);

        Vec3d n;
        // The angle given to anglesToNormal runs from the upward axis, so a pavilion facet at 45
        // becomes 135. Tooth 24 of 96 turns it by 24 * 360 / 96 = 90 degrees.
        anglesToNormal(c.side == 1 ? c.mastAngle : 180 - c.mastAngle, c.tooth * 360.0 / 96, n);
        const Vec3d centre = n * (c.depth + 0.01);
        // The horizontal length of the normal, used to make across a unit vector. It is zero for a
        // table, which is why mast angle 0 has its own test.
        const double h = std::hypot(n.x, n.y);
        const Vec3d across(-n.y / h, n.x / h, 0); // horizontal, in the plane
        const Vec3d along = cross(n, across);     // up or down the slope, in the plane
        EXPECT_TRUE(covered(centre));
        // Half the width is 0.5, so 0.4 falls inside and 0.6 outside; along the slope half the
        // length is 1, bracketed by 0.85 and 1.2.
        EXPECT_TRUE(covered(centre + across * 0.4));
        EXPECT_TRUE(covered(centre - across * 0.4));
        EXPECT_FALSE(covered(centre + across * 0.6));
        EXPECT_FALSE(covered(centre - across * 0.6));
        EXPECT_TRUE(covered(centre + along * 0.85));
        EXPECT_TRUE(covered(centre - along * 0.85));
        EXPECT_FALSE(covered(centre + along * 1.2));
        EXPECT_FALSE(covered(centre - along * 1.2));
    }
}

TEST_F(LapPlaneDrawTest, TableRectangleRunsAlongIndexZero)
{
    glDisable(GL_BLEND);
    LapPlaneTier table;
    table.side = 1;
    table.mastAngleDeg = 0;
    table.depth = 0.5;
    // A flat plane has no slope to give it a direction, so the test fixes one: the length of 2
    // runs along y, the line of tooth 0, and the width of 1 along x.
    drawLapPlane(table, 0, kOpaqueWhite);
    EXPECT_TRUE(covered({0, 0.9, 0}));
    EXPECT_TRUE(covered({0.4, -0.9, 0}));
    EXPECT_FALSE(covered({0.6, 0, 0}));
    EXPECT_FALSE(covered({0, 1.1, 0}));
}

TEST_F(LapPlaneDrawTest, RestoresTheModelviewMatrixAndTheDepthMask)
{
    // Starts from an uneven matrix, so that resetting to the identity instead of restoring would
    // be noticed.
    glRotatef(33, 1, 0.5f, 0.2f);
    glTranslatef(0.1f, -0.2f, 0.3f);
    float before[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, before);
    LapPlaneTier tier;
    tier.side = 0;
    tier.mastAngleDeg = 41;
    tier.depth = 0.9;
    for (GLboolean mask : {GL_TRUE, GL_FALSE}) {
        SCOPED_TRACE(int(mask));
        glDepthMask(mask);
        drawSymmetricLapPlanes(tier, 96, 0, 1.0f, kOpaqueWhite);
        drawSymmetricLapPlanes(tier, 96, 2, 1.0f, kOpaqueWhite);
        drawListedLapPlane(tier, 5, 1.0f);
        // Preset to the opposite value, so the check can pass only if the query really wrote the
        // mask.
        GLboolean after = !mask;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &after);
        EXPECT_EQ(after, mask);
        float now[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, now);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(now[i], before[i]) << i;
    }
    glDepthMask(GL_TRUE);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

TEST_F(LapPlaneDrawTest, MirroredPairIsDrawnFaintAndFainter)
{
    // Crown 45 at depth 0.6: start 0 with mirror 24 puts the planes at teeth −24 and 24,
    // the facets toward −x and +x.
    LapPlaneTier tier;
    tier.side = 1;
    tier.mastAngleDeg = 45;
    tier.depth = 0.6;
    // Tooth -24 is the same as 72, at 270 degrees, and is drawn first at a third of full alpha;
    // tooth 24 follows at a twelfth. Over black, red equals alpha times 255: 85 and about 21.
    drawSymmetricLapPlanes(tier, 0, 24, 1.0f, kOpaqueWhite);
    Vec3d plus, minus;
    anglesToNormal(45, 90, plus);
    anglesToNormal(45, 270, minus);
    // 0.61 is the depth plus 0.01, the centre of the rectangle. Seen from above, the centres lie
    // at x = ±0.43 and the two rectangles overlap only for x between -0.28 and 0.28, so each
    // sample sees one plane alone.
    const Rgba8 first = at(minus.x * 0.61, minus.y * 0.61);
    const Rgba8 second = at(plus.x * 0.61, plus.y * 0.61);
    EXPECT_NEAR(first.r, 255.0 / 3, 2);
    EXPECT_NEAR(second.r, 255.0 / 12, 2);
    EXPECT_EQ(at(0, -0.9).r, 0); // no plane at tooth 0 itself (toward −y)

    // The fade scales the alpha; a fade above 1 counts as 1.
    glClear(GL_COLOR_BUFFER_BIT);
    drawSymmetricLapPlanes(tier, 0, 0, 0.5f, kOpaqueWhite);
    // sin 45 = 0.707 puts the centre at y = -0.43. Half of a third of 255 is 42.5.
    EXPECT_NEAR(at(0, -0.61 * 0.707).r, 255.0 / 6, 2);
    glClear(GL_COLOR_BUFFER_BIT);
    drawSymmetricLapPlanes(tier, 0, 0, 7.0f, kOpaqueWhite);
    EXPECT_NEAR(at(0, -0.61 * 0.707).r, 255.0 / 3, 2);
}

TEST_F(LapPlaneDrawTest, ListedTierDrawsWhiteAtItsFirstPosition)
{
    LapPlaneTier tier;
    tier.side = 0;
    tier.mastAngleDeg = 45;
    tier.depth = 0.6;
    // The tier keeps its default gear, under which tooth 48 has to land at 180 degrees. No colour
    // is passed, so the white comes from the function itself.
    drawListedLapPlane(tier, 48, 1.0f);
    Vec3d n;
    anglesToNormal(135, 180, n);
    EXPECT_NEAR(at(n.x * 0.61, n.y * 0.61).r, 255.0 / 3, 2);
}

TEST_F(LapPlaneDrawTest, NoGearDrawsNothing)
{
    LapPlaneTier tier;
    // With no teeth, a tooth has no angle, as 360 would be divided by 0; the draw must leave the
    // picture black.
    tier.gear = 0;
    tier.depth = 0.5;
    drawSymmetricLapPlanes(tier, 1, 1, 1.0f, kOpaqueWhite);
    // ASSERT stops at the first lit pixel, where EXPECT could report thousands of failures.
    for (const Rgba8& p : gl->readPixels())
        ASSERT_EQ(p.r, 0);
}

} // namespace
