#include "browse/UIDatavueBrowserDialog.h"

#include <algorithm>
#include <cstdio>

#include "browse/BrowserChrome.h"
#include "core/draw/Draw2D.h"
#include "core/model/Design.h"
#include "core/model/UiThread.h"
#include "core/settings/ConfigFile.h"
#include "ui/AtlasLayout.h"
#include "ui/BitmapFont.h"
#include "ui/ClipStack.h"
#include "ui/TestRects.h"
#include "ui/ThemePalette.h"
#include "ui/TintedQuad.h"
#include "ui/UIClickRect.h"
#include "ui/UIImageSelector.h"
#include "ui/UIMetrics.h"
#include "ui/WidgetClock.h"
#include "ui/WidgetDrawing.h"

namespace {

constexpr float ROW_TEXT_WIDTH = 683; // canvas units a row's texts may take
constexpr float CATEGORY_ODD_SHADE = 0.825f, DESIGN_ODD_SHADE = 0.85f;
constexpr std::size_t NAME_LIMIT = 31, TITLE_LIMIT = 63;
const RgbaColor WHITE = {1, 1, 1, 1};
const RgbaColor ROW_LINE = {0, 0, 0, 0.2f};

std::string categoryRowName(int category)
{
    char text[64];
    std::snprintf(text, sizeof text, "%02d - %s", category, datavueShapeName(category));
    return std::string(text).substr(0, NAME_LIMIT);
}

float textWidth(const std::string& text, float size) { return uiFont ? uiFont->measureText(text.c_str(), size) : 0; }

void drawAtlasImage(float x1, float y1, float x2, float y2, const AtlasPixelRect& image, const RgbaColor& colour)
{
    drawTintedQuad(x1, y1, x2, y2, image.x1 / ATLAS_SIZE, image.y1 / ATLAS_SIZE, image.x2 / ATLAS_SIZE,
                   image.y2 / ATLAS_SIZE, colour);
}

} // namespace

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

std::string cutTextToWidth(const std::string& text, float width, float size)
{
    std::string out = text;
    while (!out.empty() && textWidth(out, size) > width)
        out.pop_back();
    return out;
}

// --- Life, show and close --------------------------------------------------------------------

UIDatavueBrowserDialog::UIDatavueBrowserDialog(UIControl* listener) : UIDialog(listener)
{
    lock.init();
    parentButton = new UIClickRect(this);
    openButton = makeBrowserButton(this, "Open");
    cancelButton = makeBrowserButton(this, "Cancel");
    addChild(parentButton);
    addChild(openButton);
    addChild(cancelButton);
    layout();
}

UIDatavueBrowserDialog::~UIDatavueBrowserDialog()
{
    thumbnails.stop();
    delete parentButton;
    delete openButton;
    delete cancelButton;
    lock.destroy();
}

void UIDatavueBrowserDialog::refreshIndex()
{
    ASSERT_UI_THREAD();
    const std::string folder = appConfig ? appConfig->getString("DATAVUE_FOLDER", "") : "";
    if (database.isLoadedFrom(folder))
        return;
    thumbnails.stop(); // the rows and the thread's index belong to the old folder
    database.reload(folder);
}

void UIDatavueBrowserDialog::show()
{
    refreshIndex();
    parentChosen = false;
    rebuildList();
    layout();
    UIDialog::show();
}

void UIDatavueBrowserDialog::close()
{
    thumbnails.requestStop();
    UIDialog::close();
}

bool UIDatavueBrowserDialog::hasDesign(unsigned category, unsigned index)
{
    if (onUiThread())
        refreshIndex();
    return database.hasDesign(category, index);
}

bool UIDatavueBrowserDialog::loadDesign(Design& design, unsigned category, unsigned index)
{
    return hasDesign(category, index) && database.loadDesign(design, category, index, true);
}

// --- The list and the thumbnail thread -------------------------------------------------------

void UIDatavueBrowserDialog::clearList()
{
    MutexGuard guard(lock);
    rows.clear();
    list.endDrags();
    openChosen = false;
    selectedRow = -1;
    updateOpenButton();
}

void UIDatavueBrowserDialog::rebuildList()
{
    thumbnails.stop();
    clearList();
    if (currentCategory <= 0 || currentCategory >= DATAVUE_CATEGORY_COUNT) {
        currentCategory = 0;
        MutexGuard guard(lock);
        for (int category = 1; category < DATAVUE_CATEGORY_COUNT; ++category) {
            DatavueListEntry row;
            row.isCategory = true;
            row.name = categoryRowName(category);
            row.category = category;
            rows.push_back(row);
        }
        return;
    }
    listDatavueCategory(currentCategory);
}

