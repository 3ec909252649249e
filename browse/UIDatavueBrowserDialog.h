#pragma once
// The full-screen DataVue browser: the 46 shape categories, then the designs of one, each with the
// outline of its crown and its figures, filled in by a thumbnail thread. The owner (the main
// screen) builds it once and, on EVENT_CLOSED, reads openChosen, selectedRow and currentCategory:
// with the result set and a row selected it loads loadDesign(design, currentCategory, selectedRow)
// (a category's rows are its index entries in order); with parentChosen it opens the design file
// chooser instead.
//
// Threads: the UI thread shows, draws and rebuilds; the thumbnail thread reads the index it was
// started with and copies each finished row in under `lock`. Rows are rebuilt and the index is
// replaced only after the thread has stopped. The index is read on the UI thread only; another
// thread's hasDesign and loadDesign answer from what is loaded.
#include <memory>
#include <string>
#include <vector>

#include "browse/DatavueIndex.h"
#include "browse/DesignThumbnail.h"
#include "browse/ThumbnailLoader.h"
#include "browse/UIBrowserDialog.h"

// One row of the list: a category ("%02d - %s" of its number and shape) or a design (its code as
// name, its index name as title) with its thumbnail once loaded.
struct DatavueListEntry : DesignThumbnail {
    bool isCategory = false;
    std::string name; // at most 31 characters
    int category = 0;
    int index = 0; // in the category's list of the index
};

class UIDatavueBrowserDialog : public UIBrowserDialog {
public:
    explicit UIDatavueBrowserDialog(UIControl* listener);
    ~UIDatavueBrowserDialog() override;

    bool onEvent(UIControl* sender, UIEventCode code, int64_t value = 0) override;
    // Takes the folder from DATAVUE_FOLDER (re-reading the index when it is another one), lists
    // the current category, then becomes the input root.
    void show() override;
    // Asks the thumbnail thread to stop (without waiting), then gives the root back.
    void close() override;

    // Whether the database holds the design. On the UI thread it first reads the index when none
    // is loaded from DATAVUE_FOLDER; elsewhere it answers from what is loaded.
    bool hasDesign(unsigned category, unsigned index);
    // Loads the design for editing: its title becomes the entry's name, its name the code.
    bool loadDesign(Design& design, unsigned category, unsigned index);

    void layout() override;
    // Stops the thread, empties the list, then lists the categories or the current category.
    void rebuildList();
    void clearList();
    void listDatavueCategory(int category);
    int rowAt(float x, float y) const;
    void scrollToThumb(float y);

    // The index in use and its folder.
    const DatavueCategories& categories() const { return database.index()->categories; }
    const std::string& datavueFolder() const { return database.index()->datavueFolder; }

    int currentCategory = 0; // 0: the categories are listed; else 1..46
    int selectedRow = -1;
    // "[parent]" at the category level: the owner opens the design file chooser.
    bool parentChosen = false;
    std::vector<DatavueListEntry> rows; // under `lock`
    ThumbnailLoader thumbnails;         // its stopRequested and threadRunning flags
    DatavueDatabase database;

private:
    int listRowCount() override { return int(rows.size()); }
    int listSelection() const override { return selectedRow; }
    void setListSelection(int row) override { selectedRow = row; }
    // "Open" only while a design row is selected.
    bool selectionOpens() const override;
    bool rowsLoading() const override { return thumbnails.running(); }
    // A tapped category is listed; a tapped design is chosen.
    bool onSelectionTapped() override;
    void drawRow(int i, const UIRect& place) override;
    std::string headerText() const override;

    // Reads the index again when the one in use is not from DATAVUE_FOLDER. UI thread.
    void refreshIndex();
    void openCategoryRow(int row);
    void datavueThumbnailThread(std::shared_ptr<const DatavueIndex> index, std::vector<DatavueListEntry> work);
};
