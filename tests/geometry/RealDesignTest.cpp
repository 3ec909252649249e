#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/files/AscText.h"
#include "core/files/FileSupport.h"
#include "core/files/GemcadFiles.h"
#include "core/model/Design.h"
#include "tests/geometry/GeometryTestSupport.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestStones.h"

// Real designs written by others (copies beside the tests) and the brilliant our writer wrote,
// their tier lines cut into a stone by the engine alone.
TEST(RealDesigns, CutIntoClosedSolids)
{
    struct Case {
        const char* file;
        int facets;
    };
    const Case cases[] = {{"smallest-square.asc", 16}, {"trichecker12.asc", 48}, {"round-brilliant-73.asc", 73}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<std::uint8_t> bytes;
        const std::string path = testing_support::sourceDir() + "/tests/files/samples/" + c.file;
        ASSERT_TRUE(lapizor_files::readWholeFile(path, bytes)) << path;
        lapizor_files::AscFileData data;
        ASSERT_TRUE(lapizor_files::parseAscText(reinterpret_cast<const char*>(bytes.data()), bytes.size(), 96, data));

        Design d;
        d.gear = data.gear;
        for (const lapizor_files::AscTierLine& line : data.tiers) {
            std::vector<double> indexAngles;
            for (double tooth : line.teeth)
                indexAngles.push_back(std::fmod(tooth * 360.0 / line.gear, 360.0));
            d.tiers.push_back(geometry_test::planeTier(line.tierAngle(), indexAngles, line.depth));
        }
        d.rebuildFromCuts(true);
        d.nameAndOrderTiers();

        int facets = 0;
        for (const Tier& t : d.tiers)
            facets += int(t.facets.size());
        EXPECT_EQ(facets, c.facets);
        EXPECT_TRUE(d.isClosed());
        EXPECT_TRUE(geometry_test::metricsAreFresh(d));
        // Normalised: the largest coordinate is 1.
        double largest = 0;
        for (const Tier& t : d.tiers)
            for (const Facet& f : t.facets)
                for (const Vec3d& p : f.points)
                    largest = std::max({largest, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
        EXPECT_NEAR(largest, 1, 1e-12);

        // A second rebuild changes nothing beyond rounding (six crown planes meet in one point).
        Design once(d);
        d.rebuildFromCuts(true);
        EXPECT_TRUE(geometry_test::sameGeometry(d, once, 1e-7));
    }
}

// round-brilliant-73.asc is the cut calculator's brilliant as the .asc writer wrote it (the start
// timings of scripts/start-loop.sh open it): read back, it is the same stone to the writer's eight
// decimals.
TEST(RealDesigns, TheSampleBrilliantIsTheCalculatedOne)
{
    const std::unique_ptr<Design> calculated = testing_support::calculatedRoundBrilliant();
    Design read;
    const std::string path = testing_support::fixturePath("round-brilliant-73.asc");
    ASSERT_TRUE(readAscFile(read, path.c_str(), false)) << path;
    EXPECT_EQ(testing_support::facetCount(read), 73);
    EXPECT_TRUE(geometry_test::sameGeometry(read, *calculated, 1e-6));
}
