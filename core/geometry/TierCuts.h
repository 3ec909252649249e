#pragma once
// Queuing the cuts of one tier: the pending planes that Design::previewCuts applies and
// Design::commitPreviewFacets files into a tier. The design readers, the tests and the
// benchmarks all build their stones through these.
#include <cstdint>
#include <vector>

#include "core/model/Design.h"

// Appends one pending plane: the new facet of unit outward normal `normal` at `depth` from the
// origin (n·p ≤ depth stays in the stone).
void queueCut(Design& design, const Vec3d& normal, double depth, uint8_t flags = 0);

// Replaces the pending cuts by one plane per index angle (degrees) of a tier at `tierAngleDeg`
// and `depth`, each normal from anglesToNormal. With `markFirst` the first plane carries
// CUT_MARK_NEW (the facet at the cut tool's current index).
void queueTierCuts(Design& design, double tierAngleDeg, const std::vector<double>& indexAnglesDeg, double depth,
                   bool markFirst = false);

// The index angles (degrees) of teeth on a gear of `gear` teeth: tooth × 360 / gear.
std::vector<double> indexAnglesOfTeeth(const std::vector<double>& teeth, int gear);
