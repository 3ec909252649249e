/*
 * Converts between machine angles and unit normals, and measures how far facets sit from the teeth
 * of a gear. The two conversions reverse the index on the same side of PAVILION_SIDE_ANGLE, so
 * they must keep sharing that threshold to undo each other. The gear check only reads the current
 * design.
 */
#include "core/model/AngleConvention.h"

#include <cmath>

#include "core/model/AngleUnits.h"
#include "core/model/Design.h"
#include "core/model/GeometryPrimitives.h"

void anglesToNormal(double tierAngleDeg, double indexAngleDeg, Vec3d& normal)
{
    // Tier 45 at index 90 gives about (0.707, 0, 0.707); tier 90 at the same index gives (-1, 0,
    // 0).
    const double g = (tierAngleDeg < PAVILION_SIDE_ANGLE ? indexAngleDeg : 360.0 - indexAngleDeg) * DEG_TO_RAD;
    const double a = tierAngleDeg * DEG_TO_RAD;
    normal = {std::sin(a) * std::sin(g), -std::sin(a) * std::cos(g), std::cos(a)};
    normalizeVector(normal);
}

double normalToAngles(const Vec3d& n, double& tierAngleDeg, double& indexAngleDeg)
{
    const double r = std::sqrt(n.x * n.x + n.y * n.y);
    double index;
    if (r > 0)
        index = std::atan2(-n.x / r, -n.y / r) * RAD_TO_DEG;
    else
        index = 0; // straight up or down: no index, whatever the sign of zero
    while (index < 0)
        index += 360;

    const double l = std::sqrt(r * r + n.z * n.z);
    const double tier = (l > 0 ? std::atan2(r / l, n.z / l) : std::atan2(r, n.z)) * RAD_TO_DEG;
    if (tier < PAVILION_SIDE_ANGLE && r > 0)
        index = 360 - index;
    // On the crown side 360 - 0 gives 360, which has to wrap to stay in range.
    if (index >= 360)
        index = 0;

    tierAngleDeg = tier;
    indexAngleDeg = index;
    return index;
}

void countOffGearFacets(int32_t gearTeeth, int32_t& count, float& meanOffset)
{
    count = 0;
    float sum = 0;
    if (currentDesign) {
        for (const Tier& tier : currentDesign->tiers) {
            for (const Facet& facet : tier.facets) {
                const double t = facet.indexAngle * gearTeeth / 360.0;
                // Distance to the nearest tooth: 10 degrees is tooth 2.667 on gear 96, so 0.333
                // off, but exactly tooth 2 on gear 72.
                const double off = std::fabs(t - std::trunc(t + 0.5));
                if (off > 0.05) {
                    ++count;
                    sum += float(off);
                }
            }
        }
    }
    meanOffset = count > 0 ? sum / float(count) : 0;
}
