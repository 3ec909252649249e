#pragma once
// What the full-screen browsers draw and report alike: one-line texts, their buttons and where
// they sit, the band with "[parent]", and the rectangles of scripted runs. UI thread only.
#include <string>

#include "ui/HsvColor.h"
#include "ui/UIRect.h"

class BrowserList;
class UIControl;
class UIImageSelector;

// One line whatever it holds: the figures line separates its parts with '|', which the font's
// multi-line drawing would take for line breaks.
void drawBrowserTextLine(float x, float y, float size, const std::string& text, const RgbaColor& colour);
// An "Open" or "Cancel" button of a browser (caption at uiMediumTextSize).
UIImageSelector* makeBrowserButton(UIControl* owner, const char* caption);
RgbaColor shadedColour(RgbaColor colour, float factor);
// The close button at the top right, "Open" and "Cancel" at the bottom right of the canvas.
void layoutBrowserButtons(UIImageSelector& close, UIImageSelector& open, UIImageSelector& cancel);
// The band above the list (entry 17) with the "[parent]" icon and label (entry 18) on the button.
void drawParentBand(const BrowserList& list, const UIRect& parentButton);
// "Parent", "Open", "Cancel", "Close" and "Row<i>" of each shown row (the caller holds the rows).
void addBrowserTestRects(const UIRect& parentButton, const UIImageSelector& open, const UIImageSelector& cancel,
                         const UIImageSelector& close, const BrowserList& list, int rowCount);
