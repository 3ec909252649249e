// The resources the build generates into <build>/res/drawable: their content, and pictures of
// them in test-output/ for a person to look at.
#include <GL/gl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "core/draw/Draw2D.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/TestPaths.h"
#include "ui/AtlasLayout.h"
#include "ui/BitmapFont.h"
#include "ui/ResourceFile.h"
#include "ui/Texture.h"
#include "ui/TgaImage.h"
#include "ui/TintedQuad.h"

namespace {

// Reads the atlas and font that the build generated, checks their pixels and glyph tables, and
// draws them to picture files. A guard object points the resource folder at the build's output for
// as long as it lives and then puts the old folder back, so each reader holds one in its own
// scope. The plain tests decode files in memory and need no graphics context; the two fixtures
// upload textures and read back or save what was drawn.
class GeneratedResources {
public:
    // The old folder is taken in the initializer, before the body changes the setting; taken later
    // it would be the build folder, and nothing would be restored.
    GeneratedResources() : savedFolder_(resourceFolder())
    {
        setResourceFolder(testing_support::binaryDir() + "/res/drawable/");
    }
    ~GeneratedResources() { setResourceFolder(savedFolder_); }

private:
    std::string savedFolder_;
};

std::string outputFile(const std::string& name)
{
    std::string folder = testing_support::binaryDir() + "/test-output";
    // The result is not looked at: a folder left by an earlier run makes the call fail, and it can
    // be used all the same.
    mkdir(folder.c_str(), 0755);
    return folder + "/" + name;
}

TgaImage decodedResource(const char* name)
{
    GeneratedResources here;
    std::optional<ResourceBytes> bytes = readResourceFile(name, "tga");
    TgaImage image;
    // ASSERT macros return without a value and so cannot be used in a function that returns an
    // image. The failure is recorded here and a default image goes back to the caller.
    if (!bytes) {
        ADD_FAILURE() << name << ".tga was not generated";
        return image;
    }
    std::string error;
    EXPECT_TRUE(decodeTga(bytes->data(), bytes->length, image, &error)) << error;
    return image;
}

TEST(GeneratedResources, AtlasIsSquareWithAnOpaqueWhitePatch)
{
    TgaImage atlas = decodedResource("controls");
    // Asserted, not just expected, because the loops below index the pixels by these sizes: the
    // first byte tested is (23 x 512 + 11) x 4 = 47148.
    ASSERT_EQ(atlas.width, 512);
    ASSERT_EQ(atlas.height, 512);
    ASSERT_EQ(atlas.bytesPerPixel, 4);
    // Everything linear filtering can reach when sampling inside the patch, and the mesh's texel (15, 30).
    for (int y = 23; y <= 36; ++y)
        for (int x = 11; x <= 18; ++x)
            for (int c = 0; c < 4; ++c)
                ASSERT_EQ(atlas.pixels[(size_t(y) * 512 + x) * 4 + c], 255) << x << ", " << y;
    // Each named icon holds some drawing and leaves its border clear.
    const AtlasPixelRect icons[] = {ATLAS_CHECK_MARK, ATLAS_EXPAND, ATLAS_PARENT, ATLAS_DROP_DOWN,
                                    ATLAS_CLOSE,      ATLAS_SAVE,   ATLAS_HOME,   ATLAS_GEAR,
                                    ATLAS_FOLDER,     ATLAS_PAUSE,  ATLAS_PLAY};
    for (const AtlasPixelRect& r : icons) {
        SCOPED_TRACE(testing::Message() << "icon at " << r.x1 << ", " << r.y1);
        int lit = 0, borderLit = 0;
        // A left edge may lie on a half pixel: 10.5 starts at column 11, while 10 starts at 10.
        // The border test has to round in the same way or it would look at the wrong column.
        for (int y = int(r.y1); y < int(r.y2); ++y)
            for (int x = int(r.x1 + 0.5f); x < int(r.x2); ++x) {
                // The fourth byte of a pixel is its alpha; colour in a fully transparent pixel
                // does not count as drawing.
                bool on = atlas.pixels[(size_t(y) * 512 + x) * 4 + 3] > 0;
                lit += on;
                borderLit +=
                    on && (x == int(r.x1 + 0.5f) || x == int(r.x2) - 1 || y == int(r.y1) || y == int(r.y2) - 1);
            }
        // More than a twentieth of the area must be lit: for an icon of 40 x 40 that is more than
        // 80 pixels.
        EXPECT_GT(lit, (r.x2 - r.x1) * (r.y2 - r.y1) / 20);
        EXPECT_EQ(borderLit, 0);
    }
}

TEST(GeneratedResources, FontHasTheTypedCharactersAndNoControlCodes)
{
    GeneratedResources here;
    std::optional<ResourceBytes> description = readResourceFile("uitext", "fnt");
    ASSERT_TRUE(description);
    BitmapFont font;
    // Texture 0 will do, since only the glyph table and the metrics are read and nothing is drawn.
    ASSERT_TRUE(parseBitmapFont(font, description->data(), description->length, 0));
    for (int c = 32; c <= 126; ++c)
        EXPECT_TRUE(font.hasGlyph(c)) << c;
    // A sample of the Latin-1 half: no-break space, degree sign, superscript three, e acute and y
    // with diaeresis.
    for (int c : {160, 176, 179, 233, 255})
        EXPECT_TRUE(font.hasGlyph(c)) << c;
    for (int c : {0, 8, 9, 10, 13, 27, 127, 159})
        EXPECT_FALSE(font.hasGlyph(c)) << c;
    EXPECT_GT(font.lineHeight, 30);
    TgaImage page = decodedResource("uitext_0");
    // The description and the picture are separate files; glyph positions are only right if both
    // agree on the page size.
    EXPECT_EQ(page.width, font.pageWidth);
    EXPECT_EQ(page.height, font.pageHeight);
    // Every glyph lies inside the page.
    for (const auto& [code, g] : font.glyphs) {
        EXPECT_LE(g.x + g.width, font.pageWidth) << code;
        EXPECT_LE(g.y + g.height, font.pageHeight) << code;
    }
}

// Loads the font as the skin does (scales 0.61, size unit 1/30).
class GeneratedFontTest : public testing_support::GlTest {
protected:
    int contextWidth() const override { return 800; }
    int contextHeight() const override { return 300; }
    void SetUp() override
    {
        GlTest::SetUp();
        // Without a context there is nothing to load the texture into, so the rest of the setup is
        // left out.
        if (!gl)
            return;
        forgetBoundTexture();
        // Needed only while the two files are read; the old folder is back when SetUp returns.
        GeneratedResources here;
        std::optional<ResourceBytes> description = readResourceFile("uitext", "fnt");
        std::optional<ResourceBytes> page = readResourceFile("uitext_0", "tga");
        ASSERT_TRUE(description && page);
        ASSERT_TRUE(parseBitmapFont(font, description->data(), description->length,
                                    loadTgaTexture(page->data(), page->length)));
        font.multiLine = true;
        // A glyph's advance is multiplied by the scale, the text size and the size unit: 30 x 0.61
        // x 20 / 30 gives 12.2 units at size 20.
        font.SCALE_X = font.SCALE_Y = 0.61f;
        font.sizeFactor = 1 / 30.0f;
    }

