// libFuzzer target: the native design file reader on arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "core/files/LpzFile.h"
#include "core/model/Design.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Design design;
    readLpzBuffer(design, reinterpret_cast<const char*>(data), size, (size & 1) != 0);
    return 0;
}
