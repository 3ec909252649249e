// The one place the 2-D drawing state is set: after a 3-D drawing, restoring gives back exactly
// the state (and the line settings) of the last set-up.
#include "core/draw/Fixed2DState.h"

#include <GL/gl.h>

#include <gtest/gtest.h>

#include "tests/support/GlTestContext.h"

namespace {

class Fixed2DStateTest : public testing_support::GlTest {
protected:
    void TearDown() override
    {
        if (!IsSkipped())
            setFixed2DState(false, DEFAULT_LINE_WIDTH);
        GlTest::TearDown();
    }
};

float currentLineWidth()
{
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    return width;
}

TEST_F(Fixed2DStateTest, RestoreUndoesWhatA3DDrawingChanged)
{
    setFixed2DState(true, 2.0f);
    // What a 3-D view turns on or off.
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glEnable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LINE_SMOOTH);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glShadeModel(GL_SMOOTH);
    glLineWidth(1.0f);

    restoreFixed2DState();
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(glIsEnabled(GL_LINE_SMOOTH)) << "the smoothing of the last set-up";
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    GLint shade = 0;
    glGetIntegerv(GL_SHADE_MODEL, &shade);
    EXPECT_EQ(shade, GL_FLAT);
    EXPECT_FLOAT_EQ(currentLineWidth(), 2.0f);
}

} // namespace
