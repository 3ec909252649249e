/*
 * Shows one folder's subfolders and design files and lets the user move about, pick a design or go
 * over to another list. The drive list, "[parent]", "[home]" and tapped folders all end in
 * changeFolder, which calls listFolder: stop the thumbnail thread, empty the rows, read and sort
 * the folder, start the thread on its own copy. The thread writes results back by row index under
 * `lock`, so rows must not be reordered or replaced while it runs. drawnRows maps drawn positions
 * to the rows that pass the filter, and input and drawing go through that map.
 */
#include "browse/UIGemBrowserDialog.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "browse/BrowserDrawing.h"
#include "browse/DatavueIndex.h"
#include "browse/UIFileOperationsDialog.h"
#include "core/files/GemcadFiles.h"
#include "core/files/LpzFile.h"
#include "core/model/Design.h"
#include "core/model/StringUtil.h"
#include "core/settings/ConfigFile.h"
#include "platform/DocumentsRoot.h"
#include "platform/FolderListing.h"
#include "ui/AtlasLayout.h"
#include "ui/BitmapFont.h"
#include "ui/ClipStack.h"
#include "ui/FileDialogWindow.h"
#include "ui/FrameRequests.h"
#include "ui/TestRects.h"
#include "ui/TextClipboard.h"
#include "ui/ThemePalette.h"
#include "ui/TintedQuad.h"
#include "ui/UIClickRect.h"
#include "ui/UIEditCtrl.h"
#include "ui/UIFocusManager.h"
#include "ui/UIImageSelector.h"
#include "ui/UIInputManager.h"
#include "ui/UIMessageDialog.h"
#include "ui/UIMetrics.h"
#include "ui/UIPropertyList.h"
#include "ui/WidgetClock.h"
#include "ui/WidgetDrawing.h"

