/*
 * Keys are created without size or face tint, then placed and styled in separate steps, so layout
 * and palette changes can be applied to existing keys.
 */
#include "ui/KeyButtons.h"

#include "ui/ThemePalette.h"
#include "ui/UIMetrics.h"

UIImageSelector* createKeyButton(UIControl* listener, const char* caption)
{
    auto* key = new UIImageSelector(listener, 0, 0, 0, 0);
    key->setCaption(caption, uiTextSize, themePalette[THEME_BUTTON_CAPTION]);
    return key;
}

void placeKey(UIImageSelector* key, float cx, float cy, float halfWidth, float halfHeight)
{
    // setGeometry takes full sizes, hence the doubling.
    key->setGeometry(cx, cy, 2 * halfWidth, 2 * halfHeight);
}

void styleKey(UIImageSelector* key, float captionSize)
{
    key->tint = themePalette[THEME_BUTTON_FACE];
    key->captionColour = themePalette[THEME_BUTTON_CAPTION];
    key->captionSize = captionSize;
}
