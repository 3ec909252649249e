#include "render/GifEncoder.h"

#include <cstring>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include "core/model/AtomicFile.h"
#include "tests/render/GifTestSupport.h"
#include "tests/support/RunTool.h"
#include "tests/support/TestPaths.h"

using namespace gif_testing;
using testing_support::runTool;
using testing_support::TempDir;
using testing_support::ToolResult;

namespace {

using Bytes = std::vector<uint8_t>;

struct Rgb {
    uint8_t r, g, b;
};

Bytes solidFrame(int width, int height, Rgb colour)
{
    Bytes frame(static_cast<size_t>(width) * height * 4, 255);
    for (size_t i = 0; i < frame.size(); i += 4) {
        frame[i] = colour.r;
        frame[i + 1] = colour.g;
        frame[i + 2] = colour.b;
    }
    return frame;
}

void setPixel(Bytes& frame, size_t pixel, Rgb colour)
{
    frame[pixel * 4] = colour.r;
    frame[pixel * 4 + 1] = colour.g;
    frame[pixel * 4 + 2] = colour.b;
    frame[pixel * 4 + 3] = 255;
}

Bytes noiseFrame(int width, int height, unsigned seed)
{
    std::mt19937 random(seed);
    Bytes frame(static_cast<size_t>(width) * height * 4);
    for (uint8_t& byte : frame)
        byte = static_cast<uint8_t>(random() & 0xFF);
    return frame;
}

// Writes the frames, each with the same delay, into `path`.
bool writeGif(const std::string& path, int width, int height, int delay, const std::vector<Bytes>& frames)
{
    GifEncoder encoder;
    if (!gifOpen(encoder, path.c_str(), width, height, delay))
        return false;
    bool ok = true;
    for (const Bytes& frame : frames)
        ok = gifAddFrame(encoder, frame.data(), width, height, delay) && ok;
    return gifClose(encoder) && ok;
}

// The RGB of every pixel of a composite equals the frame's, and every pixel is opaque.
void expectSameImage(const Bytes& rgbaComposite, const Bytes& frame)
{
    ASSERT_EQ(rgbaComposite.size(), frame.size());
    size_t wrong = 0;
    for (size_t i = 0; i < frame.size(); i += 4)
        if (std::memcmp(&rgbaComposite[i], &frame[i], 3) != 0 || rgbaComposite[i + 3] != 255)
            ++wrong;
    EXPECT_EQ(wrong, 0u) << "pixels that differ";
}

// What every frame of the writer has: the graphic control 05 dd dd 00 with transparent index 0,
// descriptor 0x87, code size 8, sub-blocks of 255 bytes but the last.
void expectWriterFrameLayout(const DecodedGif& gif, const Bytes& bytes)
{
    for (const DecodedFrame& frame : gif.frames) {
        EXPECT_EQ(frame.controlPacked, 0x05);
        EXPECT_EQ(frame.transparentIndex, 0);
        EXPECT_EQ(frame.descriptorPacked, 0x87);
        EXPECT_EQ(frame.codeSize, 8);
        ASSERT_FALSE(frame.subBlockLengths.empty());
        for (size_t i = 0; i + 1 < frame.subBlockLengths.size(); ++i)
            EXPECT_EQ(frame.subBlockLengths[i], 255u) << "sub-block " << i;
        EXPECT_EQ(frame.palette[0] | frame.palette[1] | frame.palette[2], 0) << "entry 0 is black";
        // The bytes of the control block right before the descriptor.
        const size_t descriptor = frame.dataBegin - 1 - 768 - 10;
        const uint8_t control[] = {
            0x21, 0xF9, 0x04, 0x05, static_cast<uint8_t>(frame.delay & 0xFF), static_cast<uint8_t>(frame.delay >> 8),
            0x00, 0x00};
        EXPECT_EQ(std::memcmp(&bytes[descriptor - 8], control, 8), 0);
    }
}

// What gifsicle said but the note that writing so many colours needs local tables (which the
// file has).
std::string gifsicleComplaints(const std::string& err)
{
    std::istringstream lines(err);
    std::string kept;
    for (std::string line; std::getline(lines, line);)
        if (line.find("too many colors, using local colormaps") == std::string::npos &&
            line.find("You may want to try") == std::string::npos)
            kept += line + "\n";
    return kept;
}

// The file decodes in the strict decoder and in gifsicle, and ImageMagick composes every frame
// as the strict decoder does. Returns the strict decoding.
DecodedGif decodeEverywhere(const std::string& path)
{
    const Bytes bytes = readFileBytes(path);
    DecodedGif gif = decodeGifStrictly(bytes);
    EXPECT_TRUE(gif.ok) << gif.error;
    expectWriterFrameLayout(gif, bytes);
    const ToolResult gifsicle = runTool({"gifsicle", path, "-o", "/dev/null"});
    EXPECT_TRUE(gifsicle.started) << "gifsicle is not installed (scripts/install-deps.sh)";
    EXPECT_TRUE(gifsicle.ok()) << gifsicle.err;
    EXPECT_EQ(gifsicleComplaints(gifsicle.err), "");
    Bytes composites;
    for (const DecodedFrame& frame : gif.frames)
        composites.insert(composites.end(), frame.composite.begin(), frame.composite.end());
    const Bytes magick = coalescedByImageMagick(path);
    EXPECT_EQ(magick.size(), composites.size()) << "ImageMagick's frames";
    EXPECT_TRUE(magick == composites) << "ImageMagick composes the frames otherwise";
    return gif;
}

std::string identifyFormat(const std::string& path)
{
    const ToolResult run = runTool({"identify", "-format", "%T %w %h\n", path});
    EXPECT_TRUE(run.ok()) << run.err;
    return run.out;
}

Bytes slice(const Bytes& bytes, size_t from, size_t count)
{
    if (from + count > bytes.size())
        return {};
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                 bytes.begin() + static_cast<std::ptrdiff_t>(from + count));
}

