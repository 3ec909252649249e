#pragma once
// Turning facet polygons into the 32-bit triangles the tracer, the drawing and the metrics use.
#include <vector>

#include "core/model/Design.h"

// Above this normal z (32-bit) a triangle faces straight up: a table triangle.
constexpr float TABLE_NORMAL_Z = 0.999f;

// One fan triangle of a facet with every derived value filled: plane offset −(n·v0), centroid
// (sum × 0.33333f), squared radius about the centroid, frosting, table flag; octant mask 0.
MeshTriangle makeMeshTriangle(const Vec3d& p0, const Vec3d& p1, const Vec3d& p2, const Vec3d& normal, float frosting);

// Appends the fan (p0, pk, pk+1) of a facet; nothing below three points.
void appendFacetTriangles(const Facet& facet, std::vector<MeshTriangle>& out);

// Writes a triangle into OpenGL client arrays at triangle slot i: 9 vertex floats, the normal
// three times and the white-patch texture coordinate three times.
void writeTriangleArrays(const MeshTriangle& tri, size_t i, float* vertices, float* normals, float* texCoords);
