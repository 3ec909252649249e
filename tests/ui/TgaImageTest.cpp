/*
 * Feeds the TGA decoder files assembled in memory and checks the pixels it returns. header() makes
 * the 18 header bytes, operator+ joins them with pixel data or run-length packets, and decoded()
 * runs the decoder and expects success. Good files must give rows from the top down with colours
 * in R, G, B order, however they were stored. Damaged files must be refused with an error text and
 * leave the caller's image alone.
 */
#include "ui/TgaImage.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<uint8_t>;

// A TGA header for a true-colour (or grey) picture.
Bytes header(int type, int width, int height, int bits, bool topDown = false, int idLength = 0)
{
    Bytes h(18, 0);
    h[0] = uint8_t(idLength);
    h[2] = uint8_t(type);
    // Sizes are stored low byte first: 8192 is 0x2000, so the bytes are 0x00 and 0x20.
    h[12] = uint8_t(width);
    h[13] = uint8_t(width >> 8);
    h[14] = uint8_t(height);
    h[15] = uint8_t(height >> 8);
    h[16] = uint8_t(bits);
    // The low bits give the number of alpha bits, 8 for 32-bit pixels; 0x20 says that the first
    // row in the file is the top one.
    h[17] = uint8_t((bits == 32 ? 8 : 0) | (topDown ? 0x20 : 0));
    // The identification field sits between header and pixels, and the decoder has to skip it.
    h.resize(h.size() + size_t(idLength), 'x');
    return h;
}

// The left side is taken by value and extended, so a chain of + lists a file's parts in the order
// they are stored.
Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The 2 x 2 test picture, top row red, green; bottom row blue, translucent white; as R, G, B, A.
const Bytes expectedRgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};

// File pixels are B, G, R, A.
const Bytes red = {0, 0, 255, 255}, green = {0, 255, 0, 255}, blue = {255, 0, 0, 255}, white = {255, 255, 255, 128};

TgaImage decoded(const Bytes& file)
{
    TgaImage image;
    std::string error;
    // A failure here is reported with the decoder's message but does not stop the test, so the
    // caller still gets an image to compare.
    EXPECT_TRUE(decodeTga(file.data(), file.size(), image, &error)) << error;
    return image;
}

