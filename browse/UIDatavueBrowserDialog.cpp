/*
 * Runs a two-level list of categories and their designs, in which a single `rows` vector holds
 * whichever level `currentCategory` selects. Each change of level goes through rebuildList, which
 * stops the loader, empties the rows and fills them again. For a design level a thread is then
 * started that fills in figures row by row. That thread finds its row by position alone, so `rows`
 * must not be refilled or reordered while it runs.
 */
#include "browse/UIDatavueBrowserDialog.h"

#include <cstdio>
#include <utility>

#include "browse/BrowserDrawing.h"
#include "core/model/Design.h"
#include "core/model/UiThread.h"
#include "core/settings/ConfigFile.h"
#include "ui/UIClickRect.h"
#include "ui/UIImageSelector.h"
#include "ui/UIMetrics.h"

namespace {

constexpr std::size_t NAME_LIMIT = 31;

// The result is cut to NAME_LIMIT bytes, number included: category 7 starts with "07 - ", which
// leaves 26 for the shape name.
std::string categoryRowName(int category)
{
    char text[64];
    std::snprintf(text, sizeof text, "%02d - %s", category, datavueShapeName(category));
    return std::string(text).substr(0, NAME_LIMIT);
}

} // namespace

// --- Life, show and close --------------------------------------------------------------------

UIDatavueBrowserDialog::UIDatavueBrowserDialog(UIControl* listener) : UIBrowserDialog(listener)
{
    addChild(parentButton);
    addChild(openButton);
    addChild(cancelButton);
    layout();
}

// The thread's lambda captures `this` and writes to `rows`, so it has to end before the members
// are destroyed.
UIDatavueBrowserDialog::~UIDatavueBrowserDialog() { thumbnails.stop(); }

void UIDatavueBrowserDialog::refreshIndex()
{
    ASSERT_UI_THREAD();
    const std::string folder = appConfig ? appConfig->getString("DATAVUE_FOLDER", "") : "";
    // An unchanged folder returns before the stop, so a call from hasDesign leaves a running
    // thumbnail thread undisturbed.
    if (database.isLoadedFrom(folder))
        return;
    thumbnails.stop(); // the rows and the thread's index belong to the old folder
    database.reload(folder);
}

void UIDatavueBrowserDialog::show()
{
    refreshIndex();
    // Cleared here because rebuildList resets only openChosen and selectedRow; a "[parent]" choice
    // from the last visit would otherwise still stand at the next close.
    parentChosen = false;
    rebuildList();
    layout();
    UIBrowserDialog::show();
}

void UIDatavueBrowserDialog::close()
{
    // A design being read at this moment may still reach its row after the dialog has closed. The
    // full stop comes with the next rebuildList.
    thumbnails.requestStop();
    UIBrowserDialog::close();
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
    // Takes `lock` itself, so callers enter without holding it. The selection is dropped together
    // with the rows, since selectedRow is a position in them, and the button is updated last so
    // that it sees no selection.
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
    // A number outside the known categories falls back to the category level, so
    // listDatavueCategory can use it as a subscript unchecked.
    if (currentCategory <= 0 || currentCategory >= DATAVUE_CATEGORY_COUNT) {
        currentCategory = 0;
        MutexGuard guard(lock);
        // Starts at 1, which puts category n in row n - 1; openCategoryRow relies on this.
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
    // The shared pointer keeps `entries` valid here and, captured by the lambda, keeps the index
    // alive for the thread.
    const std::shared_ptr<const DatavueIndex> index = database.index();
    const std::vector<DatavueIndexEntry>& entries = index->categories[std::size_t(category)];
    std::vector<DatavueListEntry> work;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        DatavueListEntry row;
        row.name = entries[i].code;
        row.title = entries[i].name;
        row.category = category;
        row.index = int(i);
        // `rows` and `work` grow in step from an empty list, so position i means the same design
        // in both. The guard is released after each row.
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
        // An unreadable design is skipped and its row keeps its code and title without figures.
        if (!readDatavueDesign(index->datavueFolder, entry, *design, false))
            continue;
        DesignThumbnail figures;
        makeThumbnail(*design, figures);
        // The assignment below replaces the whole DesignThumbnail part of the row, title included,
        // so the title is set again first.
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
    if (code == EVENT_CHANGED && sender == parentButton) {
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
    return UIBrowserDialog::onEvent(sender, code, value);
}

void UIDatavueBrowserDialog::openCategoryRow(int row)
{
    // Row 0 is category 1, so a tap on row 6 lists category 7. The rebuild also resets selectedRow
    // to -1, so the tapped row can't be used afterwards.
    currentCategory = row + 1;
    rebuildList();
}

bool UIDatavueBrowserDialog::onSelectionTapped()
{
    // A category opens at the first release; the second press of a double click on it picks a
    // design without opening it, as a single press does.
    if (rows[std::size_t(selectedRow)].isCategory)
        openCategoryRow(selectedRow);
    else
        openChosen = true;
    return false;
}

// --- Layout and drawing ----------------------------------------------------------------------

void UIDatavueBrowserDialog::layout()
{
    const float m = uiMargin, r = uiRowUnit, t = uiTextSize;
    layoutBrowserList(list);
    parentButton->rect = UIRect(2 * m, t + 0.8f * r, 6 * r + 2 * m, t + 2.8f * r);
    UIBrowserDialog::layout();
}

bool UIDatavueBrowserDialog::selectionOpens() const
{
    // The upper bound is tested before the row is read, so a selection beyond the current rows
    // counts as nothing to open.
    return selectedRow >= 0 && std::size_t(selectedRow) < rows.size() && !rows[std::size_t(selectedRow)].isCategory;
}

void UIDatavueBrowserDialog::drawRow(int i, const UIRect& row)
{
    // A design's `entry` is passed on a second time as its DesignThumbnail base, which carries the
    // title and figures.
    const DatavueListEntry& entry = rows[std::size_t(i)];
    drawBrowserRowBackground(row, i, entry.isCategory, i == selectedRow, list.rect.x2);
    if (entry.isCategory)
        drawFolderRowContent(row, list.rowHeight, entry.name);
    else
        drawDesignRowContent(row, list.rowHeight, entry.name, entry, true);
}

std::string UIDatavueBrowserDialog::headerText() const
{
    return currentCategory == 0 ? std::string("Datavue") : categoryRowName(currentCategory);
}
