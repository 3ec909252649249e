#pragma once
// Stones made by the faceting engine itself, turned into view by Design::rotatedTriangles.
#include "core/model/AngleConvention.h"
#include "core/model/Design.h"
#include "core/raytrace/RenderJob.h"
#include "tests/support/TestStones.h"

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

// The round brilliant from its planes (tests/support/TestStones.h).
using testing_support::makeRoundBrilliant;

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
    job.eye = Vec3f {0, 0, 65};
    job.headShadowCosine = 0;
    job.size = n;
    job.squaredRadius = squaredRadius;
    job.triangles = triangles;
    return job;
}

inline RenderJob plainJob(const ViewedStone& stone, int n) { return plainJob(stone.triangles, stone.squaredRadius, n); }

inline ViewedStone roundBrilliant(float a, float b)
{
    Design design;
    makeRoundBrilliant(design);
    return view(design, a, b);
}

} // namespace design_stones
