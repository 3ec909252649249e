#include "render/AnimationExport.h"

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/raytrace/RayTraceEngine.h"
#include "tests/raytrace/DesignStones.h"
#include "tests/render/GifTestSupport.h"
#include "tests/support/RunTool.h"
#include "tests/support/TestPaths.h"
#include "tests/support/WaitFor.h"

using namespace gif_testing;
using testing_support::runTool;
using testing_support::TempDir;

namespace {

// Stands in for the engine: a frame of one grey that tells the sample's X angle. Frame
// `blockAt` (counted from 0) waits for the stop flag and reports that it did not finish.
struct FakeRenderer {
    std::atomic<int> calls {0};
    int blockAt = -1;
    // The held frame's wait for the stop flag ran out (the failure is reported there too).
    std::atomic<bool> deadlinePassed {false};

    RenderSampleFunction function()
    {
        return
            [this](const RecordingSample& sample, int size, std::vector<uint8_t>& rgba, const std::atomic<bool>& stop) {
                const int call = calls++;
                if (call == blockAt) {
                    const ::testing::AssertionResult stopped =
                        testing_support::waitFor([&] { return stop.load(); }, "the writer's stop flag");
                    EXPECT_TRUE(stopped);
                    deadlinePassed.store(!stopped);
                    return false;
                }
                rgba.assign(static_cast<size_t>(size) * size * 4, 255);
                for (size_t i = 0; i < rgba.size(); i += 4)
                    rgba[i] = rgba[i + 1] = rgba[i + 2] = static_cast<uint8_t>(sample.angleXDeg);
                return true;
            };
    }
};

void waitUntilFinished(AnimationExport& exporter)
{
    ASSERT_TRUE(testing_support::waitFor([&] { return exporter.getProgress() == -1.0f; }, "the progress to end"));
    ASSERT_TRUE(testing_support::waitFor([&] { return !exporter.running(); }, "the writer to end"));
}

std::vector<RecordingSample> threeSamples() { return {{10, 0, 0.05f}, {20, 0, 0.07f}, {30, 0, 0.1f}}; }

struct RateCase {
    int rate;
    bool loops;
};

class ExportRate : public ::testing::TestWithParam<RateCase> { };

} // namespace

// Each sample is a frame shown for its seconds (x 100, truncated); the rate gives the loop:
// 100 / rate, none above 100 a second; a rate of 0 is taken as 1.
TEST_P(ExportRate, FramesKeepTheirSampleTimes)
{
    TempDir dir;
    const std::string path = dir.file("drag.gif");
    FakeRenderer renderer;
    AnimationExport exporter;
    ASSERT_TRUE(exporter.start(path, threeSamples(), GetParam().rate, 120, renderer.function()));
    waitUntilFinished(exporter);
    EXPECT_EQ(exporter.result(), AnimationExport::RESULT_WRITTEN);
    const DecodedGif gif = decodeGifStrictly(readFileBytes(path));
    ASSERT_TRUE(gif.ok) << gif.error;
    EXPECT_EQ(gif.loops, GetParam().loops);
    const testing_support::ToolResult identify = runTool({"identify", "-format", "%T %w %h\n", path});
    EXPECT_EQ(identify.out, "5 120 120\n7 120 120\n10 120 120\n");
    ASSERT_EQ(gif.frames.size(), 3u);
    EXPECT_EQ(gif.frames[2].composite[0], 30);
}

INSTANTIATE_TEST_SUITE_P(AnimationExport, ExportRate,
                         ::testing::Values(RateCase {20, true}, RateCase {200, false}, RateCase {0, true}));

TEST(AnimationExport, NoSamplesWriteNoFile)
{
    TempDir dir;
    FakeRenderer renderer;
    AnimationExport exporter;
    ASSERT_TRUE(exporter.start(dir.file("none.gif"), {}, 20, 120, renderer.function()));
    waitUntilFinished(exporter);
    EXPECT_EQ(exporter.result(), AnimationExport::RESULT_NOTHING_TO_WRITE);
    EXPECT_FALSE(std::filesystem::exists(dir.file("none.gif")));
    EXPECT_EQ(renderer.calls.load(), 0);
}

// A file that cannot be created stops the export before any frame is rendered, and says so.
TEST(AnimationExport, UncreatableFileRendersNothingAndFails)
{
    TempDir dir;
    FakeRenderer renderer;
    AnimationExport exporter;
    ASSERT_TRUE(exporter.start(dir.file("missing/drag.gif"), threeSamples(), 20, 120, renderer.function()));
    waitUntilFinished(exporter);
    EXPECT_EQ(exporter.result(), AnimationExport::RESULT_COULD_NOT_SAVE);
    EXPECT_EQ(renderer.calls.load(), 0);
}

