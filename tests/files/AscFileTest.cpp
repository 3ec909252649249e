// GemCad text files on real designs: reading, writing and round trips.
#include "core/files/GemcadFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/model/AngleConvention.h"
#include "core/model/Design.h"
#include "tests/files/DesignFileTestSupport.h"
#include "tests/support/TestPaths.h"

using namespace files_test;

namespace {

const char* const kExample = "GemCad 5.0\ng 96 0.0\na -43.0 1.2 96 n P1 24 48 72 G cut first\n";

bool readText(Design& design, const std::string& text, bool interactive = true)
{
    return readAscBuffer(design, text.data(), text.size(), interactive);
}

std::string withLineEnds(std::string text, const char* end)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += end;
        else
            out += c;
    }
    return out;
}

// A crown tier of the given teeth (on a 96 gear) at `angle`, with no points.
Tier crownTier(double angle, double depth, std::initializer_list<double> teeth, const char* name)
{
    Tier tier;
    tier.angle = angle;
    tier.depth = depth;
    tier.setName(name);
    for (double t : teeth) {
        Facet f;
        f.indexAngle = t * 360.0 / 96.0;
        anglesToNormal(angle, f.indexAngle, f.normal);
        tier.facets.push_back(f);
    }
    return tier;
}

} // namespace

TEST(AscFile, TheWorkedExample)
{
    Design design;
    ASSERT_TRUE(readText(design, kExample));
    ASSERT_EQ(design.tiers.size(), 3u);
    EXPECT_STREQ(design.tiers[0].name, "G1");
    EXPECT_DOUBLE_EQ(design.tiers[0].angle, 90.0);
    EXPECT_EQ(design.tiers[0].facets.size(), 4u);
    const Tier& p1 = design.tiers[1];
    EXPECT_STREQ(p1.name, "P1");
    EXPECT_NEAR(p1.angle, 137.0, 1e-9);
    EXPECT_STREQ(p1.instructions, "cut first ");
    ASSERT_EQ(p1.facets.size(), 4u);
    const double expected[4] = {0, 90, 180, 270};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(p1.facets[i].indexAngle, expected[i], 1e-9);
    EXPECT_NEAR(p1.depth, 0.515677, 1e-6);
    EXPECT_STREQ(design.tiers[2].name, "T");
    EXPECT_NEAR(largestCoordinate(design), 1.0, 1e-12);
    EXPECT_TRUE(design.loaded);
}

TEST(AscFile, RealDesigns)
{
    struct Case {
        const char* file;
        int facets;
        double volume;
        std::vector<const char*> names;
    };
    for (const Case& c : {Case {"smallest-square.asc", 16, 0.232, {"g1", "1", "a", "b"}},
                          Case {"trichecker12.asc", 48, 0.185, {"1", "2", "A", "B", "C"}}}) {
        SCOPED_TRACE(c.file);
        const std::string path = testing_support::sourceDir() + "/tests/files/samples/" + c.file;
        ASSERT_TRUE(fileExists(path)) << path;
        Design lf;
        ASSERT_TRUE(readAscFile(lf, path.c_str(), true));
        EXPECT_EQ(facetCount(lf), c.facets);
        EXPECT_EQ(lf.metrics.girdleFacetCount + lf.metrics.pavilionFacetCount + lf.metrics.crownFacetCount, c.facets);
        EXPECT_NEAR(lf.metrics.volumeOverW3, c.volume, 0.001);
        EXPECT_TRUE(lf.isClosed());
        for (const char* name : c.names)
            EXPECT_NE(findTier(lf, name), nullptr) << name;

        // CRLF line ends and a byte-order mark change nothing.
        const std::string text = readBytes(path);
        for (const std::string& variant : {withLineEnds(text, "\r\n"), "\xEF\xBB\xBF" + text}) {
            Design other;
            ASSERT_TRUE(readText(other, variant));
            expectSameDesign(other, lf);
        }
    }
}

TEST(AscFile, NamesCarryNotesAndSurviveLaterTiers)
{
    Design design;
    ASSERT_TRUE(readText(design, "GemCad 5.0\ng 96 0.0\na -43 1.2 96 24 48 72 n Main G one two\n"
                                 "a 41 1.0 96 24 48 72 n Crown\n"));
    const Tier* pav = findTier(design, "Main");
    ASSERT_NE(pav, nullptr);
    EXPECT_STREQ(pav->instructions, "one two ");
    EXPECT_NE(findTier(design, "Crown"), nullptr);
}

