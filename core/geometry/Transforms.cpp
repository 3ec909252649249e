// Design transforms: girdle thickness, tangent ratios, rotation of crown against pavilion,
// stretch, split and stretch, upside down and mirror.
//
// Sections: preconditions and the preview protocol; girdle thickness; tangent ratios;
// rotation; stretch; split and stretch; upside down; mirror.
#include "core/geometry/Transforms.h"

#include <algorithm>
#include <cmath>

#include "core/geometry/CutCalculator.h"
#include "core/geometry/GeometrySeams.h"
#include "core/geometry/PlaneCut.h"
#include "core/model/AngleConvention.h"
#include "core/model/AngleUnits.h"
#include "core/model/GeometryPrimitives.h"
#include "core/model/UiThread.h"

namespace {

// Tiers below this angle are on the crown side for the transforms (Tier::angle, degrees).
constexpr double kCrownSideBelow = 89.99;

bool inGirdleBand(double tierAngleDeg) { return tierAngleDeg > 89.99 && tierAngleDeg < 90.01; }

void sortFacets(Design& design)
{
    for (Tier& tier : design.tiers)
        sortFacetsByIndex(tier.facets);
}

// Asks the render panel, when there is one, to render the changed preview.
void requestDesignRender() { seam<RenderRequestSeam>().requestRender(); }

// Turns (x, y) by angleRad about the z axis, counterclockwise seen from +z.
void turnAboutZ(Vec3d& v, double cosE, double sinE)
{
    double x = v.x * cosE - v.y * sinE;
    double y = v.y * cosE + v.x * sinE;
    v.x = x;
    v.y = y;
}

// The scratch shows the design unchanged (and can be drawn).
void refreshScratch(Design& design)
{
    Design& scratch = design.getScratch();
    scratch.copyFrom(design);
    scratch.buildMesh();
}

// The two steps of the scratch protocol that every live tool here is built from.
//
// The opening of a preview: both locks (the design's first) for the scope's life, and the
// scratch a fresh copy of the untouched design, so that no slider movement builds on the last.
class FreshPreview {
public:
    explicit FreshPreview(Design& design) : guard_(design) { guard_.scratch().copyFrom(design); }

    Design& scratch() const { return guard_.scratch(); }

private:
    DesignAndScratchGuard guard_;
};

// APPLY: under the design's lock the design takes the scratch, and `finish` completes the design
// (its mesh, its metrics) while the lock is still held.
template <typename Finish> void takeScratch(Design& design, Finish finish)
{
    ASSERT_UI_THREAD();
    MutexGuard guard(design.lock);
    design.copyFrom(design.getScratch());
    finish(design);
}

} // namespace

// ---- Preconditions and the preview protocol -------------------------------------------------

bool pointSetContains(const Vec3d& p, const std::vector<Vec3d>& set)
{
    for (const Vec3d& q : set) {
        if (std::fabs(p.x - q.x) < 0.001 && std::fabs(p.y - q.y) < 0.001 && std::fabs(p.z - q.z) < 0.001)
            return true;
    }
    return false;
}

bool Design::hasContinuousGirdle()
{
    getScratch();
    collectCrownPavilionPoints(crownPoints, pavilionPoints);
    for (const Vec3d& c : crownPoints) {
        for (const Vec3d& p : pavilionPoints)
            if (c == p)
                return false;
    }
    return true;
}

bool Design::prepareTangentScale()
{
    getScratch();
    pavilionRatio = 1.0;
    crownRatio = 1.0;
    collectCrownPavilionPoints(crownPoints, pavilionPoints);

    // Points shared by crown and pavilion (a girdle of zero height) must lie at one height.
    bool haveShared = false;
    double sharedZ = 0.0;
    for (const Vec3d& c : crownPoints) {
        if (std::find(pavilionPoints.begin(), pavilionPoints.end(), c) == pavilionPoints.end())
            continue;
        if (!haveShared) {
            haveShared = true;
            sharedZ = c.z;
        } else if (std::fabs(c.z - sharedZ) >= 0.001) {
            return false;
        }
    }
    crownBaseZ = 100.0;
    for (const Vec3d& c : crownPoints)
        crownBaseZ = std::min(crownBaseZ, c.z);
    pavilionTopZ = -100.0;
    for (const Vec3d& p : pavilionPoints)
        pavilionTopZ = std::max(pavilionTopZ, p.z);
    return true;
}

