// The index wheel on the main screen: symmetry choices and mirror limits, typed, dragged and
// stepped rollers with their beeps, index lists, the pattern of a re-cut tier, the settings of an
// opened design, the mode menu, the layout and the drawing.
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/geometry/CutCalculator.h"
#include "core/model/AngleConvention.h"
#include "core/model/Design.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/DebugLog.h"
#include "screens/DesignView.h"
#include "screens/IndexWheelView.h"
#include "screens/MainView.h"
#include "screens/MastView.h"
#include "screens/UIIndexWheelDialog.h"
#include "tests/support/BuiltSkin.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/MainScreenScope.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestPaths.h"
#include "ui/ClipStack.h"
#include "ui/DocumentState.h"
#include "ui/ThemePalette.h"
#include "ui/UIEditCtrl.h"
#include "ui/UIFocusManager.h"
#include "ui/UIImageSelector.h"
#include "ui/UIInputManager.h"
#include "ui/UIMenu.h"
#include "ui/UIMetrics.h"
#include "ui/UINumericEdit.h"
#include "ui/UIPrecisionSlider.h"
#include "ui/UIPropertyList.h"
#include "ui/WidgetDrawing.h"

namespace {

using testing_support::TempHome;

// keepLine is a plain function without state of its own, so the lines it collects live here. SetUp
// empties the list, which keeps one test's beeps out of the next.
std::vector<std::string> logLines;
void keepLine(const char* line) { logLines.emplace_back(line); }

// Counts the log lines that are exactly "beep" since SetUp. It is a running total, so a test of a
// single entry compares the count before and after it.
int beeps()
{
    int n = 0;
    for (const std::string& line : logLines)
        n += line == "beep";
    return n;
}

// A tier of facets at the given teeth of a gear.
Tier tierAtTeeth(const std::vector<double>& teeth, int gear, double angle = 41)
{
    Tier tier;
    tier.angle = angle;
    tier.depth = 1;
    for (double t : teeth) {
        Facet f;
        // Tooth 24 of a 96 gear stands at 24 * 360 / 96 = 90 degrees. The facets get an angle and
        // a normal but no corner points, so a tier made here has an outline only after a rebuild.
        f.indexAngle = t * 360.0 / gear;
        anglesToNormal(angle, f.indexAngle, f.normal);
        tier.facets.push_back(f);
    }
    return tier;
}

class IndexWheelTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The client size as the test set it (none, or the drawing tests' own).
        screen = std::make_unique<testing_support::MainScreenScope>(0, 0);
        logLines.clear();
        // The sink is set before the screen is built, so a beep during the building would be
        // counted too.
        previousSink = setDebugLogSink(keepLine);
        view = &screen->build();
        wheel = indexWheelView;
        ASSERT_NE(wheel, nullptr);
        wheel->draw(); // the wheel follows the design's gear at its first draw
    }
    // The screen goes first, while keepLine is still the sink; the earlier sink comes back only
    // when no widget is left to log.
    void TearDown() override
    {
        screen.reset();
        setDebugLogSink(previousSink);
    }

    // Types the text into a field as the user would: focus, keys, then Enter.
    void type(UIControl* field, const char* text, bool enter = true)
    {
        focusManager->setFocus(field);
        // A single backspace has to empty the field, which relies on the focus having selected its
        // whole text. Without that the new digits would join the old ones.
        field->onKey(KEY_BACKSPACE);
        for (const char* c = text; *c; ++c)
            field->onKey(KeyCode(*c));
        // Enter commits the value. Without it the text stays in the field as an unfinished entry,
        // which the test of the warning colour needs.
        if (enter)
            field->onKey(KEY_ENTER);
    }
    // Writing the gear into the design does not reach the wheel by itself; the wheel compares and
    // follows when it is drawn, hence the draw here.
    void useGear(int teeth)
    {
        currentDesign->gear = teeth;
        wheel->draw();
    }
    // What the field shows once it is drawn.
    static std::string shown(UINumericEdit* field)
    {
        char text[64];
        std::snprintf(text, sizeof text, field->format, double(field->value));
        return text;
    }

    TempHome home;
    std::unique_ptr<testing_support::MainScreenScope> screen;
    DebugLogSink previousSink = nullptr;
    MainView* view = nullptr;
    IndexWheelView* wheel = nullptr;
};

TEST_F(IndexWheelTest, SymmetryChoicesAndMirrorLimitsFollowTheGear)
{
    // The choices are the divisors of the gear without the gear itself: 77 gives 1, 7 and 11, and
    // the prime 29 leaves only 1.
    const struct {
        int gear;
        std::vector<int> choices;
    } gears[] = {{96, {1, 2, 3, 4, 6, 8, 12, 16, 24, 32, 48}}, {77, {1, 7, 11}}, {29, {1}}};
    for (const auto& g : gears) {
        SCOPED_TRACE(g.gear);
        useGear(g.gear);
        EXPECT_EQ(wheel->symmetryChoices, g.choices);
        EXPECT_EQ(wheel->maxSymmetry, g.choices.back());
        // Tooth 0 and the last tooth are the same place. The wheel holds 0 after a gear change
        // while the field shows the gear's tooth count.
        EXPECT_EQ(wheel->startIndex, 0);
        EXPECT_EQ(shown(wheel->startField), std::to_string(g.gear));
        // A gear change alone does not correct the symmetry: 8 stays even on 77 teeth, where it is
        // no choice. The correction comes with the next entry in the field.
        EXPECT_EQ(wheel->symmetry, 8);
    }
    useGear(96);
    // The limit is half the teeth of one section, less one: 96 / 8 = 12 teeth give 6 - 1 = 5, and
    // 96 / 24 = 4 teeth give 2 - 1 = 1. A larger mirror would meet the mirrored facet of the next
    // section.
    const struct {
        int symmetry, limit;
    } limits[] = {{8, 5}, {16, 2}, {24, 1}, {6, 7}};
    for (const auto& l : limits) {
        wheel->setSymmetry(l.symmetry);
        EXPECT_EQ(wheel->mirrorLimit, l.limit) << l.symmetry;
    }
}

