/*
 * Reads a binary font description into a map of glyph rectangles and draws byte strings as
 * textured triangles cut from the font's page. parseBitmapFont walks the blocks and passes each
 * character record to addFontGlyph, which fills the map that glyphFor later searches for both
 * measuring and drawing. drawText starts from uiFont, shifts the left edge by the measured width
 * and ends in drawTextLine, directly or through drawTextLines. Parsing has to come first, because
 * a font whose page size is still zero draws nothing.
 */
#include "ui/BitmapFont.h"

#include <GL/gl.h>
#include <cstring>

#include "ui/Texture.h"

BitmapFont* uiFont = nullptr;

namespace {

enum BlockType { BLOCK_END = 0, BLOCK_INFO = 1, BLOCK_COMMON = 2, BLOCK_PAGES = 3, BLOCK_CHARS = 4, BLOCK_KERNING = 5 };
// A record is a 4-byte id, seven 16-bit fields, then one byte each for page and channel: 4 + 14 +
// 2 = 20.
constexpr size_t CHAR_RECORD_SIZE = 20;
constexpr size_t COMMON_STORED_SIZE = 8;

// Glyph quads of one line: 6 points of 2 floats per glyph.
float lineVertices[FONT_MAX_GLYPHS_PER_LINE * 6 * 2];
// Both buffers are shared by all fonts and refilled on each drawTextLine call; glDrawArrays reads
// them before it returns, so the next line may overwrite them.
float lineTexCoords[FONT_MAX_GLYPHS_PER_LINE * 6 * 2];

// Little-endian, read byte by byte so p needs no alignment: 0x34 0x12 gives 0x1234.
uint16_t u16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
int16_t i16(const uint8_t* p) { return int16_t(u16(p)); }
uint32_t u32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Maps a single channel bit; a combined value such as 15 gives 0.
uint32_t channelMask(int channel)
{
    switch (channel) {
    case 1: return 0x10000;
    case 2: return 0x100;
    case 4: return 1;
    case 8: return 0x1000000;
    default: return 0;
    }
}

void readChars(BitmapFont& font, const uint8_t* p, size_t n)
{
    // Stops before an incomplete last record: with n = 50 the records at 0 and 20 are read and the
    // last 10 bytes ignored.
    for (size_t i = 0; i + CHAR_RECORD_SIZE <= n; i += CHAR_RECORD_SIZE) {
        const uint8_t* r = p + i;
        // The id is taken as signed, so a stored 0xFFFFFFFF arrives as -1 and becomes the default
        // glyph.
        addFontGlyph(font, int32_t(u32(r)), u16(r + 4), u16(r + 6), u16(r + 8), u16(r + 10), i16(r + 12), i16(r + 14),
                     i16(r + 16), r[18], r[19]);
    }
}

} // namespace

BitmapFont::~BitmapFont() { deleteTexture(pageTexture); }

void addFontGlyph(BitmapFont& font, int id, int x, int y, int width, int height, int xOffset, int yOffset, int xAdvance,
                  int page, int channel)
{
    BitmapGlyph g;
    g.x = uint16_t(x);
    g.y = uint16_t(y);
    g.width = uint16_t(width);
    g.height = uint16_t(height);
    g.xOffset = int16_t(xOffset);
    g.yOffset = int16_t(yOffset);
    g.xAdvance = int16_t(xAdvance);
    g.page = uint8_t(page);
    g.channel = channelMask(channel);
    if (id == -1)
        font.defaultGlyph = g;
    else if (id >= 0)
        font.glyphs.emplace(id, g); // keeps the first glyph of a repeated id
}

bool parseBitmapFont(BitmapFont& font, const uint8_t* data, size_t length, unsigned pageTexture)
{
    // Taken before the header check, so the font owns the texture and its destructor deletes it
    // even when this returns false.
    font.pageTexture = pageTexture;
    if (!data || length < 4 || std::memcmp(data, "BMF", 3) != 0 || data[3] != 3)
        return false;
    size_t pos = 4;
    while (pos < length && data[pos] != BLOCK_END) {
        if (length - pos < 5)
            break;
        const int type = data[pos];
        const size_t size = u32(data + pos + 1);
        const uint8_t* block = data + pos + 5;
        // At least 5 bytes remain here, so the subtraction cannot wrap; comparing pos + 5 + size
        // with length could, where size_t has 32 bits.
        if (size > length - pos - 5)
            break; // a block that runs past the data: keep what was read
        if (type == BLOCK_COMMON) {
            if (size >= COMMON_STORED_SIZE) {
                font.lineHeight = u16(block);
                font.base = u16(block + 2);
                font.pageWidth = u16(block + 4);
                font.pageHeight = u16(block + 6);
            }
        } else if (type == BLOCK_CHARS) {
            readChars(font, block, size);
        } else if (type != BLOCK_INFO && type != BLOCK_PAGES && type != BLOCK_KERNING) {
            break; // unknown block: the glyphs read so far stay
        }
        pos += 5 + size;
    }
    return true;
}

const BitmapGlyph& BitmapFont::glyphFor(unsigned char code) const
{
    auto it = glyphs.find(code);
    return it != glyphs.end() ? it->second : defaultGlyph;
}

