#include "render/GifEncoder.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr int GIF_MAX_SIDE = 65535;
constexpr int GIF_MAX_DELAY = 65535;
constexpr int LZW_CLEAR_CODE = 256;
constexpr int LZW_STOP_CODE = 257;
constexpr int LZW_LARGEST_CODE = 4095;
constexpr int LZW_MAX_WIDTH = 12;
constexpr size_t LZW_DICTIONARY_SIZE = 4096 * 256;
constexpr size_t GIF_SUB_BLOCK = 255;
// Leaves of the palette tree are node numbers 256..511.
constexpr int GIF_FIRST_LEAF = 256;
constexpr int GIF_NO_MATCH_DISTANCE = 1000000;
// The memo of the mapping: direct-mapped by a hash of the colour; an entry holds the colour in
// bits 0..23, its palette index in bits 24..31, and is empty while its index is 0 (no visible
// pixel gets index 0).
constexpr size_t NEAREST_MEMO_BITS = 14;

int clampDelay(int delay) { return std::clamp(delay, 0, GIF_MAX_DELAY); }

void putU16(std::vector<uint8_t>& out, int value)
{
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

void putText(std::vector<uint8_t>& out, const char* text) { out.insert(out.end(), text, text + std::strlen(text)); }

void swapPixels(uint8_t* pixels, size_t a, size_t b)
{
    uint8_t held[4];
    std::memcpy(held, pixels + a * 4, 4);
    std::memcpy(pixels + a * 4, pixels + b * 4, 4);
    std::memcpy(pixels + b * 4, held, 4);
}

bool sameColour(const uint8_t* a, const uint8_t* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

// The channel with the widest range over the pixels: red when its range exceeds both others,
// else blue when its range exceeds green's, else green.
int widestChannel(const uint8_t* pixels, size_t n)
{
    int low[3] = {255, 255, 255}, high[3] = {0, 0, 0};
    for (size_t i = 0; i < n; ++i) {
        for (int c = 0; c < 3; ++c) {
            const int v = pixels[i * 4 + c];
            low[c] = std::min(low[c], v);
            high[c] = std::max(high[c], v);
        }
    }
    const int red = high[0] - low[0], green = high[1] - low[1], blue = high[2] - low[2];
    if (red > green && red > blue)
        return 0;
    if (blue > green)
        return 2;
    return 1;
}

// Codes go least significant bit first into bytes filled from bit 0 up; every 255 bytes make a
// sub-block (its length byte, then the bytes).
class LzwBitPacker {
public:
    explicit LzwBitPacker(std::vector<uint8_t>& out) : out_(out) { }

    void writeCode(int code, int width)
    {
        bits_ |= static_cast<uint32_t>(code) << bitCount_;
        bitCount_ += width;
        while (bitCount_ >= 8) {
            putByte(static_cast<uint8_t>(bits_ & 0xFF));
            bits_ >>= 8;
            bitCount_ -= 8;
        }
    }

    // Pads the last byte with zero bits, writes what is left as a final sub-block and the block
    // terminator.
    void finish()
    {
        if (bitCount_ > 0)
            putByte(static_cast<uint8_t>(bits_ & 0xFF));
        bits_ = 0;
        bitCount_ = 0;
        if (fill_ > 0)
            flushBlock();
        out_.push_back(0x00);
    }

private:
    void putByte(uint8_t byte)
    {
        block_[fill_++] = byte;
        if (fill_ == GIF_SUB_BLOCK)
            flushBlock();
    }

    void flushBlock()
    {
        out_.push_back(static_cast<uint8_t>(fill_));
        out_.insert(out_.end(), block_, block_ + fill_);
        fill_ = 0;
    }

    std::vector<uint8_t>& out_;
    uint32_t bits_ = 0;
    int bitCount_ = 0;
    uint8_t block_[GIF_SUB_BLOCK] = {};
    size_t fill_ = 0;
};

// LZW of the indices in the fourth byte of every pixel, minimum code size 8, over the direct
// table of 4096 x 256 codes (the code of string q followed by index i; 0 = none).
void writeLzwData(const uint8_t* frame, size_t count, std::vector<uint16_t>& dictionary, std::vector<uint8_t>& out)
{
    dictionary.assign(LZW_DICTIONARY_SIZE, 0);
    LzwBitPacker packer(out);
    int width = 9, largest = LZW_STOP_CODE;
    packer.writeCode(LZW_CLEAR_CODE, width);
    int current = frame[3];
    for (size_t p = 1; p < count; ++p) {
        const int index = frame[p * 4 + 3];
        const size_t slot = static_cast<size_t>(current) * 256 + static_cast<size_t>(index);
        if (dictionary[slot] != 0) {
            current = dictionary[slot];
            continue;
        }
        packer.writeCode(current, width);
        ++largest;
        dictionary[slot] = static_cast<uint16_t>(largest);
        if (largest >= (1 << width))
            ++width;
        if (largest == LZW_LARGEST_CODE) {
            packer.writeCode(LZW_CLEAR_CODE, width);
            std::fill(dictionary.begin(), dictionary.end(), uint16_t(0));
            width = 9;
            largest = LZW_STOP_CODE;
        }
        current = index;
    }
    packer.writeCode(current, width);
    // A decoder adds an entry for the last code too, and widens its codes when that entry
    // reaches 2^width: the clear after it is then read one bit wider.
    const int clearWidth = (largest + 1 >= (1 << width) && width < LZW_MAX_WIDTH) ? width + 1 : width;
    packer.writeCode(LZW_CLEAR_CODE, clearWidth);
    packer.writeCode(LZW_STOP_CODE, 9);
    packer.finish();
}

void releaseBuffers(GifEncoder& encoder)
{
    std::vector<uint8_t>().swap(encoder.previousFrame);
    std::vector<uint8_t>().swap(encoder.pixelScratch);
    std::vector<uint32_t>().swap(encoder.nearestMemo);
    std::vector<uint16_t>().swap(encoder.dictionary);
    std::vector<uint8_t>().swap(encoder.frameBytes);
}

// The changed pixels of a frame (every pixel of the first), packed to the front of the
// scratch; returns how many.
size_t collectChangedPixels(GifEncoder& encoder, const uint8_t* rgba, size_t count)
{
    uint8_t* scratch = encoder.pixelScratch.data();
    if (encoder.firstFrame) {
        std::memcpy(scratch, rgba, count * 4);
        return count;
    }
    const uint8_t* previous = encoder.previousFrame.data();
    size_t n = 0;
    for (size_t i = 0; i < count; ++i) {
        if (!sameColour(rgba + i * 4, previous + i * 4))
            std::memcpy(scratch + (n++) * 4, rgba + i * 4, 4);
    }
    return n;
}

// The palette index nearestPaletteIndex gives the colour, remembered for the frame: the pixels
// of a traced stone repeat their colours, and the search is the mapping's cost.
int memoisedNearestIndex(std::vector<uint32_t>& memo, const GifColorTable& table, const uint8_t* pixel)
{
    const uint32_t colour = uint32_t(pixel[0]) | (uint32_t(pixel[1]) << 8) | (uint32_t(pixel[2]) << 16);
    const size_t slot = ((colour * 2654435761u) >> (32 - NEAREST_MEMO_BITS)) & ((size_t(1) << NEAREST_MEMO_BITS) - 1);
    const uint32_t held = memo[slot];
    if ((held >> 24) != 0 && (held & 0xFFFFFF) == colour)
        return static_cast<int>(held >> 24);
    int best = 1, bestDistance = GIF_NO_MATCH_DISTANCE;
    nearestPaletteIndex(table, pixel[0], pixel[1], pixel[2], 1, best, bestDistance);
    memo[slot] = colour | (static_cast<uint32_t>(best) << 24);
    return best;
}

// Maps every pixel into the previous-frame buffer: an unchanged pixel keeps its colour and gets
// the transparent index 0, the others the nearest palette entry's colour and index.
void mapPixels(GifEncoder& encoder, const uint8_t* rgba, size_t count, const GifColorTable& table)
{
    encoder.nearestMemo.assign(size_t(1) << NEAREST_MEMO_BITS, 0);
    uint8_t* previous = encoder.previousFrame.data();
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* pixel = rgba + i * 4;
        uint8_t* stored = previous + i * 4;
        if (!encoder.firstFrame && sameColour(pixel, stored)) {
            stored[3] = 0;
            continue;
        }
        const int best = memoisedNearestIndex(encoder.nearestMemo, table, pixel);
        stored[0] = table.r[best];
        stored[1] = table.g[best];
        stored[2] = table.b[best];
        stored[3] = static_cast<uint8_t>(best);
    }
}

} // namespace

