#pragma once
// Tinted quads and solid rectangles in canvas units, and two small vector rotations.
//
// A solid rectangle is a textured quad over the white patch of the "controls" atlas, so every UI
// rectangle is one quad and no texture switch is needed: the atlas must be bound (the UI keeps it
// bound between its draws).
#include "ui/AtlasLayout.h"
#include "ui/HsvColor.h"
#include "ui/UIRect.h"

// Plain white in the 512 x 512 "controls" atlas: pixels x 12..18, y 24..36.
constexpr AtlasUV atlasWhitePatch = {12 / 512.0f, 24 / 512.0f, 18 / 512.0f, 36 / 512.0f};

// drawTexturedQuad with the colour record as tint.
void drawTintedQuad(float x1, float y1, float x2, float y2, float u1, float v1, float u2, float v2,
                    const RgbaColor& colour);

// The same over a rectangle's corners.
void drawTintedQuad(const UIRect& rect, float u1, float v1, float u2, float v2, const RgbaColor& colour);

// The quad from (x0, yCentre - halfHeight) to (x1, yCentre + halfHeight) in the given colour.
void drawSolidRect(float x0, float x1, float yCentre, float halfHeight, float r, float g, float b, float a);

// The quad from (xCentre - halfWidth, y0) to (xCentre + halfWidth, y1) in the given colour.
void drawSolidRectV(float xCentre, float y0, float y1, float halfWidth, float r, float g, float b, float a);

// Rotations in place by an angle in radians: about the x axis (y and z turn) and the z axis.
void rotateAboutX(float v[3], float angleRad);
void rotateAboutZ(float v[3], float angleRad);
