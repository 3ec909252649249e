// The four outline views and the gear ring, each drawn alone on a page or read off a whole sheet.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/files/LpzFile.h"
#include "print/DesignSheets.h"
#include "print/OutlineViews.h"
#include "print/SheetCommon.h"
#include "tests/support/PdfTestSupport.h"

namespace {

using print_test::LonePage;
using print_test::PageDrawing;
using print_test::PdfWord;

std::vector<std::string> texts(const PageDrawing& drawing)
{
    std::vector<std::string> found;
    for (const auto& text : drawing.texts)
        found.push_back(text.text);
    return found;
}

TEST(GearRing, DividesTheGearByItsLargestDivisorUpTo16)
{
    struct Case {
        int gear;
        std::vector<std::string> labels;
    };
    const Case cases[] = {
        {96, {"<96>", "6", "12", "18", "24", "30", "36", "42", "48", "54", "60", "66", "72", "78", "84", "90"}},
        {77, {"<77>", "7", "14", "21", "28", "35", "42", "49", "56", "63", "70"}},
        {97, {"<97>"}},
        {120, {"<120>", "8", "16", "24", "32", "40", "48", "56", "64", "72", "80", "88", "96", "104", "112"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gear);
        testing_support::TempDir folder;
        LonePage page;
        Design empty;
        empty.gear = c.gear;
        drawFaceUpView(page.printer(), empty, 119, 687.875f, true);
        EXPECT_EQ(texts(page.drawing(folder)), c.labels);
    }
}

class OctahedronViews : public ::testing::Test {
protected:
    void SetUp() override
    {
        oct = print_test::designFromAsc(print_test::OCT_ASC);
        ASSERT_TRUE(oct);
        oct->computeMetrics();
    }
    std::unique_ptr<Design> oct;
    testing_support::TempDir folder;
};

TEST_F(OctahedronViews, FaceUpAndFaceDownDrawTwelveEdgesAndNameTheirTier)
{
    struct Case {
        const char* view;
        void (*draw)(DesignSheetPrinter&, const Design&, float, float, bool);
        size_t lines;
        const char* label;
    };
    const Case cases[] = {
        {"face-up", drawFaceUpView, 12, "C1"},
        {"face-down", drawFaceDownView, 12, "P1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        LonePage page;
        page.printer().scale = 54.6947f;
        c.draw(page.printer(), *oct, 119, 687.875f, true);
        const PageDrawing drawing = page.drawing(folder);
        EXPECT_EQ(drawing.lines.size(), c.lines);
        ASSERT_FALSE(drawing.texts.empty());
        EXPECT_EQ(drawing.texts[0].text, c.label); // the gear ring's labels follow the tier names
    }
}

TEST_F(OctahedronViews, TierNameSitsUnderTheMeanOfTheFirstDrawnFacet)
{
    // Face-up, the first C1 facet: (0, 0, 1), (1, −1, 0), (−1, −1, 0); its mean is (0, −2/3).
    LonePage page;
    page.printer().scale = 54.6947f;
    drawFaceUpView(page.printer(), *oct, 119, 687.875f, true);
    const PageDrawing drawing = page.drawing(folder);
    ASSERT_FALSE(drawing.texts.empty());
    const auto& label = drawing.texts[0];
    EXPECT_NEAR(label.size, 6, 1e-6);
    EXPECT_NEAR(label.x + pdfTextWidth("C1", page.printer().regular, 6) / 2, 119, 1e-3);
    EXPECT_NEAR(label.y, 687.875 - 54.6947 * 2 / 3 - 2, 1e-3);
}

TEST(OutlineViews, EdgesListedTwiceInTheSameDirectionAreDrawnOnce)
{
    // Two copies of one upward triangle: three edges. The octahedron's shared edges, walked in
    // opposite directions by neighbouring facets, are each drawn twice (twelve lines above).
    Design design;
    Tier tier;
    Facet facet;
    facet.normal = {0, 0, 1};
    facet.points = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}};
    tier.facets = {facet, facet};
    tier.facets[1].points[1].x += 5e-5; // within 1e-4: the same edge
    design.tiers.push_back(tier);
    testing_support::TempDir folder;
    LonePage page;
    page.printer().scale = 10;
    drawFaceUpView(page.printer(), design, 100, 100, false);
    EXPECT_EQ(page.drawing(folder).lines.size(), 3u);
}

TEST(OutlineViews, FaceDownNamesAGirdleTierAtTheEndOfALeaderAlongItsNormal)
{
    // One girdle facet facing +x, its middle at (1, 0): seen from below it lies left of the centre.
    Design design;
    Tier girdle;
    girdle.angle = 90;
    girdle.setName("G1");
    Facet facet;
    facet.normal = {1, 0, 0};
    facet.points = {{1, -0.5, -0.1}, {1, 0.5, -0.1}, {1, 0.5, 0.1}, {1, -0.5, 0.1}};
    girdle.facets = {facet};
    design.tiers.push_back(girdle);
    testing_support::TempDir folder;
    LonePage page;
    page.printer().scale = 50;
    drawFaceDownView(page.printer(), design, 300, 400, true);
    const PageDrawing drawing = page.drawing(folder);
    bool leader = false;
    for (const auto& l : drawing.lines)
        leader = leader || (std::fabs(l.x1 - 250) < 1e-3 && std::fabs(l.x2 - 247.5) < 1e-3 &&
                            std::fabs(l.y1 - 400) < 1e-3 && std::fabs(l.y2 - 400) < 1e-3);
    EXPECT_TRUE(leader);
    EXPECT_EQ(drawing.lines.size(), 5u); // the four edges and the leader
    ASSERT_EQ(drawing.texts.size(), 1u);
    EXPECT_NEAR(drawing.texts[0].x + pdfTextWidth("G1", page.printer().regular, 6) / 2, 300 - 50 * 1.12, 1e-3);
    EXPECT_NEAR(drawing.texts[0].y, 397, 1e-3);
}

// The Classic sheet of the octahedron: its arrows, ring labels and tier names where they belong.
class OctahedronClassicSheet : public OctahedronViews {
protected:
    void SetUp() override
    {
        OctahedronViews::SetUp();
        ASSERT_TRUE(printDesignSheetClassic(sheetPrinter, *oct, 1.76f));
        path = printedPdfPath;
        words = print_test::pdfWords(path);
        const auto pages = print_test::readPageDrawings(path);
        ASSERT_EQ(pages.size(), 1u);
        drawing = pages[0];
    }
    bool hasLine(double x1, double y1, double x2, double y2) const
    {
        for (const auto& l : drawing.lines)
            if (std::fabs(l.x1 - x1) < 0.01 && std::fabs(l.y1 - y1) < 0.01 && std::fabs(l.x2 - x2) < 0.01 &&
                std::fabs(l.y2 - y2) < 0.01)
                return true;
        return false;
    }
    // The one word with this text: its centre and its baseline at the size.
    void expectWordAt(const std::string& text, double size, double x, double y, double tolerance = 0.01)
    {
        SCOPED_TRACE(text);
        const std::vector<PdfWord> found = print_test::wordsNamed(words, text);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_NEAR((found[0].xMin + found[0].xMax) / 2, x, tolerance);
        EXPECT_NEAR(found[0].baseline(size), y, tolerance);
    }
    print_test::PrintFolders folders;
    std::string path;
    std::vector<PdfWord> words;
    PageDrawing drawing;
};

TEST_F(OctahedronClassicSheet, ScaleIsSpanOverTheCrownRadius)
{
    EXPECT_NEAR(sheetPrinter.scale, 54.6947, 1e-4); // 77.35 ÷ √2
}

TEST_F(OctahedronClassicSheet, GearRingLabelsSitOnWholeDegrees)
{
    expectWordAt("<80>", 7, 119, 604.55);
    expectWordAt("5", 7, 149.09, 610.40); // θ = 360 / 16 = 22 in whole degrees, not 22.5
    expectWordAt("20", 7, 199.325, 684.875);
}

TEST_F(OctahedronClassicSheet, DimensionsSpanTheStoneAndATablelessStoneHasNoTableArrow)
{
    // Side elevation: W from y 633.18 to 742.57 at x 360.19.
    expectWordAt("W", 8, 360.19, 684.875);
    EXPECT_TRUE(hasLine(357.19, 633.18, 363.19, 633.18));
    EXPECT_TRUE(hasLine(357.19, 742.57, 363.19, 742.57));
    // Profile: C and P share x 56.31, L runs under the stone at y 461.56.
    EXPECT_TRUE(hasLine(53.31, 524.25, 59.31, 524.25));
    EXPECT_TRUE(hasLine(53.31, 578.94, 59.31, 578.94));
    EXPECT_TRUE(hasLine(53.31, 469.56, 59.31, 469.56));
    EXPECT_TRUE(hasLine(64.31, 458.56, 64.31, 464.56));
    EXPECT_TRUE(hasLine(173.69, 458.56, 173.69, 464.56));
    expectWordAt("L", 8, 119, 458.56);
    EXPECT_TRUE(print_test::wordsNamed(words, "T").empty());
    EXPECT_TRUE(print_test::wordsNamed(words, "U").empty());
}

TEST_F(OctahedronClassicSheet, TierNamesLabelTheirViews)
{
    EXPECT_EQ(print_test::wordsNamed(words, "C1").size(), 2u); // face-up and the table
    EXPECT_EQ(print_test::wordsNamed(words, "P1").size(), 2u); // face-down and the table
}

TEST_F(OctahedronViews, FrostedFacetIsFilledGreyAndAPolishedOneIsNot)
{
    print_test::PrintFolders folders;
    for (Tier& tier : oct->tiers)
        if (tier.angle < 90)
            for (Facet& facet : tier.facets)
                facet.frosting = std::fabs(facet.indexAngle - 180) < 1e-6 ? 0.5f : 0; // tooth 40
    ASSERT_TRUE(printDesignSheetClassic(sheetPrinter, *oct, 1.76f));
    const print_test::GreyImage image = print_test::renderFirstPage(printedPdfPath, folder);
    ASSERT_EQ(image.width, 595);
    ASSERT_EQ(image.height, 792);
    EXPECT_NEAR(image.at(119, 68), 217, 2); // page point (119, 724), inside the tooth-40 facet
    EXPECT_EQ(image.at(119, 125), 255);     // page point (119, 667), the polished facet below
}

} // namespace