// Cancel while frame k renders: the file has the k frames before it and decodes; a second
// export is refused while the first runs.
TEST(AnimationExport, CancelKeepsTheFramesWritten)
{
    TempDir dir;
    const std::string path = dir.file("drag.gif");
    std::vector<RecordingSample> samples;
    for (int i = 0; i < 10; ++i)
        samples.push_back({static_cast<float>(10 * i), 0, 0.05f});
    FakeRenderer renderer;
    renderer.blockAt = 4;
    AnimationExport exporter;
    ASSERT_TRUE(exporter.start(path, samples, 20, 40, renderer.function()));
    ASSERT_TRUE(testing_support::waitFor([&] { return exporter.framesWritten() >= 4; }, "four frames written"));
    FakeRenderer other;
    EXPECT_FALSE(exporter.start(dir.file("second.gif"), samples, 20, 40, other.function()));
    EXPECT_TRUE(exporter.running());
    exporter.cancel();
    waitUntilFinished(exporter);
    EXPECT_EQ(exporter.result(), AnimationExport::RESULT_WRITTEN);
    EXPECT_FALSE(std::filesystem::exists(dir.file("second.gif")));
    const DecodedGif gif = decodeGifStrictly(readFileBytes(path));
    ASSERT_TRUE(gif.ok) << gif.error;
    EXPECT_EQ(gif.frames.size(), 4u);
    EXPECT_TRUE(runTool({"gifsicle", path, "-o", "/dev/null"}).ok());
}

// The panel's destructor during an export: the destructor alone stops the writer and waits for
// it, and the file keeps the frames written.
TEST(AnimationExport, DestroyedDuringExportEndsTheWriter)
{
    TempDir dir;
    const std::string path = dir.file("drag.gif");
    FakeRenderer renderer;
    renderer.blockAt = 2;
    {
        AnimationExport exporter;
        ASSERT_TRUE(exporter.start(path, threeSamples(), 20, 40, renderer.function()));
        ASSERT_TRUE(testing_support::waitFor([&] { return exporter.framesWritten() >= 2; }, "two frames written"));
        ASSERT_TRUE(testing_support::waitFor([&] { return renderer.calls.load() > 2; }, "the held frame"));
        // The held frame ends only on the stop flag (the renderer's wait fails otherwise): a
        // destructor that only joined would wait the renderer's whole deadline out.
    }
    EXPECT_FALSE(renderer.deadlinePassed.load()) << "the destructor set the stop flag";
    const DecodedGif gif = decodeGifStrictly(readFileBytes(path));
    ASSERT_TRUE(gif.ok) << gif.error;
    EXPECT_EQ(gif.frames.size(), 2u);
}

// A frame of the wrong size from the renderer is not written over the buffers: the export fails.
TEST(AnimationExport, FrameOfTheWrongSizeFailsTheExport)
{
    TempDir dir;
    AnimationExport exporter;
    RenderSampleFunction small = [](const RecordingSample&, int, std::vector<uint8_t>& rgba, const std::atomic<bool>&) {
        rgba.assign(4 * 4 * 4, 0);
        return true;
    };
    ASSERT_TRUE(exporter.start(dir.file("drag.gif"), threeSamples(), 20, 40, small));
    waitUntilFinished(exporter);
    EXPECT_EQ(exporter.result(), AnimationExport::RESULT_COULD_NOT_SAVE);
    EXPECT_FALSE(std::filesystem::exists(dir.file("drag.gif")));
}

// The engine part: the job is taken over as the recorded animation's, and its pixels become
// bytes; a miss keeps the background. With the stop flag set it gives up.
TEST(AnimationExport, RecordedFrameComesFromTheEngine)
{
    startRayTraceEngine(2);
    RenderJob job = design_stones::plainJob(design_stones::sharedFaceUpCube(), 24);
    for (int c = 0; c < 3; ++c)
        job.backgroundColor[c] = 0.2f;
    std::atomic<bool> stop {false};
    std::vector<uint8_t> rgba;
    const bool rendered = renderRecordedFrame(job, stop, rgba);
    stop = true;
    std::vector<uint8_t> untouched;
    const bool abandoned = renderRecordedFrame(job, stop, untouched);
    stopRayTraceEngine();
    ASSERT_TRUE(rendered);
    ASSERT_EQ(rgba.size(), 24u * 24 * 4);
    EXPECT_EQ(std::vector<uint8_t>(rgba.begin(), rgba.begin() + 4), (std::vector<uint8_t> {51, 51, 51, 255}));
    const size_t centre = (12 * 24 + 12) * 4;
    EXPECT_NE(std::vector<uint8_t>(rgba.begin() + centre, rgba.begin() + centre + 3),
              (std::vector<uint8_t> {51, 51, 51}))
        << "the stone covers the centre";
    EXPECT_FALSE(abandoned);
    EXPECT_TRUE(untouched.empty());
}