TEST(AscFile, WriterLineFormats)
{
    Design design;
    EXPECT_EQ(ascTierLine(design, crownTier(41, 0.8, {0, 12, 24, 36, 48, 60, 72, 84}, "C1")),
              "a 41.000000 0.80000000 96 n C1 12 24 36 48 60 72 84\n");
    EXPECT_EQ(ascTierLine(design, crownTier(41, 0.8, {12.5, 12.96, 12.94, 13.04}, "")),
              "a 41.000000 0.80000000 12.5 13 12.9 13\n");
    Tier bottom = crownTier(180, 0.5, {0}, "P 1");
    bottom.setInstructions("last");
    EXPECT_EQ(ascTierLine(design, bottom), "a -0.000000 0.50000000 96 n P_1 G last\n");
}

TEST(AscFile, WrittenFilesReadBack)
{
    testing_support::TempDir dir;
    Design design;
    ASSERT_TRUE(readText(design, "GemCad 5.0\ng 96 0.0\nH\nH second\n"
                                 "a -43 1.2 96 24 48 72 n Pav G cut first\na -0.0 0.3 96 n Bottom\n"
                                 "a 30 1.0 96 24 48 72 n Crown\nF\nF\nF foot\n"));
    DesignWriteSettings settings;
    ASSERT_EQ(writeAscFile(design, dir.file("a.asc").c_str(), settings), 0);
    const std::string text = readBytes(dir.file("a.asc"));
    EXPECT_EQ(text.rfind("GemCad 5.0\ng 96 0.0\ny 8 n\nI 1.54\nH\nH second \n", 0), 0u) << text;
    EXPECT_NE(text.find("\na -0.000000 "), std::string::npos) << text;

    Design back;
    ASSERT_TRUE(readAscFile(back, dir.file("a.asc").c_str(), true));
    EXPECT_STREQ(back.info.header1, "second ");
    EXPECT_STREQ(back.info.title, "");
    EXPECT_STREQ(back.info.footer3, "foot ");
    ASSERT_EQ(back.tiers.size(), design.tiers.size());
    for (const Tier& tier : design.tiers) {
        SCOPED_TRACE(tier.name);
        const Tier* same = findTier(back, tier.name);
        ASSERT_NE(same, nullptr);
        EXPECT_NEAR(same->angle, tier.angle, 1e-5);
        EXPECT_STREQ(same->instructions, tier.instructions);
        ASSERT_EQ(same->facets.size(), tier.facets.size());
        for (std::size_t i = 0; i < tier.facets.size(); ++i)
            EXPECT_NEAR(same->facets[i].indexAngle, tier.facets[i].indexAngle, 1e-6);
    }
    const Tier* bottom = findTier(back, "Bottom");
    ASSERT_NE(bottom, nullptr);
    EXPECT_DOUBLE_EQ(bottom->angle, 180.0) << "a flat bottom stays a flat bottom";
}

TEST(AscFile, NothingToWriteMakesNoFile)
{
    testing_support::TempDir dir;
    Design design;
    ASSERT_TRUE(readText(design, kExample));
    for (Tier& tier : design.tiers)
        tier.visible = 0;
    EXPECT_EQ(writeAscFile(design, dir.file("none.asc").c_str(), DesignWriteSettings()), 16);
    EXPECT_FALSE(fileExists(dir.file("none.asc")));
}

TEST(AscFile, ABadFileLeavesTheDesignAsItWas)
{
    Design design;
    ASSERT_TRUE(readText(design, kExample));
    expectRefusedLeavingTheDesign(
        design,
        {"GemCad 4.1\na 41 1 96\n", "GemCad 5.0\ng 0 0.0\na 41 1 96\n", "GemCad 5.0\ng 96\na 41 nan 96\n", "missing"},
        [](Design& d, const std::string& input) {
            return input == "missing" ? readAscFile(d, "/nonexistent/x.asc", true) : readText(d, input);
        });
    EXPECT_TRUE(design.loaded);
}

TEST(AscFile, SymmetryIsClampedToTheWheel)
{
    struct Case {
        const char* line;
        int symmetry;
    };
    for (const Case& c : {Case {"y 0 n", 1}, Case {"y -5 n", 1}, Case {"y 100000 n", 48}, Case {"y 6 y", 6}}) {
        SCOPED_TRACE(c.line);
        Design design;
        ASSERT_TRUE(
            readText(design, std::string("GemCad 5.0\ng 96 0.0\n") + c.line + "\n" + "a -43 1.2 96 24 48 72\n"));
        EXPECT_EQ(design.symmetry, c.symmetry);
    }
}
