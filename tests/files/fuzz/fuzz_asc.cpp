// libFuzzer target: the GemCad text reader on arbitrary bytes, into a private design (as a
// browser reads) and into an edited one (welding and sorting too).
#include <cstddef>
#include <cstdint>

#include "core/files/GemcadFiles.h"
#include "core/model/Design.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Design design;
    readAscBuffer(design, reinterpret_cast<const char*>(data), size, (size & 1) != 0);
    return 0;
}
