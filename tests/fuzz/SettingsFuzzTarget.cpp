// libFuzzer target for the settings file reader: any bytes load without a crash, a hang or a read
// outside the input, and every value reads through the getters.
#include <cstdint>
#include <string>

#include "core/settings/ConfigFile.h"
#include "tests/fuzz/FuzzScratch.h"

namespace {

// A private folder for the input file (the target never touches the user's settings).
std::string scratchFolder;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    scratchFolder = fuzz_support::makeScratchFolder("settings");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = scratchFolder + "/config";
    if (!fuzz_support::writeScratchFile(path, data, size))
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