TEST_F(IndexWheelTest, TheStartIndexFoldsIntoTheGearByTypingDragAndWheel)
{
    useGear(96);
    // Entries fold into 1 to 96, so 100 becomes 4 and a typed 0 is stored as 96, unlike the 0 that
    // a gear change leaves.
    const struct {
        const char* typed;
        int start;
    } cases[] = {{"100", 4}, {"0", 96}, {"97", 1}, {"96", 96}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        type(wheel->startField, c.typed);
        EXPECT_EQ(wheel->startIndex, c.start);
        EXPECT_EQ(shown(wheel->startField), std::to_string(c.start));
        // One tooth is 3.75 degrees, so start 4 turns the calculator by 15 degrees and start 96 by
        // a full 360.
        EXPECT_DOUBLE_EQ(basicCutCalculator->rotation, 360.0 / 96 * c.start);
        EXPECT_EQ(designView->markerFade, 2);
    }
    EXPECT_EQ(beeps(), 0) << "a start index never beeps";
    // This number is far beyond the range of an int. Which tooth it lands on is left open; it only
    // has to be one of the gear.
    type(wheel->startField, "1000000000000000000000000000000");
    EXPECT_GE(wheel->startIndex, 1);
    EXPECT_LE(wheel->startIndex, 96);

    // A wheel notch away from the user at 96 gives 1.
    type(wheel->startField, "96");
    wheel->onWheel(-1, wheel->startRect.cx, wheel->startRect.cy);
    EXPECT_EQ(wheel->startIndex, 1);

    // A drag of 20 units to the left is one tooth on; past the gear it wraps to 1.
    type(wheel->startField, "95");
    const float x = wheel->startRect.cx, y = wheel->startRect.cy;
    wheel->onTouchDown(0, x, y);
    EXPECT_EQ(focusManager->focused, wheel->startField);
    wheel->onTouchMove(0, x - 20, y);
    // From 95, 20 units to the left give 96, and 40 units from the press give 97, which wraps to
    // 1.
    EXPECT_EQ(wheel->startIndex, 96);
    wheel->onTouchMove(0, x - 40, y);
    EXPECT_EQ(wheel->startIndex, 1);
    EXPECT_STREQ(wheel->startField->typedText, "1");
    EXPECT_EQ(wheel->startField->selectionEnd, 1) << "the text is selected while dragging";
    wheel->onTouchUp(0, x - 40, y);
    EXPECT_EQ(wheel->dragField[0], INDEX_DRAG_NONE);
}

// A field reports also when a dialog shown over the screen takes its focus; the lap plane shows
// a value the cutter changed, so a field left as it was raises none (tooth 0 shows as 96).
TEST_F(IndexWheelTest, AFieldThatOnlyLosesTheFocusShowsNoLapPlane)
{
    useGear(96);
    for (UINumericEdit* field : {wheel->startField, wheel->symmetryField, wheel->mirrorField}) {
        SCOPED_TRACE(shown(field));
        designView->markerFade = 0;
        focusManager->setFocus(field);
        // The field reports as it loses the focus although nothing was typed, which is the case
        // under test. markerFade was set to 0 just before, so a change of it can only come from
        // here.
        focusManager->killFocus(field);
        EXPECT_EQ(designView->markerFade, 0);
    }
    // Leaving the start field stored the 96 it showed in place of the 0 held before. It is the
    // same tooth, so it did not count as a change.
    EXPECT_EQ(wheel->startIndex, 96);
    type(wheel->symmetryField, "4");
    EXPECT_EQ(designView->markerFade, 2) << "a typed change shows it";
}

TEST_F(IndexWheelTest, SymmetryAndMirrorBeepAndClampOutOfRange)
{
    // The rows build on each other, since symmetry and mirror carry over from one to the next; a
    // new row in the middle changes what the later ones expect. Cleared fields fall back to
    // symmetry 1 and mirror 0 without a beep. At symmetry 48 a section has two teeth, so the
    // mirror limit is 2 / 2 - 1 = 0.
    const struct {
        int gear;
        const char* field; // "s" symmetry, "m" mirror
        const char* typed;
        bool beep;
        int symmetry, mirror;
    } steps[] = {
        {77, "s", "12", true, 11, 0},
        {29, "s", "2", true, 1, 0},
        {96, "s", "16", false, 16, 0},
        {96, "m", "3", true, 16, 2},
        {96, "s", "8", false, 8, 2}, // the mirror stays; the limit rises to 5
        {96, "m", "5", false, 8, 5},
        {96, "s", "24", false, 24, 1}, // the limit falls to 1, and the mirror with it
        {96, "s", "", false, 1, 1},
        {96, "m", "", false, 1, 0},
        {96, "s", "1000000000000000000000000000000", true, 48, 0},
        {96, "m", "1000000000000000000000000000000", true, 48, 0},
    };
    int gear = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(std::string(s.field) + " " + s.typed);
        // The gear is set only when it differs from the row before. The 0 at the start makes the
        // first row set it.
        if (s.gear != gear)
            useGear(gear = s.gear);
        const int before = beeps();
        type(std::strcmp(s.field, "s") == 0 ? wheel->symmetryField : wheel->mirrorField, s.typed);
        // The test asks only whether the count rose, so an entry that beeps more than once still
        // passes.
        EXPECT_EQ(beeps() > before, s.beep);
        EXPECT_EQ(wheel->symmetry, s.symmetry);
        EXPECT_EQ(wheel->mirror, s.mirror);
        EXPECT_EQ(shown(wheel->mirrorField), std::to_string(s.mirror)) << "shown at once";
        EXPECT_EQ(basicCutCalculator->symmetry, s.symmetry);
        EXPECT_EQ(basicCutCalculator->mirror, s.mirror);
    }
    EXPECT_EQ(wheel->mirrorLimit, 0);
}

