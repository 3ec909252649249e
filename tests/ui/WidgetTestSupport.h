#pragma once
// The common setting of the widget tests: a 1024 x 768 client at UI scale 1 (u = 1, canvas 800 x
// 600), a fixed widget clock, a test font whose every character advances 12.2 units at size 20,
// fresh input and focus managers, and a listener that records every report it hears.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/GlTestContext.h"
#include "ui/BitmapFont.h"
#include "ui/ThemePalette.h"
#include "ui/UIFocusManager.h"
#include "ui/UIInputManager.h"
#include "ui/UIMetrics.h"
#include "ui/WidgetClock.h"

namespace widget_test {

struct Report {
    UIControl* sender;
    UIEventCode code;
};

// How many of the reports carry the code.
inline size_t countReports(const std::vector<Report>& reports, UIEventCode code)
{
    size_t n = 0;
    for (const Report& r : reports)
        n += r.code == code;
    return n;
}

// A listener (and input root when needed) that keeps every report.
class Recorder : public UIControl {
public:
    bool onEvent(UIControl* sender, UIEventCode code, int64_t) override
    {
        reports.push_back({sender, code});
        return true;
    }
    UIControl* hitTest(int, float, float) override { return nullptr; }
    void draw() override { }

    int count(UIEventCode code) const { return int(countReports(reports, code)); }

    std::vector<Report> reports;
};

// Characters 32..255, each advancing 30 page pixels: 30 x size / 30 x 0.61 = 12.2 units at size 20.
inline BitmapFont* makeTestFont()
{
    auto* font = new BitmapFont();
    font->sizeFactor = 1.0f / 30;
    font->SCALE_X = font->SCALE_Y = 0.61f;
    font->lineHeight = 32;
    for (int c = 32; c <= 255; ++c)
        addFontGlyph(*font, c, 0, 0, 16, 32, 0, 0, 30, 0, 15);
    return font;
}

// The test font, the widget clock fixed at clockSeconds with frames of frameSeconds, and fresh
// focus and input managers: what every widget and field test sets up. endWidgetWorld deletes the
// managers and the font, lets the clock run again and resets the UI metrics.
inline void beginWidgetWorld(double clockSeconds, float frameSeconds)
{
    uiFont = makeTestFont();
    setWidgetTimeForTests(clockSeconds);
    frameDelta = frameSeconds;
    createInputManagers();
}

inline void endWidgetWorld()
{
    deleteInputManagers();
    delete uiFont;
    uiFont = nullptr;
    useRealWidgetTime();
    resetUiMetrics();
}

class WidgetTest : public testing_support::GlTest {
protected:
    int contextWidth() const override { return 1024; }
    int contextHeight() const override { return 768; }

    void SetUp() override
    {
        GlTest::SetUp();
        if (IsSkipped())
            return;
        setClientSize(1024, 768);
        applyTheme(false, THEME_DEFAULT_HUE);
        beginWidgetWorld(0, 0);
        setInputRoot(&screen);
    }

    void TearDown() override
    {
        endWidgetWorld();
        frameDelta = 0;
        GlTest::TearDown();
    }

    // Presses, moves and releases through the input manager, as the shell does.
    static void press(float x, float y, int p = 0) { inputManager->dispatchTouchDown(p, x, y); }
    static void move(float x, float y, int p = 0) { inputManager->dispatchTouchMove(p, x, y); }
    static void release(float x, float y, int p = 0) { inputManager->dispatchTouchUp(p, x, y); }
    static void click(float x, float y, int p = 0)
    {
        press(x, y, p);
        release(x, y, p);
    }

    Recorder listener;
    Recorder screen; // the input root beneath every dialog
};

} // namespace widget_test
