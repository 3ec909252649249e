// Generates the UI resources the program loads from "../res/drawable/":
//   controls.tga   the 512 x 512 atlas: white shapes in alpha (tinted when drawn), strips, frames
//   frosted.tga    the grain texture of frosted facets
//   uitext.fnt     the UI font's binary description (BMF version 3)
//   uitext_0.tga   its page: white glyphs in alpha
// Usage: lapizor_resgen <font.ttf> [output folder, default ../res/drawable/]
//
// Every TGA is 32-bit, run-length encoded, stored bottom-up like all the program's images.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "ui/AtlasLayout.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Pictures and TGA files

struct Picture {
    int width, height;
    std::vector<uint8_t> rgba; // rows top down

    // Every byte starts at zero, so a pixel that nothing paints stays transparent black.
    Picture(int w, int h) : width(w), height(h), rgba(size_t(w) * h * 4, 0) { }
    // Nothing is checked here: the caller keeps x and y inside the picture. With a width of 512,
    // pixel (3, 2) starts at byte (2 * 512 + 3) * 4 = 4108.
    uint8_t* at(int x, int y) { return &rgba[(size_t(y) * width + x) * 4]; }
    // Replaces the pixel and does not blend, so where two shapes overlap the later alpha stands.
    // Clamping comes before the conversion because a value outside 0 .. 1 would wrap in a byte;
    // 0.5 gives 127.5 and is stored as 128.
    void set(int x, int y, float r, float g, float b, float a)
    {
        uint8_t* p = at(x, y);
        const float c[4] = {r, g, b, a};
        for (int i = 0; i < 4; ++i)
            p[i] = uint8_t(std::lround(std::clamp(c[i], 0.0f, 1.0f) * 255.0f));
    }
};

void appendPixel(std::vector<uint8_t>& out, const uint8_t* rgba)
{
    out.insert(out.end(), {rgba[2], rgba[1], rgba[0], rgba[3]}); // B, G, R, A
}

