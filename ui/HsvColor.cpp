/*
 * Converts colours both ways by splitting the hue circle into six sectors of 60 degrees, in each
 * of which one channel holds the maximum and another the minimum.
 */
#include "ui/HsvColor.h"

#include <cmath>

void hsvToRgb(RgbaColor& out, float hueDeg, float saturation, float value)
{
    float h = hueDeg;
    // Without this, 360 would give sector 6 with t at 0, and the last branch would turn a full red
    // into magenta.
    if (!std::isfinite(h) || (h > 359.99f && h < 360.01f))
        h = 0.0f;
    const float f = h / 60.0f;
    const float sector = std::floor(f);
    // t is the position within the sector. Hue 90 with saturation and value 1 gives f 1.5, sector
    // 1, t 0.5, p 0 and q 0.5, hence the colour (0.5, 1, 0).
    const float t = f - sector;
    const float v = value;
    const float p = v * (1.0f - saturation);
    const float q = v * (1.0f - saturation * t);
    const float r = v * (1.0f - saturation * (1.0f - t));
    // The sector is compared as a float so that a huge or negative hue never becomes an
    // out-of-range integer; everything outside sectors 0..4 takes the last one.
    if (sector == 0.0f)
        out = {v, r, p, 1.0f};
    else if (sector == 1.0f)
        out = {q, v, p, 1.0f};
    else if (sector == 2.0f)
        out = {p, v, r, 1.0f};
    else if (sector == 3.0f)
        out = {p, q, v, 1.0f};
    else if (sector == 4.0f)
        out = {r, p, v, 1.0f};
    else
        out = {v, p, q, 1.0f};
}

void rgbToHsv(const RgbaColor& colour, float* hueDeg, float* saturation, float* value)
{
    const float r = colour.r, g = colour.g, b = colour.b;
    const float maximum = std::fmax(r, std::fmax(g, b));
    const float minimum = std::fmin(r, std::fmin(g, b));
    const float delta = maximum - minimum;
    float hue = 0.0f, sat = 0.0f;
    // This test and the one on delta keep both divisions away from zero.
    if (maximum > 0.0f) {
        sat = delta / maximum;
        if (delta > 0.0f) {
            if (r == maximum)
                hue = 60.0f * ((g - b) / delta);
            else if (g == maximum)
                hue = 60.0f * ((b - r) / delta + 2.0f);
            else
                hue = 60.0f * ((r - g) / delta + 4.0f);
            // Reds that lean towards blue come out negative: (1, 0, 0.5) gives -30, which becomes
            // 330.
            if (hue < 0.0f)
                hue += 360.0f;
        }
    }
    if (hueDeg)
        *hueDeg = hue;
    if (saturation)
        *saturation = sat;
    if (value)
        *value = maximum;
}
