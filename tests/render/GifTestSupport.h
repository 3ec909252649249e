#pragma once
// Reading back the GIFs of the animation writer: a strict decoder of the tests' own (every block
// checked, every code read at the width a decoder reads it, the stop code required), a plain
// LZW coder to compare bytes with, and the outside tools (ImageMagick, gifsicle).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace gif_testing {

struct DecodedFrame {
    uint8_t controlPacked = 0; // graphic control extension's packed byte
    int delay = 0;
    int transparentIndex = -1;
    int width = 0, height = 0;
    uint8_t descriptorPacked = 0;
    std::vector<uint8_t> palette; // 768 bytes
    int codeSize = 0;
    std::vector<uint8_t> indices;        // width x height
    std::vector<int> clearWidths;        // the width each clear code was read at
    std::vector<size_t> subBlockLengths; // of the image data
    size_t dataBegin = 0, dataEnd = 0;   // file offsets: first length byte, after the terminator
    std::vector<uint8_t> composite;      // the canvas (RGBA) after this frame
};

struct DecodedGif {
    bool ok = false;
    std::string error;
    int width = 0, height = 0;
    bool loops = false;
    int loopCount = -1;
    std::vector<DecodedFrame> frames;
};

// Decodes the subset of GIF89a the writer produces and refuses anything else: a bad code, data
// that ends before the stop code, bytes after it, a pixel count other than the frame's, a
// missing trailer or bytes after it.
DecodedGif decodeGifStrictly(const std::vector<uint8_t>& bytes);

// LZW of the indices as sub-blocks and terminator, minimum code size 8, written plainly (a map
// for the dictionary). With `mendTrailingClear` false the clear before the stop code is written
// in the width of the last code, as the writer once did. `largestCode` gets the largest code
// assigned at the end.
std::vector<uint8_t> referenceLzw(const std::vector<uint8_t>& indices, bool mendTrailingClear,
                                  int* largestCode = nullptr);

std::vector<uint8_t> readFileBytes(const std::string& path);
bool writeFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// Every frame of the file composed on its canvas, as ImageMagick's convert -coalesce gives them
// (RGBA, frame after frame); empty when convert fails.
std::vector<uint8_t> coalescedByImageMagick(const std::string& path);

} // namespace gif_testing
