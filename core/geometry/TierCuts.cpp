/*
 * Turns the angles of a tier into planes on the design's pending list: teeth become index angles,
 * angles become normals, and normals become planes.
 */
#include "core/geometry/TierCuts.h"

#include "core/model/AngleConvention.h"

void queueCut(Design& design, const Vec3d& normal, double depth, uint8_t flags)
{
    CutPlane plane;
    // With the normal negated, a point p of the stone gives depth - n·p, which is at least 0.
    plane.a = -normal.x;
    plane.b = -normal.y;
    plane.c = -normal.z;
    plane.d = depth;
    plane.flags = flags;
    design.pendingCuts.push_back(plane);
}

void queueTierCuts(Design& design, double tierAngleDeg, const std::vector<double>& indexAnglesDeg, double depth,
                   bool markFirst)
{
    // Cleared before the loop, so an empty angle list leaves nothing pending.
    design.pendingCuts.clear();
    for (size_t i = 0; i < indexAnglesDeg.size(); ++i) {
        Vec3d n;
        anglesToNormal(tierAngleDeg, indexAnglesDeg[i], n);
        queueCut(design, n, depth, markFirst && i == 0 ? CUT_MARK_NEW : 0);
    }
}

std::vector<double> indexAnglesOfTeeth(const std::vector<double>& teeth, int gear)
{
    std::vector<double> angles;
    angles.reserve(teeth.size());
    for (double tooth : teeth)
        angles.push_back(tooth * 360.0 / gear);
    return angles;
}
