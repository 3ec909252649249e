#pragma once
// Small helpers of the design file tests: whole-file bytes, facet counts and field-by-field
// design comparison.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "core/model/Design.h"

namespace files_test {

inline std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

inline bool fileExists(const std::string& path) { return std::ifstream(path).good(); }

inline int facetCount(const Design& design)
{
    int n = 0;
    for (const Tier& tier : design.tiers) n += static_cast<int>(tier.facets.size());
    return n;
}

inline double largestCoordinate(const Design& design)
{
    double m = 0;
    for (const Tier& tier : design.tiers)
        for (const Facet& facet : tier.facets)
            for (const Vec3d& p : facet.points)
                m = std::fmax(m, std::fmax(std::fabs(p.x), std::fmax(std::fabs(p.y), std::fabs(p.z))));
    return m;
}

inline const Tier* findTier(const Design& design, const char* name)
{
    for (const Tier& tier : design.tiers)
        if (std::strcmp(tier.name, name) == 0) return &tier;
    return nullptr;
}

inline bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Tiers, facets, points, texts, index settings and render values equal field by field,
// doubles bit for bit.
inline void expectSameDesign(const Design& a, const Design& b)
{
    EXPECT_EQ(a.gear, b.gear);
    EXPECT_EQ(a.base, b.base);
    EXPECT_EQ(a.symmetry, b.symmetry);
    EXPECT_EQ(a.mirror, b.mirror);
    ASSERT_EQ(a.tiers.size(), b.tiers.size());
    for (std::size_t t = 0; t < a.tiers.size(); ++t) {
        SCOPED_TRACE("tier " + std::to_string(t));
        const Tier& x = a.tiers[t];
        const Tier& y = b.tiers[t];
        EXPECT_EQ(x.id, y.id);
        EXPECT_EQ(x.visible, y.visible);
        EXPECT_EQ(x.guide, y.guide);
        EXPECT_TRUE(sameBits(x.angle, y.angle)) << x.angle << " " << y.angle;
        EXPECT_TRUE(sameBits(x.depth, y.depth)) << x.depth << " " << y.depth;
        EXPECT_STREQ(x.name, y.name);
        EXPECT_STREQ(x.instructions, y.instructions);
        ASSERT_EQ(x.facets.size(), y.facets.size());
        for (std::size_t f = 0; f < x.facets.size(); ++f) {
            const Facet& p = x.facets[f];
            const Facet& q = y.facets[f];
            EXPECT_TRUE(sameBits(p.normal.x, q.normal.x) && sameBits(p.normal.y, q.normal.y) &&
                        sameBits(p.normal.z, q.normal.z));
            EXPECT_TRUE(sameBits(p.indexAngle, q.indexAngle)) << p.indexAngle << " " << q.indexAngle;
            EXPECT_EQ(p.frosting, q.frosting);
            ASSERT_EQ(p.points.size(), q.points.size());
            for (std::size_t i = 0; i < p.points.size(); ++i)
                EXPECT_TRUE(sameBits(p.points[i].x, q.points[i].x) && sameBits(p.points[i].y, q.points[i].y) &&
                            sameBits(p.points[i].z, q.points[i].z));
        }
    }
    EXPECT_EQ(std::memcmp(&a.info, &b.info, sizeof a.info), 0);
    EXPECT_EQ(a.renderInfo.refractiveIndex, b.renderInfo.refractiveIndex);
    EXPECT_EQ(a.renderInfo.dispersion, b.renderInfo.dispersion);
    EXPECT_EQ(a.renderInfo.clarity, b.renderInfo.clarity);
    EXPECT_EQ(a.renderInfo.density, b.renderInfo.density);
    EXPECT_STREQ(a.renderInfo.lightingModel, b.renderInfo.lightingModel);
    EXPECT_STREQ(a.renderInfo.material, b.renderInfo.material);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(a.renderInfo.color[i], b.renderInfo.color[i]);
}

// A copy of everything a reader may change: what Design's copy takes, plus the index
// settings, the render values and the loaded flag.
inline std::unique_ptr<Design> snapshot(const Design& design)
{
    auto copy = std::make_unique<Design>(design);
    copy->base = design.base;
    copy->symmetry = design.symmetry;
    copy->mirror = design.mirror;
    copy->renderInfo = design.renderInfo;
    copy->loaded = design.loaded;
    return copy;
}

} // namespace files_test
