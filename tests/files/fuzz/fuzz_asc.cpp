// libFuzzer target: the GemCad text reader on arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "core/files/AscText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    lapizor_files::AscFileData parsed;
    lapizor_files::parseAscText(reinterpret_cast<const char*>(data), size, 96, parsed);
    return 0;
}
