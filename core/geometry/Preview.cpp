// Live preview of the pending cuts on the scratch, and the commit that moves the previewed
// facets into the design.
#include <algorithm>
#include <cmath>

#include "core/geometry/GeometrySeams.h"
#include "core/geometry/Mesh.h"
#include "core/geometry/PlaneCut.h"
#include "core/model/AngleConvention.h"
#include "core/model/Design.h"
#include "core/model/GeometryPrimitives.h"
#include "core/model/StringUtil.h"

namespace {

// New facets inherit frosting, merge into a tier and count as duplicates at this closeness.
constexpr double PREVIEW_MATCH = 0.001;
// The commit thins new polygons at this distance.
constexpr double COMMIT_THINNING = 1e-4;
// Re-placing a re-cut tier compares angles and depths this closely.
constexpr double REPLACE_MATCH = 1e-4;
// Two lines of a design file cut the same plane when angle and depth agree this closely.
constexpr double SAME_PLANE_MATCH = 1e-8;

const Tier* editedBackupTier(const DesignEditContext* edit)
{
    if (!edit || !edit->tierEditBackup || edit->editedTierIndex < 0)
        return nullptr;
    const std::vector<Tier>& backup = edit->tierEditBackup->tiers;
    if (size_t(edit->editedTierIndex) >= backup.size())
        return nullptr;
    return &backup[size_t(edit->editedTierIndex)];
}

// Step 2 of the preview: one pending plane cuts the stone and the earlier new facets.
void applyPendingCut(Design& s, const CutPlane& cut)
{
    Facet section;
    section.normal = {-cut.a, -cut.b, -cut.c};
    double tierAngle = 0;
    normalToAngles(section.normal, tierAngle, section.indexAngle);
    section.frosting = 0;
    section.mark = (cut.flags & CUT_MARK_NEW) ? FACET_MARK_NEW : FACET_MARK_NONE;

    const Vec3d planeNormal {cut.a, cut.b, cut.c};
    cutStoneByPlane(s, planeNormal, cut.d, section, nullptr);
    for (size_t i = 0; i < s.newFacets.size();) {
        clipPolygonByPlane(s.newFacets[i], planeNormal, cut.d, section);
        if (s.newFacets[i].points.empty())
            s.newFacets.erase(s.newFacets.begin() + long(i));
        else
            ++i;
    }

    removeSectionDuplicates(section.points);
    orderPolygonAroundNormal(section.points, section.normal);
    if (section.points.size() > 2)
        s.newFacets.push_back(std::move(section));
}

// Step 4 of the preview: the new facets as triangles, and the two buffers the design view draws
// in the preview colours (filling stops at capacity − 1 triangles; the rest is still traced).
void fillPreviewTriangles(Design& s)
{
    s.previewTriangles.clear();
    s.markedPreviewBuffer.count = 0;
    s.previewBuffer.count = 0;
    for (int pass = 0; pass < 2; ++pass) {
        const bool marked = pass == 0;
        PreviewBuffer& buffer = marked ? s.markedPreviewBuffer : s.previewBuffer;
        for (const Facet& facet : s.newFacets) {
            if ((facet.mark == FACET_MARK_NEW) != marked)
                continue;
            const size_t first = s.previewTriangles.size();
            appendFacetTriangles(facet, s.previewTriangles);
            for (size_t i = first; i < s.previewTriangles.size(); ++i) {
                if (buffer.count >= buffer.capacity - 1)
                    break;
                writeTriangleArrays(s.previewTriangles[i], size_t(buffer.count), buffer.vertices.get(),
                                    buffer.normals.get(), buffer.texCoords.get());
                ++buffer.count;
            }
        }
    }
    // The stone's bounding sphere must hold the new facets too (a previewed culet lies on them alone).
    for (const MeshTriangle& tri : s.previewTriangles) {
        s.maxSquaredRadius = std::max(s.maxSquaredRadius, lengthSquared(tri.vertex0));
        s.maxSquaredRadius = std::max(s.maxSquaredRadius, lengthSquared(tri.vertex1));
        s.maxSquaredRadius = std::max(s.maxSquaredRadius, lengthSquared(tri.vertex2));
    }
}

// The preview under both locks: the scratch becomes the design with its pending cuts applied.
// Whether the cuts made new facets.
bool previewUnderLocks(const Design& design, Design& s, const DesignEditContext* edit, bool buildBuffers)
{
    s.copyFrom(design);
    s.newFacets.clear();

    for (const CutPlane& cut : design.pendingCuts)
        applyPendingCut(s, cut);

    // A re-cut tier keeps its frosted facets: each new facet takes the frosting of the edited
    // tier's facet at its index.
    if (const Tier* edited = editedBackupTier(edit)) {
        for (Facet& nf : s.newFacets) {
            for (const Facet& old : edited->facets) {
                if (std::fabs(old.indexAngle - nf.indexAngle) < PREVIEW_MATCH) {
                    nf.frosting = old.frosting;
                    break;
                }
            }
        }
    }

    if (buildBuffers) {
        s.buildMesh();
        fillPreviewTriangles(s);
        // Measured after the new facets are triangulated, so the preview's figures include them.
        s.computeMetrics();
    } else {
        // No triangles of an earlier preview may be traced or drawn with these new facets.
        s.previewTriangles.clear();
        s.markedPreviewBuffer.count = 0;
        s.previewBuffer.count = 0;
    }
    return !s.newFacets.empty();
}

} // namespace

