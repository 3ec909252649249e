// The number field and its pad: typing and reading, flags, Ctrl keys, the wheel, the pad's
// layout, keys, focus and position.
#include <cmath>
#include <cstring>
#include <string>

#include "FieldTestSupport.h"
#include "tests/support/GlTestContext.h"
#include "ui/UIImageSelector.h"
#include "ui/UINumericEdit.h"
#include "ui/UINumpad.h"

using field_test::FieldTest;
using field_test::stubClipboard;

namespace {

// Runs a number field, and the pad it owns, under a recording root: clicks go through the input
// manager and keys through the focus manager, as they would from a real user, and the changes the
// field reports are counted at the root. A click selects the whole text, typing replaces it and
// updates the value at once, and Enter ends the editing. With virtual keyboards on, the click
// opens the pad, which takes over both input and focus until it closes. Some tests set the field's
// state or call onKey directly to reach cases that typing alone would not show.
class NumericEditTest : public FieldTest {
protected:
    void SetUp() override
    {
        FieldTest::SetUp();
        // This global outlives the field and is set when a pad has been dragged; left over from
        // another test, it would change where a pad opens.
        numpadMoved = false;
        field = new UINumericEdit(&root);
        field->rect.set(100, 50, 300, 80);
        field->textSize = 20;
        field->value = 45;
        root.addChild(field);
    }
    void TearDown() override
    {
        // Deleted before FieldTest::TearDown ends the widget world in which the field was made.
        delete field;
        numpadMoved = false;
        FieldTest::TearDown();
    }
    void focusAndType(const char* text)
    {
        // The click selects everything, so the text typed next replaces the old value and is not
        // added to it.
        click(200, 65);
        typeText(text);
    }
    size_t changes() const { return root.count(EVENT_CHANGED); }
    void pressKey(UIImageSelector* k) { click(k->cx, k->cy); }