TEST_F(IndexWheelTest, IndexListsAreNormalisedAndKeptWhole)
{
    useGear(96);
    // The typed order is kept and a repeated tooth is dropped: in "3-1-3-100" the second 3 goes
    // and 100 folds to 4. Empty parts are skipped and letters after a number ignored. A part
    // without digits reads as 0, which is shown as 96.
    const struct {
        const char* text;
        std::vector<int> list;
        const char* shown;
    } cases[] = {{"3-1-3-100", {3, 1, 4}, "3-1-4"},
                 {"96", {0}, "96"},
                 {"--5--", {5}, "5"},
                 {"", {}, ""},
                 {"+7- 2x-abc", {7, 2, 0}, "7-2-96"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        wheel->setMode(INDEX_MODE_ARBITRARY, false);
        focusManager->setFocus(wheel->listField);
        wheel->listField->setText(c.text);
        // The list is read from the field when the focus leaves it, so setText alone would not
        // reach the calculator.
        focusManager->killFocus(wheel->listField);
        EXPECT_EQ(wheel->mode, INDEX_MODE_ARBITRARY);
        EXPECT_EQ(arbitraryCutCalculator->indexList, c.list);
        EXPECT_STREQ(wheel->listField->text, c.shown);
        EXPECT_EQ(currentCutCalculator, arbitraryCutCalculator);
    }

    // Every tooth of a 360 gear: the list stays whole, even past what the field can hold.
    useGear(360);
    // Written out, the list takes 9 + 180 + 783 = 972 digits and 359 dashes, 1331 characters in
    // all, which is more than the field takes. The remainder turns tooth 360 into the 0 that the
    // calculator holds.
    std::vector<int> all;
    for (int t = 1; t <= 360; ++t)
        all.push_back(t % 360);
    wheel->setIndexList(all);
    EXPECT_EQ(arbitraryCutCalculator->indexList, all);
    const std::string field = wheel->listField->text;
    EXPECT_LE(field.size(), 1023u);
    // indexListText keeps the full text, and the field shows a beginning of it. The next character
    // of the full text must be a dash, or the last number shown would be a wrong, shorter one.
    EXPECT_EQ(wheel->indexListText.compare(0, field.size(), field), 0);
    EXPECT_EQ(wheel->indexListText[field.size()], '-') << "never cut inside a number";
    // Leaving the field as it is keeps all of it.
    focusManager->setFocus(wheel->listField);
    focusManager->killFocus(wheel->listField);
    // Reading the shortened text back here would lose the teeth at the end of the list.
    EXPECT_EQ(arbitraryCutCalculator->indexList, all);
}

TEST_F(IndexWheelTest, ARecutTierSetsUpItsPattern)
{
    useGear(96);
    // Four facets 24 teeth apart are symmetry 4. In the second row each pair lies two teeth to
    // either side of 0, 24, 48 and 72, with 94 standing for -2, which gives mirror 2. The third
    // row is the first one turned by 3. The teeth 1, 5 and 40 have no such order and become a
    // list.
    const struct {
        std::vector<double> teeth;
        int mode, start, symmetry, mirror;
        const char* list;
    } cases[] = {
        {{0, 24, 48, 72}, INDEX_MODE_SYMMETRICAL, 0, 4, 0, ""},
        {{2, 22, 26, 46, 50, 70, 74, 94}, INDEX_MODE_SYMMETRICAL, 0, 4, 2, ""},
        {{3, 27, 51, 75}, INDEX_MODE_SYMMETRICAL, 3, 4, 0, ""},
        {{1, 5, 40}, INDEX_MODE_ARBITRARY, 0, 0, 0, "1-5-40"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.teeth.size());
        // Detection may switch to the other calculator, so both get the side; the check then holds
        // whichever one is current afterwards.
        basicCutCalculator->setSide(CUT_SIDE_CROWN);
        arbitraryCutCalculator->setSide(CUT_SIDE_CROWN);
        wheel->detectTierSymmetry(tierAtTeeth(c.teeth, 96));
        EXPECT_EQ(wheel->mode, c.mode);
        EXPECT_EQ(currentCutCalculator->side, CUT_SIDE_CROWN) << "the side is kept";
        // The start, symmetry and mirror of a list row are placeholders and are not compared.
        if (c.mode == INDEX_MODE_ARBITRARY) {
            EXPECT_STREQ(wheel->listField->text, c.list);
            continue;
        }
        EXPECT_EQ(wheel->startIndex, c.start);
        EXPECT_EQ(shown(wheel->startField), std::to_string(c.start == 0 ? 96 : c.start));
        EXPECT_EQ(wheel->symmetry, c.symmetry);
        EXPECT_EQ(wheel->mirror, c.mirror);
    }
    // A tier without facets leaves the wheel as it is.
    wheel->setMode(INDEX_MODE_SYMMETRICAL, false);
    // The symmetry differs from the 4 that the rows above found, so the checks below would notice
    // a detection that wrote a result for an empty tier.
    type(wheel->symmetryField, "6");
    const int start = wheel->startIndex;
    const int mirror = wheel->mirror;
    wheel->detectTierSymmetry(Tier());
    EXPECT_EQ(wheel->symmetry, 6);
    EXPECT_EQ(wheel->mode, INDEX_MODE_SYMMETRICAL);
    EXPECT_EQ(wheel->startIndex, start);
    EXPECT_EQ(wheel->mirror, mirror);
    EXPECT_EQ(currentCutCalculator, basicCutCalculator);
}

TEST_F(IndexWheelTest, ModeChangesKeepTheAngleAndARecutCarriesDepthAndSide)
{
    useGear(96);
    // The mode change is expected to leave this view, so the test has to start in one that is not
    // the combined view.
    view->setViewMode(VIEW_MODE_INSTRUCTIONS);
    basicCutCalculator->setAngle(33);
    // The mast panel's sliders away from their defaults, silently: a tool reset moves them back,
    // but for the angle, which it keeps.
    mastView->setAngleSliderSilently(33);
    mastView->setDepthSliderSilently(1.5);
    // If the slider already stood at its default, the later check that the tool reset moved it
    // back would prove nothing.
    ASSERT_NE(mastView->depthSlider->getValue(), mastView->depthSlider->defaultValue);
    wheel->onEvent(wheel->modeButton, EVENT_CHANGED);
    ASSERT_TRUE(wheel->modeMenu->open);
    // Choosing from the menu takes two steps: the row is marked, and closing the menu applies it.
    wheel->modeMenu->selected = 1;
    wheel->modeMenu->close();
    EXPECT_EQ(wheel->mode, INDEX_MODE_ARBITRARY);
    EXPECT_EQ(currentCutCalculator, arbitraryCutCalculator);
    EXPECT_DOUBLE_EQ(arbitraryCutCalculator->getAngle(), 33);
    EXPECT_EQ(view->viewMode(), VIEW_MODE_ALL) << "the list is shown beside the other views again";
    EXPECT_EQ(mastView->depthSlider->getValue(), mastView->depthSlider->defaultValue) << "the mast tool resets";
    EXPECT_EQ(mastView->angleSlider->getValue(), 33) << "keeping its angle";
    EXPECT_TRUE(wheel->modeMenu->items[1].checked);
    EXPECT_FALSE(wheel->modeMenu->items[0].checked);

    // While a tier is re-cut the list comes from it, and depth, angle and side go along.
    view->session().tierEditBackup = std::make_unique<Design>(*currentDesign);
    // The tier goes only into the backup copy, after the copy was made. A list holding its teeth
    // therefore cannot have come from the current design.
    view->session().tierEditBackup->tiers.push_back(tierAtTeeth({5, 29, 53}, 96));
    view->session().editedTierIndex = int(view->session().tierEditBackup->tiers.size()) - 1;
    // Back to symmetrical first, so that the next setMode is a real change and builds the list
    // from the tier.
    wheel->setMode(INDEX_MODE_SYMMETRICAL, false);
    basicCutCalculator->setDepth(1.25);
    basicCutCalculator->setSide(CUT_SIDE_CROWN);
    mastView->setDepthSliderSilently(1.25);
    wheel->setMode(INDEX_MODE_ARBITRARY, false);
    EXPECT_EQ(arbitraryCutCalculator->indexList, (std::vector<int> {5, 29, 53}));
    EXPECT_DOUBLE_EQ(arbitraryCutCalculator->getDepth(), 1.25);
    EXPECT_EQ(arbitraryCutCalculator->side, CUT_SIDE_CROWN);
    EXPECT_EQ(mastView->depthSlider->getValue(), 1.25f) << "no mast tool reset during a re-cut";
    // An index that names no tier of the copy builds no list.
    view->session().editedTierIndex = 99;
    wheel->setMode(INDEX_MODE_SYMMETRICAL, false);
    wheel->setMode(INDEX_MODE_ARBITRARY, false);
    // The list from the valid index is still there: an index out of range neither reads past the
    // tiers nor empties the list.
    EXPECT_EQ(arbitraryCutCalculator->indexList, (std::vector<int> {5, 29, 53}));
    view->session().editedTierIndex = -1;
}

TEST_F(IndexWheelTest, AnOpenedDesignGivesItsIndexSettings)
{
    // On 96 teeth a step is 3.75 degrees, so base 3 gives 11.25 and base 5 gives 18.75. The stored
    // mirror 9 exceeds the limit of 5 for symmetry 8 and is not lowered, since opening a design
    // must not change its settings.
    const struct {
        int gear, base, symmetry, mirror;
        int start, shownSymmetry, shownMirror;
        double rotation; // degrees of the start index on the wheel's gear
    } cases[] = {
        {96, 3, 6, 1, 3, 6, 1, 11.25},
        {96, 0, 8, 9, 0, 8, 9, 0},    // a mirror above the limit stays as stored
        {0, 5, 0, 0, 5, 1, 0, 18.75}, // a damaged gear and symmetry: 96 teeth, one facet
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base);
        currentDesign->gear = c.gear;
        currentDesign->base = c.base;
        currentDesign->symmetry = c.symmetry;
        currentDesign->mirror = c.mirror;
        wheel->syncFromDesign();
        EXPECT_EQ(wheel->gear, safeGearTeeth(c.gear));
        EXPECT_EQ(wheel->startIndex, c.start);
        EXPECT_EQ(shown(wheel->startField), std::to_string(c.start == 0 ? 96 : c.start));
        EXPECT_EQ(wheel->symmetry, c.shownSymmetry);
        EXPECT_EQ(wheel->mirror, c.shownMirror);
        EXPECT_DOUBLE_EQ(basicCutCalculator->rotation, c.rotation);
        // Drawing sets the start index to 0 when it finds a new gear. After syncFromDesign the
        // gear has to count as known, even a damaged one that was replaced by 96, or the opened
        // start index would be lost.
        wheel->draw();
        EXPECT_EQ(wheel->startIndex, c.start) << "the next frame keeps it";
    }
}

