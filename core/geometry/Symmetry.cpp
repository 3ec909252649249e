// Mirror and rotational symmetry at the resolution of the index gear.
#include "core/geometry/Symmetry.h"

#include <cmath>

#include "core/model/AngleUnits.h"

namespace {

// The tolerance is strict and applies to each axis on its own, so partners lie inside a cube
// around the point, not a sphere.
constexpr double MATCH_DISTANCE = 0.01;

bool hasPointNear(const Facet& facet, const Vec3d& p)
{
    for (const Vec3d& q : facet.points)
        if (std::fabs(q.x - p.x) < MATCH_DISTANCE && std::fabs(q.y - p.y) < MATCH_DISTANCE &&
            std::fabs(q.z - p.z) < MATCH_DISTANCE)
            return true;
    return false;
}

// Every facet (only its points) turned about the z axis by theta radians.
std::vector<Facet> rotatedFacets(const std::vector<const Facet*>& facets, double theta)
{
    const double c = std::cos(theta), s = std::sin(theta);
    std::vector<Facet> out;
    out.reserve(facets.size());
    for (const Facet* f : facets) {
        Facet r;
        r.points.reserve(f->points.size());
        for (const Vec3d& p : f->points)
            r.points.push_back({p.x * c - p.y * s, p.y * c + p.x * s, p.z});
        out.push_back(std::move(r));
    }
    return out;
}

// Each facet needs a partner in the list, though two may share one. With no facets the answer is
// true, so a design without girdle facets gets a girdleSymmetryCount equal to its gear.
bool allMatched(const std::vector<Facet>& in, const std::vector<const Facet*>& facets)
{
    for (const Facet* f : facets)
        if (!containsMatchingFacet(in, *f))
            return false;
    return true;
}

bool isSymmetryGirdle(double angle) { return angle > 89.95 && angle < 90.05; }

} // namespace

// Point order is not compared. The mirror test relies on this, since negating x reverses a
// polygon's winding.
bool containsMatchingFacet(const std::vector<Facet>& list, const Facet& facet)
{
    for (const Facet& candidate : list) {
        if (candidate.points.size() != facet.points.size())
            continue;
        bool all = true;
        for (const Vec3d& p : candidate.points)
            if (!hasPointNear(facet, p)) {
                all = false;
                break;
            }
        if (all)
            return true;
    }
    return false;
}

void Design::countSymmetry()
{
    // Hidden tiers take part; only points rotate, normals are ignored.
    std::vector<const Facet*> all, girdle;
    // The lists hold pointers into the tiers, so tiers and facets must stay in place until the
    // counting ends.
    for (const Tier& tier : tiers)
        for (const Facet& facet : tier.facets) {
            all.push_back(&facet);
            if (isSymmetryGirdle(tier.angle))
                girdle.push_back(&facet);
        }

    const int n = gear;
    mirrorSymmetryCount = 0;
    // Half the gear is enough, because a mirror plane turned by 180 degrees is the same plane.
    // Gear 96 tries turns of 0 to 176.25 degrees in steps of 3.75.
    for (int i = 0; i < n / 2; ++i) {
        const std::vector<Facet> r = rotatedFacets(all, 2 * PI * i / n);
        bool symmetric = true;
        for (const Facet& f : r) {
            Facet image = f;
            for (Vec3d& p : image.points)
                p.x = -p.x;
            if (!containsMatchingFacet(r, image)) {
                symmetric = false;
                break;
            }
        }
        if (symmetric)
            ++mirrorSymmetryCount;
    }

    rotationSymmetryCount = 0;
    girdleSymmetryCount = 0;
    // The turn by 0 matches trivially, so a positive gear gives at least 1. A four-fold stone on
    // gear 96 matches at i = 0, 24, 48 and 72 and counts 4.
    for (int i = 0; i < n; ++i) {
        const double theta = 2 * PI * i / n;
        if (allMatched(rotatedFacets(all, theta), all))
            ++rotationSymmetryCount;
        if (allMatched(rotatedFacets(girdle, theta), girdle))
            ++girdleSymmetryCount;
    }
}
