/*
 * Builds small binary font descriptions in memory and checks how they are parsed, measured and
 * drawn. The byte helpers feed bmf(), which turns a glyph list into a complete file; the parse
 * tests use it whole, altered or cut short and need no GL context. The drawing tests parse the
 * same glyphs against an all-white texture, so a glyph shows as a solid box, and litBox() reads
 * the frame back to compare edges with the metrics. testGlyphs is shared, so changing an entry can
 * shift expected numbers in several tests.
 */
#include "ui/BitmapFont.h"

#include <GL/gl.h>
#include <array>

#include <gtest/gtest.h>

#include "tests/support/GlTestContext.h"
#include "ui/Texture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Low byte first, as the format stores its numbers; -1 becomes ff ff.
void put16(Bytes& b, int v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
// Takes 64 bits so that both block sizes and negative glyph ids fit; -5 is written as fb ff ff ff.
void put32(Bytes& b, int64_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}
void block(Bytes& f, int type, const Bytes& data)
{
    f.push_back(uint8_t(type));
    // The length covers the data alone, without the type byte and the four length bytes before it.
    put32(f, int64_t(data.size()));
    f.insert(f.end(), data.begin(), data.end());
}

struct Glyph {
    int id, x, y, w, h, xOffset, yOffset, advance, channel;
};

// A BMF version 3 description with a 64 x 32 page, line height 10.
Bytes bmf(const std::vector<Glyph>& glyphs, bool withKerning = true)
{
    Bytes f = {'B', 'M', 'F', 3};
    block(f, 1, Bytes {12, 0, 0, 0, 'T', 'e', 's', 't', 0});
    Bytes common;
    put16(common, 10);
    put16(common, 8);
    put16(common, 64);
    put16(common, 32);
    common.insert(common.end(), {1, 0, 0, 0, 0, 0, 0});
    block(f, 2, common);
    block(f, 3, Bytes {'x', '_', '0', '.', 't', 'g', 'a', 0});
    Bytes chars;
    for (const Glyph& g : glyphs) {
        put32(chars, g.id);
        for (int v : {g.x, g.y, g.w, g.h, g.xOffset, g.yOffset, g.advance})
            put16(chars, v);
        // Page 0; with the channel byte this completes a record of 4 + 7 * 2 + 2 = 20 bytes.
        chars.push_back(0);
        chars.push_back(uint8_t(g.channel));
    }
    block(f, 4, chars);
    if (withKerning) {
        // An A-B pair with the amount -1. The drawing tests expect B's pen at 20 + 10 = 30, so the
        // pair must not move it.
        Bytes kerning;
        put32(kerning, 'A');
        put32(kerning, 'B');
        put16(kerning, -1);
        block(f, 5, kerning);
    }
    f.push_back(0);
    return f;
}

// The last three entries are special: -1 supplies the default glyph, -5 is a negative id to drop,
// and the second 'A' is a duplicate whose advance of 99 would show if it replaced the first.
const std::vector<Glyph> testGlyphs = {
    {'A', 0, 0, 8, 10, 1, 0, 10, 15}, {'B', 8, 0, 8, 10, 0, 0, 12, 4}, {'|', 16, 0, 2, 10, 0, 0, 4, 1},
    {-1, 20, 0, 6, 10, 0, 0, 7, 8},   {-5, 0, 0, 1, 1, 0, 0, 99, 0},   {'A', 0, 0, 1, 1, 0, 0, 99, 0},
};

TEST(BitmapFontParse, ReadsCommonBlockAndGlyphs)
{
    BitmapFont font;
    Bytes file = bmf(testGlyphs);
    ASSERT_TRUE(parseBitmapFont(font, file.data(), file.size(), 0));
    EXPECT_EQ(font.lineHeight, 10);
    EXPECT_EQ(font.base, 8);
    EXPECT_EQ(font.pageWidth, 64);
    EXPECT_EQ(font.pageHeight, 32);
    EXPECT_EQ(font.glyphs.size(), 3u); // -5 dropped, the repeated 'A' keeps its first glyph
    EXPECT_EQ(font.glyphs.at('A').xAdvance, 10);
    EXPECT_EQ(font.glyphs.at('A').channel, 0u);
    EXPECT_EQ(font.glyphs.at('B').channel, 1u);
    EXPECT_EQ(font.glyphs.at('|').channel, 0x10000u);
    EXPECT_EQ(font.defaultGlyph.xAdvance, 7);
    EXPECT_EQ(font.defaultGlyph.channel, 0x1000000u);
    EXPECT_TRUE(font.hasGlyph('A'));
    EXPECT_FALSE(font.hasGlyph('C'));
    EXPECT_FLOAT_EQ(font.measureText("C", 1), 7); // the default glyph's advance
}

TEST(BitmapFontParse, DamagedDescriptionsKeepWhatWasRead)
{
    const Bytes valid = bmf(testGlyphs, false);
    struct Case {
        const char* name;
        Bytes file;
        bool ok;
        size_t glyphs;
    };
    Bytes badVersion = valid;
    badVersion[3] = 2;
    Bytes unknownBlock = valid;
    // Drops the closing zero so that the unknown block follows the characters directly.
    unknownBlock.pop_back();
    block(unknownBlock, 9, Bytes {1, 2, 3});
    block(unknownBlock, 4, Bytes(20, 0)); // after the unknown block: never read
    Bytes hugeBlock = {'B', 'M', 'F', 3};
    block(hugeBlock, 1, {});
    // A character block that claims 0xffffffff bytes with only two present.
    hugeBlock.insert(hugeBlock.end(), {4, 0xff, 0xff, 0xff, 0xff, 1, 2});
    std::vector<Case> cases = {
        {"whole", valid, true, 3},
        {"no header", Bytes {'B', 'M'}, false, 0},
        {"wrong version", badVersion, false, 0},
        {"unknown block stops the reader", unknownBlock, true, 3},
        {"block longer than the file", hugeBlock, true, 0},
    };
    // Every prefix: never a read past the end, never a glyph from a cut record.
    for (size_t n = 4; n < valid.size(); ++n)
        cases.push_back({"prefix", Bytes(valid.begin(), valid.begin() + long(n)), true, size_t(-1)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BitmapFont font;
        EXPECT_EQ(parseBitmapFont(font, c.file.data(), c.file.size(), 0), c.ok);
        // size_t(-1) marks a prefix, whose glyph count depends on the cut; for those only the
        // upper bound below applies.
        if (c.glyphs != size_t(-1)) {
            EXPECT_EQ(font.glyphs.size(), c.glyphs);
        }
        EXPECT_LE(font.glyphs.size(), 3u);
    }
}

TEST(BitmapFontParse, NoFontDrawsAndMeasuresNothing)
{
    // uiFont is a global, so it is put back for the tests that run later.
    BitmapFont* saved = uiFont;
    uiFont = nullptr;
    drawText(0, 0, 20, "abc", 0); // must not crash
    uiFont = saved;
    BitmapFont empty;
    EXPECT_EQ(empty.measureText("abc", 20), 0);
    EXPECT_EQ(empty.measureText("", 20), 0);
}

// Draws with a synthetic font on a white page, one canvas unit per page pixel.
class BitmapFontDrawTest : public testing_support::GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        if (!gl)
            return;
        forgetBoundTexture();
        TgaImage page;
        page.width = 64;
        page.height = 32;
        page.bytesPerPixel = 4;
        page.pixels.assign(64 * 32 * 4, 255);
        Bytes file = bmf(testGlyphs);
        ASSERT_TRUE(parseBitmapFont(font, file.data(), file.size(), uploadTexture(page)));
        font.multiLine = true;
    }

    // Columns and rows of the lit pixels' bounding box (x1, y1, x2, y2), or -1s when none.
    std::array<int, 4> litBox()
    {
        std::vector<testing_support::Rgba8> px = gl->readPixels();
        std::array<int, 4> box {-1, -1, -1, -1};
        for (int y = 0; y < gl->height(); ++y)
            for (int x = 0; x < gl->width(); ++x)
                if (px[size_t(y) * gl->width() + x].r > 128) {
                    if (box[0] < 0 || x < box[0])
                        box[0] = x;
                    if (box[1] < 0 || y < box[1])
                        box[1] = y;
                    // The box ends on the last lit pixel, so a glyph over x 30..38 gives 37.
                    box[2] = std::max(box[2], x);
                    box[3] = std::max(box[3], y);
                }
        return box;
    }

    BitmapFont font;
};

