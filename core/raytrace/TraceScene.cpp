// Laying a job's triangles out for the hit search (TraceScene.h), once per geometry: what the
// search reads in HitSearch.inl is made here, and every bound it trusts is worked out here.
//
//   prepareTraceScene  each triangle's shading record (TraceShade), for every job; then, once
//                      per geometry, the triangles in one array per field, grouped lower,
//                      middle and upper part by azimuth; per block of TRACE_BLOCK a sphere
//                      (BLOCK_SPHERE_MARGIN), an octant union and a normal cone
//                      (setNormalCone); then packBlocks lays them out as the search reads them
//                      (TraceBlock, TraceBlockGroup)
//   prepareFacets      the stone by facets for the plane search (hitByPlanes): each facet's
//                      plane, flatness and sharpest angle; the margin of its plane (planeMargin,
//                      read by exitThroughFacet and entryThroughFacet); its reach for entries
//                      (ENTRY_REACH_LIMIT); the planes near it (EXIT_PLANE_REACH,
//                      ENTRY_PLANE_REACH); and OCTANT_DEEP on triangles deep in one box
//                      (OCTANT_DEEP_DEPTH, read by octantPasses)
//
// The search is exact only while these bounds hold: each one is a named constant of
// TraceScene.h, shared by both files, so that a change is made to both at once.
#include "core/raytrace/TraceScene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <map>
#include <numeric>
#include <utility>

