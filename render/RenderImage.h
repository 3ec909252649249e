#pragma once
// The render panel's image arithmetic, apart from the panel so that each rule is checked alone:
// the texture's side, ray-traced pixels as bytes, the texture corner an image uses, the overlay
// texts, the text colour over a background, the saved PNG's bytes and the drag's angle wrap.
#include <cstdint>
#include <string>
#include <vector>

#include "ui/ThemePalette.h"

struct RenderJob;

// The setting RENDER_HIGH_RES_MAX as the panel uses it: held within 60..4096 (a negative or huge
// setting would size the buffer at 0 or beyond what GL can hold).
constexpr int RENDER_HIGH_RES_MAX_LOW = 60;
constexpr int RENDER_HIGH_RES_MAX_HIGH = 4096;
int clampHighResolutionMax(int setting);

// The side of the render texture and its byte buffer: the next power of two at or above the
// larger of the clamped setting and 500, the top of "Low Resolution", so that no image the panel
// asks for outgrows it (720 gives 1024, 1024 stays, 1025 gives 2048, 200 gives 512).
constexpr int RENDER_LOW_RES_TOP = 500;
int renderTextureSide(int highResolutionMax);

// One ray-traced channel as a byte: × 255, held within 0..255, truncated (1.7 -> 255,
// -0.2 -> 0, 0.999 -> 254, not a number -> 0). Inline and without branches: it runs four times
// for every pixel of every image collected.
inline uint8_t channelByte(float channel)
{
    const float scaled = channel * 255.0f;
    const float low = scaled > 0.0f ? scaled : 0.0f; // also takes a NaN to 0
    return uint8_t(low < 255.0f ? low : 255.0f);
}

// The job's N x N pixels as RGBA bytes, rows top to bottom, N cut to `side` (never more than the
// texture holds); alpha from the coverage, so a missed pixel is transparent. Returns the N used.
int renderPixelBytes(const RenderJob& job, int side, std::vector<uint8_t>& rgba);

// The texture coordinate of the image's far corner: N / side less a thousandth, which keeps the
// linear filter off the texels beyond the image (400 in 1024: 0.389625).
float imageTextureExtent(int imageSize, int side);

// The five lines written over the image beside the design view, top to bottom; '°' is the UI
// font's character 0xB0.
std::vector<std::string> renderOverlayLines(float angleXDeg, float angleYDeg, float refractiveIndex, float dispersion);

// The palette entry of the panel's texts over a background: the bright-panel tint when its
// brightest channel exceeds 0.5, else the dark-panel tint.
ThemeEntry renderTextEntry(const float background[3]);

// The last image as the PNG "Save Image" writes: N x N RGB; a pixel the camera ray missed (alpha
// 0) takes the background × 255, truncated.
std::vector<uint8_t> saveImageBytes(const std::vector<uint8_t>& rgba, int imageSize, const float background[3]);

// Writes width x height RGB bytes (rows top to bottom) as an 8-bit RGB PNG, through
// replaceFileAtomically: false (and any previous file kept) when it could not be written.
bool writeRgbPng(const std::string& path, const std::vector<uint8_t>& rgb, int width, int height);

// A view angle after a drag step: beyond ±360 (or not a number) it starts again at 0, then it is
// brought into -180..180 by one turn.
float wrapDragAngle(float angleDeg);