struct OnePixelCase {
    int delay;
    Rgb colour;
    size_t fileSize;
};

class OnePixel : public ::testing::TestWithParam<OnePixelCase> { };

} // namespace

// One pixel: every byte of the file, worked by hand from the format. Delay 0 plays once (no
// looping block); a black pixel of the first frame still gets a visible entry (255), never the
// transparent 0.
TEST_P(OnePixel, FileHasEveryByteOfTheFormat)
{
    const OnePixelCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.file("one.gif");
    ASSERT_TRUE(writeGif(path, 1, 1, c.delay, {solidFrame(1, 1, c.colour)}));
    const Bytes bytes = readFileBytes(path);
    ASSERT_EQ(bytes.size(), c.fileSize);
    EXPECT_EQ(slice(bytes, 0, 19),
              (Bytes {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0xF0, 0x00, 0x00, 0, 0, 0, 0, 0, 0}));
    const bool loops = c.delay != 0;
    if (loops) {
        EXPECT_EQ(slice(bytes, 19, 3), (Bytes {0x21, 0xFF, 0x0B}));
        EXPECT_EQ(std::string(bytes.begin() + 22, bytes.begin() + 33), "NETSCAPE2.0");
        EXPECT_EQ(slice(bytes, 33, 5), (Bytes {0x03, 0x01, 0x00, 0x00, 0x00}));
    }
    const size_t control = loops ? 38 : 19, table = control + 18;
    EXPECT_EQ(slice(bytes, control, 8),
              (Bytes {0x21, 0xF9, 0x04, 0x05, static_cast<uint8_t>(c.delay), 0x00, 0x00, 0x00}));
    EXPECT_EQ(slice(bytes, control + 8, 10), (Bytes {0x2C, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x87}));
    Bytes expectedTable(768, 0);
    expectedTable[765] = c.colour.r;
    expectedTable[766] = c.colour.g;
    expectedTable[767] = c.colour.b;
    EXPECT_EQ(slice(bytes, table, 768), expectedTable) << "zero but entry 255";
    // Codes 256, 255, 256, 257 in 9 bits each.
    EXPECT_EQ(slice(bytes, table + 768, 9), (Bytes {0x08, 0x05, 0x00, 0xFF, 0x01, 0x0C, 0x08, 0x00, 0x3B}));

    const DecodedGif gif = decodeEverywhere(path);
    ASSERT_EQ(gif.frames.size(), 1u);
    EXPECT_EQ(gif.loops, loops);
    EXPECT_EQ(gif.frames[0].indices, Bytes {255});
    EXPECT_EQ(identifyFormat(path), std::to_string(c.delay) + " 1 1\n");
    const ToolResult info = runTool({"gifsicle", "--info", path});
    ASSERT_TRUE(info.started) << "gifsicle is not installed (scripts/install-deps.sh)";
    for (const char* line : {"disposal asis", "transparent 0", "local color table [256]"})
        EXPECT_NE(info.out.find(line), std::string::npos) << line << " in\n" << info.out;
    EXPECT_EQ(info.out.find("loop forever") != std::string::npos, loops) << info.out;
    const ToolResult verbose = runTool({"identify", "-verbose", path});
    EXPECT_EQ(verbose.out.find("Iterations: 0") != std::string::npos, loops);
}

