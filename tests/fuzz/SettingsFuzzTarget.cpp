// libFuzzer target for the settings file reader: any bytes load without a crash, a hang or a read
// outside the input, and every value reads through the getters.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "core/settings/ConfigFile.h"

namespace {

// A private folder for the input file (the target never touches the user's settings).
std::string scratchFolder;

bool writeFile(const std::string& path, const uint8_t* data, size_t size)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool ok = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && ok;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char pattern[] = "/tmp/lapizor-fuzz-settings-XXXXXX";
    if (!mkdtemp(pattern))
        std::abort();
    scratchFolder = pattern;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = scratchFolder + "/config";
    if (!writeFile(path, data, size))
        return 0;
    ConfigFile store;
    if (!store.load(path))
        return 0;
    for (const ConfigEntry& entry : store.entries()) {
        store.getString(entry.key.c_str(), "");
        store.getFloat(entry.key.c_str(), 0);
        store.getColor(entry.key.c_str(), ConfigColor {});
    }
    return 0;
}