void UIDatavueBrowserDialog::listDatavueCategory(int category)
{
    const std::shared_ptr<const DatavueIndex> index = database.index();
    const std::vector<DatavueIndexEntry>& entries = index->categories[std::size_t(category)];
    std::vector<DatavueListEntry> work;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        DatavueListEntry row;
        row.name = entries[i].code;
        row.title = entries[i].name;
        row.category = category;
        row.index = int(i);
        MutexGuard guard(lock);
        rows.push_back(row);
        work.push_back(row);
    }
    thumbnails.start([this, index, work] { datavueThumbnailThread(index, work); });
}

// Thumbnail thread: loads each listed design of the index it was started with into a design of
// its own and copies the figures into the row under the lock, until the rows end or it is asked
// to stop. `work` is its own copy of the rows' category and index.
void UIDatavueBrowserDialog::datavueThumbnailThread(std::shared_ptr<const DatavueIndex> index,
                                                    std::vector<DatavueListEntry> work)
{
    auto design = std::make_unique<Design>();
    for (std::size_t i = 0; i < work.size() && !thumbnails.stopRequested; ++i) {
        const DatavueIndexEntry& entry = index->categories[std::size_t(work[i].category)][std::size_t(work[i].index)];
        if (!readDatavueDesign(index->datavueFolder, entry, *design, false))
            continue;
        DesignThumbnail figures;
        makeThumbnail(*design, figures);
        figures.title = entry.name;
        MutexGuard guard(lock);
        if (i < rows.size())
            static_cast<DesignThumbnail&>(rows[i]) = std::move(figures);
    }
}

int UIDatavueBrowserDialog::rowAt(float x, float y) const { return list.rowAt(x, y, int(rows.size())); }

void UIDatavueBrowserDialog::scrollToThumb(float y) { list.scrollToThumb(y, int(rows.size())); }

// --- Input -----------------------------------------------------------------------------------

bool UIDatavueBrowserDialog::onEvent(UIControl* sender, UIEventCode code, int64_t value)
{
    if (code != EVENT_CHANGED)
        return UIDialog::onEvent(sender, code, value);
    if (sender == parentButton) {
        thumbnails.stop();
        if (currentCategory != 0) {
            currentCategory = 0;
            rebuildList();
        } else {
            parentChosen = true;
            openChosen = false;
            close();
        }
        return true;
    }
    if (sender == openButton) {
        if (!openButton->enabled)
            return true;
        openChosen = true;
        close();
        return true;
    }
    if (sender == cancelButton || sender == closeButton) {
        openChosen = false;
        close();
        return true;
    }
    return UIDialog::onEvent(sender, code, value);
}

UIControl* UIDatavueBrowserDialog::hitTest(int pointer, float x, float y)
{
    for (UIControl* child : children)
        if (UIControl* hit = child->hitTest(pointer, x, y))
            return hit;
    return list.rect.contains(x, y) ? this : nullptr;
}

void UIDatavueBrowserDialog::openCategoryRow(int row)
{
    currentCategory = row + 1;
    rebuildList();
}

bool UIDatavueBrowserDialog::onTouchDown(int pointer, float x, float y)
{
    UIControl::onTouchDown(pointer, x, y);
    if (list.press(x, y, widgetTime(), int(rows.size()), selectedRow) == BrowserList::Press::DOUBLE_PRESS) {
        openChosen = true;
        close();
    }
    updateOpenButton();
    return true;
}

bool UIDatavueBrowserDialog::onTouchMove(int pointer, float x, float y)
{
    list.move(x, y, int(rows.size()), selectedRow);
    updateOpenButton();
    return true;
}

bool UIDatavueBrowserDialog::onTouchUp(int pointer, float x, float y)
{
    UIControl::onTouchUp(pointer, x, y);
    const bool tap = list.release(x, y, int(rows.size()), selectedRow) == BrowserList::Release::TAP;
    if (tap && selectedRow >= 0) {
        if (rows[std::size_t(selectedRow)].isCategory)
            openCategoryRow(selectedRow);
        else
            openChosen = true;
    }
    updateOpenButton();
    return true;
}

void UIDatavueBrowserDialog::onWheel(int notches, float x, float y) { list.wheel(notches); }

// --- Layout and drawing ----------------------------------------------------------------------

void UIDatavueBrowserDialog::layout()
{
    const float m = uiMargin, r = uiRowUnit, t = uiTextSize, b = uiButtonHeight, h = virtualHeight;
    const float rh = 2.8f * r;
    const UIRect listRect(2 * m, t + rh, CANVAS_WIDTH - 2 * m, h - 3 * m - b);
    list.setGeometry(listRect, rh, std::max(1, int(listRect.width() / (17 * t))), uiSmallButtonSize);
    rect = UIRect(0, 0, CANVAS_WIDTH, h);
    parentButton->rect = UIRect(2 * m, t + 0.8f * r, 6 * r + 2 * m, t + 2.8f * r);
    layoutBrowserButtons(*closeButton, *openButton, *cancelButton);
    updateOpenButton();
}