INSTANTIATE_TEST_SUITE_P(GifEncoder, OnePixel,
                         ::testing::Values(OnePixelCase {5, {200, 100, 50}, 833}, OnePixelCase {0, {0, 0, 0}, 814}));

// Blocks of 16 colours, the same frame again, then 300 scattered pixels of one new colour.
TEST(GifEncoder, ChangedPixelsAloneAreWrittenAndTheRestShowsThrough)
{
    TempDir dir;
    const std::string path = dir.file("blocks.gif");
    Bytes blocks(48 * 48 * 4, 255);
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 48; ++x) {
            const int i = (x / 12) + 4 * (y / 12);
            setPixel(blocks, static_cast<size_t>(y * 48 + x),
                     {static_cast<uint8_t>(16 * i), static_cast<uint8_t>(16 * (15 - i)),
                      static_cast<uint8_t>(16 * ((7 * i) % 16))});
        }
    }
    Bytes dotted = blocks;
    for (int k = 0; k < 300; ++k)
        setPixel(dotted, static_cast<size_t>(37 * k % 2304), {200, 10, 90});
    ASSERT_TRUE(writeGif(path, 48, 48, 3, {blocks, blocks, dotted}));

    const DecodedGif gif = decodeEverywhere(path);
    ASSERT_EQ(gif.frames.size(), 3u);
    expectSameImage(gif.frames[0].composite, blocks);
    EXPECT_EQ(gif.frames[1].indices, Bytes(48 * 48, 0)) << "an unchanged frame is all transparent";
    EXPECT_EQ(gif.frames[1].palette, Bytes(768, 0)) << "and its table all black";
    expectSameImage(gif.frames[1].composite, blocks);
    expectSameImage(gif.frames[2].composite, dotted);
    for (size_t p = 0; p < 2304; ++p) {
        const bool dot = std::memcmp(&dotted[p * 4], &blocks[p * 4], 3) != 0;
        ASSERT_EQ(gif.frames[2].indices[p] != 0, dot) << "pixel " << p;
    }
    EXPECT_EQ(identifyFormat(path), "3 48 48\n3 48 48\n3 48 48\n");
    const ToolResult info = runTool({"gifsicle", "--info", path});
    std::istringstream lines(info.out);
    int disposals = 0, transparents = 0, tables = 0;
    for (std::string line; std::getline(lines, line);) {
        disposals += line.find("disposal asis") != std::string::npos;
        transparents += line.find("transparent 0") != std::string::npos;
        tables += line.find("local color table [256]") != std::string::npos;
    }
    EXPECT_EQ(disposals, 3);
    EXPECT_EQ(transparents, 3);
    EXPECT_EQ(tables, 3);
}

// Noise fills the dictionary: 12-bit codes and resets to 9 bits within a frame.
TEST(GifEncoder, NoiseFramesResetTheDictionaryAndDecode)
{
    TempDir dir;
    const std::string path = dir.file("noise.gif");
    std::vector<Bytes> frames;
    for (unsigned seed = 1; seed <= 3; ++seed)
        frames.push_back(noiseFrame(120, 120, seed));
    ASSERT_TRUE(writeGif(path, 120, 120, 4, frames));
    const DecodedGif gif = decodeEverywhere(path);
    const Bytes bytes = readFileBytes(path);
    ASSERT_EQ(gif.frames.size(), 3u);
    for (const DecodedFrame& frame : gif.frames) {
        ASSERT_GE(frame.clearWidths.size(), 3u);
        EXPECT_EQ(frame.clearWidths.front(), 9);
        EXPECT_EQ(frame.clearWidths[1], 12) << "the reset at code 4095";
        EXPECT_EQ(referenceLzw(frame.indices, true), Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(frame.dataBegin),
                                                           bytes.begin() + static_cast<std::ptrdiff_t>(frame.dataEnd)))
            << "the plain coder's bytes";
    }
    EXPECT_EQ(identifyFormat(path), "4 120 120\n4 120 120\n4 120 120\n");
}