// ---- Layout and drawing at 1024 x 768 ----

class IndexWheelDrawTest : public IndexWheelTest {
protected:
    void SetUp() override
    {
        if (!testing_support::displayPresent())
            LAPIZOR_LEAVE_WITHOUT_DISPLAY("no display (the test script starts Xvfb)");
        gl = std::make_unique<testing_support::GlTestContext>(testing_support::SCREEN_TEST_WIDTH,
                                                              testing_support::SCREEN_TEST_HEIGHT);
        if (!gl->ok())
            LAPIZOR_LEAVE_WITHOUT_DISPLAY("no OpenGL context: " + gl->error());
        // The size has to be set before the base SetUp, whose screen scope takes over the size it
        // finds. The context also has to exist before the screen is built.
        setClientSize(testing_support::SCREEN_TEST_WIDTH, testing_support::SCREEN_TEST_HEIGHT);
        IndexWheelTest::SetUp();
        view->layout();
    }
    // Draws one complete frame. The 2D projection and the canvas state are set afresh each time,
    // so a frame does not depend on what was drawn before it.
    void frame()
    {
        gl->setUp2D();
        beginCanvasFrame();
        view->draw();
    }
    // TearDown has released the screen by the time this member is destroyed, so the widgets are
    // gone before their context.
    std::unique_ptr<testing_support::GlTestContext> gl;
};