TEST(TgaImage, BottomUpTopDownAndRunLengthDecodeAlike)
{
    struct Case {
        const char* name;
        Bytes file;
        bool rle;
    };
    // Every case describes the same picture. Bottom-up files start with blue and white, top-down
    // ones with red and green. A literal packet's byte is its pixel count less one: 0x01 copies
    // two pixels, and 0x03 copies four and so crosses from one row into the next.
    const Case cases[] = {
        {"uncompressed, bottom-up", header(2, 2, 2, 32) + blue + white + red + green, false},
        {"uncompressed, top-down", header(2, 2, 2, 32, true) + red + green + blue + white, false},
        {"uncompressed with identification field", header(2, 2, 2, 32, false, 5) + blue + white + red + green, false},
        {"literal packets", header(10, 2, 2, 32) + Bytes {0x01} + blue + white + Bytes {0x01} + red + green, true},
        {"one literal packet across rows", header(10, 2, 2, 32) + Bytes {0x03} + blue + white + red + green, true},
        {"top-down, literal packets", header(10, 2, 2, 32, true) + Bytes {0x03} + red + green + blue + white, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TgaImage image = decoded(c.file);
        EXPECT_EQ(image.width, 2);
        EXPECT_EQ(image.height, 2);
        EXPECT_EQ(image.bytesPerPixel, 4);
        EXPECT_EQ(image.rle, c.rle);
        EXPECT_EQ(image.pixels, expectedRgba);
    }
}

TEST(TgaImage, RunPacketRepeatsItsPixel)
{
    // 0x83 repeats the next pixel 4 times; 0x03 copies 4 literal pixels.
    TgaImage image =
        decoded(header(10, 8, 1, 24) + Bytes {0x83, 1, 2, 3} + Bytes {0x03, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    // The stored 1, 2, 3 comes out as 3, 2, 1, four times from the run and once more as the first
    // literal pixel.
    EXPECT_EQ(image.pixels, (Bytes {3, 2, 1, 3, 2, 1, 3, 2, 1, 3, 2, 1, 3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10}));
}

TEST(TgaImage, TwentyFourBitRowsAreReversedAndSwapped)
{
    // Rows (bottom) blue, blue and (top) red, red: row 0 becomes red, red as R, G, B.
    TgaImage image = decoded(header(2, 2, 2, 24) + Bytes {255, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 255});
    // The expected bytes equal the file's bytes: for this picture, turning the rows over and
    // swapping blue with red cancel out. Doing only one of the two would fail.
    EXPECT_EQ(image.pixels, (Bytes {255, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 255}));
}

TEST(TgaImage, GreyIsCopied)
{
    // With 8 bits a pixel, types 2 and 3 both give one byte per pixel. The rows are still turned
    // over, so 1, 2 and 3, 4 come out as 3, 4, 1, 2.
    for (int type : {2, 3}) {
        SCOPED_TRACE(type);
        TgaImage image = decoded(header(type, 2, 2, 8) + Bytes {1, 2, 3, 4});
        EXPECT_EQ(image.bytesPerPixel, 1);
        EXPECT_EQ(image.pixels, (Bytes {3, 4, 1, 2}));
    }
}

TEST(TgaImage, DamagedFilesAreRefusedAndOutputUntouched)
{
    // 0x87 repeats red 8 times, which exactly fills 4 x 2 pixels.
    const Bytes valid = header(10, 4, 2, 32) + Bytes {0x87} + red;
    struct Case {
        const char* name;
        Bytes file;
    };
    // The packet cases miss by one pixel: 0x88 gives 9 pixels and 0x86 gives 7 where 8 are needed,
    // and 0x01 gives 2 where 1 is. The huge image asks for 8192 x 8192 pixels, but its data holds
    // one run of 128.
    std::vector<Case> cases = {
        {"empty", {}},
        {"header cut short", Bytes(17, 0)},
        {"no pixels", header(2, 2, 2, 32)},
        {"last pixel cut short", header(2, 2, 2, 32) + blue + white + red + Bytes {0, 255, 0}},
        {"identification field past the end", header(2, 1, 1, 24, false, 0) + Bytes {}},
        {"run past the end of the image", header(10, 4, 2, 32) + Bytes {0x88} + red},
        {"literal packet past the end of the image", header(10, 1, 1, 24) + Bytes {0x01, 1, 2, 3, 4, 5, 6}},
        {"run-length data ends early", header(10, 4, 2, 32) + Bytes {0x86} + red},
        {"run pixel cut short", header(10, 4, 2, 32) + Bytes {0x87, 0, 0}},
        {"huge image from a few bytes", header(10, 8192, 8192, 32) + Bytes {0xff} + red},
        {"zero width", header(2, 0, 2, 24)},
        {"too large", header(2, 8193, 1, 8) + Bytes(8193, 0)},
        {"16-bit pixels", header(2, 1, 1, 16) + Bytes {0, 0}},
        {"8-bit run-length", header(10, 1, 1, 8) + Bytes {0x80, 1}},
        {"colour-mapped", header(1, 1, 1, 8) + Bytes {0}},
        {"unknown type", header(7, 1, 1, 24) + Bytes {0, 0, 0}},
    };
    // These two cases are patched by position, so a case inserted before them shifts the indices.
    cases[4].file[0] = 200; // identification length beyond the data
    cases[14].file[1] = 1;  // colour map present
    // Every proper prefix of a valid run-length file.
    for (size_t n = 0; n < valid.size(); ++n)
        cases.push_back({"prefix of a valid file", Bytes(valid.begin(), valid.begin() + long(n))});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TgaImage image;
        // A marker value: if it survives the call, the decoder did not write the width before
        // failing.
        image.width = 77;
        std::string error;
        EXPECT_FALSE(decodeTga(c.file.data(), c.file.size(), image, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(image.width, 77);
    }
    // The whole file does decode, so its prefixes above fail only because they are cut.
    TgaImage image = decoded(valid);
    EXPECT_EQ(image.pixels.size(), 4u * 2 * 4);
}

} // namespace
