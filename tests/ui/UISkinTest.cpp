// The skin holder in a real context: textures and font from a resource folder of the test's own.
#include "ui/UISkin.h"

#include <GL/gl.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/draw/DesignTextures.h"
#include "core/draw/Draw2D.h"
#include "core/geometry/CutCalculator.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/TestPaths.h"
#include "ui/BitmapFont.h"
#include "ui/ResourceFile.h"
#include "ui/Texture.h"

namespace {

using testing_support::Rgba8;

// Appends the low byte first, so the bytes come out little-endian on any host. Bits above the
// sixteenth are dropped: 0x1234 becomes 34 12.
void putU16(std::string& s, unsigned v)
{
    s += char(v & 0xff);
    s += char((v >> 8) & 0xff);
}

// Writes the low half before the high half, so a block size of 15 becomes 0F 00 00 00.
void putU32(std::string& s, unsigned v)
{
    putU16(s, v & 0xffff);
    putU16(s, v >> 16);
}

// An uncompressed 32-bit TGA of one colour, stored bottom-up.
std::string solidTga(int width, int height, uint8_t r, uint8_t g, uint8_t b)
{
    std::string s(2, '\0');
    s += char(2); // uncompressed true colour
    // Nine zeros fill header bytes 3 to 11 (no colour map, origin at zero), which puts the width
    // at offset 12 where TGA readers look for it.
    s += std::string(9, '\0');
    putU16(s, unsigned(width));
    putU16(s, unsigned(height));
    s += char(32);
    // Eight alpha bits. The row-order bit stays clear, which is what marks the image as bottom-up,
    // and this byte completes the 18-byte header.
    s += char(8);
    for (int i = 0; i < width * height; ++i) {
        // TGA keeps its pixels in blue, green, red, alpha order, so the arguments are written in
        // reverse.
        s += char(b);
        s += char(g);
        s += char(r);
        s += char(255);
    }
    return s;
}

// A BMF version 3 description with one glyph, 'A', of the given advance.
std::string fontDescription(int advance)
{
    std::string s = "BMF";
    s += char(3);
    s += char(2); // common
    // The block length must match what follows: five 16-bit fields make 10 bytes, and the 5 zero
    // bytes bring it to 15.
    putU32(s, 15);
    putU16(s, 30); // line height
    putU16(s, 24); // base
    putU16(s, 8);  // page width
    putU16(s, 8);  // page height
    putU16(s, 1);  // pages
    s += std::string(5, '\0');
    s += char(4); // chars
    // One glyph record is 20 bytes: a 4-byte id, seven 16-bit fields, then one byte each for page
    // and channel. A second glyph would need 40 here.
    putU32(s, 20);
    putU32(s, 'A');
    putU16(s, 0);
    putU16(s, 0);
    putU16(s, 8);
    putU16(s, 8);
    putU16(s, 0);
    putU16(s, 0);
    putU16(s, unsigned(advance));
    s += char(0);
    s += char(15);
    s += char(0); // end
    return s;
}

// Gives each test a temporary resource folder holding a whole set of skin files. The resource
// folder, uiFont and the texture binding cache are global, so TearDown has to put them back for
// the tests that follow.
class UISkinTest : public testing_support::GlTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first because it may skip the test, and nothing after the check may
        // run in that case.
        GlTest::SetUp();
        if (IsSkipped())
            return;
        savedFolder_ = resourceFolder();
        setResourceFolder(dir_.path());
        // The binding cache is global. A name left in it by an earlier test could match a new
        // texture and make bindTexture skip the bind.
        forgetBoundTexture();
        writeWholeFiles();
    }
    // Also called before every damage case, so that the harm done by one case doesn't carry into
    // the next.
    void writeWholeFiles()
    {
        // Controls are red and frosted is green, so a swapped pair of textures shows up in the
        // pixel read back. The white font page is 8 x 8 to match the page size in the description.
        write("controls.tga", solidTga(4, 4, 255, 0, 0));
        write("frosted.tga", solidTga(4, 4, 0, 255, 0));
        write("uitext.fnt", fontDescription(10));
        write("uitext_0.tga", solidTga(8, 8, 255, 255, 255));
    }
    void TearDown() override
    {
        // After a skipped set-up savedFolder_ was never filled, so restoring it would replace the
        // real folder with an empty path.
        if (!IsSkipped()) {
            delete uiFont;
            uiFont = nullptr;
            setResourceFolder(savedFolder_);
            forgetBoundTexture();
        }
        GlTest::TearDown();
    }
    void write(const std::string& name, const std::string& bytes)
    {
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before anything reads it. Binary mode keeps newline bytes in the data from
        // being translated.
        std::ofstream(dir_.file(name), std::ios::binary) << bytes;
    }
    // The qualified name is needed, since a plain remove would find this method. The result is
    // ignored.
    void remove(const std::string& name) { std::remove(dir_.file(name).c_str()); }

    // The middle pixel of a quad over the whole window showing a texture through the cache.
    Rgba8 drawnWith(unsigned texture)
    {
        glClear(GL_COLOR_BUFFER_BIT);
        // Binding through the cache is the point: if the cache wrongly believes this name is
        // bound, the old texture stays and the pixel has the wrong colour.
        bindTexture(texture);
        drawTexturedQuad(0, 0, float(gl->width()), float(gl->height()), 0, 0, 1, 1, 1, 1, 1, 1);
        return gl->pixel(gl->width() / 2, gl->height() / 2);
    }

    testing_support::TempDir dir_;
    std::string savedFolder_;
};

