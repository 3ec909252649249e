#pragma once
// What the full-screen browsers draw and report alike (beside browse/BrowserDrawing.h): where
// their buttons sit, the band with "[parent]", and the rectangles of scripted runs. UI thread only.
#include <string>

#include "ui/HsvColor.h"
#include "ui/UIRect.h"

class BrowserList;
class UIControl;
class UIImageSelector;

// The close button at the top right, "Open" and "Cancel" at the bottom right of the canvas.
void layoutBrowserButtons(UIImageSelector& close, UIImageSelector& open, UIImageSelector& cancel);
// The band above the list (entry 17) with the "[parent]" icon and label (entry 18) on the button.
void drawParentBand(const BrowserList& list, const UIRect& parentButton);
// "Parent", "Open", "Cancel", "Close" and "Row<i>" of each shown row (the caller holds the rows).
void addBrowserTestRects(const UIRect& parentButton, const UIImageSelector& open, const UIImageSelector& cancel,
                         const UIImageSelector& close, const BrowserList& list, int rowCount);
