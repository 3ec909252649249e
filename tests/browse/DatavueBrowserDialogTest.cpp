// The DataVue browser at u = 1 (1024 x 768 client, canvas 800 x 600) over a generated database:
// its layout, the category and design lists, the thumbnail thread, the buttons and the index it
// reads from DATAVUE_FOLDER.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "browse/BrowserDrawing.h"
#include "browse/UIDatavueBrowserDialog.h"
#include "core/model/Design.h"
#include "core/settings/ConfigFile.h"
#include "tests/support/DatavueFiles.h"
#include "tests/support/TestPaths.h"
#include "tests/support/WaitFor.h"
#include "tests/ui/WidgetTestSupport.h"
#include "ui/TestRects.h"
#include "ui/UIClickRect.h"
#include "ui/UIImageSelector.h"
#include "ui/WidgetDrawing.h"

using namespace testing_support;
using namespace widget_test;

namespace {

class DatavueBrowserTest : public WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be checked here
        // before anything is built on it.
        if (IsSkipped())
            return;
        appConfig = new ConfigFile();
        appConfig->load(home.file("config"));
        // With false both designs of category 1 can be read; true makes the second one unreadable.
        ASSERT_TRUE(writeWorkedDatavueDatabase(database.path(), false));
        appConfig->setString("DATAVUE_FOLDER", database.path().c_str());
        browser = std::make_unique<UIDatavueBrowserDialog>(&listener);
        browser->title = "Select a gem design"; // the main screen's title
    }
    void TearDown() override
    {
        // The browser goes first, while the appConfig it reads its folder from still exists. The
        // global is then cleared so that no later code finds a deleted object, and the base is
        // torn down last.
        browser.reset();
        delete appConfig;
        appConfig = nullptr;
        WidgetTest::TearDown();
    }

    // Draws frames until the thumbnail thread has ended (the rows it filled are then final).
    void waitForThumbnails()
    {
        // A failed assertion here leaves only this helper; the calling test goes on with its own
        // checks.
        ASSERT_TRUE(
            testing_support::waitFor([&] { return !browser->thumbnails.running(); }, "the thumbnail thread to end"));
        browser->draw();
    }
    // The centre of list row i as laid out now.
    UIRect row(int i) const { return browser->list.rowRect(i); }
    // The centre comes from the list's current geometry and scroll, so tests draw once after
    // show() before they tap.
    void tapRow(int i) { click(row(i).cx, row(i).cy); }

    // home holds the config and the test rectangles, database the generated index and stores. Both
    // are declared before the browser and so outlive it.
    TempDir home, database;
    std::unique_ptr<UIDatavueBrowserDialog> browser;
};

void expectRect(const UIRect& r, float x1, float y1, float x2, float y2)
{
    EXPECT_NEAR(r.x1, x1, 1e-3);
    EXPECT_NEAR(r.y1, y1, 1e-3);
    EXPECT_NEAR(r.x2, x2, 1e-3);
    EXPECT_NEAR(r.y2, y2, 1e-3);
}

// The selector keeps a centre and half sizes, so the halves are doubled to compare with the full
// width and height.
void expectButton(const UIImageSelector* b, float cx, float cy, float width, float height)
{
    EXPECT_NEAR(b->cx, cx, 1e-3);
    EXPECT_NEAR(b->cy, cy, 1e-3);
    EXPECT_NEAR(2 * b->halfWidth, width, 1e-3);
    EXPECT_NEAR(2 * b->halfHeight, height, 1e-3);
}

TEST_F(DatavueBrowserTest, LayoutAtUiScaleOne)
{
    browser->show();
    browser->draw();
    const BrowserList& list = browser->list;
    EXPECT_NEAR(list.rowHeight, 56, 1e-3);
    expectRect(list.rect, 8, 76, 792, 554);
    EXPECT_EQ(list.columns, 2);
    // The list is 784 wide; half of that plus one gives 393, which is why row 0 ends at 8 + 393 =
    // 401.
    EXPECT_NEAR(list.columnWidth, 393, 1e-3);
    // 478 / 56 shows eight whole lines and part of a ninth. The cut line does not count as shown,
    // so 23 - 8 = 15 lines of 56 can be scrolled.
    EXPECT_NEAR(list.maxScroll(int(browser->rows.size())), 840, 1e-3);
    expectRect(browser->parentButton->rect, 8, 36, 128, 76);
    expectButton(browser->closeButton, 779, 21, 34, 34);
    // Open spans 571 to 673 and Cancel 685 to 787, which leaves 12 units between them.
    expectButton(browser->openButton, 622, 579, 102, 34);
    expectButton(browser->cancelButton, 736, 579, 102, 34);
    expectRect(row(0), 8, 76, 401, 132);
    // The order of the children is part of the check, not just their number.
    EXPECT_EQ(browser->children.size(), 4u);
    EXPECT_EQ(browser->children[1], browser->parentButton);
    EXPECT_EQ(browser->children[2], browser->openButton);
    EXPECT_EQ(browser->children[3], browser->cancelButton);
}