// Run-length encoded true colour, origin at the lower left; packets never cross a row.
bool writeTga(const std::string& path, Picture& picture)
{
    // The 18-byte TGA header. The bytes left at zero mean no identification text, no colour map
    // and an origin of 0, 0.
    std::vector<uint8_t> out(18, 0);
    // Image type 10 is run-length encoded true colour.
    out[2] = 10;
    // Sizes are stored low byte first: 512 becomes 0, 2.
    out[12] = uint8_t(picture.width);
    out[13] = uint8_t(picture.width >> 8);
    out[14] = uint8_t(picture.height);
    out[15] = uint8_t(picture.height >> 8);
    out[16] = 32;
    out[17] = 8; // 8 alpha bits, origin lower left
    // The picture holds its rows top down and the file wants the bottom row first, hence the
    // backward loop.
    for (int y = picture.height - 1; y >= 0; --y) {
        int x = 0;
        while (x < picture.width) {
            // A packet holds at most 128 pixels, since its header has seven bits for the length
            // less one.
            int run = 1;
            while (x + run < picture.width && run < 128 &&
                   std::equal(picture.at(x, y), picture.at(x, y) + 4, picture.at(x + run, y)))
                ++run;
            if (run > 1) {
                // The top bit marks a run: five equal pixels give 0x84 and then the pixel once.
                out.push_back(uint8_t(0x80 | (run - 1)));
                appendPixel(out, picture.at(x, y));
                x += run;
                continue;
            }
            // Literal pixels up to the next run of at least two.
            int count = 1;
            // Pixel x is known to start no run, so the count begins at 1 and stops before a pixel
            // that equals its right neighbour. A row A B C C C becomes a literal packet of two
            // (header 1, A, B) and then a run of three (header 0x82, C).
            while (x + count < picture.width && count < 128 &&
                   !(x + count + 1 < picture.width &&
                     std::equal(picture.at(x + count, y), picture.at(x + count, y) + 4, picture.at(x + count + 1, y))))
                ++count;
            out.push_back(uint8_t(count - 1));
            for (int i = 0; i < count; ++i)
                appendPixel(out, picture.at(x + i, y));
            x += count;
        }
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // fclose stands first so that the file is closed even after a short write; it can also report
    // a write that failed only when the buffer was flushed.
    return (std::fclose(f) == 0) && ok;
}

// ---------------------------------------------------------------------------------------------
// Shapes in the unit square of an icon (x right, y down), antialiased by supersampling

using Shape = std::function<bool(float x, float y)>;

// Projects the point onto the line and clamps the position t to the segment, so beyond an end the
// distance is that to the end point. From (0, 0) to (1, 0), the point (1.3, 0.4) gets t = 1.3,
// clamped to 1, and the distance 0.5. The two ends must differ, as the squared length is a
// divisor.
float segmentDistance(float px, float py, float ax, float ay, float bx, float by)
{
    const float dx = bx - ax, dy = by - ay;
    float t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy);
    t = std::clamp(t, 0.0f, 1.0f);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// A polyline with round ends and joins, which follow from the clamped distance. The points are
// captured by value because the returned shape outlives the argument; fewer than two points cover
// nothing.
Shape stroke(std::vector<std::pair<float, float>> points, float halfWidth)
{
    return [=](float x, float y) {
        for (size_t i = 0; i + 1 < points.size(); ++i)
            if (segmentDistance(x, y, points[i].first, points[i].second, points[i + 1].first, points[i + 1].second) <=
                halfWidth)
                return true;
        return false;
    };
}

// Even-odd test: counts the edges crossed by a ray to the right of the point. j starts at the last
// point, so the outline closes itself and the first point need not be repeated.
Shape polygon(std::vector<std::pair<float, float>> points)
{
    return [=](float x, float y) {
        bool inside = false;
        for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            auto [xi, yi] = points[i];
            auto [xj, yj] = points[j];
            // The first test also keeps the division sound: it holds only when yi and yj differ,
            // so a horizontal edge never reaches the quotient.
            if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
                inside = !inside;
        }
        return inside;
    };
}

// Finds the nearest point of the inner box, which is smaller by the radius on each side, and
// accepts what lies within the radius of it. The box must be at least two radii wide and high, or
// the clamp limits would cross.
Shape roundedBox(float x1, float y1, float x2, float y2, float radius)
{
    return [=](float x, float y) {
        const float cx = std::clamp(x, x1 + radius, x2 - radius), cy = std::clamp(y, y1 + radius, y2 - radius);
        return x >= x1 && x <= x2 && y >= y1 && y <= y2 && std::hypot(x - cx, y - cy) <= radius;
    };
}

// With radius 0 the clamped point of anything inside is the point itself, at distance 0, so only
// the edge tests decide.
Shape box(float x1, float y1, float x2, float y2) { return roundedBox(x1, y1, x2, y2, 0); }

Shape anyOf(std::vector<Shape> shapes)
{
    return [=](float x, float y) {
        for (const Shape& s : shapes)
            if (s(x, y))
                return true;
        return false;
    };
}

Shape without(Shape shape, Shape hole)
{
    return [=](float x, float y) { return shape(x, y) && !hole(x, y); };
}

// Paints a shape white over the rectangle, mapping the rectangle onto the unit square: an icon
// whose rectangle is twice as tall as wide comes out stretched to twice its height.
void paint(Picture& atlas, const AtlasPixelRect& r, const Shape& shape)
{
    constexpr int SUB = 6;
    // Rounded outwards, so that pixels which a fractional rectangle covers in part are sampled
    // too.
    const int x1 = int(std::floor(r.x1)), y1 = int(std::floor(r.y1));
    const int x2 = int(std::ceil(r.x2)), y2 = int(std::ceil(r.y2));
    const float w = r.x2 - r.x1, h = r.y2 - r.y1;
    for (int y = y1; y < y2; ++y)
        for (int x = x1; x < x2; ++x) {
            int hits = 0;
            for (int j = 0; j < SUB; ++j)
                for (int i = 0; i < SUB; ++i) {
                    // Samples sit at the centres of a 6 x 6 grid in the pixel and are then mapped
                    // to the unit square. The range test drops samples beyond the rectangle, even
                    // where the shape itself would reach further.
                    const float sx = (x + (i + 0.5f) / SUB - r.x1) / w, sy = (y + (j + 0.5f) / SUB - r.y1) / h;
                    hits += sx >= 0 && sx <= 1 && sy >= 0 && sy <= 1 && shape(sx, sy);
                }
            // A pixel without a hit is left as it was, which lets several calls build one icon. 18
            // hits of 36 give an alpha of 0.5.
            if (hits)
                atlas.set(x, y, 1, 1, 1, float(hits) / (SUB * SUB));
        }
}

