// Rebuilding a design from its tiers by successive plane cuts of a cube blank, placing facets in
// tiers, welding, and normals recomputed from polygons.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <unordered_set>

#include "core/geometry/PlaneCut.h"
#include "core/model/AngleConvention.h"
#include "core/model/Design.h"
#include "core/model/GeometryPrimitives.h"
#include "core/model/StringUtil.h"

namespace {

// A facet joins a tier whose angle is this close (a 32-bit constant) ...
constexpr double TIER_ANGLE_MATCH = double(1e-8f);
// ... and whose tier depth is this close.
constexpr double TIER_DEPTH_MATCH = 1e-5;
// Two facets of one tier whose unit normals differ by less than this (squared) lie on one plane.
constexpr double SAME_PLANE_NORMAL_SQ = 1e-10;
// Welding radius 1e-4, squared.
constexpr double WELD_RADIUS_SQ = 1e-8;
// Points of a polygon at least this far apart (squared) are distinct when a normal is sought.
constexpr double DISTINCT_POINT_SQ = 2.5e-5;
// Three points whose spanned parallelogram is smaller than this fraction of the product of its
// sides (sine of the angle between them, squared) are taken as collinear.
constexpr double COLLINEAR_SINE_SQ = 1e-12;
// Blank half sizes of the rebuild: large enough for any stone before normalising, or just outside
// a stone already within ±1 (a 32-bit constant).
constexpr double BLANK_NORMALISING = 3.0;
constexpr double BLANK_IN_PLACE = double(1.15f);

// One design facet cut into the scratch: the section of the stone so far by the plane n·p = depth
// becomes a facet of a tier at the design tier's angle.
void cutFacetIntoScratch(Design& scratch, const Tier& designTier, const Vec3d& normal, double indexAngle,
                         float frosting, double depth)
{
    // The section is collected in a facet kept per thread; the tier receives a copy of it.
    thread_local Facet section;
    section.points.clear();
    section.normal = normal;
    section.indexAngle = indexAngle;
    section.frosting = frosting;
    section.mark = FACET_MARK_NONE;
    cutStoneByPlane(scratch, -normal, depth, section, &designTier);
    removeSectionDuplicates(section.points);
    orderPolygonAroundNormal(section.points, normal);
    if (section.points.size() <= 2)
        return; // the plane missed the stone
    Tier& receiver = scratch.addFacetToTier(section, designTier.angle, depth);
    receiver.id = designTier.id;
    receiver.guide = designTier.guide;
    if (receiver.name[0] == 0)
        copyText(receiver.name, designTier.name);
    if (receiver.instructions[0] == 0)
        copyText(receiver.instructions, designTier.instructions);
}

void copyHiddenTier(Design& scratch, const Tier& tier)
{
    Tier copy(tier);
    copy.updateDepth();
    scratch.tiers.push_back(std::move(copy));
}

// The design takes the rebuilt scratch in one step.
void takeScratch(Design& design, Design& scratch)
{
    scratch.info = design.info;
    copyText(scratch.name, design.name);
    design.copyFrom(scratch);
    design.buildMesh();
}

} // namespace