    UINumericEdit* field = nullptr;
};

TEST_F(NumericEditTest, ClickSelectsAllTypingReplacesEnterReportsTwice)
{
    click(200, 65);
    EXPECT_STREQ(field->typedText, "45.00");
    EXPECT_EQ(field->selectionEnd, 5);
    key('3');
    EXPECT_STREQ(field->typedText, "3");
    EXPECT_FLOAT_EQ(field->value, 3);
    ASSERT_EQ(changes(), 1u);
    EXPECT_TRUE(field->editing);
    key(KEY_ENTER);
    // Typing the 3 made one report and Enter adds two more.
    EXPECT_EQ(changes(), 3u);
    EXPECT_FALSE(field->editing);
    field->draw(); // without a context the drawing calls do nothing; the shown text still updates
    EXPECT_STREQ(field->shownText, "3.00");
}

TEST_F(NumericEditTest, ReadingTheTypedText)
{
    // Text a key press would refuse, such as letters, is pasted. 80% reads as 80 with the rest
    // left out, and 1e39 is refused because a float ends near 3.4e38. Empty text is not valid, yet
    // it is reported as a change.
    const struct {
        const char* text;
        bool pasted;
        bool valid;
        bool reported;
        float value; // getValue afterwards
    } cases[] = {
        {"", false, false, true, 0},     {"80%", true, true, true, 80},      {"-", false, false, false, 0},
        {"abc", true, false, false, 0},  {"nan", true, false, false, 0},     {"inf", true, false, false, 0},
        {"1e39", true, false, false, 0}, {"-2.5", false, true, true, -2.5f}, {".5", false, true, true, 0.5f},
        {"1e3", true, true, true, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        click(200, 65);
        // Cleared after the click, so that only reports made by the new text are counted.
        root.reports.clear();
        if (c.pasted) {
            stubClipboard() = c.text;
            ctrlKey('V');
        } else if (*c.text) {
            typeText(c.text);
        } else {
            key(KEY_BACKSPACE);
        }
        EXPECT_EQ(field->valid, c.valid);
        EXPECT_EQ(root.count(EVENT_CHANGED) > 0, c.reported);
        EXPECT_FLOAT_EQ(field->getValue(), c.value);
        // For unreadable text getValue answers 0 while the value member keeps 45. Empty text is
        // left out of this check.
        if (!c.valid && *c.text) {
            EXPECT_FLOAT_EQ(field->value, 45) << "the last number read stays";
        }
        // Ends the editing so that the next click selects everything again; the two lines after it
        // put back what this case left in the field.
        key(KEY_ENTER);
        field->value = 45;
        field->valid = true;
    }
}

TEST_F(NumericEditTest, EnterOnAnEmptyFieldSetsZero)
{
    click(200, 65);
    // The click selected the whole text, so one Delete empties it.
    key(KEY_DELETE);
    key(KEY_ENTER);
    EXPECT_FLOAT_EQ(field->getValue(), 0);
    EXPECT_STREQ(field->typedText, "0.00");
}

TEST_F(NumericEditTest, LongValuesAreCutToTheShownText)
{
    // The nearest float lies a little above 1e30 and has 31 digits before the point. With .00 and
    // the percent sign that makes 35 characters, of which the shown text keeps the first 31.
    field->value = 999999999999999999999999999999.0f; // thirty nines
    field->suffix[0] = '%';
    field->draw();
    EXPECT_EQ(std::strlen(field->shownText), 31u);
    EXPECT_EQ(std::strncmp(field->shownText, "10000000", 8), 0);
}

TEST_F(NumericEditTest, FlagsDecideMinusAndPoint)
{
    field->flags = 0;
    click(200, 65);
    // Called directly, not through the focus manager, because the return value tells whether the
    // field took the key.
    EXPECT_FALSE(field->onKey('-'));
    EXPECT_FALSE(field->onKey('.'));
    EXPECT_FALSE(field->onKey('a'));
    key(KEY_ENTER);

    field->flags = NUMERIC_ALLOW_POINT | NUMERIC_ALLOW_MINUS;
    field->value = 4.5f;
    std::strcpy(field->format, "%.1f");
    click(200, 65);
    // The caret stands after 4.5 with nothing selected, so the point already there rules out
    // another.
    field->selectionStart = field->selectionEnd = field->caret = 3;
    EXPECT_FALSE(field->onKey('.')) << "a second point";
    // Now all of 4.5 is selected. Its point is about to be replaced and so does not count against
    // the new one.
    field->selectionStart = 0;
    EXPECT_TRUE(field->onKey('.'));
    EXPECT_STREQ(field->typedText, ".");
    typeText("--");
    EXPECT_STREQ(field->typedText, ".--") << "minus anywhere, any number of times";

    // Writes a full text straight into the buffer, with its closing zero. The key that follows is
    // still taken, which is why onKey answers true, but the text does not grow.
    std::memset(field->typedText, '1', 30);
    field->typedText[30] = 0;
    field->caret = 30;
    field->selectionStart = field->selectionEnd = 0;
    EXPECT_TRUE(field->onKey('2'));
    EXPECT_EQ(std::strlen(field->typedText), 30u) << "a 31st character is refused";
}

TEST_F(NumericEditTest, CtrlKeysAreTakenAndReported)
{
    focusAndType("12");
    root.reports.clear();
    ctrlKey('Z');
    EXPECT_STREQ(field->typedText, "12") << "nothing undone";
    // The key changes nothing but still makes a report, and it does not travel on to the root as
    // an unhandled one.
    EXPECT_EQ(changes(), 1u);
    EXPECT_TRUE(root.unhandledKeys.empty());
    // Selects only the 1 of 12, so the cut leaves 2.
    field->selectionStart = 0;
    field->selectionEnd = 1;
    ctrlKey('X');
    EXPECT_EQ(stubClipboard(), "1");
    EXPECT_STREQ(field->typedText, "2");
    stubClipboard() = std::string(50, '7');
    ctrlKey('V');
    // The 2 and fifty sevens would make 51 characters; a paste is cut at 31, one more than typing
    // allows.
    EXPECT_EQ(std::strlen(field->typedText), 31u);
    EXPECT_LE(field->caret, 31);
}

TEST_F(NumericEditTest, WheelOverTheVisibleFieldEndsEditingThenSteps)
{
    focusAndType("7");
    root.reports.clear();
    root.onWheel(-1, 200, 65);
    // One report for the end of the editing and one for the step; turning the wheel by -1 raises 7
    // to 8.
    EXPECT_EQ(changes(), 2u);
    EXPECT_FLOAT_EQ(field->value, 8);
    EXPECT_FALSE(field->editing);

    root.reports.clear();
    // First beside the field, whose right edge is at 300, and then over its place while it is
    // hidden: neither may step it.
    root.onWheel(-1, 350, 65);
    field->visible = 0;
    root.onWheel(-1, 200, 65);
    EXPECT_EQ(changes(), 0u);
    EXPECT_FLOAT_EQ(field->value, 8);
}

TEST_F(NumericEditTest, SetValueIsIgnoredWhileEditing)
{
    click(200, 65);
    // A value set by the program must not overwrite what the user is typing; after Enter the same
    // call takes effect.
    field->setValue(9);
    EXPECT_FLOAT_EQ(field->value, 45);
    key(KEY_ENTER);
    field->setValue(9);
    EXPECT_FLOAT_EQ(field->value, 9);
}

TEST_F(NumericEditTest, PadLayout)
{
    UINumpad& pad = *field->numpad;
    pad.centre = {400, 300};
    pad.layout();
    // The window is 195 x 300 around its centre: 400 - 97.5 = 302.5 and 300 - 150 = 150.
    EXPECT_FLOAT_EQ(pad.windowRect.x1, 302.5f);
    EXPECT_FLOAT_EQ(pad.windowRect.x2, 497.5f);
    EXPECT_FLOAT_EQ(pad.windowRect.y1, 150);
    EXPECT_FLOAT_EQ(pad.windowRect.y2, 450);
    EXPECT_FLOAT_EQ(pad.titleRect.y2, 182);
    EXPECT_FLOAT_EQ(pad.backspaceKey->cx, 476.5f);
    EXPECT_FLOAT_EQ(pad.backspaceKey->cy, 207);
    EXPECT_FLOAT_EQ(pad.backspaceKey->halfWidth, 17);
    EXPECT_FLOAT_EQ(pad.backspaceKey->halfHeight, 17);
    // Three columns 65 apart (195 / 3) and four rows 54.5 apart, counted up from the bottom row. A
    // key is 57 x 50.5, which leaves gaps of 8 across and 4 down.
    const struct {
        UIImageSelector* key;
        float x, y;
    } keys[] = {{pad.minusKey, 335, 422.75f},     {pad.digitKeys[0], 400, 422.75f}, {pad.pointKey, 465, 422.75f},
                {pad.digitKeys[1], 335, 368.25f}, {pad.digitKeys[3], 465, 368.25f}, {pad.digitKeys[5], 400, 313.75f},
                {pad.digitKeys[7], 335, 259.25f}, {pad.digitKeys[9], 465, 259.25f}};
    for (const auto& k : keys) {
        SCOPED_TRACE(k.key->caption);
        EXPECT_FLOAT_EQ(k.key->cx, k.x);
        EXPECT_FLOAT_EQ(k.key->cy, k.y);
        EXPECT_FLOAT_EQ(k.key->halfWidth, 28.5f);
        EXPECT_FLOAT_EQ(k.key->halfHeight, 25.25f);
    }
    // Centred here, the window would run from 692.5 to 887.5 across and start at -140, so it is
    // pushed back inside the 800-wide canvas with its top at 0.
    pad.centre = {790, 10};
    pad.layout();
    EXPECT_FLOAT_EQ(pad.windowRect.x2, 800);
    EXPECT_FLOAT_EQ(pad.windowRect.y1, 0);
}

TEST_F(NumericEditTest, PadTypesIntoTheFieldWhichStaysEditingUntilItCloses)
{
    // Must be set before the click, which otherwise starts plain editing without the pad.
    useVirtualKeyboards = 1;
    UINumpad& pad = *field->numpad;
    click(200, 65);
    ASSERT_TRUE(pad.open);
    EXPECT_EQ(inputManager->inputRoot, &pad);
    EXPECT_EQ(focusManager->focused, &pad) << "the pad holds the focus while open";
    EXPECT_TRUE(field->editing);
    EXPECT_STREQ(pad.getText(), "") << "the display starts empty";
    EXPECT_EQ(changes(), 0u);
    pressKey(pad.digitKeys[1]);
    pressKey(pad.digitKeys[2]);
    EXPECT_FLOAT_EQ(field->value, 12);
    // One report for each key pressed; the 5 below brings the third, and closing the pad the
    // fourth.
    EXPECT_EQ(changes(), 2u);
    EXPECT_TRUE(field->editing);
    key('5'); // a hardware key goes through the pad to the field
    EXPECT_STREQ(field->typedText, "125");
    key(KEY_ENTER);
    EXPECT_FALSE(pad.open);
    EXPECT_EQ(inputManager->inputRoot, &root);
    EXPECT_FALSE(field->editing);
    // The pad's closing is not passed on to the root, which only hears that the value changed.
    EXPECT_EQ(root.count(EVENT_CLOSED), 0u);
    ASSERT_EQ(changes(), 4u) << "one report for the end of the pad's editing";
    EXPECT_FLOAT_EQ(field->value, 125);
}

TEST_F(NumericEditTest, APressOutsideThePadClosesItAndActsBeneath)
{
    useVirtualKeyboards = 1;
    click(200, 65);
    ASSERT_TRUE(field->numpad->open);
    const int pressesBefore = root.presses;
    press(20, 550);
    EXPECT_FALSE(field->numpad->open);
    EXPECT_EQ(root.presses, pressesBefore + 1) << "the same press reaches the screen beneath";
    // The root holds the pointer from this press on, so the release below goes to it and not to
    // the closed pad.
    EXPECT_EQ(inputManager->pointers[0].captured, &root);
    release(20, 550);
}

TEST_F(NumericEditTest, ADraggedPadMovesEveryLaterPad)
{
    useVirtualKeyboards = 1;
    UINumericEdit other(&root);
    click(200, 65);
    UINumpad& pad = *field->numpad;
    pad.centre = {400, 300};
    pad.layout();
    // This point is in the title bar, which spans 150 to 182. The move to (300, 200) shifts the
    // pad by -50 and +40, so its centre goes from (400, 300) to (350, 340).
    press(350, 160);
    inputManager->dispatchTouchMove(0, 300, 200);
    release(300, 200);
    EXPECT_FLOAT_EQ(pad.centre.x, 350);
    EXPECT_FLOAT_EQ(pad.centre.y, 340);
    click(pad.closeButton->cx, pad.closeButton->cy);
    EXPECT_FALSE(pad.open);
    EXPECT_TRUE(numpadMoved);
    // A different field's pad, never dragged itself, opens where the first one was left.
    other.numpad->show();
    EXPECT_FLOAT_EQ(other.numpad->centre.x, 350);
    EXPECT_FLOAT_EQ(other.numpad->centre.y, 340);
    // Closed before the local field goes out of scope, so that no open pad is left behind when its
    // owner is destroyed.
    other.numpad->close();
}

TEST_F(NumericEditTest, PadKeysFollowTheFieldFlags)
{
    useVirtualKeyboards = 1;
    field->flags = NUMERIC_ALLOW_POINT;
    click(200, 65);
    // The flags allow a point but no minus, and the pad hides the key that the field would refuse.
    EXPECT_FALSE(field->numpad->minusKey->visible);
    EXPECT_TRUE(field->numpad->pointKey->visible);
    key(KEY_ENTER);
}

} // namespace
