/*
 * Runs the GIF encoder where it must refuse or fail, then its palette helpers on bare pixel
 * arrays. The encoder tests follow the order gifOpen, gifAddFrame, gifClose and check the result
 * of each call, since a failure shows there. What reached the disk is then judged apart from the
 * encoder, by decoding the file strictly or listing its folder. The palette tests need no encoder
 * or file: they compare partitioning, median selection and the root split with ranks worked out
 * independently.
 */
#include "render/GifEncoder.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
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
using testing_support::TempDir;

namespace {

using Bytes = std::vector<uint8_t>;

// Alpha gets the grey value too, as all four bytes of a pixel are filled alike. The cast comes
// first so that the product is computed in size_t rather than int.
Bytes greyFrame(int width, int height, uint8_t grey)
{
    // Parentheses give a count and a fill value; braces would ask for a list of two bytes.
    Bytes frame(static_cast<size_t>(width) * height * 4, grey);
    return frame;
}

// Sorted because directory iteration has no specified order; subfolders are listed but not
// entered.
std::vector<std::string> folderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Limits the size of any file this process writes while it lives; SIGXFSZ is ignored, so a
// write past the limit fails with EFBIG instead of ending the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        // The signal is ignored before the limit drops, so no write can meet the limit while
        // SIGXFSZ still ends the process.
        savedHandler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        // Only the soft limit is lowered. The hard limit stays, which lets the destructor raise
        // the soft one again without privileges.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // The reverse order of the constructor: the limit goes back up before the old signal
        // handling returns.
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, savedHandler_);
    }
    // A copy would restore the limit and the handler a second time, perhaps in the middle of
    // another limit's life.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_ {};
    sighandler_t savedHandler_ = SIG_DFL;
};

} // namespace

TEST(GifEncoderFailures, OpenRefusesSidesOutsideOneTo65535)
{
    struct Case {
        int width, height;
        bool opens;
    };
    // GIF stores each side in 16 bits, so 65535 is the largest and 65536 would wrap to 0. The
    // refused sizes come first because all cases share one path: a file left by an accepted size
    // would fail the check that none exists.
    const Case cases[] = {{0, 1, false},     {1, 0, false},     {-1, 5, false},   {5, -1, false},
                          {65536, 1, false}, {1, 65536, false}, {65535, 1, true}, {1, 65535, true}};
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const std::string path = dir.file("size.gif");
        GifEncoder encoder;
        ASSERT_EQ(gifOpen(encoder, path.c_str(), c.width, c.height, 5), c.opens);
        if (!c.opens) {
            EXPECT_FALSE(std::filesystem::exists(path));
            EXPECT_FALSE(gifClose(encoder));
            continue;
        }
        const Bytes frame = greyFrame(c.width, c.height, 90);
        EXPECT_TRUE(gifAddFrame(encoder, frame.data(), c.width, c.height, 5));
        EXPECT_TRUE(gifClose(encoder));
        const DecodedGif gif = decodeGifStrictly(readFileBytes(path));
        EXPECT_TRUE(gif.ok) << gif.error;
        EXPECT_EQ(gif.width, c.width);
        EXPECT_EQ(gif.height, c.height);
    }
}

// A frame of another size than the file's would overrun the previous frame: it is refused, and
// the file written so far stays whole.
TEST(GifEncoderFailures, FrameOfAnotherSizeIsRefused)
{
    TempDir dir;
    const std::string path = dir.file("four.gif");
    GifEncoder encoder;
    ASSERT_TRUE(gifOpen(encoder, path.c_str(), 4, 4, 5));
    const Bytes four = greyFrame(4, 4, 40), five = greyFrame(5, 5, 80);
    EXPECT_TRUE(gifAddFrame(encoder, four.data(), 4, 4, 5));
    EXPECT_FALSE(gifAddFrame(encoder, five.data(), 5, 5, 5));
    // Here the width matches and only the height differs, so both sides have to be compared. The
    // buffer holds 100 bytes, more than the 80 that 4 x 5 pixels take.
    EXPECT_FALSE(gifAddFrame(encoder, five.data(), 4, 5, 5));
    EXPECT_TRUE(gifClose(encoder));
    const DecodedGif gif = decodeGifStrictly(readFileBytes(path));
    ASSERT_TRUE(gif.ok) << gif.error;
    EXPECT_EQ(gif.frames.size(), 1u);
    const testing_support::ToolResult gifsicle = testing_support::runTool({"gifsicle", path, "-o", "/dev/null"});
    EXPECT_TRUE(gifsicle.ok()) << gifsicle.err;
}

