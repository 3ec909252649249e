#pragma once
// The world the text and number field tests run in: a 1024 x 768 client at UI scale 1 (u = 1,
// virtualHeight 600), a test font with glyphs 32..255 of advance 30 at the skin's scales (12.2
// units a character at size 20), a fixed widget clock, a stub clipboard, both managers and a
// root that records every report it hears.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "WidgetTestSupport.h"
#include "ui/BitmapFont.h"
#include "ui/TextClipboard.h"
#include "ui/UIControlCollection.h"
#include "ui/UIFocusManager.h"
#include "ui/UIInputManager.h"
#include "ui/UIMetrics.h"
#include "ui/WidgetClock.h"

namespace field_test {

inline std::string& stubClipboard()
{
    static std::string text;
    return text;
}

// The screen beneath: hears the fields' reports and notes the editing flag of each.
class RecordingRoot : public UIControlCollection {
public:
    using Report = widget_test::Report;
    bool onEvent(UIControl* sender, UIEventCode code, int64_t) override
    {
        reports.push_back({sender, code});
        return true;
    }
    bool onKey(KeyCode key) override
    {
        unhandledKeys.push_back(key);
        return false;
    }
    bool onTouchDown(int, float, float) override
    {
        ++presses;
        return true;
    }
    UIControl* hitTest(int p, float x, float y) override
    {
        UIControl* hit = UIControlCollection::hitTest(p, x, y);
        return hit ? hit : this;
    }
    size_t count(UIEventCode code) const { return widget_test::countReports(reports, code); }
    std::vector<Report> reports;
    std::vector<KeyCode> unhandledKeys;
    int presses = 0;
};

class FieldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uiScale = 1;
        ASSERT_TRUE(setClientSize(1024, 768));
        widget_test::beginWidgetWorld(10, 0.01f);
        stubClipboard().clear();
        // An empty stub holds no text.
        setClipboardAccessForTests(
            {[](const char* t) { stubClipboard() = t; },
             []() -> const char* { return stubClipboard().empty() ? nullptr : stubClipboard().c_str(); }});
        root.rect.set(0, 0, 800, 600);
        setInputRoot(&root);
    }
    void TearDown() override
    {
        widget_test::endWidgetWorld();
        useSystemClipboard();
        useVirtualKeyboards = 0;
    }
    void press(float x, float y, int pointer = 0) { inputManager->dispatchTouchDown(pointer, x, y); }
    void release(float x, float y, int pointer = 0) { inputManager->dispatchTouchUp(pointer, x, y); }
    void click(float x, float y)
    {
        press(x, y);
        release(x, y);
    }
    void key(KeyCode k) { focusManager->keyPress(k); }
    void ctrlKey(KeyCode k)
    {
        focusManager->markKey(KEY_CTRL);
        focusManager->keyPress(k);
        focusManager->clearKeyMark(KEY_CTRL);
    }
    void typeText(const char* text)
    {
        for (const char* p = text; *p; ++p)
            key(KeyCode(static_cast<unsigned char>(*p)));
    }

    RecordingRoot root;
};

} // namespace field_test
