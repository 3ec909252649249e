// The triangle mesh of the visible tiers, and the normalisation that centres the stone in z and
// scales it to a largest coordinate of 1.
#include "core/geometry/Mesh.h"

#include <algorithm>
#include <cmath>

// Corners and normal are narrowed to 32 bits first, and the offset, centroid and radius are
// computed from those narrowed values, so they agree with the triangle as stored rather than with
// the double polygon.
MeshTriangle makeMeshTriangle(const Vec3d& p0, const Vec3d& p1, const Vec3d& p2, const Vec3d& normal, float frosting)
{
    MeshTriangle tri;
    tri.vertex0 = toVec3f(p0);
    tri.vertex1 = toVec3f(p1);
    tri.vertex2 = toVec3f(p2);
    tri.normal = toVec3f(normal);
    tri.frosting = frosting;
    tri.octantMask = 0;
    tri.tableFlag = tri.normal.z > TABLE_NORMAL_Z ? 1 : 0;
    // A point p lies on the plane where n·p + planeOffset is 0: a table at z = 0.5 with normal (0,
    // 0, 1) gets −0.5.
    tri.planeOffset = -dot(tri.normal, tri.vertex0);
    tri.centroid = (tri.vertex0 + tri.vertex1 + tri.vertex2) * 0.33333f;
    // Measured from the centroid as stored, whose factor falls just short of a third, so the
    // sphere still reaches the farthest corner.
    const float r0 = lengthSquared(tri.vertex0 - tri.centroid);
    const float r1 = lengthSquared(tri.vertex1 - tri.centroid);
    const float r2 = lengthSquared(tri.vertex2 - tri.centroid);
    tri.radiusSquared = std::max(0.0f, std::max(r0, std::max(r1, r2)));
    return tri;
}

void appendFacetTriangles(const Facet& facet, std::vector<MeshTriangle>& out)
{
    const std::vector<Vec3d>& p = facet.points;
    // Written as k + 1 < size because size − 1 would wrap round for an empty polygon. Four points
    // give (p0, p1, p2) and (p0, p2, p3).
    for (size_t k = 1; k + 1 < p.size(); ++k)
        out.push_back(makeMeshTriangle(p[0], p[k], p[k + 1], facet.normal, facet.frosting));
}

// The caller provides room for i + 1 triangles, as nothing is checked here. Slot 2 starts at float
// 18 of the vertices and normals and at float 12 of the texture coordinates.
void writeTriangleArrays(const MeshTriangle& tri, size_t i, float* vertices, float* normals, float* texCoords)
{
    float* v = vertices + i * 9;
    float* n = normals + i * 9;
    float* t = texCoords + i * 6;
    const Vec3f* corners[3] = {&tri.vertex0, &tri.vertex1, &tri.vertex2};
    for (int c = 0; c < 3; ++c) {
        v[c * 3 + 0] = corners[c]->x;
        v[c * 3 + 1] = corners[c]->y;
        v[c * 3 + 2] = corners[c]->z;
        n[c * 3 + 0] = tri.normal.x;
        n[c * 3 + 1] = tri.normal.y;
        n[c * 3 + 2] = tri.normal.z;
        t[c * 2 + 0] = MESH_TEXCOORD_S;
        t[c * 2 + 1] = MESH_TEXCOORD_T;
    }
}

// Resets maxSquaredRadius, so the preview widens it for its new facets only after this call.
void Design::buildMesh()
{
    maxSquaredRadius = 0;
    mesh.clear();
    for (const Tier& tier : tiers) {
        if (!tier.visible)
            continue;
        for (const Facet& facet : tier.facets)
            appendFacetTriangles(facet, mesh);
    }

    const size_t count = mesh.size();
    meshVertices.reset(new float[count * 9]);
    meshNormals.reset(new float[count * 9]);
    meshTexCoords.reset(new float[count * 6]);
    for (size_t i = 0; i < count; ++i) {
        const MeshTriangle& tri = mesh[i];
        writeTriangleArrays(tri, i, meshVertices.get(), meshNormals.get(), meshTexCoords.get());
        maxSquaredRadius = std::max(maxSquaredRadius, lengthSquared(tri.vertex0));
        maxSquaredRadius = std::max(maxSquaredRadius, lengthSquared(tri.vertex1));
        maxSquaredRadius = std::max(maxSquaredRadius, lengthSquared(tri.vertex2));
    }
}

void Design::normalizeScale()
{
    double m = 0;
    for (const Tier& tier : tiers)
        for (const Facet& facet : tier.facets)
            for (const Vec3d& p : facet.points)
                m = std::max(m, std::max(std::fabs(p.x), std::max(std::fabs(p.y), std::fabs(p.z))));
    if (m == 0)
        return;
    // Depth scales with the points because n·p = depth is linear in p; the unit normals stay. A
    // largest coordinate of 2.5 gives 0.4.
    const double scale = 1 / m;
    for (Tier& tier : tiers) {
        tier.depth *= scale;
        for (Facet& facet : tier.facets)
            for (Vec3d& p : facet.points)
                p *= scale;
    }
}

void Design::centreVertically()
{
    double zMin = 100, zMax = -100;
    for (const Tier& tier : tiers)
        for (const Facet& facet : tier.facets)
            for (const Vec3d& p : facet.points) {
                zMin = std::min(zMin, p.z);
                zMax = std::max(zMax, p.z);
            }
    if (zMin > zMax)
        return; // no points: nothing to centre
    // For z from −0.6 to 1.0 this is 0.2, and the stone then spans −0.8 to 0.8.
    const double zc = zMin + (zMax - zMin) / 2;
    for (Tier& tier : tiers) {
        if (!tier.facets.empty()) {
            // The plane n·p = depth moved by −zc along z: depth − zc·nz for a unit normal.
            const Vec3d& n = tier.facets[0].normal;
            // With zc = 0.2 a table at depth 1.0 moves to 0.8, while a vertical facet (n.z = 0)
            // keeps its depth.
            tier.depth = tier.depth * (n.x * n.x + n.y * n.y) + (n.z * tier.depth - zc) * n.z;
        }
        for (Facet& facet : tier.facets)
            for (Vec3d& p : facet.points)
                p.z -= zc;
    }
}
