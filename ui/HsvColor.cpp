#include "ui/HsvColor.h"

#include <cmath>

void hsvToRgb(RgbaColor& out, float hueDeg, float saturation, float value)
{
    float h = hueDeg;
    if (!std::isfinite(h) || (h > 359.99f && h < 360.01f))
        h = 0.0f;
    const float f = h / 60.0f;
    const float sector = std::floor(f);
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
