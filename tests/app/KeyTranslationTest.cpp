// Window key events to KeyCodes: named keys, control characters, Ctrl+letter, typed text, the
// font's glyph range, and the key marks held from press to release.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/KeyTranslation.h"
#include "app/WindowProc.h"
#include "ui/BitmapFont.h"
#include "ui/UIFocusManager.h"
#include "ui/UIInputManager.h"

namespace {

// The UI font as the skin loads it: glyphs for printable ASCII only.
class AsciiFont {
public:
    // Fills the global uiFont for as long as this object lives, so a test gets a font just by
    // declaring one.
    AsciiFont()
    {
        uiFont = new BitmapFont();
        // The range stops at 126, so character 127 has no glyph and must come out as '?' in
        // TypedCharacters.
        for (int c = 32; c < 127; ++c)
            addFontGlyph(*uiFont, c, 0, 0, 8, 16, 0, 0, 8, 0, 15);
    }
    ~AsciiFont()
    {
        delete uiFont;
        // The global has to return to null, because WithoutAFontEveryCharacterIsAQuestionMark
        // asserts that no earlier test left a font behind.
        uiFont = nullptr;
    }
};

// Stands in for the whole screen: as the input root it accepts focus and records each key it is
// handed, in order of arrival. Reporting every key as handled keeps the record the only visible
// effect.
class KeySink : public UIControl {
public:
    UIControl* hitTest(int, float, float) override { return this; }
    bool onKey(KeyCode key) override
    {
        keys.push_back(key);
        return true;
    }
    bool canTakeFocus() override { return true; }
    void draw() override { }
    std::vector<KeyCode> keys;
};

// The flags are positional, in the order ctrl, repeat, alt: keyDown(37, 80, false, true) is an
// auto-repeat, not a Ctrl press.
PlatformEvent keyDown(int virtualKey, int scancode, bool ctrl = false, bool repeat = false, bool alt = false)
{
    PlatformEvent e;
    e.kind = PlatformEventKind::KeyDown;
    e.virtualKey = virtualKey;
    e.scancode = scancode;
    e.ctrl = ctrl;
    e.repeat = repeat;
    e.alt = alt;
    return e;
}

// A release carries no modifier flags and no character, so the mark to clear can only be found
// from what was remembered at the press.
PlatformEvent keyUp(int virtualKey, int scancode)
{
    PlatformEvent e = keyDown(virtualKey, scancode);
    e.kind = PlatformEventKind::KeyUp;
    return e;
}

// Text names neither a virtual key nor a scancode; the translator has to tie it to the press that
// came before.
PlatformEvent typed(uint32_t character)
{
    PlatformEvent e;
    e.kind = PlatformEventKind::Text;
    e.character = character;
    return e;
}

class KeyTranslationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        createInputManagers();
        setInputRoot(&sink);
        // The translator is a global that outlives a test, and several tests end with keys still
        // down; without this their presses would leak into the next one.
        keyTranslator.forgetHeldKeys();
    }
    // Runs before the fixture's members are destroyed, so the managers go while the sink they
    // point to still exists.
    void TearDown() override { deleteInputManagers(); }
    void send(const PlatformEvent& e) { handleWindowMessage(e); }
    AsciiFont font;
    KeySink sink;
};