// By distance from the centre: a hole up to 0.27, a solid ring to 0.39, teeth to 0.47.
Shape gearShape()
{
    return [](float x, float y) {
        const float dx = x - 0.5f, dy = y - 0.5f;
        const float r = std::hypot(dx, dy);
        if (r < 0.27f || r > 0.47f)
            return false;
        if (r <= 0.39f)
            return true;
        // 16 teeth narrowing outwards.
        const float turn = (std::atan2(dy, dx) / (2 * float(M_PI)) + 1.0f) * 16.0f;
        // The position within one tooth's pitch, 0 .. 1, with the tooth centred on 0.5. The 1.0
        // added above keeps the turn positive, between 8 and 24.
        const float phase = turn - std::floor(turn);
        // Falls from 0.26 of the pitch at the root (r = 0.39) to 0.18 at the tip (r = 0.47).
        const float halfWidth = 0.26f - (r - 0.39f) / 0.08f * 0.08f;
        return std::fabs(phase - 0.5f) <= halfWidth;
    };
}

// A hue at full saturation and value, for angles from 0 up. Each 60 degree sector holds one
// channel at 1 and one at 0 while the third rises or falls: 90 degrees is sector 1 with t = 0.5,
// giving 0.5, 1, 0.
void hsv(float hueDeg, float& r, float& g, float& b)
{
    const float f = std::fmod(hueDeg, 360.0f) / 60.0f;
    const int i = int(std::floor(f));
    const float t = f - i;
    const float q = 1 - t;
    switch (i) {
    case 0: r = 1, g = t, b = 0; break;
    case 1: r = q, g = 1, b = 0; break;
    case 2: r = 0, g = 1, b = t; break;
    case 3: r = 0, g = q, b = 1; break;
    case 4: r = t, g = 0, b = 1; break;
    default: r = 1, g = 0, b = q; break;
    }
}

// A strip fills its rows and two rows above and below, so that filtering at its edges never
// reaches a neighbour.
void paintStrip(Picture& atlas, const AtlasPixelRect& r,
                const std::function<void(float u, int x, int y, float out[4])>& colour)
{
    // The strip runs across the whole atlas width; only y1 and y2 of the rectangle count. Its rows
    // need two more inside the atlas on both sides, as set does not check.
    for (int y = int(r.y1) - 2; y < int(r.y2) + 2; ++y)
        for (int x = 0; x < atlas.width; ++x) {
            float c[4];
            // Taken at the pixel's centre, so u stays strictly between 0 and 1.
            colour((x + 0.5f) / atlas.width, x, y, c);
            atlas.set(x, y, c[0], c[1], c[2], c[3]);
        }
}

// A small deterministic hash for grain and speckle.
float noise(int x, int y, int seed)
{
    // Unsigned arithmetic wraps by definition, so the same x, y and seed give the same grain in
    // every build.
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    // The low 16 bits scaled to 0 .. 1, both ends included.
    return float((h ^ (h >> 16)) & 0xffff) / 65535.0f;
}

