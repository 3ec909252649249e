// The render panel's image rules alone: texture side, bytes, texture corner, overlay texts,
// text colour, the saved image's bytes and the drag's angle wrap.
#include "render/RenderImage.h"

#include <gtest/gtest.h>

#include "core/raytrace/RenderJob.h"

namespace {

TEST(RenderTextureSide, FollowsTheLargestImageEitherSliderCanAskFor)
{
    // The side is the smallest power of two that holds the setting, kept within 512 and 4096: 1024
    // still fits 1024, 1025 needs 2048.
    const struct {
        int setting, side;
    } cases[] = {{720, 1024}, {1024, 1024}, {1025, 2048}, {200, 512}, {-5, 512}, {0, 512}, {100000, 4096}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        EXPECT_EQ(renderTextureSide(c.setting), c.side);
    }
    EXPECT_EQ(clampHighResolutionMax(-5), 60);
    EXPECT_EQ(clampHighResolutionMax(9000), 4096);
}

TEST(RenderPixelBytes, ClampTruncateAndTakeTheCoverageAsAlpha)
{
    EXPECT_EQ(channelByte(1.7f), 255);
    EXPECT_EQ(channelByte(-0.2f), 0);
    // Truncated, not rounded: 0.999 * 255 is 254.745.
    EXPECT_EQ(channelByte(0.999f), 254);
    // Comparisons with NaN are false, so a plain clamp can let it through, and converting it to an
    // integer is undefined.
    EXPECT_EQ(channelByte(std::numeric_limits<float>::quiet_NaN()), 0);

    RenderJob job;
    job.size = 2;
    job.pixels.assign(4, RenderPixel {1.7f, -0.2f, 0.999f, 1});
    // Coverage is independent of colour: this pixel keeps its colour bytes and gets alpha 0.
    job.pixels[3].A = 0;
    std::vector<uint8_t> rgba;
    ASSERT_EQ(renderPixelBytes(job, 1024, rgba), 2);
    const std::vector<uint8_t> expected = {255, 0, 254, 255, 255, 0, 254, 255, 255, 0, 254, 255, 255, 0, 254, 0};
    EXPECT_EQ(rgba, expected);
}

TEST(RenderPixelBytes, NeverCopyMoreThanTheTextureOrTheJobHolds)
{
    RenderJob job;
    job.size = 600;
    job.pixels.assign(600 * 600, RenderPixel {});
    std::vector<uint8_t> rgba;
    EXPECT_EQ(renderPixelBytes(job, 512, rgba), 512);
    EXPECT_EQ(rgba.size(), 512u * 512u * 4u);
    // Ten pixels cannot fill 600 x 600, and reading by size alone would run past their end.
    job.pixels.resize(10);
    EXPECT_EQ(renderPixelBytes(job, 1024, rgba), 0) << "a job without its pixels draws nothing";
}

TEST(RenderImageExtent, StopsAThousandthShortOfTheImage)
{
    // 400 / 1024 is 0.390625, less 0.001.
    EXPECT_FLOAT_EQ(imageTextureExtent(400, 1024), 0.389625f);
    EXPECT_FLOAT_EQ(imageTextureExtent(200, 1024), 0.1943125f);
}

TEST(RenderOverlay, WritesAnglesOpticsAndTheCriticalAngleWithTheFontsDegreeSign)
{
    const std::vector<std::string> lines = renderOverlayLines(-30, 15, 2.42f, 0.044f);
    // The degree sign is the single byte B0, not its two-byte UTF-8 form. The critical angle is
    // asin(1 / 2.42), or 24.4 degrees.
    const std::vector<std::string> expected = {"X: -30.0\xB0", "Y: 15.0\xB0", "R.I. = 2.42", "Disp. = 0.044",
                                               "Critical angle: = 24.4\xB0"};
    EXPECT_EQ(lines, expected);
}

TEST(RenderOverlay, TextsTakeTheBrightOrDarkTintByTheBackground)
{
    // The average does not decide: reddish averages 0.33, below grey's 0.4, yet counts as bright
    // with its red of 0.6.
    const float reddish[3] = {0.6f, 0.2f, 0.2f}, grey[3] = {0.4f, 0.4f, 0.4f}, half[3] = {0.5f, 0.5f, 0.5f};
    EXPECT_EQ(renderTextEntry(reddish), THEME_CLOSE_TINT_BRIGHT_PANEL);
    EXPECT_EQ(int(renderTextEntry(reddish)), 3);
    EXPECT_EQ(int(renderTextEntry(grey)), 2);
    EXPECT_EQ(int(renderTextEntry(half)), 2) << "only above one half is bright";
}

TEST(SaveImageBytes, MissedPixelsTakeTheTruncatedBackground)
{
    // Alpha 0 marks a miss, so the 99s are replaced by 127, 63, 255: 0.5 * 255 is 127.5, cut to
    // 127.
    const std::vector<uint8_t> rgba = {10, 20, 30, 255, 99, 99, 99, 0, 127, 63, 255, 1, 0, 0, 0, 0};
    const float background[3] = {0.5f, 0.25f, 1.0f};
    const std::vector<uint8_t> expected = {10, 20, 30, 127, 63, 255, 127, 63, 255, 127, 63, 255};
    EXPECT_EQ(saveImageBytes(rgba, 2, background), expected);
}

TEST(DragAngle, WrapsIntoOneTurnAndRestartsBeyondTwo)
{
    // One turn brings 200 to -160, while 180 itself stays. 400 does not become 40 but starts again
    // at 0.
    const struct {
        float in, out;
    } cases[] = {{200, -160}, {400, 0}, {-360, 0}, {360, 0}, {190, -170}, {-190, 170}, {180, 180}, {50, 50}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_FLOAT_EQ(wrapDragAngle(c.in), c.out);
    }
    EXPECT_EQ(wrapDragAngle(std::numeric_limits<float>::quiet_NaN()), 0);
}

} // namespace