TEST_F(IndexWheelDrawTest, TheBarIsLaidOutFromTheMetrics)
{
    // The rollers stand 4 units apart: the gear ends at 52 and the mode starts at 56. The list
    // spans 108 to 681, the room of the start, symmetry and mirror rollers together, because it
    // takes their place in the other mode.
    const struct {
        const char* name;
        const UIRect& r;
        float x1, x2;
    } rects[] = {{"gear", wheel->gearRect, 4, 52},        {"mode", wheel->modeRect, 56, 104},
                 {"start", wheel->startRect, 108, 485},   {"symmetry", wheel->symmetryRect, 489, 581},
                 {"mirror", wheel->mirrorRect, 585, 681}, {"list", wheel->listRect, 108, 681}};
    for (const auto& r : rects) {
        SCOPED_TRACE(r.name);
        EXPECT_FLOAT_EQ(r.r.x1, r.x1);
        EXPECT_FLOAT_EQ(r.r.x2, r.x2);
        EXPECT_FLOAT_EQ(r.r.y1, 24);
        EXPECT_FLOAT_EQ(r.r.y2, 72);
    }
    EXPECT_EQ(view->hitTest(0, 300, 50), wheel) << "presses on a roller reach the wheel";
}

TEST_F(IndexWheelDrawTest, RollersDrawTheMirrorTheWarningAndTheRunningStart)
{
    useGear(96);
    type(wheel->mirrorField, "2");
    // Without the focus the field is drawn at rest, so a selection or caret cannot disturb the
    // colours that are read.
    focusManager->killFocus(nullptr);
    frame();
    // The window has 1.28 pixels to a canvas unit, so this point is at about (326.6, 69.5): 30
    // units right of the start roller's centre and just above its lower edge. With teeth 22 units
    // apart it lies between the first and second neighbour, inside a mirror of 2.
    const testing_support::Rgba8 bar = gl->pixel(418, 89);
    const RgbaColor& accent = themePalette[THEME_ACCENT];
    EXPECT_NEAR(bar.r, accent.r * 255, 2);
    EXPECT_NEAR(bar.g, accent.g * 255, 2);
    EXPECT_NEAR(bar.b, accent.b * 255, 2);
    EXPECT_EQ(wheel->startField->textColour, THEME_INDEX_WHEEL_TEXT);
    EXPECT_FLOAT_EQ(wheel->startField->textSize, uiTinyTextSize);

    type(wheel->mirrorField, "0");
    focusManager->killFocus(nullptr);
    frame();
    const testing_support::Rgba8 plain = gl->pixel(418, 89);
    const RgbaColor& panel = themePalette[THEME_TOOL_PANEL];
    EXPECT_NEAR(plain.r, panel.r * 255, 2) << "no bar without a mirror";

    // 9 does not divide 96. The field warns while the text is still being typed, before Enter
    // could correct it.
    type(wheel->symmetryField, "9", false);
    frame();
    EXPECT_EQ(wheel->symmetryField->textColour, THEME_WARNING);
    type(wheel->symmetryField, "8");
    frame();
    EXPECT_EQ(wheel->symmetryField->textColour, THEME_ACCENT);

    // A running start a quarter above a tooth draws the strip 5.5 units left.
    const float x = wheel->startRect.cx, y = wheel->startRect.cy;
    wheel->onTouchDown(0, x, y);
    wheel->onTouchMove(0, x - 5, y);
    frame();
    // The drag of 5 units is a quarter of the 20 that make one tooth, and the numbers are 22 units
    // apart, so the strip moves by 22 / 4 = 5.5.
    EXPECT_FLOAT_EQ(wheel->startField->rect.cx, wheel->startRect.cx - 5.5f);
    wheel->onTouchUp(0, x - 5, y);
}

