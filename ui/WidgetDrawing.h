#pragma once
// Small drawing steps shared by the widgets: binding the "controls" atlas and filling a
// rectangle with its white patch in a colour. The atlas must be bound before fillRect.
#include "ui/HsvColor.h"
#include "ui/UIRect.h"

// The start of every frame: the window cleared to THEME_CLEAR, the viewport over the client
// area and the canvas projection (CANVAS_WIDTH x virtualHeight units, y down), identity modelview.
void beginCanvasFrame();

// Binds the skin's "controls" texture (nothing bound when there is no skin yet).
void bindAtlas();

// The rectangle (x1, y1)-(x2, y2) in the colour, from the atlas white patch.
void fillRect(float x1, float y1, float x2, float y2, const RgbaColor& colour);
void fillRect(const UIRect& rect, const RgbaColor& colour);

// The colour with its alpha multiplied by factor.
RgbaColor withAlphaScaled(RgbaColor colour, float factor);

// Sets uiFont's text colour (nothing without a font); resetFontColour puts back opaque black.
void setFontColour(const RgbaColor& colour);
void resetFontColour();

// The knob of the colour and clarity rows: on a track from x1 to x2 the knob lies at
// x1 + 1 + fraction x (x2 - x1 - 2), the fraction held within 0..1 (0 when it is not a number).
float doubleBarKnobX(float x1, float x2, float fraction);
// The knob itself: a dark bar 0.2 row units wide with a light bar half as wide on top, both
// from y1 to y2, centred on x.
void drawDoubleBarKnob(float x, float y1, float y2);
