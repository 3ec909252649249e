// libFuzzer target: the GemCad binary reader on arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "core/files/GemBinary.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    lapizor_files::GemFileData parsed;
    lapizor_files::parseGemBytes(data, size, true, parsed);
    return 0;
}