Design* Design::previewCuts(bool requestRender, bool buildBuffers, const DesignEditContext* edit)
{
    Design* scratchDesign = nullptr;
    bool hasNewFacets = false;
    {
        DesignAndScratchGuard guard(*this);
        scratchDesign = &guard.scratch();
        hasNewFacets = previewUnderLocks(*this, *scratchDesign, edit, buildBuffers);
    }

    // Only with a render panel: it renders the scratch that is returned.
    if (seamInstalled<RenderRequestSeam>() && requestRender) {
        if (hasNewFacets)
            seam<RenderRequestSeam>().requestRender();
        return scratchDesign;
    }
    return nullptr;
}

namespace {

// Commit step 2: thin the new polygons; one left with fewer than three points goes.
void thinNewFacets(std::vector<Facet>& facets)
{
    for (size_t i = 0; i < facets.size();) {
        removeNearPoints(facets[i].points, COMMIT_THINNING);
        if (facets[i].points.size() < 3)
            facets.erase(facets.begin() + long(i));
        else
            ++i;
    }
}

double reducedIndex(double index) { return index >= 360 ? index - 360 : index; }

bool tierHoldsFacetAtIndex(const Tier& tier, const Facet& facet)
{
    for (const Facet& existing : tier.facets)
        if (existing.points.size() == facet.points.size() &&
            std::fabs(reducedIndex(existing.indexAngle) - reducedIndex(facet.indexAngle)) < PREVIEW_MATCH)
            return true;
    return false;
}

// Commit step 4: the first visible tier at the new facets' angle and depth (hidden tiers never
// receive facets: they would vanish). A near match compares with the depth of the tier's first
// point, a same-plane match with the tier's own plane depth.
int findReceivingTier(const Design& s, double angle, double depth, CommitMatch match)
{
    const bool near = match == CommitMatch::NEAR_TIER;
    const double tolerance = near ? PREVIEW_MATCH : SAME_PLANE_MATCH;
    for (size_t i = 0; i < s.tiers.size(); ++i) {
        const Tier& t = s.tiers[i];
        if (t.visible && !t.facets.empty() && std::fabs(t.angle - angle) < tolerance &&
            std::fabs((near ? tierDepth(t) : t.depth) - depth) < tolerance)
            return int(i);
    }
    return -1;
}

// The depth of the pending plane that cut a new facet: the plane whose normal is the facet's,
// negated (the preview gives the facet exactly that normal). Without one, the facet's first point.
double newFacetDepth(const std::vector<CutPlane>& pending, const Facet& facet)
{
    for (const CutPlane& cut : pending)
        if (-cut.a == facet.normal.x && -cut.b == facet.normal.y && -cut.c == facet.normal.z)
            return cut.d;
    return dot(facet.normal, facet.points[0]);
}

double firstPointDepth(const Tier& tier)
{
    if (!tier.facets.empty() && !tier.facets[0].points.empty())
        return dot(tier.facets[0].normal, tier.facets[0].points[0]);
    return tier.depth;
}

bool sameTierPlanes(const Tier& a, const Tier& backup, double backupDepth)
{
    if (std::fabs(a.angle - backup.angle) >= REPLACE_MATCH || std::fabs(a.depth - backupDepth) >= REPLACE_MATCH ||
        a.facets.size() != backup.facets.size())
        return false;
    for (size_t k = 0; k < a.facets.size(); ++k)
        if (a.facets[k].indexAngle != backup.facets[k].indexAngle)
            return false;
    return true;
}

// Commit step 6: the re-cut tier, made last, goes back to where the edited tier stood: right
// after the nearest earlier backup tier that is still in the stone (searched down to the first),
// to the front when the edited tier was first, and it stays last when it was last or nothing
// earlier survives.
void moveRecutTier(Design& s, const Design& backup, int edited)
{
    const int backupCount = int(backup.tiers.size());
    const int last = int(s.tiers.size()) - 1;
    if (edited == 0) {
        std::rotate(s.tiers.begin(), s.tiers.begin() + last, s.tiers.end());
        return;
    }
    if (edited == backupCount - 1)
        return;
    for (int i = edited - 1; i >= 0; --i) {
        const Tier& b = backup.tiers[size_t(i)];
        const double depth = firstPointDepth(b);
        for (int j = 0; j < last; ++j) {
            if (sameTierPlanes(s.tiers[size_t(j)], b, depth)) {
                std::rotate(s.tiers.begin() + j + 1, s.tiers.begin() + last, s.tiers.end());
                return;
            }
        }
    }
}

} // namespace

