#pragma once
// What the number pad and the on-screen keyboard share: their text keys (image selectors showing
// the white patch in the key tint, THEME_BUTTON_FACE, with a caption in THEME_BUTTON_CAPTION).
// Their movable windows are kept inside the canvas by clampedWindowCentre and dragged by a
// TitleBarDrag (ui/DialogWindow.h).
#include "ui/DialogWindow.h"
#include "ui/UIImageSelector.h"

// A key reporting to the listener, captioned with the text (copied).
UIImageSelector* createKeyButton(UIControl* listener, const char* caption);

// Places a key by its centre and half sizes.
void placeKey(UIImageSelector* key, float cx, float cy, float halfWidth, float halfHeight);

// The key colours from the palette of the moment, the caption at that size.
void styleKey(UIImageSelector* key, float captionSize);