bool gifOpen(GifEncoder& encoder, const char* path, int width, int height, int delay)
{
    encoder.file.abandon();
    releaseBuffers(encoder);
    encoder.firstFrame = false;
    if (!path || width < 1 || width > GIF_MAX_SIDE || height < 1 || height > GIF_MAX_SIDE)
        return false;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    try {
        encoder.previousFrame.assign(count * 4, 0);
        encoder.pixelScratch.assign(count * 4, 0);
    } catch (const std::bad_alloc&) {
        releaseBuffers(encoder);
        return false;
    }
    if (!encoder.file.open(path)) {
        releaseBuffers(encoder);
        return false;
    }
    std::vector<uint8_t> header;
    putText(header, "GIF89a");
    putU16(header, width);
    putU16(header, height);
    // Global colour table present, colour resolution 8 bits, table of 2 entries; background 0;
    // no aspect. The two global entries are black: every frame brings its own table.
    header.insert(header.end(), {0xF0, 0x00, 0x00, 0, 0, 0, 0, 0, 0});
    if (clampDelay(delay) != 0) {
        header.insert(header.end(), {0x21, 0xFF, 0x0B});
        putText(header, "NETSCAPE2.0");
        // Sub-block of 3 bytes: 1, loop count 0 (for ever), terminator.
        header.insert(header.end(), {0x03, 0x01, 0x00, 0x00, 0x00});
    }
    if (!encoder.file.write(header.data(), header.size())) {
        encoder.file.abandon();
        releaseBuffers(encoder);
        return false;
    }
    encoder.width = width;
    encoder.height = height;
    encoder.firstFrame = true;
    return true;
}