namespace {

constexpr double LONG_PRESS_SECONDS = 0.75;
// A path the file system takes (PATH_MAX); longer folders are not entered.
constexpr std::size_t FOLDER_LIMIT = 4095;
// The drive selector's row, in row units: wide enough for a mount point such as
// "/media/cutter/STICK/" rather than for a letter and a colon. "[parent]" and "[home]" follow it.
constexpr float DRIVE_ROW_UNITS = 11;

// The drive row's width (its box is 0.2 row units in from each end).
float driveRowWidth() { return DRIVE_ROW_UNITS * uiRowUnit - 2 * uiMargin; }

// Works byte by byte; the cast keeps bytes from 0x80 up from reaching std::tolower as negative
// values, for which it is undefined.
std::string lowerCase(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// An empty start counts as no match, so an empty documents root leaves folderBandText's folder as
// it is.
bool beginsWith(const std::string& text, const std::string& start)
{
    return !start.empty() && text.size() >= start.size() && text.compare(0, start.size(), start) == 0;
}

// A name as the font draws it (UTF-8 to its 8-bit codes), without its extension on request.
std::string shownName(const std::string& name, bool withExtension)
{
    std::string shown = name;
    if (!withExtension) {
        const std::size_t dot = shown.rfind('.');
        // A dot in first place is no extension: ".gem" stays whole, while "oval.v2.gem" becomes
        // "oval.v2" because only the last dot counts.
        if (dot != std::string::npos && dot > 0)
            shown.erase(dot);
    }
    return utf8ToFontText(shown.c_str());
}

} // namespace

std::string folderBandText(const std::string& folder)
{
    std::string text = folder;
    const std::string root = documentsRoot;
    if (beginsWith(text, root))
        text.erase(0, root.size());
    // A '/' is dropped when the text built so far already ends in one, so "a//b/" becomes "a/b/"
    // and a run of any length shrinks to one.
    std::string out;
    for (char c : text)
        if (!(c == '/' && !out.empty() && out.back() == '/'))
            out += c;
    return utf8ToFontText(out.c_str());
}

std::string driveEntryText(const std::string& drive)
{
    // The box's text starts 0.4 row units in and ends at its arrow, a square of one row unit.
    const float room = driveRowWidth() - 1.6f * uiRowUnit;
    // First cut, by drawn width: the 1.6 units taken off are 0.4 before the text, 1 for the arrow
    // and 0.2 between the box and the row's right end.
    const std::string shown = cutTextAtFront(utf8ToFontText(drive.c_str()), room, uiSmallTextSize);
    // The list keeps the first PROPERTY_LIST_TEXT_LIMIT characters of an entry: a longer text
    // loses its front here instead, so that its end stays.
    const std::size_t limit = PROPERTY_LIST_TEXT_LIMIT;
    if (shown.size() <= limit)
        return shown;
    // Second cut, by count: with a limit of 31, a text of 40 characters keeps its last 28 behind
    // the three dots, 31 in all.
    return "..." + shown.substr(shown.size() - (limit - 3));
}

namespace {

// Tests by opening the file for reading and closing it again, so a file that exists but may not be
// read also counts as missing.
bool canRead(const std::string& path)
{
    if (path.empty())
        return false;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    std::fclose(file);
    return true;
}

} // namespace

// --- Plain helpers ---------------------------------------------------------------------------

bool GemBrowserRanges::passes(const DesignThumbnail& figures) const
{
    // A range that is not enabled holds any value, so with none enabled every design passes; both
    // ends of an enabled range belong to it.
    return lOverW.holds(figures.lOverW) && gear.holds(figures.gear) && refractiveIndex.holds(figures.refractiveIndex) &&
           facetCount.holds(figures.facetCount);
}

// The fields and the button are held by raw pointers that the destructor deletes, which is why the
// class cannot be copied.
GemBrowserFilter::GemBrowserFilter()
{
    for (UIEditCtrl*& field : fields)
        field = new UIEditCtrl(this);
    applyButton = new UIImageSelector(this, 0, 0, 1, 1);
    applyButton->setEnabled(false);
}

GemBrowserFilter::~GemBrowserFilter()
{
    for (UIEditCtrl* field : fields)
        delete field;
    delete applyButton;
}

// Works on the text alone and never asks the file system. "/home/" loses its separator, then its
// name, leaving an empty text that becomes "/"; "/" itself is stripped to nothing, has no
// separator left to find and comes back unchanged.
std::string parentFolderOf(const std::string& folder)
{
    std::string up = folder;
    while (!up.empty() && up.back() == '/')
        up.pop_back();
    const std::size_t slash = up.rfind('/');
    if (slash == std::string::npos)
        return folder;
    up.erase(slash);
    while (!up.empty() && up.back() == '/')
        up.pop_back();
    return up + '/';
}

int compareFileEntries(const FileListEntry& a, const FileListEntry& b)
{
    // The folder flag outweighs the names: a folder against a file gives -1000 plus the name
    // order, and two of a kind give the name order alone. This needs naturalCompare to stay within
    // 1000 either way.
    return (int(!a.isFolder) - int(!b.isFolder)) * 1000 + naturalCompare(a.name.c_str(), b.name.c_str());
}

// The part may stand anywhere in the name, so "oval.gem.bak" matches ".gem" and is listed,
// although readListedDesign then turns it down by its ending. Only the name is put in lower case,
// so the extensions must be written that way already.
bool matchesExtensions(const std::string& name, const std::string& extensions)
{
    const std::string lower = lowerCase(name);
    std::size_t start = 0;
    // The last part ends at the text's end, which sets start one past the size and ends the loop.
    // An empty extensions text gives one empty part, which is skipped, so nothing matches.
    while (start <= extensions.size()) {
        std::size_t end = extensions.find('|', start);
        if (end == std::string::npos)
            end = extensions.size();
        const std::string part = extensions.substr(start, end - start);
        if (!part.empty() && lower.find(part) != std::string::npos)
            return true;
        start = end + 1;
    }
    return false;
}

bool readListedDesign(const std::string& path, Design& design)
{
    // Without this check the size minus 4 below would wrap round for a shorter path, and substr
    // would throw.
    if (path.size() < 4)
        return false;
    const std::string ending = lowerCase(path.substr(path.size() - 4));
    if (ending != ".gem" && ending != ".asc" && ending != ".lpz")
        return false;
    // The file is read whole into memory first and the three readers work on that buffer, so the
    // limits of readListedFile hold for each format.
    std::string bytes;
    if (!readListedFile(path, bytes))
        return false;
    if (ending == ".gem")
        return readGemBuffer(design, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), false);
    if (ending == ".asc")
        return readAscBuffer(design, bytes.data(), bytes.size(), false);
    return readLpzBuffer(design, bytes.data(), bytes.size(), false);
}

