// The design's OpenGL drawing in a real context, pixels read back. The camera looks straight
// down the stone's axis (orthographic, model units −1.5..1.5 over 256 pixels, +z toward the
// viewer), so the cube of half size 1 covers the square of pixels 43..213.
#include <GL/gl.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "core/draw/DesignTextures.h"
#include "core/geometry/TierCuts.h"
#include "core/model/Design.h"
#include "tests/draw/AllocationCounter.h"
#include "tests/support/GlTestContext.h"

namespace {

using testing_support::Rgba8;

constexpr float kHalfView = 1.5f;

const float kRed[4] = {1, 0, 0, 1};
const float kGreen[4] = {0, 1, 0, 1};
const float kBlue[4] = {0, 0, 1, 1};
const float kWhite[4] = {1, 1, 1, 1};

bool isColour(const Rgba8& p, int r, int g, int b)
{
    return std::abs(p.r - r) <= 2 && std::abs(p.g - g) <= 2 && std::abs(p.b - b) <= 2;
}

bool isBlack(const Rgba8& p) { return isColour(p, 0, 0, 0); }

// The cube of half size 1 with its mesh arrays built.
std::unique_ptr<Design> makeCube()
{
    auto design = std::make_unique<Design>();
    design->resetToCube(1.0);
    return design;
}

// The 45° crown tier at teeth 0, 24, 48, 72 of the 96 gear, through the middle of the top edges.
void addCrownTier(Design& design)
{
    queueTierCuts(design, 45.0, indexAnglesOfTeeth({0, 24, 48, 72}, 96), 1.0606602, true);
}

int tierIndexByAngle(const Design& design, double angle)
{
    for (size_t i = 0; i < design.tiers.size(); ++i)
        if (std::fabs(design.tiers[i].angle - angle) < 1e-6)
            return int(i);
    return -1;
}

class DesignDrawTest : public testing_support::GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        if (IsSkipped())
            return;
        gl->setUpCentredOrtho(kHalfView);
        glDisable(GL_BLEND);
    }
    void TearDown() override
    {
        setDesignTextures(0, 0);
        GlTest::TearDown();
    }

    // The pixel showing model point (x, y) from above.
    Rgba8 at(double x, double y) const
    {
        const int px = int((x + kHalfView) / (2 * kHalfView) * gl->width());
        const int py = int((kHalfView - y) / (2 * kHalfView) * gl->height());
        return gl->pixel(px, py);
    }

    int countNotBlack() const
    {
        int n = 0;
        for (const Rgba8& p : gl->readPixels())
            n += !isBlack(p);
        return n;
    }

    static void colour(const float c[4]) { glColor4f(c[0], c[1], c[2], c[3]); }

    // The shell's client-array state: vertex and texture coordinates on, normals off.
    static void expectShellClientArrays()
    {
        EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
        EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
    }
};