namespace {

// The first `count` symbols of the de Bruijn sequence B(16, 2): no pair of neighbours repeats.
std::vector<int> deBruijn16(size_t count)
{
    std::vector<int> sequence, a(3, 0);
    // The Lyndon-word construction for alphabet 16, order 2.
    std::function<void(int, int)> build = [&](int t, int p) {
        if (t > 2) {
            if (2 % p == 0)
                sequence.insert(sequence.end(), a.begin() + 1, a.begin() + p + 1);
            return;
        }
        a[static_cast<size_t>(t)] = a[static_cast<size_t>(t - p)];
        build(t + 1, p);
        for (int j = a[static_cast<size_t>(t - p)] + 1; j < 16; ++j) {
            a[static_cast<size_t>(t)] = j;
            build(t + 1, t);
        }
    };
    build(1, 1);
    sequence.resize(count);
    return sequence;
}

int largestCodeAtEnd(const std::vector<int>& symbols, size_t count)
{
    int largest = 0;
    referenceLzw(Bytes(symbols.begin(), symbols.begin() + static_cast<std::ptrdiff_t>(count)), true, &largest);
    return largest;
}

// Random symbols of 16, cut where the plain coder's largest code at the end is `largest` (below
// the reset at 4095).
std::vector<int> symbolsEndingAtLargestCode(int largest)
{
    std::mt19937 random(static_cast<unsigned>(largest));
    std::vector<int> symbols;
    for (int i = 0; i < 40000; ++i)
        symbols.push_back(static_cast<int>(random() % 16));
    // LZW counts codes the same under any one-to-one renaming of symbols, so the symbols stand
    // for the palette indices the writer will give them. The largest code grows with the
    // prefix until the reset; doubling the prefix from below the goal at most doubles the codes,
    // which stays below the reset.
    size_t high = 256;
    while (largestCodeAtEnd(symbols, high) < largest)
        high *= 2;
    size_t low = high / 2;
    while (low < high) {
        const size_t mid = (low + high) / 2;
        if (largestCodeAtEnd(symbols, mid) < largest)
            low = mid + 1;
        else
            high = mid;
    }
    symbols.resize(low);
    return symbols;
}

struct TrailingClearCase {
    int largest;
    int clearWidth; // the width a decoder reads the final clear at
    std::string unmendedError;
};

class TrailingClear : public ::testing::TestWithParam<TrailingClearCase> { };

} // namespace

// When the frame's last code makes the decoder's table reach 512, 1024 or 2048 entries, the
// decoder reads the final clear one bit wider; written narrower, the stop code is lost.
TEST_P(TrailingClear, ClearIsWrittenInTheWidthTheDecoderReads)
{
    const TrailingClearCase& c = GetParam();
    const std::vector<int> symbols = c.largest == 511 ? deBruijn16(255) : symbolsEndingAtLargestCode(c.largest);
    int largest = 0;
    referenceLzw(Bytes(symbols.begin(), symbols.end()), true, &largest);
    ASSERT_EQ(largest, c.largest);
    const int width = static_cast<int>(symbols.size());
    Bytes frame(static_cast<size_t>(width) * 4, 255);
    for (size_t i = 0; i < symbols.size(); ++i) {
        const uint8_t grey = static_cast<uint8_t>(17 * symbols[i]);
        setPixel(frame, i, {grey, grey, grey});
    }
    TempDir dir;
    const std::string path = dir.file("greys.gif");
    ASSERT_TRUE(writeGif(path, width, 1, 10, {frame}));
    const DecodedGif gif = decodeEverywhere(path);
    ASSERT_EQ(gif.frames.size(), 1u);
    expectSameImage(gif.frames[0].composite, frame);
    EXPECT_EQ(gif.frames[0].clearWidths, (std::vector<int> {9, c.clearWidth}));

    // The same frame with the clear in the last code's width, as it once was written.
    const Bytes mended = readFileBytes(path);
    const DecodedFrame& written = gif.frames[0];
    EXPECT_EQ(referenceLzw(written.indices, true),
              Bytes(mended.begin() + static_cast<std::ptrdiff_t>(written.dataBegin),
                    mended.begin() + static_cast<std::ptrdiff_t>(written.dataEnd)));
    Bytes unmended(mended.begin(), mended.begin() + static_cast<std::ptrdiff_t>(written.dataBegin));
    const Bytes oldData = referenceLzw(written.indices, false);
    unmended.insert(unmended.end(), oldData.begin(), oldData.end());
    unmended.insert(unmended.end(), mended.begin() + static_cast<std::ptrdiff_t>(written.dataEnd), mended.end());
    const std::string oldPath = dir.file("unmended.gif");
    ASSERT_TRUE(writeFileBytes(oldPath, unmended));
    EXPECT_EQ(decodeGifStrictly(unmended).error, c.unmendedError);
    const ToolResult gifsicle = runTool({"gifsicle", oldPath, "-o", "/dev/null"});
    EXPECT_NE(gifsicle.err.find("code out of range"), std::string::npos) << gifsicle.err;
}