Tier& Design::addFacetToTier(const Facet& facet, double tierAngleDeg, double depth)
{
    for (Tier& tier : tiers) {
        // A hidden tier never receives facets: they would vanish from the stone.
        if (!tier.visible || tier.facets.empty())
            continue;
        if (std::fabs(tier.angle - tierAngleDeg) >= TIER_ANGLE_MATCH ||
            std::fabs(tierDepth(tier) - depth) >= TIER_DEPTH_MATCH)
            continue;
        // A facet on the plane of one the tier already holds (a blank face that survived, two
        // design tiers on one plane) replaces it instead of doubling it, so that rebuilding is
        // idempotent.
        bool replaced = false;
        for (Facet& existing : tier.facets) {
            if (lengthSquared(existing.normal - facet.normal) < SAME_PLANE_NORMAL_SQ) {
                existing = facet;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            tier.facets.push_back(facet);
        sortFacetsByIndex(tier.facets);
        return tier;
    }

    Tier tier;
    tier.id = -1;
    tier.visible = 1;
    tier.guide = 0;
    tier.angle = tierAngleDeg;
    tier.facets.push_back(facet);
    tier.updateDepth();
    tiers.push_back(std::move(tier));
    return tiers.back();
}

void Design::rebuildFromCuts(bool normalise)
{
    Design& s = getScratch();
    s.gear = gear;
    s.resetToCube(normalise ? BLANK_NORMALISING : BLANK_IN_PLACE);

    for (const Tier& tier : tiers) {
        if (!tier.visible) {
            copyHiddenTier(s, tier);
            continue;
        }
        const double depth = tierDepth(tier);
        for (const Facet& facet : tier.facets)
            cutFacetIntoScratch(s, tier, facet.normal, facet.indexAngle, facet.frosting, depth);
    }

    s.finishRebuild(normalise);
    takeScratch(*this, s);
}

void Design::finishRebuild(bool normalise)
{
    weldVertices();
    if (normalise) {
        centreVertically();
        normalizeScale();
    }
    buildMesh();
    computeMetrics();
}

void Design::normaliseAndMeasure()
{
    centreVertically();
    normalizeScale();
    buildMesh();
    computeMetrics();
}

void Design::rebuildFromCutsLocked(bool normalise)
{
    MutexGuard guard(lock);
    rebuildFromCuts(normalise);
}

void Design::rebuildFromFacets(bool snapToGear)
{
    Design& s = getScratch();
    s.gear = gear;
    s.resetToCube(BLANK_NORMALISING);
    copyText(s.name, name);

    const double step = 360.0 / gear;
    for (const Tier& tier : tiers) {
        if (!tier.visible) {
            copyHiddenTier(s, tier);
            continue;
        }
        for (const Facet& facet : tier.facets) {
            Vec3d normal = facet.normal;
            double index = facet.indexAngle;
            double depth = facet.points.empty() ? tier.depth : std::fabs(dot(normal, facet.points[0]));
            if (snapToGear && gear > 0) { // a design always has a gear; guard a damaged one
                index = std::trunc(index / step + 0.5) * step;
                anglesToNormal(tier.angle, index, normal);
                depth = tier.depth;
            }
            cutFacetIntoScratch(s, tier, normal, index, facet.frosting, depth);
        }
    }

    s.finishRebuild(true);
    {
        MutexGuard guard(s.lock);
        s.nameAndOrderTiers();
    }
    s.info = info;
    copyFrom(s);
    buildMesh();
}

namespace {

// Vertices that share one position are held together as one node: once a step has moved them to
// one mean they stay together, for every later welding ball holds all of them or none. The nodes
// are bucketed by cells four welding radii wide, following them as they move, so that the nodes
// near a position are found in the one to eight cells that its welding ball touches. The cells
// live in an open-addressed table; each holds a list of its nodes. A node is named by the first
// vertex it held; its vertices form a list of their own.
class WeldGrid {
public:
    explicit WeldGrid(const std::vector<Vec3d*>& points)
        : nodes_(points.size()), nodeOf_(points.size()), nextVertex_(points.size(), NONE)
    {
        size_t capacity = 16;
        while (capacity < points.size() * 4)
            capacity *= 2;
        slots_.assign(capacity, Slot {});
        for (size_t i = 0; i < points.size(); ++i) {
            Node& node = nodes_[i];
            node.at = *points[i];
            node.firstVertex = node.lastVertex = i;
            node.cell = cellOf(node.at);
            nodeOf_[i] = i;
            link(i, slotFor(node.cell));
        }
    }

    size_t nodeOf(size_t vertex) const { return nodeOf_[vertex]; }
    const Vec3d& position(size_t node) const { return nodes_[node].at; }
    size_t vertexCount(size_t node) const { return nodes_[node].vertexCount; }

    // Every node within the welding radius of q (squared distance below 1e-8), in no particular
    // order. The cell range is widened by a hundredth of the radius so that rounding in the cell
    // arithmetic never misses a node; the distance test alone decides.
    void near(const Vec3d& q, std::vector<size_t>& out) const
    {
        out.clear();
        const double reach = WELD_RADIUS * 1.01;
        const Cell lo = cellOf(q - Vec3d {reach, reach, reach});
        const Cell hi = cellOf(q + Vec3d {reach, reach, reach});
        for (int64_t x = lo.x; x <= hi.x; ++x)
            for (int64_t y = lo.y; y <= hi.y; ++y)
                for (int64_t z = lo.z; z <= hi.z; ++z) {
                    const size_t slot = findSlot(Cell {x, y, z});
                    if (slot == NONE)
                        continue;
                    for (size_t n = slots_[slot].head; n != NONE; n = nodes_[n].nextInCell)
                        if (lengthSquared(nodes_[n].at - q) < WELD_RADIUS_SQ)
                            out.push_back(n);
                }
    }

    // Appends the vertices of a node to `out`.
    void vertices(size_t node, std::vector<size_t>& out) const
    {
        for (size_t v = nodes_[node].firstVertex; v != NONE; v = nextVertex_[v])
            out.push_back(v);
    }

    // Puts every node of `group` into one at `to` and returns it. The smaller lists join the
    // largest, so that a vertex changes node at most log2 of the vertex count times.
    size_t merge(const std::vector<size_t>& group, const Vec3d& to)
    {
        size_t into = group.front();
        for (size_t n : group)
            if (nodes_[n].vertexCount > nodes_[into].vertexCount)
                into = n;
        for (size_t n : group) {
            if (n == into)
                continue;
            Node& gone = nodes_[n];
            for (size_t v = gone.firstVertex; v != NONE; v = nextVertex_[v])
                nodeOf_[v] = into;
            nextVertex_[nodes_[into].lastVertex] = gone.firstVertex;
            nodes_[into].lastVertex = gone.lastVertex;
            nodes_[into].vertexCount += gone.vertexCount;
            unlink(n, findSlot(gone.cell));
        }
        move(into, to);
        return into;
    }

    // Writes every vertex's final position.
    void store(const std::vector<Vec3d*>& points) const
    {
        for (size_t i = 0; i < points.size(); ++i)
            *points[i] = nodes_[nodeOf_[i]].at;
    }

private:
    static constexpr size_t NONE = size_t(-1);
    static constexpr double WELD_RADIUS = 1e-4;
    static constexpr double CELL = 4 * WELD_RADIUS;

    struct Cell {
        int64_t x = 0, y = 0, z = 0;
        bool operator==(const Cell& o) const { return x == o.x && y == o.y && z == o.z; }
    };
    struct Slot {
        Cell cell;
        size_t head = NONE; // first node of the cell's list
        bool used = false;
    };
    struct Node {
        Vec3d at;
        Cell cell;
        size_t prevInCell = NONE, nextInCell = NONE; // the cell's list runs both ways
        size_t firstVertex = NONE, lastVertex = NONE;
        size_t vertexCount = 1;
    };

    void move(size_t n, const Vec3d& to)
    {
        Node& node = nodes_[n];
        node.at = to;
        const Cell c = cellOf(to);
        if (c == node.cell)
            return;
        unlink(n, findSlot(node.cell));
        node.cell = c;
        link(n, slotFor(c));
    }
    static Cell cellOf(const Vec3d& p)
    {
        return {int64_t(std::floor(p.x / CELL)), int64_t(std::floor(p.y / CELL)), int64_t(std::floor(p.z / CELL))};
    }
    size_t home(const Cell& c) const
    {
        const uint64_t h = uint64_t(c.x) * 73856093u ^ uint64_t(c.y) * 19349663u ^ uint64_t(c.z) * 83492791u;
        return size_t((h ^ (h >> 29)) & (slots_.size() - 1));
    }
    // The cell's slot, or NONE when no node was ever in it.
    size_t findSlot(const Cell& c) const
    {
        for (size_t s = home(c);; s = (s + 1) & (slots_.size() - 1)) {
            if (!slots_[s].used)
                return NONE;
            if (slots_[s].cell == c)
                return s;
        }
    }
    // The cell's slot, claimed when the cell is new; the table doubles before it gets half full.
    size_t slotFor(const Cell& c)
    {
        if ((used_ + 1) * 2 > slots_.size())
            grow();
        size_t s = home(c);
        for (; slots_[s].used; s = (s + 1) & (slots_.size() - 1))
            if (slots_[s].cell == c)
                return s;
        slots_[s].used = true;
        slots_[s].cell = c;
        ++used_;
        return s;
    }
    void grow()
    {
        std::vector<Slot> old;
        old.swap(slots_);
        slots_.assign(old.size() * 2, Slot {});
        for (const Slot& o : old) {
            if (!o.used)
                continue;
            size_t s = home(o.cell);
            while (slots_[s].used)
                s = (s + 1) & (slots_.size() - 1);
            slots_[s] = o;
        }
    }
    void link(size_t n, size_t slot)
    {
        Node& node = nodes_[n];
        node.prevInCell = NONE;
        node.nextInCell = slots_[slot].head;
        if (node.nextInCell != NONE)
            nodes_[node.nextInCell].prevInCell = n;
        slots_[slot].head = n;
    }
    void unlink(size_t n, size_t slot)
    {
        const Node& node = nodes_[n];
        if (node.prevInCell == NONE)
            slots_[slot].head = node.nextInCell;
        else
            nodes_[node.prevInCell].nextInCell = node.nextInCell;
        if (node.nextInCell != NONE)
            nodes_[node.nextInCell].prevInCell = node.prevInCell;
    }

    std::vector<Node> nodes_;
    std::vector<size_t> nodeOf_;
    std::vector<size_t> nextVertex_;
    std::vector<Slot> slots_;
    size_t used_ = 0;
};

// The most vertices a welding step sums one by one. A corner of a real stone gathers one vertex
// of each facet that meets there, a few dozen at a culet of many mains; a damaged or hostile file
// may stack many thousands of points on one spot, where the sum vertex by vertex, repeated for
// every vertex of the stack, would hold a reader for minutes. A larger group is summed node by
// node (each node's position times its vertex count), and a lone node of equal points stays.
constexpr size_t WELD_EXACT_GROUP = 256;

// A polygon of more points than this finds its repeats through a hash set instead of comparing
// every point with every earlier one (a damaged file may hold a facet of a hundred thousand).
constexpr size_t REPEAT_SCAN_POINTS = 64;

// Drops every point equal (==) to an earlier one, keeping the order of the rest.
void removeRepeatedPoints(std::vector<Vec3d>& pts)
{
    size_t kept = 0;
    if (pts.size() <= REPEAT_SCAN_POINTS) {
        for (size_t i = 0; i < pts.size(); ++i) {
            bool repeated = false;
            for (size_t j = 0; j < kept && !repeated; ++j)
                repeated = pts[j] == pts[i];
            if (!repeated)
                pts[kept++] = pts[i];
        }
    } else {
        // Equal points hash alike: adding 0.0 makes -0.0 the 0.0 it equals. A point with a NaN
        // equals nothing, so it is always kept, as the scan keeps it.
        struct Hash {
            size_t operator()(const Vec3d& p) const
            {
                const std::hash<double> h;
                return h(p.x + 0.0) ^ (h(p.y + 0.0) * 31) ^ (h(p.z + 0.0) * 1009);
            }
        };
        std::unordered_set<Vec3d, Hash> seen;
        seen.reserve(pts.size());
        for (size_t i = 0; i < pts.size(); ++i)
            if (seen.insert(pts[i]).second)
                pts[kept++] = pts[i];
    }
    pts.resize(kept);
}

} // namespace

void Design::weldVertices()
{
    // Every vertex in tier, facet and point order gathers the vertices within the welding radius
    // of its current position (itself included) and moves them all to their mean; later vertices
    // see the positions already moved.
    std::vector<Vec3d*> all;
    for (Tier& tier : tiers)
        for (Facet& facet : tier.facets)
            for (Vec3d& p : facet.points)
                all.push_back(&p);

    WeldGrid grid(all);
    std::vector<size_t> group;
    std::vector<size_t> members;
    for (size_t v = 0; v < all.size(); ++v) {
        grid.near(grid.position(grid.nodeOf(v)), group);
        size_t count = 0;
        for (size_t n : group)
            count += grid.vertexCount(n);
        if (count < 2 || (count > WELD_EXACT_GROUP && group.size() == 1))
            continue;
        Vec3d sum;
        if (count <= WELD_EXACT_GROUP) {
            members.clear();
            for (size_t n : group)
                grid.vertices(n, members);
            std::sort(members.begin(), members.end()); // the mean sums in vertex order
            for (size_t i : members)
                sum += grid.position(grid.nodeOf(i));
        } else {
            std::sort(group.begin(), group.end());
            for (size_t n : group)
                sum += grid.position(n) * double(grid.vertexCount(n));
        }
        grid.merge(group, sum / double(count));
    }
    grid.store(all);

    // Repeated points inside one polygon of more than three points go; the first stays.
    for (Tier& tier : tiers)
        for (Facet& facet : tier.facets)
            if (facet.points.size() > 3)
                removeRepeatedPoints(facet.points);
}

namespace {

// The outward unit normal of a polygon from three of its points that are distinct and not on one
// line; false when the polygon has no such triple (it is left alone then).
bool normalFromPolygon(const std::vector<Vec3d>& pts, Vec3d& normal)
{
    const Vec3d p0 = pts[0];
    size_t i1 = 0;
    for (size_t i = 1; i < pts.size() && i1 == 0; ++i)
        if (lengthSquared(pts[i] - p0) >= DISTINCT_POINT_SQ)
            i1 = i;
    if (i1 == 0)
        return false;
    const Vec3d e1 = pts[i1] - p0;
    for (size_t i = i1 + 1; i < pts.size(); ++i) {
        if (lengthSquared(pts[i] - p0) < DISTINCT_POINT_SQ || lengthSquared(pts[i] - pts[i1]) < DISTINCT_POINT_SQ)
            continue;
        const Vec3d e2 = pts[i] - p0;
        Vec3d n = cross(e2, e1);
        if (lengthSquared(n) <= COLLINEAR_SINE_SQ * lengthSquared(e1) * lengthSquared(e2))
            continue; // on the line through p0 and p1: look further
        normalizeVector(n);
        // The origin lies inside the stone, so the outward normal points away from it.
        if (dot(n, p0) < 0)
            n = -n;
        normal = n;
        return true;
    }
    return false;
}

} // namespace

void Design::recomputeNormals()
{
    for (Tier& tier : tiers) {
        for (Facet& facet : tier.facets) {
            if (facet.points.size() <= 2)
                continue;
            Vec3d n;
            if (!normalFromPolygon(facet.points, n))
                continue;
            facet.normal = n;
            double tierAngle = 0, index = 0;
            normalToAngles(n, tierAngle, index);
            facet.indexAngle = index;
            tier.angle = tierAngle;
        }
    }
}
