// libFuzzer target for the materials library reader: any bytes parse without a crash, a hang or
// a read outside the input; what parses writes and reads back to the same written form.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "render/Material.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<Material> materials;
    unsigned version = 0;
    if (!parseMaterialsText(reinterpret_cast<const char*>(data), size, materials, version))
        return 0;
    const std::string written = materialsFileText(materials);
    std::vector<Material> reread;
    if (!parseMaterialsText(written.data(), written.size(), reread, version))
        std::abort(); // the written form must always read back
    if (materialsFileText(reread) != written)
        std::abort();
    return 0;
}
