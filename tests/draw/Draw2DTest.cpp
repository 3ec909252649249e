/*
 * Draws lines, frames, textured quads and nine-patches in a real OpenGL context and compares
 * single pixels with colours worked out from the geometry. The fixture owns at most one texture
 * per test and deletes it at teardown. After the drawing, each pixel test also checks that the
 * shared GL state is still in place. The last test reads matrices instead of pixels, to show that
 * the guard puts back what was saved.
 */
#include "core/draw/Draw2D.h"

#include <GL/gl.h>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/GlTestContext.h"

namespace {

using testing_support::Rgba8;

class Draw2DTest : public testing_support::GlTest {
protected:
    void TearDown() override
    {
        // Deleting a texture needs the context, so this comes before the base teardown; 0 means
        // the test made none.
        if (texture)
            glDeleteTextures(1, &texture);
        GlTest::TearDown();
    }

    // The shell's fixed state must survive every primitive.
    void expectSharedStateKept()
    {
        // A primitive that draws untextured has to switch texturing off for itself, so this
        // catches one that fails to switch it back on.
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
        EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
        EXPECT_TRUE(glIsEnabled(GL_BLEND));
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }

    // Uploads a nearest-filtered RGBA texture, rows from t = 0 down.
    void makeTexture(int w, int h, const std::vector<Rgba8>& pixels)
    {
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        // The default minifying filter expects mipmaps, and with level 0 alone the texture would
        // be incomplete. Nearest filtering also makes each pixel the colour of exactly one texel.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }

    GLuint texture = 0;
};

// The tolerance of 2 absorbs rounding, such as a half tint of 255 giving 127.5, which may be
// stored as 127 or 128.
bool near(Rgba8 p, int r, int g, int b)
{
    return std::abs(p.r - r) <= 2 && std::abs(p.g - g) <= 2 && std::abs(p.b - b) <= 2;
}

// A macro rather than a function, so that a failure reports the line of the check itself. It uses
// the fixture's gl and therefore works only inside the tests.
#define EXPECT_PIXEL(px, py, er, eg, eb)                                                                               \
    do {                                                                                                               \
        Rgba8 p_ = gl->pixel(px, py);                                                                                  \
        EXPECT_TRUE(near(p_, er, eg, eb))                                                                              \
            << "pixel (" << (px) << ", " << (py) << ") is " << int(p_.r) << ", " << int(p_.g) << ", " << int(p_.b);    \
    } while (0)

TEST_F(Draw2DTest, LineIsDrawnUntexturedAndStateIsKept)
{
    // A texture is bound: the line must not be modulated by it.
    makeTexture(1, 1, {{0, 0, 0, 255}});
    // y = 20.5 is the centre of pixel row 20, so a one-pixel line fills that row and leaves row 22
    // black. If the black texture modulated it, the line would vanish.
    drawLine2D(10, 20.5f, 100, 20.5f, 1, 0, 0, 1);
    EXPECT_PIXEL(50, 20, 255, 0, 0);
    EXPECT_PIXEL(50, 22, 0, 0, 0);
    EXPECT_PIXEL(120, 20, 0, 0, 0);
    expectSharedStateKept();
}

TEST_F(Draw2DTest, RectFrameDrawsFourEdgesOnly)
{
    drawRectFrame2D(20.5f, 30.5f, 120.5f, 90.5f, 0, 1, 0, 1);
    EXPECT_PIXEL(70, 30, 0, 255, 0);  // top
    EXPECT_PIXEL(70, 90, 0, 255, 0);  // bottom
    EXPECT_PIXEL(20, 60, 0, 255, 0);  // left
    EXPECT_PIXEL(120, 60, 0, 255, 0); // right
    EXPECT_PIXEL(70, 60, 0, 0, 0);    // inside
    expectSharedStateKept();
}

TEST_F(Draw2DTest, TexturedQuadMapsCornersAndTints)
{
    // 2 x 2 texture: top row red, green; bottom row blue, white.
    makeTexture(2, 2, {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}});
    // Each texel covers 50 x 50 pixels, so the points at 25 and 75 are texel centres, far from any
    // edge.
    drawTexturedQuad(0, 0, 100, 100, 0, 0, 1, 1, 1, 1, 1, 1);
    EXPECT_PIXEL(25, 25, 255, 0, 0);
    EXPECT_PIXEL(75, 25, 0, 255, 0);
    EXPECT_PIXEL(25, 75, 0, 0, 255);
    EXPECT_PIXEL(75, 75, 255, 255, 255);
    EXPECT_PIXEL(150, 50, 0, 0, 0);

