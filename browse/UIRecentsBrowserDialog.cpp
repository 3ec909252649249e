/*
 * Loads the recents list, has a worker thread fill in the summaries, draws the rows and records
 * openings. show() reloads the list and hands the worker a copy; the worker reads each design
 * without the lock and takes it only to store the result at the same index. That pairing holds
 * because the methods that reload, add to or re-sort the list first wait for the worker to end.
 */
#include "browse/UIRecentsBrowserDialog.h"

#include <algorithm>
#include <memory>

#include "browse/BrowserDrawing.h"
#include "browse/DatavueIndex.h"
#include "browse/UIDatavueBrowserDialog.h"
#include "core/draw/Draw2D.h"
#include "core/files/LpzFile.h"
#include "core/model/Design.h"
#include "platform/DocumentsRoot.h"
#include "ui/AtlasLayout.h"
#include "ui/BitmapFont.h"
#include "ui/ThemePalette.h"
#include "ui/UIClickRect.h"
#include "ui/UIImageSelector.h"
#include "ui/UIMetrics.h"
#include "ui/WidgetDrawing.h"

namespace {

constexpr float ROW_TEXT_WIDTH = 683; // canvas units a line's texts may take
constexpr float ODD_SHADE = 0.85f;

} // namespace

std::string recentLocationText(const RecentEntry& entry)
{
    return entry.kind == RECENT_FILE ? recentFileLocation(entry.path)
                                     : std::string("Location: Datavue/") + datavueShapeName(entry.category);
}

void makeRecentThumbnail(const Design& design, RecentEntry& entry)
{
    makeThumbnail(design, entry.summary);
    entry.summary.title.clear();
}

// ---- Life, show and close ----

UIRecentsBrowserDialog::UIRecentsBrowserDialog(UIControl* listener, UIDatavueBrowserDialog* datavue)
    : UIBrowserDialog(listener), datavue_(datavue)
{
    list.oneLineBeyond = true;
    addChild(parentButton);
    addChild(openButton);
    addChild(cancelButton);
    recents.load(documentsPath("recents"), checks());
    layout();
}

// The worker uses entries, lock and datavue_, so it must have ended before the members go.
UIRecentsBrowserDialog::~UIRecentsBrowserDialog() { summaries.stop(); }

RecentsChecks UIRecentsBrowserDialog::checks() const
{
    RecentsChecks c;
    UIDatavueBrowserDialog* datavue = datavue_;
    // The signs are tested before the casts, since -1 as unsigned would become a huge number.
    // Category 0 is refused too, and without a DataVue browser no such entry counts as existing.
    c.hasDatavueDesign = [datavue](int category, int index) {
        return datavue && category > 0 && index >= 0 && datavue->hasDesign(unsigned(category), unsigned(index));
    };
    c.fileReadable = recentFileReadable;
    return c;
}

void UIRecentsBrowserDialog::loadRecents()
{
    // Stopped before the lock is taken: the worker needs the same lock to store a summary, so
    // waiting for it with the lock held could last for ever.
    summaries.stop();
    MutexGuard guard(lock);
    recents.load(documentsPath("recents"), checks());
    list.endDrags();
    selectedEntry = -1;
}

void UIRecentsBrowserDialog::show()
{
    loadRecents();
    openChosen = false;
    parentChosen = false;
    updateOpenButton();
    // Copied after the reload, so that index i means the same entry here and in the worker's copy.
    std::vector<RecentEntry> work = entries;
    summaries.start([this, work] { recentsSummaryThread(work); });
    layout();
    UIBrowserDialog::show();
}

void UIRecentsBrowserDialog::close()
{
    // The worker may still finish the design in hand and store its summary after this returns; the
    // next change to the list waits for it.
    summaries.requestStop();
    UIBrowserDialog::close();
}

void UIRecentsBrowserDialog::addRecentFile(const std::string& path)
{
    summaries.stop();
    MutexGuard guard(lock);
    recents.addFile(path);
}

void UIRecentsBrowserDialog::addRecentDatavueDesign(const std::string& name, int category, int index)
{
    summaries.stop();
    MutexGuard guard(lock);
    recents.addDatavueDesign(name, category, index);
}

void UIRecentsBrowserDialog::saveRecents() { recents.save(); }

void UIRecentsBrowserDialog::restampAndSave(int entry)
{
    summaries.stop();
    MutexGuard guard(lock);
    if (entry < 0 || std::size_t(entry) >= entries.size())
        return;
    // Stamping comes before sorting so that the entry moves up. With rows A, B, C and entry 2
    // opened, the order becomes C, A, B; row 2 would now be B, hence the selection is cleared
    // below.
    recents.stampNow(std::size_t(entry));
    recents.sortAndTrim();
    recents.save();
    selectedEntry = -1;
}

