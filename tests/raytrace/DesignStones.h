#pragma once
// Stones made by the faceting engine itself, turned into view by Design::rotatedTriangles.
#include "core/model/AngleConvention.h"
#include "core/model/Design.h"
#include "core/raytrace/RenderJob.h"

#include <cmath>
#include <vector>

namespace design_stones {

struct ViewedStone {
    std::vector<MeshTriangle> triangles;
    float squaredRadius = 0;
    int facets = 0;
};

inline ViewedStone view(Design& design, float a, float b)
{
    ViewedStone stone;
    design.rotatedTriangles(a, b, stone.triangles);
    stone.squaredRadius = design.maxSquaredRadius;
    for (const Tier& tier : design.tiers)
        stone.facets += static_cast<int>(tier.facets.size());
    return stone;
}

// The cube of a new design, face up.
inline ViewedStone faceUpCube()
{
    Design design;
    design.resetToCube(1.0);
    return view(design, 0, 0);
}

// The same once per process (thread-safe), for tests that make many jobs.
inline const ViewedStone& sharedFaceUpCube()
{
    static const ViewedStone cube = faceUpCube();
    return cube;
}

// The cube of a new design with its top facet frosted.
inline ViewedStone faceUpCubeWithFrostedTable(float frosting)
{
    Design design;
    design.resetToCube(1.0);
    {
        MutexGuard guard(design.lock);
        for (Tier& tier : design.tiers)
            if (tier.angle == 0)
                tier.facets[0].frosting = frosting;
        design.buildMesh();
    }
    return view(design, 0, 0);
}

// A standard round brilliant on a gear of 96: 8 pavilion mains at 41 deg and 16 pavilion halves
// at 42 deg, 16 girdle facets, 8 crown mains at 34 deg, 16 upper halves at 40 deg, 8 stars at
// 22 deg and a table of about 55 % of the width; each tier's planes touch the girdle (or, for
// stars and table, the crown) where a cutter would put them.
inline void makeRoundBrilliant(Design& design)
{
    design.resetToCube(1.0);
    const double pi = 3.14159265358979323846;
    const double girdleHalf = 0.02;
    auto addTier = [&](double angle, double depth, double firstIndex, int count) {
        Tier tier;
        tier.angle = angle;
        tier.depth = depth;
        for (int k = 0; k < count; ++k) {
            Facet facet;
            facet.indexAngle = firstIndex + 360.0 * k / count;
            anglesToNormal(angle, facet.indexAngle, facet.normal);
            tier.facets.push_back(facet);
        }
        design.tiers.push_back(tier);
    };
    auto touchingGirdle = [&](double angleDeg, double z) {
        const double a = angleDeg * pi / 180;
        return std::sin(a) + z * std::cos(a);
    };
    MutexGuard guard(design.lock);
    design.tiers.clear();
    addTier(139, touchingGirdle(139, -girdleHalf), 0, 8);
    addTier(138, touchingGirdle(138, -girdleHalf) - 0.004, 11.25, 16);
    addTier(90, 1.0, 0, 16);
    addTier(34, touchingGirdle(34, girdleHalf), 0, 8);
    addTier(40, touchingGirdle(40, girdleHalf) - 0.004, 11.25, 16);
    const double tableZ = girdleHalf + 0.45 * std::tan(34 * pi / 180);
    const double starAngle = 22 * pi / 180;
    addTier(22, 0.62 * std::sin(starAngle) + (tableZ - 0.02) * std::cos(starAngle), 22.5, 8);
    addTier(0, tableZ, 0, 1);
    design.rebuildFromCuts(true);
}

// A job with the values the tracer's checks use: index 1.54, no dispersion, clarity 1,
// density 1, white stone, black background, window and head shadow off, 8 bounces.
inline RenderJob plainJob(const std::vector<MeshTriangle>& triangles, float squaredRadius, int n)
{
    RenderJob job;
    job.refractiveIndex = 1.54f;
    job.dispersion = 0;
    job.clarity = 1;
    job.colorDensity = 1;
    job.bounceLimit = 8;
    for (int c = 0; c < 3; ++c) {
        job.stoneColor[c] = 1;
        job.backgroundColor[c] = 0;
        job.windowColor[c] = 0;
        job.headShadowColor[c] = 0;
    }
    job.eye = Vec3f{0, 0, 65};
    job.headShadowCosine = 0;
    job.size = n;
    job.squaredRadius = squaredRadius;
    job.triangles = triangles;
    return job;
}

inline RenderJob plainJob(const ViewedStone& stone, int n)
{
    return plainJob(stone.triangles, stone.squaredRadius, n);
}

inline ViewedStone roundBrilliant(float a, float b)
{
    Design design;
    makeRoundBrilliant(design);
    return view(design, a, b);
}

} // namespace design_stones
