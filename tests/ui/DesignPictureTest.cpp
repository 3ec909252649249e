// Pictures of designs drawn the way the design view draws them (lit solid in the theme's solid
// colour, the preview in the accent, black outlines, the lap plane), saved as PNG for a person to
// look at: <build>/pictures/*.png.
#include <GL/gl.h>

#include <cmath>
#include <memory>
#include <string>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "core/draw/LapPlaneDraw.h"
#include "core/geometry/TierCuts.h"
#include "core/model/Design.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/TestPaths.h"
#include "ui/ThemePalette.h"

namespace {

using testing_support::Rgba8;

void colour(const RgbaColor& c, float alpha = -1) { glColor4f(c.r, c.g, c.b, alpha < 0 ? c.a : alpha); }

RgbaColor lerp(const RgbaColor& a, const RgbaColor& b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Adds a tier of planes at the given teeth of the 96 gear, tier angle and depth; previews it and,
// when commit is set, commits it.
void cutTier(Design& design, double tierAngle, std::initializer_list<int> teeth, double depth, bool commit)
{
    queueTierCuts(design, tierAngle, indexAnglesOfTeeth(std::vector<double>(teeth.begin(), teeth.end()), 96), depth,
                  true);
    design.previewCuts(false, true);
    if (commit) {
        design.commitPreviewFacets(false, true);
        design.pendingCuts.clear();
        design.previewCuts(false, true);
    }
}

class DesignPictureTest : public testing_support::GlTest {
protected:
    int contextWidth() const override { return 400; }
    int contextHeight() const override { return 400; }

    // The design view's scene: orthographic, half height zoom, the stone turned by rotationX
    // about X and rotationZ about Z; light 0 with colour-material for the solid passes.
    void drawScene(Design& design, float rotationX, float rotationZ, bool lapPlane)
    {
        Design& scratch = *design.scratch;
        const RgbaColor background = themePalette[THEME_PANEL];
        glClearColor(background.r, background.g, background.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        const float zoom = 1.4f;
        glOrtho(-zoom, zoom, -zoom, zoom, -20, 20);
        glMatrixMode(GL_MODELVIEW);
        auto placeStone = [&](float towardViewer) {
            glLoadIdentity();
            glTranslatef(0, 0, -7.5f + towardViewer);
            glRotatef(rotationX, 1, 0, 0);
            glRotatef(rotationZ, 0, 0, 1);
        };
        glEnable(GL_DEPTH_TEST);
        glDisable(GL_TEXTURE_2D);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glEnable(GL_COLOR_MATERIAL);
        const float emission[4] = {0.05f, 0.05f, 0.05f, 1};
        glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission);

        placeStone(0);
        colour(themePalette[THEME_SOLID_MESH]);
        scratch.drawMesh();
        colour(lerp(themePalette[THEME_SOLID_MESH], themePalette[THEME_ACCENT], 0.35f));
        scratch.drawPreviewFacets();
        colour(themePalette[THEME_ACCENT]);
        scratch.drawMarkedPreviewFacets();
        glDisable(GL_LIGHTING);

        placeStone(0.015f);
        colour(themePalette[THEME_WIREFRAME]);
        scratch.drawOutlines();
        scratch.drawPreviewOutlines();

        if (lapPlane) {
            placeStone(0);
            LapPlaneTier tier;
            tier.side = 1;
            tier.gear = 96;
            tier.mastAngleDeg = 45;
            tier.depth = 1.0606602;
            const float lap[4] = {themePalette[THEME_LAP_PLANE].r, themePalette[THEME_LAP_PLANE].g,
                                  themePalette[THEME_LAP_PLANE].b, themePalette[THEME_LAP_PLANE].a};
            drawSymmetricLapPlanes(tier, 0, 0, 1.0f, lap);
        }
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_COLOR_MATERIAL);
        glDisable(GL_LIGHT0);
    }

    std::string picturePath(const std::string& name) const
    {
        const std::string folder = testing_support::binaryDir() + "/pictures";
        mkdir(folder.c_str(), 0755);
        return folder + "/" + name;
    }

    // Pixels near a colour (within 3 of 255 per channel).
    int countNear(const RgbaColor& c) const
    {
        int n = 0;
        for (const Rgba8& p : gl->readPixels())
            n += std::abs(p.r - c.r * 255) < 3.5 && std::abs(p.g - c.g * 255) < 3.5 && std::abs(p.b - c.b * 255) < 3.5;
        return n;
    }
    // Lit pixels of the accent's hue: red and green alike and well above blue.
    int countAccentLike() const
    {
        int n = 0;
        for (const Rgba8& p : gl->readPixels())
            n += std::abs(p.r - p.g) < 12 && p.r > p.b + 25;
        return n;
    }
    int countGreyLit() const
    {
        int n = 0;
        for (const Rgba8& p : gl->readPixels())
            n += std::abs(p.r - p.g) < 3 && std::abs(p.g - p.b) < 3 && p.r > 60;
        return n;
    }
};

TEST_F(DesignPictureTest, Octahedron)
{
    applyTheme(false, THEME_DEFAULT_HUE);
    Design design;
    design.resetToCube(1.0);
    cutTier(design, 54.735610, {12, 36, 60, 84}, 1 / std::sqrt(3.0), true);
    cutTier(design, 125.264390, {12, 36, 60, 84}, 1 / std::sqrt(3.0), true);
    ASSERT_EQ(design.mesh.size(), 8u);
    drawScene(design, -70, 25, false);
    EXPECT_TRUE(gl->savePng(picturePath("octahedron.png")));
    EXPECT_GT(countGreyLit(), 5000);                          // lit facets
    EXPECT_GT(countNear(themePalette[THEME_WIREFRAME]), 300); // outlines
    EXPECT_EQ(countAccentLike(), 0);                          // nothing previewed
}

TEST_F(DesignPictureTest, CubeWithPreviewedCrownTier)
{
    applyTheme(false, THEME_DEFAULT_HUE);
    Design design;
    design.resetToCube(1.0);
    cutTier(design, 45.0, {0, 24, 48, 72}, 1.0606602, false);
    ASSERT_EQ(design.scratch->newFacets.size(), 4u);
    drawScene(design, -60, 20, true);
    EXPECT_TRUE(gl->savePng(picturePath("cube-crown-preview.png")));
    EXPECT_GT(countGreyLit(), 5000);
    EXPECT_GT(countNear(themePalette[THEME_WIREFRAME]), 300);
    EXPECT_GT(countAccentLike(), 2000); // the previewed tier in the accent
}

} // namespace
