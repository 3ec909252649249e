// libFuzzer target for the BMF font description reader: never a read outside the input, and
// every glyph kept has a non-negative id.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ui/BitmapFont.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact-size copy, so that AddressSanitizer sees any read past the end.
    std::vector<uint8_t> copy(data, data + size);
    BitmapFont font;
    parseBitmapFont(font, copy.data(), copy.size(), 0);
    for (const auto& entry : font.glyphs)
        if (entry.first < 0)
            std::abort();
    font.measureText("abc|\xb0", 20);
    return 0;
}
