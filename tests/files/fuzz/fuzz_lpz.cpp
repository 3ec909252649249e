// libFuzzer target: the native design file reader on arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "core/files/LpzXml.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    lapizor_files::LpzFileData parsed;
    lapizor_files::parseLpzText(reinterpret_cast<const char*>(data), size, parsed);
    return 0;
}
