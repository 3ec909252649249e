#pragma once
// The full-screen recents browser: the recents list (browse/RecentsList.h) newest first, one entry
// a line with the crown outline and figures (filled in by a summary thread), how long ago it was
// last opened and where it lies. The owner (the main screen) builds it once, after the DataVue
// browser, and on EVENT_CLOSED reads openChosen and selectedEntry: it loads the entry, then
// re-stamps it with restampAndSave. "[parent]" closes with parentChosen set: the owner opens the
// design file chooser.
//
// Threads: the UI thread shows, draws, adds and re-stamps; the summary thread reads its own copy
// of the entries' kinds, paths and DataVue numbers and copies each finished summary in under
// `lock`. The list is changed only after the thread has stopped (stop flag, then 10 ms waits).
#include <string>
#include <vector>

#include "browse/RecentsList.h"
#include "browse/ThumbnailLoader.h"
#include "browse/UIBrowserDialog.h"

class UIDatavueBrowserDialog;

class UIRecentsBrowserDialog : public UIBrowserDialog {
public:
    // Loads the store from "recents" of the documents folder and the list from it; DataVue
    // entries are checked and loaded through `datavue` (may be null: none exist then).
    UIRecentsBrowserDialog(UIControl* listener, UIDatavueBrowserDialog* datavue);
    ~UIRecentsBrowserDialog() override;

    bool onEvent(UIControl* sender, UIEventCode code, int64_t value = 0) override;
    // Stops the summary thread, reloads the list from the file, starts the thread, opens.
    void show() override;
    // Asks the summary thread to stop (without waiting), then gives the root back.
    void close() override;

    // The list from the file (entries whose design is gone drop out). Stops the thread first.
    void loadRecents();
    void addRecentFile(const std::string& path);
    void addRecentDatavueDesign(const std::string& name, int category, int index);
    void saveRecents();
    // After the owner opened the selected entry: stamped now, sorted and saved.
    void restampAndSave(int entry);
    // Stops a running summary thread and waits for it.
    void stopSummaries() { summaries.stop(); }

    void layout() override;
    int rowAt(float x, float y) const { return list.rowAt(x, y, int(entries.size())); }

    RecentsList recents;
    std::vector<RecentEntry>& entries = recents.entries; // under `lock` while the thread runs
    ConfigFile& recentsStore = recents.store;
    int selectedEntry = -1;
    bool parentChosen = false;
    ThumbnailLoader summaries;

private:
    int listRowCount() override { return int(entries.size()); }
    int listSelection() const override { return selectedEntry; }
    void setListSelection(int row) override { selectedEntry = row; }
    bool selectionOpens() const override;
    bool rowsLoading() const override { return summaries.running(); }
    // A tapped entry is chosen.
    bool onSelectionTapped() override
    {
        openChosen = true;
        return false;
    }
    // The ages are counted from one moment for the whole list.
    void drawRows() override;
    void drawRow(int i, const UIRect& place) override;
    // The band, a line after "[parent]", then "Recents".
    void drawHeader() override;
    std::string headerText() const override { return "Recents"; }

    RecentsChecks checks() const;
    void recentsSummaryThread(std::vector<RecentEntry> work);

    UIDatavueBrowserDialog* datavue_;
    int32_t drawnAt_ = 0; // recentsTimestamp() of the rows being drawn
};

// The location line: the file's folder with backslashes, or "Location: Datavue\<shape>".
std::string recentLocationText(const RecentEntry& entry);

// The summary of a loaded design for a recents line: makeThumbnail without the title.
void makeRecentThumbnail(const Design& design, RecentEntry& entry);