TEST_F(DesignDrawTest, MeshCoversTheSquareTheProjectionPredicts)
{
    auto cube = makeCube();
    colour(kRed);
    cube->drawMesh();
    expectShellClientArrays();
    // The cube spans model −1..1, i.e. pixels 256 × (0.5 ± 1/3) = 42.67 .. 213.33.
    const auto pixels = gl->readPixels();
    int wrong = 0;
    for (int y = 0; y < gl->height(); ++y) {
        for (int x = 0; x < gl->width(); ++x) {
            const Rgba8& p = pixels[size_t(y) * gl->width() + x];
            const bool inside = x >= 44 && x <= 212 && y >= 44 && y <= 212;
            const bool outside = x <= 41 || x >= 215 || y <= 41 || y >= 215;
            if ((inside && !isColour(p, 255, 0, 0)) || (outside && !isBlack(p)))
                ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(DesignDrawTest, CopyDrawsNoMeshUntilBuilt)
{
    auto cube = makeCube();
    Design copy(*cube);
    colour(kRed);
    copy.drawMesh();
    EXPECT_EQ(countNotBlack(), 0);
    copy.buildMesh();
    copy.drawMesh();
    EXPECT_TRUE(isColour(at(0, 0), 255, 0, 0));
}

TEST_F(DesignDrawTest, OutlinesDrawTheEdgesOfVisibleTiers)
{
    auto cube = makeCube();
    colour(kWhite);
    cube->drawOutlines();
    expectShellClientArrays();
    EXPECT_TRUE(isBlack(at(0, 0)));             // inside a face: no line
    EXPECT_FALSE(isBlack(gl->pixel(42, 128)));  // the edge x = −1
    EXPECT_FALSE(isBlack(gl->pixel(128, 213))); // the edge y = −1

    glClear(GL_COLOR_BUFFER_BIT);
    for (Tier& tier : cube->tiers)
        tier.visible = 0;
    cube->drawOutlines();
    EXPECT_EQ(countNotBlack(), 0);
}

TEST_F(DesignDrawTest, TierFlatDrawsOneVisibleTierWithItsSelectedFacet)
{
    auto cube = makeCube();
    addCrownTier(*cube);
    cube->previewCuts(false, true);
    cube->commitPreviewFacets(false, true);
    Design& stone = *cube;
    const int crown = tierIndexByAngle(stone, 45.0);
    ASSERT_GE(crown, 0);
    ASSERT_EQ(stone.tiers[size_t(crown)].facets.size(), 4u);
    stone.tiers[size_t(crown)].facets[0].mark = FACET_MARK_SELECTED; // index 0: toward −y

    struct Case {
        const char* what;
        int index;
        bool hidden;
        bool drawn;
    } cases[] = {
        {"crown tier", crown, false, true},
        {"hidden crown tier", crown, true, false},
        {"index past the last tier", int(stone.tiers.size()), false, false},
        {"negative index", -1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        glClear(GL_COLOR_BUFFER_BIT);
        if (c.index >= 0 && size_t(c.index) < stone.tiers.size())
            stone.tiers[size_t(c.index)].visible = c.hidden ? 0 : 1;
        stone.drawTierFlat(c.index, kBlue, kRed);
        expectShellClientArrays();
        if (c.drawn) {
            EXPECT_TRUE(isColour(at(0, -0.75), 255, 0, 0)); // the selected facet
            EXPECT_TRUE(isColour(at(0.75, 0), 0, 0, 255));  // another facet of the tier
            EXPECT_TRUE(isBlack(at(0, 0)));                 // the table is another tier
        } else {
            EXPECT_EQ(countNotBlack(), 0);
        }
    }
}

class FrostTexture {
public:
    // A 2 × 2 texture of one colour.
    explicit FrostTexture(const uint8_t rgba[4])
    {
        uint8_t texels[16];
        for (int i = 0; i < 4; ++i)
            std::copy(rgba, rgba + 4, texels + 4 * i);
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    ~FrostTexture() { glDeleteTextures(1, &name); }
    GLuint name = 0;
};

TEST_F(DesignDrawTest, FrostedFacetShowsTheFrostTextureEvenInAHiddenTier)
{
    auto cube = makeCube();
    const uint8_t green[4] = {0, 255, 0, 255};
    const uint8_t blue[4] = {0, 0, 255, 255};
    FrostTexture frost(green);
    FrostTexture atlas(blue);
    setDesignTextures(frost.name, atlas.name);

    const int table = tierIndexByAngle(*cube, 0.0);
    ASSERT_GE(table, 0);
    cube->tiers[size_t(table)].facets[0].frosting = 0.5f;
    cube->tiers[size_t(table)].visible = 0;

    colour(kWhite);
    cube->drawFrostedFacets();
    expectShellClientArrays();
    EXPECT_TRUE(isColour(at(0, 0), 0, 255, 0));
    EXPECT_TRUE(isColour(at(0.9, -0.9), 0, 255, 0));
    EXPECT_TRUE(isBlack(at(1.2, 0)));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), atlas.name);

    // Without the frost texture the facet is drawn untextured.
    setDesignTextures(0, atlas.name);
    glClear(GL_COLOR_BUFFER_BIT);
    cube->drawFrostedFacets();
    EXPECT_TRUE(isColour(at(0, 0), 255, 255, 255));
}

TEST_F(DesignDrawTest, PreviewBuffersDrawThePreviewedTierInTheirOwnColours)
{
    auto cube = makeCube();
    addCrownTier(*cube);
    cube->previewCuts(false, true);
    Design* scratch = cube->scratch.get();
    ASSERT_NE(scratch, nullptr);
    ASSERT_EQ(scratch->newFacets.size(), 4u);

    glEnable(GL_DEPTH_TEST);
    colour(kWhite);
    scratch->drawMesh();
    colour(kBlue);
    scratch->drawPreviewFacets();
    colour(kRed);
    scratch->drawMarkedPreviewFacets();
    glDisable(GL_DEPTH_TEST);
    expectShellClientArrays();

    EXPECT_TRUE(isColour(at(0, 0), 255, 255, 255)); // the table: mesh
    EXPECT_TRUE(isColour(at(0, -0.75), 255, 0, 0)); // index 0 (toward −y): marked
    EXPECT_TRUE(isColour(at(0.75, 0), 0, 0, 255));  // index 24 (toward +x)
    EXPECT_TRUE(isColour(at(0, 0.75), 0, 0, 255));  // index 48
    EXPECT_TRUE(isColour(at(-0.75, 0), 0, 0, 255)); // index 72

    glClear(GL_COLOR_BUFFER_BIT);
    colour(kGreen);
    scratch->drawPreviewOutlines();
    expectShellClientArrays();
    EXPECT_FALSE(isBlack(at(0, -0.5))); // the edge between the table and the marked facet
    EXPECT_TRUE(isBlack(at(0, -0.75)));
}

TEST_F(DesignDrawTest, EmptyPreviewDrawsNothing)
{
    auto cube = makeCube();
    cube->pendingCuts.clear();
    cube->previewCuts(false, true);
    Design* scratch = cube->scratch.get();
    ASSERT_NE(scratch, nullptr);
    colour(kWhite);
    scratch->drawPreviewFacets();
    scratch->drawMarkedPreviewFacets();
    scratch->drawPreviewOutlines();
    EXPECT_EQ(countNotBlack(), 0);
    expectShellClientArrays();
}

// Every draw must ignore array pointers left behind by earlier draws: here each pointer names a
// poison array whose vertices lie outside the view and whose texture coordinates pick the red
// texel of the bound texture. Drawn through its own arrays, every pass comes out white.
TEST_F(DesignDrawTest, NoDrawReadsAnArrayPointerLeftByAnother)
{
    auto cube = makeCube();
    addCrownTier(*cube);
    cube->previewCuts(false, true);
    Design& scratch = *cube->scratch;
    const int table = tierIndexByAngle(scratch, 0.0);
    ASSERT_GE(table, 0);

    // Texel (0, 0), where the white patch coordinate of the atlas falls, is white; the rest red.
    GLuint texture = 0;
    const uint8_t texels[16] = {255, 255, 255, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);

    // Large enough for any draw here, so a faulty draw reads poison, not past the end.
    static std::array<float, 3 * 3 * 4096> poisonVertices;
    static std::array<float, 2 * 3 * 4096> poisonTexCoords;
    poisonVertices.fill(50.0f);
    poisonTexCoords.fill(0.75f);

    struct Pass {
        const char* what;
        std::function<void()> draw;
        double x, y; // a model point the pass covers
    } passes[] = {
        {"mesh", [&] { scratch.drawMesh(); }, 0, 0},
        {"tier flat", [&] { scratch.drawTierFlat(table, kWhite, kWhite); }, 0, 0},
        {"outlines", [&] { scratch.drawOutlines(); }, -0.5, 0},
        {"preview", [&] { scratch.drawPreviewFacets(); }, 0.75, 0},
        {"marked preview", [&] { scratch.drawMarkedPreviewFacets(); }, 0, -0.75},
        {"preview outlines", [&] { scratch.drawPreviewOutlines(); }, 0, -0.5},
    };
    for (const Pass& pass : passes) {
        SCOPED_TRACE(pass.what);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, texture);
        glClear(GL_COLOR_BUFFER_BIT);
        glVertexPointer(3, GL_FLOAT, 0, poisonVertices.data());
        glTexCoordPointer(2, GL_FLOAT, 0, poisonTexCoords.data());
        glTexCoord2f(0.75f, 0.75f);
        colour(kWhite);
        pass.draw();
        expectShellClientArrays();
        EXPECT_TRUE(isColour(at(pass.x, pass.y), 255, 255, 255));
    }
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &texture);
}

// The mesh draw after a rebuild must use the new arrays, and a flat tier drawn after it must not
// reach the freed texture coordinates of the old mesh.
TEST_F(DesignDrawTest, DrawsAfterARebuildUseTheNewArrays)
{
    auto cube = makeCube();
    colour(kRed);
    cube->drawMesh();
    cube->buildMesh(); // frees and remakes the three mesh arrays
    glClear(GL_COLOR_BUFFER_BIT);
    const int table = tierIndexByAngle(*cube, 0.0);
    cube->drawTierFlat(table, kGreen, kGreen);
    EXPECT_TRUE(isColour(at(0, 0), 0, 255, 0));
    colour(kRed);
    cube->drawMesh();
    EXPECT_TRUE(isColour(at(0.5, 0.5), 255, 0, 0));
}

TEST_F(DesignDrawTest, DrawingAllocatesNothing)
{
    auto cube = makeCube();
    addCrownTier(*cube);
    cube->previewCuts(false, true);
    Design& scratch = *cube->scratch;
    const int table = tierIndexByAngle(scratch, 0.0);
    scratch.tiers[size_t(table)].facets[0].frosting = 0.5f;
    // One pass first: the GL driver may set up its own state on first use.
    auto drawAll = [&] {
        scratch.drawMesh();
        scratch.drawOutlines();
        scratch.drawTierFlat(table, kWhite, kRed);
        scratch.drawFrostedFacets();
        scratch.drawPreviewFacets();
        scratch.drawMarkedPreviewFacets();
        scratch.drawPreviewOutlines();
    };
    drawAll();
    glFinish();
    AllocationCounter counter;
    drawAll();
    EXPECT_EQ(counter.count(), 0);
}

} // namespace
