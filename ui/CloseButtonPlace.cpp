/*
 * Puts the button's centre half its size plus a margin in from the top and right edges.
 */
#include "ui/CloseButtonPlace.h"

#include "ui/UIImageSelector.h"
#include "ui/UIMetrics.h"

void placeCloseButtonIn(UIImageSelector* closeButton, const UIRect& area)
{
    if (!closeButton)
        return;
    const float b = uiButtonHeight, m = uiMargin;
    closeButton->setGeometry(area.x2 - b / 2 - m, area.y1 + b / 2 + m, b, b);
}
