/*
 * The constructor turns the canvas rectangle into pixels and points the viewport and projection at
 * them; the destructor undoes this, so the object must live as long as the 3-D drawing does.
 */
#include "ui/Inset3DScope.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "core/draw/Fixed2DState.h"
#include "ui/ClipStack.h"
#include "ui/UIMetrics.h"

void insetPixels(const UIRect& canvasRect, int out[4])
{
    const float sx = float(clientWidth) / CANVAS_WIDTH, sy = float(clientHeight) / virtualHeight;
    out[0] = int(std::lround(canvasRect.x1 * sx));
    // Canvas y runs down and GL's runs up, so the bottom edge y2 gives the origin: at scale 1 and
    // a client height of 600, y2 200 becomes 400.
    out[1] = int(std::lround(float(clientHeight) - canvasRect.y2 * sy));
    out[2] = std::max(int(std::lround(canvasRect.width() * sx)), 1);
    out[3] = std::max(int(std::lround(canvasRect.height() * sy)), 1);
}

Inset3DScope::Inset3DScope(const UIRect& canvasRect, double halfHeight, double depth)
{
    insetPixels(canvasRect, pixels_);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glViewport(pixels_[0], pixels_[1], pixels_[2], pixels_[3]);
    // glClear ignores the viewport, so the scissor is what confines it to the inset; the clip
    // stack's own scissor takes over afterwards.
    glEnable(GL_SCISSOR_TEST);
    glScissor(pixels_[0], pixels_[1], pixels_[2], pixels_[3]);
    glClear(GL_DEPTH_BUFFER_BIT);
    applyClipStack();
    // aspect() reads pixels_, so insetPixels must already have run.
    const double z = halfHeight, a = aspect();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-z * a, z * a, -z, z, -depth, depth);
    glMatrixMode(GL_MODELVIEW);
}

Inset3DScope::~Inset3DScope()
{
    glColor4f(1, 1, 1, 1);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHT0);
    glViewport(0, 0, clientWidth, clientHeight);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    restoreFixed2DState();
    applyClipStack();
}
