/*
 * Turns the bytes of a TGA file into tightly packed rows, top row first, in the channel order GL
 * takes. The header is checked field by field before anything is allocated, then the pixels are
 * decoded in file order, raw or through decodeRle, and the rows are flipped if the file starts at
 * the bottom. Each refusal goes through fail, and the result is built in a local image that
 * reaches the caller only at the end.
 */
#include "ui/TgaImage.h"

#include <cstring>

namespace {

constexpr size_t HEADER_SIZE = 18;
constexpr int TYPE_TRUE_COLOUR = 2;
constexpr int TYPE_GREY = 3;
constexpr int TYPE_RLE_TRUE_COLOUR = 10;
constexpr uint8_t ORIGIN_TOP_BIT = 0x20;

bool fail(std::string* error, const char* why)
{
    if (error)
        *error = why;
    return false;
}

// File pixel (B, G, R, A) to image pixel (R, G, B, A); grey is copied.
void storePixel(const uint8_t* from, uint8_t* to, int bytesPerPixel)
{
    if (bytesPerPixel == 1) {
        to[0] = from[0];
        return;
    }
    // Red and blue swap places, so the two pointers must not overlap: decoding in place would
    // overwrite blue before it is read.
    to[0] = from[2];
    to[1] = from[1];
    to[2] = from[0];
    if (bytesPerPixel == 4)
        to[3] = from[3];
}

// Reads run-length packets from [p, end) until pixelCount pixels are out. Refuses a packet that
// would pass the end of the file or the image.
bool decodeRle(const uint8_t* p, const uint8_t* end, int bpp, size_t pixelCount, uint8_t* out, std::string* error)
{
    size_t done = 0;
    while (done < pixelCount) {
        if (p >= end)
            return fail(error, "run-length data ends early");
        const uint8_t header = *p++;
        // The low seven bits hold the count less one: 0x83 is a run of 4 pixels, 0x03 four literal
        // pixels, and a packet never has zero, so the loop always advances.
        const size_t count = (header & 0x7f) + 1u;
        if (count > pixelCount - done)
            return fail(error, "run-length packet runs past the end of the image");
        const bool run = header & 0x80;
        // A run stores one pixel however long it is; a literal packet stores each of its pixels.
        const size_t bytesNeeded = run ? size_t(bpp) : count * size_t(bpp);
        if (size_t(end - p) < bytesNeeded)
            return fail(error, "run-length data ends early");
        for (size_t i = 0; i < count; ++i, ++done)
            storePixel(run ? p : p + i * bpp, out + done * bpp, bpp);
        p += bytesNeeded;
    }
    return true;
}

} // namespace

bool decodeTga(const uint8_t* data, size_t length, TgaImage& out, std::string* error)
{
    if (!data || length < HEADER_SIZE)
        return fail(error, "file shorter than a TGA header");
    const size_t idLength = data[0];
    const int colourMapType = data[1];
    const int type = data[2];
    // Sizes are little-endian: bytes 0x00, 0x02 give 512.
    const int width = data[12] | (data[13] << 8);
    const int height = data[14] | (data[15] << 8);
    const int bits = data[16];
    const bool topDown = data[17] & ORIGIN_TOP_BIT;

    if (colourMapType != 0)
        return fail(error, "colour-mapped TGA images are not supported");
    if (type != TYPE_TRUE_COLOUR && type != TYPE_GREY && type != TYPE_RLE_TRUE_COLOUR)
        return fail(error, "unsupported TGA image type");
    const bool rle = type == TYPE_RLE_TRUE_COLOUR;
    const bool depthOk = type == TYPE_GREY ? bits == 8
                         : rle             ? (bits == 24 || bits == 32)
                                           : (bits == 8 || bits == 24 || bits == 32);
    if (!depthOk)
        return fail(error, "unsupported TGA pixel depth");
    if (width == 0 || height == 0 || width > TGA_MAX_SIDE || height > TGA_MAX_SIDE)
        return fail(error, "TGA image size out of range");
    // The subtraction cannot wrap, because shorter files were refused above; it also keeps the
    // pixel pointer within the data.
    if (length - HEADER_SIZE < idLength)
        return fail(error, "TGA identification field runs past the end of the file");

    const int bpp = bits / 8;
    const size_t pixelCount = size_t(width) * size_t(height);
    const size_t imageBytes = pixelCount * size_t(bpp);
    const uint8_t* p = data + HEADER_SIZE + idLength;
    const uint8_t* end = data + length;
    const size_t available = size_t(end - p);
    // Bound the allocation by what the data can describe: raw needs every byte, and one run
    // packet of 1 + bpp bytes gives at most 128 pixels.
    if (!rle && available < imageBytes)
        return fail(error, "TGA pixel data ends early");
    // For 1280 pixels at 3 bytes each, at least 10 packets of 4 bytes are needed, so 39 bytes (9
    // packets) are refused here. Rounding down lets some short files through, and decodeRle
    // refuses those.
    if (rle && pixelCount / 128 > available / size_t(1 + bpp))
        return fail(error, "run-length data too short for the image size");

    // Decode in file order, then put the rows top down.
    std::vector<uint8_t> fileOrder(imageBytes);
    if (rle) {
        if (!decodeRle(p, end, bpp, pixelCount, fileOrder.data(), error))
            return false;
    } else {
        for (size_t i = 0; i < pixelCount; ++i)
            storePixel(p + i * bpp, fileOrder.data() + i * bpp, bpp);
    }
    TgaImage image;
    image.width = width;
    image.height = height;
    image.bytesPerPixel = bpp;
    image.rle = rle;
    if (topDown) {
        image.pixels = std::move(fileOrder);
    } else {
        // The flip needs a second buffer of the same size. With height 3, picture row 0 comes from
        // file row 2.
        image.pixels.resize(imageBytes);
        const size_t rowBytes = size_t(width) * bpp;
        for (int row = 0; row < height; ++row)
            std::memcpy(&image.pixels[size_t(row) * rowBytes], &fileOrder[size_t(height - 1 - row) * rowBytes],
                        rowBytes);
    }
    out = std::move(image);
    return true;
}

void freeTgaImage(TgaImage& image)
{
    // clear alone keeps the capacity, so shrink_to_fit asks for the memory back. The width and
    // height stay, and uploadTexture would return 0 for such an image because its pixels are too
    // few.
    image.pixels.clear();
    image.pixels.shrink_to_fit();
}
