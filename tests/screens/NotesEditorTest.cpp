// The notes editor over the main screen: loading and storing the design's texts (round-trip
// table), AUTHOR_NAME, Set and Cancel with the modified flag and the undo ring, and the layout at
// UI scale 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "core/model/StringUtil.h"
#include "screens/UINotesEditor.h"
#include "tests/screens/ToolDialogTest.h"
#include "ui/UIEditCtrl.h"
#include "ui/UIImageSelector.h"
#include "ui/UINumericEdit.h"
#include "ui/UIPropertyList.h"

namespace {

// The fixture takes the notes editor from the main screen and clears the modified flag, so each
// test starts from a known state. A test writes texts into the current design, calls show() to
// load them into the fields, changes the fields directly, and ends with a click on Set or Cancel.
// Checks then read the design, the settings or the undo ring. The design and the settings are
// shared globals, so what one step stores is what the next show() starts from.
class NotesEditorTest : public ToolDialogTest {
protected:
    void SetUp() override
    {
        ToolDialogTest::SetUp();
        // A skip or a fatal failure in the base set-up only returns from that function, so it must
        // be tested here before main is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        notes = main->notesEditor;
        ASSERT_NE(notes, nullptr);
        // Cleared last, so that a true value seen later comes from the test's own steps and not
        // from the set-up.
        designModified = false;
    }
    void frame()
    {
        gl->setUp2D();
        notes->draw();
    }
    // Both touches use the button's own centre, so the click needs no screen coordinates and
    // follows the button wherever the layout puts it.
    void click(UIImageSelector* button)
    {
        button->onTouchDown(0, button->cx, button->cy);
        button->onTouchUp(0, button->cx, button->cy);
    }
    // The author field's report at the end of an edit.
    void endAuthorEdit(const char* text)
    {
        notes->authorField->setText(text);
        // The editing flag is what tells a finished edit from typing: with it still true, the same
        // event stores no name.
        notes->authorField->editing = false;
        notes->onEvent(notes->authorField, EVENT_CHANGED);
    }

