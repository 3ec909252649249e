/*
 * Puts OpenGL into the state for 2-D drawing and keeps the last smoothing and width, so that code
 * returning from 3-D can restore them without knowing the settings.
 */
#include "core/draw/Fixed2DState.h"
#include "core/model/UiThread.h"

#include <GL/gl.h>

namespace {

bool lastLineSmoothing = false;
float lastLineWidth = DEFAULT_LINE_WIDTH;

} // namespace

void setFixed2DState(bool lineSmoothing, float lineWidth)
{
    ASSERT_UI_THREAD();
    // Stored on every call; a restore passes the stored values back in and so leaves them
    // unchanged.
    lastLineSmoothing = lineSmoothing;
    lastLineWidth = lineWidth;
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (lineSmoothing)
        glEnable(GL_LINE_SMOOTH);
    else
        glDisable(GL_LINE_SMOOTH);
    glLineWidth(lineWidth);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_FOG);
    glDisable(GL_LIGHTING);
    glDisable(GL_NORMALIZE);
    glDisable(GL_ALPHA_TEST);
    glShadeModel(GL_FLAT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glColor4f(1, 1, 1, 1);
}

void restoreFixed2DState() { setFixed2DState(lastLineSmoothing, lastLineWidth); }
