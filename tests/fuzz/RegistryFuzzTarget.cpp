// libFuzzer target for the registry file reader: the registry file holds any bytes, and reading
// its values never crashes, hangs or reads outside the file. The registry lives in a private
// configuration folder (XDG_CONFIG_HOME), never the user's.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "platform/DocumentsRoot.h"
#include "platform/Registry.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char pattern[] = "/tmp/lapizor-fuzz-registry-XXXXXX";
    if (!mkdtemp(pattern))
        std::abort();
    setenv("XDG_CONFIG_HOME", pattern, 1);
    if (!createFolder(folderOfPath(registryFilePath())))
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::FILE* file = std::fopen(registryFilePath().c_str(), "wb");
    if (!file)
        return 0;
    const bool written = std::fwrite(data, 1, size, file) == size;
    if (std::fclose(file) != 0 || !written)
        return 0;
    for (const char* name : {"RootPath", "AppLocation", ""})
        readRegistryString(name);
    return 0;
}
