#pragma once
// The one place of a dialog's close button: uiButtonHeight square, in the top right corner of the
// area a margin in. The area is a window (the windowed dialogs, the numeric pad, the small text
// entry) or the whole canvas (the full-canvas browsers). Canvas units; UI thread.
#include "ui/UIRect.h"

class UIImageSelector;

// Nothing without a button.
void placeCloseButtonIn(UIImageSelector* closeButton, const UIRect& area);