bool gifAddFrame(GifEncoder& encoder, const uint8_t* rgba, int width, int height, int delay)
{
    if (!encoder.file.isOpen() || !rgba || width != encoder.width || height != encoder.height)
        return false;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    const size_t n = collectChangedPixels(encoder, rgba, count);
    GifColorTable table;
    buildPaletteTree(encoder.pixelScratch.data(), n, 1, 256, 128, 64, 1, table);
    // The leftmost bottom node leads to the transparent entry, which the search skips.
    table.treeSplitChannel[128] = 0;
    table.treeSplit[128] = 0;
    table.r[0] = table.g[0] = table.b[0] = 0;
    mapPixels(encoder, rgba, count, table);
    encoder.firstFrame = false;
    encoder.frameBytes.clear();
    gifEncodeFrame(encoder.previousFrame.data(), width, height, clampDelay(delay), table, encoder.dictionary,
                   encoder.frameBytes);
    return encoder.file.write(encoder.frameBytes.data(), encoder.frameBytes.size());
}

bool gifClose(GifEncoder& encoder)
{
    if (!encoder.file.isOpen())
        return false;
    const uint8_t trailer = 0x3B;
    const bool written = encoder.file.write(&trailer, 1);
    const bool committed = encoder.file.commit();
    releaseBuffers(encoder);
    encoder.firstFrame = false;
    return written && committed;
}

