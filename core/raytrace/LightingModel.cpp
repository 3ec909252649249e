#include "core/raytrace/LightingModel.h"

#include "core/raytrace/RayTraceEngine.h"

#include <lodepng.h>

#include <fstream>
#include <memory>

namespace {

// A 256 x 256 picture needs far less; anything larger is not a lighting model.
constexpr std::streamoff MAX_LIGHTING_FILE_BYTES = 64 * 1024 * 1024;

} // namespace

bool decodeLightingMap(const std::vector<unsigned char>& png, LightingMap& out)
{
    // The header is checked before decoding, so a file claiming a huge picture costs nothing.
    unsigned width = 0, height = 0;
    lodepng::State state;
    if (png.empty() || lodepng_inspect(&width, &height, &state, png.data(), png.size()) != 0)
        return false;
    if (width != LIGHTING_MAP_SIDE || height != LIGHTING_MAP_SIDE)
        return false;
    std::vector<unsigned char> rgba;
    if (lodepng::decode(rgba, width, height, png, LCT_RGBA, 8) != 0)
        return false;
    if (width != LIGHTING_MAP_SIDE || height != LIGHTING_MAP_SIDE ||
        rgba.size() != static_cast<size_t>(LIGHTING_MAP_ENTRIES) * 4)
        return false;
    for (int i = 0; i < LIGHTING_MAP_ENTRIES; ++i) {
        const unsigned char* p = &rgba[static_cast<size_t>(i) * 4];
        out.entries[static_cast<size_t>(i)] = LightingEntry {p[0] / 128.0f, p[1] / 128.0f, p[2] / 128.0f, 1.0f};
    }
    return true;
}

bool readLightingMapFile(const std::string& path, LightingMap& out)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    if (size <= 0 || size > MAX_LIGHTING_FILE_BYTES)
        return false;
    file.seekg(0, std::ios::beg);
    std::vector<unsigned char> bytes(static_cast<size_t>(size));
    if (!file.read(reinterpret_cast<char*>(bytes.data()), size))
        return false;
    return decodeLightingMap(bytes, out);
}

bool loadLightingModel(const std::string& documentsRoot, const std::string& name)
{
    auto map = std::make_shared<LightingMap>();
    if (!readLightingMapFile(documentsRoot + "Lapizor/LightingModels/" + name + ".png", *map))
        return false;
    RayTraceEngine* engine = rayTraceEngine;
    if (!engine)
        return false;
    MutexGuard guard(engine->lock);
    engine->lightingMap = std::move(map);
    engine->lightingModelName = name;
    return true;
}

std::string currentLightingModelName()
{
    RayTraceEngine* engine = rayTraceEngine;
    if (!engine)
        return std::string();
    MutexGuard guard(engine->lock);
    return engine->lightingModelName;
}