namespace {

// The cone of a block's normals (see TraceScene). With theta the widest angle between the axis
// and a normal and a margin m, a direction more than 90 deg + theta + m from the axis is more
// than 90 deg + m from every normal, so each exact facing product is below -sin(m) |d| |n|,
// far beyond the rounding of a three-term float dot product (under 7e-7 |d| |n|). The bound
// on the float product direction . axis covers its own rounding, an axis off unit length by
// float rounding and directions of length 0.9995 to 1.0005.
void setNormalCone(TraceScene& scene, int block)
{
    const double margin = 1e-4;
    double ax = 0, ay = 0, az = 0;
    const int first = block * TRACE_BLOCK, end = std::min((block + 1) * TRACE_BLOCK, scene.count);
    for (int i = first; i < end; ++i) {
        const size_t k = static_cast<size_t>(i);
        const double len = std::sqrt(double(scene.nx[k]) * scene.nx[k] + double(scene.ny[k]) * scene.ny[k] +
                                     double(scene.nz[k]) * scene.nz[k]);
        if (!(len > 0.5 && len < 2.0))
            return; // a degenerate normal: the block is always searched
        ax += scene.nx[k] / len, ay += scene.ny[k] / len, az += scene.nz[k] / len;
    }
    const double alen = std::sqrt(ax * ax + ay * ay + az * az);
    if (!(alen > 1e-3))
        return;
    const float fx = static_cast<float>(ax / alen), fy = static_cast<float>(ay / alen),
                fz = static_cast<float>(az / alen);
    const double flen = std::sqrt(double(fx) * fx + double(fy) * fy + double(fz) * fz);
    double widest = 0;
    for (int i = first; i < end; ++i) {
        const size_t k = static_cast<size_t>(i);
        const double nx = scene.nx[k], ny = scene.ny[k], nz = scene.nz[k];
        const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
        const double c = (nx * fx + ny * fy + nz * fz) / (len * flen);
        widest = std::max(widest, std::acos(std::max(-1.0, std::min(1.0, c))));
    }
    // acos and the products above are good to far better than the margin.
    const double reach = widest + margin;
    if (!(reach < 1.5707))
        return;
    const double bound = (std::sin(reach) + 1e-6) * 1.001;
    scene.blockAxisX[static_cast<size_t>(block)] = fx;
    scene.blockAxisY[static_cast<size_t>(block)] = fy;
    scene.blockAxisZ[static_cast<size_t>(block)] = fz;
    scene.blockConeBound[static_cast<size_t>(block)] = std::nextafter(static_cast<float>(bound), 2.0f);
}

// The margin of a facet plane (see PLANE_MARGIN_ROUNDING in TraceScene.h) from its flatness and
// the sine of its triangles' sharpest angle.
double planeMargin(double flatness, double leastSine)
{
    return leastSine > LEAST_TRIANGLE_SINE
               ? (PLANE_MARGIN_ROUNDING + PLANE_MARGIN_FLATNESS * flatness + PLANE_MARGIN_SHARPNESS / leastSine) *
                     PLANE_BOUND_WIDENING
               : std::numeric_limits<double>::infinity();
}

// Copies lanes first .. first + TRACE_BLOCK of each source array into its field of one record.
template <typename Record, typename Value, size_t fieldCount>
void copyLanes(Record& record, size_t first,
               const std::pair<Value (Record::*)[TRACE_BLOCK], const std::vector<Value>*> (&fields)[fieldCount])
{
    for (const auto& field : fields)
        std::copy_n(field.second->begin() + static_cast<std::ptrdiff_t>(first), TRACE_BLOCK, record.*field.first);
}

void packBlocks(TraceScene& scene)
{
    scene.blocks.resize(static_cast<size_t>(scene.padded / TRACE_BLOCK));
    const std::pair<float(TraceBlock::*)[TRACE_BLOCK], const std::vector<float>*> floats[] = {
        {&TraceBlock::cx, &scene.cx},   {&TraceBlock::cy, &scene.cy},
        {&TraceBlock::cz, &scene.cz},   {&TraceBlock::radiusSquared, &scene.radiusSquared},
        {&TraceBlock::nx, &scene.nx},   {&TraceBlock::ny, &scene.ny},
        {&TraceBlock::nz, &scene.nz},   {&TraceBlock::e1x, &scene.e1x},
        {&TraceBlock::e1y, &scene.e1y}, {&TraceBlock::e1z, &scene.e1z},
        {&TraceBlock::e2x, &scene.e2x}, {&TraceBlock::e2y, &scene.e2y},
        {&TraceBlock::e2z, &scene.e2z}, {&TraceBlock::v0x, &scene.v0x},
        {&TraceBlock::v0y, &scene.v0y}, {&TraceBlock::v0z, &scene.v0z}};
    const std::pair<std::uint32_t(TraceBlock::*)[TRACE_BLOCK], const std::vector<std::uint32_t>*> octants[] = {
        {&TraceBlock::octantMask, &scene.octantMask}};
    const std::pair<std::int32_t(TraceBlock::*)[TRACE_BLOCK], const std::vector<std::int32_t>*> indices[] = {
        {&TraceBlock::listIndex, &scene.listIndex}};
    for (size_t b = 0; b < scene.blocks.size(); ++b) {
        copyLanes(scene.blocks[b], b * TRACE_BLOCK, floats);
        copyLanes(scene.blocks[b], b * TRACE_BLOCK, octants);
        copyLanes(scene.blocks[b], b * TRACE_BLOCK, indices);
    }

    scene.groups.resize(scene.blockX.size() / TRACE_BLOCK);
    const std::pair<float(TraceBlockGroup::*)[TRACE_BLOCK], const std::vector<float>*> groupFloats[] = {
        {&TraceBlockGroup::x, &scene.blockX},         {&TraceBlockGroup::y, &scene.blockY},
        {&TraceBlockGroup::z, &scene.blockZ},         {&TraceBlockGroup::radiusSquared, &scene.blockRadiusSquared},
        {&TraceBlockGroup::axisX, &scene.blockAxisX}, {&TraceBlockGroup::axisY, &scene.blockAxisY},
        {&TraceBlockGroup::axisZ, &scene.blockAxisZ}, {&TraceBlockGroup::coneBound, &scene.blockConeBound}};
    const std::pair<std::uint32_t(TraceBlockGroup::*)[TRACE_BLOCK], const std::vector<std::uint32_t>*> groupOctants[] =
        {{&TraceBlockGroup::octants, &scene.blockOctants}};
    for (size_t g = 0; g < scene.groups.size(); ++g) {
        copyLanes(scene.groups[g], g * TRACE_BLOCK, groupFloats);
        copyLanes(scene.groups[g], g * TRACE_BLOCK, groupOctants);
    }
}

// The sine of the triangle's angle at a (0 for a degenerate corner).
double sineAt(const Vec3d& a, const Vec3d& b, const Vec3d& c)
{
    const Vec3d u = b - a, v = c - a;
    const double lengths = std::sqrt(dot(u, u) * dot(v, v));
    const Vec3d w = cross(u, v);
    return lengths > 0 ? std::sqrt(dot(w, w)) / lengths : 0.0;
}

// Whether two lists hold the same triangles in every field that the scene is made of, to the
// bit (so 0 and -0 differ, and a NaN equals itself).
bool sameGeometry(const std::vector<MeshTriangle>& a, const std::vector<MeshTriangle>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const MeshTriangle &s = a[i], &t = b[i];
        // vertex0 .. radiusSquared: seventeen floats in a row.
        static_assert(offsetof(MeshTriangle, radiusSquared) == 16 * sizeof(float), "the geometry fields in a row");
        if (std::memcmp(&s.vertex0, &t.vertex0, 17 * sizeof(float)) != 0 || s.octantMask != t.octantMask)
            return false;
    }
    return true;
}

