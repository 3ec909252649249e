// The preferences dialog over the main screen: the settings its close writes and their order,
// the stored values it reads (and mends), "Restore defaults", the precision given to both views,
// and its layout at UI scale 1 and on a small window at 1.5.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "core/settings/ConfigFile.h"
#include "platform/FileDialog.h"
#include "screens/MastView.h"
#include "screens/UIPreferencesDialog.h"
#include "tests/screens/ToolDialogTest.h"
#include "tests/support/TestEnvironment.h"
#include "ui/ThemePalette.h"
#include "ui/UIColorSliders.h"
#include "ui/UIImageSelector.h"
#include "ui/UIPropertyCheckbox.h"
#include "ui/UIPropertyList.h"

namespace {

// The tests run the preferences dialog through its cycle: write a settings file, load it into
// appConfig, show() the dialog, change controls or send button events, and close() it to write the
// values back. Results are read from the controls, from appConfig, from the raw file and from the
// two views that take the angle precision. The settings, the views and uiScale are shared state,
// so tests that change the scale put it back themselves.
class PreferencesDialogTest : public ToolDialogTest {
protected:
    void SetUp() override
    {
        ToolDialogTest::SetUp();
        // Without this check a skipped or failed base set-up would go on to use main.
        if (IsSkipped() || HasFatalFailure())
            return;
        prefs = main->preferencesDialog;
        ASSERT_NE(prefs, nullptr);
    }
    // A settings file of these lines, read again.
    void settings(const std::string& lines)
    {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before load() opens the same file.
        std::ofstream(configPath()) << lines;
        appConfig->load(configPath());
    }
    std::string configPath() const { return home.path() + "/config"; }
    // Returns the file as it is on disk, which shows whether a change was really written and not
    // just held by appConfig.
    std::string configText() const
    {
        std::ifstream in(configPath());
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Sends the dialog the button's change event directly, so neither a drawn frame nor a position
    // is needed.
    void press(UIImageSelector* button) { prefs->onEvent(button, EVENT_CHANGED); }

    UIPreferencesDialog* prefs = nullptr;
};

} // namespace

TEST_F(PreferencesDialogTest, ShowAndCloseWriteTheSevenSettingsInOrder)
{
    // Starting from an empty file means that every line compared below was written by close() from
    // a default.
    settings("");
    prefs->show();
    prefs->close();
    // The whole text is compared, so names, type letters, number format and order all count; a
    // setting added to close() must be added here too.
    EXPECT_EQ(configText(), "S PRINT_LAYOUT Modern\nS THEME Dark\nF THEME_HL_HUE 60.000000\n"
                            "I INSTRUCTION_ANGLE_PRECISION 2\nB USE_VIRTUAL_KEYBOARDS FALSE\n"
                            "B USE_SYSTEM_OPEN_DIALOG FALSE\nF UI_SCALE 1.000000\n");
}

TEST_F(PreferencesDialogTest, StoredValuesAreReadWithinTheirRanges)
{
    // Numbers outside a range go to its nearest end: hue 400 becomes 360 and -5 becomes 0,
    // precision 0 becomes 1 and 7 becomes 3. A layout name matches in any case, and an unknown one
    // gives Modern.
    const struct {
        const char* lines;
        const char* layout;
        float hue;
        int precision;
    } cases[] = {
        {"S PRINT_LAYOUT CLASSIC\nF THEME_HL_HUE 400\nI INSTRUCTION_ANGLE_PRECISION 0\n", "Classic", 360, 1},
        {"S PRINT_LAYOUT xyz\nF THEME_HL_HUE -5\nI INSTRUCTION_ANGLE_PRECISION 7\n", "Modern", 0, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        settings(c.lines);
        prefs->show();
        EXPECT_STREQ(prefs->layoutList->entries[std::size_t(prefs->layoutList->selectedIndex)].text, c.layout);
        EXPECT_FLOAT_EQ(prefs->tintSlider->hue, c.hue);
        EXPECT_EQ(prefs->chosenPrecision, c.precision);
        prefs->close();
        // The default of -1 is no valid precision, so a missing key would fail here. Closing
        // replaces the stored 0 or 7 with the mended value.
        EXPECT_EQ(appConfig->getInt("INSTRUCTION_ANGLE_PRECISION", -1), c.precision);
        EXPECT_EQ(instructionsView->anglePrecision, c.precision) << "the views take the shown value";
        EXPECT_EQ(mastView->anglePrecision, c.precision);
    }
}

TEST_F(PreferencesDialogTest, TheThemeNamedLightInAnyCaseIsLight)
{
    for (const char* name : {"light", "LIGHT", "Light"}) {
        SCOPED_TRACE(name);
        settings(std::string("S THEME ") + name + "\n");
        // A new dialog is built after each load and checked without show(), so it is the
        // constructor that must read the theme.
        UIPreferencesDialog made(main, main->views());
        EXPECT_EQ(made.themeList->selectedIndex, 0);
    }
    // An unknown theme name is not an error: it selects entry 1, the dark theme.
    settings("S THEME Bright\n");
    UIPreferencesDialog dark(main, main->views());
    EXPECT_EQ(dark.themeList->selectedIndex, 1);
}

TEST_F(PreferencesDialogTest, RestoreDefaultsRemovesTheFolderAtOnceAndKeepsTheCheckBox)
{
    // Each stored value differs from its default, so a value that was not restored would show.
    settings("S HOME_FOLDER /gems/\nS PRINT_LAYOUT Classic\nI INSTRUCTION_ANGLE_PRECISION 3\n");
    prefs->show();
    EXPECT_EQ(prefs->designsFolder, "/gems/");
    prefs->systemDialogCheckbox->checked = 1;
    prefs->tintSlider->hue = 200;
    press(prefs->restoreButton);
    // Read before close(), so it is the button itself that removes the folder from the file.
    EXPECT_EQ(configText().find("HOME_FOLDER"), std::string::npos);
    EXPECT_TRUE(prefs->designsFolder.empty()) << "shown as " << DEFAULT_FOLDER_TEXT;
    EXPECT_EQ(prefs->layoutList->selectedIndex, 0);
    EXPECT_EQ(prefs->themeList->selectedIndex, 1);
    EXPECT_FLOAT_EQ(prefs->tintSlider->hue, 60);
    EXPECT_EQ(prefs->chosenPrecision, 2);
    EXPECT_EQ(instructionsView->anglePrecision, 2);
    EXPECT_EQ(prefs->systemDialogCheckbox->checked, 1);
    prefs->close();
    // The fallback is false, so true proves that the box ticked before the restore was kept and
    // then stored.
    EXPECT_TRUE(appConfig->getBool("USE_SYSTEM_OPEN_DIALOG", false));
}

// The settings hold 259 characters of text: a longer folder is refused, not stored cut (which
// would name another folder), and the one chosen before stays, shown and stored.
TEST_F(PreferencesDialogTest, TheFolderPickTakesAFolderTheSettingsHoldWhole)
{
    const std::string answerFile = home.path() + "/answer";
    // The variable names a file from which the folder dialog takes its answer, so the test can
    // choose the folder without a user.
    testing_support::ScopedEnv answer(TEST_DIALOG_ANSWER_ENV, answerFile.c_str());
    // Builds a path of exactly the given length, both slashes included: 259 gives 257 letters
    // between them. The length must be at least 2, or the unsigned subtraction wraps.
    const auto folderOf = [](size_t length) { return "/" + std::string(length - 2, 'f') + "/"; };
    const struct {
        size_t length;
        // The lengths sit on both sides of the limit, 259 taken and 260 refused, with 400 well
        // beyond it.
        bool taken;
    } cases[] = {{CONFIG_MAX_TEXT, true}, {CONFIG_MAX_TEXT + 1, false}, {400, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        // Stored anew in each round, so a refused pick has a known folder to fall back on.
        settings("S HOME_FOLDER /gems/\n");
        prefs->show();
        std::ofstream(answerFile) << folderOf(c.length) << "\n";
        press(prefs->folderButton);
        const std::string expected = c.taken ? folderOf(c.length) : "/gems/";
        EXPECT_EQ(prefs->designsFolder, expected);
        // The dialog, the loaded settings and the file must all agree, for a refused pick as well
        // as for one that is taken.
        EXPECT_EQ(appConfig->getString("HOME_FOLDER", ""), expected);
        EXPECT_NE(configText().find("S HOME_FOLDER " + expected + "\n"), std::string::npos) << configText();
        prefs->close();
    }
}

TEST_F(PreferencesDialogTest, APrecisionButtonGoesToBothViewsAtOnce)
{
    settings("");
    prefs->show();
    // The buttons count from 0 and the precisions from 1, so index 2 gives 3. The views are
    // checked before close(), as they must not wait for it.
    press(prefs->precisionButtons[2]);
    EXPECT_EQ(prefs->chosenPrecision, 3);
    EXPECT_EQ(instructionsView->anglePrecision, 3);
    EXPECT_EQ(mastView->anglePrecision, 3);
    prefs->close();
}

TEST_F(PreferencesDialogTest, CloseWritesTheRunningScaleNotTheSlider)
{
    settings("");
    const float saved = uiScale;
    // Changed after the empty file was loaded, so the 2.0 found at the end can only come from the
    // running scale.
    uiScale = 2.0f;
    prefs->show();
    prefs->close();
    // Put back before the check, so that later tests run at the old scale whatever the result.
    uiScale = saved;
    EXPECT_FLOAT_EQ(appConfig->getFloat("UI_SCALE", 0), 2.0f);
}

TEST_F(PreferencesDialogTest, LiesWhereTheLayoutPutsItAtScaleOne)
{
    prefs->show();
    prefs->layout();
    // The window is 440 by 280 and centred on (400, 300): 180 + 620 = 800 and 160 + 440 = 600.
    const UIRect& w = prefs->frame.window;
    EXPECT_FLOAT_EQ(w.x1, 180);
    EXPECT_FLOAT_EQ(w.y1, 160);
    EXPECT_FLOAT_EQ(w.x2, 620);
    EXPECT_FLOAT_EQ(w.y2, 440);
    EXPECT_FLOAT_EQ(prefs->frame.titleBar.y2, 192);
    EXPECT_FLOAT_EQ(prefs->closeButton->cx, 599);
    EXPECT_FLOAT_EQ(prefs->closeButton->cy, 181);
    EXPECT_FLOAT_EQ(prefs->restoreButton->cx, 400);
    EXPECT_FLOAT_EQ(prefs->restoreButton->cy, 419);
    EXPECT_FLOAT_EQ(2 * prefs->restoreButton->halfWidth, 102);
    EXPECT_FLOAT_EQ(2 * prefs->restoreButton->halfHeight, 34);
    EXPECT_FLOAT_EQ(prefs->splitX, 378);
    EXPECT_FLOAT_EQ(prefs->controlWidth, 226);
    // The first row line lies 20 below the title bar's end at 192, and each further one 31 lower.
    // The button centres checked below sit 10 under their lines: 305 gives 315 and 367 gives 377.
    const float lines[6] = {212, 243, 274, 305, 336, 367};
    for (int row = 0; row < 6; ++row)
        EXPECT_FLOAT_EQ(prefs->rowLine(row), lines[row]) << row;
    for (int k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(prefs->precisionButtons[k]->cx, 394 + 24 * k);
        EXPECT_FLOAT_EQ(prefs->precisionButtons[k]->cy, 315);
    }
    EXPECT_NEAR(prefs->folderButton->cx, 590.8f, 1e-3f);
    EXPECT_FLOAT_EQ(prefs->folderButton->cy, 377);
    prefs->close();
}

TEST_F(PreferencesDialogTest, ASmallWindowHoldsTheDialogWithinItsHeight)
{
    const float saved = uiScale;
    // Set before setClientSize(), which brings uiRowUnit up to date with the scale; the row unit
    // is checked straight after it.
    uiScale = 1.5f;
    ASSERT_TRUE(setClientSize(800, 480));
    EXPECT_FLOAT_EQ(uiRowUnit, 38.4f);
    prefs->layout();
    EXPECT_FLOAT_EQ(prefs->frame.window.height(), 480);
    // The scale goes back first, so that the resize below works out the row unit from the old
    // scale again.
    uiScale = saved;
    setClientSize(testing_support::SCREEN_TEST_WIDTH, testing_support::SCREEN_TEST_HEIGHT);
}
