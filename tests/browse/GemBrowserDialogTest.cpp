// The design file browser at u = 1 (1024 x 768 client, canvas 800 x 600) over folders made in a
// temporary folder: the listing and its order, "[parent]", the drives, the thumbnail thread's
// safe reads, the letter jump, the held press, the filter, the tabs and the layout.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "browse/UIFileOperationsDialog.h"
#include "browse/UIGemBrowserDialog.h"
#include "core/model/Design.h"
#include "core/settings/ConfigFile.h"
#include "platform/DocumentsRoot.h"
#include "platform/FolderListing.h"
#include "tests/support/DatavueFiles.h"
#include "tests/support/FixedWidgetTime.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestPaths.h"
#include "tests/support/WaitFor.h"
#include "tests/ui/WidgetTestSupport.h"
#include "ui/FileDialogWindow.h"
#include "ui/TestRects.h"
#include "ui/UIClickRect.h"
#include "ui/UIImageSelector.h"
#include "ui/UIInputManager.h"
#include "ui/UIMessageDialog.h"
#include "ui/UIMetrics.h"
#include "ui/UIPropertyList.h"
#include "ui/WidgetClock.h"
#include "ui/WidgetDrawing.h"

using namespace testing_support;
using namespace widget_test;

namespace {

// Returns the raw bytes, with no newline translation. A file that cannot be opened gives an empty
// string and no error.
std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The new name is free to carry any extension, so the same sample can stand for a design, a backup
// or a text file. The temporary stream is closed at the end of the statement, so the file is
// complete before a listing reads it.
void copySample(const std::string& sample, const std::string& to)
{
    std::ofstream(to, std::ios::binary) << readAll(fixturePath(sample));
}

// Runs the browser on a configuration of its own whose home folder is the temporary designs
// folder, so show() lists what a test has put there. Rows are listed at once, but their thumbnails
// and figures come from a thread: a test that reads segmentCount, facetCount or the filter's
// outcome calls waitForThumbnails first. Clicks go by drawn rows, results by indices into rows.
class GemBrowserTest : public WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        if (IsSkipped())
            return;
        appConfig = new ConfigFile();
        appConfig->load(home.file("config"));
        // Must be set before show(), which opens this folder, and is also where the home button
        // leads.
        appConfig->setString("HOME_FOLDER", designs.path().c_str());
        browser = std::make_unique<UIGemBrowserDialog>(&listener);
        browser->title = "Select a gem design (.lpz .gem .asc)";
        browser->showExtensions = true;
    }
    void TearDown() override
    {
        // The browser reads and writes appConfig, so it goes before the configuration is deleted.
        browser.reset();
        delete appConfig;
        appConfig = nullptr;
        WidgetTest::TearDown();
    }

    void waitForThumbnails()
    {
        // Polls until the thread has ended, so the rows are no longer being filled when the test
        // looks at them. A timeout ends this helper only.
        ASSERT_TRUE(
            testing_support::waitFor([&] { return !browser->thumbnails.running(); }, "the thumbnail thread to end"));
        // One more draw on the UI thread after the last result, so that the rows drawn under a
        // filter are checked with all the figures known.
        browser->draw();
    }
    // Goes through all listed rows, including those a filter hides, and puts folders in brackets
    // so that a folder and a file of one name can be told apart.
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const FileListEntry& row : browser->rows)
            out.push_back(row.isFolder ? "[" + row.name + "]" : row.name);
        return out;
    }
    // An index into rows, not a drawn position. It is -1 for a missing name, so a caller that uses
    // it as an index needs the name to be listed.
    int rowNamed(const std::string& name) const
    {
        for (std::size_t i = 0; i < browser->rows.size(); ++i)
            if (browser->rows[i].name == name)
                return int(i);
        return -1;
    }
    // The centre of drawn row d as laid out now.
    UIRect drawn(int d) const { return browser->list.rowRect(d); }
    // Counts drawn rows: with a filter on, drawn row 1 may be row 2 of the listing.
    void tapDrawn(int d) { click(drawn(d).cx, drawn(d).cy); }

    TempDir home, designs;
    std::unique_ptr<UIGemBrowserDialog> browser;
};

void expectRect(const UIRect& r, float x1, float y1, float x2, float y2)
{
    EXPECT_NEAR(r.x1, x1, 1e-3);
    EXPECT_NEAR(r.y1, y1, 1e-3);
    EXPECT_NEAR(r.x2, x2, 1e-3);
    EXPECT_NEAR(r.y2, y2, 1e-3);
}

// All four lower buttons share one size, 102 x 34, so the centre alone tells them apart.
void expectButton(const UIImageSelector* b, float cx, float cy)
{
    EXPECT_NEAR(b->cx, cx, 1e-3);
    EXPECT_NEAR(b->cy, cy, 1e-3);
    EXPECT_NEAR(b->halfWidth, 51, 1e-3);
    EXPECT_NEAR(b->halfHeight, 17, 1e-3);
}

