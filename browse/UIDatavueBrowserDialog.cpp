#include "browse/UIDatavueBrowserDialog.h"

#include <algorithm>
#include <cstdio>

#include "browse/BrowserChrome.h"
#include "browse/BrowserDrawing.h"
#include "core/draw/Draw2D.h"
#include "core/model/Design.h"
#include "core/model/UiThread.h"
#include "core/settings/ConfigFile.h"
#include "ui/AtlasLayout.h"
#include "ui/BitmapFont.h"
#include "ui/ClipStack.h"
#include "ui/FrameRequests.h"
#include "ui/TestRects.h"
#include "ui/ThemePalette.h"
#include "ui/TintedQuad.h"
#include "ui/UIClickRect.h"
#include "ui/UIImageSelector.h"
#include "ui/UIMetrics.h"
#include "ui/WidgetClock.h"
#include "ui/WidgetDrawing.h"

namespace {

constexpr std::size_t NAME_LIMIT = 31, TITLE_LIMIT = 63;

std::string categoryRowName(int category)
{
    char text[64];
    std::snprintf(text, sizeof text, "%02d - %s", category, datavueShapeName(category));
    return std::string(text).substr(0, NAME_LIMIT);
}

} // namespace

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
    if (closeOnBrowserButton(*this, sender, *openButton, cancelButton, closeButton, openChosen))
        return true;
    return UIDialog::onEvent(sender, code, value);
}

UIControl* UIDatavueBrowserDialog::hitTest(int pointer, float x, float y)
{
    return browserHitTest(*this, pointer, x, y, list.rect);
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
    const float m = uiMargin, r = uiRowUnit, t = uiTextSize, h = virtualHeight;
    layoutBrowserList(list);
    rect = UIRect(0, 0, CANVAS_WIDTH, h);
    parentButton->rect = UIRect(2 * m, t + 0.8f * r, 6 * r + 2 * m, t + 2.8f * r);
    layoutBrowserButtons(*closeButton, *openButton, *cancelButton);
    updateOpenButton();
}

void UIDatavueBrowserDialog::updateOpenButton()
{
    const bool designSelected =
        selectedRow >= 0 && std::size_t(selectedRow) < rows.size() && !rows[std::size_t(selectedRow)].isCategory;
    setOpenButtonEnabled(*openButton, designSelected);
}

void UIDatavueBrowserDialog::draw()
{
    if (!visible)
        return;
    if (thumbnails.running())
        requestNextFrame(); // the outlines come in from their thread
    layout();
    bindAtlas();
    fillRect(0, 0, CANVAS_WIDTH, virtualHeight, themePalette[THEME_PANEL]);
    drawRows();
    drawHeader();
    list.drawScrollbarAndEdges();
    drawBrowserText(list.rect.x1, 0.4f * uiTextSize, uiTextSize, title.substr(0, TITLE_LIMIT),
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
    drawBrowserRowBackground(row, i, entry.isCategory, i == selectedRow, list.rect.x2);
    if (entry.isCategory)
        drawFolderRowContent(row, list.rowHeight, entry.name);
    else
        drawDesignRowContent(row, list.rowHeight, entry.name, entry, true);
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
    drawBrowserText(textX, p.cy - 0.45f * t, 0.9f * t, cutTextAtFront(header, l.x2 - textX, 0.9f * t), label);
}

void UIDatavueBrowserDialog::addTestRects()
{
    if (!testRectsEnabled())
        return;
    const UIRect& p = parentButton->rect;
    addTestRect(p.x1, p.y1, p.x2, p.y2, "Parent");
    for (const auto& [button, name] : {std::pair<UIImageSelector*, const char*> {openButton, "Open"},
                                       {cancelButton, "Cancel"},
                                       {closeButton, "Close"}})
        addButtonTestRect(*button, name);
    MutexGuard guard(lock);
    addBrowserTestRects(parentButton->rect, *openButton, *cancelButton, *closeButton, list, int(rows.size()));
}