void Design::beginPreview()
{
    MutexGuard guard(lock);
    refreshScratch(*this);
}

void Design::applyPreview()
{
    DesignAndScratchGuard guard(*this);
    Design& preview = guard.scratch();
    preview.normaliseAndMeasure();
    copyFrom(preview);
    buildMesh();
}

// ---- Girdle thickness -----------------------------------------------------------------------

// Moves every crown vertex up by the change of girdle height, so that girdle/W becomes ratio.
// Uses the crown points collected by hasContinuousGirdle. The caller asks for the render.
void Design::previewGirdleThickness(double ratio)
{
    FreshPreview fresh(*this);
    Design& preview = fresh.scratch();
    const double delta = metrics.width * ratio - metrics.width * metrics.girdleOverW;

    for (Tier& tier : preview.tiers) {
        bool moved = false;
        for (Facet& facet : tier.facets) {
            for (Vec3d& p : facet.points) {
                if (!pointSetContains(p, crownPoints))
                    continue;
                p.z += delta;
                moved = true;
            }
        }
        bool crownGuide = tier.guide && tier.angle < kCrownSideBelow;
        if ((moved || crownGuide) && !tier.facets.empty()) {
            const Vec3d& n = tier.facets.front().normal;
            tier.depth = tier.depth * (n.x * n.x + n.y * n.y) + (n.z * tier.depth + delta) * n.z;
        }
    }
    preview.buildMesh();
}

// ---- Tangent ratios -------------------------------------------------------------------------

// Scales the pavilion depth below its top by pavilionScale and the crown height above its base
// by crownScale; the girdle band stays. Needs prepareTangentScale first. Ratios that are not
// positive would fold the stone flat and leave the scratch equal to the design.
void Design::previewTangentRatios(double pavilionScale, double crownScale)
{
    FreshPreview fresh(*this);
    Design& preview = fresh.scratch();
    if (!(pavilionScale > 0.0) || !(crownScale > 0.0)) {
        preview.buildMesh();
        requestDesignRender();
        return;
    }
    pavilionRatio = pavilionScale;
    crownRatio = crownScale;

    // Step 1: the vertices.
    for (Tier& tier : preview.tiers) {
        for (Facet& facet : tier.facets) {
            for (Vec3d& p : facet.points) {
                if (pointSetContains(p, crownPoints))
                    p.z = (p.z - crownBaseZ) * crownScale + crownBaseZ;
                else if (p.z < pavilionTopZ)
                    p.z = pavilionTopZ - (pavilionTopZ - p.z) * pavilionScale;
            }
        }
    }

    // Step 2: the planes. P is the point of the first facet's plane nearest the origin; it
    // moves like a vertex of its side, and the normals' z shrinks by the same scale.
    for (Tier& tier : preview.tiers) {
        if (tier.facets.empty())
            continue;
        const bool pavilionSide = tier.angle >= kCrownSideBelow;
        const double scale = pavilionSide ? pavilionScale : crownScale;
        Vec3d point = tier.facets.front().normal * tier.depth;
        if (pavilionSide)
            point.z = pavilionTopZ - (pavilionTopZ - point.z) * pavilionScale;
        else
            point.z = (point.z - crownBaseZ) * crownScale + crownBaseZ;
        for (Facet& facet : tier.facets) {
            facet.normal.z /= scale;
            normalizeVector(facet.normal);
        }
        tier.depth = dot(tier.facets.front().normal, point);
        // A normal (sin a, cos a) with its z divided by the scale has the tier angle
        // atan2(scale sin a, cos a): atan(scale tan a) on the crown side,
        // 180 - atan(scale tan(180 - a)) on the pavilion side, and 90 stays 90.
        if (tier.guide && tier.facets.front().points.empty()) {
            double a = tier.angle * DEG_TO_RAD;
            tier.angle = tier.angle == 90.0 ? 90.0 : std::atan2(scale * std::sin(a), std::cos(a)) * RAD_TO_DEG;
        }
    }
    preview.recomputeNormals();
    preview.buildMesh();
    requestDesignRender();
}

