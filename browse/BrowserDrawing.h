#pragma once
// What the browsers draw alike: their buttons, one-line texts, atlas images and rows (a folder or
// category row with the folder icon, a design row with its name, quoted title, figures and
// outline). Canvas units; UI thread, the atlas bound.
#include <string>

#include "browse/DesignThumbnail.h"
#include "ui/AtlasLayout.h"
#include "ui/UIRect.h"

class BrowserList;
class UIControl;
class UIImageSelector;

// The canvas width a row's texts may take.
constexpr float BROWSER_ROW_TEXT_WIDTH = 683;

// The colour darkened by the factor (alpha kept): odd rows of the lists.
RgbaColor shadedColour(RgbaColor colour, float factor);
// A button with its caption at the medium text size; the owner places it.
UIImageSelector* makeBrowserButton(UIControl* owner, const char* caption);
// One line of text as it stands: never a format, never split at '|' (the figures line holds
// '|', which the font's multi-line drawing takes for a line break). With LAPIZOR_TEST_RECTS set,
// also reported as a rectangle labelled "Text: " and the text.
void drawBrowserText(float x, float y, float size, const std::string& text, const RgbaColor& colour);
// The text, cut at its front with a leading "..." just enough to fit the width at the size
// (uiFont's measure; unchanged without a font).
std::string cutTextAtFront(const std::string& text, float width, float size);
// The text, cut at its end to fit the width at the size.
std::string cutTextToWidth(const std::string& text, float width, float size);
void drawBrowserImage(float x1, float y1, float x2, float y2, const AtlasPixelRect& image, const RgbaColor& colour);
// Row i's fill (a folder or category in THEME_ACCENT_ALPHA75, a design in THEME_OPTION_PANEL, odd
// rows darker, the selected one in THEME_ACCENT_ALPHA30) and the line along its top to lineEndX.
void drawBrowserRowBackground(const UIRect& row, int i, bool folder, bool selected, float lineEndX);
// The folder icon and the name centred on the row's height in THEME_CATEGORY_TEXT.
void drawFolderRowContent(const UIRect& row, float rowHeight, const std::string& name);
// The name, the quoted title (once loaded unless titleBeforeLoad), the figures line and the
// outline once the design has been read.
void drawDesignRowContent(const UIRect& row, float rowHeight, const std::string& name, const DesignThumbnail& design,
                          bool titleBeforeLoad);
// The full-screen list: (2m, T + rh) to (800 - 2m, H - 3m - b), rh = 2.8R, a column for each 17T
// of width, the small button's width for the scrollbar.
void layoutBrowserList(BrowserList& list);
// "Open": enabled, with its caption in THEME_BUTTON_CAPTION, or disabled with it in
// THEME_BUTTON_CAPTION_OFF.
void setOpenButtonEnabled(UIImageSelector& button, bool enabled);
// LAPIZOR_TEST_RECTS: the button's rectangle under the label.
void addButtonTestRect(const UIImageSelector& button, const char* label);
