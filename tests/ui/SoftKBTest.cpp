// The on-screen keyboard in both faces, and the text field that opens it.
#include <cstring>
#include <string>

#include "FieldTestSupport.h"
#include "ui/UIEditCtrl.h"
#include "ui/UIImageSelector.h"
#include "ui/UISoftKB.h"
#include "ui/UITextBox.h"

using field_test::FieldTest;

namespace {

// Each test gets a fresh keyboard in the global softKeyboard, with kb as a shorter name for it.
// SetUp chooses the full key face through useVirtualKeyboards = 1; tests of the small face set it
// to 0 before they show the keyboard.
class SoftKBTest : public FieldTest {
protected:
    void SetUp() override
    {
        FieldTest::SetUp();
        useVirtualKeyboards = 1;
        softKeyboard = new UISoftKB();
        kb = softKeyboard;
    }
    void TearDown() override
    {
        // The keyboard goes before the base fixture is torn down, and the global is cleared so
        // that nothing run later can reach the deleted object.
        delete softKeyboard;
        softKeyboard = nullptr;
        FieldTest::TearDown();
    }
    void openFor(UIControl* owner, int limit = 32)
    {
        // Clearing first lets one test open the same keyboard several times, each time with empty
        // text. Limit and listener are in place before show().
        kb->clear();
        kb->limit = limit;
        kb->listener = owner;
        kb->show();
    }
    // Clicks at the key's current cx and cy, so a tap lands wherever the keyboard has placed that
    // key.
    void tap(UIImageSelector* k) { click(k->cx, k->cy); }
    UIImageSelector* letter(char c)
    {
        const char* order = "QWERTYUIOPASDFGHJKLZXCVBNM";
        // letterKeys runs row by row, so Q is 0, A is 10 and Z is 19. Only a capital letter may be
        // passed: for another character strchr finds nothing and the subtraction has no meaning.
        return kb->letterKeys[std::strchr(order, c) - order];
    }
    void tapWord(const char* upperWord)
    {
        for (const char* p = upperWord; *p; ++p)
            tap(letter(*p));
    }

