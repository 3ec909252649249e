// The tilt records and the graph arithmetic without GL: a sample measured from a job, the slot of
// a tilt, the curves over a graph area, the sweep, the values table and its path, the window
// pixels a capture reads, and the renders of the animation.
#include <gtest/gtest.h>

#include <sstream>

#include "core/raytrace/RenderJob.h"
#include "render/TiltGraph.h"
#include "tests/render/TextLines.h"

namespace {

// The shares are -1, not 0, so a miss that slipped into an average would show: the worked job's
// ISO would come out at (0.8 + 0.4 - 1 - 1) / 4 = -0.2 instead of 0.6.
constexpr RenderPixel MISS {0, 0, 0, 0, -1, -1, -1, -1, 0};

// 2 x 2 at X -12: two stone pixels (the first on the table) and two misses.
RenderJob workedJob()
{
    RenderJob job;
    job.size = 2;
    job.tiltX = -12;
    // The second pixel's colour leaves 0..1 at both ends (1.7 and -0.2), so the preview bytes
    // prove both clamps. Only the first pixel has TABLE set, which makes the T_ means equal its
    // own shares, while the plain means take in both.
    job.pixels = {RenderPixel {1, 0.5f, 0, 1, 0.8f, 0.6f, 0.1f, 0.04f, 1},
                  RenderPixel {0.2f, 1.7f, -0.2f, 1, 0.4f, 0.3f, 0.3f, 0.10f, 0}, MISS, MISS};
    return job;
}

using render_test::textLines;

TEST(TiltGraphTest, AJobBecomesTheSampleOfItsSlotOverStoneAndTablePixels)
{
    const RenderJob job = workedJob();
    std::vector<uint8_t> preview;
    TiltSample s;
    EXPECT_EQ(measureTiltImage(job, 1024, preview, s), 2);
    EXPECT_FLOAT_EQ(s.ISO, 0.6f);
    EXPECT_FLOAT_EQ(s.COS, 0.45f);
    EXPECT_FLOAT_EQ(s.WINDOW, 0.2f);
    EXPECT_FLOAT_EQ(s.HEADSHADOW, 0.07f);
    EXPECT_FLOAT_EQ(s.T_ISO, 0.8f);
    EXPECT_FLOAT_EQ(s.T_COS, 0.6f);
    EXPECT_FLOAT_EQ(s.T_WINDOW, 0.1f);
    EXPECT_FLOAT_EQ(s.T_HEADSHADOW, 0.04f);
    // Slot 90 is the untilted stone, so X -12 lands at 90 - 12 = 78.
    EXPECT_EQ(tiltSampleIndex(job.tiltX, job.tiltY), 78);
    // x 255, held, truncated; alpha 255 even where the ray missed.
    const std::vector<uint8_t> bytes = {255, 127, 0, 255, 51, 255, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
    EXPECT_EQ(preview, bytes);

    TiltSample samples[TILT_SAMPLE_COUNT];
    samples[78] = s;
    const std::vector<std::string> table = textLines(tiltValuesTable("", samples, 30));
    // Two heading lines and one row for each degree of -30..30, 2 + 61. The row of an angle is at
    // 2 + 30 + angle, hence 2 + 18 for -12, and the shares are printed as percentages with one
    // decimal.
    ASSERT_EQ(table.size(), 63u);
    EXPECT_EQ(table[0], "Untitled");
    EXPECT_EQ(table[1], "ANGLE\tISO\tCOS\tWINDOW\tHEADSHADOW\tT_ISO\tT_COS\tT_WINDOW\tT_HEADSHADOW");
    EXPECT_EQ(table[2], "-30\t0.0\t0.0\t0.0\t0.0\t0.0\t0.0\t0.0\t0.0");
    EXPECT_EQ(table[2 + 18], "-12\t60.0\t45.0\t20.0\t7.0\t80.0\t60.0\t10.0\t4.0");
    EXPECT_EQ(table.back().substr(0, 3), "30\t");
}

TEST(TiltGraphTest, ATableLessStoneHasTableValuesOfZero)
{
    RenderJob job = workedJob();
    // This was the only table pixel, so the table means now have a count of zero to divide by and
    // must still come out as exactly 0, not NaN.
    job.pixels[0].TABLE = 0;
    std::vector<uint8_t> preview;
    TiltSample s;
    measureTiltImage(job, 1, preview, s);
    EXPECT_EQ(preview.size(), 4u) << "N cut to the texture's side";
    EXPECT_FLOAT_EQ(s.ISO, 0.6f);
    EXPECT_EQ(s.T_ISO, 0);
    EXPECT_EQ(s.T_HEADSHADOW, 0);
}

TEST(TiltGraphTest, EachTiltLandsInItsSlot)
{
    struct Case {
        float x, y;
        int slot;
    };
    // The last slot is 179, so Y 90 is held there instead of reaching 180. A fraction is cut after
    // the offset (89.5 gives 89), and 1e30 must be held before it becomes an int, since that
    // conversion is undefined out of range.
    for (const Case& c : {Case {-12, 0, 78}, Case {0, 7, 97}, Case {0, 90, 179}, Case {-90, 0, 0}, Case {0, 0, 90},
                          Case {-0.5f, 0, 89}, Case {0, 1e30f, 179}}) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        EXPECT_EQ(tiltSampleIndex(c.x, c.y), c.slot);
    }
}

TEST(TiltGraphTest, CurvesSpanTheRangeWhetherMeasuredOrNot)
{
    const UIRect area(100, 50, 400, 250);
    TiltSample samples[TILT_SAMPLE_COUNT];
    TiltCurve curves[TILT_SERIES_COUNT];
    // The initialiser pairs each share with its table twin (ISO, T_ISO, COS, T_COS and so on),
    // unlike the column order of the values table.
    samples[78] = {0.6f, 0.8f, 0.45f, 0.6f, 0.2f, 0.1f, 0.07f, 0.04f};
    ASSERT_EQ(buildTiltCurves(samples, 30, area, curves), 1);
    // Points are x, y pairs. The area is 300 wide for 60 degrees, so -12 lies at 100 + 18 / 60 *
    // 300 = 190, and 0.6 of its height of 200 puts y at 250 - 120 = 130.
    EXPECT_FLOAT_EQ(curves[0].points[0], 190) << "nothing at x 100 before -30 is measured";
    EXPECT_FLOAT_EQ(curves[0].points[1], 130);
    EXPECT_FLOAT_EQ(curves[0].tablePoints[1], 250 - 200 * 0.8f);
    EXPECT_FLOAT_EQ(curves[3].points[1], 250 - 200 * 0.07f);
    EXPECT_FLOAT_EQ(tiltAngleX(area, -12, 30), 190) << "the marker of X -12";

    // Slot 60 is -30, the left edge. The unmeasured slots up to 78 add no points, so the curve
    // runs straight from one sample to the other and the old first point moves to index 2.
    samples[60] = {0.5f, 0.5f, 0, 0, 0, 0, 0, 0};
    samples[121] = {0.9f, 0, 0, 0, 0, 0, 0, 0}; // beyond +30: kept, not drawn
    ASSERT_EQ(buildTiltCurves(samples, 30, area, curves), 2);
    EXPECT_FLOAT_EQ(curves[0].points[0], 100);
    EXPECT_FLOAT_EQ(curves[0].points[2], 190);
    // Dashes: 0.15 per unit of the table curve, from 0.
    EXPECT_EQ(curves[0].dashCoords[0], 0);
    // The segment is 90 across and 60 high, about 108.2 long, which gives a dash coordinate of
    // about 16.2 at the second point.
    EXPECT_FLOAT_EQ(curves[0].dashCoords[2], 0.15f * std::hypot(90.0f, 200 * (0.8f - 0.5f)));
}

TEST(TiltGraphTest, ARangeOfZeroHasNoCurveAndNoDivision)
{
    TiltSample samples[TILT_SAMPLE_COUNT];
    samples[90].ISO = 0.5f;
    TiltCurve curves[TILT_SERIES_COUNT];
    // The angle scale divides by twice the range. At 0 even the measured slot 90 gives no points,
    // the marker falls back to the middle of the area, and the table keeps its single row for
    // angle 0.
    EXPECT_EQ(buildTiltCurves(samples, 0, UIRect(0, 0, 100, 100), curves), 0);
    EXPECT_FLOAT_EQ(tiltAngleX(UIRect(0, 0, 100, 100), 0, 0), 50);
    EXPECT_EQ(textLines(tiltValuesTable("x", samples, 0)).size(), 3u);
}

TEST(TiltGraphTest, TheSweepRunsOutAndBackOnEachAxis)
{
    TiltSweepState state = TILT_SWEEP_X_UP;
    float x = -3, y = 0;
    std::vector<std::pair<float, float>> seen;
    for (int i = 0; i < 11; ++i) {
        // The state has to be carried between calls because the angles alone don't settle the next
        // step: (0, 0) is followed by (0, 1) on the way out and by (-1, 0) on the way back.
        advanceTiltSweep(state, x, y, 3, 1);
        seen.push_back({x, y});
    }
    const std::vector<std::pair<float, float>> expected = {{-2, 0}, {-1, 0}, {0, 0}, {0, 1},  {0, 2}, {0, 3},
                                                           {0, 2},  {0, 1},  {0, 0}, {-1, 0}, {-2, 0}};
    EXPECT_EQ(seen, expected);
    advanceTiltSweep(state, x, y, 3, 0);
    EXPECT_EQ(x, -2) << "a step of 0 stays";
}

TEST(TiltGraphTest, TheTablePathReplacesTheExtension)
{
    struct Case {
        const char* png;
        const char* table;
    };
    // Only a dot inside the file name, and not at its start, begins an extension; the one in the
    // folder "d.v" must not cut the path short.
    for (const Case& c : {Case {"/d/graph.png", "/d/graph.txt"}, Case {"/d/graph.jpeg", "/d/graph.txt"},
                          Case {"/d/graph", "/d/graph.txt"}, Case {"/d.v/graph", "/d.v/graph.txt"},
                          Case {"/d/.hidden", "/d/.hidden.txt"}}) {
        SCOPED_TRACE(c.png);
        EXPECT_EQ(tiltTablePath(c.png), c.table);
    }
}

TEST(TiltGraphTest, TheCaptureIsTheGraphWithItsLegendInWindowPixels)
{
    // 1024 x 768 (canvas 800 x 600): the graph frame of the dialog at its first centre.
    GraphCapture c = graphCaptureRect(UIRect(366, 75, 715, 344), 416, 1024, 768, 600);
    // The scale is 1024 / 800 = 1.28, so the left edge 366 becomes 468.48 and the right edge 715
    // becomes 915.2, 447 pixels apart once rounded.
    EXPECT_EQ(c.x0, 468);
    EXPECT_EQ(c.width, 444) << "447 cut to a multiple of 4";
    // y0 counts up from the bottom of the window, as GL reads pixels: the legend's lower edge 416
    // is 532.48 down, which leaves 236 below it.
    EXPECT_EQ(c.y0, 236);
    EXPECT_EQ(c.height, 436);
    c = graphCaptureRect(UIRect(366, 135, 715, 404), 476, 1024, 768, 600);
    EXPECT_EQ(c.y0, 159);
    // The top edge 135 scales to 172.8 and is rounded to 173; cutting it to 172 would make the
    // picture 437 high.
    EXPECT_EQ(c.height, 436);
    // 1600 x 900 (canvas 800 x 450).
    c = graphCaptureRect(UIRect(300, 100, 700, 300), 400, 1600, 900, 450);
    EXPECT_EQ(c.x0, 600);
    EXPECT_EQ(c.width, 800);
    EXPECT_EQ(c.y0, 100);
    EXPECT_EQ(c.height, 600);
    // The right edge 701.3 scales to 1402.6, so the width of 803 drops to 800.
    EXPECT_EQ(graphCaptureRect(UIRect(300, 100, 701.3f, 300), 400, 1600, 900, 450).width, 800);
}

TEST(TiltGraphTest, TheAnimationFillsFourNFramesFromTwoNPlusOneRenders)
{
    // 99 is no tilt of this range, so a frame that no render fills would stand out in the
    // comparison.
    std::vector<std::pair<float, float>> frames(size_t(tiltAnimationFrameCount(2)), {99, 99});
    const std::vector<TiltAnimationRender> renders = tiltAnimationRenders(2);
    ASSERT_EQ(renders.size(), 5u);
    for (const TiltAnimationRender& r : renders)
        for (int f : {r.frameA, r.frameB})
            frames[size_t(f)] = {r.tiltXDeg, r.tiltYDeg};
    const std::vector<std::pair<float, float>> expected = {{0, 0}, {-1, 0}, {-2, 0}, {-1, 0},
                                                           {0, 0}, {0, 1},  {0, 2},  {0, 1}};
    EXPECT_EQ(frames, expected);

    // Four times the range would be no frames at all here, so a range of 0 is a case of its own.
    ASSERT_EQ(tiltAnimationFrameCount(0), 1);
    const std::vector<TiltAnimationRender> one = tiltAnimationRenders(0);
    ASSERT_EQ(one.size(), 1u) << "range 0: one frame from one render";
    EXPECT_EQ(one[0].frameA, 0);
    EXPECT_EQ(one[0].frameB, 0);
    EXPECT_EQ(tiltAnimationRenders(30).size(), 61u);
}

} // namespace