INSTANTIATE_TEST_SUITE_P(GifEncoder, TrailingClear,
                         ::testing::Values(TrailingClearCase {511, 10, "bad code 768 at width 10"},
                                           TrailingClearCase {1023, 11, "bad code 1280 at width 11"},
                                           TrailingClearCase {2047, 12, "bad code 2304 at width 12"}));

namespace {

// The writer's file built plainly from its steps: every visible pixel searched in the tree
// (no memo), the header and trailer by hand.
Bytes plainReferenceGif(int width, int height, int delay, const std::vector<Bytes>& frames)
{
    const std::string header = std::string("GIF89a") + char(width & 0xFF) + char(width >> 8) + char(height & 0xFF) +
                               char(height >> 8) + std::string("\xF0\0\0\0\0\0\0\0\0", 9) +
                               std::string("\x21\xFF\x0BNETSCAPE2.0\x03\x01\0\0\0", 19);
    Bytes out(header.begin(), header.end());
    const size_t count = static_cast<size_t>(width) * height;
    Bytes previous(count * 4, 0);
    std::vector<uint16_t> dictionary;
    for (size_t f = 0; f < frames.size(); ++f) {
        const Bytes& frame = frames[f];
        Bytes changed;
        for (size_t i = 0; i < count; ++i)
            if (f == 0 || std::memcmp(&frame[i * 4], &previous[i * 4], 3) != 0)
                changed.insert(changed.end(), &frame[i * 4], &frame[i * 4] + 4);
        GifColorTable table;
        buildPaletteTree(changed.data(), changed.size() / 4, 1, 256, 128, 64, 1, table);
        for (size_t i = 0; i < count; ++i) {
            if (f > 0 && std::memcmp(&frame[i * 4], &previous[i * 4], 3) == 0) {
                previous[i * 4 + 3] = 0;
                continue;
            }
            int best = 1, distance = 1000000;
            nearestPaletteIndex(table, frame[i * 4], frame[i * 4 + 1], frame[i * 4 + 2], 1, best, distance);
            previous[i * 4] = table.r[best];
            previous[i * 4 + 1] = table.g[best];
            previous[i * 4 + 2] = table.b[best];
            previous[i * 4 + 3] = static_cast<uint8_t>(best);
        }
        gifEncodeFrame(previous.data(), width, height, delay, table, dictionary, out);
    }
    out.push_back(0x3B);
    return out;
}

} // namespace

// The writer remembers the nearest entry of the colours it mapped: its file equals the plain
// search's byte for byte, also where many colours share a memo slot.
TEST(GifEncoder, RememberedMappingEqualsThePlainSearch)
{
    std::mt19937 random(5);
    std::vector<Rgb> colours;
    for (int i = 0; i < 40000; ++i)
        colours.push_back(
            {static_cast<uint8_t>(random()), static_cast<uint8_t>(random()), static_cast<uint8_t>(random())});
    std::vector<Bytes> frames;
    Bytes frame(200 * 200 * 4, 255);
    for (int f = 0; f < 4; ++f) {
        // Each frame repaints a quarter of the pixels or more from the shared colours.
        for (size_t p = 0; p < 40000; ++p)
            if (f == 0 || random() % 4 == 0)
                setPixel(frame, p, colours[random() % (f == 3 ? 40 : colours.size())]);
        frames.push_back(frame);
    }
    TempDir dir;
    const std::string path = dir.file("memo.gif");
    ASSERT_TRUE(writeGif(path, 200, 200, 5, frames));
    EXPECT_TRUE(readFileBytes(path) == plainReferenceGif(200, 200, 5, frames));
    decodeEverywhere(path);
}
