#pragma once
// The full-screen design file browser: the folders and design files (.gem, .asc, .lpz) of one
// folder, each design with the outline of its crown and its figures, filled in by a thumbnail
// thread. A band above the list holds the drive list, "[parent]", "[home]" and the folder; below
// it the tabs "Recents" and "Datavue", then "Open" and "Cancel". A press held 0.75 s opens the
// file operations dialog for the pressed row (or, off the rows, for the folder itself).
//
// The owner (the main screen) builds it once and, on EVENT_CLOSED, reads openChosen (then opens
// getSelectedPath) or handOver (then shows the recents or the DataVue browser instead).
//
// Paths are the file system's bytes, separated by '/', held whole; the current folder always
// ends in '/'. Threads: the UI thread lists, draws and handles input; the thumbnail thread reads
// its own copy of the folder and the names and copies each finished row in under `lock`. Rows are
// rebuilt only after the thread has stopped.
#include <memory>
#include <string>
#include <vector>

#include "browse/DesignThumbnail.h"
#include "browse/ThumbnailLoader.h"
#include "browse/UIBrowserDialog.h"
#include "platform/FileDialog.h"

class UIClickRect;
class UIEditCtrl;
class FileDialogWindow;
class UIFileOperationsDialog;
class UIImageSelector;
class UIMessageDialog;
class UIPropertyList;

// One row: a folder or a design file with its thumbnail once read.
struct FileListEntry : DesignThumbnail {
    bool isFolder = false;
    bool passesFilter = true;
    std::string name; // no folder part, whole
};

// One inclusive range of the filter.
template <typename T> struct GemBrowserRange {
    bool enabled = false;
    T minimum {};
    T maximum {};
    bool holds(T value) const { return !enabled || (value >= minimum && value <= maximum); }
};

// The figures the filter tests; the thumbnail thread takes a copy when it starts.
struct GemBrowserRanges {
    GemBrowserRange<float> lOverW;
    GemBrowserRange<int> gear;
    GemBrowserRange<float> refractiveIndex;
    GemBrowserRange<int> facetCount;
    // Every enabled range holds the design's figure.
    bool passes(const DesignThumbnail& figures) const;
};

// Restricts the rows to designs whose figures lie in the enabled ranges while active. Its panel
// (five fields and a button, the button disabled) is built but not placed in any dialog.
class GemBrowserFilter : public UIControlCollection {
public:
    GemBrowserFilter();
    ~GemBrowserFilter() override;
    GemBrowserFilter(const GemBrowserFilter&) = delete;
    GemBrowserFilter& operator=(const GemBrowserFilter&) = delete;
    void draw() override { }

    bool active = false;
    GemBrowserRanges ranges;
    UIEditCtrl* fields[5] = {};
    UIImageSelector* applyButton = nullptr;
};

// The parent of a folder ending in '/': the last name and the separators before it go, one '/'
// is added ("/home/u/d/" gives "/home/u/"); a folder with no separator before its last name
// ("/") stays.
std::string parentFolderOf(const std::string& folder);

// The folder as the band shows it, in the font's codes: the documents root dropped when the
// folder begins with it, doubled separators made one.
std::string folderBandText(const std::string& folder);
// A mount point as the drive selector shows it: whole, or cut at the front with "..." to the room
// between the box's left end and its arrow and to the list's 31 characters, so that the end of
// the path, its own name, stays.
std::string driveEntryText(const std::string& drive);

// Folders first, each group in natural order (x9 before x10).
int compareFileEntries(const FileListEntry& a, const FileListEntry& b);

// Whether a listed file may be a design: its name, in lower case, contains one of the
// '|'-separated parts of the extensions.
bool matchesExtensions(const std::string& name, const std::string& extensions);

// Reads a listed design file into the design by its last four characters (.gem, .asc, .lpz,
// any case), the bytes read once (never through a link, never from a FIFO, at most 8 MiB).
bool readListedDesign(const std::string& path, Design& design);

class UIGemBrowserDialog : public UIBrowserDialog {
public:
    enum class HandOver { NONE, RECENTS, DATAVUE };

    explicit UIGemBrowserDialog(UIControl* listener);
    ~UIGemBrowserDialog() override;

