/*
 * Turns a finished ray-trace job into what the screen and the saved picture need, using functions
 * that keep no state between calls. renderPixelBytes makes RGBA bytes of the job's float pixels;
 * saveImageBytes flattens such bytes over a background into RGB, which writeRgbPng encodes and
 * stores. The size rules rest on one clamp, so a wild setting can neither empty nor overgrow the
 * texture. The remaining functions settle the overlay's wording, the text tint and the wrap of a
 * dragged angle.
 */
#include "render/RenderImage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <lodepng.h>

#include "core/model/AngleUnits.h"
#include "core/model/AtomicFile.h"
#include "core/raytrace/RenderJob.h"

namespace {

constexpr char DEGREE_SIGN = '\xB0';

std::string formatted(const char* format, double value)
{
    // snprintf cuts a longer text at 63 characters and still ends it with a zero, so an extreme
    // value cannot overrun the buffer.
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

} // namespace

int clampHighResolutionMax(int setting)
{
    return std::clamp(setting, RENDER_HIGH_RES_MAX_LOW, RENDER_HIGH_RES_MAX_HIGH);
}

int renderTextureSide(int highResolutionMax)
{
    const int needed = std::max(RENDER_LOW_RES_TOP, clampHighResolutionMax(highResolutionMax));
    int side = 1;
    // The clamp keeps `needed` at 4096 or less, so the doubling stops there at the latest and
    // cannot overflow.
    while (side < needed)
        side *= 2;
    return side;
}

int renderPixelBytes(const RenderJob& job, int side, std::vector<uint8_t>& rgba)
{
    int n = std::min(job.size, side);
    // A slot's pixels hold N x N; a job with fewer is drawn as far as they go.
    while (n > 0 && job.pixels.size() < size_t(job.size) * size_t(n))
        --n;
    n = std::max(n, 0);
    // Exactly four bytes for each pixel copied below, so the running `out` pointer ends at the
    // buffer's end; with n at 0 the buffer becomes empty.
    rgba.resize(size_t(n) * size_t(n) * 4);
    uint8_t* out = rgba.data();
    for (int row = 0; row < n; ++row) {
        for (int column = 0; column < n; ++column) {
            const RenderPixel& p = job.pixel(row, column);
            *out++ = channelByte(p.R);
            *out++ = channelByte(p.G);
            *out++ = channelByte(p.B);
            *out++ = channelByte(p.A);
        }
    }
    return n;
}

float imageTextureExtent(int imageSize, int side) { return side > 0 ? float(imageSize) / float(side) - 0.001f : 0.0f; }

std::vector<std::string> renderOverlayLines(float angleXDeg, float angleYDeg, float refractiveIndex, float dispersion)
{
    // The critical angle in air is asin(1 / index): 1.54 gives about 40.5 degrees. An index below
    // 1 has no such angle, and asin would return not a number.
    const double critical = std::asin(1.0 / double(refractiveIndex)) * RAD_TO_DEG;
    char last[64];
    std::snprintf(last, sizeof last, "Critical angle: = %.01f%c", critical, DEGREE_SIGN);
    return {formatted("X: %0.1f\xB0", double(angleXDeg)), formatted("Y: %0.1f\xB0", double(angleYDeg)),
            formatted("R.I. = %0.2f", double(refractiveIndex)), formatted("Disp. = %0.3f", double(dispersion)), last};
}

ThemeEntry renderTextEntry(const float background[3])
{
    const float brightest = std::max({background[0], background[1], background[2]});
    return brightest > 0.5f ? THEME_CLOSE_TINT_BRIGHT_PANEL : THEME_CLOSE_TINT_DARK_PANEL;
}

std::vector<uint8_t> saveImageBytes(const std::vector<uint8_t>& rgba, int imageSize, const float background[3])
{
    const size_t pixels = size_t(std::max(imageSize, 0)) * size_t(std::max(imageSize, 0));
    std::vector<uint8_t> rgb(pixels * 3);
    const uint8_t miss[3] = {uint8_t(std::clamp(background[0], 0.0f, 1.0f) * 255),
                             uint8_t(std::clamp(background[1], 0.0f, 1.0f) * 255),
                             uint8_t(std::clamp(background[2], 0.0f, 1.0f) * 255)};
    // Stops at whichever ends first, the square or the bytes. Pixels without source bytes stay
    // black, as the vector starts zeroed.
    for (size_t i = 0; i < pixels && i * 4 + 3 < rgba.size(); ++i) {
        const uint8_t* in = &rgba[i * 4];
        const uint8_t* from = in[3] != 0 ? in : miss;
        std::copy(from, from + 3, &rgb[i * 3]);
    }
    return rgb;
}

float wrapDragAngle(float angleDeg)
{
    // Written as a negated test because a comparison with not a number is false, so that case
    // resets to 0 too. After it one turn is enough: 190 becomes -170.
    if (!(std::fabs(angleDeg) <= 360.0f))
        angleDeg = 0;
    if (angleDeg > 180.0f)
        angleDeg -= 360.0f;
    else if (angleDeg < -180.0f)
        angleDeg += 360.0f;
    return angleDeg;
}

bool writeRgbPng(const std::string& path, const std::vector<uint8_t>& rgb, int width, int height)
{
    // The encoder reads width x height x 3 bytes from a bare pointer, so a shorter buffer is
    // refused before it gets that far.
    if (width <= 0 || height <= 0 || rgb.size() < size_t(width) * size_t(height) * 3)
        return false;
    unsigned char* png = nullptr;
    size_t pngSize = 0;
    // Always an 8-bit RGB file: left to choose, the encoder would store a grey picture as a
    // greyscale image.
    LodePNGState state;
    lodepng_state_init(&state);
    state.info_raw.colortype = state.info_png.color.colortype = LCT_RGB;
    state.info_raw.bitdepth = state.info_png.color.bitdepth = 8;
    state.encoder.auto_convert = 0;
    const unsigned error = lodepng_encode(&png, &pngSize, rgb.data(), unsigned(width), unsigned(height), &state);
    lodepng_state_cleanup(&state);
    bool saved = false;
    if (error == 0 && png)
        saved = replaceFileAtomically(path, std::string(reinterpret_cast<const char*>(png), pngSize));
    // lodepng allocates the output with malloc by default, so it is released with free, which also
    // accepts the null left by a failed encode.
    std::free(png);
    return saved;
}
