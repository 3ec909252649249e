#pragma once
// What the number pad and the on-screen keyboard share: their text keys (image selectors showing
// the white patch in the key tint, palette entry 29, with a caption in entry 31) and their
// movable window's centre, kept inside the canvas and dragged by the title bar.
#include "ui/UIImageSelector.h"

struct UIPoint {
    float x = 0, y = 0;
};

// A key reporting to the listener, captioned with the text (copied).
UIImageSelector* createKeyButton(UIControl* listener, const char* caption);

// Places a key by its centre and half sizes.
void placeKey(UIImageSelector* key, float cx, float cy, float halfWidth, float halfHeight);

// The key colours from the palette of the moment, the caption at that size.
void styleKey(UIImageSelector* key, float captionSize);

// Keeps a window of the given half sizes with its centre inside the canvas (800 x virtualHeight);
// a window larger than the canvas is centred on it.
UIPoint clampedWindowCentre(UIPoint centre, float halfWidth, float halfHeight);

// A window dragged by its title bar: the centre moves by the pointer's movement since the last
// position, which becomes (x, y).
void followDrag(UIPoint& centre, UIPoint& lastPointer, float x, float y);
