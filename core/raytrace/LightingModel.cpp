/*
 * Finds, checks and loads square PNG pictures as lighting maps for the ray tracer. Loading by name
 * lists the folder, picks the matching file, decodes it into a fresh map and then hands map and
 * name to the engine together under the engine's lock. Listing reads just the header of each
 * candidate, so a picture with damaged pixel data can be listed and still fail to load. Any
 * failure leaves the engine's current model in place.
 */
#include "core/raytrace/LightingModel.h"

#include "core/model/StringUtil.h"
#include "core/raytrace/RayTraceEngine.h"

#include <lodepng.h>

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

// A 256 x 256 picture needs far less; anything larger is not a lighting model.
constexpr std::streamoff MAX_LIGHTING_FILE_BYTES = 64 * 1024 * 1024;

// A file title is kept to 255 bytes.
constexpr size_t LIGHTING_NAME_BYTES = 256;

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
    // decode sets width and height again from the picture itself. The size test guarantees the
    // four bytes per entry that the loop below indexes.
    if (width != LIGHTING_MAP_SIDE || height != LIGHTING_MAP_SIDE ||
        rgba.size() != static_cast<size_t>(LIGHTING_MAP_ENTRIES) * 4)
        return false;
    for (int i = 0; i < LIGHTING_MAP_ENTRIES; ++i) {
        const unsigned char* p = &rgba[static_cast<size_t>(i) * 4];
        // Byte 128 maps to 1.0, so a picture can also brighten: 255 gives about 1.99 and 0 gives
        // 0. The picture's alpha is ignored. out is first written here, after every check has
        // passed.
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
    // tellg returns −1 on failure, which the test below refuses together with an empty file.
    const std::streamoff size = file.tellg();
    if (size <= 0 || size > MAX_LIGHTING_FILE_BYTES)
        return false;
    file.seekg(0, std::ios::beg);
    std::vector<unsigned char> bytes(static_cast<size_t>(size));
    if (!file.read(reinterpret_cast<char*>(bytes.data()), size))
        return false;
    return decodeLightingMap(bytes, out);
}

bool hasLightingModelName(const std::string& fileName)
{
    std::string lower = fileName;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The first ".png" must also be the end of the name, so "a.png.png" does not count.
    const size_t found = lower.find(".png");
    return found != std::string::npos && found + 4 == lower.size();
}

bool hasLightingModelHeader(const std::string& path)
{
    // Signature (8) + IHDR length, type, 13 data bytes and CRC (25).
    constexpr size_t HEADER_BYTES = 33;
    unsigned char header[HEADER_BYTES];
    std::ifstream file(path, std::ios::binary);
    // A file shorter than the 33 bytes fails the read and is refused.
    if (!file || !file.read(reinterpret_cast<char*>(header), HEADER_BYTES))
        return false;
    unsigned width = 0, height = 0;
    lodepng::State state;
    return lodepng_inspect(&width, &height, &state, header, HEADER_BYTES) == 0 && width == LIGHTING_MAP_SIDE &&
           height == LIGHTING_MAP_SIDE;
}

std::vector<LightingModelFile> findLightingModelFiles(const std::string& folder)
{
    std::vector<LightingModelFile> models;
    std::error_code error;
    // With the error_code overload a missing or unreadable folder gives an empty list instead of
    // an exception.
    std::filesystem::directory_iterator entries(folder, error);
    if (error)
        return models;
    for (const std::filesystem::directory_entry& entry : entries) {
        // Only regular files (a symbolic link to one counts): opening a FIFO would wait for a
        // writer for ever.
        std::error_code typeError;
        if (!entry.is_regular_file(typeError))
            continue;
        const std::string fileName = entry.path().filename().string();
        // The name test comes first, so files with other names are never opened. folder is joined
        // to the name as it is and must therefore end with a separator.
        if (!hasLightingModelName(fileName) || !hasLightingModelHeader(folder + fileName))
            continue;
        char title[LIGHTING_NAME_BYTES];
        fileTitle(fileName.c_str(), title, sizeof title);
        if (title[0] != 0)
            models.push_back(LightingModelFile {title, fileName});
    }
    std::sort(models.begin(), models.end(), [](const LightingModelFile& a, const LightingModelFile& b) {
        // Directory order is unspecified. Names that differ only in case, or not at all, fall back
        // to the file name, which keeps the list the same from call to call.
        const int folded = strcasecmp(a.name.c_str(), b.name.c_str());
        return folded != 0 ? folded < 0 : a.fileName < b.fileName;
    });
    return models;
}

bool loadLightingModelFile(const std::string& documentsRoot, const std::string& name, const std::string& fileName)
{
    // File reading and decoding happen before the lock is taken, so users of the engine wait only
    // for the exchange of map and name.
    auto map = std::make_shared<LightingMap>();
    if (!readLightingMapFile(documentsRoot + "Lapizor/LightingModels/" + fileName, *map))
        return false;
    RayTraceEngine* engine = rayTraceEngine;
    if (!engine)
        return false;
    MutexGuard guard(engine->lock);
    engine->lightingMap = std::move(map);
    engine->lightingModelName = name;
    return true;
}

bool loadLightingModel(const std::string& documentsRoot, const std::string& name)
{
    const std::vector<LightingModelFile> models = findLightingModelFiles(documentsRoot + "Lapizor/LightingModels/");
    // An exact match wins over one that ignores case: with both "Day" and "day" in the folder,
    // each request finds its own file. The second search serves names whose case has changed.
    auto found = std::find_if(models.begin(), models.end(), [&](const LightingModelFile& m) { return m.name == name; });
    if (found == models.end())
        found = std::find_if(models.begin(), models.end(),
                             [&](const LightingModelFile& m) { return strcasecmp(m.name.c_str(), name.c_str()) == 0; });
    return found != models.end() && loadLightingModelFile(documentsRoot, found->name, found->fileName);
}

std::string currentLightingModelName()
{
    RayTraceEngine* engine = rayTraceEngine;
    if (!engine)
        return std::string();
    // The returned copy is made before the guard releases the lock, so a load on another thread
    // cannot change the name halfway through.
    MutexGuard guard(engine->lock);
    return engine->lightingModelName;
}