    bool onEvent(UIControl* sender, UIEventCode code, int64_t value = 0) override;
    // A letter or digit scrolls to the first file whose name begins with that letter or a later
    // one (digits find the first letter); consumed either way. Other keys are not.
    bool onKey(KeyCode key) override;
    // The browser's frame, then the long-press check.
    void draw() override;
    // HOME_FOLDER, the drives, the folder listed again, the clipboard emptied; then the root.
    void show() override;
    // Asks the thumbnail thread to stop (without waiting), then gives the root back.
    void close() override;
    // The drive list's entries: the mount points' folders, each shown by driveEntryText.
    void setDrives(const std::vector<std::string>& folders);

    // The layout of the current canvas (every draw and show lays out again).
    void layout() override;
    // Stops the thread, lists the current folder, starts the thread.
    void listFolder();
    void clearList();
    // The row (an index of `rows`) drawn under the point, -1 none.
    int rowAt(float x, float y);
    void scrollToThumb(float y);
    // The current folder followed by the selected row's name; "" without a selection.
    std::string getSelectedPath() const;
    // Enters another folder: the thread stopped, selection and scroll reset, the folder listed.
    void changeFolder(const std::string& folder);
    // Rebuilds the indices of the drawn rows (those passing the filter). Takes the lock.
    void refreshDrawnRows();
    // The long-press check of each frame (draw calls it).
    void checkLongPress();

    std::string homeFolder;
    std::string currentFolder; // ends in '/'; kept between shows
    std::string extensions = ".gem|.asc|.lpz";
    bool hasParent = false;
    int selectedRow = -1; // an index of `rows`
    bool longPressFired = false;
    bool showExtensions = false;
    HandOver handOver = HandOver::NONE;
    std::vector<FileListEntry> rows; // under `lock`
    std::vector<int> drawnRows;      // indices of `rows` in drawn order; UI thread
    std::vector<std::string> drives; // whole folders of the drive list's entries
    bool moved = false;              // the pointer went more than half a row from the press
    ThumbnailLoader thumbnails;      // its stopRequested and threadRunning flags

    // Owned; children after the close button in this order: driveList, parentButton, homeButton,
    // recentsTab, datavueTab, openButton, cancelButton.
    UIPropertyList* driveList = nullptr;
    UIClickRect* homeButton = nullptr;
    UIImageSelector* recentsTab = nullptr;
    UIImageSelector* datavueTab = nullptr;
    // Owned, not children.
    UIFileOperationsDialog* fileOperations = nullptr;
    UIMessageDialog* messageDialog = nullptr;
    GemBrowserFilter filter;

    // The DataVue folder picker ("Locate the DataVue files folder..."): the system's, polled by
    // its window each frame, or the window's typed path when zenity is missing. Owned.
    FileDialog folderPicker;
    FileDialogWindow* folderWindow = nullptr;

private:
    // The list holds the drawn rows (those passing the filter), refreshed at each look.
    int listRowCount() override;
    int listSelection() const override { return drawnIndexOf(selectedRow); }
    void setListSelection(int drawn) override { selectedRow = rowOfDrawn(drawn); }
    // "Open" only while a file is selected; a double press opens only a file.
    bool selectionOpens() const override;
    bool doublePressOpens() const override;
    bool rowsLoading() const override { return thumbnails.running(); }
    // A press starts the long-press timing; a move beyond half a row ends it.
    void onListPress(BrowserList::Press press) override;
    void onListMove(float x, float y) override;
    // After a long press the selection stays as it was before the press.
    bool endListPress() override;
    // A tapped file is chosen, a tapped folder entered.
    bool onSelectionTapped() override { return pressedRowTapped(selectedRow); }
    void drawRow(int drawn, const UIRect& place) override;
    // The drive list, "[parent]" (while there is one), "[home]" and the folder.
    void drawHeader() override;
    void addTestRects() override;

    void gemBrowserThumbnailThread(std::string folder, std::vector<FileListEntry> work, bool filterActive,
                                   GemBrowserRanges ranges);
    void chooseDatavue();
    void datavueFolderChosen(const std::string& folder);
    void showMessage(const std::string& heading, const std::string& text);
    // Whether the tap entered a folder.
    bool pressedRowTapped(int row);
    // Selection and scroll back to the top.
    void resetListPosition();
    int drawnIndexOf(int row) const;
    int rowOfDrawn(int drawn) const;

    int listedDrive_ = 0; // the drive selected for the folder listed
    bool pressActive_ = false;
    int pressedRow_ = -1;
    double pressTime_ = 0;
    std::string messageTitle_, messageText_, messageSecond_;
};