bool BitmapFont::hasGlyph(int code) const { return glyphs.count(code) != 0; }

void BitmapFont::setTextColor(float r, float g, float b, float a)
{
    textColor[0] = r;
    textColor[1] = g;
    textColor[2] = b;
    textColor[3] = a;
}

float BitmapFont::measureText(const char* text, float size) const
{
    if (!text)
        return 0;
    // The same factor moves the pen in drawTextLine, so measured and drawn advances agree: size
    // 30, sizeFactor 1/30, SCALE_X 0.61 and SCALE_ADV_X 1 turn an advance of 20 into 12.2 units.
    // The glyph and width limits of drawTextLine are not applied here.
    const float perUnit = size * sizeFactor * SCALE_X * SCALE_ADV_X;
    float width = 0;
    for (const char* p = text; *p; ++p)
        width += glyphFor(static_cast<unsigned char>(*p)).xAdvance * perUnit;
    return width;
}

float BitmapFont::linePitch(float size) const { return size * sizeFactor * SCALE_Y * SCALE_CRLF * lineHeight; }

void BitmapFont::drawTextLine(float x, float y, const char* text, float size)
{
    if (!text || pageWidth == 0 || pageHeight == 0)
        return;
    const float g = size * sizeFactor;
    const float sx = g * SCALE_X, sy = g * SCALE_Y;
    const unsigned previousTexture = currentTexture();
    bindTexture(pageTexture);
    glColor4f(textColor[0], textColor[1], textColor[2], textColor[3]);
    glVertexPointer(2, GL_FLOAT, 0, lineVertices);
    glTexCoordPointer(2, GL_FLOAT, 0, lineTexCoords);

    int placed = 0;
    float pen = x;
    for (const char* p = text; *p && placed < FONT_MAX_GLYPHS_PER_LINE; ++p) {
        const BitmapGlyph& glyph = glyphFor(static_cast<unsigned char>(*p));
        // Both edges are shifted by half a texel: x = 10 and width = 8 on a 256-pixel page give u
        // from 10.5 / 256 to 18.5 / 256.
        const float u1 = (glyph.x + 0.5f) / pageWidth, v1 = (glyph.y + 0.5f) / pageHeight;
        const float u2 = u1 + float(glyph.width) / pageWidth, v2 = v1 + float(glyph.height) / pageHeight;
        const float left = pen + (glyph.xOffset + OFFSET_X) * sx;
        const float top = y + (glyph.yOffset + OFFSET_Y) * sy;
        const float right = left + glyph.width * sx, bottom = top + glyph.height * sy;
        // The pen moves before the width test, so a glyph whose advance crosses maxLineWidth is
        // left out: at 95 of 100, an advance of 10 ends the line.
        pen += glyph.xAdvance * sx * SCALE_ADV_X;
        if (pen - x > maxLineWidth)
            break;
        // Two triangles: (left, top), (left, bottom), (right, top) and (left, bottom), (right, top), (right, bottom).
        const float vx[6] = {left, left, right, left, right, right};
        const float vy[6] = {top, bottom, top, bottom, top, bottom};
        const float tu[6] = {u1, u1, u2, u1, u2, u2};
        const float tv[6] = {v1, v2, v1, v2, v1, v2};
        float* v = lineVertices + placed * 12;
        float* t = lineTexCoords + placed * 12;
        for (int i = 0; i < 6; ++i) {
            v[2 * i] = vx[i];
            v[2 * i + 1] = vy[i];
            t[2 * i] = tu[i];
            t[2 * i + 1] = tv[i];
        }
        ++placed;
    }
    if (placed > 0)
        glDrawArrays(GL_TRIANGLES, 0, placed * 6);
    // White keeps the text colour from tinting textured drawing that follows.
    glColor4f(1, 1, 1, 1);
    bindTexture(previousTexture);
}

void BitmapFont::drawTextLines(float x, float y, float size, const char* text, int alignment)
{
    if (!text)
        return;
    const char* start = text;
    while (*start) {
        const char* bar = std::strchr(start, '|');
        size_t length = bar ? size_t(bar - start) : std::strlen(start);
        std::string line(start, std::min(length, FONT_MAX_LINE_CHARS));
        float left = x;
        if (alignment == 1)
            left = x - measureText(line.c_str(), size) / 2;
        else if (alignment == 2)
            left = x - measureText(line.c_str(), size);
        drawTextLine(left, y, line.c_str(), size);
        y += linePitch(size);
        if (!bar)
            break;
        // An empty part still moves y, so "a||b" leaves a blank line, while a '|' at the very end
        // adds none.
        start = bar + 1;
    }
}

void drawText(float x, float y, float size, const char* text, int alignment)
{
    if (!uiFont || !text)
        return;
    if (uiFont->multiLine) {
        uiFont->drawTextLines(x, y, size, text, alignment);
        return;
    }
    float left = x;
    if (alignment == 1)
        left = x - uiFont->measureText(text, size) / 2;
    else if (alignment == 2)
        left = x - uiFont->measureText(text, size);
    uiFont->drawTextLine(left, y, text, size);
}
