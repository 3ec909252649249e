// The split-and-stretch preview recuts the whole stone four times; its result is pinned here as
// a digest of every number it produces, so that work on the speed of the cut engine cannot
// change a single bit of it unnoticed. When a deliberate change of the engine moves the digests,
// check the new results (closed, same facet counts, metrics within tolerance) before pinning them.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/files/AscText.h"
#include "core/files/FileSupport.h"
#include "core/geometry/Transforms.h"
#include "tests/geometry/CutTestDesigns.h"
#include "tests/geometry/GeometryTestSupport.h"
#include "tests/support/RoundStone.h"
#include "tests/support/TestPaths.h"

namespace {

// FNV-1a over the bit patterns of the values, so that −0 and 0 (and every last bit) differ.
class Digest {
public:
    void bytes(const void* data, size_t size)
    {
        const unsigned char* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) {
            hash_ ^= p[i];
            hash_ *= 1099511628211ull;
        }
    }
    template <typename T> void value(T v) { bytes(&v, sizeof v); }
    void vec(const Vec3d& v)
    {
        value(v.x);
        value(v.y);
        value(v.z);
    }
    void vec(const Vec3f& v)
    {
        value(v.x);
        value(v.y);
        value(v.z);
    }
    uint64_t hash() const { return hash_; }

private:
    uint64_t hash_ = 1469598103934665603ull;
};

uint64_t designDigest(const Design& d)
{
    Digest h;
    h.value(d.gear);
    h.value(uint64_t(d.tiers.size()));
    for (const Tier& t : d.tiers) {
        h.value(t.id);
        h.value(t.visible);
        h.value(t.guide);
        h.value(t.angle);
        h.value(t.depth);
        h.bytes(t.name, std::strlen(t.name));
        h.value(uint64_t(t.facets.size()));
        for (const Facet& f : t.facets) {
            h.vec(f.normal);
            h.value(f.indexAngle);
            h.value(f.frosting);
            h.value(f.mark);
            h.value(uint64_t(f.points.size()));
            for (const Vec3d& p : f.points)
                h.vec(p);
        }
    }
    const DesignMetrics& m = d.metrics;
    for (double v :
         {m.width,       m.lOverW,       m.tOverW,    m.uOverW,    m.pOverW,    m.cOverW,       m.hOverW,
          m.girdleOverW, m.volumeOverW3, m.minX,      m.maxX,      m.minY,      m.maxY,         m.tableMinX,
          m.tableMaxX,   m.tableMinY,    m.tableMaxY, m.crownMinZ, m.crownMaxZ, m.pavilionMinZ, m.pavilionMaxZ})
        h.value(v);
    for (int64_t v :
         {int64_t(m.girdleTierCount), int64_t(m.pavilionTierCount), int64_t(m.crownTierCount),
          int64_t(m.girdleFacetCount), int64_t(m.pavilionFacetCount), int64_t(m.crownFacetCount), int64_t(m.hasTable)})
        h.value(v);
    h.value(d.maxSquaredRadius);
    h.value(uint64_t(d.mesh.size()));
    for (const MeshTriangle& tri : d.mesh) {
        h.vec(tri.vertex0);
        h.vec(tri.vertex1);
        h.vec(tri.vertex2);
        h.vec(tri.normal);
        h.vec(tri.centroid);
        h.value(tri.planeOffset);
        h.value(tri.radiusSquared);
        h.value(tri.frosting);
        h.value(tri.octantMask);
        h.value(tri.tableFlag);
    }
    return h.hash();
}

// What a digest stands for, in numbers one can read: the preview's facet count, its length over
// width and its volume over width cubed, each exactly as the engine computed them.
struct PreviewShape {
    int facets;
    double lOverW;
    double volumeOverW3;
};

// The design's preview is closed, has the shape and the pinned digest (printed in source form
// when not).
void expectPinnedPreview(const Design& design, const PreviewShape& shape, uint64_t digest)
{
    const Design& preview = *design.scratch;
    EXPECT_TRUE(preview.isClosed());
    int facets = 0;
    for (const Tier& t : preview.tiers)
        facets += int(t.facets.size());
    EXPECT_EQ(facets, shape.facets);
    EXPECT_EQ(preview.metrics.lOverW, shape.lOverW);
    EXPECT_EQ(preview.metrics.volumeOverW3, shape.volumeOverW3);
    char text[32];
    std::snprintf(text, sizeof text, "0x%016" PRIx64 "ull", designDigest(preview));
    EXPECT_EQ(designDigest(preview), digest) << "digest " << text;
}

// A GemCad design of the test samples, its tier lines cut into a measured stone; null when it
// cannot be read.
std::unique_ptr<Design> gemCadStone(const char* file)
{
    std::vector<std::uint8_t> bytes;
    if (!lapizor_files::readWholeFile(testing_support::sourceDir() + "/tests/files/samples/" + file, bytes))
        return nullptr;
    lapizor_files::AscFileData data;
    if (!lapizor_files::parseAscText(reinterpret_cast<const char*>(bytes.data()), bytes.size(), 96, data))
        return nullptr;
    auto d = std::make_unique<Design>();
    d->gear = data.gear;
    for (const lapizor_files::AscTierLine& line : data.tiers) {
        std::vector<double> indexAngles;
        for (double tooth : line.teeth)
            indexAngles.push_back(std::fmod(tooth * 360.0 / line.gear, 360.0));
        d->tiers.push_back(geometry_test::planeTier(line.tierAngle(), indexAngles, line.depth));
    }
    testing_support::rebuildNamedAndMeasured(*d);
    return d;
}

