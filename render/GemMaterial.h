#pragma once
// The gem materials of the size and yield calculator: a name, a specific gravity (grams per cm³,
// which turns a stone's volume into its weight) and the refractive index by which the render
// panel's optics pick one. A fixed table; nothing reads it from a file.
constexpr int GEM_MATERIAL_COUNT = 23;

struct GemMaterial {
    const char* name;
    float specificGravity;
    float refractiveIndex;
};

// In the order the material list shows them.
extern const GemMaterial GEM_MATERIALS[GEM_MATERIAL_COUNT];

// The first row whose refractive index lies strictly within 0.005 of `refractiveIndex`, else the
// first strictly within 0.015; -1 when none does (the choice is then left as it was).
int findGemMaterial(float refractiveIndex);
