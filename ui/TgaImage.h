#pragma once
// The TGA image decoder for the UI textures (atlas, frosted texture, font page).
//
// Safe for untrusted input: every size, offset and run is checked against the file and the image,
// and a damaged file is refused with a reason instead of being read or written past.
//
// Accepted: uncompressed true colour (type 2, 24 or 32 bits), uncompressed grey (type 3, or type 2
// with 8 bits), run-length true colour (type 10, 24 or 32 bits). Pixels are stored B, G, R (A) in
// the file as the format defines, in both literal and run packets. The descriptor's origin bit is
// honoured: a top-down file decodes like the bottom-up file of the same picture.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A decoded picture: rows from the top of the picture down, each pixel R, G, B (A), or one grey byte.
struct TgaImage {
    int width = 0;
    int height = 0;
    int bytesPerPixel = 0; // 1, 3 or 4
    bool rle = false;      // the file was run-length encoded
    std::vector<uint8_t> pixels;
};

// Largest side accepted, in pixels (GL 1.x textures are far smaller in practice).
constexpr int TGA_MAX_SIDE = 8192;

// Decodes `length` bytes of a TGA file into `out`. On failure returns false, leaves `out`
// untouched and, when `error` is given, says why.
bool decodeTga(const uint8_t* data, size_t length, TgaImage& out, std::string* error = nullptr);

// Frees the pixels of an image.
void freeTgaImage(TgaImage& image);