    UISoftKB* kb = nullptr;
};

// Only the H is typed as a capital. Five backspaces empty the text again, which must bring the
// automatic capital back.
TEST_F(SoftKBTest, AutomaticCapitalThenSmallLettersBackspaceRestoresIt)
{
    openFor(&root);
    tapWord("HELLO");
    EXPECT_STREQ(kb->getText(), "Hello");
    EXPECT_EQ(kb->textBox->text, "Hello");
    for (int i = 0; i < 5; ++i)
        tap(kb->backspaceKey);
    EXPECT_STREQ(kb->getText(), "");
    EXPECT_TRUE(kb->autoCapital);
    // The digit keys run 1 to 9 and then 0, so index 9 types 0 and index 0 types 1.
    tap(kb->digitKeys[9]);
    tap(kb->spaceKey);
    tap(kb->digitKeys[0]);
    EXPECT_STREQ(kb->getText(), "0 1");
}

TEST_F(SoftKBTest, ShiftTogglesTheCapitalAHeldShiftTypesCapitals)
{
    openFor(&root);
    tap(kb->shiftKeys[0]); // turns the automatic capital off
    tapWord("A");
    // Pointer 1 holds the second shift key while the tap on B comes from the default pointer, so B
    // is a capital. Marking KEY_SHIFT as down does the same for C, and D is small again once the
    // mark is cleared.
    press(kb->shiftKeys[1]->cx, kb->shiftKeys[1]->cy, 1);
    tap(letter('B'));
    release(kb->shiftKeys[1]->cx, kb->shiftKeys[1]->cy, 1);
    focusManager->markKey(KEY_SHIFT);
    tap(letter('C'));
    focusManager->clearKeyMark(KEY_SHIFT);
    tap(letter('D'));
    EXPECT_STREQ(kb->getText(), "aBCd");
}

TEST_F(SoftKBTest, LimitsHold)
{
    // The first two rows type past the limit (17 keys for 16, 40 for 32). The third asks for 5000,
    // but the text stops at 1023 characters, so 1100 keys are enough to reach that bound.
    const struct {
        int limit;
        int keys;
        size_t kept;
    } cases[] = {{16, 17, 16}, {32, 40, 32}, {5000, 1100, 1023}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        openFor(&root, c.limit);
        for (int i = 0; i < c.keys; ++i)
            key('k');
        EXPECT_EQ(std::strlen(kb->getText()), c.kept);
        // Closes the keyboard so that the next case opens it afresh.
        key(KEY_ESCAPE);
    }
}

// Enter and Done keep the typed text, while the other three ways leave the keyboard empty.
// Whichever way is used, the listener hears of the closing exactly once and input goes back to the
// root.
TEST_F(SoftKBTest, WaysOfClosing)
{
    const struct {
        const char* how;
        bool keeps;
    } cases[] = {{"Escape", false}, {"Enter", true}, {"close", false}, {"Cancel", false}, {"Done", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // The root collects reports across cases, so without this the count of one closing would
        // hold for the first case only.
        root.reports.clear();
        openFor(&root);
        typeText("hi");
        // A std::string makes the comparisons below compare characters rather than pointers.
        const std::string how = c.how;
        if (how == "Escape")
            key(KEY_ESCAPE);
        else if (how == "Enter")
            key(KEY_ENTER);
        else if (how == "close")
            tap(kb->closeButton);
        else if (how == "Cancel")
            tap(kb->cancelKey);
        else
            tap(kb->doneKey);
        EXPECT_FALSE(kb->open);
        EXPECT_EQ(kb->hasText(), c.keeps);
        EXPECT_EQ(root.count(EVENT_CLOSED), 1u);
        EXPECT_EQ(inputManager->inputRoot, &root);
    }
}

// Typed letters keep their own case: the first a stays small although a tapped one would become a
// capital. Ctrl+S adds its S, F5 adds nothing, and neither is passed on to the root as unhandled.
TEST_F(SoftKBTest, HardwareKeysAreAppendedAsTypedAndShortcutsSwallowed)
{
    openFor(&root);
    typeText("aB");
    ctrlKey('S');
    key(KEY_F5);
    EXPECT_STREQ(kb->getText(), "aBS");
    EXPECT_TRUE(root.unhandledKeys.empty());
}

TEST_F(SoftKBTest, AHeldBackspaceDeletesAtThePressThenEveryDrawAfterThreeQuarters)
{
    // The default limit of 32 would cut the 120 characters typed here.
    openFor(&root, 1023);
    for (int i = 0; i < 120; ++i)
        key('x');
    // The clock is set before the press, so that the hold is measured from exactly 100.
    setWidgetTimeForTests(100);
    press(kb->backspaceKey->cx, kb->backspaceKey->cy);
    EXPECT_EQ(kb->length, 119);
    for (int frame = 1; frame <= 100; ++frame) { // one second at 100 draws a second
        setWidgetTimeForTests(100 + frame * 0.01);
        // Drawing the key is what drives the repeat, so each pass stands for one frame.
        kb->backspaceKey->draw();
    }
    release(kb->backspaceKey->cx, kb->backspaceKey->cy);
    // Draws at 0.76 .. 1.00 s report: 25 of them (0.75 itself is not beyond the long-press time).
    EXPECT_EQ(kb->length, 119 - 25);
}

TEST_F(SoftKBTest, KeyCentres)
{
    openFor(&root);
    // Places the keys explicitly, so the numbers below depend on the layout alone. The digit and
    // letter rows lie 69.3 apart: 164, 233.3, 302.6 and 371.9. Done and Cancel mirror each other
    // about x = 400, at 720 and 80.
    kb->layout();
    const struct {
        UIImageSelector* key;
        float x, y, hw, hh;
    } cases[] = {
        {letter('Q'), 70, 233.3f, 30, 30},       {letter('Z'), 179.5f, 371.9f, 30, 30},
        {letter('L'), 690.5f, 302.6f, 30, 30},   {kb->digitKeys[9], 727, 164, 30, 30},
        {kb->spaceKey, 400, 444, 200, 27},       {kb->doneKey, 720, 444, 51, 27},
        {kb->cancelKey, 80, 444, 51, 27},        {kb->backspaceKey, 770, 84, 30, 30},
        {kb->shiftKeys[1], 720, 371.9f, 51, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key->caption);
        EXPECT_FLOAT_EQ(c.key->cx, c.x);
        EXPECT_FLOAT_EQ(c.key->cy, c.y);
        EXPECT_FLOAT_EQ(c.key->halfWidth, c.hw);
        EXPECT_FLOAT_EQ(c.key->halfHeight, c.hh);
    }
    EXPECT_FLOAT_EQ(kb->closeButton->cx, 775);
    EXPECT_FLOAT_EQ(kb->closeButton->cy, 25);
}

TEST_F(SoftKBTest, StartingTextIsCutToTheLimit)
{
    openFor(&root, 16);
    // The text has 20 characters; the first 16 stay and "s!!!" is dropped.
    kb->setText("twenty characters!!!");
    EXPECT_STREQ(kb->getText(), "twenty character");
}

TEST_F(SoftKBTest, SmallFaceEditsInItsFieldAndKeepsTheLimit)
{
    // The face must be chosen before show(). The steps of openFor are written out here because the
    // starting text has to go in after clear() and before show(), with the limit already set.
    useVirtualKeyboards = 0;
    kb->clear();
    kb->limit = 16;
    kb->setText("old name");
    kb->listener = &root;
    kb->show();
    EXPECT_EQ(focusManager->focused, kb->editField);
    EXPECT_TRUE(kb->editField->editing);
    // "old name" has 8 characters, so the selection reaches its end.
    EXPECT_EQ(kb->editField->selectionEnd, 8);
    typeText(std::string(40, 'n').c_str());
    EXPECT_EQ(std::strlen(kb->editField->editBuffer), 16u) << "the field itself keeps the limit";
    // Keys refused at the limit start the field's flash.
    EXPECT_GT(kb->editField->fullFlash, 0);
    key(KEY_ENTER);
    EXPECT_FALSE(kb->open) << "Enter in the field is Ok";
    EXPECT_FALSE(kb->editField->editing);
    EXPECT_EQ(std::strlen(kb->getText()), 16u);
    EXPECT_TRUE(kb->hasText());
}

TEST_F(SoftKBTest, SmallFaceLayoutAndTitleBarDrag)
{
    useVirtualKeyboards = 0;
    openFor(&root);
    // A window of 360 x 120 around (400, 300) spans x 220 to 580 and y 240 to 360. The Ok key's
    // centre is the right edge 580 less a gap of 4 and half its width, 34, which is 542.
    kb->centre = {400, 300};
    kb->layout();
    EXPECT_FLOAT_EQ(kb->windowRect.x1, 220);
    EXPECT_FLOAT_EQ(kb->windowRect.y1, 240);
    EXPECT_FLOAT_EQ(kb->windowRect.y2, 360);
    EXPECT_FLOAT_EQ(kb->titleRect.y2, 261);
    EXPECT_FLOAT_EQ(kb->editField->rect.y1, 284);
    EXPECT_FLOAT_EQ(kb->editField->rect.y2, 304);
    EXPECT_FLOAT_EQ(kb->doneKey->cx, 580 - 34 - 4);
    EXPECT_EQ(kb->doneKey->caption, "Ok");
    // y = 250 lies in the title bar, 240 to 261. Moving the pointer by (20, 10) must carry the
    // centre by the same amount, from (400, 300) to (420, 310).
    press(300, 250);
    inputManager->dispatchTouchMove(0, 320, 260);
    release(320, 260);
    EXPECT_FLOAT_EQ(kb->centre.x, 420);
    EXPECT_FLOAT_EQ(kb->centre.y, 310);
    key(KEY_ESCAPE);
    EXPECT_FALSE(kb->open);
}

// Adds a text field under the root to the keyboard fixture. Clicks at (200, 515) hit the middle of
// its rectangle.
class SoftKBFieldTest : public SoftKBTest {
protected:
    void SetUp() override
    {
        SoftKBTest::SetUp();
        field = new UIEditCtrl(&root);
        field->rect.set(100, 500, 300, 530);
        root.addChild(field);
    }
    void TearDown() override
    {
        // The field goes while the keyboard still exists, because a field being deleted also takes
        // itself out of the keyboard's listener.
        delete field;
        SoftKBTest::TearDown();
    }
    UIEditCtrl* field = nullptr;
};

// Three rounds on one field: Done with untouched text, Done after an edit, and Cancel after an
// edit. Each round starts from the text the one before left.
TEST_F(SoftKBFieldTest, FirstTapOpensTheKeyboardDoneReplacesCancelKeeps)
{
    const std::string longText(100, 'n');
    field->setText(longText.c_str());
    click(200, 515);
    ASSERT_TRUE(kb->open);
    EXPECT_EQ(kb->limit, 1023);
    EXPECT_EQ(std::strlen(kb->getText()), 100u);
    // Drops the reports made so far, so that the count below covers Done alone.
    root.reports.clear();
    tap(kb->doneKey);
    EXPECT_EQ(std::strlen(field->getText()), 100u) << "a long field text survives Done";
    EXPECT_EQ(root.count(EVENT_CHANGED), 1u);
    EXPECT_FALSE(field->editing);

    click(200, 515);
    ASSERT_TRUE(kb->open);
    // Backspace takes the last of the 100 letters and z follows, leaving 99 letters and the z.
    key(KEY_BACKSPACE);
    key('z');
    tap(kb->doneKey);
    EXPECT_EQ(std::string(field->getText()), std::string(99, 'n') + "z");

    click(200, 515);
    typeText("lost");
    tap(kb->cancelKey);
    EXPECT_EQ(std::string(field->getText()), std::string(99, 'n') + "z") << "Cancel keeps the text";
}

TEST_F(SoftKBTest, ADeletedFieldIsNoLongerTheKeyboardsListener)
{
    auto* field = new UIEditCtrl(&root);
    field->rect.set(100, 500, 300, 530);
    root.addChild(field);
    click(200, 515);
    ASSERT_EQ(kb->listener, field);
    // Done closes the keyboard but is not what clears the listener; the deletion below must do
    // that.
    tap(kb->doneKey);
    // The root lets go of the field first, so it keeps no pointer to a deleted child.
    root.children.pop_back();
    delete field;
    EXPECT_EQ(kb->listener, nullptr);
}

} // namespace
