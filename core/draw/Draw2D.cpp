/*
 * Draws lines, frames, quads and nine-patches through client arrays. Each primitive fills its
 * static arrays, points OpenGL at them and draws before returning, so the next call may overwrite
 * them. Textured primitives use whatever texture is bound, while lines switch texturing off and on
 * again.
 */
#include "core/draw/Draw2D.h"

#include <GL/gl.h>

namespace {

// Static vertex and texture-coordinate arrays, two floats a vertex: a line needs 2 vertices,
// a quad 4, a nine-patch 3 strips of 8.
float lineVertices[2 * 2];
float quadVertices[4 * 2];
float quadTexCoords[4 * 2];
float patchVertices[24 * 2];
float patchTexCoords[24 * 2];

} // namespace

void drawLine2D(float x1, float y1, float x2, float y2, float r, float g, float b, float a)
{
    // A line has no texture coordinates; with the array left on, glDrawArrays would also read
    // through whatever pointer an earlier draw set.
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisable(GL_TEXTURE_2D);
    glColor4f(r, g, b, a);
    lineVertices[0] = x1;
    lineVertices[1] = y1;
    lineVertices[2] = x2;
    lineVertices[3] = y2;
    glVertexPointer(2, GL_FLOAT, 0, lineVertices);
    glDrawArrays(GL_LINES, 0, 2);
    glEnable(GL_TEXTURE_2D);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
}

void drawRectFrame2D(float x1, float y1, float x2, float y2, float r, float g, float b, float a)
{
    drawLine2D(x1, y1, x2, y1, r, g, b, a);
    drawLine2D(x2, y1, x2, y2, r, g, b, a);
    drawLine2D(x2, y2, x1, y2, r, g, b, a);
    drawLine2D(x1, y2, x1, y1, r, g, b, a);
}

void drawTexturedQuad(float x1, float y1, float x2, float y2, float s1, float t1, float s2, float t2, float r, float g,
                      float b, float a)
{
    glColor4f(r, g, b, a);
    // Strip order is top-left, top-right, bottom-left, bottom-right: triangles 0-1-2 and 1-2-3
    // then fill the quad, where going round the edge would not.
    const float v[8] = {x1, y1, x2, y1, x1, y2, x2, y2};
    const float t[8] = {s1, t1, s2, t1, s1, t2, s2, t2};
    for (int i = 0; i < 8; ++i) {
        quadVertices[i] = v[i];
        quadTexCoords[i] = t[i];
    }
    glVertexPointer(2, GL_FLOAT, 0, quadVertices);
    glTexCoordPointer(2, GL_FLOAT, 0, quadTexCoords);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void drawNinePatch(float x1, float y1, float x2, float y2, float s1, float t1, float s2, float t2, float r, float g,
                   float b, float a, float cornerW, float cornerH)
{
    // A cornerW of 32 gives 24 canvas units and 32 / 512 = 0.0625 of the texture. The frame must
    // be at least 1.5 * cornerW wide and 1.5 * cornerH high, or the inner columns or rows cross.
    const float screenW = 0.75f * cornerW, screenH = 0.75f * cornerH;
    const float texW = cornerW / 512.0f, texH = cornerH / 256.0f;
    const float xs[4] = {x1, x1 + screenW, x2 - screenW, x2};
    const float ys[4] = {y1, y1 + screenH, y2 - screenH, y2};
    const float ss[4] = {s1, s1 + texW, s2 - texW, s2};
    const float ts[4] = {t1, t1 + texH, t2 - texH, t2};

    // Each band is one strip zig-zagging across the four columns: upper row, lower row, next column.
    int n = 0;
    // Three bands of 4 columns by 2 rows make 24 vertices; the inner rows are stored twice, so
    // band 1 starts at vertex 8.
    for (int band = 0; band < 3; ++band) {
        for (int column = 0; column < 4; ++column) {
            for (int row = band; row <= band + 1; ++row) {
                patchVertices[2 * n] = xs[column];
                patchVertices[2 * n + 1] = ys[row];
                patchTexCoords[2 * n] = ss[column];
                patchTexCoords[2 * n + 1] = ts[row];
                ++n;
            }
        }
    }
    glColor4f(r, g, b, a);
    glVertexPointer(2, GL_FLOAT, 0, patchVertices);
    glTexCoordPointer(2, GL_FLOAT, 0, patchTexCoords);
    for (int band = 0; band < 3; ++band)
        glDrawArrays(GL_TRIANGLE_STRIP, band * 8, 8);
}

SavedMatrix saveMatrix(uint32_t which)
{
    SavedMatrix saved {which, {}};
    // Column-major, the order glLoadMatrixf expects, so restoring needs no transposing.
    glGetFloatv(GLenum(which), saved.values);
    return saved;
}

void restoreModelviewMatrix(const SavedMatrix& saved) { glLoadMatrixf(saved.values); }
