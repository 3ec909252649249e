/*
 * Pins down how a design and its tiers behave as values: what a new design holds, what a copy
 * takes over or leaves, when two tiers count as equal, and where a tier's depth comes from. The
 * tests build small tiers by hand, mostly without facet points, because several depth rules turn
 * on whether points exist. The last test covers the lock, with a second thread that must wait
 * until the first has unlocked as often as it locked.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "core/model/Design.h"
#include "tests/support/WaitFor.h"

namespace {

// The facets get an index angle and nothing else; a test that needs normals, points or marks fills
// them in afterwards.
Tier makeTier(double angle, double depth, std::initializer_list<double> indices)
{
    Tier tier;
    tier.angle = angle;
    tier.depth = depth;
    for (double index : indices) {
        Facet f;
        f.indexAngle = index;
        tier.facets.push_back(f);
    }
    return tier;
}

TEST(Design, NewDesignDefaults)
{
    Design d;
    EXPECT_EQ(d.gear, 96);
    EXPECT_EQ(d.base, 0);
    EXPECT_EQ(d.symmetry, 8);
    EXPECT_EQ(d.mirror, 0);
    EXPECT_FLOAT_EQ(d.renderInfo.refractiveIndex, 1.54f);
    EXPECT_FLOAT_EQ(d.renderInfo.clarity, 100);
    EXPECT_STREQ(d.renderInfo.lightingModel, "Random");
    EXPECT_EQ(d.pavilionRatio, 1);
    EXPECT_EQ(d.crownRatio, 1);
    EXPECT_EQ(d.markedPreviewBuffer.capacity, 64);
    EXPECT_EQ(d.previewBuffer.capacity, 2048);
    EXPECT_FALSE(d.meshVertices);
    EXPECT_FALSE(d.scratch);
    EXPECT_EQ(d.loaded, 0);
    EXPECT_EQ(d.isScratch, 0);
    EXPECT_EQ(d.info.title[0], 0);
    EXPECT_EQ(d.info.sizeMax, 0);
    // Comes last because getScratch makes the scratch design on demand, and the check above
    // expects none yet.
    EXPECT_TRUE(d.getScratch().isScratch);
}

TEST(Design, CopyFromCopiesOnlyTheGeometryTextsAndName)
{
    Design source;
    source.gear = 80;
    source.tiers.push_back(makeTier(41, 0.8, {0, 45}));
    source.tiers[0].facets[0].points = {{1, 2, 3}};
    source.maxSquaredRadius = 2.5f;
    source.mesh.resize(3);
    source.metrics.width = 2;
    std::strcpy(source.info.title, "Title");
    source.setName("Oval");
    source.pendingCuts.push_back(CutPlane {1, 0, 0, 1, CUT_MARK_NEW});
    source.base = 5;
    source.symmetry = 3;
    source.renderInfo.refractiveIndex = 2.4f;

    Design target;
    // The target starts with a cut and a mesh array of its own, so that a cut left alone and an
    // array freed can be told from members that were empty all along.
    target.pendingCuts.push_back(CutPlane {0, 1, 0, 2, 0});
    target.meshVertices.reset(new float[9]);
    target.copyFrom(source);

    EXPECT_EQ(target.gear, 80);
    ASSERT_EQ(target.tiers.size(), 1u);
    EXPECT_EQ(target.tiers[0].facets[0].points[0], (Vec3d {1, 2, 3}));
    EXPECT_EQ(target.maxSquaredRadius, 2.5f);
    EXPECT_EQ(target.mesh.size(), 3u);
    EXPECT_EQ(target.metrics.width, 2);
    EXPECT_STREQ(target.info.title, "Title");
    EXPECT_STREQ(target.name, "Oval");
    // Not copied: pending cuts, index settings, render values; mesh arrays freed.
    ASSERT_EQ(target.pendingCuts.size(), 1u);
    // A distance of 2 is the target's own cut; the source's has 1.
    EXPECT_EQ(target.pendingCuts[0].d, 2);
    EXPECT_EQ(target.base, 0);
    EXPECT_EQ(target.symmetry, 8);
    EXPECT_FLOAT_EQ(target.renderInfo.refractiveIndex, 1.54f);
    EXPECT_FALSE(target.meshVertices);

    // A deep copy: changing the source leaves the target alone.
    source.tiers[0].facets[0].points[0].x = 9;
    EXPECT_EQ(target.tiers[0].facets[0].points[0].x, 1);

    // The copy constructor gives a non-scratch design with the same content.
    Design& scratch = source.getScratch();
    // The copy below has one tier. That also shows the scratch began without the tier that its
    // owner already had, or there would be two.
    scratch.tiers.push_back(makeTier(90, 1, {0}));
    Design copied(scratch);
    EXPECT_EQ(copied.isScratch, 0);
    EXPECT_EQ(copied.tiers.size(), 1u);
}

TEST(Design, CopyFromItselfKeepsEverythingButTheMeshArrays)
{
    Design d;
    d.tiers.push_back(makeTier(41, 0.8, {0, 45}));
    d.mesh.resize(2);
    d.meshVertices.reset(new float[18]);
    // A copy that cleared its target before reading the source would lose the tiers and the mesh
    // here. The mesh arrays are freed all the same, so they must be rebuilt after this call too.
    d.copyFrom(d);
    EXPECT_EQ(d.tiers.size(), 1u);
    EXPECT_EQ(d.tiers[0].facets.size(), 2u);
    EXPECT_EQ(d.mesh.size(), 2u);
    EXPECT_FALSE(d.meshVertices);
}

// The tolerances differ by field. A depth may be off by 0.9e-4, an angle may not be off by 2e-4,
// and an index angle that differs by as little as 1e-9 makes the tiers different. The number of
// facets has to agree as well.
TEST(Tier, Matches)
{
    Tier a = makeTier(41, 0.8, {0, 45});
    Tier b = a;
    EXPECT_TRUE(a.matches(b));
    b.depth += 0.9e-4;
    EXPECT_TRUE(a.matches(b));
    b = a;
    b.facets[1].indexAngle += 1e-9;
    EXPECT_FALSE(a.matches(b));
    b = a;
    b.facets.pop_back();
    EXPECT_FALSE(a.matches(b));
    b = a;
    b.angle += 2e-4;
    EXPECT_FALSE(a.matches(b));
}

// The depth is the distance of a facet's plane from the origin, taken as normal times point. For
// the second facet that is (0, 0, -1) times (0, 0, -0.7), which gives 0.7. The two helpers differ
// when the first facet has no points: tierDepth goes on to the next facet, updateDepth changes
// nothing.
TEST(Tier, DepthHelpers)
{
    Tier tier = makeTier(139, 0.5, {0, 90});
    tier.facets[0].normal = {0, -1, 0};
    tier.facets[1].normal = {0, 0, -1};
    tier.facets[1].points = {{0, 0, -0.7}};
    EXPECT_DOUBLE_EQ(tierDepth(tier), 0.7); // first facet has no points: the next one
    tier.updateDepth();
    EXPECT_DOUBLE_EQ(tier.depth, 0.5); // first facet has no points: unchanged

    std::vector<Tier> tiers;
    // Now the first facet has a point, so the appended tier gets 1 times 0.25 as its depth in
    // place of the stored 0.5.
    tier.facets[0].points = {{0, -0.25, 0}};
    appendTier(tiers, tier);
    ASSERT_EQ(tiers.size(), 1u);
    EXPECT_DOUBLE_EQ(tiers[0].depth, 0.25);

    // With no points in any facet the stored depth is the answer.
    Tier noPoints = makeTier(40, 0.33, {0});
    EXPECT_DOUBLE_EQ(tierDepth(noPoints), 0.33);
}

TEST(Tier, TextLimitsAndSelfAssignment)
{
    Tier tier = makeTier(41, 0.8, {0, 45});
    // Text that is too long is cut without an error: 31 characters remain of a name and 255 of the
    // instructions.
    tier.setName(std::string(40, 'n').c_str());
    EXPECT_EQ(std::strlen(tier.name), 31u);
    tier.setInstructions(std::string(300, 'x').c_str());
    EXPECT_EQ(std::strlen(tier.instructions), 255u);
    Tier& same = tier;
    // Assigning a tier to itself must not empty the facet list before it is read.
    tier.assign(same);
    EXPECT_EQ(tier.facets.size(), 2u);
}

TEST(Design, FacetMarks)
{
    Design d;
    d.tiers.push_back(makeTier(41, 0.8, {0, 45}));
    d.tiers.push_back(makeTier(139, 0.8, {0, 45}));
    EXPECT_EQ(d.findSelectedFacet(), nullptr);
    d.tiers[1].facets[1].mark = FACET_MARK_SELECTED;
    // This mark is in an earlier tier than the selected one, so a search that stopped at the first
    // facet with any mark would return the wrong facet.
    d.tiers[0].facets[0].mark = FACET_MARK_NEW;
    EXPECT_EQ(d.findSelectedFacet(), &d.tiers[1].facets[1]);
    d.clearFacetMarks();
    EXPECT_EQ(d.findSelectedFacet(), nullptr);
    EXPECT_EQ(d.tiers[0].facets[0].mark, FACET_MARK_NONE);
    // The ids count from 1, so the second tier gets 2.
    d.renumberTiers();
    EXPECT_EQ(d.tiers[1].id, 2);
}

TEST(Mutex, ReentrantAndExclusive)
{
    Mutex m;
    m.init();
    m.lock();
    m.lock(); // the holder may take it again
    std::atomic<bool> trying {false}, taken {false};
    // Until the join below, a failed check must not leave the test: destroying a thread that was
    // not joined ends the whole program. That is why the checks in between are EXPECT and not
    // ASSERT.
    std::thread other([&] {
        trying = true;
        m.lock();
        taken = true;
        m.unlock();
    });
    // The other thread runs and is at the lock; a moment more for it to be inside.
    EXPECT_TRUE(testing_support::waitFor([&] { return trying.load(); }, "the other thread to start"));
    // A pause that is too short could miss a broken lock, but it cannot make a working one fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(taken);
    m.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(taken); // still held once
    m.unlock();
    // The join comes before the last look at the flag and before destroy, so the other thread has
    // finished with the lock by then.
    other.join();
    EXPECT_TRUE(taken);
    m.destroy();
    m.destroy(); // harmless
    EXPECT_EQ(m.initialised, 0);
}

} // namespace