// --- Life, show and close --------------------------------------------------------------------

UIGemBrowserDialog::UIGemBrowserDialog(UIControl* listener) : UIBrowserDialog(listener)
{
    driveList = new UIPropertyList(this, "");
    homeButton = new UIClickRect(this);
    recentsTab = makeBrowserButton(this, "Recents");
    datavueTab = makeBrowserButton(this, "Datavue");
    // parentButton, openButton and cancelButton are inherited and only placed in the child order
    // here; the destructor leaves them alone.
    for (UIControl* child : std::initializer_list<UIControl*> {driveList, parentButton, homeButton, recentsTab,
                                                               datavueTab, openButton, cancelButton})
        addChild(child);
    // These three report to this dialog, so their closing arrives in onEvent, which tells them
    // apart by sender.
    fileOperations = new UIFileOperationsDialog(this);
    messageDialog = new UIMessageDialog(this, MESSAGE_DIALOG_OK);
    folderWindow = new FileDialogWindow(this, folderPicker);
    layout();
}

UIGemBrowserDialog::~UIGemBrowserDialog()
{
    // The thread uses this object's rows and lock, so it has to end before anything is taken
    // apart. The picker is cancelled before the window that was given it is deleted.
    thumbnails.stop();
    folderPicker.cancel();
    delete folderWindow;
    delete driveList;
    delete homeButton;
    delete recentsTab;
    delete datavueTab;
    delete fileOperations;
    delete messageDialog;
}

void UIGemBrowserDialog::show()
{
    const std::string defaultHome = documentsPath("Designs/");
    homeFolder = appConfig ? appConfig->getString("HOME_FOLDER", defaultHome.c_str()) : defaultHome;
    if (homeFolder.empty() || homeFolder.back() != '/')
        homeFolder += '/';
    if (currentFolder.empty())
        currentFolder = homeFolder;
    setDrives(driveFolders());
    // The owner reads both after a close, so the answers of the previous showing are cleared
    // before this one can end.
    openChosen = false;
    handOver = HandOver::NONE;
    listFolder();
    fileOperations->clipboardPath.clear();
    layout();
    UIBrowserDialog::show();
    // The letter keys are the browser's while it is shown.
    if (focusManager)
        focusManager->setFocus(this);
}

void UIGemBrowserDialog::setDrives(const std::vector<std::string>& folders)
{
    // drives and the list's entries are filled in step, one entry for each drive: onEvent uses the
    // selected entry's index to find the whole folder, as the shown text may be cut.
    drives = folders;
    driveList->entries.clear();
    for (const std::string& drive : drives)
        driveList->addEntry(driveEntryText(drive).c_str());
}

void UIGemBrowserDialog::close()
{
    // The thread may still finish the design in hand and write its row. That does no harm, since
    // the rows stay until listFolder stops the thread and waits for it.
    thumbnails.requestStop();
    pressActive_ = false;
    UIBrowserDialog::close();
}

// --- The list and the thumbnail thread -------------------------------------------------------

void UIGemBrowserDialog::clearList()
{
    listReplaced();
    MutexGuard guard(lock);
    // Every index into the old rows goes with them: drawnRows, selectedRow and pressedRow_ would
    // otherwise point at entries of the next folder. The Open button is updated last, when the
    // selection is already gone.
    rows.clear();
    drawnRows.clear();
    list.endDrags();
    selectedRow = -1;
    pressedRow_ = -1;
    updateOpenButton();
}

