/*
 * Decodes GIF files strictly for the tests and supplies an independent LZW coder to compare
 * against. A byte reader walks the file block by block; each image's sub-blocks are joined,
 * decoded into palette indices and painted onto one canvas that carries over from frame to frame.
 * The parsing steps return an error text, with an empty string for success, and the first error
 * ends the decoding. The decoder accepts a narrow layout rather than GIF in general: a black
 * two-entry global table, full-size frames, and 256-entry local tables. Small helpers read and
 * write files and fetch ImageMagick's composites.
 */
#include "tests/render/GifTestSupport.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <utility>

#include "tests/support/RunTool.h"

namespace gif_testing {

namespace {

// Literals take codes 0 to 255, so the first dictionary entry after these two is 258.
constexpr int CLEAR = 256;
constexpr int STOP = 257;

// Reads do no bounds checks of their own: callers ask has() for the whole stretch first. The
// reader refers to the caller's vector, which must outlive it.
class ByteReader {
public:
    explicit ByteReader(const std::vector<uint8_t>& bytes) : bytes_(bytes) { }
    bool has(size_t n) const { return at_ + n <= bytes_.size(); }
    int u8() { return bytes_[at_++]; }
    // Low byte first: 0x2C 0x01 reads as 300.
    int u16()
    {
        const int low = bytes_[at_], high = bytes_[at_ + 1];
        at_ += 2;
        return low | (high << 8);
    }
    std::string text(size_t n)
    {
        std::string s(bytes_.begin() + static_cast<std::ptrdiff_t>(at_),
                      bytes_.begin() + static_cast<std::ptrdiff_t>(at_ + n));
        at_ += n;
        return s;
    }
    size_t at() const { return at_; }
    size_t size() const { return bytes_.size(); }
    const uint8_t* data() const { return bytes_.data(); }

private:
    const std::vector<uint8_t>& bytes_;
    size_t at_ = 0;
};

// Reads codes least significant bit first out of the joined sub-blocks.
class CodeReader {
public:
    explicit CodeReader(const std::vector<uint8_t>& data) : data_(data) { }
    bool read(int width, int& code)
    {
        // Too few bits left leaves both the position and the caller's code unchanged.
        if (bit_ + static_cast<size_t>(width) > data_.size() * 8)
            return false;
        code = 0;
        for (int i = 0; i < width; ++i, ++bit_)
            code |= ((data_[bit_ / 8] >> (bit_ % 8)) & 1) << i;
        return true;
    }
    // After the stop code only the zero padding of its last byte may follow.
    bool onlyPaddingLeft() const
    {
        // The stop code must end inside the last byte. With 36 bits read, the data must be 5 bytes
        // long and bits 36 to 39 zero.
        if ((bit_ + 7) / 8 != data_.size())
            return false;
        for (size_t b = bit_; b < data_.size() * 8; ++b)
            if ((data_[b / 8] >> (b % 8)) & 1)
                return false;
        return true;
    }

private:
    const std::vector<uint8_t>& data_;
    size_t bit_ = 0;
};

// A negative b means the format takes one number, so a format with two needs b to be zero or more.
std::string describe(const char* what, int a, int b = -1)
{
    char text[120];
    if (b < 0)
        std::snprintf(text, sizeof text, what, a);
    else
        std::snprintf(text, sizeof text, what, a, b);
    return text;
}

// Decodes one frame's codes into indices; returns an error text or "".
std::string decodeLzw(const std::vector<uint8_t>& data, size_t pixelCount, DecodedFrame& frame)
{
    // Each entry is the string of its prefix code plus one symbol; prefix -1 ends the chain.
    // Keeping the string's first symbol saves walking the chain whenever a new entry is made.
    struct Entry {
        int prefix;
        uint8_t suffix;
        uint8_t first;
    };
    std::vector<Entry> table(4096);
    for (int i = 0; i < 256; ++i)
        table[static_cast<size_t>(i)] = {-1, static_cast<uint8_t>(i), static_cast<uint8_t>(i)};
    // The chain runs from the last symbol back to the first, hence the reversed insert.
    auto emit = [&](int code) {
        std::vector<uint8_t> text;
        for (int c = code; c >= 0; c = table[static_cast<size_t>(c)].prefix)
            text.push_back(table[static_cast<size_t>(c)].suffix);
        frame.indices.insert(frame.indices.end(), text.rbegin(), text.rend());
    };
    CodeReader reader(data);
    int width = 9, next = 258, previous = -1, code = 0;
    bool started = false;
    while (true) {
        if (!reader.read(width, code))
            return "the data ends before the stop code";
        if (!started && code != CLEAR)
            return describe("the first code is %d, not the clear code", code);
        started = true;
        if (code == CLEAR) {
            // Recorded before the reset, so the tests can see the width at which each clear was
            // read.
            frame.clearWidths.push_back(width);
            width = 9;
            next = 258;
            previous = -1;
            continue;
        }
        if (code == STOP)
            break;
        // The first code after a clear has no predecessor, so it must be a literal and adds no
        // entry.
        if (previous < 0) {
            if (code > 255)
                return describe("code %d after a clear", code);
            emit(code);
            previous = code;
            continue;
        }
        // A code equal to next names the entry this very step is about to define: the previous
        // string plus its own first symbol. For indices 7, 7, 7 the codes after the clear are 7
        // and 258, and 258 arrives while next is still 258.
        if (code > next || (code == next && next >= 4096))
            return describe("bad code %d at width %d", code, width);
        if (next < 4096) {
            const uint8_t first =
                code < next ? table[static_cast<size_t>(code)].first : table[static_cast<size_t>(previous)].first;
            table[static_cast<size_t>(next)] = {previous, first, table[static_cast<size_t>(previous)].first};
            ++next;
            // Adding entry 511 makes next 512, so the following code is read in 10 bits. At 12
            // bits the width stays, and once the table is full no entries are added until a clear.
            if (next == (1 << width) && width < 12)
                ++width;
        }
        emit(code);
        previous = code;
        // Stops oversized data early. A literal right after a clear skips this test, but the exact
        // count after the loop covers it.
        if (frame.indices.size() > pixelCount)
            return "more pixels than the frame holds";
    }
    if (!reader.onlyPaddingLeft())
        return "bytes after the stop code";
    if (frame.indices.size() != pixelCount)
        return describe("%d pixels, not the frame's", static_cast<int>(frame.indices.size()));
    return "";
}

// Expects the 0x21 0xFF pair to be consumed already. Each comparison also advances the reader, so
// their order is the byte order of the block.
std::string readApplicationBlock(ByteReader& in, DecodedGif& gif)
{
    if (!in.has(19) || in.u8() != 0x0B || in.text(11) != "NETSCAPE2.0" || in.u8() != 0x03 || in.u8() != 0x01)
        return "a bad application block";
    gif.loopCount = in.u16();
    gif.loops = true;
    if (in.u8() != 0x00)
        return "the application block is not terminated";
    return "";
}

// Starts just after the 0x2C byte. The frame must already hold the transparent index from its
// graphic control, since painting depends on it.
std::string readImage(ByteReader& in, DecodedGif& gif, DecodedFrame& frame, std::vector<uint8_t>& canvas)
{
    // Covers the nine descriptor bytes, the 256 three-byte colours and the code size, so the reads
    // down to the first sub-block need no further check.
    if (!in.has(9 + 768 + 1))
        return "a cut image descriptor";
    if (in.u16() != 0 || in.u16() != 0)
        return "a frame not at (0, 0)";
    frame.width = in.u16();
    frame.height = in.u16();
    if (frame.width != gif.width || frame.height != gif.height)
        return "a frame of another size than the screen";
    frame.descriptorPacked = static_cast<uint8_t>(in.u8());
    if (frame.descriptorPacked != 0x87)
        return describe("descriptor packed byte %d", frame.descriptorPacked);
    frame.palette.assign(in.data() + in.at(), in.data() + in.at() + 768);
    in.text(768);
    frame.codeSize = in.u8();
    if (frame.codeSize != 8)
        return "a code size other than 8";
    // The range from dataBegin to dataEnd includes the sub-block length bytes and the closing
    // zero, the same form referenceLzw returns, so the two can be compared directly.
    frame.dataBegin = in.at();
    std::vector<uint8_t> data;
    while (true) {
        if (!in.has(1))
            return "the image data is cut";
        const size_t length = static_cast<size_t>(in.u8());
        if (length == 0)
            break;
        if (!in.has(length))
            return "a cut sub-block";
        frame.subBlockLengths.push_back(length);
        data.insert(data.end(), in.data() + in.at(), in.data() + in.at() + length);
        in.text(length);
    }
    frame.dataEnd = in.at();
    const std::string error = decodeLzw(data, static_cast<size_t>(frame.width) * frame.height, frame);
    if (!error.empty())
        return error;
    for (size_t i = 0; i < frame.indices.size(); ++i) {
        const int index = frame.indices[i];
        // A transparent pixel keeps what earlier frames painted; if none did, its alpha stays 0. A
        // transparent index of -1 matches no pixel.
        if (index == frame.transparentIndex)
            continue;
        std::memcpy(&canvas[i * 4], &frame.palette[static_cast<size_t>(index) * 3], 3);
        canvas[i * 4 + 3] = 255;
    }
    frame.composite = canvas;
    return "";
}

std::string decodeBlocks(ByteReader& in, DecodedGif& gif)
{
    // 19 bytes are the signature (6), the size (4), three descriptor bytes and the two global
    // colours (6).
    if (!in.has(19) || in.text(6) != "GIF89a")
        return "not a GIF89a header";
    gif.width = in.u16();
    gif.height = in.u16();
    if (in.u8() != 0xF0 || in.u8() != 0 || in.u8() != 0)
        return "a bad screen descriptor";
    for (int i = 0; i < 6; ++i)
        if (in.u8() != 0)
            return "a global table that is not black";
    std::vector<uint8_t> canvas(static_cast<size_t>(gif.width) * gif.height * 4, 0);
    DecodedFrame pending;
    bool control = false;
    while (in.has(1)) {
        const int block = in.u8();
        if (block == 0x3B)
            return in.at() == in.size() ? "" : "bytes after the trailer";
        // This test consumes the extension's label even when it is not 0xFF, which is why the next
        // branch looks one byte back for 0xF9.
        if (block == 0x21 && in.has(1) && in.u8() == 0xFF) {
            if (!gif.frames.empty() || gif.loops)
                return "an application block after the first frame";
            const std::string error = readApplicationBlock(in, gif);
            if (!error.empty())
                return error;
        } else if (block == 0x21) {
            if (!in.has(7) || in.data()[in.at() - 1] != 0xF9 || in.u8() != 0x04)
                return "an unknown extension";
            // A fresh frame drops the indices and sub-block lengths of the one before. Clearing
            // the control flag after each image makes every image need a control of its own.
            pending = DecodedFrame();
            pending.controlPacked = static_cast<uint8_t>(in.u8());
            pending.delay = in.u16();
            const int transparent = in.u8();
            pending.transparentIndex = (pending.controlPacked & 1) ? transparent : -1;
            if (in.u8() != 0)
                return "the graphic control is not terminated";
            control = true;
        } else if (block == 0x2C) {
            if (!control)
                return "an image without a graphic control";
            const std::string error = readImage(in, gif, pending, canvas);
            if (!error.empty())
                return error;
            gif.frames.push_back(pending);
            control = false;
        } else {
            return describe("unknown block 0x%02X", block);
        }
    }
    return "no trailer";
}

} // namespace

// On an error the frames completed before it stay in the result; the failing one is not added.
DecodedGif decodeGifStrictly(const std::vector<uint8_t>& bytes)
{
    DecodedGif gif;
    ByteReader in(bytes);
    gif.error = decodeBlocks(in, gif);
    gif.ok = gif.error.empty();
    return gif;
}

// Codes the indices with a plain map and returns them as sub-blocks with the closing zero. The
// single index 255 gives codes 256, 255, 256, 257 in 9 bits each, so the result is 05 00 FF 01 0C
// 08 00. largestCode, if given, receives the highest dictionary code in use at the end, counted
// since the last reset.
std::vector<uint8_t> referenceLzw(const std::vector<uint8_t>& indices, bool mendTrailingClear, int* largestCode)
{
    std::vector<uint8_t> bytes;
    uint32_t bits = 0;
    int count = 0;
    // Bits fill each byte from the lowest up, the order CodeReader takes them in.
    auto put = [&](int code, int width) {
        for (int i = 0; i < width; ++i) {
            bits |= static_cast<uint32_t>((code >> i) & 1) << count;
            if (++count == 8) {
                bytes.push_back(static_cast<uint8_t>(bits));
                bits = 0;
                count = 0;
            }
        }
    };
    // Maps the code of the string so far and the next symbol to the code of the longer string.
    std::map<std::pair<int, int>, int> dictionary;
    int width = 9, largest = STOP;
    put(CLEAR, width);
    int current = indices.empty() ? 0 : indices[0];
    for (size_t p = 1; p < indices.size(); ++p) {
        const auto found = dictionary.find({current, indices[p]});
        if (found != dictionary.end()) {
            current = found->second;
            continue;
        }
        put(current, width);
        dictionary[{current, indices[p]}] = ++largest;
        // The coder is one entry ahead of the decoder, so it widens on assigning 512, when the
        // decoder has just stored 511. Both then use 10 bits for the next code.
        if (largest >= (1 << width))
            ++width;
        if (largest == 4095) {
            put(CLEAR, width);
            dictionary.clear();
            width = 9;
            largest = STOP;
        }
        current = indices[p];
    }
    put(current, width);
    // The last code adds no entry here but still adds one in the decoder. With largest at 511 the
    // decoder reaches 512 entries and reads the clear in 10 bits. Left at 9 bits, the clear would
    // be read together with the stop code's low bit, as 256 + 512 = 768.
    const bool wider = mendTrailingClear && largest + 1 >= (1 << width) && width < 12;
    put(CLEAR, wider ? width + 1 : width);
    // The clear has just put the decoder back to 9 bits.
    put(STOP, 9);
    if (count > 0)
        bytes.push_back(static_cast<uint8_t>(bits));
    if (largestCode)
        *largestCode = largest;
    std::vector<uint8_t> blocks;
    for (size_t at = 0; at < bytes.size(); at += 255) {
        const size_t length = std::min<size_t>(255, bytes.size() - at);
        blocks.push_back(static_cast<uint8_t>(length));
        blocks.insert(blocks.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                      bytes.begin() + static_cast<std::ptrdiff_t>(at + length));
    }
    blocks.push_back(0);
    return blocks;
}

// A file that cannot be opened gives an empty vector.
std::vector<uint8_t> readFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool writeFileBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Returns four bytes per pixel, the full composed frames one after another, or nothing if the tool
// did not succeed.
std::vector<uint8_t> coalescedByImageMagick(const std::string& path)
{
    const testing_support::ToolResult run = testing_support::runTool({"convert", path, "-coalesce", "rgba:-"});
    if (!run.ok())
        return {};
    return std::vector<uint8_t>(run.out.begin(), run.out.end());
}

} // namespace gif_testing