TEST_F(IndexWheelDrawTest, ArbitraryModeShowsTheListFieldAlone)
{
    wheel->setMode(INDEX_MODE_ARBITRARY, false);
    frame();
    EXPECT_TRUE(wheel->listField->visible);
    EXPECT_FALSE(wheel->startField->visible);
    // The field is set 4 units inside the list's rectangle: 108 + 4 = 112 on the left and 72 - 4 =
    // 68 at the bottom.
    EXPECT_FLOAT_EQ(wheel->listField->rect.x1, 112);
    EXPECT_FLOAT_EQ(wheel->listField->rect.y2, 68);
    EXPECT_EQ(wheel->listField->backgroundColour, THEME_SPARE_60);
}

// ---- The index gear dialog ----

TEST_F(IndexWheelTest, GearChoicesGiveTheirTeethAndACustomCountWithinLimits)
{
    UIIndexWheelDialog& d = *wheel->gearDialog;
    const int listed[] = {32, 64, 72, 77, 80, 84, 88, 96, 120, 360};
    // The position in this list is the row of the dialog. The tests below use the rows by number:
    // 3 is 77 teeth, 5 is 84, 7 is 96 and 9 is 360.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(d.gearForChoice(i), listed[i]);
    EXPECT_EQ(d.gearList->entries.size(), 11u);
    EXPECT_STREQ(d.gearList->entries[GEAR_CHOICE_CUSTOM].text, "Custom...");
    // A custom count is limited to 24 to 360 teeth. The value 1e30 does not fit an int, so the
    // limit must be applied before the conversion.
    const struct {
        float typed;
        int teeth;
    } custom[] = {{12, 24}, {23, 24}, {24, 24}, {60, 60}, {1000, 360}, {1e30f, 360}, {-5, 24}};
    for (const auto& c : custom) {
        d.customField->value = c.typed;
        // The value is written directly and not typed, so the flag that typing would set is set by
        // hand.
        d.customField->valid = true;
        EXPECT_EQ(d.gearForChoice(GEAR_CHOICE_CUSTOM), c.teeth) << c.typed;
    }
    // "OK" on a custom count stores the capped value.
    d.customField->value = 1000;
    d.show();
    d.gearList->selectedIndex = GEAR_CHOICE_CUSTOM;
    // Set once more because show can fill the custom field itself, as it does for a gear that is
    // not in the list.
    d.customField->value = 1000;
    d.onEvent(d.okButton, EVENT_CHANGED);
    EXPECT_EQ(appConfig->getInt("CUSTOM_GEAR", 0), 360);
    EXPECT_EQ(currentDesign->gear, 360);
}

TEST_F(IndexWheelTest, TheDialogOpensOnTheCurrentGearAndReportsAConversion)
{
    UIIndexWheelDialog& d = *wheel->gearDialog;
    // A new design (a cube on 96 teeth): only 77 moves facets off its teeth.
    wheel->onEvent(wheel->gearButton, EVENT_CHANGED);
    ASSERT_TRUE(d.open);
    EXPECT_EQ(d.gearList->selectedIndex, 7);
    // The cube's sides stand 90 degrees apart, so they stay on teeth only where the gear divides
    // by 4. Of the listed gears 77 alone does not.
    for (int i = 0; i < GEAR_CHOICE_COUNT; ++i)
        EXPECT_EQ(d.gearList->entries[std::size_t(i)].ownColour != 0, i == 3)
            << d.gearList->entries[std::size_t(i)].text;
    EXPECT_FALSE(d.customField->visible);
    d.gearList->selectedIndex = 3;
    d.onEvent(d.gearList, EVENT_CHANGED);
    // On 77 teeth the sides at 90, 180 and 270 degrees fall on 19.25, 38.5 and 57.75. They are
    // 0.25, 0.5 and 0.25 teeth off, on average 0.33, shown as 0.3. The side at 0 stays, as do the
    // top and bottom.
    EXPECT_STREQ(d.reportText,
                 "Conversion to 77 index gear|would remap 3 of 6 facets|with an average index error of 0.3");
    EXPECT_TRUE(d.wouldRemap);
    d.onEvent(d.cancelButton, EVENT_CHANGED);
    EXPECT_FALSE(d.open);
    EXPECT_EQ(currentDesign->gear, 96) << "Cancel changes nothing";

    // A gear that is no entry opens on "Custom..." with its count.
    currentDesign->gear = 60;
    d.show();
    EXPECT_EQ(d.gearList->selectedIndex, GEAR_CHOICE_CUSTOM);
    EXPECT_TRUE(d.customField->visible);
    EXPECT_FLOAT_EQ(d.customField->getValue(), 60);
    d.close();

    ASSERT_TRUE(view->openDesign(testing_support::fixturePath("smallest-square.asc")));
    d.show();
    std::vector<std::string> marked;
    for (const PropertyListEntry& e : d.gearList->entries)
        if (e.ownColour)
            marked.push_back(e.text);
    // The custom count (60 from the last opening) counts too.
    EXPECT_EQ(marked, (std::vector<std::string> {"77", "84", "Custom..."}));
    d.gearList->selectedIndex = 5;
    d.onEvent(d.gearList, EVENT_CHANGED);
    // An error of exactly 0.5 fits facets at 45 degrees and its odd multiples: 45 degrees is 10.5
    // teeth of 84, and likewise 7.5 teeth of the custom 60, which is why that row is marked too.
    EXPECT_STREQ(d.reportText,
                 "Conversion to 84 index gear|would remap 4 of 16 facets|with an average index error of 0.5");
    d.close();
}

