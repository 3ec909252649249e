/*
 * Thin helpers that unpack a colour or rectangle into drawTexturedQuad, plus in-place rotations of
 * a 3-vector. The solid rectangles take a centre line and half thickness, and sample only the
 * white patch so that the given colour shows evenly.
 */
#include "ui/TintedQuad.h"

#include <cmath>

#include "core/draw/Draw2D.h"

void drawTintedQuad(float x1, float y1, float x2, float y2, float u1, float v1, float u2, float v2,
                    const RgbaColor& colour)
{
    drawTexturedQuad(x1, y1, x2, y2, u1, v1, u2, v2, colour.r, colour.g, colour.b, colour.a);
}

void drawTintedQuad(const UIRect& rect, float u1, float v1, float u2, float v2, const RgbaColor& colour)
{
    drawTexturedQuad(rect.x1, rect.y1, rect.x2, rect.y2, u1, v1, u2, v2, colour.r, colour.g, colour.b, colour.a);
}

void drawSolidRect(float x0, float x1, float yCentre, float halfHeight, float r, float g, float b, float a)
{
    const AtlasUV& w = atlasWhitePatch;
    // With yCentre 100 and halfHeight 2 the quad spans y 98 to 102.
    drawTexturedQuad(x0, yCentre - halfHeight, x1, yCentre + halfHeight, w.u1, w.v1, w.u2, w.v2, r, g, b, a);
}

void drawSolidRectV(float xCentre, float y0, float y1, float halfWidth, float r, float g, float b, float a)
{
    const AtlasUV& w = atlasWhitePatch;
    drawTexturedQuad(xCentre - halfWidth, y0, xCentre + halfWidth, y1, w.u1, w.v1, w.u2, w.v2, r, g, b, a);
}

void rotateAboutX(float v[3], float angleRad)
{
    const float c = std::cos(angleRad), s = std::sin(angleRad);
    // Both old components are saved first, since each result needs both. A quarter turn takes (0,
    // 1, 0) to (0, 0, 1).
    const float y = v[1], z = v[2];
    v[1] = y * c - z * s;
    v[2] = z * c + y * s;
}

void rotateAboutZ(float v[3], float angleRad)
{
    const float c = std::cos(angleRad), s = std::sin(angleRad);
    const float x = v[0], y = v[1];
    // A quarter turn takes (1, 0, 0) to (0, 1, 0).
    v[0] = x * c - y * s;
    v[1] = y * c + x * s;
}