Picture makeAtlas()
{
    Picture atlas(ATLAS_SIZE, ATLAS_SIZE);
    // The white area: opaque white edge to edge, for solid rectangles and the plain image strip.
    for (int y = int(ATLAS_WHITE_AREA.y1); y < int(ATLAS_WHITE_AREA.y2); ++y)
        for (int x = int(ATLAS_WHITE_AREA.x1); x < int(ATLAS_WHITE_AREA.x2); ++x)
            atlas.set(x, y, 1, 1, 1, 1);

    // This rectangle is 31 pixels wide and 64 tall, so the stroke is drawn about twice as tall as
    // its points suggest.
    paint(atlas, {33, 0, 64, 64}, stroke({{0.18f, 0.52f}, {0.42f, 0.76f}, {0.82f, 0.26f}}, 0.085f));
    // Four separate strokes, one for each corner: a single point list would also draw the lines
    // between the corners.
    paint(atlas, ATLAS_EXPAND, stroke({{0.18f, 0.40f}, {0.18f, 0.18f}, {0.40f, 0.18f}}, 0.055f));
    paint(atlas, ATLAS_EXPAND, stroke({{0.60f, 0.18f}, {0.82f, 0.18f}, {0.82f, 0.40f}}, 0.055f));
    paint(atlas, ATLAS_EXPAND, stroke({{0.82f, 0.60f}, {0.82f, 0.82f}, {0.60f, 0.82f}}, 0.055f));
    paint(atlas, ATLAS_EXPAND, stroke({{0.40f, 0.82f}, {0.18f, 0.82f}, {0.18f, 0.60f}}, 0.055f));
    paint(atlas, ATLAS_BUTTON_FRAME, roundedBox(1 / 64.0f, 1 / 64.0f, 63 / 64.0f, 63 / 64.0f, 11 / 64.0f));
    // Both boxes have their corner centres 12/64 from the edges (1 + 11 and 4 + 8), so the band is
    // 3/64 wide around the corners as well. Changing one radius alone would make it uneven.
    paint(atlas, ATLAS_OUTLINE_FRAME,
          without(roundedBox(1 / 64.0f, 1 / 64.0f, 63 / 64.0f, 63 / 64.0f, 11 / 64.0f),
                  roundedBox(4 / 64.0f, 4 / 64.0f, 60 / 64.0f, 60 / 64.0f, 8 / 64.0f)));
    // The box begins at 0.46, above the triangle's base at 0.48, so that no gap shows between
    // them.
    paint(atlas, ATLAS_PARENT,
          anyOf({polygon({{0.5f, 0.12f}, {0.16f, 0.48f}, {0.84f, 0.48f}}), box(0.39f, 0.46f, 0.61f, 0.86f)}));
    paint(atlas, ATLAS_DROP_DOWN, polygon({{0.18f, 0.34f}, {0.82f, 0.34f}, {0.5f, 0.70f}}));
    paint(atlas, ATLAS_CLOSE, stroke({{0.26f, 0.26f}, {0.74f, 0.74f}}, 0.07f));
    paint(atlas, ATLAS_CLOSE, stroke({{0.74f, 0.26f}, {0.26f, 0.74f}}, 0.07f));
    // The last box lies inside the upper cut-out, so it has to be added after the cut.
    paint(atlas, ATLAS_SAVE,
          anyOf({without(roundedBox(0.12f, 0.12f, 0.88f, 0.88f, 0.08f),
                         anyOf({box(0.26f, 0.54f, 0.74f, 0.88f), box(0.30f, 0.12f, 0.66f, 0.36f)})),
                 box(0.50f, 0.16f, 0.60f, 0.30f)}));
    paint(atlas, ATLAS_HOME,
          without(anyOf({polygon({{0.5f, 0.10f}, {0.08f, 0.50f}, {0.92f, 0.50f}}), box(0.20f, 0.46f, 0.80f, 0.88f)}),
                  box(0.42f, 0.62f, 0.58f, 0.88f)));
    paint(atlas, ATLAS_GEAR, gearShape());
    paint(atlas, ATLAS_FOLDER,
          anyOf({roundedBox(0.10f, 0.20f, 0.46f, 0.40f, 0.05f), roundedBox(0.10f, 0.30f, 0.90f, 0.80f, 0.06f)}));
    paint(atlas, ATLAS_PAUSE, anyOf({box(0.26f, 0.20f, 0.42f, 0.80f), box(0.58f, 0.20f, 0.74f, 0.80f)}));
    paint(atlas, ATLAS_PLAY, polygon({{0.26f, 0.16f}, {0.26f, 0.84f}, {0.86f, 0.5f}}));

    paintStrip(atlas, ATLAS_HUE_STRIP, [](float u, int, int, float c[4]) {
        hsv(u * 360.0f, c[0], c[1], c[2]);
        c[3] = 1;
    });
    // Only alpha changes here, while the ramp below stays opaque and changes its grey.
    paintStrip(atlas, ATLAS_SATURATION_STRIP, [](float u, int, int, float c[4]) {
        c[0] = c[1] = c[2] = 1;
        c[3] = 1 - u;
    });
    paintStrip(atlas, ATLAS_RAMP_STRIP, [](float u, int, int, float c[4]) {
        c[0] = c[1] = c[2] = u;
        c[3] = 1;
    });
    // Clarity: a milky, speckled band on the left clearing to nothing on the right.
    paintStrip(atlas, ATLAS_CLARITY_STRIP, [](float u, int x, int y, float c[4]) {
        c[0] = c[1] = c[2] = 1;
        const float cloud = 1 - u;
        // Dividing x and y by 3 makes speckles of 3 x 3 pixels. The factor runs from 0.5 to 1, so
        // halfway along (u = 0.5) alpha lies between 0.25 and 0.5.
        c[3] = std::clamp(cloud * (0.75f + 0.5f * (noise(x / 3, y / 3, 7) - 0.5f)), 0.0f, 1.0f);
    });
    return atlas;
}