TEST_F(IndexWheelTest, OkSetsTheGearRoundingOrKeepingTheFacetsWithOneUndoStep)
{
    UIIndexWheelDialog& d = *wheel->gearDialog;
    // Adds a facet at 100 degrees, a whole tooth of 360 but none of 96. The undo ring is emptied
    // last, so the one step found later is that of the gear change.
    const auto facetAt100 = [&] {
        currentDesign->gear = 360;
        Tier tier = tierAtTeeth({100}, 360, 45);
        tier.depth = 0.95;
        currentDesign->tiers.push_back(tier);
        currentDesign->rebuildFromCutsLocked(true);
        view->session().undoRing.clear();
    };
    const auto indexNear = [&](double angle) {
        for (const Tier& t : currentDesign->tiers)
            for (const Facet& f : t.facets)
                if (std::fabs(f.indexAngle - angle) < 1e-6)
                    return true;
        return false;
    };
    // 100 degrees is 26.67 teeth of 96. Rounding moves the facet to tooth 27, which is 27 * 3.75 =
    // 101.25 degrees; keeping leaves it between two teeth.
    const struct {
        bool round;
        double angle;
    } cases[] = {{true, 101.25}, {false, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.round);
        view->newDesign();
        facetAt100();
        // Makes sure that the new facet survived the rebuild; otherwise the check after the
        // conversion would fail for the wrong reason.
        ASSERT_TRUE(indexNear(100));
        designModified = false;
        d.show();
        d.gearList->selectedIndex = 7;
        d.onEvent(d.gearList, EVENT_CHANGED);
        // The boxes are written directly, without the click that would untick the other one, so
        // both have to be set.
        d.keepBox->checked = c.round ? 0 : 1;
        d.roundBox->checked = c.round ? 1 : 0;
        d.onEvent(d.okButton, EVENT_CHANGED);
        EXPECT_FALSE(d.open);
        EXPECT_EQ(currentDesign->gear, 96);
        EXPECT_TRUE(designModified);
        EXPECT_TRUE(indexNear(c.angle));
        wheel->draw();
        EXPECT_EQ(wheel->gear, 96) << "the wheel follows at its next frame";
        EXPECT_EQ(shown(wheel->startField), "96");

        // A single undo must bring back the gear and the facet angles together, or the teeth and
        // the cuts would no longer agree.
        view->session().undo();
        EXPECT_EQ(currentDesign->gear, 360);
        EXPECT_TRUE(indexNear(100));
        wheel->draw();
        EXPECT_EQ(wheel->gear, 360);
    }

    // The current gear again: no undo step, but the default is still stored when asked.
    view->session().undoRing.clear();
    d.show();
    // The last undo left the design on 360 teeth, which is row 9, so OK below confirms the gear
    // already in use.
    EXPECT_EQ(d.gearList->selectedIndex, 9);
    d.defaultBox->checked = 1;
    d.onEvent(d.okButton, EVENT_CHANGED);
    EXPECT_FALSE(view->session().undoRing.canUndo());
    EXPECT_EQ(appConfig->getInt("INDEXGEAR", 0), 360);
    d.show();
    EXPECT_FALSE(d.defaultBox->checked) << "unticked at every opening";
    d.close();
}

TEST_F(IndexWheelDrawTest, TheGearDialogIsPlacedAndDraggedInsideTheCanvas)
{
    UIIndexWheelDialog& d = *wheel->gearDialog;
    d.show();
    d.gearList->selectedIndex = 3;
    d.onEvent(d.gearList, EVENT_CHANGED);
    setInputRoot(&d);
    beginCanvasFrame();
    d.draw();
    const UIRect& w = d.windowRect();
    // The window is 240 by 320 units and centred at (400, 300), the middle of the canvas.
    EXPECT_FLOAT_EQ(w.x1, 280);
    EXPECT_FLOAT_EQ(w.y1, 140);
    EXPECT_FLOAT_EQ(w.x2, 520);
    EXPECT_FLOAT_EQ(w.y2, 460);
    const UIRect& box = d.gearList->boxRect;
    EXPECT_FLOAT_EQ(box.x1, 290);
    EXPECT_NEAR(box.y1, 203.2, 1e-3);
    EXPECT_FLOAT_EQ(box.x2, 378);
    EXPECT_NEAR(box.y2, 223.2, 1e-3);
    // The popup's rows start at the top of the box, so row 3 begins at 203.2 + 3 * 20 = 263.2. The
    // two probes lie just below and just above that border.
    d.gearList->popup->place(box.x1, box.x2, box.y1, GEAR_CHOICE_COUNT);
    EXPECT_EQ(d.gearList->popup->rowAt(264), 3) << "the rows are 20 high: 77 at 263.2..283.2";
    EXPECT_EQ(d.gearList->popup->rowAt(262), 2);
    EXPECT_NEAR(d.keepBox->rowRect.y1, 343.2, 1e-3);
    EXPECT_NEAR(d.roundBox->rowRect.y1, 372, 1e-3);
    EXPECT_FLOAT_EQ(d.okButton->cx, 486);
    EXPECT_FLOAT_EQ(d.cancelButton->cx, 314);
    EXPECT_NEAR(d.okButton->cy, 434.4, 1e-3);

    // Dragged partly out of the canvas, it comes back inside and reopens there.
    d.onTouchDown(0, 300, 150);
    d.onTouchMove(0, 100, 500);
    d.draw();
    // The drag moved the window by -200 and +350, so its lower edge is at 460 + 350 = 810. It is
    // not held back during the drag; the release pulls it up to 600 and leaves x at 280 - 200 =
    // 80, which was inside.
    EXPECT_GT(d.windowRect().y2, 600) << "outside while dragged";
    d.onTouchUp(0, 100, 500);
    d.draw();
    EXPECT_FLOAT_EQ(d.windowRect().x1, 80);
    EXPECT_FLOAT_EQ(d.windowRect().y2, 600);
    d.close();
    d.show();
    d.draw();
    EXPECT_FLOAT_EQ(d.windowRect().x1, 80);
    EXPECT_FLOAT_EQ(d.windowRect().y2, 600);
    d.close();
}

