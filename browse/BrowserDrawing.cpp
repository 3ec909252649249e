/*
 * Draws the rows, texts and buttons of the browsers in canvas units. The list's geometry is laid
 * out first; each shown row then gets its background and, over it, its folder or design content.
 * Row texts are cut to the common width before they reach the one text routine, which also reports
 * them to scripted runs. Colours come from the theme palette at each call, and text sizes and
 * margins from the shared metrics.
 */
#include "browse/BrowserDrawing.h"

#include <algorithm>

#include "browse/BrowserList.h"
#include "ui/BitmapFont.h"
#include "ui/TestRects.h"
#include "ui/ThemePalette.h"
#include "ui/TintedQuad.h"
#include "ui/UIImageSelector.h"
#include "ui/UIMetrics.h"
#include "ui/WidgetDrawing.h"

namespace {

constexpr float FOLDER_ODD_SHADE = 0.825f, DESIGN_ODD_SHADE = 0.85f;
const RgbaColor WHITE = {1, 1, 1, 1};

} // namespace

// Takes the colour by value, so the palette entry passed in keeps its own channels.
RgbaColor shadedColour(RgbaColor colour, float factor)
{
    colour.r *= factor;
    colour.g *= factor;
    colour.b *= factor;
    return colour;
}

UIImageSelector* makeBrowserButton(UIControl* owner, const char* caption)
{
    // The 1 by 1 size at the origin only holds until the owner lays the button out.
    auto* button = new UIImageSelector(owner, 0, 0, 1, 1);
    button->setCaption(caption, uiMediumTextSize, themePalette[THEME_BUTTON_CAPTION]);
    return button;
}

void drawBrowserText(float x, float y, float size, const std::string& text, const RgbaColor& colour)
{
    // Without a font nothing is drawn, and no text rectangle is reported either.
    if (!uiFont)
        return;
    setFontColour(colour);
    uiFont->drawTextLine(x, y, text.c_str(), size);
    resetFontColour();
    // Scripted runs read the rows' texts where they are drawn (the row whose rectangle holds them).
    if (testRectsEnabled() && !text.empty())
        addTestRect(x, y, x + uiFont->measureText(text.c_str(), size), y + size, "Text: " + text);
}

namespace {

float textWidth(const std::string& text, float size) { return uiFont ? uiFont->measureText(text.c_str(), size) : 0; }

} // namespace

// Drops characters from the front until "..." and the rest fit: "abcdef" is tried as "...bcdef",
// then "...cdef", down to "...f". If even that is too wide, the bare "..." is returned without
// being measured.
std::string cutTextAtFront(const std::string& text, float width, float size)
{
    if (textWidth(text, size) <= width)
        return text;
    for (std::size_t cut = 1; cut < text.size(); ++cut) {
        const std::string shorter = "..." + text.substr(cut);
        if (textWidth(shorter, size) <= width)
            return shorter;
    }
    return "...";
}

// Adds no dots, and gives an empty text when not even the first character fits. Without a font
// every width measures 0, so the text stays whole.
std::string cutTextToWidth(const std::string& text, float width, float size)
{
    std::string out = text;
    while (!out.empty() && textWidth(out, size) > width)
        out.pop_back();
    return out;
}

void drawBrowserImage(float x1, float y1, float x2, float y2, const AtlasPixelRect& image, const RgbaColor& colour)
{
    // Atlas pixels divided by the atlas side give the texture coordinates.
    drawTintedQuad(x1, y1, x2, y2, image.x1 / ATLAS_SIZE, image.y1 / ATLAS_SIZE, image.x2 / ATLAS_SIZE,
                   image.y2 / ATLAS_SIZE, colour);
}

void drawBrowserRowBackground(const UIRect& row, int i, bool folder, bool selected, float lineEndX)
{
    RgbaColor fill = themePalette[folder ? THEME_ACCENT_ALPHA75 : THEME_OPTION_PANEL];
    if (i % 2 == 1)
        fill = shadedColour(fill, folder ? FOLDER_ODD_SHADE : DESIGN_ODD_SHADE);
    // The selected fill replaces the odd or even shade, so a selected row looks the same at either
    // parity.
    fillRect(row, selected ? themePalette[THEME_ACCENT_ALPHA30] : fill);
    drawBrowserLine(row.x1, row.y1, lineEndX, row.y1);
}

void drawFolderRowContent(const UIRect& row, float rowHeight, const std::string& name)
{
    const float t = uiTextSize, x = row.x1, y = row.y1;
    drawBrowserImage(x + 3, y, x + 3 + rowHeight, y + rowHeight, ATLAS_FOLDER, WHITE);
    drawBrowserText(x + rowHeight + uiMargin, y + rowHeight / 2 - t / 2, t,
                    cutTextToWidth(name, BROWSER_ROW_TEXT_WIDTH, t), themePalette[THEME_CATEGORY_TEXT]);
}

void drawDesignRowContent(const UIRect& row, float rowHeight, const std::string& name, const DesignThumbnail& design,
                          bool titleBeforeLoad)
{
    // The row starts with a square of side rowHeight for the outline; the texts begin one margin
    // to its right.
    const float m = uiMargin, t = uiTextSize, small = uiSmallTextSize;
    const float x = row.x1, y = row.y1, textX = x + rowHeight + m;
    const RgbaColor& text = themePalette[THEME_LIST_TEXT];
    drawBrowserText(textX, y + m, t, cutTextToWidth(name, BROWSER_ROW_TEXT_WIDTH, t), text);
    const RgbaColor faint = withAlphaScaled(text, 0.7f);
    // A design without segments counts as not read yet: it shows its name and, if titleBeforeLoad
    // allows, its title.
    const bool loaded = design.segmentCount > 0;
    if (!design.title.empty() && (loaded || titleBeforeLoad))
        drawBrowserText(textX, y + m + t, small,
                        cutTextToWidth("\"" + design.title + "\"", BROWSER_ROW_TEXT_WIDTH, small), faint);
    if (!loaded)
        return;
    drawBrowserText(textX, y + 3 * m + 2 * small, small,
                    cutTextToWidth(thumbnailSummaryText(design), BROWSER_ROW_TEXT_WIDTH, small), faint);
    // Bound again after the texts, so the outline does not depend on what they left bound.
    bindAtlas();
    drawThumbnailOutline(design, x + rowHeight / 2, y + rowHeight / 2, 0.4f * rowHeight, text);
}

void addButtonTestRect(const UIImageSelector& button, const char* label)
{
    addTestRect(button.cx - button.halfWidth, button.cy - button.halfHeight, button.cx + button.halfWidth,
                button.cy + button.halfHeight, label);
}

void layoutBrowserList(BrowserList& list)
{
    const float m = uiMargin, t = uiTextSize, rh = 2.8f * uiRowUnit;
    const UIRect listRect(2 * m, t + rh, CANVAS_WIDTH - 2 * m, virtualHeight - 3 * m - uiButtonHeight);
    // The column count is rounded down but is at least 1: a width of 780 at text size 20 gives
    // int(780 / 340) = 2 columns.
    list.setGeometry(listRect, rh, std::max(1, int(listRect.width() / (17 * t))), uiSmallButtonSize);
}

void setOpenButtonEnabled(UIImageSelector& button, bool enabled)
{
    button.setEnabled(enabled);
    button.captionColour = themePalette[enabled ? THEME_BUTTON_CAPTION : THEME_BUTTON_CAPTION_OFF];
}
