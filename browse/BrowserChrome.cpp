/*
 * Places the browser's three buttons, paints the band above its list and publishes clickable areas
 * to tests. The functions keep no state: the caller passes in the controls, the list and the
 * parent rectangle. The published button areas come from the buttons' current geometry, so layout
 * has to run first.
 */
#include "browse/BrowserChrome.h"

#include <algorithm>
#include <utility>

#include "browse/BrowserDrawing.h"
#include "browse/BrowserList.h"
#include "ui/AtlasLayout.h"
#include "ui/BitmapFont.h"
#include "ui/TestRects.h"
#include "ui/ThemePalette.h"
#include "ui/TintedQuad.h"
#include "ui/UIImageSelector.h"
#include "ui/UIMetrics.h"
#include "ui/WidgetDrawing.h"

void layoutBrowserButtons(UIImageSelector& close, UIImageSelector& open, UIImageSelector& cancel)
{
    const float m = uiMargin, b = uiButtonHeight, h = virtualHeight;
    close.setGeometry(CANVAS_WIDTH - b / 2 - m, b / 2 + m, b, b);
    // Both buttons are 3b wide with centres 3b + 3m apart, which leaves a gap of 3m: with b = 40
    // and m = 10, centres 150 apart less a width of 120 leave 30.
    open.setGeometry(CANVAS_WIDTH - 5 * b - 2 * m, h - b / 2 - m, 3 * b, b);
    cancel.setGeometry(CANVAS_WIDTH - 2 * b + m, h - b / 2 - m, 3 * b, b);
    for (UIImageSelector* button : {&open, &cancel}) {
        button->tint = themePalette[THEME_BUTTON_FACE];
        button->captionSize = uiMediumTextSize;
    }
    cancel.captionColour = themePalette[THEME_BUTTON_CAPTION];
}

void drawParentBand(const BrowserList& list, const UIRect& p)
{
    const UIRect& l = list.rect;
    fillRect(l.x1, l.y1 - 2 * uiRowUnit, l.x2, l.y1, themePalette[THEME_HEADER]);
    const RgbaColor& label = themePalette[THEME_LABEL];
    const float iconX = p.x1 + 0.22f * p.width(), half = 0.3f * list.rowHeight;
    // Atlas pixel edges are divided by the atlas size to give texture coordinates.
    drawTintedQuad(iconX - half, p.cy - half, iconX + half, p.cy + half, ATLAS_PARENT.x1 / ATLAS_SIZE,
                   ATLAS_PARENT.y1 / ATLAS_SIZE, ATLAS_PARENT.x2 / ATLAS_SIZE, ATLAS_PARENT.y2 / ATLAS_SIZE, label);
    // The vertical offset is half the 0.9 text size, which centres the label on the band's middle.
    drawBrowserText(p.x1 + 0.45f * p.width(), p.cy - 0.45f * uiTextSize, 0.9f * uiTextSize, "[parent]", label);
}

void addBrowserTestRects(const UIRect& p, const UIImageSelector& open, const UIImageSelector& cancel,
                         const UIImageSelector& close, const BrowserList& list, int rowCount)
{
    if (!testRectsEnabled())
        return;
    addTestRect(p.x1, p.y1, p.x2, p.y2, "Parent");
    for (const auto& [button, name] :
         {std::pair<const UIImageSelector*, const char*> {&open, "Open"}, {&cancel, "Cancel"}, {&close, "Close"}})
        addTestRect(button->cx - button->halfWidth, button->cy - button->halfHeight, button->cx + button->halfWidth,
                    button->cy + button->halfHeight, name);
    // Names carry the list index, so a row keeps its name when scrolling hides those before it.
    for (int i = 0; i < rowCount; ++i) {
        if (!list.rowShown(i))
            continue;
        const UIRect row = list.rowRect(i);
        // A partly scrolled row is clipped to the list, so its area never reaches over the band or
        // buttons.
        addTestRect(row.x1, std::max(row.y1, list.rect.y1), std::min(row.x2, list.rect.x2),
                    std::min(row.y2, list.rect.y2), "Row" + std::to_string(i));
    }
}