TEST_F(DatavueBrowserTest, HeaderBandAndRowsInTheirPaletteEntries)
{
    browser->show();
    gl->setUp2D();
    beginCanvasFrame();
    browser->draw();
    // Canvas to pixels: 1.28 a unit. The band at (700, 40), row 0 past its name at (390, 120).
    auto expectColour = [&](float x, float y, const RgbaColor& c) {
        // 1024 / 800 and 768 / 600 are both 1.28, so one factor serves both axes: (700, 40) is
        // read at pixel (896, 51). The tolerance of 3 in 255 absorbs rounding.
        const Rgba8 p = gl->pixel(int(x * 1.28f), int(y * 1.28f));
        EXPECT_NEAR(p.r, c.r * 255, 3) << x << "," << y;
        EXPECT_NEAR(p.g, c.g * 255, 3) << x << "," << y;
        EXPECT_NEAR(p.b, c.b * 255, 3) << x << "," << y;
    };
    // The band must be opaque, or the pixel would be a blend with what lies behind it and not the
    // palette entry.
    ASSERT_EQ(themePalette[THEME_HEADER].a, 1.0f);
    expectColour(700, 40, themePalette[THEME_HEADER]);
    // x 780 is in the scroll strip at the list's right edge, and y 300 is well below the thumb,
    // which rests at the top of an unscrolled list.
    expectColour(780, 300, themePalette[THEME_SCROLL_TRACK]);
}