void Design::commitPreviewFacets(bool normalise, bool buildMeshArrays, const DesignEditContext* edit, CommitMatch match)
{
    if (!scratch || scratch->newFacets.empty())
        return;
    MutexGuard guard(lock);
    Design& s = *scratch;

    thinNewFacets(s.newFacets);
    if (s.newFacets.empty())
        return; // nothing to cut: the design stays as it is

    double angle = 0, index = 0;
    normalToAngles(s.newFacets[0].normal, angle, index);
    const double pointDepth = dot(s.newFacets[0].normal, s.newFacets[0].points[0]);
    const double planeDepth = newFacetDepth(pendingCuts, s.newFacets[0]);

    const Tier* editedTier = editedBackupTier(edit);
    const int receiver = findReceivingTier(s, angle, match == CommitMatch::NEAR_TIER ? pointDepth : planeDepth, match);
    if (receiver >= 0) {
        Tier& tier = s.tiers[size_t(receiver)];
        for (const Facet& nf : s.newFacets)
            if (!tierHoldsFacetAtIndex(tier, nf))
                tier.facets.push_back(nf);
        sortFacetsByIndex(tier.facets);
    } else {
        Tier tier;
        tier.id = int32_t(s.tiers.size() + 1);
        tier.visible = 1;
        tier.guide = 0;
        tier.angle = angle;
        if (editedTier)
            copyText(tier.instructions, editedTier->instructions);
        tier.facets = s.newFacets;
        sortFacetsByIndex(tier.facets);
        tier.depth = planeDepth;
        s.tiers.push_back(std::move(tier));
        if (editedTier)
            moveRecutTier(s, *edit->tierEditBackup, edit->editedTierIndex);
    }

    // The preview is spent.
    s.clearPreview();
    s.finishRebuild(normalise);
    s.nameAndOrderTiers();

    copyFrom(s);
    if (buildMeshArrays)
        buildMesh();
}
