// The main screen: a new design, opening and saving through the file dialog's test answer, export,
// undo through the screen, keys (with and without a dialog over the screen), Escape by tool mode,
// menus and view modes, the questions and the test rectangles.
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include <gtest/gtest.h>

#include <algorithm>

#include "core/geometry/GeometrySeams.h"
#include "core/model/Design.h"
#include "core/settings/ConfigFile.h"
#include "platform/FileDialog.h"
#include "platform/ShellRequests.h"
#include "screens/DesignView.h"
#include "screens/DocumentFiles.h"
#include "screens/HiddenKeySequence.h"
#include "screens/InstructionsView.h"
#include "screens/MainView.h"
#include "screens/MainViewParts.h"
#include "screens/MastView.h"
#include "screens/UICuttingAssistant.h"
#include "screens/UIPreferencesDialog.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/MainScreenScope.h"
#include "tests/support/SeamScope.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestPaths.h"
#include "tests/ui/WidgetTestSupport.h"
#include "ui/DocumentState.h"
#include "ui/TestRects.h"
#include "ui/UIFocusManager.h"
#include "ui/UIInputManager.h"
#include "ui/UIMenu.h"
#include "ui/UIMessageDialog.h"
#include "ui/UIMetrics.h"
#include "ui/UIPrecisionSlider.h"

namespace {

using testing_support::TempDir;
using testing_support::TempHome;

std::string samplePath(const char* name) { return testing_support::sourceDir() + "/tests/files/samples/" + name; }

// A file that cannot be opened reads as an empty string, not as a failure. The export test relies
// on this to show that nothing was written.
std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Stands in for the render panel and the tools: records what the screen asks of them. The views
// (the mast panel, the list) are the program's own.
struct FakeParts : MainScreenParts {
    // How often each tool was shown. Looking up an absent tool with [] adds it with a count of 0,
    // which also changes size(), so checks of the map's size must not follow such a lookup.
    std::map<MainTool, int> toolsShown;
    // One entry for each call, in order, so a mode applied twice shows as two entries.
    std::vector<int> viewModes;
    std::vector<bool> sheets; // classic?
    std::vector<std::string> recents;

    // Records the mode and still passes it to the base, so the program's own views really change
    // and tests can check what a hidden view does.
    void applyViewMode(int m) override
    {
        viewModes.push_back(m);
        MainScreenParts::applyViewMode(m);
    }
    void showTool(MainTool tool) override { ++toolsShown[tool]; }
    void printDesignSheet(bool classic) override { sheets.push_back(classic); }
    void addRecentFile(const std::string& path) override { recents.push_back(path); }
};

// Counts the renders the screen asks for.
struct CountingRenders : RenderRequestSeam {
    int renders = 0;
    void requestRender() override { ++renders; }
};

class MainViewTest : public testing::Test {
protected:
    // The fakes go in before any build(), so the screen meets them from its first action. The path
    // is cleared because it is a global that an earlier test may have set.
    void SetUp() override
    {
        screen.seams.install<MainViewParts>(&parts);
        screen.seams.install<RenderRequestSeam>(&renders);
        setenv(TEST_DIALOG_ANSWER_ENV, answerFile().c_str(), 1);
        currentDesignPath.clear();
    }
    // The screen is destroyed first, while the fakes it was given are still alive. The environment
    // variable and the document time belong to the whole process and would otherwise reach the
    // next test.
    void TearDown() override
    {
        screen.destroy();
        view = nullptr;
        unsetenv(TEST_DIALOG_ANSWER_ENV);
        setDocumentTimeForTests(0);
    }

    // The scope owns the screen and this fixture only borrows it. A test that calls
    // screen.destroy() itself must also null the pointer, and may then build again.
    MainView& build()
    {
        view = &screen.build();
        return *view;
    }
    std::string answerFile() const { return dir.file("answer"); }
    // The next file dialog answers this ("" cancels).
    void answerDialogWith(const std::string& answer) { std::ofstream(answerFile()) << answer << "\n"; }
    // Marks the modifiers, hands the key straight to the view and clears the marks, so that the
    // next plain key is not read with Ctrl. Because the input manager is bypassed, a test with a
    // dialog open checks what the screen itself lets through.
    void pressCtrl(KeyCode key, bool shift = false)
    {
        focusManager->markKey(KEY_CTRL);
        if (shift)
            focusManager->markKey(KEY_SHIFT);
        view->onKey(key);
        focusManager->clearAllKeyMarks();
    }
    // A failed ASSERT here leaves only this helper and the calling test runs on, with the failure
    // recorded.
    void openFixture() { ASSERT_TRUE(view->openDesign(samplePath("smallest-square.asc"))); }
    // The mast panel in a mode as it stands (no preparation), its sliders away from their
    // defaults without a report, and no flash: what a tool reset or a mode change does then shows.
    static void putMastIn(int mode)
    {
        mastView->mode = mode;
        mastView->flash = 0;
        // 33 and 1.5 are the marks that the two checks below look for: a reset tool has its
        // default depth again, and a kept angle is still 33. Changing either number means checking
        // those helpers too.
        mastView->setAngleSliderSilently(33);
        mastView->setDepthSliderSilently(1.5);
    }
    // Whether the mast's tool was reset since putMastIn, and whether it kept its angle.
    static bool mastToolReset() { return mastView->depthSlider->getValue() == mastView->depthSlider->defaultValue; }
    // Only meaningful after putMastIn, which sets the 33.
    static bool mastAngleKept() { return mastView->angleSlider->getValue() == 33; }
    // The list's rows built (it measures them with a font) and the row of the first tier selected;
    // the design's tier count.
    static std::size_t selectFirstTierRow()
    {
        // The font lives only in this function. It is lent to the global for the rebuild, and the
        // previous one is put back before the return, or the global would point at a destroyed
        // font.
        std::unique_ptr<BitmapFont> font(widget_test::makeTestFont());
        BitmapFont* const previous = uiFont;
        uiFont = font.get();
        instructionsView->rebuild();
        uiFont = previous;
        // Rows with a negative tierIndex stand for no tier and are skipped. Without a tier row
        // selected, Delete would have no target, and a check that nothing was deleted would prove
        // nothing.
        for (std::size_t r = 0; r < instructionsView->rows.size(); ++r)
            if (instructionsView->rows[r].tierIndex >= 0) {
                instructionsView->selectRow(int(r));
                break;
            }
        EXPECT_GE(instructionsView->selectedTierIndex(), 0) << "a tier's row is selected";
        return currentDesign->tiers.size();
    }
    // The texts in menu order, so a comparison covers the order of the items as well as their
    // presence.
    std::vector<std::string> menuTexts(int menu) const
    {
        std::vector<std::string> texts;
        for (const MenuItem& item : view->menus[menu]->items)
            texts.push_back(item.text);
        return texts;
    }

