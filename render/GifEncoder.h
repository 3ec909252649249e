#pragma once
// An animated-GIF writer for the recorded drags and the tilt animations: GIF89a written frame
// by frame from 8-bit RGBA images of one fixed size. Every frame gets its own 256-entry palette,
// cut by medians from the pixels that changed since the previous frame; pixels that did not
// change are written with the transparent index 0, so the previous frame shows through. The
// file is written beside its name and put in place by gifClose, so a failed export leaves any
// previous file as it was. No GL; one encoder is used by one thread at a time.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/model/AtomicFile.h"

struct GifEncoder {
    AtomicFileWriter file;
    int width = 0, height = 0;
    // width x height pixels of four bytes: the colour written for each pixel (the palette
    // entry's, not the frame's) and, in the fourth byte, its palette index.
    std::vector<uint8_t> previousFrame;
    bool firstFrame = false;

    // Scratch reused from frame to frame: the changed pixels (reordered by the median cuts), the
    // nearest entry of recently mapped colours, the LZW dictionary and the bytes of one frame.
    std::vector<uint8_t> pixelScratch;
    std::vector<uint32_t> nearestMemo;
    std::vector<uint16_t> dictionary;
    std::vector<uint8_t> frameBytes;
};

// One frame's palette and its split tree. Inner nodes are 1..255 (children 2k and 2k + 1); a
// node number of 256 or more is a leaf whose palette index is the number - 256. Entry 0 is the
// transparent colour (black) and is never chosen for a visible pixel.
struct GifColorTable {
    int bitDepth = 8;
    uint8_t r[256] = {};
    uint8_t g[256] = {};
    uint8_t b[256] = {};
    uint8_t treeSplitChannel[256] = {}; // 0 red, 1 green, 2 blue
    uint8_t treeSplit[256] = {};        // a channel byte
};

// Creates the file; false (and nothing else happens) when it cannot be created or the size is
// outside 1..65535. A delay (hundredths of a second, clamped to 0..65535) other than 0 adds the
// block that loops the animation for ever; 0 plays it once.
bool gifOpen(GifEncoder& encoder, const char* path, int width, int height, int delay);

// Appends one frame of width x height pixels of four bytes (R, G, B, A; A is ignored). False when
// no file is open, the size differs from gifOpen's or a write failed.
bool gifAddFrame(GifEncoder& encoder, const uint8_t* rgba, int width, int height, int delay);

// Writes the trailer and puts the file in place; false when anything was not written, and then
// the previous file at the path is left as it was.
bool gifClose(GifEncoder& encoder);

// The steps of a frame, exposed for the tests. `pixels` are four bytes each.
void buildPaletteTree(uint8_t* pixels, size_t n, int first, int last, int split, int distance, int node,
                      GifColorTable& table);
void selectMedian(uint8_t* pixels, size_t begin, size_t end, int channel, size_t k);
size_t partitionPixels(uint8_t* pixels, size_t begin, size_t end, int channel, size_t pivot);
void nearestPaletteIndex(const GifColorTable& table, int r, int g, int b, int node, int& best, int& bestDistance);

// Appends the graphic control extension, the image descriptor, the local colour table and the
// LZW data of the indices in the fourth byte of each pixel of `frame`.
void gifEncodeFrame(const uint8_t* frame, int width, int height, int delay, const GifColorTable& table,
                    std::vector<uint16_t>& dictionary, std::vector<uint8_t>& out);