// ---- Rotation of crown against pavilion -----------------------------------------------------

void Design::rotateCrownPavilion(double crownTeeth, double pavilionTeeth)
{
    const double tooth = 360.0 / safeGearTeeth(gear);
    for (Tier& tier : tiers) {
        const bool crown = tier.angle < kCrownSideBelow;
        const double e = (crown ? crownTeeth : pavilionTeeth) * tooth;
        const double cosE = std::cos(e * DEG_TO_RAD), sinE = std::sin(e * DEG_TO_RAD);
        for (Facet& facet : tier.facets) {
            // The pavilion's index numbers run the other way round the stone.
            facet.indexAngle += crown ? e : -e;
            if (facet.indexAngle >= 360.0)
                facet.indexAngle -= 360.0;
            else if (facet.indexAngle < 0.0)
                facet.indexAngle += 360.0;
            turnAboutZ(facet.normal, cosE, sinE);
            for (Vec3d& p : facet.points)
                turnAboutZ(p, cosE, sinE);
        }
    }
}

void previewRotateCrownPavilion(Design& design, double crownTeeth, double pavilionTeeth)
{
    ASSERT_UI_THREAD();
    FreshPreview fresh(design);
    Design& preview = fresh.scratch();
    if (crownTeeth == 0.0 && pavilionTeeth == 0.0) {
        preview.buildMesh();
    } else {
        preview.rotateCrownPavilion(crownTeeth, pavilionTeeth);
        sortFacets(preview);
        preview.rebuildFromCuts(true);
    }
    requestDesignRender();
}

void applyRotateCrownPavilion(Design& design)
{
    takeScratch(design, [](Design& d) { d.normaliseAndMeasure(); });
}

// ---- Stretch --------------------------------------------------------------------------------

void previewStretch(Design& design, double factor, bool snapToGear)
{
    ASSERT_UI_THREAD();
    FreshPreview fresh(design);
    Design& preview = fresh.scratch();
    if (factor == 1.0 || !(factor > 0.0)) {
        preview.buildMesh();
        requestDesignRender();
        return;
    }
    for (Tier& tier : preview.tiers) {
        for (Facet& facet : tier.facets) {
            for (Vec3d& p : facet.points) {
                if (factor > 1.0)
                    p.x *= factor;
                else
                    p.y /= factor;
            }
        }
    }
    preview.recomputeNormals();
    preview.rebuildFromFacets(false);
    preview.recomputeNormals();
    if (snapToGear)
        preview.rebuildFromFacets(true);
    requestDesignRender();
}

void applyStretch(Design& design)
{
    takeScratch(design, [](Design& d) { d.buildMesh(); });
}

void cancelStretch(Design& design) { design.beginPreview(); }

// ---- Split and stretch ----------------------------------------------------------------------

namespace {

// Moves one coordinate of every point away from 0 by distance; a point on the split plane
// follows its facet's normal when that leans clearly to one side.
void splitApart(Design& design, double distance, bool alongX)
{
    for (Tier& tier : design.tiers) {
        for (Facet& facet : tier.facets) {
            const double normalPart = alongX ? facet.normal.x : facet.normal.y;
            for (Vec3d& p : facet.points) {
                double& c = alongX ? p.x : p.y;
                if (std::fabs(c) >= 0.001)
                    c += c >= 0.0 ? distance : -distance;
                else if (std::fabs(normalPart) >= 0.001)
                    c += normalPart > 0.0 ? distance : -distance;
            }
        }
    }
}

CutPlane trimPlane(double a, double b, double d)
{
    CutPlane plane {};
    plane.a = a;
    plane.b = b;
    plane.c = 0.0;
    plane.d = d;
    plane.flags = 0;
    return plane;
}

} // namespace