void UIGemBrowserDialog::listFolder()
{
    // Must come before clearList: a thread still running would write its figures by index into the
    // rows of another listing.
    thumbnails.stop();
    clearList();
    const FolderListing listing = listFolderEntries(currentFolder);
    hasParent = listing.hasParent;
    // A folder that belongs to none of the drives gives a negative index, which is shown as entry
    // 0. listedDrive_ keeps the same number so that onEvent can tell a real change from a mere
    // closing of the drop-down.
    driveList->selectedIndex = listedDrive_ = std::max(0, driveOfFolder(drives, currentFolder));
    std::vector<FileListEntry> found;
    for (const FolderEntry& entry : listing.entries) {
        if (entry.hidden || entry.kind == FolderEntryKind::OTHER)
            continue;
        const bool isFolder = entry.kind == FolderEntryKind::FOLDER;
        if (!isFolder && !matchesExtensions(entry.name, extensions))
            continue;
        FileListEntry row;
        row.isFolder = isFolder;
        row.name = entry.name;
        found.push_back(std::move(row));
    }
    std::sort(found.begin(), found.end(),
              [](const FileListEntry& a, const FileListEntry& b) { return compareFileEntries(a, b) < 0; });
    {
        MutexGuard guard(lock);
        // Copied, not moved, because the thread gets the same sorted list as its work: entry i
        // there and rows[i] here are the same file.
        rows = found;
    }
    refreshDrawnRows();
    // Folder, names and filter settings are captured by value, so the UI thread can change its own
    // while the thread runs; a changed filter takes effect at the next listing.
    thumbnails.start([this, folder = currentFolder, work = std::move(found), active = filter.active,
                      ranges = filter.ranges] { gemBrowserThumbnailThread(folder, work, active, ranges); });
}

// Thumbnail thread: reads each listed design into a design of its own and copies the figures
// and the filter's verdict into the row under the lock, until the rows end or it is asked to
// stop. `work` is its own copy of the rows' names; the rows keep their order while it runs.
void UIGemBrowserDialog::gemBrowserThumbnailThread(std::string folder, std::vector<FileListEntry> work,
                                                   bool filterActive, GemBrowserRanges ranges)
{
    auto design = std::make_unique<Design>();
    // The stop request is looked at between designs only, so stopping can take as long as one file
    // needs to be read.
    for (std::size_t i = 0; i < work.size() && !thumbnails.stopRequested; ++i) {
        // A skipped row keeps its defaults, passesFilter among them: folders and files that cannot
        // be read stay in the list even while the filter is active.
        if (work[i].isFolder || !readListedDesign(folder + work[i].name, *design))
            continue;
        DesignThumbnail figures;
        makeThumbnail(*design, figures);
        const bool passes = !filterActive || ranges.passes(figures);
        // The lock is taken only now, after the slow reading, so the UI thread waits no longer
        // than the copying of one row.
        MutexGuard guard(lock);
        if (i < rows.size()) {
            // The cast to the base assigns the thumbnail part alone and leaves the row's name and
            // folder flag as they were listed.
            static_cast<DesignThumbnail&>(rows[i]) = std::move(figures);
            rows[i].passesFilter = passes;
        }
    }
}

void UIGemBrowserDialog::refreshDrawnRows()
{
    MutexGuard guard(lock);
    // Rows are taken in ascending order, so the drawn order is the sorted order. With rows 0 to 3
    // and row 1 filtered out this gives 0, 2, 3: drawn position 1 is then row 2, and
    // drawnIndexOf(1) is -1.
    drawnRows.clear();
    for (int i = 0; i < int(rows.size()); ++i)
        if (rows[std::size_t(i)].passesFilter)
            drawnRows.push_back(i);
}

int UIGemBrowserDialog::drawnIndexOf(int row) const
{
    const auto at = std::find(drawnRows.begin(), drawnRows.end(), row);
    return row < 0 || at == drawnRows.end() ? -1 : int(at - drawnRows.begin());
}

int UIGemBrowserDialog::rowOfDrawn(int drawn) const
{
    return drawn >= 0 && drawn < int(drawnRows.size()) ? drawnRows[std::size_t(drawn)] : -1;
}