// A new skin starts with its reload flag set, so the first call loads and the second finds nothing
// to do.
TEST_F(UISkinTest, FirstFrameLoadsTexturesAndFont)
{
    UISkin skin;
    EXPECT_TRUE(skin.reloadWhenFlagged());
    EXPECT_FALSE(skin.reloadWhenFlagged()); // the flag is cleared
    ASSERT_NE(skin.controlsTexture, 0u);
    ASSERT_NE(skin.frostedTexture, 0u);
    EXPECT_EQ(designTextures().frosted, skin.frostedTexture);
    EXPECT_EQ(designTextures().atlas, skin.controlsTexture);
    EXPECT_EQ(currentTexture(), skin.controlsTexture); // the atlas stays bound for the UI
    ASSERT_NE(uiFont, nullptr);
    EXPECT_TRUE(uiFont->hasGlyph('A'));
    EXPECT_TRUE(uiFont->multiLine);
    EXPECT_FLOAT_EQ(uiFont->SCALE_X, 0.61f);
    EXPECT_FLOAT_EQ(uiFont->SCALE_Y, 0.61f);
    EXPECT_FLOAT_EQ(uiFont->sizeFactor, 0.033333335f);
    // The glyph advances 10 page pixels: 10 x 30 x (1/30) x 0.61 = 6.1 units.
    EXPECT_FLOAT_EQ(uiFont->measureText("A", 30), 10 * 0.61f);

    const Rgba8 controls = drawnWith(skin.controlsTexture);
    EXPECT_EQ(controls.r, 255);
    EXPECT_EQ(controls.g, 0);
    const Rgba8 frosted = drawnWith(skin.frostedTexture);
    EXPECT_EQ(frosted.g, 255);
    EXPECT_EQ(frosted.r, 0);
}

// Freed textures must not live on in the binding cache: GL hands their names out again, and a
// cache that still records a freed name would skip the bind of the new texture.
TEST_F(UISkinTest, ReloadDrawsWithTheNewTexturesAndFont)
{
    UISkin skin;
    skin.reloadWhenFlagged();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Draw with the current textures so the cache holds their names.
        drawnWith(skin.frostedTexture);
        drawnWith(skin.controlsTexture);
        // The rounds use levels 60, 120 and 180, so a texture left over from the round before
        // fails the colour checks.
        const uint8_t level = uint8_t(60 + 60 * round);
        write("controls.tga", solidTga(4, 4, 0, 0, level));
        write("frosted.tga", solidTga(4, 4, level, level, 0));
        write("uitext.fnt", fontDescription(20 + round));
        // The names are copied before the reload, which replaces both the skin's fields and the
        // font that uiFont points to.
        const unsigned oldNames[] = {skin.controlsTexture, skin.frostedTexture, uiFont->pageTexture};
        skin.reloadFlag = 1;
        ASSERT_TRUE(skin.reloadWhenFlagged());
        // The old textures are gone, and nothing that binds keeps their names.
        for (unsigned old : oldNames) {
            // A freed name handed out again within the same reload would fail here and in the
            // checks below, so the new names must differ from all three old ones.
            EXPECT_FALSE(glIsTexture(old)) << old;
            EXPECT_NE(boundTexture, old);
            EXPECT_NE(designTextures().frosted, old);
            EXPECT_NE(designTextures().atlas, old);
            EXPECT_NE(uiFont->pageTexture, old);
        }
        const Rgba8 controls = drawnWith(skin.controlsTexture);
        EXPECT_EQ(controls.r, 0);
        // One step of tolerance allows for rounding on the way through the framebuffer.
        EXPECT_NEAR(controls.b, level, 1);
        const Rgba8 frosted = drawnWith(skin.frostedTexture);
        EXPECT_NEAR(frosted.r, level, 1);
        EXPECT_EQ(frosted.b, 0);
        // The advance grows with each round, so a font kept from the previous one is noticed:
        // round 0 gives 20 x 0.61 = 12.2, round 1 gives 12.81.
        EXPECT_FLOAT_EQ(uiFont->measureText("A", 30), float(20 + round) * 0.61f);
    }
}