TEST_F(BitmapFontDrawTest, LineCoversItsGlyphsInTheTextColourAndRestoresState)
{
    // A foreign texture is bound first, so that the restore after drawing can be seen.
    GLuint other = 0;
    glGenTextures(1, &other);
    bindTexture(other);
    font.setTextColor(1, 0, 0, 1);
    font.drawTextLine(20, 30, "AB", 1);
    // A: x 21..29 (offset 1, width 8), B: pen 30, x 30..38; rows 30..40.
    EXPECT_EQ(litBox(), (std::array<int, 4> {21, 30, 37, 39}));
    testing_support::Rgba8 p = gl->pixel(25, 35);
    EXPECT_EQ(p.g, 0);
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(colour[0] + colour[1] + colour[2] + colour[3], 4.0f);
    EXPECT_EQ(boundTexture, other);
    // boundTexture is the program's own record; GL is asked as well because the two could differ.
    GLint actual = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &actual);
    EXPECT_EQ(actual, GLint(other));
    unsigned otherName = other;
    deleteTexture(otherName);
}

TEST_F(BitmapFontDrawTest, LinesSplitAtBarsAndAlign)
{
    font.setTextColor(1, 1, 1, 1);
    // Centred on x = 100: "A" is 10 wide, so its pen starts at 95 (glyph pixels 96..103); "B" one pitch down.
    font.drawTextLines(100, 20, 1, "A||B", 1);
    // The left edge comes from B (pen 94) and the right one from A (96 + 8 - 1 = 103); the third
    // line covers rows 40..49.
    EXPECT_EQ(litBox(), (std::array<int, 4> {94, 20, 103, 49}));
    EXPECT_GT(gl->pixel(100, 25).r, 128); // A
    EXPECT_EQ(gl->pixel(100, 35).r, 0);   // the empty line
    EXPECT_GT(gl->pixel(96, 45).r, 128);  // B: pen 94, glyph 94..102

    // Without a fresh canvas the next box would still include the text above.
    gl->setUp2D();
    font.drawTextLines(200, 100, 1, "AB|", 2); // right-aligned: ends at 200; a final bar adds no line
    // Width 10 + 12 = 22 puts the pen at 178: A starts at 179, B covers 188..195.
    EXPECT_EQ(litBox(), (std::array<int, 4> {179, 100, 195, 109}));
}

TEST_F(BitmapFontDrawTest, ALineStopsAtItsGlyphLimit)
{
    font.SCALE_X = font.SCALE_Y = 0.1f; // A advances 1 unit
    std::string text(200, 'A');
    font.setTextColor(1, 1, 1, 1);
    font.drawTextLine(0, 0, text.c_str(), 1);
    std::array<int, 4> box = litBox();
    // Of the 200 letters 130 are drawn; without the limit the box would reach further right.
    EXPECT_EQ(box[2], 129); // glyph 130 starts at 129.1
    EXPECT_FLOAT_EQ(font.measureText("AB", 30), (10 + 12) * 30 * 0.1f);
}

} // namespace
