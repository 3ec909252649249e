/*
 * Checks rgbToHsv against known colours, with the hue in degrees, and feeds its results to
 * hsvToRgb to get the colour back.
 */
#include <gtest/gtest.h>

#include "ui/HsvColor.h"

namespace {

TEST(RgbToHsv, KnownColoursAndRoundTrip)
{
    struct Case {
        RgbaColor colour;
        float hue, saturation, value;
    };
    const Case cases[] = {
        {{1, 1, 1, 1}, 0, 0, 1},
        {{0, 0, 0, 1}, 0, 0, 0},
        {{0, 0, 1, 1}, 240, 1, 1},
        {{1, 0, 0.5f, 1}, 330, 1, 1},
        {{0.5f, 0.5f, 0.5f, 0}, 0, 0, 0.5f},
        {{0.2f, 0.8f, 0.2f, 1}, 120, 0.75f, 0.8f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.colour.r << ", " << c.colour.g << ", " << c.colour.b);
        // -1 is not a valid result, so an output left unwritten shows; greys and black must give
        // hue and saturation 0.
        float h = -1, s = -1, v = -1;
        rgbToHsv(c.colour, &h, &s, &v);
        EXPECT_NEAR(h, c.hue, 1e-4);
        EXPECT_NEAR(s, c.saturation, 1e-6);
        EXPECT_NEAR(v, c.value, 1e-6);
        RgbaColor back;
        hsvToRgb(back, h, s, v);
        EXPECT_NEAR(back.r, c.colour.r, 1e-5);
        EXPECT_NEAR(back.g, c.colour.g, 1e-5);
        EXPECT_NEAR(back.b, c.colour.b, 1e-5);
    }
    float v = 0;
    // Outputs passed as null are skipped; the value is the largest channel, 0.75.
    rgbToHsv({0.25f, 0.5f, 0.75f, 1}, nullptr, nullptr, &v);
    EXPECT_FLOAT_EQ(v, 0.75f);
}

} // namespace