int UIGemBrowserDialog::rowAt(float x, float y)
{
    // The thread may have filtered out rows since the last look, so the map is rebuilt before the
    // point is turned into a row.
    refreshDrawnRows();
    return rowOfDrawn(list.rowAt(x, y, int(drawnRows.size())));
}

void UIGemBrowserDialog::scrollToThumb(float y) { list.scrollToThumb(y, int(drawnRows.size())); }

std::string UIGemBrowserDialog::getSelectedPath() const
{
    if (selectedRow < 0 || std::size_t(selectedRow) >= rows.size())
        return "";
    // Joined without a separator because currentFolder ends in one. A selected folder gives its
    // path too, without a '/' at the end.
    return currentFolder + rows[std::size_t(selectedRow)].name;
}

void UIGemBrowserDialog::resetListPosition()
{
    selectedRow = -1;
    list.scrollPosition = list.dragOffset = list.shownPosition = 0;
}

void UIGemBrowserDialog::changeFolder(const std::string& folder)
{
    thumbnails.stop();
    // Keeps the rule that currentFolder ends in '/', on which the joined paths rely; an empty
    // folder becomes "/".
    currentFolder = folder.empty() || folder.back() != '/' ? folder + '/' : folder;
    // Done here and not in listFolder, so that listing the same folder again, as after a file
    // operation, keeps the scroll position.
    resetListPosition();
    listFolder();
}

// --- Input -----------------------------------------------------------------------------------

bool UIGemBrowserDialog::onEvent(UIControl* sender, UIEventCode code, int64_t value)
{
    if (sender == fileOperations && code == EVENT_CLOSED) {
        listFolder(); // the scroll stays
        // The operation may have changed the folder, so it is listed before any message is shown;
        // an empty heading means there is nothing to tell.
        const FileOperationMessage message = fileOperationMessage(fileOperations->resultCode);
        if (!message.first.empty())
            showMessage(message.first, message.second);
        return true;
    }
    if (sender == messageDialog)
        return true;
    if (sender == folderWindow) {
        // Dismissed: nothing happens.
        if (code == EVENT_CLOSED && folderWindow->answered)
            datavueFolderChosen(folderWindow->answer);
        return true;
    }
    if (code != EVENT_CHANGED)
        return UIBrowserDialog::onEvent(sender, code, value);
    if (sender == driveList) {
        // The drop-down reports its close also when it was dismissed: only another drive moves.
        const int drive = driveList->selectedIndex;
        if (drive != listedDrive_ && drive >= 0 && std::size_t(drive) < drives.size())
            changeFolder(drives[std::size_t(drive)]);
        return true;
    }
    if (sender == parentButton) {
        if (hasParent)
            changeFolder(parentFolderOf(currentFolder));
        return true;
    }
    if (sender == homeButton) {
        changeFolder(homeFolder);
        return true;
    }
    if (sender == recentsTab || sender == datavueTab) {
        // A tab is no choice of the tapped file.
        openChosen = false;
        selectedRow = -1;
        updateOpenButton();
        if (sender == recentsTab) {
            // Set before close, since the owner looks at handOver when the closing is reported.
            handOver = HandOver::RECENTS;
            close();
        } else {
            chooseDatavue();
        }
        return true;
    }
    return UIBrowserDialog::onEvent(sender, code, value);
}

void UIGemBrowserDialog::chooseDatavue()
{
    const char* folder = appConfig ? appConfig->getString("DATAVUE_FOLDER", "") : "";
    // The stored folder is used only if its index can be opened at this moment; otherwise the user
    // is asked again, starting from that folder.
    if (folder[0] && canRead(findDatavueFile(folder, "DLIST.DBF"))) {
        handOver = HandOver::DATAVUE;
        close();
        return;
    }
    // The system's folder picker, or without zenity a typed path that starts at the folder
    // stored last (a database on a drive not mounted then) or the documents root.
    FileDialogRequest request;
    request.chooseFolder = true;
    request.title = "Locate the DataVue files folder...";
    request.folder = folder[0] ? std::string(folder) : std::string(documentsRoot);
    if (!request.folder.empty() && request.folder.back() != '/')
        request.folder += '/';
    folderWindow->begin(request);
}

