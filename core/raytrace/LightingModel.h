#pragma once
// The light around the stone: a 256 x 256 picture looked up by the direction of a ray that
// leaves the stone (column from x, row from y).
#include <string>
#include <vector>

constexpr int LIGHTING_MAP_SIDE = 256;
constexpr int LIGHTING_MAP_ENTRIES = LIGHTING_MAP_SIDE * LIGHTING_MAP_SIDE;

struct LightingEntry {
    float r = 1, g = 1, b = 1, a = 1;
};

// Entry index = column + 256 * row; row 0 is the top row of the image. Channel = byte / 128,
// so an entry ranges 0 .. 255/128 and a mid-grey of 128 is exactly 1. A new map is all 1.
struct LightingMap {
    std::vector<LightingEntry> entries = std::vector<LightingEntry>(LIGHTING_MAP_ENTRIES);
};

// Decodes a PNG file held in memory into a map. Only an image of exactly 256 x 256 pixels is
// taken (any colour type; alpha ignored). On failure returns false and leaves out untouched.
// Safe for untrusted input.
bool decodeLightingMap(const std::vector<unsigned char>& png, LightingMap& out);

// Reads and decodes a lighting-model file. False (out untouched) when the file cannot be
// read or is not a 256 x 256 PNG.
bool readLightingMapFile(const std::string& path, LightingMap& out);

// Loads documentsRoot + "Lapizor/LightingModels/" + name + ".png" into the running engine
// (rayTraceEngine): the file is decoded into a new map, which is swapped in under the engine
// lock, so a job already rendering finishes with the map it started with. True on success;
// false leaves the engine's map and name as they were (also when no engine runs).
bool loadLightingModel(const std::string& documentsRoot, const std::string& name);

// The current model's name (empty until one is loaded), read under the engine lock.
std::string currentLightingModelName();