// Each case spoils one file of a whole set. A texture that can't be loaded becomes 0 while the
// other still loads, whereas a font that can't be loaded leaves the previous font in place.
TEST_F(UISkinTest, MissingOrDamagedFilesKeepTheProgramGoing)
{
    UISkin skin;
    // This first load supplies the font that the failing font cases are expected to keep.
    skin.reloadWhenFlagged();
    struct Case {
        const char* what;
        const char* file;
        std::string content; // empty: the file is removed
        // The first two say whether a texture exists after the reload; fontKept says whether
        // uiFont is still the same object.
        bool controls, frosted, fontKept;
    } cases[] = {
        {"no frosted", "frosted.tga", "", true, false, false},
        {"no font description", "uitext.fnt", "", true, true, true},
        {"no font page", "uitext_0.tga", "", true, true, true},
        {"damaged description", "uitext.fnt", "BMX\3junk", true, true, true},
        {"damaged page", "uitext_0.tga", std::string("\0\0\2", 3), true, true, true},
        {"damaged controls", "controls.tga", std::string(18, '\xff'), false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeWholeFiles();
        // The damaged page is built with an explicit length of 3. As a plain literal it would end
        // at its leading zero byte, count as empty and remove the file instead.
        if (c.content.empty())
            remove(c.file);
        else
            write(c.file, c.content);
        // Only the address is compared later, so a replacement font must not land at the address
        // of the old one.
        BitmapFont* const before = uiFont;
        skin.reloadFlag = 1;
        skin.reloadWhenFlagged();
        EXPECT_EQ(skin.controlsTexture != 0, c.controls);
        EXPECT_EQ(skin.frostedTexture != 0, c.frosted);
        // Holds for a failed load too: the shared design textures must then show 0 and not a freed
        // name.
        EXPECT_EQ(designTextures().frosted, skin.frostedTexture);
        EXPECT_EQ(uiFont == before, c.fontKept);
        ASSERT_NE(uiFont, nullptr);
        EXPECT_TRUE(uiFont->hasGlyph('A'));
    }
}

// Listeners run in the order they were added and may read the skin's new textures.
TEST_F(UISkinTest, ListenersRebuildAfterTheNewTexturesExist)
{
    UISkin skin;
    std::vector<std::string> calls;
    unsigned seenAtlas = 0;
    skin.addReloadListener([&] {
        calls.push_back("wheel");
        // Records the name as it is during the call; comparing it after the reload shows that the
        // texture was already in place.
        seenAtlas = skin.controlsTexture;
    });
    // The returned id is what removeReloadListener takes.
    const int render = skin.addReloadListener([&] { calls.push_back("render"); });
    skin.reloadWhenFlagged();
    EXPECT_EQ(calls, (std::vector<std::string> {"wheel", "render"}));
    EXPECT_EQ(seenAtlas, skin.controlsTexture);
    EXPECT_NE(seenAtlas, 0u);
    skin.removeReloadListener(render);
    // A direct reload needs no flag and notifies the remaining listener, hence one more "wheel"
    // and no "render".
    skin.reload();
    EXPECT_EQ(calls, (std::vector<std::string> {"wheel", "render", "wheel"}));
}

} // namespace