// Summary thread: each entry's design read into a design of its own, its summary copied in under
// the lock, until the list ends or it is asked to stop. `work` is its own copy of the entries.
void UIRecentsBrowserDialog::recentsSummaryThread(std::vector<RecentEntry> work)
{
    auto design = std::make_unique<Design>();
    // The flag is read once per entry, so a stop may have to wait for one load and thumbnail.
    for (std::size_t i = 0; i < work.size() && !summaries.stopRequested; ++i) {
        const RecentEntry& entry = work[i];
        const bool loaded =
            entry.kind == RECENT_FILE
                ? loadDesignFile(*design, entry.path.c_str(), false)
                : datavue_ && datavue_->loadDesign(*design, unsigned(entry.category), unsigned(entry.index));
        if (!loaded)
            continue;
        // The figures are worked out without the lock, so a thread wanting it waits only for the
        // move.
        RecentEntry figures;
        makeRecentThumbnail(*design, figures);
        MutexGuard guard(lock);
        if (i < entries.size())
            entries[i].summary = std::move(figures.summary);
    }
}

// ---- Input ----

bool UIRecentsBrowserDialog::onEvent(UIControl* sender, UIEventCode code, int64_t value)
{
    if (code == EVENT_CHANGED && sender == parentButton) {
        summaries.stop();
        // A tap may have set the result: the chooser opens instead of the entry.
        openChosen = false;
        // Both flags are final before close(), since the owner reads them once the dialog has
        // closed.
        parentChosen = true;
        close();
        return true;
    }
    return UIBrowserDialog::onEvent(sender, code, value);
}

// ---- Layout and drawing ----

void UIRecentsBrowserDialog::layout()
{
    const float m = uiMargin, r = uiRowUnit, t = uiTextSize, b = uiButtonHeight, h = virtualHeight;
    // Also the list's top offset: it starts at t + 3.5 r, the lower edge of the parent button, so
    // a new row height must be matched there.
    const float rh = 3.5f * r;
    list.setGeometry(UIRect(2 * m, t + rh, CANVAS_WIDTH - 2 * m, h - 3 * m - b), rh, 1, uiSmallButtonSize);
    parentButton->rect = UIRect(2 * m, t + 1.5f * r, 6 * r + 2 * m, t + 3.5f * r);
    UIBrowserDialog::layout();
}

bool UIRecentsBrowserDialog::selectionOpens() const
{
    return selectedEntry >= 0 && std::size_t(selectedEntry) < entries.size();
}

void UIRecentsBrowserDialog::drawRows()
{
    drawnAt_ = recentsTimestamp();
    UIBrowserDialog::drawRows();
}

void UIRecentsBrowserDialog::drawRow(int i, const UIRect& row)
{
    const RecentEntry& entry = entries[std::size_t(i)];
    const float m = uiMargin, t = uiTextSize, small = uiSmallTextSize, rh = list.rowHeight;
    const float x = row.x1, y = row.y1, textX = x + rh + m;
    RgbaColor fill = themePalette[THEME_OPTION_PANEL];
    if (i % 2 == 1)
        fill = shadedColour(fill, ODD_SHADE);
    fillRect(row, i == selectedEntry ? themePalette[THEME_ACCENT_ALPHA30] : fill);
    drawBrowserLine(x, y, list.rect.x2, y);
    const RgbaColor& text = themePalette[THEME_LIST_TEXT];
    const RgbaColor faint = withAlphaScaled(text, 0.7f);
    drawBrowserText(textX, y + m, t, cutTextToWidth(entry.name, ROW_TEXT_WIDTH, t), text);
    // An empty age hides the location line as well.
    const std::string age = recentAgeText(entry.stamp, drawnAt_);
    if (!age.empty()) {
        drawBrowserText(textX, y + m + t, small, age, faint);
        drawBrowserText(textX, y + m + t + small, small,
                        cutTextToWidth(recentLocationText(entry), ROW_TEXT_WIDTH, small), faint);
    }
    // Without segments there is no outline to draw, and the figures line is left out too.
    if (entry.summary.segmentCount == 0)
        return;
    drawBrowserText(textX, y + 3 * m + 3 * small, small,
                    cutTextToWidth(thumbnailSummaryText(entry.summary), ROW_TEXT_WIDTH, small), faint);
    bindAtlas();
    drawThumbnailOutline(entry.summary, x + rh / 2, y + rh / 2, 0.4f * rh, text);
}

void UIRecentsBrowserDialog::drawHeader()
{
    UIBrowserDialog::drawHeader();
    const UIRect& p = parentButton->rect;
    const RgbaColor& label = themePalette[THEME_LABEL];
    drawLine2D(p.x2, p.y1, p.x2, p.y2, label.r, label.g, label.b, label.a);
}