// Left out are the .txt file, both names that begin with a dot, the FIFO and the symbolic link,
// even though the last two end in .asc.
TEST_F(GemBrowserTest, ListsFoldersAndDesignsSkippingHiddenDevicesAndLinks)
{
    const std::string d = designs.path() + "/";
    copySample("cube.gem", d + "a.gem");
    copySample("cube.gem", d + "B.GEM");
    copySample("cube.gem", d + "c.gem.bak");
    copySample("cube.gem", d + "d.txt");
    copySample("cube.gem", d + ".h.gem");
    // With the next one this tests the order of numbers: by characters x10 would come before x9,
    // but digits are compared as a number, so 9 comes first.
    copySample("smallest-square.asc", d + "x9.asc");
    copySample("smallest-square.asc", d + "x10.asc");
    ASSERT_EQ(mkfifo((d + "p.asc").c_str(), 0600), 0);
    // The link leads to a good design, so it can be missing from the list only because it is a
    // link.
    ASSERT_EQ(symlink((d + "a.gem").c_str(), (d + "l.asc").c_str()), 0);
    ASSERT_EQ(mkdir((d + "sub").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((d + ".git").c_str(), 0700), 0);

    browser->show();
    EXPECT_EQ(browser->currentFolder, d);
    // Folders come first, then files without regard to case, which puts B.GEM between a.gem and
    // c.gem.bak. That last one is listed because ".gem" occurs in its name.
    EXPECT_EQ(names(), (std::vector<std::string> {"[sub]", "a.gem", "B.GEM", "c.gem.bak", "x9.asc", "x10.asc"}));
    EXPECT_TRUE(browser->hasParent);
    waitForThumbnails(); // ends: the FIFO (no writer) is never opened
    EXPECT_EQ(browser->rows[std::size_t(rowNamed("c.gem.bak"))].segmentCount, 0) << "not a .gem by its end";
    EXPECT_GT(browser->rows[std::size_t(rowNamed("B.GEM"))].segmentCount, 0) << "upper case is read";
    EXPECT_GT(browser->rows[std::size_t(rowNamed("x10.asc"))].segmentCount, 0);
}

TEST_F(GemBrowserTest, ListedFilesAreReadOnlyWhenRegularAndSmall)
{
    const std::string d = designs.path() + "/";
    std::string bytes;
    ASSERT_EQ(mkfifo((d + "p.asc").c_str(), 0600), 0);
    {
        // A reader that opened the FIFO would wait for a writer for ever: read on a thread, and
        // when it has not returned in time, open the writing end to set it free and fail.
        std::atomic<bool> returned {false};
        // Starts as true, the wrong answer, so the check below passes only if the call really
        // returned false. It is a plain bool because it is read after the join, which orders it
        // behind the thread's write.
        bool read = true;
        std::thread reader([&] {
            read = readListedFile(d + "p.asc", bytes);
            returned = true;
        });
        // Kept as a value and not asserted at once: leaving the block while the thread is still
        // joinable would end the whole process through std::terminate.
        const ::testing::AssertionResult waited =
            testing_support::waitFor([&] { return returned.load(); }, "a read that never waits for a writer");
        if (!waited) {
            // Without O_NONBLOCK this open could itself wait for a reader. With it the call fails
            // at once when no reader is there, which the test for a negative descriptor covers.
            const int writer = open((d + "p.asc").c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                close(writer);
        }
        reader.join();
        EXPECT_TRUE(waited);
        EXPECT_FALSE(read) << "a FIFO";
    }
    copySample("smallest-square.asc", d + "s.asc");
    ASSERT_EQ(symlink((d + "s.asc").c_str(), (d + "l.asc").c_str()), 0);
    EXPECT_FALSE(readListedFile(d + "l.asc", bytes)) << "a link is not followed";
    EXPECT_TRUE(readListedFile(d + "s.asc", bytes));
    EXPECT_EQ(bytes, readAll(d + "s.asc"));
    // Truncating to a larger size fills the file up with zero bytes. The limit itself, 8 MiB or
    // 8388608 bytes, is still read; one byte more is refused.
    ASSERT_EQ(truncate((d + "s.asc").c_str(), off_t(LISTED_FILE_LIMIT)), 0);
    EXPECT_TRUE(readListedFile(d + "s.asc", bytes));
    EXPECT_EQ(bytes.size(), LISTED_FILE_LIMIT);
    ASSERT_EQ(truncate((d + "s.asc").c_str(), off_t(LISTED_FILE_LIMIT + 1)), 0);
    EXPECT_FALSE(readListedFile(d + "s.asc", bytes)) << "past 8 MiB";
    // The buffer still held the 8 MiB of the read before, so a refusal has to empty it and not
    // leave old bytes to the caller.
    EXPECT_TRUE(bytes.empty());
    Design design;
    // The design reader passes on both failures, the file that is too large and the one that is
    // missing.
    EXPECT_FALSE(readListedDesign(d + "s.asc", design));
    EXPECT_FALSE(readListedDesign(d + "missing.gem", design));
}

TEST(GemBrowserPaths, ParentFolder)
{
    // Folders are given and returned with a slash at the end. The root is its own parent, a
    // backslash is part of a name, and repeated slashes count as one, so the parent of "/a//b//"
    // is "/a/".
    const std::pair<const char*, const char*> cases[] = {
        {"/home/u/d/", "/home/u/"}, {"/", "/"}, {"/a\\b/c/", "/a\\b/"}, {"/a/", "/"}, {"/a//b//", "/a/"}};
    for (const auto& [folder, parent] : cases) {
        SCOPED_TRACE(folder);
        EXPECT_EQ(parentFolderOf(folder), parent);
    }
}

TEST(GemBrowserPaths, DrivesFromTheMountsTable)
{
    TempDir dir;
    // Each line gives the device, the mount point, the file system, its options and two numbers. A
    // space in a mount point is written as the octal escape \040, which the result must show as a
    // space again.
    std::ofstream(dir.file("mounts")) << "/dev/sda1 / ext4 rw 0 0\n"
                                         "proc /proc proc rw 0 0\n"
                                         "/dev/sdb1 /media/u/My\\040Disk vfat rw 0 0\n"
                                         "/dev/sdc1 /run/media/u/STICK vfat rw 0 0\n"
                                         "/dev/sdd1 /mnt/data ext4 rw 0 0\n"
                                         "/dev/sdd1 /mnt/data ext4 rw 0 0\n";
    ScopedEnv home("HOME", "/home/u");
    // The root and the home folder lead the list; the mounted volumes follow in the table's order.
    // The proc line is dropped and /mnt/data, mounted twice, is named once.
    const std::vector<std::string> drives = driveFolders(dir.file("mounts"));
    EXPECT_EQ(drives,
              (std::vector<std::string> {"/", "/home/u/", "/media/u/My Disk/", "/run/media/u/STICK/", "/mnt/data/"}));
    EXPECT_EQ(driveOfFolder(drives, "/media/u/My Disk/designs/"), 2);
    // Both "/" and "/home/u/" begin this folder. Taking the first match would give 0.
    EXPECT_EQ(driveOfFolder(drives, "/home/u/x/"), 1) << "the longest that begins the folder";
    // No other drive begins "/usr/", so the root, which begins every absolute path, is the answer.
    EXPECT_EQ(driveOfFolder(drives, "/usr/"), 0);
}

TEST_F(GemBrowserTest, RootHasNoParentAndParentGoesUp)
{
    const std::string d = designs.path() + "/";
    ASSERT_EQ(mkdir((d + "sub").c_str(), 0700), 0);
    browser->show();
    // A single tap enters a folder; a file would only be selected.
    tapDrawn(0);
    EXPECT_EQ(browser->currentFolder, d + "sub/");
    browser->onEvent(browser->parentButton, EVENT_CHANGED);
    EXPECT_EQ(browser->currentFolder, d);
    browser->changeFolder("/");
    EXPECT_FALSE(browser->hasParent);
    // At the root the button has nowhere to go and must leave the folder as it is.
    browser->onEvent(browser->parentButton, EVENT_CHANGED);
    EXPECT_EQ(browser->currentFolder, "/");
    browser->onEvent(browser->homeButton, EVENT_CHANGED);
    EXPECT_EQ(browser->currentFolder, d);
    // The drive list: another drive moves there; a dismissed drop-down (the same drive) does not.
    browser->drives = {"/", d};
    // The drives are replaced by two known ones, and listing again makes the selector pick the one
    // for the current folder: index 1, because the designs folder is a longer match than "/".
    browser->listFolder();
    EXPECT_EQ(browser->driveList->selectedIndex, 1);
    // The selector still names the current drive. Moving to that drive's top here would throw the
    // user out of a subfolder for merely closing the list.
    browser->onEvent(browser->driveList, EVENT_CHANGED);
    EXPECT_EQ(browser->currentFolder, d);
    browser->driveList->selectedIndex = 0;
    browser->onEvent(browser->driveList, EVENT_CHANGED);
    EXPECT_EQ(browser->currentFolder, "/");
    browser->changeFolder(d + "missing/");
    // A folder that cannot be read gives no rows, and no failure either.
    EXPECT_TRUE(browser->rows.empty());
    EXPECT_TRUE(browser->hasParent) << "an unreadable folder still offers the way up";
}

TEST_F(GemBrowserTest, ADoubleClickOnAFolderEntersItOnce)
{
    // The second press of the double click lands on the entered folder's first row, a folder too.
    const std::string d = designs.path() + "/";
    ASSERT_EQ(mkdir((d + "Bad").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((d + "Bad/x.asc").c_str(), 0700), 0);
    std::ofstream(d + "Bad/y.asc") << "x";
    browser->show();
    // Holds the widgets' clock at 10 s, so the time between two clicks is exactly what the test
    // sets.
    FixedWidgetTime clock(10);
    tapDrawn(0);
    setWidgetTimeForTests(10.1);
    tapDrawn(0);
    // The second click, 0.1 s after the first, is swallowed: x.asc/ under the pointer is neither
    // entered nor selected, and nothing is marked for opening.
    EXPECT_EQ(browser->currentFolder, d + "Bad/");
    EXPECT_EQ(browser->selectedRow, -1);
    EXPECT_FALSE(browser->openChosen);
    setWidgetTimeForTests(11);
    tapDrawn(0);
    // At 0.9 s after the last click it counts as a new one. The name ends in .asc, but the entry
    // is a folder and is treated as one.
    EXPECT_EQ(browser->currentFolder, d + "Bad/x.asc/") << "a later click enters the folder under it";
    setWidgetTimeForTests(11.1);
    browser->onEvent(browser->parentButton, EVENT_CHANGED);
    setWidgetTimeForTests(11.2);
    // Only 0.2 s after the tap at 11 s, which would be a double click had the button not come
    // between. Row 0 is the folder x.asc, so the file is row 1.
    tapDrawn(1);
    EXPECT_EQ(browser->getSelectedPath(), d + "Bad/y.asc") << "a click soon after [parent] is a click of its own";
}

TEST_F(GemBrowserTest, KeysJumpToTheFirstNameFromTheLetter)
{
    const std::string d = designs.path() + "/";
    // Twelve fillers in six lines, then Kite on line 6 and zeta on line 7.
    for (const char* name : {"a.gem", "b1.gem", "b2.gem", "c1.gem", "c2.gem", "d1.gem", "d2.gem", "e1.gem", "e2.gem",
                             "f1.gem", "f2.gem", "g1.gem", "Kite.asc", "zeta.lpz"})
        std::ofstream(d + name) << "x";
    ASSERT_EQ(mkdir((d + "k-folder").c_str(), 0700), 0); // a folder is passed over
    browser->show();
    ASSERT_EQ(rowNamed("Kite.asc"), 13);
    EXPECT_TRUE(browser->onKey('k'));
    EXPECT_FLOAT_EQ(browser->list.scrollPosition, 6 * 56.0f) << "Kite.asc is drawn row 13, line 6";
    EXPECT_TRUE(browser->onKey('1'));
    EXPECT_FLOAT_EQ(browser->list.scrollPosition, 0) << "a digit finds the first letter: a.gem";
    EXPECT_TRUE(browser->onKey('Z'));
    EXPECT_FLOAT_EQ(browser->list.scrollPosition, 7 * 56.0f);
    // Keys that are neither letters nor digits are not consumed and remain free for other uses.
    EXPECT_FALSE(browser->onKey(KEY_DOWN));
    unlink((d + "zeta.lpz").c_str());
    browser->listFolder();
    // A place that no letter jump would leave behind by chance, so that a jump to the top or to
    // the end would show.
    browser->list.scrollPosition = 56;
    EXPECT_TRUE(browser->onKey('Z')) << "consumed, found or not";
    EXPECT_FLOAT_EQ(browser->list.scrollPosition, 56) << "beyond every name: the list stays";
}

TEST_F(GemBrowserTest, AHeldPressOpensFileOperationsAndTheNextTapEnters)
{
    const std::string d = designs.path() + "/";
    ASSERT_EQ(mkdir((d + "sub").c_str(), 0700), 0);
    std::ofstream(d + "a.gem") << "x";
    browser->show();
    setWidgetTimeForTests(10);
    // Row 0 is the folder, so that a release taken for a tap would be noticed by the change of
    // folder.
    press(drawn(0).cx, drawn(0).cy);
    setWidgetTimeForTests(10.8);
    // No event marks a held press: the draw compares the clock with the time of the press and
    // opens the dialog while the button is still down.
    browser->draw();
    EXPECT_TRUE(browser->longPressFired);
    EXPECT_TRUE(browser->fileOperations->open);
    EXPECT_EQ(inputManager->inputRoot, browser->fileOperations);
    release(drawn(0).cx, drawn(0).cy);
    EXPECT_EQ(browser->currentFolder, d) << "the release enters nothing";
    browser->fileOperations->close();
    EXPECT_EQ(inputManager->inputRoot, browser.get());
    // Well clear of the press at 10 s, so that this tap stands as a click of its own. It also
    // shows that the swallowed release leaves nothing behind to swallow the next one.
    setWidgetTimeForTests(12);
    tapDrawn(0);
    EXPECT_EQ(browser->currentFolder, d + "sub/") << "the next tap enters";

    // Off the rows, a held press is for the folder; a press that moves is no held press.
    setWidgetTimeForTests(20);
    press(300, 400);
    // Moves 60 units with the button down. A full second then passes, and the press still opens
    // nothing, because it has become a drag.
    move(300, 460);
    setWidgetTimeForTests(21);
    browser->draw();
    EXPECT_FALSE(browser->fileOperations->open);
    release(300, 460);
    press(300, 400);
    // The press was at 21 s. At 0.7 s nothing opens and at 0.8 s the dialog does, so the threshold
    // lies between the two.
    setWidgetTimeForTests(21.7);
    browser->draw();
    EXPECT_FALSE(browser->fileOperations->open) << "0.7 s is a tap";
    setWidgetTimeForTests(21.8);
    browser->draw();
    EXPECT_TRUE(browser->fileOperations->open);
    release(300, 400);
}

TEST_F(GemBrowserTest, AnActiveFilterDrawsAndHitsOnlyPassingRows)
{
    const std::string d = designs.path() + "/";
    copySample("smallest-square.asc", d + "a.asc");
    copySample("trichecker12.asc", d + "b.asc");
    copySample("smallest-square.asc", d + "c.asc");
    browser->filter.active = true;
    // On, with 16 as both the lowest and the highest count: designs of exactly 16 facets pass.
    browser->filter.ranges.facetCount = {true, 16, 16};
    browser->show();
    // The facet counts come from the thread, so the filter can be judged only after it has read
    // all three files.
    waitForThumbnails();
    ASSERT_EQ(browser->rows.size(), 3u);
    EXPECT_EQ(browser->rows[0].facetCount, 16);
    EXPECT_EQ(browser->rows[1].facetCount, 48);
    EXPECT_FALSE(browser->rows[1].passesFilter);
    // The filter takes nothing out of rows; it keeps a second list of the indices to draw, here
    // without row 1.
    EXPECT_EQ(browser->drawnRows, (std::vector<int> {0, 2}));
    // A hit is turned from its drawn place back into an index of the listing: drawn row 1 is row
    // 2. Selection and path below depend on that step.
    EXPECT_EQ(browser->rowAt(drawn(1).cx, drawn(1).cy), 2);
    setWidgetTimeForTests(5);
    tapDrawn(1);
    EXPECT_EQ(browser->selectedRow, 2);
    EXPECT_EQ(browser->getSelectedPath(), d + "c.asc");
    EXPECT_TRUE(browser->openChosen);
}

TEST_F(GemBrowserTest, TabsAreNoChoiceOfTheTappedFile)
{
    const std::string d = designs.path() + "/";
    std::ofstream(d + "a.gem") << "x";
    TempDir database;
    ASSERT_TRUE(writeWorkedDatavueDatabase(database.path(), false));
    // Points at a folder that has its index, so the tab can hand over at once and does not stop to
    // ask for one.
    appConfig->setString("DATAVUE_FOLDER", database.path().c_str());
    for (UIImageSelector* tab : {browser->recentsTab, browser->datavueTab}) {
        SCOPED_TRACE(tab == browser->recentsTab ? "Recents" : "Datavue");
        browser->show();
        // The two rounds are 2 s apart, so the tap of the second is not taken for the second half
        // of a double click.
        setWidgetTimeForTests(tab == browser->recentsTab ? 1 : 3);
        tapDrawn(0);
        // The tap must have made a choice first, or the checks that the tab clears it would prove
        // nothing.
        ASSERT_TRUE(browser->openChosen);
        browser->onEvent(tab, EVENT_CHANGED);
        EXPECT_FALSE(browser->open);
        EXPECT_FALSE(browser->openChosen);
        EXPECT_EQ(browser->selectedRow, -1);
        // Tells the owner which dialog comes next. With the choice cleared, the closing cannot be
        // read as a request to open the tapped file.
        EXPECT_EQ(browser->handOver, tab == browser->recentsTab ? UIGemBrowserDialog::HandOver::RECENTS
                                                                : UIGemBrowserDialog::HandOver::DATAVUE);
    }
}

TEST_F(GemBrowserTest, DatavueWithoutItsIndexAsksForTheFolder)
{
    TempDir empty, answer;
    std::ofstream(answer.file("answer")) << empty.path() << "\n";
    // The file answers the folder question in place of a picker, first with an empty folder and
    // later with the real database.
    ScopedEnv answerEnv(TEST_DIALOG_ANSWER_ENV, answer.file("answer").c_str());
    browser->show();
    browser->onEvent(browser->datavueTab, EVENT_CHANGED);
    EXPECT_TRUE(browser->messageDialog->open);
    EXPECT_STREQ(browser->messageDialog->title, "Error");
    EXPECT_STREQ(browser->messageDialog->message, "Failed to locate the Datavue index (\"DLIST.DBF\")");
    // The default comes back, so the key is gone and the next try asks again.
    EXPECT_STREQ(appConfig->getString("DATAVUE_FOLDER", "none"), "none") << "the failed folder is removed";
    browser->messageDialog->close();

    TempDir database;
    ASSERT_TRUE(writeWorkedDatavueDatabase(database.path(), false));
    // Answered with a slash at the end; the setting checked below is stored without it.
    std::ofstream(answer.file("answer")) << database.path() << "/\n";
    browser->onEvent(browser->datavueTab, EVENT_CHANGED);
    EXPECT_FALSE(browser->open);
    EXPECT_EQ(browser->handOver, UIGemBrowserDialog::HandOver::DATAVUE);
    EXPECT_EQ(appConfig->getString("DATAVUE_FOLDER", ""), database.path());
}

// Guards against fixed path buffers and against names used as format strings: the path passes 300
// characters and the file name holds conversions.
TEST_F(GemBrowserTest, PathsAreWholeAndNamesAreNoFormats)
{
    std::string d = designs.path() + "/";
    for (int i = 0; i < 3; ++i) {
        // Three nested folders of 100 equal letters each, 'p', 'q' and 'r'. With their slashes
        // they add 303 characters to the temporary path.
        d += std::string(100, char('p' + i)) + "/";
        ASSERT_EQ(mkdir(d.c_str(), 0700), 0);
    }
    copySample("smallest-square.asc", d + "%s%n%d.asc");
    browser->show();
    for (int i = 0; i < 3; ++i) {
        setWidgetTimeForTests(i); // a second apart: three clicks, no double click
        // Each folder holds a single entry, so row 0 leads one level down every time.
        tapDrawn(0);
    }
    ASSERT_EQ(browser->currentFolder, d);
    ASSERT_GT(d.size(), 300u);
    setWidgetTimeForTests(3);
    tapDrawn(0);
    EXPECT_EQ(browser->getSelectedPath(), d + "%s%n%d.asc");
    waitForThumbnails(); // drawn with its name and title as they stand
    EXPECT_GT(browser->rows[0].segmentCount, 0);
}

TEST_F(GemBrowserTest, DatavueWithoutZenityTakesATypedFolder)
{
    TempDir noPrograms, database;
    ASSERT_TRUE(writeWorkedDatavueDatabase(database.path(), false));
    // The search path is an empty folder, so no picker program can be found. The next line takes
    // away the prepared answer, which leaves the built-in window as the way to give a folder.
    ScopedEnv noZenity("PATH", noPrograms.path().c_str());
    ScopedEnv noAnswer(TEST_DIALOG_ANSWER_ENV, nullptr);
    // Empties the path the window opened with, types the folder key by key and confirms it with
    // Enter.
    const auto typeFolder = [&](const std::string& folder) {
        while (!browser->folderWindow->pathText.empty())
            browser->folderWindow->onKey(KEY_BACKSPACE);
        for (char c : folder)
            browser->folderWindow->onKey(KeyCode(c));
        browser->folderWindow->onKey(KEY_ENTER);
    };
    browser->show();
    browser->onEvent(browser->datavueTab, EVENT_CHANGED);
    ASSERT_TRUE(browser->folderWindow->open);
    // Asked first, because the typing below goes to the built-in window's own text.
    EXPECT_TRUE(browser->folderWindow->builtIn()) << "the typed path in place of the system's picker";
    EXPECT_FALSE(browser->messageDialog->open) << "no error before a folder is given";

    typeFolder(designs.path());
    EXPECT_TRUE(browser->messageDialog->open) << "a folder without the index";
    EXPECT_STREQ(browser->messageDialog->message, "Failed to locate the Datavue index (\"DLIST.DBF\")");
    browser->messageDialog->close();

    browser->onEvent(browser->datavueTab, EVENT_CHANGED);
    ASSERT_TRUE(browser->folderWindow->builtIn());
    browser->folderWindow->onKey(KEY_ESCAPE);
    EXPECT_FALSE(browser->folderWindow->open);
    EXPECT_FALSE(browser->messageDialog->open) << "dismissed: nothing happens";
    // Dismissing the question leaves the browser as it was, open and with its files.
    EXPECT_TRUE(browser->open);

    browser->onEvent(browser->datavueTab, EVENT_CHANGED);
    typeFolder(database.path());
    EXPECT_FALSE(browser->open);
    EXPECT_EQ(browser->handOver, UIGemBrowserDialog::HandOver::DATAVUE);
    EXPECT_EQ(appConfig->getString("DATAVUE_FOLDER", ""), database.path());
}

TEST_F(GemBrowserTest, TheDriveSelectorShowsMountPointsWholeOrByTheirEnd)
{
    browser->show();
    browser->draw();
    const UIRect& box = browser->driveList->boxRect;
    EXPECT_LT(box.x2, browser->parentButton->rect.x1) << "the box ends before [parent]";
    // The text starts 0.2 row units inside the box and must end before its arrow.
    const float room = box.width() - box.height() - 0.2f * uiRowUnit;
    // Reads the text size at each call, so it follows when the size is changed further down.
    const auto width = [](const std::string& text) { return uiFont->measureText(text.c_str(), uiSmallTextSize); };
    ASSERT_FALSE(browser->driveList->entries.empty());
    EXPECT_STREQ(browser->driveList->entries[0].text, "/");
    for (const auto& entry : browser->driveList->entries)
        EXPECT_LE(width(entry.text), room) << entry.text;
    const struct {
        const char* mount;
        const char* shown;
    } cases[] = {{"/", "/"}, {"/mnt/usb/", "/mnt/usb/"}, {"/media/cutter/STICK/", "/media/cutter/STICK/"}};
    for (const auto& c : cases)
        EXPECT_EQ(driveEntryText(c.mount), c.shown) << "a usual mount point stands whole";
    // Too long for the box at the normal size. What tells sticks apart is the end of the path, so
    // the beginning is what gives way to the dots.
    const std::string label = "/run/media/cutter/DESIGNS OF THE GUILD 2026/";
    const std::string shown = driveEntryText(label);
    EXPECT_EQ(shown.substr(0, 3), "...");
    // Takes as many characters from the end of the label as follow the three dots, and compares
    // the two.
    EXPECT_EQ(label.substr(label.size() - (shown.size() - 3)), shown.substr(3)) << "its end, the stick's name";
    EXPECT_LE(width(shown), room);
    EXPECT_GE(shown.size(), 20u) << "readable, not cut after eight characters";
    // The list keeps what the box shows, whose end is the stick's name, not its first characters;
    // with a narrow font (half the text size here) more than the list's 31 characters fit the box.
    const float savedSize = uiSmallTextSize;
    // At the normal size the box's width is what limits the text. At half size the list's own 31
    // characters do, and the entry must still agree with driveEntryText.
    for (const float size : {savedSize, savedSize / 2}) {
        SCOPED_TRACE(size);
        uiSmallTextSize = size;
        // The last path ends in narrow letters, so many of them fit the width and the limit on
        // characters is what cuts it.
        browser->setDrives({"/", label, "/media/cutter/" + std::string(40, 'l') + "/little-tilt-1/"});
        EXPECT_EQ(browser->driveList->entries.size(), 3u);
        // Bounded by both lists, since a failed count above does not stop the test.
        for (std::size_t i = 1; i < browser->drives.size() && i < browser->driveList->entries.size(); ++i) {
            const std::string mount = browser->drives[i];
            const std::string listed = browser->driveList->entries[i].text;
            SCOPED_TRACE(mount);
            EXPECT_EQ(listed, driveEntryText(mount));
            EXPECT_EQ(listed.substr(0, 3), "...");
            // More than the dots must be left, because an empty remainder would match the end of
            // every path.
            EXPECT_TRUE(listed.size() > 3 && mount.substr(mount.size() - (listed.size() - 3)) == listed.substr(3))
                << listed << ": its end";
        }
    }
    uiSmallTextSize = savedSize;
}

TEST_F(GemBrowserTest, FolderTextDropsTheDocumentsRootOnlyAtItsStart)
{
    // The root is global to the process, so it is kept and put back at the end.
    const std::string saved = documentsRoot;
    ASSERT_TRUE(setDocumentsRoot("/srv/docs"));
    EXPECT_EQ(folderBandText("/srv/docs/Lapizor/Designs/"), "Lapizor/Designs/");
    // The root occurs in the middle of this path and stays; the doubled slash is drawn as one.
    EXPECT_EQ(folderBandText("/x/srv/docs/y//z/"), "/x/srv/docs/y/z/") << "contains, does not begin with it";
    EXPECT_EQ(folderBandText("/a\\b/"), "/a\\b/") << "a backslash is a name character";
    setDocumentsRoot(saved);
}

TEST_F(GemBrowserTest, FileOperationsCloseListsAgainAndShowEmptiesTheClipboard)
{
    const std::string d = designs.path() + "/";
    // Stands for a path held from an earlier showing, which must not be offered for pasting in a
    // new one.
    browser->fileOperations->clipboardPath = "/tmp/x.gem";
    browser->show();
    EXPECT_TRUE(browser->fileOperations->clipboardPath.empty());
    EXPECT_TRUE(browser->rows.empty());
    setWidgetTimeForTests(1);
    // The folder is empty, so this point is off the rows and the held press is about the folder
    // itself.
    press(300, 300);
    setWidgetTimeForTests(2);
    browser->draw();
    ASSERT_TRUE(browser->fileOperations->open);
    release(300, 300);
    std::ofstream(d + "new.gem") << "x"; // what the dialog made
    browser->fileOperations->close();
    // The listing taken at show() was empty, so the row proves that closing the dialog reads the
    // folder again.
    EXPECT_EQ(browser->rows.size(), 1u);
    EXPECT_FALSE(browser->messageDialog->open) << "done: no message";
}

TEST_F(GemBrowserTest, EnteringAndLeavingAFolderFiftyTimesRunsOneThreadAtATime)
{
    const std::string d = designs.path() + "/";
    ASSERT_EQ(mkdir((d + "sub").c_str(), 0700), 0);
    // Twenty designs in each folder give the thread work to do, so that a change of folder can
    // catch it in the middle of a listing.
    for (int i = 0; i < 20; ++i) {
        copySample("trichecker12.asc", d + "t" + std::to_string(i) + ".asc");
        copySample("cube.gem", d + "sub/c" + std::to_string(i) + ".gem");
    }
    browser->show();
    for (int i = 0; i < 50; ++i) {
        browser->draw(); // the UI thread reads the rows the thread fills
        browser->changeFolder(d + "sub/");
        browser->draw();
        browser->onEvent(browser->parentButton, EVENT_CHANGED);
    }
    // A new listing has to end the old thread before it starts its own, or two would fill the rows
    // at once.
    EXPECT_EQ(browser->thumbnails.mostAtOnce(), 1);
    // One start from show() and two for each of the fifty rounds: 1 + 50 * 2 = 101.
    EXPECT_EQ(browser->thumbnails.startCount(), 101);
    waitForThumbnails();
    // The subfolder and the twenty designs of the outer folder. Row 20 is the last of them, so the
    // final thread was left to finish its work.
    EXPECT_EQ(browser->rows.size(), 21u);
    EXPECT_GT(browser->rows[20].segmentCount, 0);
}

// Scripted runs click a row only once the list has eased to its place ("Browser List:still").
TEST_F(GemBrowserTest, TheListReportsItsRestOnlyOnceItsGlideHasArrived)
{
    const std::string d = designs.path() + "/";
    // Thirty files make fifteen lines of 56, or 840 units, more than the list shows at once, so it
    // has room to scroll.
    for (int i = 10; i < 40; ++i)
        std::ofstream(d + std::to_string(i) + ".gem") << "x";
    ScopedEnv rects(TEST_RECTS_ENV_NAME, home.file("rects").c_str());
    // Draws one frame and tells whether that frame reported the list as still.
    const auto drawnStill = [&] {
        browser->draw();
        flushTestRects(); // as the frame pass does after each draw
        return lastTestRectsText().find(" Browser List:still\n") != std::string::npos;
    };
    browser->show();
    EXPECT_TRUE(drawnStill()) << "opened on its place";
    browser->onWheel(1, 400, 300);
    int frames = 0;
    // The condition draws a frame each time, so the label and atRest() are compared for the same
    // frame. The bound ends the loop if the list never arrives.
    for (; !drawnStill() && frames < 200; ++frames)
        ASSERT_FALSE(browser->list.atRest()) << "no label while the list glides (frame " << frames << ")";
    // Each frame leaves three quarters of the way: after ten frames 150 * 0.75^10, about 8 units,
    // are still to go.
    EXPECT_GT(frames, 10) << "a glide of 150 units by a quarter a frame";
    EXPECT_LT(frames, 200) << "arrived";
    // Compared exactly: the glide has to end on its goal and not merely close to it.
    EXPECT_EQ(browser->list.shownPosition, 150);
    EXPECT_TRUE(drawnStill()) << "a frame after the arrival is at rest too";
}

TEST_F(GemBrowserTest, LayoutAtUiScaleOne)
{
    const std::string d = designs.path() + "/";
    for (int i = 0; i < 3; ++i)
        std::ofstream(d + std::to_string(i) + ".gem") << "x";
    const std::string path = home.file("rects");
    ScopedEnv rects(TEST_RECTS_ENV_NAME, path.c_str());
    browser->show();
    browser->draw();
    flushTestRects(); // as the frame pass does after each draw
    const BrowserList& list = browser->list;
    expectRect(list.rect, 8, 76, 792, 554);
    EXPECT_EQ(list.columns, 2);
    EXPECT_NEAR(list.columnWidth, 393, 1e-3);
    EXPECT_NEAR(list.rowHeight, 56, 1e-3);
    // Rows fill a line from left to right: i % 2 is the column and i / 2 the line, so row 2 starts
    // again at x = 8 and y = 76 + 56 = 132.
    for (int i = 0; i < 3; ++i)
        expectRect(drawn(i), 8 + 393 * (i % 2), 76 + 56 * (i / 2), 8 + 393 * (i % 2) + 393, 76 + 56 * (i / 2) + 56);
    expectRect(browser->parentButton->rect, 228, 36, 348, 76);
    expectRect(browser->homeButton->rect, 348, 36, 468, 76);
    // Centres with half sizes 51 and 17: 60 - 51 = 9 and 60 + 51 = 111, the edges that the text
    // lines below give for the same button.
    expectButton(browser->recentsTab, 60, 579);
    expectButton(browser->datavueTab, 170, 579);
    expectButton(browser->openButton, 622, 579);
    expectButton(browser->cancelButton, 736, 579);
    EXPECT_NEAR(browser->closeButton->cx, 779, 1e-3);
    EXPECT_NEAR(browser->closeButton->cy, 21, 1e-3);
    const std::string& text = lastTestRectsText();
    for (const char* line :
         {"228.0 36.0 348.0 76.0 Parent\n", "348.0 36.0 468.0 76.0 Home\n", "9.0 562.0 111.0 596.0 Recents\n",
          "119.0 562.0 221.0 596.0 Datavue\n", "571.0 562.0 673.0 596.0 Open\n", "685.0 562.0 787.0 596.0 Cancel\n",
          "762.0 4.0 796.0 38.0 Close\n", "8.0 76.0 401.0 132.0 Row0\n", "8.0 132.0 401.0 188.0 Row2\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << text;
    // Only three files were made, so no rectangle may be reported for a fourth row.
    EXPECT_EQ(text.find(" Row3\n"), std::string::npos) << text;
    // The texts drawn, each where it stands: the rows' names in their rows, after the square.
    for (const char* line : {"Text: 0.gem\n", "Text: 1.gem\n", "Text: 2.gem\n", "Text: [home]\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << text;
    const std::size_t name = text.find(" Text: 0.gem\n");
    ASSERT_NE(name, std::string::npos);
    // Its line starts after the newline before it, or at the start when it is the first.
    const std::size_t newline = text.rfind('\n', name);
    const std::size_t start = newline == std::string::npos ? 0 : newline + 1;
    float x1 = 0, y1 = 0;
    // The first two numbers of the line are the left and top edges of the drawn text.
    ASSERT_EQ(std::sscanf(text.c_str() + start, "%f %f", &x1, &y1), 2);
    // Row 0 starts at x = 8 and its square is as wide as the row is high, 56. The name has to
    // start to the right of that and still within the first column.
    EXPECT_GT(x1, 8 + 56);
    EXPECT_LT(x1, 8 + 393);
    EXPECT_GT(y1, 76);
    EXPECT_LT(y1, 76 + 56);
    // The order of the children is fixed by position here, with the drive list second and the
    // cancel button last.
    ASSERT_EQ(browser->children.size(), 8u);
    EXPECT_EQ(browser->children[1], browser->driveList);
    EXPECT_EQ(browser->children[7], browser->cancelButton);
}

} // namespace