// The vertices of the triangles, each once (by its bits).
std::vector<Vec3f> distinctVertices(const std::vector<MeshTriangle>& triangles, const std::vector<int>* members)
{
    std::vector<std::array<std::uint32_t, 3>> bits;
    auto add = [&](const MeshTriangle& t) {
        for (const Vec3f* v : {&t.vertex0, &t.vertex1, &t.vertex2}) {
            const float xyz[3] = {v->x, v->y, v->z};
            std::array<std::uint32_t, 3> key;
            std::memcpy(key.data(), xyz, sizeof key);
            bits.push_back(key);
        }
    };
    if (members)
        for (int i : *members)
            add(triangles[static_cast<size_t>(i)]);
    else
        for (const MeshTriangle& t : triangles)
            add(t);
    std::sort(bits.begin(), bits.end());
    bits.erase(std::unique(bits.begin(), bits.end()), bits.end());
    std::vector<Vec3f> vertices(bits.size());
    for (size_t i = 0; i < bits.size(); ++i) {
        float xyz[3];
        std::memcpy(xyz, bits[i].data(), sizeof xyz);
        vertices[i] = Vec3f {xyz[0], xyz[1], xyz[2]};
    }
    return vertices;
}

// The facets of the search by planes (TraceScene::searchByPlanes): triangles grouped by the bits of
// their normal, each group's plane from its vertices, and per facet the planes near it.
void prepareFacets(const std::vector<MeshTriangle>& triangles, TraceScene& scene)
{
    scene.searchByPlanes = false;
    scene.facets.clear();
    scene.facetBlocks.clear();
    scene.pairBlocks.clear();
    scene.nearPlanes.clear();
    scene.trianglePlanes.clear();
    scene.planes.clear();

    std::map<std::array<std::uint32_t, 3>, int> byNormal;
    std::vector<std::vector<int>> members; // list indices, ascending
    for (size_t i = 0; i < triangles.size(); ++i) {
        const Vec3f& n = triangles[i].normal;
        const double len = std::sqrt(double(n.x) * n.x + double(n.y) * n.y + double(n.z) * n.z);
        if (!(len > 0.999 && len < 1.001))
            return;
        std::array<std::uint32_t, 3> key;
        std::memcpy(key.data(), &n, sizeof key);
        const auto found = byNormal.emplace(key, static_cast<int>(members.size()));
        if (found.second)
            members.emplace_back();
        members[static_cast<size_t>(found.first->second)].push_back(static_cast<int>(i));
    }
    const size_t facetCount = members.size();
    if (facetCount == 0 || facetCount >= NO_FACET)
        return;

    // Planes: depth the mean of n . v over the facet's vertices; flatness the farthest vertex.
    std::vector<double> depth(facetCount), flatness(facetCount);
    for (size_t f = 0; f < facetCount; ++f) {
        const Vec3f& n = triangles[static_cast<size_t>(members[f][0])].normal;
        double sum = 0;
        int count = 0;
        for (int i : members[f])
            for (const Vec3f* v :
                 {&triangles[static_cast<size_t>(i)].vertex0, &triangles[static_cast<size_t>(i)].vertex1,
                  &triangles[static_cast<size_t>(i)].vertex2}) {
                sum += double(n.x) * v->x + double(n.y) * v->y + double(n.z) * v->z;
                ++count;
            }
        depth[f] = sum / count;
        double widest = 0;
        for (int i : members[f])
            for (const Vec3f* v :
                 {&triangles[static_cast<size_t>(i)].vertex0, &triangles[static_cast<size_t>(i)].vertex1,
                  &triangles[static_cast<size_t>(i)].vertex2})
                widest = std::max(widest,
                                  std::fabs(double(n.x) * v->x + double(n.y) * v->y + double(n.z) * v->z - depth[f]));
        if (!(widest < 1e-3) || !std::isfinite(depth[f]))
            return;
        flatness[f] = widest;
    }

    // Sharpness: the sine of the sharpest angle of the facet's triangles. A hit distance on a
    // triangle rounds by some units of the last place over that sine (and over the ray's
    // facing), so the planes of sharp triangles take wider margins.
    std::vector<double> leastSine(facetCount, 1.0), margin(facetCount);
    for (size_t f = 0; f < facetCount; ++f) {
        for (int i : members[f]) {
            const MeshTriangle& t = triangles[static_cast<size_t>(i)];
            const Vec3d a = toVec3d(t.vertex0), b = toVec3d(t.vertex1), c = toVec3d(t.vertex2);
            leastSine[f] = std::min({leastSine[f], sineAt(a, b, c), sineAt(b, c, a), sineAt(c, a, b)});
        }
        margin[f] = planeMargin(flatness[f], leastSine[f]);
    }

    // Each triangle as the hit search holds it, by list index.
    std::vector<size_t> position(triangles.size());
    for (size_t p = 0; p < static_cast<size_t>(scene.count); ++p)
        position[static_cast<size_t>(scene.listIndex[p])] = p;
    // Whether a triangle lies inside one octant box, OCTANT_DEEP_DEPTH to OCTANT_PLAIN_EXTENT
    // from the box planes through the origin, with that box in its mask.
    auto deepInOneBox = [&](const MeshTriangle& t) {
        const Vec3f* v[] = {&t.vertex0, &t.vertex1, &t.vertex2};
        int box = -1;
        for (const Vec3f* p : v) {
            for (float c : {p->x, p->y, p->z})
                if (!(std::fabs(c) >= OCTANT_DEEP_DEPTH && std::fabs(c) <= OCTANT_PLAIN_EXTENT))
                    return false;
            const int b = (p->x >= 0 ? 4 : 0) | (p->y >= 0 ? 2 : 0) | (p->z >= 0 ? 1 : 0);
            if (box >= 0 && b != box)
                return false;
            box = b;
        }
        return ((t.octantMask >> (7 - box)) & 1u) != 0;
    };
    auto laneOf = [&](TraceBlock& b, int lane, size_t p) {
        b.cx[lane] = scene.cx[p], b.cy[lane] = scene.cy[p], b.cz[lane] = scene.cz[p];
        b.radiusSquared[lane] = scene.radiusSquared[p];
        b.octantMask[lane] =
            scene.octantMask[p] | (deepInOneBox(triangles[static_cast<size_t>(scene.listIndex[p])]) ? OCTANT_DEEP : 0u);
        b.listIndex[lane] = scene.listIndex[p];
        b.nx[lane] = scene.nx[p], b.ny[lane] = scene.ny[p], b.nz[lane] = scene.nz[p];
        b.e1x[lane] = scene.e1x[p], b.e1y[lane] = scene.e1y[p], b.e1z[lane] = scene.e1z[p];
        b.e2x[lane] = scene.e2x[p], b.e2y[lane] = scene.e2y[p], b.e2z[lane] = scene.e2z[p];
        b.v0x[lane] = scene.v0x[p], b.v0y[lane] = scene.v0y[p], b.v0z[lane] = scene.v0z[p];
    };
    TraceBlock padding;
    std::memset(&padding, 0, sizeof padding);
    std::fill(std::begin(padding.listIndex), std::end(padding.listIndex), -1);
    TracePlaneBlock clear;
    std::memset(&clear, 0, sizeof clear);
    std::fill(std::begin(clear.depth), std::end(clear.depth), 1.0f);
    std::fill(std::begin(clear.facet), std::end(clear.facet), -1);

    // The facet's triangles paired with each ray of a bundle (TracePairBlock), the largest
    // first (the order of the pairs changes no result: each ray's nearest is taken by distance,
    // then list position).
    auto addPairBlocks = [&](TraceFacet& facet) {
        facet.firstPairBlock = static_cast<std::int32_t>(scene.pairBlocks.size());
        const int count = facet.triangleCount;
        std::vector<double> area(static_cast<size_t>(count));
        for (int k = 0; k < count; ++k) {
            const TraceBlock& b = scene.facetBlocks[static_cast<size_t>(facet.firstBlock + k / TRACE_BLOCK)];
            const int at = k % TRACE_BLOCK;
            area[static_cast<size_t>(k)] =
                length(cross(Vec3d {b.e1x[at], b.e1y[at], b.e1z[at]}, Vec3d {b.e2x[at], b.e2y[at], b.e2z[at]}));
        }
        std::vector<int> bySize(static_cast<size_t>(count));
        std::iota(bySize.begin(), bySize.end(), 0);
        std::stable_sort(bySize.begin(), bySize.end(),
                         [&](int a, int b) { return area[static_cast<size_t>(a)] > area[static_cast<size_t>(b)]; });
        for (int q = 0; q < BUNDLE_RAYS * count; ++q) {
            if (q % TRACE_BLOCK == 0) {
                scene.pairBlocks.emplace_back();
                scene.pairBlocks.back().triangles = padding;
                std::fill(std::begin(scene.pairBlocks.back().ray), std::end(scene.pairBlocks.back().ray), 0);
            }
            TracePairBlock& pair = scene.pairBlocks.back();
            const int lane = q % TRACE_BLOCK, k = bySize[static_cast<size_t>(q / BUNDLE_RAYS)];
            const TraceBlock& from = scene.facetBlocks[static_cast<size_t>(facet.firstBlock + k / TRACE_BLOCK)];
            const int at = k % TRACE_BLOCK;
            TraceBlock& to = pair.triangles;
            to.cx[lane] = from.cx[at], to.cy[lane] = from.cy[at], to.cz[lane] = from.cz[at];
            to.radiusSquared[lane] = from.radiusSquared[at];
            to.octantMask[lane] = from.octantMask[at];
            to.listIndex[lane] = from.listIndex[at];
            to.nx[lane] = from.nx[at], to.ny[lane] = from.ny[at], to.nz[lane] = from.nz[at];
            to.e1x[lane] = from.e1x[at], to.e1y[lane] = from.e1y[at], to.e1z[lane] = from.e1z[at];
            to.e2x[lane] = from.e2x[at], to.e2y[lane] = from.e2y[at], to.e2z[lane] = from.e2z[at];
            to.v0x[lane] = from.v0x[at], to.v0y[lane] = from.v0y[at], to.v0z[lane] = from.v0z[at];
            pair.ray[lane] = q % BUNDLE_RAYS;
        }
        facet.pairBlocks = static_cast<std::int32_t>(scene.pairBlocks.size()) - facet.firstPairBlock;
    };

    auto setPlane = [&](TracePlaneBlock& b, int lane, size_t k) {
        const Vec3f& n = triangles[static_cast<size_t>(members[k][0])].normal;
        b.nx[lane] = n.x, b.ny[lane] = n.y, b.nz[lane] = n.z;
        b.depth[lane] = static_cast<float>(depth[k]);
        b.margin[lane] = static_cast<float>(margin[k]);
        b.facet[lane] = static_cast<std::int32_t>(k);
    };

    // The planes among candidates near the given vertices, for exits and (within the wider
    // reach) for entries: those that some vertex lies within the plane's margin and the reach
    // of. Every exit plane is an entry plane too.
    static_assert(EXIT_PLANE_REACH < ENTRY_PLANE_REACH, "the entries' reach holds the exits'");
    struct NearPlanes {
        std::vector<size_t> exit, entry;
    };
    auto nearPlanesOf = [&](const std::vector<Vec3f>& vertices, const std::vector<size_t>& candidates) {
        NearPlanes near;
        for (size_t k : candidates) {
            const Vec3f& nk = triangles[static_cast<size_t>(members[k][0])].normal;
            double slack = std::numeric_limits<double>::infinity();
            for (const Vec3f& v : vertices)
                slack = std::min(slack, depth[k] - (double(nk.x) * v.x + double(nk.y) * v.y + double(nk.z) * v.z));
            if (!(slack >= margin[k] + EXIT_PLANE_REACH))
                near.exit.push_back(k);
            if (!(slack >= margin[k] + ENTRY_PLANE_REACH))
                near.entry.push_back(k);
        }
        return near;
    };
    // A list of planes as blocks of nearPlanes; a list met before takes the same blocks.
    std::map<std::vector<size_t>, std::pair<std::int32_t, std::int32_t>> planeLists;
    auto addPlanes = [&](const std::vector<size_t>& near, std::int32_t& first, std::int32_t& blocks) {
        const auto known = planeLists.find(near);
        if (known != planeLists.end()) {
            first = known->second.first;
            blocks = known->second.second;
            return;
        }
        first = static_cast<std::int32_t>(scene.nearPlanes.size());
        for (size_t m = 0; m < near.size(); ++m) {
            if (m % TRACE_BLOCK == 0)
                scene.nearPlanes.push_back(clear);
            setPlane(scene.nearPlanes.back(), static_cast<int>(m % TRACE_BLOCK), near[m]);
        }
        blocks = static_cast<std::int32_t>(scene.nearPlanes.size()) - first;
        planeLists.emplace(near, std::make_pair(first, blocks));
    };

    const std::vector<Vec3f> stoneVertices = distinctVertices(triangles, nullptr);
    scene.facets.resize(facetCount);
    scene.trianglePlanes.assign(triangles.size(), TraceTrianglePlanes {});
    for (size_t f = 0; f < facetCount; ++f) {
        TraceFacet& facet = scene.facets[f];
        const Vec3f& n = triangles[static_cast<size_t>(members[f][0])].normal;
        facet.nx = n.x, facet.ny = n.y, facet.nz = n.z;
        facet.depth = static_cast<float>(depth[f]);

        double outside = 0;
        for (const Vec3f& v : stoneVertices)
            outside = std::max(outside, double(n.x) * v.x + double(n.y) * v.y + double(n.z) * v.z - depth[f]);
        const double reach = flatness[f] + outside + ENTRY_ACCEPTANCE_ROUNDING;
        facet.entryReach = reach <= ENTRY_REACH_LIMIT ? static_cast<float>(reach * PLANE_BOUND_WIDENING) : 1.0f;
        facet.leastSine = static_cast<float>(leastSine[f]);
        facet.entryRounding =
            leastSine[f] > LEAST_TRIANGLE_SINE ? static_cast<float>(ENTRY_ROUNDING_PER_DISTANCE / leastSine[f]) : 1.0f;

        facet.firstBlock = static_cast<std::int32_t>(scene.facetBlocks.size());
        for (size_t m = 0; m < members[f].size(); ++m) {
            if (m % TRACE_BLOCK == 0)
                scene.facetBlocks.push_back(padding);
            laneOf(scene.facetBlocks.back(), static_cast<int>(m % TRACE_BLOCK),
                   position[static_cast<size_t>(members[f][m])]);
        }
        facet.blockCount = static_cast<std::int32_t>(scene.facetBlocks.size()) - facet.firstBlock;
        facet.triangleCount = static_cast<std::int32_t>(members[f].size());
        addPairBlocks(facet);

        // The planes near the facet, for exits and (within the wider reach) for entries: those
        // that some vertex of the facet lies within the plane's margin and the reach of; then
        // those near each of its triangles, by the triangle's own vertices (a subset: they
        // are vertices of the facet).
        const std::vector<Vec3f> facetVertices = distinctVertices(triangles, &members[f]);
        std::vector<size_t> others;
        for (size_t k = 0; k < facetCount; ++k)
            if (k != f)
                others.push_back(k);
        const NearPlanes facetNear = nearPlanesOf(facetVertices, others);
        addPlanes(facetNear.exit, facet.firstNearBlock, facet.nearBlocks);
        addPlanes(facetNear.entry, facet.firstEntryBlock, facet.entryBlocks);
        for (int i : members[f]) {
            const MeshTriangle& t = triangles[static_cast<size_t>(i)];
            const NearPlanes triangleNear = nearPlanesOf({t.vertex0, t.vertex1, t.vertex2}, facetNear.entry);
            TraceTrianglePlanes& planes = scene.trianglePlanes[static_cast<size_t>(i)];
            addPlanes(triangleNear.exit, planes.firstNearBlock, planes.nearBlocks);
            addPlanes(triangleNear.entry, planes.firstEntryBlock, planes.entryBlocks);
        }
    }

    scene.facetOf.assign(triangles.size(), 0);
    for (size_t f = 0; f < facetCount; ++f)
        for (int i : members[f])
            scene.facetOf[static_cast<size_t>(i)] = static_cast<std::uint16_t>(f);
    scene.planes.assign((facetCount + TRACE_BLOCK - 1) / TRACE_BLOCK, clear);
    for (size_t k = 0; k < facetCount; ++k)
        setPlane(scene.planes[k / TRACE_BLOCK], static_cast<int>(k % TRACE_BLOCK), k);
    scene.searchByPlanes = true;
}

} // namespace

