#pragma once
// The one clipping step of the faceting engine and the small facet helpers around it.
//
// Planes are given as a·x + b·y + c·z + d with (a, b, c) the plane normal; the side where the
// value is not negative stays in the stone. A facet's own normal points outward, so cutting a new
// facet of outward normal n at depth δ keeps n·p ≤ δ: the plane (−n, δ).
#include <cstddef>
#include <vector>

#include "core/model/Design.h"

// The most plane cuts a design read from a file may ask for in all (every facet of every tier,
// each one plane). Each cut clips every facet the stone already has, so the engine's cost grows
// with the square of the cuts: a hostile file of a few hundred kilobytes would hold a reader for
// minutes. Real designs stay far below the limit (the largest among the test files has 205
// facets), and a design at it, every plane surviving, reads well within a second (bench_files).
// Readers refuse a file above it before they cut anything; cutting by hand is not bounded.
constexpr std::size_t DESIGN_FILE_CUT_LIMIT = 4096;

// Whether a design file that asks for `cutCount` plane cuts in all may be read. Every design
// reader counts what the file holds and asks this before it cuts or keeps any facet.
inline bool designFileCutsAllowed(std::size_t cutCount) { return cutCount <= DESIGN_FILE_CUT_LIMIT; }

// Clips one facet's polygon by a plane, keeping the side where n·p + d ≥ 1e-8 and the points on
// the plane (|n·p + d| ≤ 1e-5). Every section point found on the way (a point on the plane once
// per edge that touches it, and each edge crossing) is appended to sectionFacet's points, in the
// order found. The clipped polygon loses points within 2e-4 of an earlier one and is ordered
// around the facet's normal; a polygon wholly on the removed side ends up empty.
void clipPolygonByPlane(Facet& facet, const Vec3d& planeNormal, double d, Facet& sectionFacet);

// Area of the fan (p0, pk, pk+1); 0 below three points.
double polygonArea(const Facet& facet);

// The order of facets inside a tier by index angle: the difference of the integer keys
// trunc((i ≥ 359.995 ? i − 359.995 : i + 0.005) × 1000), so that 359.995 up to 360 sorts first.
int compareFacetsByIndex(const Facet& first, const Facet& second);

// Sorts a tier's facets with compareFacetsByIndex (equal keys in no particular order).
void sortFacetsByIndex(std::vector<Facet>& facets);

// Drops every point within 2e-4 (squared 4e-8) of an earlier kept one; the earlier one stays.
void removeSectionDuplicates(std::vector<Vec3d>& points);

// Whether a clipped facet is too small to stay in the stone: no area to speak of (below 1e-7,
// which also covers one or two points left touching the plane).
bool isSliverFacet(const Facet& facet);

// Cuts the stone by one plane: clips every facet of every visible tier of `stone` (except the
// tier equal to `skipMatching` by Tier::matches, when given), collecting the section points into
// sectionFacet. A clipped facet that became a sliver is removed unless its tier is a guide tier;
// a tier left without facets is removed.
void cutStoneByPlane(Design& stone, const Vec3d& planeNormal, double d, Facet& sectionFacet, const Tier* skipMatching);