// Frost: white grain of varying density, blurred a little so it reads as ground glass.
Picture makeFrosted()
{
    constexpr int SIDE = 128;
    Picture frosted(SIDE, SIDE);
    // The raw grain is kept apart from the picture because each blurred pixel needs its unblurred
    // neighbours, including some in later rows.
    std::vector<float> grain(SIDE * SIDE);
    for (int y = 0; y < SIDE; ++y)
        for (int x = 0; x < SIDE; ++x)
            grain[y * SIDE + x] = noise(x, y, 3);
    for (int y = 0; y < SIDE; ++y)
        for (int x = 0; x < SIDE; ++x) {
            // Neighbours wrap around the edges, so the texture tiles without a seam. SIDE is added
            // before the remainder because -1 % SIDE would be negative.
            float sum = 0;
            for (int j = -1; j <= 1; ++j)
                for (int i = -1; i <= 1; ++i)
                    sum += grain[((y + j + SIDE) % SIDE) * SIDE + (x + i + SIDE) % SIDE];
            // The blurred grain adds up to 0.35 either way and the raw grain up to 0.075, so alpha
            // stays between 0.025 and 0.875.
            const float a = 0.45f + 0.35f * (sum / 9 - 0.5f) * 2 + 0.15f * (grain[y * SIDE + x] - 0.5f);
            frosted.set(x, y, 1, 1, 1, a);
        }
    return frosted;
}

// ---------------------------------------------------------------------------------------------
// The font

constexpr int FONT_PIXEL_SIZE = 32;
constexpr int PAGE_SIZE = 512;
constexpr int GLYPH_PADDING = 3; // pixels around every glyph bitmap: the filtered edge and the sampler's half texel

// One character as the description file stores it. Offsets are signed because a glyph may begin
// left of the pen or above the line's top.
struct GlyphRecord {
    uint32_t id;
    uint16_t x, y, width, height;
    int16_t xOffset, yOffset, xAdvance;
};