void UIGemBrowserDialog::datavueFolderChosen(const std::string& chosen)
{
    std::string folder = chosen;
    // Trailing separators go, so "/mnt/dv/" is stored as "/mnt/dv"; the size test keeps "/" from
    // becoming empty.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (!folder.empty() && appConfig) {
        // Stored before the test and removed again below when the index cannot be opened, so that
        // a folder without it is not kept for the next time.
        appConfig->setString("DATAVUE_FOLDER", folder.c_str());
        if (canRead(findDatavueFile(folder, "DLIST.DBF"))) {
            handOver = HandOver::DATAVUE;
            close();
            return;
        }
        appConfig->remove("DATAVUE_FOLDER");
    }
    showMessage("Error", "Failed to locate the Datavue index (\"DLIST.DBF\")");
}

void UIGemBrowserDialog::showMessage(const std::string& heading, const std::string& text)
{
    // The dialog is given pointers into these members rather than into the caller's strings, which
    // may be temporaries gone before the message is drawn.
    messageTitle_ = heading;
    messageText_ = text;
    messageDialog->title = messageTitle_.c_str();
    messageDialog->message = messageText_.c_str();
    messageDialog->secondLine = nullptr;
    messageDialog->show();
}

int UIGemBrowserDialog::listRowCount()
{
    refreshDrawnRows();
    return int(drawnRows.size());
}

bool UIGemBrowserDialog::doublePressOpens() const
{
    return selectedRow >= 0 && !rows[std::size_t(selectedRow)].isFolder;
}

void UIGemBrowserDialog::onListPress(BrowserList::Press press)
{
    longPressFired = false; // each press starts its own timing
    moved = false;
    pressActive_ = press == BrowserList::Press::ROW || press == BrowserList::Press::DOUBLE_PRESS;
    pressTime_ = widgetTime();
    // Takes the selection as it stands at this call; -1 makes checkLongPress offer the operations
    // for the folder itself.
    pressedRow_ = selectedRow;
}

void UIGemBrowserDialog::onListMove(float x, float y)
{
    // Each axis is measured by itself from the point of the press: with rows 60 high, 31 sideways
    // or down counts as a move and 30 does not. Once set, moved stays until the next press, even
    // if the pointer comes back.
    if (pressActive_ &&
        (std::abs(x - list.pressX) > list.rowHeight / 2 || std::abs(y - list.pressY) > list.rowHeight / 2))
        moved = true;
}

bool UIGemBrowserDialog::endListPress()
{
    pressActive_ = false;
    return !longPressFired; // the held press was for the file operations only
}

bool UIGemBrowserDialog::pressedRowTapped(int row)
{
    const FileListEntry& entry = rows[std::size_t(row)];
    if (!entry.isFolder) {
        // Only marks the file as the choice; tapping a tab afterwards takes the mark back.
        openChosen = true;
        return false;
    }
    // Built as a string of its own before changeFolder, which empties rows and so leaves `entry`
    // referring to nothing.
    const std::string inner = currentFolder + entry.name + '/';
    if (inner.size() > FOLDER_LIMIT)
        return false;
    changeFolder(inner);
    return true;
}

bool UIGemBrowserDialog::onKey(KeyCode key)
{
    // Keys from 0x80 up are turned away first because std::isalnum is defined only for values of
    // an unsigned char.
    if (key >= 0x80 || !std::isalnum(int(key)))
        return false;
    const int wanted = std::toupper(int(key));
    refreshDrawnRows();
    for (std::size_t d = 0; d < drawnRows.size(); ++d) {
        const FileListEntry& entry = rows[std::size_t(drawnRows[d])];
        const unsigned char first = entry.name.empty() ? 0 : static_cast<unsigned char>(entry.name[0]);
        // Digits come before the letters in ASCII ('5' is 53, 'A' is 65), so a digit key accepts
        // the first file that starts with any letter. Folders and names starting with anything but
        // an ASCII letter are passed over.
        if (entry.isFolder || first >= 0x80 || !std::isalpha(first) || std::toupper(first) < wanted)
            continue;
        list.scrollPosition = float(int(d) / list.columns) * list.rowHeight;
        list.dragOffset = 0;
        break;
    }
    return true;
}