    UINotesEditor* notes = nullptr;
};

// Looks up currentDesign on each call, so checks made after newDesign() or undo() read the design
// that is current then.
DesignInfo& info() { return currentDesign->info; }

TEST_F(NotesEditorTest, TextsAndRangesGoInAndComeBack)
{
    // Both are longer than what the design keeps: 300 characters against 255 for a footer, 70
    // against 63 for the author.
    const std::string longFooter(300, 'f'), longAuthor(70, 'a');
    // The steps do not run in member order: the loop calls design, opens the editor, then calls
    // shown, edit, clicks Set, and calls stored.
    struct Case {
        const char* why;
        std::function<void()> design; // the design before opening
        std::function<void()> edit;   // the user's changes before "Set"
        std::function<void()> shown;  // checks of the fields when opened
        std::function<void()> stored; // checks of the design after "Set"
    };
    UINotesEditor& n = *notes;
    // All cases work on the same design, so a case with an empty design step opens with what the
    // cases before it stored. Reordering them can change what a case starts from.
    const Case cases[] = {
        {"an empty title opens with the design's name",
         [] {
             currentDesign->setName("oval");
             info().title[0] = 0;
         },
         [] {}, [&] { EXPECT_STREQ(n.headerFields[0]->text, "oval"); }, [] { EXPECT_STREQ(info().title, "oval"); }},
        {"a first header line opens in its mode; Author/Date stores author and date instead",
         [] { copyText(info().header1, "H"); },
         [&] {
             // Header field 1 still holds "H" at this point. That header1 is empty after Set shows
             // that the chosen mode, not the leftover field text, decides what is stored.
             n.headerModeList->selectedIndex = NOTES_MODE_AUTHOR_DATE;
             n.authorField->setText("Ann");
             n.dateField->setText("May");
         },
         [&] {
             EXPECT_EQ(n.headerModeList->selectedIndex, NOTES_MODE_HEADER1);
             EXPECT_STREQ(n.headerFields[1]->text, "H");
         },
         [] {
             EXPECT_STREQ(info().author, "Ann");
             EXPECT_STREQ(info().date, "May");
             EXPECT_STREQ(info().header1, "");
         }},
        {"no R.I. range shows the render index and stores none", [] { info().riMin = info().riMax = 0; }, [] {},
         [&] {
             // Zero for both ends means no range. Both fields then open at 1.54, and leaving them
             // so must write 0 and 0 back, not 1.54.
             EXPECT_FLOAT_EQ(n.riMinField->getValue(), 1.54f);
             EXPECT_FLOAT_EQ(n.riMaxField->getValue(), 1.54f);
         },
         [] {
             EXPECT_EQ(info().riMin, 0);
             EXPECT_EQ(info().riMax, 0);
         }},
        {"an R.I. range is stored as given", [] {},
         [&] {
             // The minimum equals the index shown when there is no range, yet with 1.76 beside it
             // the pair is a real range and is kept.
             n.riMinField->setValue(1.54f);
             n.riMaxField->setValue(1.76f);
         },
         [] {},
         [] {
             EXPECT_FLOAT_EQ(info().riMin, 1.54f);
             EXPECT_FLOAT_EQ(info().riMax, 1.76f);
         }},
        {"a reversed R.I. range keeps its order", [] {},
         [&] {
             // The ends are not swapped, so code that reads riMin and riMax can't assume that the
             // first is the smaller.
             n.riMinField->setValue(1.76f);
             n.riMaxField->setValue(1.54f);
         },
         [] {},
         [] {
             EXPECT_FLOAT_EQ(info().riMin, 1.76f);
             EXPECT_FLOAT_EQ(info().riMax, 1.54f);
         }},
        {"sizes round half up", [] {},
         [&] {
             // 5.4 goes down to 5, while 7.5, which a float holds exactly, is a true half and goes
             // up to 8.
             n.sizeMinField->setValue(5.4f);
             n.sizeMaxField->setValue(7.5f);
         },
         [] {},
         [] {
             EXPECT_EQ(info().sizeMin, 5);
             EXPECT_EQ(info().sizeMax, 8);
         }},
        {"equal sizes store no range", [] {},
         [&] {
             // The sizes stored before this case are 5 and 8, so the zeros show that Set
             // overwrites an old range and doesn't just skip the new one.
             n.sizeMinField->setValue(6);
             n.sizeMaxField->setValue(6);
         },
         [] {},
         [] {
             EXPECT_EQ(info().sizeMin, 0);
             EXPECT_EQ(info().sizeMax, 0);
         }},
        {"a huge size is held in the 32-bit range", [] {},
         [&] {
             // Both values lie far outside a 32-bit integer, and converting such a float directly
             // is undefined in C++, so they have to be limited before the conversion.
             n.sizeMinField->setValue(-1e30f);
             n.sizeMaxField->setValue(1e30f);
         },
         [] {},
         [] {
             EXPECT_EQ(info().sizeMin, INT32_MIN);
             EXPECT_EQ(info().sizeMax, INT32_MAX);
         }},
        {"a shape in lower case selects its entry", [] { copyText(info().shape, "oval"); }, [] {},
         [&] { EXPECT_STREQ(NOTES_SHAPES[n.shapeList->selectedIndex], "Oval"); },
         [] { EXPECT_STREQ(info().shape, "Oval"); }},
        {"a shape of no entry is Other with its text", [] { copyText(info().shape, "Briolette"); }, [] {},
         [&] {
             // The list can only say "Other"; the real name lives in the text field beside it, and
             // Set stores that name and not the word "Other".
             EXPECT_STREQ(NOTES_SHAPES[n.shapeList->selectedIndex], "Other");
             EXPECT_STREQ(n.otherShapeField->text, "Briolette");
         },
         [] { EXPECT_STREQ(info().shape, "Briolette"); }},
        {"<not set> stores no shape", [] { copyText(info().shape, "Round"); }, [&] { n.shapeList->selectedIndex = 0; },
         [] {}, [] { EXPECT_STREQ(info().shape, ""); }},
        {"texts are cut to their fields",
         [] {
             // An empty first header line opens the editor in Author/Date mode, the mode whose
             // author field this case goes on to store.
             info().header1[0] = 0;
             copyText(info().author, "x");
         },
         [&] {
             n.footerFields[0]->setText(longFooter.c_str());
             n.authorField->setText(longAuthor.c_str());
         },
         [] {},
         [&] {
             // Comparing whole strings checks the cut length as well as the text, since each
             // std::string ends at the terminator found in the design.
             EXPECT_EQ(std::string(info().footer1), longFooter.substr(0, 255));
             EXPECT_EQ(std::string(info().author), longAuthor.substr(0, 63));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        c.design();
        notes->show();
        // The opened fields are checked before edit runs, because edit overwrites them.
        c.shown();
        c.edit();
        click(notes->setButton);
        EXPECT_FALSE(notes->open);
        c.stored();
    }
}

TEST_F(NotesEditorTest, SetMarksTheDesignAndCancelLeavesIt)
{
    // A copy, not a reference: the Cancel check compares it byte for byte with the live texts, and
    // the undo check needs the old title after the design has changed.
    const DesignInfo before = info();
    notes->show();
    notes->headerFields[0]->setText("Changed");
    click(notes->cancelButton);
    EXPECT_FALSE(notes->open);
    EXPECT_FALSE(designModified);
    EXPECT_EQ(std::memcmp(&before, &info(), sizeof before), 0);

    notes->show();
    click(notes->setButton);
    EXPECT_TRUE(designModified) << "even unchanged";
    const int snapshots = main->session().undoRing.head;

    // No undo step of its own: an undo gives the snapshot's texts, a redo the new ones.
    main->session().pushUndo();
    notes->show();
    notes->headerFields[0]->setText("New title");
    click(notes->setButton);
    // The single step is the explicit pushUndo() above; a push made by Set as well would give
    // snapshots + 2.
    EXPECT_EQ(main->session().undoRing.head, snapshots + 1);
    main->session().undo();
    EXPECT_STREQ(info().title, before.title);
    // The new title was never in a pushed snapshot, as the push came before the edit. Redo can
    // bring it back only because undo() keeps the current state before it goes back.
    main->session().redo();
    EXPECT_STREQ(info().title, "New title");
}

TEST_F(NotesEditorTest, TheEndOfAnAuthorEditIsRemembered)
{
    notes->show();
    notes->headerModeList->selectedIndex = NOTES_MODE_AUTHOR_DATE;
    notes->authorField->setText("Typing");
    notes->authorField->editing = true;
    notes->onEvent(notes->authorField, EVENT_CHANGED);
    EXPECT_STREQ(appConfig->getString("AUTHOR_NAME", "none"), "none") << "not while typing";
    endAuthorEdit("Ann Cutter");
    click(notes->cancelButton);
    EXPECT_STREQ(appConfig->getString("AUTHOR_NAME", "none"), "Ann Cutter") << "kept although cancelled";
    // Cancel left the old design's texts alone, so the author found in the new design comes from
    // the setting.
    main->newDesign();
    EXPECT_STREQ(info().author, "Ann Cutter");

    notes->show();
    endAuthorEdit("");
    EXPECT_STREQ(appConfig->getString("AUTHOR_NAME", "none"), "Ann Cutter") << "an empty field stores nothing";

    // A pasted name with a line break stays one entry of the settings file.
    endAuthorEdit("Ann\nBee");
    click(notes->cancelButton);
    // A second ConfigFile loads the file from disk, so the check does not rest on the value
    // appConfig holds in memory.
    ConfigFile reread;
    ASSERT_TRUE(reread.load(home.path() + "/config"));
    EXPECT_STREQ(reread.getString("AUTHOR_NAME", ""), "Ann\nBee");
    std::ifstream in(home.path() + "/config");
    int lines = 0;
    // Counts lines holding either the key or the second half of the name. A line break written as
    // it is would put "Bee" on a line of its own and make the count 2.
    for (std::string line; std::getline(in, line);)
        lines += line.find("AUTHOR_NAME") != std::string::npos || line.find("Bee") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

TEST_F(NotesEditorTest, LiesWhereTheLayoutPutsItAtScaleOne)
{
    // These two texts decide which fields are visible: a shape outside the list brings up the
    // other-shape field, and an empty first header line shows the author field in the second row.
    copyText(info().shape, "Briolette");
    info().header1[0] = 0;
    notes->show();
    frame();
    // The width follows the measured font, 108 times the width of an "A", but never exceeds the
    // canvas width of 800.
    const float w = std::min(108 * uiFont->measureText("A", uiTinyTextSize), 800.0f);
    EXPECT_FLOAT_EQ(notes->windowRect.width(), w);
    EXPECT_FLOAT_EQ(notes->windowRect.y1, 120);
    EXPECT_FLOAT_EQ(notes->windowRect.y2, 480);
    EXPECT_FLOAT_EQ(notes->titleRect.y2, 152);
    // Rows within a group lie about 22.6 apart, and groups about 36.4 apart, as from 235.9 to
    // 272.3. The tops are given to one decimal, hence the tolerance of 0.05 below.
    const struct {
        UIControlCollection* field;
        float top;
    } rows[] = {{notes->headerFields[0], 168},    {notes->authorField, 190.6f},     {notes->headerFields[2], 213.2f},
                {notes->headerFields[3], 235.9f}, {notes->riMinField, 272.3f},      {notes->otherShapeField, 308.8f},
                {notes->footerFields[0], 345.2f}, {notes->footerFields[1], 367.8f}, {notes->footerFields[2], 390.4f},
                {notes->footerFields[3], 413.1f}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.top);
        EXPECT_NEAR(r.field->rect.y1, r.top, 0.05f);
        EXPECT_FLOAT_EQ(r.field->rect.height(), 20);
        EXPECT_TRUE(r.field->visible);
    }
    EXPECT_FALSE(notes->headerFields[1]->visible) << "Author/Date mode";
    const float x2 = notes->windowRect.x2;
    // Measured from the right edge because the window's width depends on the font. Cancel is 81.6
    // wide, so its right side ends 52.8 - 40.8 = 12 inside the window.
    EXPECT_NEAR(notes->setButton->cx, x2 - 148, 0.01f);
    EXPECT_NEAR(notes->cancelButton->cx, x2 - 52.8f, 0.01f);
    for (const UIImageSelector* b : {notes->setButton, notes->cancelButton}) {
        EXPECT_NEAR(b->cy, 458.4f, 0.01f);
        EXPECT_NEAR(2 * b->halfWidth, 81.6f, 0.01f);
        EXPECT_NEAR(2 * b->halfHeight, 27.2f, 0.01f);
    }

    // A drag moves it freely; released, it is pulled back inside the canvas.
    notes->onTouchDown(0, notes->windowRect.cx, 130);
    notes->onTouchMove(0, notes->windowRect.cx + 1000, 130);
    frame();
    EXPECT_GT(notes->windowRect.x2, 800);
    // The window's centre has moved with the drag by now, so the release lies on the dragged
    // window and not where the touch began.
    notes->onTouchUp(0, notes->windowRect.cx, 130);
    frame();
    EXPECT_FLOAT_EQ(notes->windowRect.x2, 800);
}

} // namespace