struct Case {
    const char* design;
    double distance; // model units; positive splits across y and pulls apart along x
    PreviewShape shape;
    uint64_t digest; // of the preview as the engine computed it when pinned
};

std::unique_ptr<Design> makeDesign(const std::string& name)
{
    if (name == "round")
        return testing_support::roundStone();
    if (name == "cube")
        return cut_test::cube();
    return gemCadStone(name.c_str());
}

TEST(SplitPreviewResult, StaysAsPinnedAndClosed)
{
    // The split of a round stone by d makes it 1 + |d| long to 1 wide with all its facets; the
    // cube's six faces stay six; the designs keep their facets. The volume grows with the split.
    const Case cases[] = {
        {"round", 0.3, {201, 1.299999976754189, 0.61062269237777422}, 0x4c09c0e441276963ull},
        {"round", -0.3, {201, 1.299999976754189, 0.61062269454794638}, 0x94429ed60984fe8bull},
        {"round", 0.05, {201, 1.0499999968707561, 0.4458306737373533}, 0xfc7674cc9bbeb12eull},
        {"round", -0.8, {201, 1.7999999141693157, 0.94724169818042969}, 0xe102a90710d3b8b7ull},
        {"cube", 0.5, {6, 1.4999999552965178, 1.4999999999999998}, 0x13c2ae48d3916c45ull},
        {"cube", -0.25, {6, 1.2499999813735487, 1.2500000186264517}, 0x2204a30de049f9a9ull},
        {"smallest-square.asc", 0.4, {16, 1.3999999666213998, 0.36338032657842967}, 0x934cb392a458c23aull},
        {"smallest-square.asc", -0.15, {16, 1.1500000376999391, 0.28090547490150608}, 0x5f589e8d2ab79bcaull},
        {"trichecker12.asc", 0.3, {50, 1.299999976754189, 0.29159918317444972}, 0x718474947314fb8aull},
        {"trichecker12.asc", -0.6, {50, 1.6000000000000001, 0.42206923779051631}, 0x392234e1942f7028ull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.design) + " " + std::to_string(c.distance));
        std::unique_ptr<Design> design = makeDesign(c.design);
        ASSERT_NE(design, nullptr);
        ASSERT_NEAR(design->metrics.lOverW, 1, 1e-9) << "every design here is as long as wide";
        const double volume = design->metrics.volumeOverW3;
        previewElongate(*design, c.distance);
        expectPinnedPreview(*design, c.shape, c.digest);
        const DesignMetrics& m = design->scratch->metrics;
        EXPECT_NEAR(m.lOverW, 1 + std::fabs(c.distance), 1e-6);
        EXPECT_GT(m.volumeOverW3, volume);
        if (std::string(c.design) == "cube") {
            EXPECT_NEAR(m.volumeOverW3, m.lOverW, 1e-6) << "a box one wide and high";
        }
    }
}

// The other previews that recut the whole stone, on the round stone: rotation (cuts only) and
// stretch (facets, and snapped to the gear).
TEST(SplitPreviewResult, OtherRecutPreviewsStayAsPinned)
{
    struct Recut {
        const char* what;
        void (*run)(Design&);
        PreviewShape shape;
        uint64_t digest;
        double lOverW; // what the recut must give
    };
    // A rotation keeps the round stone round (L/W 1) with its 201 facets; a stretch by 1.25, or
    // by 0.8, gives L/W 1.25; snapped to the gear the stretched stone keeps 189 facets.
    const Recut cases[] = {
        {"rotate 2 0",
         [](Design& d) { previewRotateCrownPavilion(d, 2, 0); },
         {201, 1, 0.41328633468720349},
         0xd96d45fcfee142a2ull,
         1},
        {"rotate 1 3",
         [](Design& d) { previewRotateCrownPavilion(d, 1, 3); },
         {201, 1, 0.41328633519631441},
         0x32e5848ad7554e03ull,
         1},
        {"stretch 1.25",
         [](Design& d) { previewStretch(d, 1.25, false); },
         {201, 1.2499999813735487, 0.51660777534045987},
         0xf241439af1a2e581ull,
         1.25},
        {"stretch 0.8 snapped",
         [](Design& d) { previewStretch(d, 0.8, true); },
         {189, 1.2499999813735487, 0.51588674910509802},
         0x15cd9bd1f1105f0bull,
         1.25},
    };
    for (const Recut& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<Design> design = testing_support::roundStone();
        c.run(*design);
        expectPinnedPreview(*design, c.shape, c.digest);
        EXPECT_NEAR(design->scratch->metrics.lOverW, c.lOverW, 1e-6);
    }
}

} // namespace
