// The cube and block blanks every design is cut from.
#include "core/geometry/Blanks.h"

#include "core/geometry/PlaneCut.h"
#include "core/model/Design.h"
#include "core/model/GeometryPrimitives.h"

namespace {

// A facet that is the rectangle of the given corners, ordered around its normal.
Facet rectangleFacet(const Vec3d& normal, double indexAngle, std::vector<Vec3d> corners)
{
    Facet facet;
    facet.normal = normal;
    facet.indexAngle = indexAngle;
    facet.points = std::move(corners);
    orderPolygonAroundNormal(facet.points, normal);
    return facet;
}

Tier blankTier(int id, double angle, std::vector<Facet> facets)
{
    Tier tier;
    tier.id = id;
    tier.angle = angle;
    tier.facets = std::move(facets);
    sortFacetsByIndex(tier.facets);
    tier.updateDepth();
    return tier;
}

// The faces of the box |x| ≤ ex, |y| ≤ ey, |z| ≤ ez.
Facet topFace(double ex, double ey, double ez)
{
    return rectangleFacet({0, 0, 1}, 0, {{-ex, -ey, ez}, {ex, -ey, ez}, {ex, ey, ez}, {-ex, ey, ez}});
}
Facet bottomFace(double ex, double ey, double ez)
{
    return rectangleFacet({0, 0, -1}, 0, {{-ex, -ey, -ez}, {-ex, ey, -ez}, {ex, ey, -ez}, {ex, -ey, -ez}});
}
Facet yFace(double sign, double indexAngle, double ex, double ey, double ez)
{
    const double y = sign * ey;
    return rectangleFacet({0, sign, 0}, indexAngle, {{-ex, y, -ez}, {ex, y, -ez}, {ex, y, ez}, {-ex, y, ez}});
}
Facet xFace(double sign, double indexAngle, double ex, double ey, double ez)
{
    const double x = sign * ex;
    return rectangleFacet({sign, 0, 0}, indexAngle, {{x, -ey, -ez}, {x, ey, -ez}, {x, ey, ez}, {x, -ey, ez}});
}

} // namespace

void Design::resetToCube(double s)
{
    {
        MutexGuard guard(lock);
        tiers.clear();
        info.clear();
        pendingCuts.clear();
        // A blank replaces the whole stone: no preview of the stone it replaces may survive.
        clearPreview();

        // Index angles follow anglesToNormal: index 0 faces −y on both sides, the girdle's 90 faces −x.
        tiers.push_back(blankTier(1, 0, {topFace(s, s, s)}));
        tiers.push_back(blankTier(3, 180, {bottomFace(s, s, s)}));
        tiers.push_back(blankTier(
            2, 90, {yFace(-1, 0, s, s, s), xFace(-1, 90, s, s, s), yFace(1, 180, s, s, s), xFace(1, 270, s, s, s)}));

        buildMesh();
        nameAndOrderTiers();
        loaded = 1;
        computeMetrics();
    }
    previewCuts(true, true);
}

void Design::resetToBlock(double ex, double ey, double ez)
{
    {
        MutexGuard guard(lock);
        tiers.clear();
        info.clear();
        // A blank replaces the whole stone: no preview of the stone it replaces may survive.
        clearPreview();

        // The girdle pairs carry index angles 180° from anglesToNormal's; each tier holds both faces of
        // its pair, so the solid is the same.
        tiers.push_back(blankTier(1, 0, {topFace(ex, ey, ez)}));
        tiers.push_back(blankTier(3, 180, {bottomFace(ex, ey, ez)}));
        tiers.push_back(blankTier(2, 90, {yFace(1, 0, ex, ey, ez), yFace(-1, 180, ex, ey, ez)}));
        tiers.push_back(blankTier(3, 90, {xFace(1, 90, ex, ey, ez), xFace(-1, 270, ex, ey, ez)}));

        normalizeScale();
        buildMesh();
        nameAndOrderTiers();
        loaded = 1;
        computeMetrics();
    }
    previewCuts(true, true);
}

bool isInitialBlank()
{
    if (!currentDesign)
        return false;
    const std::vector<Tier>& t = currentDesign->tiers;
    return t.size() == 3 && t[0].angle > 179.99 && t[0].angle < 180.01 && t[2].angle > -0.01 && t[2].angle < 0.01 &&
           t[1].facets.size() == 4 && t[1].angle > 89.99 && t[1].angle < 90.01;
}
