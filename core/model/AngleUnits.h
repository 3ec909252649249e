#pragma once
// Degrees and radians, once for the whole program. The double values are pi / 180 and its inverse
// to double precision; the float values are those the single-precision code has always turned
// angles with, kept bit for bit so that pinned images, previews and paths hold: DEG_TO_RAD_F is
// the float nearest pi / 180, RAD_TO_DEG_F one step below the float nearest 180 / pi.
constexpr double PI = 3.14159265358979323846;
constexpr double DEG_TO_RAD = PI / 180.0;
constexpr double RAD_TO_DEG = 180.0 / PI;

constexpr float PI_F = 3.1415927f;
constexpr float DEG_TO_RAD_F = 0.017453292f;
constexpr float RAD_TO_DEG_F = 57.295776f;

static_assert(DEG_TO_RAD_F == float(DEG_TO_RAD), "the float nearest pi / 180");
static_assert(PI_F == float(PI), "the float nearest pi");