// Takes one encoder through three states without an open file: never opened, failed to open, and
// closed. The successful open in between shows that a failed one leaves the encoder usable.
TEST(GifEncoderFailures, NothingIsWrittenWithoutAnOpenFile)
{
    TempDir dir;
    GifEncoder encoder;
    const Bytes frame = greyFrame(2, 2, 10);
    EXPECT_FALSE(gifAddFrame(encoder, frame.data(), 2, 2, 5));
    EXPECT_FALSE(gifClose(encoder));
    const std::string missing = dir.file("no such folder/a.gif");
    EXPECT_FALSE(gifOpen(encoder, missing.c_str(), 2, 2, 5));
    EXPECT_FALSE(gifAddFrame(encoder, frame.data(), 2, 2, 5));
    EXPECT_FALSE(gifClose(encoder));
    EXPECT_TRUE(folderEntries(dir.path()).empty());
    const std::string path = dir.file("closed.gif");
    ASSERT_TRUE(gifOpen(encoder, path.c_str(), 2, 2, 5));
    EXPECT_TRUE(gifClose(encoder));
    EXPECT_FALSE(gifAddFrame(encoder, frame.data(), 2, 2, 5)) << "after the close";
}

// A write past the file-size limit (as a full disk): the export reports failure and the file
// that was there before is left as it was, with no temporary file beside it.
TEST(GifEncoderFailures, FailedWriteLeavesThePreviousFile)
{
    TempDir dir;
    const std::string path = dir.file("anim.gif");
    ASSERT_TRUE(replaceFileAtomically(path, "the previous animation"));
    GifEncoder encoder;
    // Both start as true, so the false expected at the end can only come from the calls.
    bool added = true, closed = true;
    {
        FileSizeLimit limit(4096);
        ASSERT_TRUE(gifOpen(encoder, path.c_str(), 64, 64, 5));
        // Noise hardly compresses: 64 x 64 pixels are 4096 indices a frame, so three frames run
        // past the 4096 bytes allowed. The fixed seed repeats the same frames in each run.
        std::mt19937 random(7);
        for (int f = 0; f < 3; ++f) {
            Bytes frame(64 * 64 * 4);
            for (uint8_t& byte : frame)
                byte = static_cast<uint8_t>(random());
            // The call stands left of the && so that frames are still offered after one has
            // failed; the other order would skip them.
            added = gifAddFrame(encoder, frame.data(), 64, 64, 5) && added;
        }
        // Closed while the limit still holds, as output left until the close could otherwise be
        // written successfully.
        closed = gifClose(encoder);
    }
    EXPECT_FALSE(added);
    EXPECT_FALSE(closed);
    const Bytes kept = readFileBytes(path);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "the previous animation");
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string> {"anim.gif"});
}

// The delay given at opening decides only whether the file loops, and the frame's own delay is
// what gets stored: opening with 1 and adding with 7 loops and stores 7. An opening delay of 65536
// must still loop, though its low 16 bits are 0.
TEST(GifEncoderFailures, DelaysAreClampedToSixteenBits)
{
    struct Case {
        int openDelay, frameDelay;
        bool loops;
        int written;
    };
    const Case cases[] = {
        {70000, 70000, true, 65535}, {-3, -5, false, 0}, {65536, 65535, true, 65535}, {1, 7, true, 7}};
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.openDelay) + ", " + std::to_string(c.frameDelay));
        const std::string path = dir.file("delay.gif");
        GifEncoder encoder;
        ASSERT_TRUE(gifOpen(encoder, path.c_str(), 2, 2, c.openDelay));
        const Bytes frame = greyFrame(2, 2, 120);
        ASSERT_TRUE(gifAddFrame(encoder, frame.data(), 2, 2, c.frameDelay));
        ASSERT_TRUE(gifClose(encoder));
        const DecodedGif gif = decodeGifStrictly(readFileBytes(path));
        ASSERT_TRUE(gif.ok) << gif.error;
        EXPECT_EQ(gif.loops, c.loops);
        ASSERT_EQ(gif.frames.size(), 1u);
        EXPECT_EQ(gif.frames[0].delay, c.written);
    }
}

