/*
 * Cuts 25 random stones, six tiers each, and checks properties of a sound solid instead of fixed
 * numbers. After each cut the stone must be closed, correctly measured, no larger than before and
 * free of facets with fewer than three points. At the end it is rebuilt twice from its own tiers
 * and must stay the same.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "core/model/AngleConvention.h"
#include "core/model/Design.h"
#include "tests/geometry/GeometryTestSupport.h"

// Properties over seeded random stones: tiers of random angle, symmetry and depth cut into the
// cube one after the other.
TEST(RandomCuts, CommittedStonesAreConsistent)
{
    std::mt19937 rng(20261215);
    std::uniform_real_distribution<double> angleDist(5, 175);
    std::uniform_real_distribution<double> depthFraction(0.55, 0.97);
    std::uniform_int_distribution<int> symmetryDist(0, 3);
    const int symmetries[] = {1, 3, 4, 8};

    for (int stone = 0; stone < 25; ++stone) {
        SCOPED_TRACE(testing::Message() << "stone " << stone);
        Design d;
        d.resetToCube(1.0);
        // Volume in absolute units: volumeOverW3 alone could rise when a cut narrows the stone.
        double volume = d.metrics.volumeOverW3 * std::pow(d.metrics.width, 3);
        for (int tier = 0; tier < 6; ++tier) {
            const double angle = std::round(angleDist(rng) * 100) / 100;
            const int n = symmetries[symmetryDist(rng)];
            const double firstTooth = std::uniform_int_distribution<int>(0, 95)(rng);
            // The ring wraps at 96: four teeth from 90 give 90, 18, 42 and 66.
            std::vector<double> teeth;
            for (int i = 0; i < n; ++i)
                teeth.push_back(std::fmod(firstTooth + i * 96.0 / n, 96));
            // A depth inside the stone along the first plane's normal.
            Vec3d normal;
            anglesToNormal(angle, teeth[0] * 3.75, normal);
            // Finds the farthest point along the normal; 0.55 to 0.97 of that distance puts the
            // first plane inside the stone and keeps the centre.
            double reach = 0;
            for (const Tier& t : d.tiers)
                for (const Facet& f : t.facets)
                    for (const Vec3d& p : f.points)
                        reach = std::max(reach, dot(normal, p));
            const double depth = reach * depthFraction(rng);
            SCOPED_TRACE(testing::Message()
                         << "tier " << tier << " angle " << angle << " x" << n << " depth " << depth);

            geometry_test::cutTier(d, angle, teeth, depth);
            ASSERT_TRUE(d.isClosed());
            ASSERT_TRUE(geometry_test::metricsAreFresh(d));
            const double newVolume = d.metrics.volumeOverW3 * std::pow(d.metrics.width, 3);
            EXPECT_LE(newVolume, volume + 1e-9);
            volume = newVolume;
            for (const Tier& t : d.tiers)
                for (const Facet& f : t.facets)
                    ASSERT_GE(f.points.size(), 3u) << t.name;
        }

        // Cutting the stone again from its tiers gives the same solid, and again the same.
        Design rebuilt(d);
        // The first rebuild may differ from the step-by-step stone by 1e-6; repeating it starts
        // from its own result and must agree to 1e-9.
        rebuilt.rebuildFromCuts(false);
        EXPECT_TRUE(geometry_test::sameGeometry(rebuilt, d, 1e-6));
        Design again(rebuilt);
        again.rebuildFromCuts(false);
        EXPECT_TRUE(geometry_test::sameGeometry(again, rebuilt, 1e-9));
        EXPECT_TRUE(rebuilt.isClosed());
    }
}