void buildPaletteTree(uint8_t* pixels, size_t n, int first, int last, int split, int distance, int node,
                      GifColorTable& table)
{
    while (last > first && n > 0) {
        if (last == first + 1) {
            // The rounded mean of the entry's share.
            uint64_t sum[3] = {0, 0, 0};
            for (size_t i = 0; i < n; ++i)
                for (int c = 0; c < 3; ++c)
                    sum[c] += pixels[i * 4 + c];
            table.r[first] = static_cast<uint8_t>((sum[0] + n / 2) / n);
            table.g[first] = static_cast<uint8_t>((sum[1] + n / 2) / n);
            table.b[first] = static_cast<uint8_t>((sum[2] + n / 2) / n);
            return;
        }
        assert(node >= 1 && node < GIF_FIRST_LEAF);
        const int channel = widestChannel(pixels, n);
        // n reaches 65535^2, so the product needs 64 bits.
        const size_t k = static_cast<size_t>(static_cast<uint64_t>(n) * static_cast<uint64_t>(split - first) /
                                             static_cast<uint64_t>(last - first));
        selectMedian(pixels, 0, n, channel, k);
        table.treeSplitChannel[node] = static_cast<uint8_t>(channel);
        table.treeSplit[node] = pixels[k * 4 + static_cast<size_t>(channel)];
        buildPaletteTree(pixels, k, first, split, split - distance, distance / 2, node * 2, table);
        pixels += k * 4;
        n -= k;
        first = split;
        split += distance;
        distance /= 2;
        node = node * 2 + 1;
    }
}

void selectMedian(uint8_t* pixels, size_t begin, size_t end, int channel, size_t k)
{
    while (begin + 1 < end) {
        const size_t p = partitionPixels(pixels, begin, end, channel, begin + (end - begin) / 2);
        if (p > k)
            end = p;
        else if (p < k)
            begin = p + 1;
        else
            return;
    }
}

size_t partitionPixels(uint8_t* pixels, size_t begin, size_t end, int channel, size_t pivot)
{
    const size_t c = static_cast<size_t>(channel);
    const uint8_t pivotValue = pixels[pivot * 4 + c];
    swapPixels(pixels, pivot, end - 1);
    size_t store = begin;
    // Every second value equal to the pivot goes below it, so that runs of equal values split
    // evenly.
    bool takeEqual = false;
    for (size_t i = begin; i + 1 < end; ++i) {
        const uint8_t value = pixels[i * 4 + c];
        if (value < pivotValue) {
            swapPixels(pixels, i, store++);
        } else if (value == pivotValue) {
            if (takeEqual)
                swapPixels(pixels, i, store++);
            takeEqual = !takeEqual;
        }
    }
    swapPixels(pixels, store, end - 1);
    return store;
}

void nearestPaletteIndex(const GifColorTable& table, int r, int g, int b, int node, int& best, int& bestDistance)
{
    if (node >= GIF_FIRST_LEAF) {
        const int index = node - GIF_FIRST_LEAF;
        if (index == 0)
            return;
        const int distance = std::abs(r - table.r[index]) + std::abs(g - table.g[index]) + std::abs(b - table.b[index]);
        if (distance < bestDistance) {
            best = index;
            bestDistance = distance;
        }
        return;
    }
    const int channel = table.treeSplitChannel[node];
    const int value = channel == 0 ? r : channel == 1 ? g : b;
    const int split = table.treeSplit[node];
    if (value < split) {
        nearestPaletteIndex(table, r, g, b, node * 2, best, bestDistance);
        if (bestDistance > split - value)
            nearestPaletteIndex(table, r, g, b, node * 2 + 1, best, bestDistance);
    } else {
        nearestPaletteIndex(table, r, g, b, node * 2 + 1, best, bestDistance);
        if (bestDistance > value - split)
            nearestPaletteIndex(table, r, g, b, node * 2, best, bestDistance);
    }
}

void gifEncodeFrame(const uint8_t* frame, int width, int height, int delay, const GifColorTable& table,
                    std::vector<uint16_t>& dictionary, std::vector<uint8_t>& out)
{
    // Graphic control: disposal 1 (leave the frame in place), transparent index 0.
    out.insert(out.end(), {0x21, 0xF9, 0x04, 0x05});
    putU16(out, delay);
    out.insert(out.end(), {0x00, 0x00});
    // Image descriptor at (0, 0), with a local colour table of 256 entries.
    out.push_back(0x2C);
    putU16(out, 0);
    putU16(out, 0);
    putU16(out, width);
    putU16(out, height);
    out.push_back(0x87);
    out.insert(out.end(), {0, 0, 0});
    for (int i = 1; i < 256; ++i)
        out.insert(out.end(), {table.r[i], table.g[i], table.b[i]});
    out.push_back(0x08);
    writeLzwData(frame, static_cast<size_t>(width) * static_cast<size_t>(height), dictionary, out);
}