// A result of 0 means the key has no named code: 65 and 13 are left to the character path, and 124
// lies just past F12 at 123.
TEST(KeyTables, NamedVirtualKeys)
{
    const struct {
        int v;
        KeyCode code;
    } cases[] = {{16, KEY_SHIFT}, {17, KEY_CTRL},   {18, KEY_ALT},    {33, KEY_PAGE_UP}, {34, KEY_PAGE_DOWN},
                 {35, KEY_END},   {36, KEY_HOME},   {37, KEY_LEFT},   {38, KEY_UP},      {39, KEY_RIGHT},
                 {40, KEY_DOWN},  {45, KEY_INSERT}, {46, KEY_DELETE}, {112, KEY_F1},     {123, KEY_F12},
                 {117, 0x2600},   {65, 0},          {13, 0},          {124, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(namedKeyCode(c.v), c.code);
    }
}

// With Ctrl, a control character maps back to its letter by adding 64: 19 + 64 = 83, which is 'S'.
// Without Ctrl the same 19 is '?'. Backspace, tab, enter and escape keep codes of their own.
TEST(KeyTables, TypedCharacters)
{
    AsciiFont font;
    const struct {
        uint32_t character;
        bool ctrl;
        KeyCode code;
        const char* why;
    } cases[] = {
        {'a', false, 'a', "a drawable character is itself"},
        {'~', false, '~', "last printable ASCII"},
        {19, true, 'S', "Ctrl+S arrives as the upper-case letter"},
        {1, true, 'A', "Ctrl+A"},
        {26, true, 'Z', "Ctrl+Z"},
        {8, false, KEY_BACKSPACE, "backspace"},
        {9, false, KEY_TAB, "tab"},
        {13, false, KEY_ENTER, "enter"},
        {27, false, KEY_ESCAPE, "escape"},
        {0x3B1, false, '?', "a Greek letter the font cannot draw"},
        {0xE9, false, '?', "a Latin-1 letter outside the font"},
        {127, false, '?', "delete character"},
        {19, false, '?', "a control character without Ctrl"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(characterKeyCode(c.character, c.ctrl), c.code);
    }
}

TEST(KeyTables, WithoutAFontEveryCharacterIsAQuestionMark)
{
    ASSERT_EQ(uiFont, nullptr);
    EXPECT_EQ(characterKeyCode('a', false), '?');
    EXPECT_EQ(characterKeyCode(13, false), KEY_ENTER);
    // The Ctrl letter depends on the font too: 19 gives 'S' when the glyph exists and '?' here,
    // while enter needs no glyph.
    EXPECT_EQ(characterKeyCode(19, true), '?');
}

// No text event is sent, so the 'S' must come from the key press itself. Neither key is released,
// hence both marks are still set at the end.
TEST_F(KeyTranslationTest, CtrlSDeliversCtrlThenTheLetter)
{
    send(keyDown(17, 224));
    send(keyDown('S', 22, true));
    EXPECT_EQ(sink.keys, (std::vector<KeyCode> {KEY_CTRL, 'S'}));
    EXPECT_TRUE(focusManager->isKeyDown(KEY_CTRL));
    EXPECT_TRUE(focusManager->isKeyDown('S'));
}

TEST_F(KeyTranslationTest, ControlKeysHaveTheirOwnCodes)
{
    const int keys[] = {8, 9, 13, 27};
    // Adding 40 gives each key a scancode of its own (48, 49, 53, 67), so none is taken for
    // another that is still held.
    for (int v : keys)
        send(keyDown(v, 40 + v));
    EXPECT_EQ(sink.keys, (std::vector<KeyCode> {KEY_BACKSPACE, KEY_TAB, KEY_ENTER, KEY_ESCAPE}));
}

// A letter's press delivers nothing by itself; otherwise 'A' would appear in the record before
// each typed character.
TEST_F(KeyTranslationTest, TypedTextFollowsItsKeyAndUnknownCharactersBecomeQuestionMarks)
{
    send(keyDown('A', 4));
    send(typed('a'));
    send(keyUp('A', 4));
    send(keyDown('A', 4));
    send(typed(0x3B1));
    EXPECT_EQ(sink.keys, (std::vector<KeyCode> {'a', '?'}));
}

TEST_F(KeyTranslationTest, AltCombinationsAreLeftToTheSystem)
{
    send(keyDown('F', 9, false, false, true));
    PlatformEvent text = typed('f');
    // The text event needs the flag as well, since it would be delivered as 'f' without it.
    text.alt = true;
    send(text);
    EXPECT_TRUE(sink.keys.empty());
}

// Named keys repeat through their key events and letters through their text events, so three
// presses of Left give three keys and two press-and-text pairs give two.
TEST_F(KeyTranslationTest, AutoRepeatedPressesAreDelivered)
{
    send(keyDown(37, 80));
    send(keyDown(37, 80, false, true));
    send(keyDown(37, 80, false, true));
    send(keyDown('X', 27));
    send(typed('x'));
    send(keyDown('X', 27, false, true));
    send(typed('x'));
    EXPECT_EQ(sink.keys, (std::vector<KeyCode> {KEY_LEFT, KEY_LEFT, KEY_LEFT, 'x', 'x'}));
}

// The mark is the code that was delivered, which may differ from the virtual key: '1' typed with
// Shift marks '!'. Punctuation has virtual key 0, which leaves only the scancode to match its
// release.
TEST_F(KeyTranslationTest, ReleaseClearsTheMarkOfEveryKeyForm)
{
    struct Case {
        const char* name;
        int virtualKey, scancode;
        uint32_t character; // 0: no text event
        bool ctrl;
        KeyCode marked;
    };
    const Case cases[] = {
        {"lower-case letter", 'A', 4, 'a', false, 'a'}, {"shifted letter", 'A', 4, 'A', false, 'A'},
        {"shifted digit", '1', 30, '!', false, '!'},    {"keypad digit", 97, 89, '1', false, '1'},
        {"keypad enter", 13, 88, 0, false, KEY_ENTER},  {"ctrl letter", 'S', 22, 0, true, 'S'},
        {"named key", 36, 74, 0, false, KEY_HOME},      {"punctuation", 0, 54, ',', false, ','},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        send(keyDown(c.virtualKey, c.scancode, c.ctrl));
        if (c.character)
            send(typed(c.character));
        // Proves the mark was set, so that the check after the release cannot pass on a key that
        // was never marked.
        ASSERT_TRUE(focusManager->isKeyDown(c.marked));
        send(keyUp(c.virtualKey, c.scancode));
        EXPECT_FALSE(focusManager->isKeyDown(c.marked));
    }
}

// Shift and the letter get no release event here; losing the focus alone has to clear them.
TEST_F(KeyTranslationTest, FocusLossClearsEveryMarkAndKeysThenReachNothing)
{
    send(keyDown(16, 225));
    send(keyDown('A', 4));
    send(typed('A'));
    PlatformEvent lost;
    lost.kind = PlatformEventKind::FocusLost;
    send(lost);
    EXPECT_FALSE(focusManager->isKeyDown(KEY_SHIFT));
    EXPECT_FALSE(focusManager->isKeyDown('A'));
    sink.keys.clear();
    // Nothing is focused now: keys are marked but go nowhere, and nothing dereferences a null focus.
    send(keyDown(37, 80));
    EXPECT_TRUE(sink.keys.empty());
    send(keyUp(37, 80));
    EXPECT_FALSE(focusManager->isKeyDown(KEY_LEFT));
}

// Without a press there is no release to come, so a mark set here would stay on.
TEST_F(KeyTranslationTest, TextWithoutAKeyLeavesNoMark)
{
    send(typed('z'));
    EXPECT_EQ(sink.keys, (std::vector<KeyCode> {'z'}));
    EXPECT_FALSE(focusManager->isKeyDown('z'));
}

TEST_F(KeyTranslationTest, KeysWithoutManagersAreHarmless)
{
    delete focusManager;
    // Anything that reads the global later, including the events below and TearDown, must find
    // null and not a deleted object.
    focusManager = nullptr;
    send(keyDown('A', 4));
    send(typed('a'));
    send(keyUp('A', 4));
    EXPECT_TRUE(sink.keys.empty());
}

} // namespace
