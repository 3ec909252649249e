/*
 * Sets up the canvas for a frame, then offers widgets tinted rectangles, a text colour that stays
 * on the shared font until reset, and a two-bar knob.
 */
#include "ui/WidgetDrawing.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "ui/BitmapFont.h"
#include "ui/Texture.h"
#include "ui/ThemePalette.h"
#include "ui/TintedQuad.h"
#include "ui/UIMetrics.h"
#include "ui/UISkin.h"

void beginCanvasFrame()
{
    const RgbaColor& clear = themePalette[THEME_CLEAR];
    glClearColor(clear.r, clear.g, clear.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    // glOrtho multiplies the current matrix, so without this reset the projections of successive
    // frames would pile up.
    glLoadIdentity();
    glViewport(0, 0, clientWidth, clientHeight);
    // Bottom is virtualHeight and top is 0, which puts the origin at the top left.
    glOrtho(0, CANVAS_WIDTH, virtualHeight, 0, -200, 200);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void bindAtlas() { bindTexture(uiSkin ? uiSkin->controlsTexture : 0); }

void fillRect(float x1, float y1, float x2, float y2, const RgbaColor& colour)
{
    drawTintedQuad(x1, y1, x2, y2, atlasWhitePatch.u1, atlasWhitePatch.v1, atlasWhitePatch.u2, atlasWhitePatch.v2,
                   colour);
}

void fillRect(const UIRect& rect, const RgbaColor& colour) { fillRect(rect.x1, rect.y1, rect.x2, rect.y2, colour); }

RgbaColor withAlphaScaled(RgbaColor colour, float factor)
{
    colour.a *= factor;
    return colour;
}

void setFontColour(const RgbaColor& colour)
{
    if (uiFont)
        uiFont->setTextColor(colour.r, colour.g, colour.b, colour.a);
}

void resetFontColour()
{
    if (uiFont)
        uiFont->resetTextColor();
}

float doubleBarKnobX(float x1, float x2, float fraction)
{
    // clamp passes a NaN on, hence the test. On a track from 10 to 112 a fraction of 0.5 gives 10
    // + 1 + 0.5 x 100 = 61.
    const float t = std::isnan(fraction) ? 0.0f : std::clamp(fraction, 0.0f, 1.0f);
    return x1 + 1 + t * (x2 - x1 - 2);
}

void drawDoubleBarKnob(float x, float y1, float y2)
{
    const float d = uiRowUnit;
    // Drawn first, so its edges show on both sides of the narrower bar.
    fillRect(x - 0.1f * d, y1, x + 0.1f * d, y2, themePalette[THEME_KNOB_OUTLINE]);
    fillRect(x - 0.05f * d, y1, x + 0.05f * d, y2, themePalette[THEME_KNOB_FACE]);
}