    // Left and right of the lit columns in rows y1..y2, or -1s.
    std::pair<int, int> litColumns(int y1, int y2)
    {
        std::vector<testing_support::Rgba8> px = gl->readPixels();
        int left = -1, right = -1;
        // A red value of 24 or less counts as background, so the faintest smoothed edges do not
        // widen the result. Both columns returned are lit ones, so a caller has to add 1 to the
        // right one to get the edge of the ink.
        for (int y = y1; y < y2; ++y)
            for (int x = 0; x < gl->width(); ++x)
                if (px[size_t(y) * gl->width() + x].r > 24) {
                    left = left < 0 ? x : std::min(left, x);
                    right = std::max(right, x);
                }
        return {left, right};
    }

    BitmapFont font;
};

TEST_F(GeneratedFontTest, MeasureTextMatchesTheDrawnWidth)
{
    // The escapes are single Latin-1 bytes, the degree sign and superscript three, so the
    // measurement covers characters beyond ASCII too.
    const char* texts[] = {"Hello", "Mast angle 41.25\xb0", "mmmm", "Vol/W\xb3 = 0.250"};
    for (float size : {14.0f, 20.0f, 30.0f}) {
        for (const char* text : texts) {
            SCOPED_TRACE(testing::Message() << text << " at size " << size);
            // Run before each text: litColumns looks at the whole frame, and ink left from a
            // longer text would be measured with a shorter one.
            gl->setUp2D();
            font.setTextColor(1, 1, 1, 1);
            font.drawTextLine(100, 50, text, size);
            auto [left, right] = litColumns(0, 300);
            const float width = font.measureText(text, size);
            // The pen starts at 100 and ends at 100 + width; the ink lies within a side bearing
            // (a pixel or two) of both.
            EXPECT_NEAR(left, 100, 2.0);
            // The last lit column becomes an edge by adding 1, to be comparable with the pen's end
            // position.
            EXPECT_NEAR(right + 1, 100 + width, 2.5);
        }
    }
}

TEST_F(GeneratedFontTest, PictureOfTextAtUiSizes)
{
    glClearColor(0.13f, 0.13f, 0.13f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The tiny, small, medium, normal and large text sizes of an 800-pixel-wide window at UI scale 1.
    float y = 8;
    for (float size : {15.4f, 16.6f, 19.2f, 25.6f, 33.3f}) {
        font.setTextColor(0.82f, 0.82f, 0.82f, 1);
        font.drawTextLines(10, y, size,
                           "The quick brown fox jumps over the lazy dog 0123456789 |Angle 41.25\xb0  "
                           "Vol/W\xb3 0.215  L/W 1.000  [parent] (a+b)*c=\"%\" caf\xe9 \xb1\xd7\xf7",
                           0);
        // Room for two lines of the sample at this size and a gap of 4 before the next size.
        y += 2 * font.linePitch(size) + 4;
    }
    font.resetTextColor();
    EXPECT_TRUE(gl->savePng(outputFile("font-ui-sizes.png")));
}

class GeneratedAtlasTest : public testing_support::GlTest {
protected:
    int contextWidth() const override { return 1024; }
    int contextHeight() const override { return 600; }
};

TEST_F(GeneratedAtlasTest, PictureOfTheAtlasAndItsIconsOnScreen)
{
    forgetBoundTexture();
    GeneratedResources here;
    std::optional<ResourceBytes> bytes = readResourceFile("controls", "tga");
    ASSERT_TRUE(bytes);
    unsigned atlas = loadTgaTexture(bytes->data(), bytes->length);
    ASSERT_NE(atlas, 0u);
    glClearColor(0.2f, 0.25f, 0.3f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The atlas as it is, and the icons as the controls draw them: squares, tinted.
    drawTexturedQuad(0, 0, 512, 512, 0, 0, 1, 1, 1, 1, 1, 1);
    const AtlasPixelRect icons[] = {ATLAS_CHECK_MARK, ATLAS_EXPAND, ATLAS_PARENT, ATLAS_DROP_DOWN,
                                    ATLAS_CLOSE,      ATLAS_SAVE,   ATLAS_HOME,   ATLAS_GEAR,
                                    ATLAS_FOLDER,     ATLAS_PAUSE,  ATLAS_PLAY,   ATLAS_MODE};
    float x = 530, y = 10;
    for (const AtlasPixelRect& r : icons) {
        AtlasUV uv = atlasUv(r);
        drawTexturedQuad(x, y, x + 48, y + 48, uv.u1, uv.v1, uv.u2, uv.v2, 0.98f, 0.98f, 0.6f, 1);
        // The same icon at half the size and untinted; an offset of 12 centres its 24 units on the
        // height of the 48-unit one.
        drawTexturedQuad(x + 60, y + 12, x + 84, y + 36, uv.u1, uv.v1, uv.u2, uv.v2, 1, 1, 1, 1);
        y += 56;
        // Ten icons fill a column: y goes from 10 in steps of 56 and reaches 570 after the tenth.
        // The other two start a new column at x = 650.
        if (y > 560) {
            y = 10;
            x += 120;
        }
    }
    // The strips as the colour controls draw them, and a nine-patch frame.
    const AtlasPixelRect strips[] = {ATLAS_HUE_STRIP, ATLAS_SATURATION_STRIP, ATLAS_RAMP_STRIP, ATLAS_CLARITY_STRIP};
    y = 10;
    for (const AtlasPixelRect& r : strips) {
        AtlasUV uv = atlasUv(r);
        drawTexturedQuad(780, y, 1010, y + 20, uv.u1, uv.v1, uv.u2, uv.v2, 1, 1, 1, 1);
        y += 28;
    }
    // The last strip ends at 10 + 3 x 28 + 20 = 114, which leaves the frames clear space from 130
    // down.
    AtlasUV frame = atlasUv(ATLAS_BUTTON_FRAME), outline = atlasUv(ATLAS_OUTLINE_FRAME);
    drawNinePatch(780, 130, 1010, 180, frame.u1, frame.v1, frame.u2, frame.v2, 0.45f, 0.45f, 0.45f, 1, 16, 16);
    drawNinePatch(780, 200, 1010, 260, outline.u1, outline.v1, outline.u2, outline.v2, 1, 1, 1, 1, 16, 16);
    EXPECT_TRUE(gl->savePng(outputFile("atlas.png")));
    deleteTexture(atlas);
}

} // namespace
