#pragma once
// The four lighting models the program ships, as the PNG bytes it writes into an empty
// lighting-model folder: "Random.png", "Isometric.png", "Cosine.png", "Angle Rings.png"
// (256 x 256, indexed colour). The bytes are generated at build time by lapizor_lightgen
// (tools/LightingModelGenerator.cpp), which tells what each picture holds.
#include <cstddef>

struct BuiltinLightingModel {
    const char* fileName;
    const unsigned char* bytes;
    size_t size;
};

constexpr int BUILTIN_LIGHTING_MODEL_COUNT = 4;

extern const BuiltinLightingModel BUILTIN_LIGHTING_MODELS[BUILTIN_LIGHTING_MODEL_COUNT];
