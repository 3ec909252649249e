// The part shared by both cut calculators: plane normals, the meetpoint solvers, the
// nearest-vertex search, picked points and the globals.
#include "core/geometry/CutCalculator.h"

#include "core/model/AngleConvention.h"
#include "core/model/AngleUnits.h"
#include "core/model/GeometryPrimitives.h"
#include "core/model/UiThread.h"

#include <algorithm>
#include <cmath>

// The first two pointers own their objects. The third only aliases the active one, so it is never
// deleted itself and must be cleared along with them.
BasicCutCalculator* basicCutCalculator = nullptr;
ArbitraryOutlineCutCalculator* arbitraryCutCalculator = nullptr;
CutCalculator* currentCutCalculator = nullptr;

namespace {

constexpr int kDefaultGearTeeth = 96;

Vec3d unit(Vec3d v)
{
    normalizeVector(v);
    return v;
}

// Whether p lies within 0.01 of some point of the preview's new facets (squared 1e-4).
bool nearNewFacet(const Vec3d& p, const std::vector<Facet>& newFacets)
{
    for (const Facet& facet : newFacets) {
        for (const Vec3d& q : facet.points) {
            double dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
            if (dx * dx + dy * dy + dz * dz < 1e-4)
                return true;
        }
    }
    return false;
}

} // namespace

int safeGearTeeth(int gear) { return gear >= 1 ? gear : kDefaultGearTeeth; }

Vec3d cutPlaneNormal(double mastAngleDeg, double indexAngleDeg, int side)
{
    double a = mastAngleDeg * DEG_TO_RAD;
    double g = indexAngleDeg * DEG_TO_RAD;
    double sa = std::sin(a), ca = std::cos(a), sg = std::sin(g), cg = std::cos(g);
    // At mast angle 0 this gives (0, 0, -1) for the crown and (0, 0, 1) for the pavilion, both
    // pointing into the stone. At 90 degrees and index 0 both sides give (0, 1, 0), so the facet
    // faces -y.
    if (side == CUT_SIDE_CROWN)
        return unit(Vec3d {-sa * sg, sa * cg, -ca});
    return unit(Vec3d {sa * sg, sa * cg, ca});
}

double depthThroughPoint(double mastAngleDeg, double indexAngleDeg, int side, const Vec3d& p)
{
    // The plane is m.P + d = 0 with m pointing inward, hence d = -m.p. A crown table through a
    // point at z = 1.5 has m = (0, 0, -1) and gets depth 1.5.
    return -dot(cutPlaneNormal(mastAngleDeg, indexAngleDeg, side), p);
}

bool angleAndDepthThroughPoints(double indexAngleDeg, int side, const Vec3d& p1, const Vec3d& p2, double& mastAngleDeg,
                                double& depth)
{
    double g = indexAngleDeg * DEG_TO_RAD;
    double sg = std::sin(g), cg = std::cos(g);
    bool crown = side == CUT_SIDE_CROWN;
    // Horizontal direction from the facet toward the stone's axis.
    double wx = crown ? -sg : sg, wy = cg;
    double s1 = wx * p1.x + wy * p1.y;
    double s2 = wx * p2.x + wy * p2.y;
    if (std::fabs(s2 - s1) < 1e-4)
        return false;

    // Normal of the plane through both points that leans toward index g.
    double dz = p2.z - p1.z;
    // Perpendicular both to p2 - p1 and to the horizontal line across the index direction. On the
    // crown at index 0, p1 = (0, -2, 0) and p2 = (0, -1, 1) give s2 - s1 = 1 and dz = 1, so q is
    // (0, -1, 1) before scaling: 45 degrees, with a depth of 2 / sqrt(2), about 1.414.
    Vec3d q = crown ? Vec3d {dz * sg, -dz * cg, s2 - s1} : Vec3d {-dz * sg, -dz * cg, s2 - s1};
    q = unit(q);
    double tierAngle = 0.0, indexAngle = 0.0;
    normalToAngles(q, tierAngle, indexAngle);
    // Swapping the two points negates q, so a downward result is turned up to keep the angle
    // within 0..90 whatever the picking order.
    if (tierAngle > 90.0) {
        q = -q;
        normalToAngles(q, tierAngle, indexAngle);
    }
    mastAngleDeg = tierAngle;
    // q now points upward, which is out of the stone on the crown but into it on the pavilion; the
    // sign changes with the side so that depth keeps the meaning it has in depthThroughPoint.
    double solved = crown ? dot(q, p1) : -dot(q, p1);
    depth = solved <= 0.0 ? 2.0 : solved;
    return true;
}

void CutCalculator::update()
{
    ASSERT_UI_THREAD();
    // Outside cut mode a setter's new value is still stored, but the pending cuts, the preview and
    // the nearest vertex stay as they were until a later update.
    if (!cutToolActive())
        return;
    // Solving comes first because the planes appended below use the solved angle and depth. With
    // no point or three points held, the current values are used unchanged.
    if (pickedCount == 1)
        solveThroughOnePoint();
    else if (pickedCount == 2)
        solveThroughTwoPoints();

    Design* design = currentDesign;
    if (design == nullptr)
        return;
    design->pendingCuts.clear();
    appendPendingPlanes(*design);
    previewPendingCuts(*design);
    // Must follow the preview: the search measures from the first pending plane to the vertices of
    // the preview's scratch stone.
    findNearestVertex();
}

