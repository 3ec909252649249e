// libFuzzer target for the TGA decoder: any input is either refused or decodes to an image whose
// pixel buffer matches its size exactly.
#include <cstdint>
#include <cstdlib>

#include "ui/TgaImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TgaImage image;
    if (decodeTga(data, size, image)) {
        const size_t expected = size_t(image.width) * size_t(image.height) * size_t(image.bytesPerPixel);
        if (image.pixels.size() != expected || image.width <= 0 || image.height <= 0)
            std::abort();
    }
    return 0;
}
