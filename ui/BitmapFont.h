#pragma once
// The UI's bitmap font: glyph rectangles cut from one page texture and drawn as textured
// triangles in the 800-unit canvas, described by a binary "BMF" version 3 file ("uitext.fnt",
// page "uitext_0.tga").
//
// Sizes: a text size s draws a glyph of h page pixels s x sizeFactor x SCALE_Y x h units high (the
// skin sets sizeFactor 1/30 and both scales 0.61). Text is a byte string; each byte is a character
// code 0..255. The text colour is shared drawing state: a drawer sets it, draws, and sets it back
// to opaque black (resetTextColor). UI thread only.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

struct BitmapGlyph {
    uint16_t x = 0, y = 0, width = 0, height = 0; // rectangle in the page, pixels
    int16_t xOffset = 0, yOffset = 0, xAdvance = 0;
    uint8_t page = 0;
    uint32_t channel = 0; // 1 -> 0x10000, 2 -> 0x100, 4 -> 1, 8 -> 0x1000000, else 0 (not drawn with)
};

// Characters one drawTextLine call places at most.
constexpr int FONT_MAX_GLYPHS_PER_LINE = 130;
// Characters a line of drawTextLines keeps at most.
constexpr size_t FONT_MAX_LINE_CHARS = 259;

class BitmapFont {
public:
    BitmapFont() = default;
    ~BitmapFont(); // deletes the page texture
    BitmapFont(const BitmapFont&) = delete;
    BitmapFont& operator=(const BitmapFont&) = delete;

    // Whether the glyph map holds exactly this code (the default glyph does not count).
    bool hasGlyph(int code) const;
    // One line with its top-left at (x, y), in the text colour; at most FONT_MAX_GLYPHS_PER_LINE
    // glyphs. Leaves the colour opaque white and the previously bound texture bound.
    void drawTextLine(float x, float y, const char* text, float size);
    // Lines split at '|', aligned on x: 0 left, 1 centred, 2 right; one line pitch apart.
    void drawTextLines(float x, float y, float size, const char* text, int alignment);
    // Width of the text as one line ('|' counts as a character).
    float measureText(const char* text, float size) const;
    // The distance from one line's top to the next.
    float linePitch(float size) const;

    void setTextColor(float r, float g, float b, float a);
    void resetTextColor() { setTextColor(0, 0, 0, 1); }

    const BitmapGlyph& glyphFor(unsigned char code) const;

    uint16_t lineHeight = 0, base = 0, pageWidth = 0, pageHeight = 0;
    BitmapGlyph defaultGlyph; // id -1; all zero when the file has none
    float SCALE_X = 1.0f, SCALE_Y = 1.0f;
    float OFFSET_X = 0.0f, OFFSET_Y = 0.0f;
    float sizeFactor = 1.0f;
    float SCALE_ADV_X = 1.0f;
    float SCALE_CRLF = 1.0f;
    float textColor[4] = {0, 0, 0, 1};
    unsigned pageTexture = 0; // owned
    bool multiLine = false;
    float maxLineWidth = 1000000.0f;
    std::map<int, BitmapGlyph> glyphs;
};

// Stores one glyph: id -1 becomes the default glyph, other negative ids are dropped, and a repeated
// id keeps its first glyph. `channel` is the file's channel byte.
void addFontGlyph(BitmapFont& font, int id, int x, int y, int width, int height, int xOffset, int yOffset, int xAdvance,
                  int page, int channel);

// Fills the font from a BMF version 3 description of `length` bytes and takes `pageTexture` as its
// page. False without the "BMF" 3 header (the font then has no glyphs). A block of unknown type or
// one that runs past the data stops the reader; the glyphs read so far stay. Safe for untrusted
// input: no read leaves [data, data + length).
bool parseBitmapFont(BitmapFont& font, const uint8_t* data, size_t length, unsigned pageTexture);

// The UI font; built by the skin on every reload (replacing the previous one), deleted at exit.
// Null until the first font loaded: text then draws nothing.
extern BitmapFont* uiFont;

// Text with uiFont: through drawTextLines when its multi-line flag is set, else aligned with
// measureText and drawn as one line. Nothing without a font.
void drawText(float x, float y, float size, const char* text, int alignment);