void UIDatavueBrowserDialog::updateOpenButton()
{
    const bool designSelected =
        selectedRow >= 0 && std::size_t(selectedRow) < rows.size() && !rows[std::size_t(selectedRow)].isCategory;
    openButton->setEnabled(designSelected);
    openButton->captionColour = themePalette[designSelected ? THEME_BUTTON_CAPTION : THEME_BUTTON_CAPTION_OFF];
}

void UIDatavueBrowserDialog::draw()
{
    if (!visible)
        return;
    flushTestRects(); // the main view is not drawn under the browser, so its frame end is ours
    layout();
    bindAtlas();
    fillRect(0, 0, CANVAS_WIDTH, virtualHeight, themePalette[THEME_PANEL]);
    drawRows();
    drawHeader();
    list.drawScrollbarAndEdges();
    drawBrowserTextLine(list.rect.x1, 0.4f * uiTextSize, uiTextSize, title.substr(0, TITLE_LIMIT),
                        themePalette[THEME_TEXT]);
    UIDialog::draw();
    addTestRects();
}

void UIDatavueBrowserDialog::drawRows()
{
    MutexGuard guard(lock);
    list.advance(int(rows.size()));
    ClipScope clip(list.rect);
    for (int i = 0; i < int(rows.size()); ++i)
        if (list.rowShown(i))
            drawRow(i, list.rowRect(i));
}

void UIDatavueBrowserDialog::drawRow(int i, const UIRect& row)
{
    const DatavueListEntry& entry = rows[std::size_t(i)];
    const float m = uiMargin, t = uiTextSize, rh = list.rowHeight, small = uiSmallTextSize;
    const float x = row.x1, y = row.y1, textX = x + rh + m;
    RgbaColor fill = themePalette[entry.isCategory ? THEME_ACCENT_ALPHA75 : THEME_OPTION_PANEL];
    if (i % 2 == 1)
        fill = shadedColour(fill, entry.isCategory ? CATEGORY_ODD_SHADE : DESIGN_ODD_SHADE);
    fillRect(row, i == selectedRow ? themePalette[THEME_ACCENT_ALPHA30] : fill);
    drawLine2D(x, y, list.rect.x2, y, ROW_LINE.r, ROW_LINE.g, ROW_LINE.b, ROW_LINE.a);
    if (entry.isCategory) {
        drawAtlasImage(x + 3, y, x + 3 + rh, y + rh, ATLAS_FOLDER, WHITE);
        drawBrowserTextLine(textX, y + rh / 2 - t / 2, t, cutTextToWidth(entry.name, ROW_TEXT_WIDTH, t),
                            themePalette[THEME_CATEGORY_TEXT]);
        return;
    }
    const RgbaColor& text = themePalette[THEME_LIST_TEXT];
    drawBrowserTextLine(textX, y + m, t, cutTextToWidth(entry.name, ROW_TEXT_WIDTH, t), text);
    const RgbaColor faint = withAlphaScaled(text, 0.7f);
    if (!entry.title.empty())
        drawBrowserTextLine(textX, y + m + t, small, cutTextToWidth("\"" + entry.title + "\"", ROW_TEXT_WIDTH, small),
                            faint);
    if (entry.segmentCount == 0)
        return;
    drawBrowserTextLine(textX, y + 3 * m + 2 * small, small,
                        cutTextToWidth(thumbnailSummaryText(entry), ROW_TEXT_WIDTH, small), faint);
    bindAtlas();
    drawThumbnailOutline(entry, x + rh / 2, y + rh / 2, 0.4f * rh, text);
}

void UIDatavueBrowserDialog::drawHeader()
{
    const float m = uiMargin, t = uiTextSize;
    const UIRect& l = list.rect;
    const UIRect& p = parentButton->rect;
    drawParentBand(list, p);
    const RgbaColor& label = themePalette[THEME_LABEL];
    const float textX = p.x2 + 2 * m;
    const std::string header = currentCategory == 0 ? std::string("Datavue") : categoryRowName(currentCategory);
    drawBrowserTextLine(textX, p.cy - 0.45f * t, 0.9f * t, cutTextAtFront(header, l.x2 - textX, 0.9f * t), label);
}

void UIDatavueBrowserDialog::addTestRects()
{
    MutexGuard guard(lock);
    addBrowserTestRects(parentButton->rect, *openButton, *cancelButton, *closeButton, list, int(rows.size()));
}