TEST_F(DatavueBrowserTest, TestRectsNameTheButtonsAndShownRows)
{
    const std::string path = home.file("rects");
    // The environment belongs to the whole process, so the variable is removed again below before
    // the texts are checked; otherwise later tests would record rectangles too.
    setenv(TEST_RECTS_ENV_NAME, path.c_str(), 1);
    browser->show();
    browser->draw();
    flushTestRects(); // as the frame pass does after each draw
    const std::string& text = lastTestRectsText();
    unsetenv(TEST_RECTS_ENV_NAME);
    EXPECT_NE(text.find("8.0 36.0 128.0 76.0 Parent\n"), std::string::npos) << text;
    EXPECT_NE(text.find("571.0 562.0 673.0 596.0 Open\n"), std::string::npos) << text;
    EXPECT_NE(text.find("685.0 562.0 787.0 596.0 Cancel\n"), std::string::npos) << text;
    EXPECT_NE(text.find("762.0 4.0 796.0 38.0 Close\n"), std::string::npos) << text;
    EXPECT_NE(text.find("8.0 76.0 401.0 132.0 Row0\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" Row17\n"), std::string::npos) << text;
    EXPECT_EQ(text.find(" Row18\n"), std::string::npos) << text; // line 9 starts below the list
}

TEST_F(DatavueBrowserTest, CategoryTapListsItsDesignsWithThumbnails)
{
    browser->show();
    // Categories are listed even when they hold no design, as category 5 does in this database.
    ASSERT_EQ(browser->rows.size(), 46u);
    EXPECT_EQ(browser->rows[0].name, "01 - Round");
    EXPECT_EQ(browser->rows[45].name, "46 - Coffin");
    browser->draw();
    tapRow(0);
    // Row 0 stands for category 1, since categories count from one. Entering it leaves no row
    // selected, so Open has nothing to act on yet.
    EXPECT_EQ(browser->currentCategory, 1);
    EXPECT_EQ(browser->selectedRow, -1);
    ASSERT_EQ(browser->rows.size(), 2u);
    waitForThumbnails();
    const DatavueListEntry& first = browser->rows[0];
    EXPECT_EQ(first.name, "01.001");
    EXPECT_EQ(first.title, "Octahedron test");
    EXPECT_EQ(first.segmentCount, 12);
    EXPECT_EQ(thumbnailSummaryText(first), "L/W = 1.000  |  8 facets  |  80 index  |  R.I. = 1.76");
    EXPECT_EQ(browser->rows[1].title, "Second one");
    // Listing the categories starts no thread, and drawing again does not restart the one for this
    // category.
    EXPECT_EQ(browser->thumbnails.startCount(), 1);
}

TEST_F(DatavueBrowserTest, UnreadableDesignKeepsARowWithoutOutline)
{
    // The database is rewritten before the first show(), so the index and the thumbnails come from
    // the damaged version.
    ASSERT_TRUE(writeWorkedDatavueDatabase(database.path(), true));
    browser->currentCategory = 1;
    browser->show();
    // Nothing is drawn between show() and this wait, so show() itself has to start the thumbnail
    // thread.
    waitForThumbnails();
    ASSERT_EQ(browser->rows.size(), 2u);
    EXPECT_EQ(browser->rows[0].segmentCount, 12);
    EXPECT_EQ(browser->rows[1].segmentCount, 0);
    Design design;
    // The category counts from one but the design in it from zero, so (1, 1) is the damaged second
    // design.
    EXPECT_FALSE(browser->loadDesign(design, 1, 1));
    EXPECT_TRUE(browser->loadDesign(design, 1, 0));
    EXPECT_STREQ(design.name, "01.001");
}

TEST_F(DatavueBrowserTest, DoublePressWithinAThirdOfASecondOpens)
{
    const struct {
        double gap;
        bool opens;
    } cases[] = {{0.30, true}, {0.34, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gap);
        browser->currentCategory = 1;
        browser->show();
        browser->draw();
        setWidgetTimeForTests(10);
        tapRow(0);
        EXPECT_EQ(browser->selectedRow, 0);
        EXPECT_TRUE(browser->openChosen); // a tap on a design only sets the result
        EXPECT_TRUE(browser->open);
        EXPECT_TRUE(browser->openButton->enabled);
        setWidgetTimeForTests(10 + c.gap);
        // Only a press is sent here: in the quick case the dialog closes on the second press
        // itself, before the release.
        press(row(0).cx, row(0).cy);
        EXPECT_EQ(!browser->open, c.opens);
        release(row(0).cx, row(0).cy);
        // The slow case is still open and is closed by hand, so both cases end with exactly one
        // EVENT_CLOSED before the reports are cleared.
        if (browser->open)
            browser->close();
        EXPECT_EQ(listener.count(EVENT_CLOSED), 1);
        listener.reports.clear();
    }
}

TEST_F(DatavueBrowserTest, DragClearsTheSelectionWobbleKeepsTheTap)
{
    browser->show();
    browser->draw();
    const UIRect r = row(2);
    press(r.cx, r.cy);
    move(r.cx + 40, r.cy + 20); // sideways, under half a row (28) down
    release(r.cx + 40, r.cy + 20);
    EXPECT_EQ(browser->currentCategory, 3); // the tap opened "03 - Marquise / Navette"
    browser->currentCategory = 0;
    // Setting currentCategory does not change the rows; the list has to be rebuilt to show the
    // categories again. The rectangle taken earlier still fits row 2, because nothing has
    // scrolled.
    browser->rebuildList();
    press(r.cx, r.cy);
    // 30 up is more than half a row, so this is a drag: it drops the selection, and the release
    // opens no category.
    move(r.cx, r.cy - 30);
    EXPECT_EQ(browser->selectedRow, -1);
    release(r.cx, r.cy - 30);
    EXPECT_EQ(browser->currentCategory, 0);
}

TEST_F(DatavueBrowserTest, ButtonsAndParent)
{
    // show() keeps the category set beforehand, so the browser can open straight inside one.
    browser->currentCategory = 1;
    browser->show();
    browser->draw();
    EXPECT_FALSE(browser->openButton->enabled);
    click(622, 579); // disabled: nothing
    EXPECT_TRUE(browser->open);
    click(128 - 10, 56); // "[parent]" inside a category
    EXPECT_EQ(browser->currentCategory, 0);
    EXPECT_EQ(browser->rows.size(), 46u);
    EXPECT_TRUE(browser->open);
    // The same button has two meanings: inside a category it goes up a level and stays open, here
    // it closes the dialog with parentChosen set.
    click(118, 56); // at the category level: the file chooser's turn
    EXPECT_FALSE(browser->open);
    EXPECT_TRUE(browser->parentChosen);
    EXPECT_FALSE(browser->openChosen);
    EXPECT_EQ(listener.count(EVENT_CLOSED), 1);

    browser->currentCategory = 1;
    browser->show();
    // The result of the last run must not carry over, so show() clears it.
    EXPECT_FALSE(browser->parentChosen);
    browser->draw();
    tapRow(1);
    click(622, 579);
    EXPECT_FALSE(browser->open);
    EXPECT_TRUE(browser->openChosen);
    EXPECT_EQ(browser->selectedRow, 1);
    browser->show();
    browser->draw();
    tapRow(0);
    // The tap on row 0 had already set openChosen; Cancel has to take it back, or the caller would
    // load the design.
    click(736, 579); // "Cancel"
    EXPECT_FALSE(browser->openChosen);
    // One report each for the parent button, Open and Cancel.
    EXPECT_EQ(listener.count(EVENT_CLOSED), 3);
}

TEST_F(DatavueBrowserTest, IndexIsReadOncePerFolderAndReplacedWhenItChanges)
{
    TempDir other;
    ASSERT_TRUE(writeBytes(other.file("DLIST.DBF"), datavueIndexBytes({{"05.007", "Pear B", "05007.ASC"}})));
    ASSERT_TRUE(writeBytes(other.file("GASC0926.STO"), datavueStoreBytes({{"GA05007.ASC", octahedronAsc()}})));
    appConfig->setString("DATAVUE_FOLDER", other.path().c_str()); // no category 1 there
    browser->show();
    browser->close();
    browser->show();
    EXPECT_TRUE(browser->hasDesign(5, 0));
    EXPECT_FALSE(browser->hasDesign(5, 1));
    EXPECT_EQ(browser->categories()[5].size(), 1u);
    browser->close();

    appConfig->setString("DATAVUE_FOLDER", database.path().c_str());
    // No show() is needed: on this thread hasDesign compares the configured folder with the loaded
    // one and reads again when they differ.
    EXPECT_TRUE(browser->hasDesign(1, 1)); // read again from the new folder
    EXPECT_FALSE(browser->hasDesign(5, 0));
    EXPECT_EQ(browser->datavueFolder(), database.path());

    appConfig->setString("DATAVUE_FOLDER", "");
    browser->currentCategory = 1;
    browser->show();
    // With no folder set, the index read before is dropped too, so category 1 has nothing to list.
    EXPECT_TRUE(browser->rows.empty());
    EXPECT_FALSE(browser->hasDesign(1, 0));
}

TEST_F(DatavueBrowserTest, AFolderThatReadNothingIsReadAgainAtTheNextShow)
{
    // The folder of a drive that is mounted (and so filled) after the first look.
    TempDir later;
    appConfig->setString("DATAVUE_FOLDER", later.path().c_str());
    browser->show();
    EXPECT_FALSE(browser->hasDesign(1, 0));
    browser->close();
    ASSERT_TRUE(writeWorkedDatavueDatabase(later.path(), false));
    // The folder's path has not changed, so comparing paths alone would keep the empty index. A
    // read that found nothing does not count as loaded and is repeated here.
    browser->show();
    EXPECT_EQ(browser->categories()[1].size(), 2u);
    EXPECT_TRUE(browser->hasDesign(1, 0));
    browser->close();
}

TEST_F(DatavueBrowserTest, OtherThreadsAnswerFromWhatIsLoaded)
{
    browser->show();
    // On the browser's own thread this change would make the next question replace the index. The
    // reader thread must not consult the setting, and so still finds the design.
    appConfig->setString("DATAVUE_FOLDER", "");
    bool has = false, loaded = false;
    std::thread reader([&] {
        has = browser->hasDesign(1, 0);
        Design design;
        loaded = browser->loadDesign(design, 1, 0);
    });
    // The results are plain bools, so they may be read only after the join.
    reader.join();
    EXPECT_TRUE(has);
    EXPECT_TRUE(loaded);
}

TEST_F(DatavueBrowserTest, HeaderTextTooWideIsCutAtItsFront)
{
    // The test font: 12.2 units a character at size 20, so 10.98 at 18 (0.9 T).
    const std::string shape = "01 - Round";
    EXPECT_EQ(cutTextAtFront(shape, 200, 18), shape);
    EXPECT_EQ(cutTextAtFront(shape, 80, 18), "...ound"); // 7 characters fit: 76.9; 8 take 87.8
    // This one cuts at the end and adds no dots: four characters take 48.8 of the 50 units, a
    // fifth would need 61.
    EXPECT_EQ(cutTextToWidth(shape, 50, 20), "01 -");
}

TEST_F(DatavueBrowserTest, CategoryEnteredAndLeftFiftyTimesRunsOneThreadAtATime)
{
    browser->show();
    browser->draw();
    for (int i = 0; i < 50; ++i) {
        // Nothing waits for the thumbnails here, so the category may be left while its thread is
        // still working, which is the case this loop is after.
        tapRow(0);
        browser->draw();
        ASSERT_EQ(browser->rows.size(), 2u);
        click(118, 56);
        ASSERT_FALSE(browser->thumbnails.running()); // stopped before the categories were listed
        browser->draw();
    }
    EXPECT_EQ(browser->thumbnails.startCount(), 50);
    // The count of starts alone would not show an overlap; this is the highest number of threads
    // that ran at the same time.
    EXPECT_EQ(browser->thumbnails.mostAtOnce(), 1);
}

} // namespace
