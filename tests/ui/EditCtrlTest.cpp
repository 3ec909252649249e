// The one-line text field: focus and selection, keys, clipboard, limits, pointer placement.
#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "FieldTestSupport.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/TestEnvironment.h"
#include "ui/UIEditCtrl.h"

using field_test::FieldTest;
using field_test::stubClipboard;

namespace {

// Drives one text field through clicks, keys and the clipboard, and checks its buffer, caret,
// selection and change reports. The first click starts editing and selects the whole text, so most
// tests begin with it and then place the selection they need. Edits go to editBuffer, while
// getText() gives the shown text, which catches up with the buffer at the next draw. The clipboard
// is a stub string except in the last test, which switches to the system's.
class EditCtrlTest : public FieldTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first because the field attaches to its root. The field's middle
        // is (200, 65), the point the tests click.
        FieldTest::SetUp();
        field = new UIEditCtrl(&root);
        field->rect.set(100, 50, 300, 80);
        field->textSize = 20;
        root.addChild(field);
        field->setText("abc");
    }
    void TearDown() override
    {
        // The field goes before the base fixture is torn down, the reverse of the order in SetUp.
        delete field;
        FieldTest::TearDown();
    }
    // Focuses the field with its whole text selected, then selects [s0, s1).
    void focusWithSelection(int s0, int s1)
    {
        // The click has to come before the assignments, since it selects everything itself and
        // would overwrite them.
        click(200, 65);
        field->selectionStart = s0;
        field->selectionEnd = s1;
        field->caret = s1;
    }
    size_t changes() const { return root.count(EVENT_CHANGED); }

    UIEditCtrl* field = nullptr;
};

TEST_F(EditCtrlTest, ClickSelectsAllTypingReplacesItEnterEndsEditing)
{
    click(200, 65);
    EXPECT_TRUE(field->editing);
    EXPECT_EQ(field->selectionStart, 0);
    EXPECT_EQ(field->selectionEnd, 3);
    // With all of "abc" selected, the typed character replaces it instead of being added, and the
    // caret ends behind it.
    key('x');
    EXPECT_STREQ(field->editBuffer, "x");
    EXPECT_EQ(field->caret, 1);
    ASSERT_EQ(changes(), 1u);
    EXPECT_TRUE(field->editing) << "the report of a key comes while editing";
    key(KEY_ENTER);
    // Enter reports a change too, though the text stays "x". The owner can tell it from a typed
    // key because editing has ended and enterPressed is set.
    EXPECT_EQ(changes(), 2u);
    EXPECT_FALSE(field->editing);
    EXPECT_TRUE(field->enterPressed);
}

