#pragma once
// Pure geometric predicates of the faceting engine, the picking code and the ray tracer.
// Safe on any thread. The intersection tests are 32-bit, allocation-free inner loops.
#include <vector>

#include "core/model/Vec3.h"

// Divides by the length when the squared length is above 0; a zero vector stays zero.
void normalizeVector(Vec3d& v);

// Two-sided intersection of the line origin + t·direction with the triangle p0 p1 p2
// (Möller–Trumbore). Edges and corners hit; a ray in the triangle's plane does not.
// t comes back whatever its sign: the caller decides which t it accepts.
bool rayTriangleIntersect(const Vec3f& origin, const Vec3f& direction, const Vec3f& p0, const Vec3f& p1,
                          const Vec3f& p2, float& t);

// Whether the segment p–q touches the axis-aligned box (separating axes; touching overlaps).
bool segmentBoxOverlap(const Vec3f& p, const Vec3f& q, const Vec3f& boxMin, const Vec3f& boxMax);

// Sorts a facet polygon clockwise around its normal seen from the side the normal points to,
// measuring every angle from the first point's direction about the mean; the first point stays
// first. Fewer than three points are left alone.
void orderPolygonAroundNormal(std::vector<Vec3d>& points, const Vec3d& normal);

// The 32-bit twin for the mesh writers; leaves fewer than four points alone.
void orderPolygonAroundNormalF(std::vector<Vec3f>& points, const Vec3f& normal);

// Removes every point closer than d to another one, keeping the first of each close group.
void removeNearPoints(std::vector<Vec3d>& points, double d);

// Whether the ray passes within radius of the segment A–B near the segment (edge picking).
// On a hit returns the ray parameter t (≥ −1e-8) and the hit point.
bool rayCapsuleIntersect(const Vec3f& origin, const Vec3f& direction, const Vec3f& a, const Vec3f& b, float& t,
                         Vec3f& hit, float radius);

// (1 − t)·a + t·b per component of a colour.
void lerp4(const float a[4], const float b[4], float t, float out[4]);