void prepareTraceScene(const std::vector<MeshTriangle>& triangles, TraceScene& scene)
{
    scene.shades.resize(triangles.size());
    for (size_t i = 0; i < triangles.size(); ++i) {
        const MeshTriangle& t = triangles[i];
        scene.shades[i] = TraceShade {t.normal.x, t.normal.y, t.normal.z, t.frosting};
    }
    if (!scene.blocks.empty() && sameGeometry(triangles, scene.preparedFrom))
        return;
    scene.count = static_cast<int>(triangles.size());
    scene.padded = (scene.count + TRACE_BLOCK - 1) / TRACE_BLOCK * TRACE_BLOCK;
    const size_t n = static_cast<size_t>(scene.padded);
    for (std::vector<float>* field :
         {&scene.v0x, &scene.v0y, &scene.v0z, &scene.e1x, &scene.e1y, &scene.e1z, &scene.e2x, &scene.e2y, &scene.e2z,
          &scene.nx, &scene.ny, &scene.nz, &scene.cx, &scene.cy, &scene.cz, &scene.radiusSquared})
        field->assign(n, 0.0f);
    scene.octantMask.assign(n, 0u);
    scene.listIndex.assign(n, -1);

    // Lower, middle and upper parts of the stone apart, each by azimuth, so that a block holds
    // neighbouring triangles (with, on a convex stone, similar normals).
    std::vector<std::int32_t> order(triangles.size());
    std::iota(order.begin(), order.end(), 0);
    std::vector<std::pair<int, float>> keys(triangles.size());
    for (size_t i = 0; i < triangles.size(); ++i) {
        const Vec3f& c = triangles[i].normal;
        keys[i] = std::make_pair(c.z < -0.5f ? 0 : (c.z > 0.5f ? 2 : 1), std::atan2(c.y, c.x));
    }
    std::stable_sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
        return keys[static_cast<size_t>(a)] < keys[static_cast<size_t>(b)];
    });

    for (size_t i = 0; i < order.size(); ++i) {
        const MeshTriangle& t = triangles[static_cast<size_t>(order[i])];
        scene.listIndex[i] = order[i];
        scene.v0x[i] = t.vertex0.x;
        scene.v0y[i] = t.vertex0.y;
        scene.v0z[i] = t.vertex0.z;
        scene.e1x[i] = t.vertex1.x - t.vertex0.x;
        scene.e1y[i] = t.vertex1.y - t.vertex0.y;
        scene.e1z[i] = t.vertex1.z - t.vertex0.z;
        scene.e2x[i] = t.vertex2.x - t.vertex0.x;
        scene.e2y[i] = t.vertex2.y - t.vertex0.y;
        scene.e2z[i] = t.vertex2.z - t.vertex0.z;
        scene.nx[i] = t.normal.x;
        scene.ny[i] = t.normal.y;
        scene.nz[i] = t.normal.z;
        scene.cx[i] = t.centroid.x;
        scene.cy[i] = t.centroid.y;
        scene.cz[i] = t.centroid.z;
        scene.radiusSquared[i] = t.radiusSquared;
        scene.octantMask[i] = t.octantMask & 0xFFu;
    }

    // Block spheres: centre the mean of the centroids, radius the farthest triangle sphere.
    const int blocks = scene.padded / TRACE_BLOCK;
    const size_t paddedBlocks = static_cast<size_t>((blocks + TRACE_BLOCK - 1) / TRACE_BLOCK * TRACE_BLOCK);
    scene.blockX.assign(paddedBlocks, 0.0f);
    scene.blockY.assign(paddedBlocks, 0.0f);
    scene.blockZ.assign(paddedBlocks, 0.0f);
    scene.blockRadiusSquared.assign(paddedBlocks, -1.0f);
    scene.blockOctants.assign(paddedBlocks, 0u);
    scene.blockAxisX.assign(paddedBlocks, 0.0f);
    scene.blockAxisY.assign(paddedBlocks, 0.0f);
    scene.blockAxisZ.assign(paddedBlocks, 1.0f);
    scene.blockConeBound.assign(paddedBlocks, 2.0f);
    for (int b = 0; b < blocks; ++b) {
        double sx = 0, sy = 0, sz = 0;
        int members = 0;
        for (int i = b * TRACE_BLOCK; i < (b + 1) * TRACE_BLOCK && i < scene.count; ++i, ++members) {
            sx += scene.cx[static_cast<size_t>(i)];
            sy += scene.cy[static_cast<size_t>(i)];
            sz += scene.cz[static_cast<size_t>(i)];
        }
        sx /= members, sy /= members, sz /= members;
        double radius = 0;
        for (int i = b * TRACE_BLOCK; i < (b + 1) * TRACE_BLOCK && i < scene.count; ++i) {
            const size_t k = static_cast<size_t>(i);
            const double dx = scene.cx[k] - sx, dy = scene.cy[k] - sy, dz = scene.cz[k] - sz;
            const double r = std::sqrt(std::max(0.0f, scene.radiusSquared[k]));
            radius = std::max(radius, std::sqrt(dx * dx + dy * dy + dz * dz) + r);
        }
        const bool finite = std::isfinite(radius) && std::isfinite(sx) && std::isfinite(sy) && std::isfinite(sz);
        radius = radius * (1 + 1e-6) + BLOCK_SPHERE_MARGIN;
        scene.blockX[static_cast<size_t>(b)] = static_cast<float>(sx);
        scene.blockY[static_cast<size_t>(b)] = static_cast<float>(sy);
        scene.blockZ[static_cast<size_t>(b)] = static_cast<float>(sz);
        // A block with a non-finite value is always searched.
        scene.blockRadiusSquared[static_cast<size_t>(b)] =
            finite ? static_cast<float>(radius * radius * (1 + 1e-6)) : std::numeric_limits<float>::infinity();
        std::uint32_t octants = 0;
        for (int i = b * TRACE_BLOCK; i < (b + 1) * TRACE_BLOCK && i < scene.count; ++i)
            octants |= scene.octantMask[static_cast<size_t>(i)];
        scene.blockOctants[static_cast<size_t>(b)] = octants;
        setNormalCone(scene, b);
    }

    packBlocks(scene);
    prepareFacets(triangles, scene);
    scene.preparedFrom = triangles;
}