// The index is the number of characters whose middle lies left of x, but -1 rather than 0 when
// there are none. So 195 has passed only 187.8 and gives 1, while 207 has also passed 200 and
// gives 2.
TEST_F(EditCtrlTest, CharIndexAtTheMiddlesOfTheCharacters)
{
    // "abc" centred on 200 at size 20 starts at 181.7; the middles lie at 187.8, 200, 212.2.
    const struct {
        float x;
        int index;
    } cases[] = {{185, -1}, {195, 1}, {207, 2}, {230, 3}, {187.9f, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(field->charIndexAt(c.x), c.index);
    }
    field->alignment = 1; // from x1 + 2 = 102: middles 108.1, 120.3, 132.5
    EXPECT_EQ(field->charIndexAt(108), -1);
    EXPECT_EQ(field->charIndexAt(121), 2);
}

TEST_F(EditCtrlTest, SecondPressPlacesTheCaretAndADragSelects)
{
    click(200, 65);
    // In a field already being edited, a press places the caret and no longer selects everything.
    // x = 195 gives index 1, and dragging beyond the text to 250 stretches the selection to 3, so
    // Backspace removes "bc".
    press(195, 65);
    EXPECT_EQ(field->caret, 1);
    EXPECT_TRUE(field->dragSelecting);
    inputManager->dispatchTouchMove(0, 250, 65);
    release(250, 65);
    EXPECT_EQ(field->selectionStart, 1);
    EXPECT_EQ(field->selectionEnd, 3);
    key(KEY_BACKSPACE);
    EXPECT_STREQ(field->editBuffer, "a");
}

TEST_F(EditCtrlTest, CopyPasteCutOnASelectionDoNotReport)
{
    focusWithSelection(1, 3);
    ctrlKey('C');
    EXPECT_EQ(stubClipboard(), "bc");
    stubClipboard() = "ZZ";
    ctrlKey('V');
    EXPECT_STREQ(field->editBuffer, "aZZ");
    // The paste replaces [1, 3) and leaves the caret behind the new text: 1 + 2 = 3.
    EXPECT_EQ(field->caret, 3);
    field->selectionStart = 1;
    field->selectionEnd = 2;
    ctrlKey('x');
    EXPECT_EQ(stubClipboard(), "Z");
    EXPECT_STREQ(field->editBuffer, "aZ");
    EXPECT_EQ(field->caret, 1);
    // The copy, the paste and the cut so far have sent no report, so an owner that listens for
    // EVENT_CHANGED doesn't hear of them. The letter typed next does report.
    EXPECT_EQ(changes(), 0u);
    ctrlKey('S');
    EXPECT_STREQ(field->editBuffer, "aSZ") << "Ctrl with another letter types it";
    EXPECT_EQ(changes(), 1u);
}

TEST_F(EditCtrlTest, NavigationKeysTheFieldDoesNotHandleReachItsOwner)
{
    click(200, 65);
    for (KeyCode k : {KEY_HOME, KEY_END, KEY_UP, KEY_DOWN, KEY_TAB, KEY_ESCAPE}) {
        SCOPED_TRACE(k);
        // The keys go straight to onKey because its return value is what counts: false leaves the
        // key for the owner, true means the field used it.
        EXPECT_FALSE(field->onKey(k));
    }
    EXPECT_TRUE(field->onKey(KEY_LEFT));
    EXPECT_TRUE(field->onKey(KEY_RIGHT));
    EXPECT_EQ(changes(), 0u);
}

// A selection may have been made on a shown text longer than the buffer (the shown text is only
// refreshed at the next draw): every edit, copy and cut stays inside the buffer.
TEST_F(EditCtrlTest, SelectionBeyondTheBufferIsClampedToIt)
{
    click(200, 65);
    std::strcpy(field->editBuffer, "ab");
    const KeyCode keys[] = {'C', 'X', 'q', KEY_DELETE, KEY_BACKSPACE};
    for (KeyCode k : keys) {
        SCOPED_TRACE(k);
        std::strcpy(field->editBuffer, "ab");
        // The buffer now holds a, b, terminator, Q. A selection of [1, 4) must shrink to [1, 2),
        // so copy and cut take just "b", and typing q gives "aq". An edit that trusted the old end
        // would move the Q into the text.
        field->editBuffer[3] = 'Q'; // stale bytes past the terminator must not come back
        field->selectionStart = 1;
        field->selectionEnd = 4;
        field->caret = 4;
        if (k == 'C' || k == 'X')
            ctrlKey(k);
        else
            key(k);
        EXPECT_LE(std::strlen(field->editBuffer), 2u);
        EXPECT_EQ(std::strchr(field->editBuffer, 'Q'), nullptr);
        EXPECT_LE(field->caret, int(std::strlen(field->editBuffer)));
        if (k == 'C' || k == 'X') {
            EXPECT_EQ(stubClipboard(), "b");
        }
    }
}

TEST_F(EditCtrlTest, AFullFieldRefusesAndFlashesAPasteAndKeepsItsText)
{
    field->setText("");
    click(200, 65);
    for (int i = 0; i < 1023; ++i)
        key('k');
    // Typing stops at 1022 characters. The 1023rd key is refused and starts the flash, yet it is
    // reported like the others, hence 1023 changes.
    EXPECT_EQ(std::strlen(field->editBuffer), 1022u);
    EXPECT_FLOAT_EQ(field->fullFlash, 0.25f);
    EXPECT_EQ(changes(), 1023u);

    field->setText("");
    // The caret and selection still belong to the long text, so they are moved to the start to
    // suit the emptied one.
    field->caret = field->selectionStart = field->selectionEnd = 0;
    stubClipboard() = std::string(2000, 'p');
    ctrlKey('V');
    // A paste that is too long is cut to what fits, not dropped, and may fill the field to 1023
    // characters, one more than typing reaches.
    EXPECT_EQ(std::strlen(field->editBuffer), 1023u);
    EXPECT_EQ(field->caret, 1023);
}

TEST_F(EditCtrlTest, SetTextKeepsAsManyCharactersAsTheFieldHolds)
{
    const std::string longText(1500, 'w');
    field->setText(longText.c_str());
    // Both the shown text and the edit buffer are cut to the same length, so they agree without a
    // draw.
    EXPECT_EQ(std::strlen(field->getText()), 1023u);
    EXPECT_EQ(std::strlen(field->editBuffer), 1023u);
}

TEST_F(EditCtrlTest, HiddenFieldIsNeitherHitNorFocusable)
{
    field->visible = 0;
    EXPECT_EQ(field->hitTest(0, 200, 65), nullptr);
    EXPECT_FALSE(field->canTakeFocus());
}

TEST(ClipboardTextTest, FontCodesAndUtf8)
{
    // The font's text has one byte per character, equal to its code point up to 255. 0xE9 becomes
    // C3 A9 in UTF-8: the lead byte carries 3, the next 0x29, and 3 * 64 + 0x29 = 0xE9.
    EXPECT_EQ(fontTextToUtf8("caf\xE9", 4), "caf\xC3\xA9");
    // Whatever the font can't show becomes a question mark, and reading goes on at the next
    // character. A complete character above 255 gives one mark however many bytes it has.
    const struct {
        const char* utf8;
        const char* font;
    } cases[] = {
        {"caf\xC3\xA9", "caf\xE9"},
        {"\xE2\x82\xAC"
         "5",
         "?5"},                    // the euro sign lies above 255
        {"\xF0\x9F\x92\x8E", "?"}, // a gem, four bytes
        {"a\xC3", "a?"},           // cut short at the end
        {"\xC0\x80x", "??x"},      // an over-long zero is two bad bytes
        {"\xE0\x80\x80y", "?y"},   // an over-long zero in three bytes
        {"\xFF", "?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(utf8ToFontText(c.utf8), c.font);
    }
}

// Drawing needs an OpenGL context, so this test has its own fixture and a field without a parent.
class EditCtrlDrawTest : public testing_support::GlTest { };

TEST_F(EditCtrlDrawTest, FlashRunsDownAndTheShownTextFollowsTheBuffer)
{
    UIEditCtrl field(nullptr);
    field.rect.set(10, 10, 100, 40);
    // Writing straight to the buffer leaves the shown text behind, and the draw has to copy it
    // over.
    std::strcpy(field.editBuffer, "new");
    field.fullFlash = 0.25f;
    // The flash loses the frame's time at each draw: 0.25 - 0.1 = 0.15. The step is shared by
    // other code, so it is set back to 0 at the end.
    frameDelta = 0.1f;
    field.draw();
    EXPECT_STREQ(field.getText(), "new");
    EXPECT_NEAR(field.fullFlash, 0.15f, 1e-6);
    frameDelta = 0;
}

} // namespace

namespace {

// Through the system clipboard (SDL's UTF-8) and back into the font's codes.
TEST_F(EditCtrlTest, AccentedTextRoundTripsThroughTheSystemClipboard)
{
    if (!testing_support::displayPresent())
        LAPIZOR_LEAVE_WITHOUT_DISPLAY("no display (the test script starts Xvfb)");
    testing_support::GlTestContext window(64, 64); // the clipboard needs the video subsystem
    if (!window.ok())
        LAPIZOR_LEAVE_WITHOUT_DISPLAY("no OpenGL context: " + window.error());
    useSystemClipboard();
    field->setText("caf\xE9");
    click(200, 65);
    ctrlKey('C');
    char* system = SDL_GetClipboardText();
    EXPECT_STREQ(system, "caf\xC3\xA9");
    SDL_free(system);
    // The text is still selected after the copy, so Delete empties the field, and what is found
    // afterwards can only have come from the clipboard.
    key(KEY_DELETE);
    ctrlKey('V');
    EXPECT_STREQ(field->editBuffer, "caf\xE9");
}

} // namespace
