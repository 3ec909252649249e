// libFuzzer target: the GemCad binary reader on arbitrary bytes; interactive reads also take
// the preform block.
#include <cstddef>
#include <cstdint>

#include "core/files/GemcadFiles.h"
#include "core/model/Design.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Design design;
    readGemBuffer(design, data, size, (size & 1) != 0);
    return 0;
}
