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

// A lighting model in the folder: its name (the file title, "Sky" for "Sky.PNG") and the file
// name it is read from.
struct LightingModelFile {
    std::string name;
    std::string fileName;
};

// Whether a file name may be a lighting model: its lower-cased form ends in ".png" and holds no
// earlier ".png" ("a.png.png" is not one).
bool hasLightingModelName(const std::string& fileName);

// Whether the file's PNG header (signature and IHDR chunk, the first 33 bytes alone) declares
// 256 x 256 pixels. The rest of the file is not read.
bool hasLightingModelHeader(const std::string& path);

// Every lighting model of a folder (path ending in '/'): the entries with a model's name and
// header and a non-empty title, sorted by name without regard to case (ties by bytes, so the
// order is the same on every file system). A missing folder gives none.
std::vector<LightingModelFile> findLightingModelFiles(const std::string& folder);

// Loads documentsRoot + "Lapizor/LightingModels/" + fileName into the running engine
// (rayTraceEngine) as the model called `name`: the file is decoded into a new map, which is
// swapped in under the engine lock, so a job already rendering finishes with the map it started
// with. True on success; false leaves the engine's map and name as they were (also when no
// engine runs).
bool loadLightingModelFile(const std::string& documentsRoot, const std::string& name, const std::string& fileName);

// Loads the model called `name` (a design file's or the settings' name): the first model of the
// folder listing with that name, failing that the first with that name without regard to case.
bool loadLightingModel(const std::string& documentsRoot, const std::string& name);

// The current model's name (empty until one is loaded), read under the engine lock.
std::string currentLightingModelName();
