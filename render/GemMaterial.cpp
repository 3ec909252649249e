/*
 * Holds the fixed gem table and finds a row by refractive index, trying a tight bound over the
 * whole table before a wider one.
 */
#include "render/GemMaterial.h"

#include <cmath>

// Row order decides between equal indices: 1.65 gives Peridot, not Dioptase.
const GemMaterial GEM_MATERIALS[GEM_MATERIAL_COUNT] = {
    {"Fluorite", 3.18f, 1.43f},   {"Opal", 2.15f, 1.45f},           {"Quartz", 2.65f, 1.54f},
    {"Beryl", 2.76f, 1.58f},      {"Topaz", 3.54f, 1.61f},          {"Tourmaline", 3.06f, 1.62f},
    {"Apatite", 3.20f, 1.63f},    {"Peridot", 3.30f, 1.65f},        {"Dioptase", 3.32f, 1.65f},
    {"Tanzanite", 3.24f, 1.69f},  {"Spinel", 3.60f, 1.72f},         {"Pyrope", 3.78f, 1.74f},
    {"Tsavorite", 3.64f, 1.74f},  {"Hessonite", 3.61f, 1.74f},      {"Corundum", 4.00f, 1.76f},
    {"Rhodolite", 3.84f, 1.76f},  {"Zircon", 4.65f, 1.81f},         {"Spessartine", 4.19f, 1.80f},
    {"Demantoid", 3.84f, 1.88f},  {"Cubic Zirconia", 5.80f, 2.15f}, {"Diamond", 3.52f, 2.42f},
    {"Moissanite", 3.22f, 2.65f}, {"Rutile", 4.23f, 2.85f},
};

namespace {

// Returns the first row inside the bound, not the nearest one.
int firstWithin(float refractiveIndex, float tolerance)
{
    for (int i = 0; i < GEM_MATERIAL_COUNT; ++i)
        if (std::fabs(refractiveIndex - GEM_MATERIALS[i].refractiveIndex) < tolerance)
            return i;
    return -1;
}

} // namespace

int findGemMaterial(float refractiveIndex)
{
    // Several stones share an index (Peridot and Dioptase): the closer bound first, the table's
    // order within it.
    const int close = firstWithin(refractiveIndex, 0.005f);
    // For 1.62 the tight pass finds Tourmaline, where the wide bound alone would stop at Topaz,
    // 0.01 away but earlier. 1.67 is 0.02 from its nearest rows and gives -1.
    return close >= 0 ? close : firstWithin(refractiveIndex, 0.015f);
}