void UIGemBrowserDialog::checkLongPress()
{
    // Once fired, moved or turned into a drag, the press cannot open the dialog any more;
    // onListPress starts afresh.
    if (!pressActive_ || longPressFired || moved || list.listDrag || list.scrollbarDrag || !open)
        return;
    requestNextFrame(); // a held press is timed by the draws
    if (widgetTime() - pressTime_ <= LONG_PRESS_SECONDS)
        return;
    // Set before the dialog is shown: it keeps the next frame from opening it again and makes
    // endListPress return false on release.
    longPressFired = true;
    if (pressedRow_ >= 0 && std::size_t(pressedRow_) < rows.size())
        fileOperations->setTarget(currentFolder, rows[std::size_t(pressedRow_)].name,
                                  rows[std::size_t(pressedRow_)].isFolder);
    else
        fileOperations->setFolderTarget(currentFolder);
    fileOperations->show();
}

// --- Layout and drawing ----------------------------------------------------------------------

void UIGemBrowserDialog::layout()
{
    const float m = uiMargin, r = uiRowUnit, t = uiTextSize, b = uiButtonHeight, h = virtualHeight;
    // Comes first because the places of the header's controls are worked out from the list's
    // rectangle.
    layoutBrowserList(list);
    const UIRect& listRect = list.rect;
    // The drive list's box as its drawAt places it.
    const float driveX = 3 * m, driveY = listRect.y1 - r - 1.5f * r, driveWidth = driveRowWidth();
    // The box lies from 1.5 to 0.5 row units above the list, the middle of the two-unit band that
    // drawHeader fills. drawHeader passes the same position and width to drawAt, so the two must
    // be changed together.
    driveList->boxRect.set(driveX + 0.2f * r, driveY + r, driveX + driveWidth - 0.2f * r, driveY + 2 * r);
    // The drive row starts at three margins and is 11 units less two margins wide, so it ends at
    // 11 units plus one margin; the buttons begin one margin further on.
    const float buttonsX = DRIVE_ROW_UNITS * r + 2 * m;
    parentButton->rect = UIRect(buttonsX, t + 0.8f * r, buttonsX + 6 * r, t + 2.8f * r);
    parentButton->enabled = hasParent ? 1 : 0;
    homeButton->rect = UIRect(buttonsX + 6 * r, t + 0.8f * r, buttonsX + 12 * r, t + 2.8f * r);
    const float buttonY = h - b / 2 - m;
    recentsTab->setGeometry(2 * b - 2 * m, buttonY, 3 * b, b);
    datavueTab->setGeometry(5 * b, buttonY, 3 * b, b);
    for (UIImageSelector* tab : {recentsTab, datavueTab}) {
        // Colours and text size are set at each layout, not once in the constructor, so the tabs
        // follow a changed theme or scale.
        tab->tint = themePalette[THEME_BUTTON_FACE];
        tab->captionSize = uiMediumTextSize;
        tab->captionColour = themePalette[THEME_BUTTON_CAPTION];
    }
    UIBrowserDialog::layout();
}

bool UIGemBrowserDialog::selectionOpens() const
{
    return selectedRow >= 0 && std::size_t(selectedRow) < rows.size() && !rows[std::size_t(selectedRow)].isFolder;
}

void UIGemBrowserDialog::draw()
{
    UIBrowserDialog::draw();
    // Runs after the frame is drawn, and only while the browser is visible, since it may open
    // another dialog.
    if (visible)
        checkLongPress();
}