TEST(OutlineViews, ATierNameThatWouldOverprintOrAbutAnotherIsLeftOut)
{
    // A long octagon of seven pavilion and five crown steps of narrow height, each cut as ends,
    // sides and corners: the names fall on one another unless those that would overlap are left out.
    Design design;
    ASSERT_TRUE(
        loadDesignFile(design, testing_support::fixturePath("sheets/step-octagon-many-tiers.asc").c_str(), true));
    ASSERT_GT(design.tiers.size(), 30u) << "a design of many tiers";
    design.computeMetrics();
    const struct {
        const char* view;
        void (*draw)(DesignSheetPrinter&, const Design&, float, float, bool);
    } views[] = {{"face-up", drawFaceUpView},
                 {"face-down", drawFaceDownView},
                 {"side", drawSideElevation},
                 {"profile", drawProfileView}};
    for (const auto& v : views) {
        SCOPED_TRACE(v.view);
        testing_support::TempDir folder;
        LonePage page;
        page.printer().scale = 77.35f; // the Classic sheet's, for a stone of radius 1
        v.draw(page.printer(), design, 300, 400, true);
        const PageDrawing drawing = page.drawing(folder);
        // The tier names (6 pt) with the boxes Helvetica gives them.
        struct Box {
            std::string text;
            double x1, y1, x2, y2;
        };
        std::vector<Box> names;
        for (const auto& t : drawing.texts)
            if (std::fabs(t.size - 6) < 1e-6)
                names.push_back({t.text, t.x, t.y - 0.207 * 6,
                                 t.x + pdfTextWidth(t.text.c_str(), page.printer().regular, 6), t.y + 0.718 * 6});
        ASSERT_GE(names.size(), 2u) << "the view names its tiers";
        // Side by side, names keep a character's width apart: abutting ones read as one name.
        const double gap = pdfTextWidth("0", page.printer().regular, 6) - 1e-4;
        for (size_t i = 0; i < names.size(); ++i)
            for (size_t j = i + 1; j < names.size(); ++j) {
                const Box &a = names[i], &b = names[j];
                EXPECT_FALSE(a.x1 < b.x2 + gap && b.x1 < a.x2 + gap && a.y1 < b.y2 && b.y1 < a.y2)
                    << a.text << " at (" << a.x1 << ", " << a.y1 << ") overprints or abuts " << b.text << " at ("
                    << b.x1 << ", " << b.y1 << ")";
            }
    }
}
