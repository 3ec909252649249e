#pragma once
// The one rule tying a facet's unit normal to the two numbers a cutter reads off the machine:
// the tier angle on the mast (degrees from +z) and the index angle on the wheel
// (tooth × 360 / gear). The normal is (sin a·sin g, −sin a·cos g, cos a) with g the index angle
// below 89.99° and 360° minus it from 89.99° on: index 0 points a facet toward −y on both sides.
#include <cstdint>

#include "core/model/Vec3.h"

// Tier angles from this value up belong to the pavilion side (the girdle included).
constexpr double PAVILION_SIDE_ANGLE = 89.99;

inline bool isPavilionSide(double tierAngleDeg) { return tierAngleDeg >= PAVILION_SIDE_ANGLE; }

void anglesToNormal(double tierAngleDeg, double indexAngleDeg, Vec3d& normal);

// Tier angle in [0, 180] and index angle in [0, 360); returns the index angle too. A normal with
// no horizontal component (a table or a flat bottom) gives index 0.
double normalToAngles(const Vec3d& normal, double& tierAngleDeg, double& indexAngleDeg);

// Facets of currentDesign (hidden tiers included) whose index position falls more than 0.05 of a
// tooth between the teeth of a gear of `gearTeeth`, and their mean offset in teeth.
void countOffGearFacets(int32_t gearTeeth, int32_t& count, float& meanOffset);