void previewElongate(Design& design, double distance)
{
    ASSERT_UI_THREAD();
    FreshPreview fresh(design);
    Design& preview = fresh.scratch();
    if (distance == 0.0) {
        preview.buildMesh();
        requestDesignRender();
        return;
    }
    const DesignMetrics& m = design.metrics;
    const double halfX = std::max(std::fabs(m.minX), std::fabs(m.maxX));
    const double halfY = std::max(std::fabs(m.minY), std::fabs(m.maxY));
    const bool alongX = distance > 0.0;
    const double apart = std::fabs(distance);

    // Steps 1-2: pull the halves apart and recut the stone from the moved facets.
    splitApart(preview, apart, alongX);
    preview.recomputeNormals();
    preview.rebuildFromFacets(false);
    preview.rebuildFromCuts(true);
    preview.recomputeNormals();

    // Step 3: trim the other dimension back into proportion with the new length.
    preview.pendingCuts.clear();
    const DesignMetrics& stretched = preview.metrics;
    if (alongX) {
        double v = std::max(std::fabs(stretched.minX), std::fabs(stretched.maxX));
        preview.pendingCuts.push_back(trimPlane(0.0, -1.0, v * m.maxY / (halfX + apart)));
        preview.pendingCuts.push_back(trimPlane(0.0, 1.0, -v * m.minY / (halfX + apart)));
    } else {
        double v = std::max(std::fabs(stretched.minY), std::fabs(stretched.maxY));
        preview.pendingCuts.push_back(trimPlane(-1.0, 0.0, v * m.maxX / (halfY + apart)));
        preview.pendingCuts.push_back(trimPlane(1.0, 0.0, -v * m.minX / (halfY + apart)));
    }
    preview.previewCuts(true, true);
    const bool trimmed = !preview.getScratch().newFacets.empty();
    preview.commitPreviewFacets(true, true);
    preview.pendingCuts.clear();
    if (trimmed) {
        preview.recomputeNormals();
        preview.rebuildFromCuts(true);
        preview.rebuildFromFacets(false);
        preview.recomputeNormals();
    }
    requestDesignRender();
}

void applyElongate(Design& design)
{
    takeScratch(design, [](Design& d) {
        d.buildMesh();
        d.previewCuts(true, true);
    });
}

void cancelElongate(Design& design) { design.beginPreview(); }

// ---- Upside down ----------------------------------------------------------------------------

// Crown and pavilion exchange places: z is negated, so every tier angle a becomes 180 - a and
// every index angle is read again from its mirrored normal (a crown facet at index i becomes a
// pavilion facet at 360 - i). Girdle facets keep theirs: they stay on the pavilion side. The
// caller holds the design's lock.
void Design::flipUpsideDown()
{
    for (Tier& tier : tiers) {
        const bool girdle = inGirdleBand(tier.angle);
        tier.angle = 180.0 - tier.angle;
        if (!tier.facets.empty())
            tier.depth *= lengthSquared(tier.facets.front().normal);
        for (Facet& facet : tier.facets) {
            facet.normal.z = -facet.normal.z;
            for (Vec3d& p : facet.points)
                p.z = -p.z;
            if (!girdle) {
                double tierAngle = 0.0;
                normalToAngles(facet.normal, tierAngle, facet.indexAngle);
            }
        }
    }
    sortFacets(*this);
    rebuildFromCuts(true);
    nameAndOrderTiers();
    refreshScratch(*this);
}

// ---- Mirror ---------------------------------------------------------------------------------

// The stone mirrored left to right (x negated), which reverses the index order. The caller
// holds the design's lock and refreshes the cut preview afterwards.
void Design::reverseIndexOrder()
{
    for (Tier& tier : tiers) {
        for (Facet& facet : tier.facets) {
            facet.indexAngle = 360.0 - facet.indexAngle;
            for (Vec3d& p : facet.points)
                p.x = -p.x;
            // Mirroring turns the winding round; keep the polygon ordered around its normal
            // with the first point first.
            if (facet.points.size() > 2)
                std::reverse(facet.points.begin() + 1, facet.points.end());
        }
    }
    sortFacets(*this);
    recomputeNormals();
    // The design's own mesh and metrics follow the mirrored polygons before the scratch copies them.
    buildMesh();
    computeMetrics();
    refreshScratch(*this);
    requestDesignRender();
}
