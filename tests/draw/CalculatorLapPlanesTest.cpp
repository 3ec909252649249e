// The calculators' lap planes through the installed drawing seam, compared with the lap-plane
// drawing called directly with what each calculator should pass.
#include <GL/gl.h>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "core/draw/LapPlaneDraw.h"
#include "core/geometry/CutCalculator.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/SeamScope.h"

namespace {

using testing_support::Rgba8;

// Stands in for the index wheel: a test sets start and mirrorTeeth, and the calculator reads them
// through the seam at its next draw.
class FakeWheel : public IndexWheelSeam {
public:
    int startIndex() const override { return start; }
    int symmetry() const override { return 8; }
    int mirror() const override { return mirrorTeeth; }
    std::vector<int> indexList() const override { return {}; }
    int start = 0;
    int mirrorTeeth = 0;
};

// The theme's lap-plane colour as the design view would pass it.
const float accentColour[4] = {1.0f, 0.5f, 0.25f, 0.9f};

class CalculatorLapPlanesTest : public testing_support::GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        // A skip raised in the base SetUp returns only from the base, so without this check the GL
        // calls below would run in a skipped test.
        if (IsSkipped())
            return;
        gl->setUpCentredOrtho(1.5);
        glRotatef(-60, 1, 0, 0);
        createCutCalculators();
        design_ = std::make_unique<Design>();
        // Matches the gear of 80 in the expected tiers, so one tooth is 360 / 80 = 4.5 degrees on
        // both sides of each comparison.
        design_->gear = 80;
        currentDesign = design_.get();
        seams_.install<LapPlaneDrawingSeam>(&drawing_);
    }
    void TearDown() override
    {
        // TearDown also runs after a skip, when none of this was set up. Otherwise the seams go
        // back first, and the global design pointer is cleared before the fixture frees the design
        // it points to.
        if (!IsSkipped()) {
            seams_.restore();
            destroyCutCalculators();
            currentDesign = nullptr;
        }
        GlTest::TearDown();
    }
    std::vector<Rgba8> picture(const std::function<void()>& draw)
    {
        // Each picture starts from a cleared buffer; leftovers of the previous draw would
        // otherwise show through or blend into the next one.
        glClear(GL_COLOR_BUFFER_BIT);
        draw();
        return gl->readPixels();
    }
    // Compares red, green and blue exactly, without a tolerance, since both pictures come from the
    // same context and matrices. Alpha is ignored.
    static bool same(const std::vector<Rgba8>& a, const std::vector<Rgba8>& b)
    {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b)
                return false;
        return true;
    }
    // Counts pixels with some red. The accent colour and the listed tier's white both contain red,
    // so this tells a drawn plane from an empty picture.
    static int lit(const std::vector<Rgba8>& pixels)
    {
        int n = 0;
        for (const Rgba8& p : pixels)
            n += p.r > 0;
        return n;
    }
    std::unique_ptr<Design> design_;
    FakeWheel wheel_;
    GlLapPlaneDrawing drawing_;
    // Declared after wheel_ and drawing_, so it is destroyed before the objects whose addresses it
    // was given.
    testing_support::SeamScope seams_;
};

TEST_F(CalculatorLapPlanesTest, SymmetricTierDrawsAtTheWheelsStartAndMirror)
{
    BasicCutCalculator& basic = *basicCutCalculator;
    basic.side = CUT_SIDE_CROWN;
    basic.angle = 40;
    basic.depth = 0.8;
    seams_.install<IndexWheelSeam>(&wheel_);
    const float colour[4] = {1.0f, 0.5f, 0.25f, 0.9f};
    LapPlaneTier tier;
    tier.side = CUT_SIDE_CROWN;
    tier.gear = 80;
    tier.mastAngleDeg = 40;
    tier.depth = 0.8;
    struct Case {
        int start, mirror;
        double fade;
    } cases[] = {{0, 0, 1.0}, {10, 0, 0.5}, {20, 3, 1.0}, {0, 5, 2.0}};
    // The cases cover an unmirrored tier, a half fade, a mirrored pair away from tooth 0, and a
    // fade of 2, which both routes must treat alike.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " " << c.mirror << " " << c.fade);
        wheel_.start = c.start;
        wheel_.mirrorTeeth = c.mirror;
        const auto viaSeam = picture([&] { basic.draw(c.fade, accentColour); });
        const auto direct = picture([&] { drawSymmetricLapPlanes(tier, c.start, c.mirror, float(c.fade), colour); });
        // Two blank pictures would compare equal, so the comparison counts only if enough pixels
        // were lit.
        EXPECT_GT(lit(viaSeam), 1000);
        EXPECT_TRUE(same(viaSeam, direct));
    }
}

// No wheel is installed here, so start and mirror must come from the calculator's own fields:
// rotation 90 at 4.5 degrees per tooth gives start 20, and mirror stays 2.
TEST_F(CalculatorLapPlanesTest, WithoutTheWheelTheCalculatorsOwnStartIsUsed)
{
    BasicCutCalculator& basic = *basicCutCalculator;
    basic.side = CUT_SIDE_PAVILION;
    basic.angle = 42;
    basic.depth = 0.7;
    basic.rotation = 90; // tooth 20 of 80
    basic.mirror = 2;
    const float colour[4] = {1.0f, 0.5f, 0.25f, 0.9f};
    LapPlaneTier tier;
    tier.side = CUT_SIDE_PAVILION;
    tier.gear = 80;
    tier.mastAngleDeg = 42;
    tier.depth = 0.7;
    const auto viaSeam = picture([&] { basic.draw(1.0, accentColour); });
    const auto direct = picture([&] { drawSymmetricLapPlanes(tier, 20, 2, 1.0f, colour); });
    EXPECT_GT(lit(viaSeam), 1000);
    EXPECT_TRUE(same(viaSeam, direct));
}

TEST_F(CalculatorLapPlanesTest, ListedTierDrawsAtItsFirstPosition)
{
    ArbitraryOutlineCutCalculator& listed = *arbitraryCutCalculator;
    listed.side = CUT_SIDE_CROWN;
    listed.angle = 30;
    listed.depth = 0.9;
    listed.indexList = {12, 40};
    LapPlaneTier tier;
    tier.side = CUT_SIDE_CROWN;
    tier.gear = 80;
    tier.mastAngleDeg = 30;
    tier.depth = 0.9;
    const auto viaSeam = picture([&] { listed.draw(1.0, accentColour); });
    // Only tooth 12, the first of the two listed, is expected. The direct call takes no colour, so
    // equal pictures also show that the accent colour has no effect on a listed tier.
    const auto direct = picture([&] { drawListedLapPlane(tier, 12, 1.0f); });
    EXPECT_GT(lit(viaSeam), 1000);
    EXPECT_TRUE(same(viaSeam, direct));

    listed.indexList.clear();
    EXPECT_EQ(lit(picture([&] { listed.draw(1.0, accentColour); })), 0);
}

TEST_F(CalculatorLapPlanesTest, NothingWithoutTheDrawingSeam)
{
    // Replaces the drawing that SetUp installed; the calculator must then return without drawing.
    seams_.install<LapPlaneDrawingSeam>(nullptr);
    EXPECT_EQ(lit(picture([&] { basicCutCalculator->draw(1.0, accentColour); })), 0);
}

} // namespace
