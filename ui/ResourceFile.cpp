#include "ui/ResourceFile.h"

#include <cstdio>
#include <memory>

namespace {

std::string& folderSetting()
{
    static std::string folder = "../res/drawable/";
    return folder;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

} // namespace

const std::string& resourceFolder() { return folderSetting(); }

void setResourceFolder(const std::string& folder)
{
    folderSetting() = folder.empty() || folder.back() == '/' ? folder : folder + '/';
}

std::optional<ResourceBytes> readResourceFile(const std::string& name, const std::string& extension)
{
    const std::string path = resourceFolder() + name + "." + extension;
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return std::nullopt;
    // Read in chunks rather than trusting a size from seeking: the file may be a pipe or may
    // change while it is read. The bound keeps a hostile file from exhausting memory.
    ResourceBytes result;
    uint8_t chunk[16384];
    for (;;) {
        const size_t got = std::fread(chunk, 1, sizeof chunk, file.get());
        if (got > 0) {
            if (result.bytes.size() + got > RESOURCE_MAX_BYTES)
                return std::nullopt;
            result.bytes.insert(result.bytes.end(), chunk, chunk + got);
        }
        if (got < sizeof chunk) {
            if (std::ferror(file.get()))
                return std::nullopt;
            break;
        }
    }
    result.length = result.bytes.size();
    result.bytes.resize(result.length + RESOURCE_PADDING, 0);
    return result;
}