// ---- The mirror roller at other window widths ----

// The main screen drawn with the build's font in a window of the parameter's size.
class IndexWheelWidthTest : public IndexWheelTest, public testing::WithParamInterface<std::pair<int, int>> {
protected:
    // Context, client size and font have to be in place before the base SetUp builds the screen,
    // because the widgets are measured with them.
    void SetUp() override
    {
        if (!testing_support::displayPresent())
            LAPIZOR_LEAVE_WITHOUT_DISPLAY("no display (the test script starts Xvfb)");
        const auto [width, height] = GetParam();
        gl = std::make_unique<testing_support::GlTestContext>(width, height);
        if (!gl->ok())
            LAPIZOR_LEAVE_WITHOUT_DISPLAY("no OpenGL context: " + gl->error());
        setClientSize(width, height);
        skin.emplace();
        IndexWheelTest::SetUp();
    }
    // The reverse order of SetUp: the screen is released while the skin it was built with still
    // exists.
    void TearDown() override
    {
        IndexWheelTest::TearDown();
        skin.reset();
    }
    std::unique_ptr<testing_support::GlTestContext> gl;
    std::optional<testing_support::BuiltSkinScope> skin;
};

// Beside a current mirror of 0 the roller offers "±1": it stands whole inside the roller (the
// clip cuts nothing of it) at any width, and one step of a drag is one number's spacing.
TEST_P(IndexWheelWidthTest, TheMirrorsFirstNeighbourStandsWholeInsideItsRoller)
{
    useGear(96);
    gl->setUp2D();
    beginCanvasFrame();
    view->draw();
    const UIRect& r = wheel->mirrorRect;
    // Pixels to a canvas unit, taken from the width: 1.28, 1.6 and 1 for the three windows. The
    // same factor serves for y, also in the 1280 x 1024 window with its other proportions.
    const float pixel = float(gl->width()) / CANVAS_WIDTH;
    const RgbaColor& panel = themePalette[THEME_TOOL_PANEL];
    // A pixel counts as ink when its three channels together differ from the panel by more than 30
    // of 765, which passes over rounding and very faint edges of the letters.
    const auto inked = [&](int x, int y) {
        const testing_support::Rgba8 p = gl->pixel(x, y);
        return std::abs(p.r - panel.r * 255) + std::abs(p.g - panel.g * 255) + std::abs(p.b - panel.b * 255) > 30;
    };
    // The numbers' band: from the field's top to the roller's bottom; right of the field.
    const UIRect& field = wheel->mirrorField->rect;
    // The band is drawn in by a pixel on each side, so that a border pixel shared with the field
    // or the roller's frame is not taken for ink.
    const int top = int(field.y1 * pixel) + 1, bottom = int(r.y2 * pixel) - 1;
    const int left = int(field.x2 * pixel) + 1, right = int(r.x2 * pixel) - 1;
    int ink = 0, inkAtTheEdge = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x)
            ink += inked(x, y);
        // The last two columns are counted again by themselves. Ink there would mean that the
        // label reaches the edge and may be cut by the clip.
        for (int x = right - 2; x < right; ++x)
            inkAtTheEdge += inked(x, y);
    }
    // Without this check an undrawn label would pass the test below, as it leaves the edge empty
    // too.
    EXPECT_GT(ink, 20) << "the label is drawn";
    EXPECT_EQ(inkAtTheEdge, 0) << "nothing of it at the roller's right edge";

    const float x = r.cx, y = r.cy;
    wheel->onTouchDown(0, x, y);
    // The distance is asked from the wheel because the spacing can differ with the window.
    // Symmetry is still 8 with a limit of 5, so the step to 1 is not held back.
    wheel->onTouchMove(0, x - wheel->stepSpacing(), y);
    wheel->onTouchUp(0, x - wheel->stepSpacing(), y);
    EXPECT_EQ(wheel->mirror, 1) << "a drag of one spacing to the left";
}

INSTANTIATE_TEST_SUITE_P(WindowWidths, IndexWheelWidthTest,
                         testing::Values(std::pair {1024, 768}, std::pair {1280, 1024}, std::pair {800, 600}));

} // namespace