// Runs of a value equal to the pivot's split evenly between the two sides.
TEST(GifPalette, PartitionAlternatesEqualValues)
{
    for (size_t n : {1u, 2u, 3u, 8u, 9u, 100u}) {
        SCOPED_TRACE(n);
        Bytes pixels(n * 4);
        for (size_t i = 0; i < n; ++i) {
            pixels[i * 4] = static_cast<uint8_t>(i); // tells the pixels apart
            pixels[i * 4 + 1] = 77;
            pixels[i * 4 + 2] = static_cast<uint8_t>(255 - i);
            pixels[i * 4 + 3] = static_cast<uint8_t>(i * 3);
        }
        const Bytes before = pixels;
        // Channel 1 is 77 everywhere, so every pixel equals the pivot and the split must land in
        // the middle: index 3 for 8 pixels, 4 for 9. A scan that passed over equal values would
        // end at one side.
        EXPECT_EQ(partitionPixels(pixels.data(), 0, n, 1, n / 2), (n - 1) / 2);
        // Pixels move with their whole colour.
        std::vector<uint32_t> a(n), b(n);
        // Each pixel is compared as one 32-bit value, and both lists are sorted because only the
        // order may change.
        std::memcpy(a.data(), before.data(), n * 4);
        std::memcpy(b.data(), pixels.data(), n * 4);
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        EXPECT_EQ(a, b);
    }
}

TEST(GifPalette, SelectMedianPutsTheRankInPlace)
{
    std::mt19937 random(3);
    for (int round = 0; round < 20; ++round) {
        // n is at least 1, so the remainder that gives k is defined and k is a valid index.
        const size_t n = 1 + random() % 300, k = random() % n;
        const int channel = static_cast<int>(random() % 3);
        Bytes pixels(n * 4);
        for (uint8_t& byte : pixels)
            byte = static_cast<uint8_t>(random() % 24);
        // The expected answer comes from a full sort of the one channel. Values below 24 make
        // duplicates common in the larger rounds.
        std::vector<uint8_t> values;
        for (size_t i = 0; i < n; ++i)
            values.push_back(pixels[i * 4 + static_cast<size_t>(channel)]);
        std::sort(values.begin(), values.end());
        selectMedian(pixels.data(), 0, n, channel, k);
        const uint8_t median = pixels[k * 4 + static_cast<size_t>(channel)];
        ASSERT_EQ(median, values[k]);
        for (size_t i = 0; i < n; ++i) {
            const uint8_t v = pixels[i * 4 + static_cast<size_t>(channel)];
            // Equal values may lie on both sides of k, hence the inclusive comparisons.
            ASSERT_TRUE(i < k ? v <= median : v >= median) << "pixel " << i;
        }
    }
}

// Past 2^32 / 127 pixels the rank n x (split - first) needs 64 bits: the root still splits at
// the pixel of rank n x 127 / 255.
TEST(GifPalette, RootSplitRankHoldsPastThirtyTwoBits)
{
    // 34000000 x 127 is 4318000000, just above 2^32 (4294967296). Wrapped to 32 bits, the rank
    // would be 90324 instead of 16933333, and the split would fall at red 0 instead of 127.
    const size_t n = 34000000;
    // Green and blue stay 0, which leaves red as the only channel worth splitting.
    Bytes pixels(n * 4, 0);
    // Red rises evenly over the pixels, in a shuffled order of blocks.
    for (size_t i = 0; i < n; ++i)
        pixels[i * 4] = static_cast<uint8_t>((i * 7919 % n) * 256 / n);
    GifColorTable table;
    buildPaletteTree(pixels.data(), n, 1, 256, 128, 64, 1, table);
    // In sorted order the pixel of rank k has red k x 256 / n, because 7919 shares no factor with
    // n and the shuffle therefore visits each position once.
    const size_t k = n * 127 / 255;
    EXPECT_EQ(table.treeSplitChannel[1], 0);
    EXPECT_EQ(table.treeSplit[1], k * 256 / n);
    EXPECT_EQ(table.r[1], 0);
    EXPECT_EQ(table.r[255], 255);
}