void CutCalculator::setDepth(double value)
{
    depth = value;
    update();
}

void CutCalculator::setSide(int value)
{
    side = value == CUT_SIDE_CROWN ? CUT_SIDE_CROWN : CUT_SIDE_PAVILION;
    update();
}

void CutCalculator::clearPickedPoints()
{
    pickedCount = 0;
    update();
}

bool CutCalculator::cutToolActive() { return seam<MastPanelSeam>().mode() == 0; }

void CutCalculator::previewPendingCuts(Design& design)
{
    const CutEditSeam& edit = seam<CutEditSeam>();
    DesignEditContext context;
    context.editedTierIndex = edit.editedTierIndex();
    context.tierEditBackup = edit.tierEditBackup();
    design.previewCuts(true, true, &context);
}

LapPlaneTier CutCalculator::lapPlaneTier() const
{
    LapPlaneTier tier;
    tier.side = side;
    tier.gear = safeGearTeeth(currentDesign ? currentDesign->gear : kDefaultGearTeeth);
    tier.mastAngleDeg = getAngle();
    // Read through the virtual getter, because ArbitraryOutlineCutCalculator keeps its own depth
    // and the base field would be the wrong one for it.
    tier.depth = getDepth();
    return tier;
}

void CutCalculator::showSolvedDepth(double value)
{
    MastPanelSeam& panel = seam<MastPanelSeam>();
    // The panel receives the value rounded to 32-bit precision, while the calculator keeps the
    // full double for cutting.
    double shown = static_cast<float>(value);
    panel.setDepthSliderSilently(shown);
    panel.setCutDepth(shown);
}

void CutCalculator::showSolvedAngle(double angleDeg)
{
    MastPanelSeam& panel = seam<MastPanelSeam>();
    double shown = static_cast<float>(angleDeg);
    panel.setAngleSliderSilently(shown);
    panel.setCutAngle(shown);
}

void CutCalculator::appendPlane(Design& design, double mastAngleDeg, double indexAngleDeg, double planeDepth,
                                bool first) const
{
    Vec3d m = cutPlaneNormal(mastAngleDeg, indexAngleDeg, side);
    CutPlane plane {};
    plane.a = m.x;
    plane.b = m.y;
    plane.c = m.z;
    plane.d = planeDepth;
    plane.flags = first ? CUT_MARK_NEW : 0;
    design.pendingCuts.push_back(plane);
}

// The vertex of the previewed stone that the first pending plane would reach next: the one
// with the smallest positive distance h = m.P + D on the kept side, skipping the vertices of
// the new facets themselves.
void CutCalculator::searchNearestVertex()
{
    // Reset before the early returns so that no result of an earlier stone survives; a distance of
    // 1e6 means that no vertex was found.
    nearestDistance = 1e6;
    nearestVertex = Vec3d {0.0, 0.0, 0.0};
    Design* design = currentDesign;
    if (design == nullptr || design->pendingCuts.empty())
        return;
    const Design* scratch = design->scratch.get();
    if (scratch == nullptr || scratch->tiers.empty())
        return;

    const CutPlane& plane = design->pendingCuts.front();
    const double minimumDistance = static_cast<double>(1e-4f);
    double best = 1e6;
    for (const Tier& tier : scratch->tiers) {
        if (!tier.visible)
            continue;
        for (const Facet& facet : tier.facets) {
            for (const Vec3d& p : facet.points) {
                double h = plane.a * p.x + plane.b * p.y + plane.c * p.z + plane.d;
                // Vertices on the plane or on its cut-away side have h at or below the minimum and
                // are skipped. Of equally distant vertices the first one met is kept, since a
                // later one must be strictly nearer.
                if (h <= minimumDistance || h >= best)
                    continue;
                // Tested last because it scans the points of the new facets, which is needed only
                // for a vertex that would beat the best so far.
                if (nearNewFacet(p, scratch->newFacets))
                    continue;
                best = h;
                nearestVertex = p;
            }
        }
    }
    nearestDistance = best;
}

void addCutPoint(const Vec3d& point)
{
    ASSERT_UI_THREAD();
    CutCalculator* calculator = currentCutCalculator;
    if (calculator == nullptr || calculator->pickedCount >= 3)
        return;
    for (int i = 0; i < calculator->pickedCount; ++i) {
        const Vec3d& held = calculator->pickedPoints[i];
        double dx = point.x - held.x, dy = point.y - held.y, dz = point.z - held.z;
        if (dx * dx + dy * dy + dz * dz <= 1e-6)
            return;
    }
    calculator->pickedPoints[calculator->pickedCount] = point;
    calculator->pickedCount += 1;
    // Runs after the count has grown, since the count selects the solver: the first point solves
    // depth, the second angle and depth, and a third is stored without solving.
    calculator->update();
}

void createCutCalculators()
{
    ASSERT_UI_THREAD();
    // Lets a repeated call replace the pair without leaking it; pointers taken to the earlier
    // calculators are then invalid.
    destroyCutCalculators();
    basicCutCalculator = new BasicCutCalculator();
    arbitraryCutCalculator = new ArbitraryOutlineCutCalculator();
    currentCutCalculator = basicCutCalculator;
}

void destroyCutCalculators()
{
    delete basicCutCalculator;
    delete arbitraryCutCalculator;
    basicCutCalculator = nullptr;
    arbitraryCutCalculator = nullptr;
    currentCutCalculator = nullptr;
}