    // Members are built from the top down and destroyed in reverse: the temporary home exists
    // before the screen scope, and the fakes and folders outlive it. Keep the scope below them.
    TempHome home;
    TempDir dir;
    FakeParts parts;
    CountingRenders renders;
    // Before the first resize: the metrics' defaults.
    testing_support::MainScreenScope screen {0, 0};
    MainView* view = nullptr;
};

TEST_F(MainViewTest, ANewDesignTakesTheGearAuthorAndDateOfTheSettings)
{
    // The settings come before build(), because building the screen also makes the first design
    // from them.
    appConfig->setInt("INDEXGEAR", 120);
    appConfig->setString("AUTHOR_NAME", "Ann");
    // Noon on the fifth is in March in every time zone, so the expected month does not depend on
    // the machine's zone.
    setDocumentTimeForTests(1709640000); // 2024-03-05 12:00 UTC
    // A leftover path, which the new design must clear. Otherwise a save could go to the file of
    // the design before.
    currentDesignPath = "/somewhere/else.lpz";
    MainView& v = build();
    EXPECT_EQ(uiRoot, &v);
    ASSERT_NE(currentDesign, nullptr);
    EXPECT_EQ(currentDesign->gear, 120);
    EXPECT_STREQ(currentDesign->info.author, "Ann");
    EXPECT_STREQ(currentDesign->info.date, "March 2024");
    EXPECT_EQ(currentDesignPath, "");
    EXPECT_EQ(currentDesign->tiers.size(), 3u);
    EXPECT_FALSE(v.session().undoRing.canUndo());
    EXPECT_FALSE(designModified);
    EXPECT_EQ(v.hitTest(0, 600, 5), &v) << "the whole canvas, where no view lies";
    EXPECT_EQ(v.hitTest(0, 400, 200), designView);

    // Zero cannot be used as a gear, so the design falls back to 96 instead of taking the setting
    // as it is.
    appConfig->setInt("INDEXGEAR", 0);
    v.newDesign();
    EXPECT_EQ(currentDesign->gear, 96) << "a gear without teeth";
    // Destroying the screen also clears the globals that pointed at its design and its root view.
    screen.destroy();
    view = nullptr;
    EXPECT_EQ(currentDesign, nullptr);
    EXPECT_EQ(uiRoot, nullptr);
}

TEST_F(MainViewTest, AFailedOpenLeavesDesignPathFlagAndRingAsTheyWere)
{
    build();
    openFixture();
    const std::string good = currentDesignPath;
    EXPECT_EQ(parts.recents, std::vector<std::string> {good});
    const size_t tiers = currentDesign->tiers.size();
    // The flag and the ring are given values that a fresh design would not have. A failed open
    // that reset them on its way would then be seen.
    designModified = true;
    view->session().pushUndo();
    // Each file fails at another point: a tag cut off in the middle, three bytes of a binary
    // design, no bytes, and the first bytes of a PNG picture under a text ending. The .txt file
    // has a good first line, so its ending alone must refuse it.
    std::ofstream(dir.file("broken.lpz")) << "<Lapizor version=\"1000\"><tier";
    std::ofstream(dir.file("short.gem")) << "GEM";
    std::ofstream(dir.file("empty.asc")) << "";
    std::ofstream(dir.file("picture.asc")) << "\x89PNG\r\n";
    std::ofstream(dir.file("notes.txt")) << "GemCad 5.0\n";
    std::string tooManyCuts = "GemCad 5.0\ng 96 0.0\na 45 0.9";
    // The loop includes both ends, so it writes 4,097 cuts, one more than the 4,096 allowed. They
    // all repeat the same number, so repeats count towards the limit.
    for (int cut = 0; cut <= 4096; ++cut)
        tooManyCuts += " 24";
    std::ofstream(dir.file("hostile.asc")) << tooManyCuts << '\n';
    const struct {
        std::string path;
        const char* why;
        const char* reason;
    } bad[] = {
        {dir.file("broken.lpz"), "damaged file", "\"broken.lpz\" ends early: it is not a whole design file."},
        {dir.file("short.gem"), "truncated binary file", "\"short.gem\" ends early: it is not a whole design file."},
        {dir.file("empty.asc"), "zero-byte text design", "\"empty.asc\" is empty."},
        {dir.file("picture.asc"), "no design line at all", "\"picture.asc\" is not a design file."},
        {dir.file("missing.lpz"), "missing file", "\"missing.lpz\" cannot be read: No such file or directory."},
        {dir.file("notes.txt"), "unknown extension", "\"notes.txt\" is not a design file."},
        {dir.file("hostile.asc"), "4,097 plane cuts", "\"hostile.asc\" asks for more than 4,096 cuts."}};
    // Nothing is set up again between the cases: each one starts from what the last failure left,
    // so a small change made by any of them would show here or in a later round. The dialog is
    // closed each time so that the next one must open anew.
    for (const auto& b : bad) {
        SCOPED_TRACE(b.why);
        EXPECT_FALSE(view->openDesign(b.path));
        ASSERT_TRUE(view->errorDialog->open);
        EXPECT_STREQ(view->errorDialog->title, "Error");
        EXPECT_STREQ(view->errorDialog->message, "Could not load file");
        EXPECT_STREQ(view->errorDialog->secondLine, b.reason);
        view->errorDialog->close();
        EXPECT_EQ(currentDesignPath, good);
        EXPECT_TRUE(designModified);
        EXPECT_EQ(currentDesign->tiers.size(), tiers);
        EXPECT_TRUE(view->session().undoRing.canUndo());
    }
    view->designLoadedWithoutFile();
    EXPECT_EQ(currentDesignPath, "") << "a design from the database has no file to save over";
}

TEST_F(MainViewTest, SaveWritesInPlaceOnlyToALpzFileAndElseAsks)
{
    build();
    // The ending counts in either case, so "a.LPZ" is saved in place. A .gem path is not
    // overwritten with the native format, and "lpz" without a dot is a name, not an ending.
    const struct {
        std::string path;
        bool inPlace;
    } cases[] = {{dir.file("a.LPZ"), true}, {dir.file("a.gem"), false}, {"", false}, {"lpz", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The answer is a folder, so the file's name comes from the design: "named" becomes
        // named.lpz in it.
        answerDialogWith(dir.path() + "/");
        currentDesignPath = c.path;
        currentDesign->setName("named");
        designModified = true;
        view->onSave();
        EXPECT_FALSE(designModified);
        const std::string written = c.inPlace ? c.path : dir.file("named.lpz");
        EXPECT_NE(readAll(written).find("<Lapizor"), std::string::npos);
        EXPECT_EQ(currentDesignPath, written);
        // Three of the cases write the same named.lpz. Removing it keeps a later case from passing
        // on the file of an earlier one.
        std::remove(written.c_str());
    }

    // Save As adds the native ending; a folder that cannot be written keeps the star.
    answerDialogWith(dir.file("one"));
    // The loop left a native path that a plain save would write in place. With Shift the dialog is
    // asked all the same, and its answer "one" becomes the new path with .lpz added.
    pressCtrl('S', true);
    EXPECT_EQ(currentDesignPath, dir.file("one.lpz"));
    EXPECT_EQ(parts.recents.back(), dir.file("one.lpz"));

    // A "folder" that is a file cannot be written into, whoever runs the test.
    const std::string locked = dir.file("locked");
    std::ofstream(locked) << "a file";
    // Plain save goes in place to x.lpz and Save As to y.lpz, and both fail. The path must stay at
    // x.lpz in both rounds: a new path is taken over only after a successful write.
    for (const bool saveAs : {false, true}) {
        SCOPED_TRACE(saveAs);
        currentDesignPath = locked + "/x.lpz";
        answerDialogWith(locked + "/y.lpz");
        designModified = true;
        saveAs ? view->onSaveAs() : view->onSave();
        EXPECT_TRUE(designModified);
        EXPECT_EQ(currentDesignPath, locked + "/x.lpz");
        ASSERT_TRUE(view->errorDialog->open);
        EXPECT_STREQ(view->errorDialog->message, "Could not save file");
        view->errorDialog->close();
    }

    // With no path, save has to ask, and the empty answer cancels. That is no failure, so the star
    // stays and no error is shown.
    answerDialogWith("");
    currentDesignPath.clear();
    designModified = true;
    view->onSave();
    EXPECT_TRUE(designModified) << "Cancel changes nothing";
    EXPECT_FALSE(view->errorDialog->open);
}

TEST_F(MainViewTest, ExportWritesByTheEndingAndReportsAnUnknownOne)
{
    build();
    // The ending chooses the format, in either case, as "a.STL" shows. An unknown ending must fail
    // before a file with any content is left behind.
    const struct {
        const char* name;
        const char* starts; // null: nothing is written and the error shows
    } cases[] = {{"a.STL", "solid gem"},
                 {"a.asc", "GemCad 5.0"},
                 {"a.dxf", "999\nLapizor DXF\n0\nSECTION\n"},
                 {"a.txt", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answerDialogWith(dir.file(c.name));
        designModified = false;
        view->onExport();
        const std::string text = readAll(dir.file(c.name));
        // An export is a copy: the design does not take the exported file as its own path, so a
        // later save will not go there.
        EXPECT_FALSE(designModified);
        EXPECT_EQ(currentDesignPath, "");
        if (!c.starts) {
            EXPECT_TRUE(text.empty());
            ASSERT_TRUE(view->errorDialog->open);
            EXPECT_STREQ(view->errorDialog->message, "Could not save file");
            view->errorDialog->close();
            continue;
        }
        // With a start position of 0, rfind can match only at the very beginning, so this asks
        // whether the text starts with the string. A find would also accept it further on.
        EXPECT_EQ(text.rfind(c.starts, 0), 0u);
        if (std::string(c.name) == "a.dxf") {
            EXPECT_NE(text.find("AC1006"), std::string::npos);
        }
    }
    // The new design has no name, so a folder as the answer gives "Untitled", and the export's
    // default format adds .gem.
    answerDialogWith(dir.path() + "/");
    view->onExport();
    EXPECT_FALSE(readAll(dir.file("Untitled.gem")).empty()) << "a folder gets the default name";
}

// The document's flag is set one way: a faked document state hears every edit of the screen and
// the global it would write stays as it was.
TEST_F(MainViewTest, AFakedDocumentStateHearsTheScreensEdits)
{
    build();
    openFixture();
    // It reports an unchanged design with no path whatever it is told, and only counts the writes.
    // The real global is therefore touched only by code that goes around the seam.
    struct CountingDocument : DocumentStateSeam {
        int marks = 0, clears = 0;
        bool designModified() const override { return false; }
        void setDesignModified(bool modified) override { ++(modified ? marks : clears); }
        const char* designPath() const override { return ""; }
        void setDesignPath(const char*) override { }
    } document;
    // Installed after the fixture was opened, so that the clearing of the flag by the open is not
    // counted.
    screen.seams.install<DocumentStateSeam>(&document);
    // Each of the two edits must push exactly one snapshot, so the head moves from its value here
    // by 2. An edit that pushed twice would need two undos.
    const int snapshots = view->session().undoRing.head;
    handleMenuCommand(MENU_EDIT, EDIT_FLIP_CROWN_PAVILION);
    handleMenuCommand(MENU_EDIT, EDIT_REVERSE_INDEX_ORDER);
    EXPECT_EQ(document.marks, 2);
    EXPECT_EQ(view->session().undoRing.head, snapshots + 2);
    EXPECT_FALSE(designModified);
    view->onNew(); // the faked flag says unchanged: no question
    EXPECT_EQ(document.clears, 1);
    EXPECT_EQ(inputManager->inputRoot, view);
}

TEST_F(MainViewTest, FlipUndoRedoThroughTheScreen)
{
    build();
    openFixture();
    // Reads the global design anew on each call, so it also works if an undo or a new design has
    // replaced the object.
    const auto angles = [] {
        std::vector<double> a;
        for (const Tier& t : currentDesign->tiers)
            a.push_back(t.angle);
        return a;
    };
    const std::vector<double> read = angles();
    putMastIn(MAST_MODE_RESIZE_GIRDLE);
    handleMenuCommand(MENU_EDIT, EDIT_FLIP_CROWN_PAVILION);
    EXPECT_EQ(mastView->mode, MAST_MODE_CUT) << "the tool mode is left first";
    EXPECT_TRUE(designModified);
    const std::vector<double> flipped = angles();
    // Every tier turned over (180 - a), kept in the design's own order of tiers.
    std::vector<double> turned, sorted = flipped;
    // A tier at 30 degrees comes out at 150, one at 90 stays as it is.
    for (double a : read)
        turned.push_back(180 - a);
    // The flip may change the order of the tiers, so both lists are sorted and compared as sets of
    // angles. The small tolerance allows for rounding in the subtraction.
    std::sort(turned.begin(), turned.end());
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(sorted.size(), turned.size());
    for (std::size_t i = 0; i < turned.size(); ++i)
        EXPECT_NEAR(sorted[i], turned[i], 1e-9);
    // Cleared by hand after the flip set it, so that an undo which marks the design as modified
    // would be caught.
    designModified = false;
    // Pretends that a tier is being re-cut. Undo must drop this index, since it may not fit the
    // tiers of the design that comes back; -1 means none.
    view->session().editedTierIndex = 1;
    pressCtrl('Z');
    // Compared exactly, without the tolerance used above: undo has to bring back the very values
    // that were read, not angles turned over a second time.
    EXPECT_EQ(angles(), read);
    EXPECT_EQ(view->session().editedTierIndex, -1);
    EXPECT_FALSE(designModified) << "undo leaves the star";
    pressCtrl('Y');
    EXPECT_EQ(angles(), flipped);
    EXPECT_GE(renders.renders, 1);
}

// Crown and pavilion meeting at two heights: no continuous girdle.
void makeBrokenGirdle(Design& design)
{
    // The guard holds the design's lock while its tiers are replaced, and lets go when the
    // function returns, before a test gives the next command.
    MutexGuard guard(design.lock);
    design.tiers.clear();
    // One tier on each side of 90 degrees: 30 for the crown and 150 for the pavilion.
    for (const double angle : {30.0, 150.0}) {
        Tier tier;
        tier.angle = angle;
        Facet facet;
        // Both facets share the edge from (1, 0, 0.5) to (0, 1, 0), whose ends lie at heights 0.5
        // and 0, so the line where they meet is not level. The third point is the tip, at 1 for
        // the crown and at -1 for the pavilion.
        facet.points = {{1, 0, 0.5}, {0, 1, 0}, {0, 0, angle < 90 ? 1.0 : -1.0}};
        tier.facets.push_back(facet);
        design.tiers.push_back(tier);
    }
}

TEST_F(MainViewTest, GirdleToolsRefuseWithoutAContinuousGirdle)
{
    build();
    const struct {
        int menu, command;
        const char* title;
        const char* message;
        const char* secondLine;
        int modeWhenContinuous; // -1: the manual optimizer opens instead
    } cases[] = {
        {MENU_EDIT, EDIT_RESIZE_GIRDLE, "Cannot scale girdle", "Scale operation requires continuous girdle", "",
         MAST_MODE_RESIZE_GIRDLE},
        {MENU_EDIT, EDIT_SCALE_Z, "Cannot perform Tangent Ratio", "Tangent ratio requires continuous girdle", "",
         MAST_MODE_TANGENT_RATIO},
        {MENU_TOOLS, TOOLS_MANUAL_OPTIMIZER, "Cannot launch Manual Optimizer",
         "Tangent ratio operations like Manual Optimizer", "require a continuous girdle", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        makeBrokenGirdle(*currentDesign);
        // Sets cut mode again for each case, since the case before may have ended in a tool mode.
        // A refused command must leave the mast in it.
        putMastIn(MAST_MODE_CUT);
        handleMenuCommand(c.menu, c.command);
        ASSERT_TRUE(view->errorDialog->open);
        EXPECT_STREQ(view->errorDialog->title, c.title);
        EXPECT_STREQ(view->errorDialog->message, c.message);
        EXPECT_STREQ(view->errorDialog->secondLine, c.secondLine);
        EXPECT_EQ(mastView->mode, MAST_MODE_CUT);
        view->errorDialog->close();

        // The same command on a cube, which has a continuous girdle, now works. This shows that
        // the girdle was the reason for the refusal.
        currentDesign->resetToCube(1.0);
        handleMenuCommand(c.menu, c.command);
        EXPECT_FALSE(view->errorDialog->open);
        // The optimizer has no mast mode to check. Its count of exactly 1 also says that the
        // refused attempt before did not open it.
        if (c.modeWhenContinuous >= 0)
            EXPECT_EQ(mastView->mode, c.modeWhenContinuous);
        else
            EXPECT_EQ(parts.toolsShown[MainTool::ManualOptimizer], 1);
    }

    // Reverse Index Order also leaves a tool mode first, and is undone as one edit.
    putMastIn(MAST_MODE_TANGENT_RATIO);
    // The flag is cleared first, so that the check below shows what the reversal itself did.
    designModified = false;
    handleMenuCommand(MENU_EDIT, EDIT_REVERSE_INDEX_ORDER);
    EXPECT_EQ(mastView->mode, MAST_MODE_CUT);
    EXPECT_TRUE(designModified);
    EXPECT_TRUE(view->session().undoRing.canUndo());
}

TEST_F(MainViewTest, OpenThroughTheFileDialog)
{
    const std::string good = samplePath("trichecker12.asc");
    build();
    appConfig->setBool("USE_SYSTEM_OPEN_DIALOG", true); // else the design file browser shows
    answerDialogWith(good);
    // The new design is unchanged, so no question comes between the key and the file dialog.
    pressCtrl('O');
    EXPECT_EQ(currentDesignPath, good);
    // The design goes by the file's name without its folder and ending.
    EXPECT_STREQ(currentDesign->name, "trichecker12");
    EXPECT_FALSE(designModified);
    EXPECT_EQ(parts.recents, std::vector<std::string> {good});
}

TEST_F(MainViewTest, EscapeLeavesEachToolModeItsOwnWay)
{
    build();
    // The first three modes are left at once and their scratch design is thrown away. Scale X-Y
    // and Split & Stretch keep both mode and scratch when the main view gets Escape.
    const struct {
        int mode;
        bool scratchReset;
        int modeAfter;
    } cases[] = {{MAST_MODE_TANGENT_RATIO, true, 0},
                 {MAST_MODE_RESIZE_GIRDLE, true, 0},
                 {MAST_MODE_ROTATE_BY_INDEX, true, 0},
                 {MAST_MODE_SCALE_XY, false, MAST_MODE_SCALE_XY},
                 {MAST_MODE_SPLIT_STRETCH, false, MAST_MODE_SPLIT_STRETCH}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        putMastIn(c.mode);
        // 7 is a gear the design does not have. If the scratch gear equals the design's
        // afterwards, the scratch was made anew from the design; if it is still 7, nothing touched
        // it.
        currentDesign->getScratch().gear = 7;
        view->onKey(KEY_ESCAPE);
        EXPECT_EQ(currentDesign->getScratch().gear == currentDesign->gear, c.scratchReset);
        EXPECT_EQ(mastView->mode, c.modeAfter);
        if (c.scratchReset) {
            EXPECT_EQ(mastView->flash, 0) << "no flash";
        }
    }

    // Cut mode: the mast's tool resets, keeping its angle.
    putMastIn(MAST_MODE_CUT);
    view->onKey(KEY_ESCAPE);
    EXPECT_TRUE(mastToolReset());
    EXPECT_TRUE(mastAngleKept()) << "the angle stays";

    // Cut mode during a re-cut: the design before it comes back (and with it the mast's start).
    putMastIn(MAST_MODE_CUT);
    const int gear = currentDesign->gear;
    // The order matters: the snapshot is taken first, with the old gear, and the change to 50
    // follows. A tier index of 0 or more then marks a re-cut, which tells Escape to bring the
    // snapshot back instead of only resetting the tool.
    view->session().pushUndo();
    currentDesign->gear = 50;
    view->session().editedTierIndex = 2;
    view->onKey(KEY_ESCAPE);
    EXPECT_EQ(currentDesign->gear, gear);
    EXPECT_EQ(view->session().editedTierIndex, -1);
    EXPECT_TRUE(mastToolReset());
}

TEST_F(MainViewTest, UnderADialogOnlySavePrintAndSaveAsKeysAct)
{
    build();
    openFixture();
    // A tier is selected before the dialog opens, so Delete has a target. Otherwise an unchanged
    // count would not show that the key was held back.
    const std::size_t tiers = selectFirstTierRow();
    // A snapshot with the old gear, then the change: an undo that got through would take the gear
    // back from 50.
    view->session().pushUndo();
    currentDesign->gear = 50;
    view->showError("Error", "Could not load file", "");
    ASSERT_EQ(inputManager->inputRoot, view->errorDialog);
    // With unsaved changes, New and Open would each show their question, so the closed question
    // dialogs below prove that those keys did nothing.
    designModified = true;
    pressCtrl('Z');
    pressCtrl('N');
    pressCtrl('O');
    // Set only now, after the Ctrl keys, as a mode that Escape would leave if it were not held
    // back.
    putMastIn(MAST_MODE_RESIZE_GIRDLE);
    view->onKey(KEY_ESCAPE);
    view->onKey(KEY_DELETE);
    EXPECT_EQ(currentDesign->gear, 50);
    EXPECT_FALSE(view->newConfirmDialog->open);
    EXPECT_FALSE(view->openConfirmDialog->open);
    EXPECT_EQ(mastView->mode, MAST_MODE_RESIZE_GIRDLE);
    EXPECT_EQ(currentDesign->tiers.size(), tiers) << "no tier deleted";

    pressCtrl('P');
    EXPECT_EQ(parts.sheets, std::vector<bool> {false}) << "Modern by default";
    // The fixture came from an .asc file, so even plain save asks for a place and adds .lpz to the
    // answer.
    answerDialogWith(dir.file("under"));
    pressCtrl('S');
    EXPECT_EQ(currentDesignPath, dir.file("under.lpz"));
    EXPECT_FALSE(designModified);
    EXPECT_EQ(inputManager->inputRoot, view->errorDialog) << "the dialog is still there";

    // The same key with the same selection works once the dialog is gone, so it was the dialog
    // that held Delete back.
    view->errorDialog->close();
    view->onKey(KEY_DELETE);
    EXPECT_EQ(currentDesign->tiers.size(), tiers - 1) << "the selected tier deleted";
    appConfig->setString("PRINT_LAYOUT", "classic");
    pressCtrl('P');
    EXPECT_TRUE(parts.sheets.back());
}

TEST_F(MainViewTest, PrintLayoutClassicInAnyCasePrintsClassicAndAnythingElseModern)
{
    build();
    // Only the word "classic" selects the classic sheet. An empty or unknown setting falls back to
    // modern and is not an error.
    const struct {
        const char* layout;
        bool classic;
    } cases[] = {{"classic", true}, {"CLASSIC", true}, {"Classic", true},
                 {"Modern", false}, {"", false},       {"xyz", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        appConfig->setString("PRINT_LAYOUT", c.layout);
        // Emptied for each case, so the comparison also checks that one print asks for exactly one
        // sheet.
        parts.sheets.clear();
        view->onPrint();
        EXPECT_EQ(parts.sheets, std::vector<bool> {c.classic});
    }
}

TEST_F(MainViewTest, NewOpenAndQuitAskWithUnsavedChanges)
{
    build();
    designModified = true;
    // 50 marks the old design. The new one has 96, so the gear tells whether the design was really
    // replaced.
    currentDesign->gear = 50;
    view->onNew();
    ASSERT_TRUE(view->newConfirmDialog->open);
    EXPECT_STREQ(view->newConfirmDialog->message, "You will lose any unsaved changes, continue?");
    // This is how the tests press a button: result is 1 for yes and 0 for no, and close() then
    // acts on it. It has to be set before close(), which reads it.
    view->newConfirmDialog->result = 1;
    view->newConfirmDialog->close();
    EXPECT_EQ(currentDesign->gear, 96);
    EXPECT_FALSE(designModified);

    designModified = true;
    answerDialogWith("");
    view->onOpen();
    ASSERT_TRUE(view->openConfirmDialog->open);
    view->openConfirmDialog->result = 0;
    view->openConfirmDialog->close();
    EXPECT_TRUE(designModified);

    quitRequested = 0;
    // The second request comes while the first question is open and must not show it again. The
    // dialog would then cover itself, and closing it could not lead back to the main view.
    confirmQuit();
    confirmQuit();
    ASSERT_TRUE(view->quitConfirmDialog->open);
    EXPECT_EQ(inputManager->inputRoot, view->quitConfirmDialog) << "asked once";
    view->quitConfirmDialog->result = 0;
    view->quitConfirmDialog->close();
    EXPECT_EQ(quitRequested, 0);
    // No left the unsaved changes in place, so a new request asks again, and this time Yes sets
    // the global.
    confirmQuit();
    view->quitConfirmDialog->result = 1;
    view->quitConfirmDialog->close();
    EXPECT_EQ(quitRequested, 1);
    // A global that the program's loop reads and no fixture resets, so the test puts it back
    // itself.
    quitRequested = 0;

    view->showNewerVersionWarning();
    ASSERT_TRUE(view->warningDialog->open);
    EXPECT_STREQ(view->warningDialog->message, "File version is more recent than app version");
    EXPECT_STREQ(view->warningDialog->secondLine, "Design information may be missing");
    // A second warning while the first is open adds no layer: one close() is enough to return the
    // input to the main view.
    view->showNewerVersionWarning();
    EXPECT_EQ(inputManager->inputRoot, view->warningDialog);
    view->warningDialog->close();
    EXPECT_EQ(inputManager->inputRoot, view);
}

// A dialog that its work closes (as a system file dialog or an export's progress does).
class SelfClosingDialog : public UIDialog {
public:
    SelfClosingDialog() : UIDialog(nullptr) { }
    // True only while it is open, so a closed one no longer holds back a quit.
    bool closesByItself() const override { return open != 0; }
};

// A quit request while such a dialog is open waits for it: a question shown over it would be left
// out of the chain of covered roots when it closes. A question left so (open, not shown) does not
// block the next request.
TEST_F(MainViewTest, AQuitRequestWaitsForADialogThatClosesByItself)
{
    build();
    designModified = true;
    SelfClosingDialog work;
    work.show();
    // The request is remembered, not dropped: the question stays closed while
    // quitQuestionPending() turns true.
    confirmQuit();
    EXPECT_FALSE(view->quitConfirmDialog->open) << "nothing shown over the dialog";
    EXPECT_TRUE(view->quitQuestionPending());
    // Asking too early changes nothing. The request stays pending and the dialog keeps the input
    // until it closes.
    askPendingQuit();
    EXPECT_EQ(inputManager->inputRoot, &work);
    work.close();
    askPendingQuit();
    ASSERT_TRUE(view->quitConfirmDialog->open);
    EXPECT_EQ(inputManager->inputRoot, view->quitConfirmDialog) << "asked once the dialog closed";
    // The question covers the main view, not the closed dialog, so its own close() has a living
    // root to return to.
    EXPECT_EQ(view->quitConfirmDialog->coveredRoot, view);
    EXPECT_FALSE(view->quitQuestionPending());
    view->quitConfirmDialog->result = 0;
    view->quitConfirmDialog->close();

    // A question whose covered dialog closed under it: still open, but out of the chain.
    work.show();
    // Shown directly, without confirmQuit and its waiting, to build the broken chain. Closing the
    // dialog beneath hands the input back to the main view while the question still counts as
    // open.
    view->quitConfirmDialog->show();
    work.close();
    ASSERT_EQ(inputManager->inputRoot, view);
    // The open flag alone must not count as being asked already, or the user could no longer quit.
    // Here the question does not have the input, so it is shown again.
    confirmQuit();
    EXPECT_EQ(inputManager->inputRoot, view->quitConfirmDialog) << "asked again";
    view->quitConfirmDialog->result = 1;
    view->quitConfirmDialog->close();
    EXPECT_EQ(quitRequested, 1);
    quitRequested = 0;
}

TEST_F(MainViewTest, MenusHoldTheirItemsAndTheOptionalOnesOnlyWithTheirSettings)
{
    for (const bool options : {false, true}) {
        SCOPED_TRACE(options);
        // Set before build(), since the menus get their items when the screen is made. A change of
        // these settings does not have to show in a screen that already stands.
        appConfig->setBool("ENABLE_SIZER_CHART", options);
        appConfig->setBool("ENABLE_SPLIT_STRETCH", options);
        build();
        std::vector<std::string> file {"New", "Open...", "Save", "Save As...", "Export...", "Print..."};
        std::vector<std::string> edit {"Undo",
                                       "Redo",
                                       "Rotate by index",
                                       "Reverse Index Order",
                                       "Resize Girdle",
                                       "Flip Crown-Pavilion",
                                       "Scale X-Y",
                                       "Scale Z (Tangent ratio)"};
        // The optional items have fixed places: the sizer chart ends the File menu, while Split &
        // Stretch stands before the last two Edit items, which are therefore added after this
        // block.
        if (options) {
            file.push_back("Print Sizer Chart...");
            edit.push_back("Split & Stretch X-Y");
        }
        edit.push_back("Info / Comments...");
        edit.push_back("Preferences...");
        EXPECT_EQ(menuTexts(MENU_FILE), file);
        EXPECT_EQ(menuTexts(MENU_EDIT), edit);
        EXPECT_EQ(menuTexts(MENU_VIEW),
                  (std::vector<std::string> {"All", "Instructions", "Design", "Render", "Fullscreen"}));
        EXPECT_EQ(menuTexts(MENU_TOOLS),
                  (std::vector<std::string> {"Tilt Performance", "Manual Optimizer", "Size / Yield Calculator",
                                             "Light Path Viewer", "Cutting Assistant"}));
        EXPECT_EQ(menuTexts(MENU_HELP), (std::vector<std::string> {"User's Manual", "Tutorials"}));
        // The next round needs a new screen, built with the other settings.
        screen.destroy();
        view = nullptr;
    }
}

TEST_F(MainViewTest, ViewModesTickOneItemAndMenuPicksRoute)
{
    build();
    openFixture();
    const std::size_t tiers = selectFirstTierRow();
    // Collects the ids of all ticked items, so comparing with a list of one also catches an old
    // tick that was not taken away.
    const auto ticked = [this] {
        std::vector<int> ids;
        for (const MenuItem& item : view->menus[MENU_VIEW]->items)
            if (item.checked)
                ids.push_back(item.id);
        return ids;
    };
    EXPECT_EQ(ticked(), std::vector<int> {0});
    // The screen starts in mode 0, and this order makes every pick a real change, ending where it
    // began.
    for (int mode : {3, 1, 2, 0}) {
        SCOPED_TRACE(mode);
        parts.viewModes.clear();
        handleMenuCommand(MENU_VIEW, mode);
        EXPECT_EQ(ticked(), std::vector<int> {mode});
        EXPECT_EQ(parts.viewModes, std::vector<int> {mode}) << "one change per pick";
    }
    // Mode 2 shows the design without the instruction list. Fullscreen is an item of the same menu
    // but no view mode, so the tick stays on 2.
    handleMenuCommand(MENU_VIEW, 2);
    handleMenuCommand(MENU_VIEW, VIEW_FULLSCREEN);
    EXPECT_EQ(ticked(), std::vector<int> {2});
    // The tier's row is still selected, but the user cannot see it, so Delete must not act on it.
    view->onKey(KEY_DELETE);
    EXPECT_EQ(currentDesign->tiers.size(), tiers) << "the instruction list is hidden";
    view->resetAfterLoad();
    EXPECT_EQ(ticked(), std::vector<int> {0});
    EXPECT_EQ(parts.viewModes.back(), 0) << "views and tick agree after a load";

    // Ids that no item has are ignored. The empty map of shown tools further down confirms that
    // neither reached a tool.
    handleMenuCommand(MENU_FILE, -1);
    handleMenuCommand(MENU_EDIT, 99);
    shellRequests = 0;
    // Each pick sets a bit of its own in the global, and the second must add to the first, not
    // replace it.
    handleMenuCommand(MENU_HELP, HELP_USERS_MANUAL);
    handleMenuCommand(MENU_HELP, HELP_TUTORIALS);
    EXPECT_EQ(shellRequests, uint32_t(SHELL_OPEN_MANUAL | SHELL_OPEN_TUTORIALS));
    shellRequests = 0;
    // The main view shows its own dialogs; the parts hear of the tools above screens/.
    handleMenuCommand(MENU_TOOLS, TOOLS_CUTTING_ASSISTANT);
    ASSERT_NE(view->cuttingAssistant, nullptr);
    EXPECT_TRUE(view->cuttingAssistant->open);
    EXPECT_TRUE(parts.toolsShown.empty());
    // The parts get the tilt tool, while the preferences are the main view's own dialog. That is
    // why the map still holds a single tool at the end.
    handleMenuCommand(MENU_TOOLS, TOOLS_TILT_PERFORMANCE);
    handleMenuCommand(MENU_EDIT, EDIT_PREFERENCES);
    EXPECT_FALSE(view->cuttingAssistant->open) << "a tool closes the assistant";
    EXPECT_EQ(parts.toolsShown[MainTool::TiltPerformance], 1);
    ASSERT_NE(view->preferencesDialog, nullptr);
    EXPECT_TRUE(view->preferencesDialog->open);
    EXPECT_EQ(parts.toolsShown.size(), 1u);

    // The hidden sequence opens the game once.
    hiddenKeyPosition = 0;
    for (KeyCode key : HIDDEN_KEY_SEQUENCE)
        view->onKey(key);
    EXPECT_EQ(parts.toolsShown[MainTool::FallingGemGame], 1);
}

// Each Tools item opens a tool of its own, the parts' or the main view's cutting assistant: a row
// added to the menu opens what it names, never nothing.
TEST_F(MainViewTest, EveryToolsItemOpensItsOwnTool)
{
    build();
    currentDesign->resetToCube(1.0); // a continuous girdle, which the optimizer needs
    const std::vector<MenuItem>& items = view->menus[MENU_TOOLS]->items;
    ASSERT_FALSE(items.empty());
    int assistants = 0;
    for (const MenuItem& item : items) {
        SCOPED_TRACE(item.text);
        // A copy of the counts before the pick. It cannot be const, because before[tool] adds a 0
        // for a tool that was not shown yet: its first showing then gives 1 - 0 = 1.
        std::map<MainTool, int> before = parts.toolsShown;
        handleMenuCommand(MENU_TOOLS, item.id);
        EXPECT_FALSE(view->errorDialog->open);
        // The assistant does not go through the parts, so it is looked at separately. The pointer
        // may still be null before its first use.
        const bool assistant = view->cuttingAssistant && view->cuttingAssistant->open;
        int shown = 0;
        for (const auto& [tool, count] : parts.toolsShown)
            shown += count - before[tool];
        EXPECT_EQ(shown + (assistant ? 1 : 0), 1) << "the item opens one thing";
        assistants += assistant ? 1 : 0;
        // Closed after each round, or the next item would be counted together with an assistant
        // left open.
        if (view->cuttingAssistant)
            view->cuttingAssistant->close();
    }
    // With the five items of the menu this means four different tools in the map and one
    // assistant, 4 + 1 = 5. Two items sharing a tool would leave the map too small.
    EXPECT_EQ(assistants, 1);
    EXPECT_EQ(parts.toolsShown.size() + 1, items.size()) << "no two items open the same tool";
    for (const auto& [tool, count] : parts.toolsShown)
        EXPECT_EQ(count, 1);
}

TEST_F(MainViewTest, TheTestRectanglesNameTheMenuTitlesAndTheDialogButtons)
{
    // Drawing needs a GL context, so it is made before the screen. On a machine without a display
    // the test leaves here.
    testing_support::GlTestContext gl(testing_support::SCREEN_TEST_WIDTH, testing_support::SCREEN_TEST_HEIGHT);
    if (!gl.ok())
        LAPIZOR_LEAVE_WITHOUT_DISPLAY(gl.error());
    const std::string rects = dir.file("rects");
    // Names the file for the rectangles before anything is drawn. It is unset at the end, so that
    // later tests do not write to it.
    setenv(TEST_RECTS_ENV_NAME, rects.c_str(), 1);
    setClientSize(testing_support::SCREEN_TEST_WIDTH, testing_support::SCREEN_TEST_HEIGHT);
    build();
    view->draw();
    flushTestRects(); // as the frame pass does after each draw
    const std::string bar = readAll(rects);
    // The space before and the line break after make each search match a whole label at the end of
    // its line, not part of a longer word.
    for (const char* title : {" File\n", " Edit\n", " View\n", " Tools\n", " Help\n"})
        EXPECT_NE(bar.find(title), std::string::npos) << title;
    EXPECT_EQ(bar.find(" OK\n"), std::string::npos);

    confirmQuit();
    view->quitConfirmDialog->draw();
    flushTestRects();
    const std::string question = readAll(rects);
    float yes[4] = {}, no[4] = {};
    for (const auto& [label, box] : {std::pair<const char*, float*> {" Yes\n", yes}, {" No\n", no}}) {
        const size_t end = question.find(label);
        ASSERT_NE(end, std::string::npos) << label;
        // Goes back from the label to the line break before it, so that the numbers are read from
        // the start of that line. On the first line there is none: rfind gives npos, and npos + 1
        // wraps to 0, the start of the text.
        const size_t start = question.rfind('\n', end) + 1;
        ASSERT_EQ(std::sscanf(question.c_str() + start, "%f %f %f %f", &box[0], &box[1], &box[2], &box[3]), 4);
    }
    EXPECT_LT(yes[0] + yes[2], no[0] + no[2]) << "Yes left of No";
    unsetenv(TEST_RECTS_ENV_NAME);
}

} // namespace