void put8(std::vector<uint8_t>& b, int v) { b.push_back(uint8_t(v)); }
// Low byte first: 512 becomes 00 02. A negative offset goes out in two's complement, -1 as FF FF.
void put16(std::vector<uint8_t>& b, int v)
{
    put8(b, v);
    put8(b, v >> 8);
}
void put32(std::vector<uint8_t>& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        put8(b, int(v >> (8 * i)));
}

// The length counts the data alone, without the five bytes of type and length before it.
void putBlock(std::vector<uint8_t>& file, int type, const std::vector<uint8_t>& data)
{
    put8(file, type);
    put32(file, uint32_t(data.size()));
    file.insert(file.end(), data.begin(), data.end());
}

bool makeFont(const std::string& fontPath, const std::string& folder)
{
    FT_Library library;
    FT_Face face;
    if (FT_Init_FreeType(&library) != 0)
        return false;
    if (FT_New_Face(library, fontPath.c_str(), 0, &face) != 0 || FT_Set_Pixel_Sizes(face, 0, FONT_PIXEL_SIZE) != 0) {
        std::fprintf(stderr, "cannot open font %s\n", fontPath.c_str());
        // Closing the library also frees a face that was opened but could not be sized.
        FT_Done_FreeType(library);
        return false;
    }
    // FreeType gives these metrics in 64ths of a pixel; the shift leaves whole pixels.
    const int ascender = int(face->size->metrics.ascender >> 6);
    const int lineHeight = int(face->size->metrics.height >> 6);

    Picture page(PAGE_SIZE, PAGE_SIZE);
    std::vector<GlyphRecord> records;
    int penX = GLYPH_PADDING, penY = GLYPH_PADDING, rowHeight = 0;
    // Printable ASCII and Latin-1; no control codes, so Backspace, Tab, Enter and Escape stay keys.
    std::vector<uint32_t> codes;
    for (uint32_t c = 32; c <= 126; ++c)
        codes.push_back(c);
    for (uint32_t c = 160; c <= 255; ++c)
        codes.push_back(c);
    for (uint32_t code : codes) {
        // A character that fails to load is left out and the rest go on. One that the font lacks
        // does load, as the font's missing-glyph picture.
        if (FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0)
            continue;
        // The slot belongs to the face and the next load overwrites it, so everything needed from
        // it is used within this pass.
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        const int w = int(bitmap.width), h = int(bitmap.rows);
        // A new row starts below the tallest glyph of the last one, with padding for both rows
        // between them.
        if (penX + w + GLYPH_PADDING > PAGE_SIZE) {
            penX = GLYPH_PADDING;
            penY += rowHeight + 2 * GLYPH_PADDING;
            rowHeight = 0;
        }
        if (penY + h + GLYPH_PADDING > PAGE_SIZE) {
            std::fprintf(stderr, "font page full\n");
            break;
        }
        // The page is drawn minified two to three times at the UI's text sizes, by a bilinear
        // sampler without mipmaps: a light [1 2 1] pre-filter lets thin strokes survive that.
        auto coverage = [&](int x, int y) {
            // Outside the bitmap coverage is zero, so the filter can run past its edges. Rows are
            // stepped by pitch, which may be larger than the width.
            return (x < 0 || y < 0 || x >= w || y >= h) ? 0.0f : bitmap.buffer[y * bitmap.pitch + x] / 255.0f;
        };
        // One pixel further on every side, because the filter spreads ink by that much; the
        // padding leaves room for it.
        for (int y = -1; y <= h; ++y)
            for (int x = -1; x <= w; ++x) {
                float sum = 0;
                for (int j = -1; j <= 1; ++j)
                    for (int i = -1; i <= 1; ++i)
                        sum += coverage(x + i, y + j) * float((2 - std::abs(i)) * (2 - std::abs(j)));
                // The weights add up to 16 and the gain of 1.25 wins back some of the lost
                // brightness. Inside a solid area the result is capped at 1; the middle of a
                // vertical stroke one pixel wide gets 8 / 16 * 1.25 = 0.625.
                page.set(penX + x, penY + y, 1, 1, 1, std::min(1.0f, sum / 16.0f * 1.25f));
            }
        // A blank such as the space has no bitmap but still needs a record for its advance; it
        // takes no room on the page.
        const bool ink = w > 0 && h > 0;
        // The rectangle includes the filter's extra pixel on each side, so both offsets move back
        // by one to keep the glyph in place. With an ascender of 30 and a top of 23, yOffset is 6.
        records.push_back({code, uint16_t(ink ? penX - 1 : 0), uint16_t(ink ? penY - 1 : 0), uint16_t(ink ? w + 2 : 0),
                           uint16_t(ink ? h + 2 : 0), int16_t(slot->bitmap_left - 1),
                           int16_t(ascender - slot->bitmap_top - 1), int16_t(std::lround(slot->advance.x / 64.0))});
        if (ink) {
            penX += w + 2 * GLYPH_PADDING;
            rowHeight = std::max(rowHeight, h);
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    std::vector<uint8_t> file = {'B', 'M', 'F', 3};
    std::vector<uint8_t> info;
    put16(info, FONT_PIXEL_SIZE);
    put8(info, 0x80 | 0x40); // smooth, unicode
    put8(info, 0);           // charset
    put16(info, 100);        // stretch H
    put8(info, 1);           // antialiasing
    for (int i = 0; i < 4; ++i)
        put8(info, GLYPH_PADDING);
    put8(info, 0);
    put8(info, 0);
    put8(info, 0); // outline
    for (char c : std::string("DejaVu Sans"))
        put8(info, c);
    // This zero ends the font name, the one part of the block whose length varies.
    put8(info, 0);
    putBlock(file, 1, info);
    std::vector<uint8_t> common;
    put16(common, lineHeight);
    // The baseline, from the same ascender that the glyphs' yOffset is measured with; the two must
    // agree or text would sit too high or low.
    put16(common, ascender);
    put16(common, PAGE_SIZE);
    put16(common, PAGE_SIZE);
    put16(common, 1); // pages
    put8(common, 0);  // not packed
    put8(common, 0);  // alpha channel holds the glyphs
    put8(common, 4);  // red, green, blue are one (white)
    put8(common, 4);
    put8(common, 4);
    putBlock(file, 2, common);
    // The page's name without a folder. It has to match the file written at the end of this
    // function.
    std::vector<uint8_t> pages;
    for (char c : std::string("uitext_0.tga"))
        put8(pages, c);
    put8(pages, 0);
    putBlock(file, 3, pages);
    std::vector<uint8_t> chars;
    // Each record takes 20 bytes in this fixed order. No count is stored: it follows from the
    // block's length divided by 20.
    for (const GlyphRecord& r : records) {
        put32(chars, r.id);
        put16(chars, r.x);
        put16(chars, r.y);
        put16(chars, r.width);
        put16(chars, r.height);
        put16(chars, r.xOffset);
        put16(chars, r.yOffset);
        put16(chars, r.xAdvance);
        put8(chars, 0);  // page
        put8(chars, 15); // all channels
    }
    putBlock(file, 4, chars);

    const std::string fntPath = folder + "uitext.fnt";
    std::FILE* f = std::fopen(fntPath.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    ok = (std::fclose(f) == 0) && ok;
    // The page is written only once the description is complete on disk.
    return ok && writeTga(folder + "uitext_0.tga", page);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <font.ttf> [output folder]\n", argv[0]);
        return 2;
    }
    std::string folder = argc > 2 ? argv[2] : "../res/drawable/";
    // File names are appended to the folder as they are, so it has to end in a slash.
    if (folder.back() != '/')
        folder += '/';
    Picture atlas = makeAtlas();
    Picture frosted = makeFrosted();
    bool ok = writeTga(folder + "controls.tga", atlas);
    // The call stands before "&& ok" so that a failure does not keep the later files from being
    // written.
    ok = writeTga(folder + "frosted.tga", frosted) && ok;
    ok = makeFont(argv[1], folder) && ok;
    if (!ok) {
        std::fprintf(stderr, "could not write the resources into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