    // Swapped texture coordinates mirror; the tint modulates.
    drawTexturedQuad(100, 100, 200, 200, 1, 0, 0, 1, 0.5f, 1, 1, 1);
    // With u running from 1 to 0 the left half shows the right column, so green appears where red
    // was. The tint halves red only: the red texel becomes 255 * 0.5, about 128, while green and
    // blue stay full.
    EXPECT_PIXEL(125, 125, 0, 255, 0);
    EXPECT_PIXEL(175, 125, 128, 0, 0);
    EXPECT_PIXEL(175, 175, 0, 0, 255);
    expectSharedStateKept();
}

TEST_F(Draw2DTest, NinePatchKeepsCornersAndStretchesTheMiddle)
{
    // 512 x 512 atlas: the frame rectangle is 64 x 128 pixels at the origin. Its corners are
    // cornerW = 16 pixels wide and 2 * cornerH = 32 pixels high in the atlas.
    std::vector<Rgba8> atlas(512 * 512, Rgba8 {0, 255, 0, 255});
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 64; ++x) {
            if (x < 16 && y < 32)
                atlas[y * 512 + x] = {255, 0, 0, 255}; // top-left corner
            if (x >= 48 && y >= 96)
                atlas[y * 512 + x] = {0, 0, 255, 255}; // bottom-right corner
        }
    makeTexture(512, 512, atlas);
    // The 12-unit corners end at 20 + 12 = 32 at the top left and begin at 208 and 168 at the
    // bottom right. So 30 is red and 34 green, while (210, 170) is blue and (206, 166) green.
    // Unscaled 16-unit corners would reach 36 and turn (34, 34) red.
    drawNinePatch(20, 20, 220, 180, 0, 0, 64 / 512.0f, 128 / 512.0f, 1, 1, 1, 1, 16, 16);
    // Screen corners are 0.75 * 16 = 12 units.
    EXPECT_PIXEL(21, 21, 255, 0, 0);
    EXPECT_PIXEL(30, 30, 255, 0, 0);
    EXPECT_PIXEL(34, 34, 0, 255, 0);
    EXPECT_PIXEL(120, 100, 0, 255, 0);
    EXPECT_PIXEL(218, 178, 0, 0, 255);
    EXPECT_PIXEL(210, 170, 0, 0, 255);
    EXPECT_PIXEL(206, 166, 0, 255, 0);
    EXPECT_PIXEL(221, 100, 0, 0, 0); // outside
    expectSharedStateKept();
}

void translateAndLeaveEarly(bool early)
{
    // Lives until the function is left, so its destructor runs after the early return as well as
    // after the scaling.
    MatrixRestoreGuard guard(saveMatrix(GL_MODELVIEW_MATRIX));
    glTranslatef(5, 6, 7);
    if (early)
        return;
    glScalef(2, 2, 2);
}

TEST_F(Draw2DTest, GuardRestoresTheSavedMatrixOnEveryPath)
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // A matrix other than the identity, so a guard that merely loaded the identity would fail the
    // comparison.
    glTranslatef(1, 2, 3);
    SavedMatrix before = saveMatrix(GL_MODELVIEW_MATRIX);
    EXPECT_EQ(before.matrix, uint32_t(GL_MODELVIEW_MATRIX));
    for (bool early : {false, true}) {
        SCOPED_TRACE(early ? "early return" : "normal end");
        translateAndLeaveEarly(early);
        SavedMatrix after = saveMatrix(GL_MODELVIEW_MATRIX);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(after.values[i], before.values[i]);
    }

    glMatrixMode(GL_PROJECTION);
    SavedMatrix projection = saveMatrix(GL_PROJECTION_MATRIX);
    {
        MatrixRestoreGuard guard(projection);
        // Acts on the projection matrix because that mode is current; the closing brace then ends
        // the guard and brings the saved values back.
        glLoadIdentity();
    }
    SavedMatrix restored = saveMatrix(GL_PROJECTION_MATRIX);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(restored.values[i], projection.values[i]);
    glMatrixMode(GL_MODELVIEW);
}

} // namespace