void UIGemBrowserDialog::drawRow(int drawn, const UIRect& row)
{
    const FileListEntry& entry = rows[std::size_t(drawnRows[std::size_t(drawn)])];
    const bool selected = selectedRow >= 0 && drawnRows[std::size_t(drawn)] == selectedRow;
    drawBrowserRowBackground(row, drawn, entry.isFolder, selected, list.rect.x2);
    // A folder's name is shown whole whatever showExtensions says, since a dot in it does not
    // begin a file type.
    const std::string name = shownName(entry.name, showExtensions || entry.isFolder);
    if (entry.isFolder)
        drawFolderRowContent(row, list.rowHeight, name);
    else
        drawDesignRowContent(row, list.rowHeight, name, entry, false);
}

void UIGemBrowserDialog::drawHeader()
{
    const float m = uiMargin, r = uiRowUnit, t = uiTextSize;
    const UIRect& l = list.rect;
    fillRect(l.x1, l.y1 - 2 * r, l.x2, l.y1, themePalette[THEME_HEADER]);
    const RgbaColor& label = themePalette[THEME_LABEL];
    const UIRect& p = parentButton->rect;
    const UIRect& h = homeButton->rect;
    // Without a parent only the icon and the caption are left out; the dividing lines and "[home]"
    // keep their places.
    if (hasParent) {
        const float iconX = p.x1 + 0.22f * p.width(), half = 0.3f * list.rowHeight;
        drawBrowserImage(iconX - half, p.cy - half, iconX + half, p.cy + half, ATLAS_PARENT, label);
        drawBrowserText(p.x1 + 0.45f * p.width(), p.cy - 0.45f * t, 0.9f * t, "[parent]", label);
    }
    const float homeX = h.x1 + 0.22f * h.width(), homeHalf = 0.25f * list.rowHeight;
    drawBrowserImage(homeX - homeHalf, h.cy - homeHalf, homeX + homeHalf, h.cy + homeHalf, ATLAS_HOME, label);
    drawBrowserText(h.x1 + 0.45f * h.width(), h.cy - 0.45f * t, 0.9f * t, "[home]", label);
    drawBrowserLine(p.x1, p.y1, p.x1, p.y2);
    drawBrowserLine(p.x2, p.y1, p.x2, p.y2);
    drawBrowserLine(h.x2, h.y1, h.x2, h.y2);
    const float textX = h.x2 + 2 * m;
    // The path is cut at the front to the room left of the list's right edge, so the innermost
    // folder stays readable.
    drawBrowserText(textX, p.cy - 0.45f * t, 0.9f * t,
                    cutTextAtFront(folderBandText(currentFolder), l.x2 - textX, 0.9f * t), label);
    driveList->drawAt(3 * m, l.y1 - r - 1.5f * r, driveRowWidth());
    bindAtlas();
}

void UIGemBrowserDialog::addTestRects()
{
    if (!testRectsEnabled())
        return;
    const auto addRect = [](const UIRect& r, const char* name) { addTestRect(r.x1, r.y1, r.x2, r.y2, name); };
    addRect(driveList->boxRect, "Drives");
    if (hasParent)
        addRect(parentButton->rect, "Parent");
    addRect(homeButton->rect, "Home");
    for (const auto& [button, name] : {std::pair<UIImageSelector*, const char*> {recentsTab, "Recents"},
                                       {datavueTab, "Datavue"},
                                       {openButton, "Open"},
                                       {cancelButton, "Cancel"},
                                       {closeButton, "Close"}})
        addButtonTestRect(*button, name);
    {
        MutexGuard guard(lock);
        for (int d = 0; d < int(drawnRows.size()); ++d) {
            if (!list.rowShown(d))
                continue;
            const UIRect row = list.rowRect(d);
            // Cut to the list's top, bottom and right edge: a row from 380 to 440 in a list ending
            // at 400 is reported as 380 to 400. The number in the name is the drawn position, not
            // the index in rows.
            addTestRect(row.x1, std::max(row.y1, list.rect.y1), std::min(row.x2, list.rect.x2),
                        std::min(row.y2, list.rect.y2), "Row" + std::to_string(d));
        }
    }
    list.addRestTestRect();
    addMessageDialogTestRects(*messageDialog);
}
