/*
 * Checks texture loading, the cached binding and the solid rectangles against a real GL context.
 * Small TGA files are built in memory, loaded, and bound through bindTexture, and the result is
 * read back from GL itself, since the cache can differ from GL's own state. The drawing test
 * compares pixels with the expected rectangles, and a last test needs no context and checks the
 * vector rotations.
 */
#include "ui/Texture.h"

#include <GL/gl.h>

#include <gtest/gtest.h>

#include "tests/support/GlTestContext.h"
#include "ui/TintedQuad.h"

namespace {

using testing_support::Rgba8;

// Asks GL rather than the cache, so a skipped bind shows up.
GLint actualBinding()
{
    GLint name = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
    return name;
}

// A bottom-up 32-bit TGA file of w x h pixels of one colour (given as R, G, B, A).
std::vector<uint8_t> plainTga(int w, int h, Rgba8 c)
{
    // The 18-byte header: type 2 is uncompressed true colour. Only the low bytes of the sizes are
    // written, so w and h must stay below 256.
    std::vector<uint8_t> f(18, 0);
    f[2] = 2;
    f[12] = uint8_t(w);
    f[14] = uint8_t(h);
    f[16] = 32;
    // TGA stores a pixel as blue, green, red, alpha.
    for (int i = 0; i < w * h; ++i)
        f.insert(f.end(), {c.b, c.g, c.r, c.a});
    return f;
}

class TextureTest : public testing_support::GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        // A name cached by an earlier test could equal a new texture's name, and the bind would
        // then be skipped.
        forgetBoundTexture();
    }
};

TEST_F(TextureTest, BindsOnlyWhenTheTextureChanges)
{
    std::vector<uint8_t> file = plainTga(2, 2, {255, 255, 255, 255});
    unsigned a = loadTgaTexture(file.data(), file.size());
    unsigned b = loadTgaTexture(file.data(), file.size());
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    bindTexture(a);
    EXPECT_EQ(actualBinding(), GLint(a));
    // A bind behind the cache's back is not seen: the cached name says a is still bound.
    glBindTexture(GL_TEXTURE_2D, b);
    bindTexture(a);
    EXPECT_EQ(actualBinding(), GLint(b));
    forgetBoundTexture();
    bindTexture(a);
    EXPECT_EQ(actualBinding(), GLint(a));
    deleteTexture(a);
    deleteTexture(b);
    // deleteTexture also sets the caller's name to 0.
    EXPECT_EQ(a, 0u);
}

TEST_F(TextureTest, DeletingTheBoundTextureForgetsTheBinding)
{
    std::vector<uint8_t> file = plainTga(2, 2, {255, 0, 0, 255});
    unsigned first = loadTgaTexture(file.data(), file.size());
    bindTexture(first);
    deleteTexture(first);
    // GL unbinds the deleted texture and may hand its name out again; binding a texture of that
    // name must really bind it.
    GLuint fresh = 0;
    glGenTextures(1, &fresh);
    bindTexture(fresh);
    EXPECT_EQ(actualBinding(), GLint(fresh));
    unsigned name = fresh;
    deleteTexture(name);
}

TEST_F(TextureTest, DamagedFileMakesNoTexture)
{
    std::vector<uint8_t> file = plainTga(4, 4, {1, 2, 3, 4});
    // One missing byte leaves the last pixel incomplete.
    file.resize(file.size() - 1);
    EXPECT_EQ(loadTgaTexture(file.data(), file.size()), 0u);
    EXPECT_EQ(loadTgaTexture(nullptr, 0), 0u);
}

TEST_F(TextureTest, SolidRectFillsExactlyItsRectangle)
{
    // White texels leave the colour of the rectangles as given.
    std::vector<uint8_t> white = plainTga(64, 64, {255, 255, 255, 255});
    unsigned atlas = loadTgaTexture(white.data(), white.size());
    ASSERT_NE(atlas, 0u);
    bindTexture(atlas);
    drawSolidRect(40, 100, 50, 10, 1, 0.5f, 0, 1); // x 40..100, y 40..60
    drawSolidRectV(150, 20, 80, 5, 0, 0, 1, 1);    // x 145..155, y 20..80
    std::vector<Rgba8> px = gl->readPixels();
    auto at = [&](int x, int y) { return px[size_t(y) * gl->width() + x]; };
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) {
            bool inFirst = x >= 40 && x < 100 && y >= 40 && y < 60;
            bool inSecond = x >= 145 && x < 155 && y >= 20 && y < 80;
            Rgba8 p = at(x, y);
            Rgba8 want = inFirst ? Rgba8 {255, 128, 0, 255} : inSecond ? Rgba8 {0, 0, 255, 255} : Rgba8 {0, 0, 0, 255};
            // The three channel differences together may reach 3, which allows for rounding: 0.5
            // of 255 is 127.5.
            ASSERT_LE(std::abs(p.r - want.r) + std::abs(p.g - want.g) + std::abs(p.b - want.b), 3)
                << "pixel " << x << ", " << y;
        }
    // Drawing solid rectangles must leave the texture coordinate array enabled.
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    deleteTexture(atlas);
}

// About X, +y turns to +z; about Z, +x turns to +y and the z component stays exactly 5.
TEST(VectorRotation, QuarterTurns)
{
    float v[3] = {0, 1, 0};
    rotateAboutX(v, 1.5707964f);
    EXPECT_NEAR(v[1], 0, 1e-6);
    EXPECT_NEAR(v[2], 1, 1e-6);
    float w[3] = {1, 0, 5};
    rotateAboutZ(w, 1.5707964f);
    EXPECT_NEAR(w[0], 0, 1e-6);
    EXPECT_NEAR(w[1], 1, 1e-6);
    EXPECT_EQ(w[2], 5);
}

} // namespace
