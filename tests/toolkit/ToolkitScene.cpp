/*
 * Keeps the list of scenes and gives them their printed reports and a shared background. Each
 * SceneRegistration constructor appends an entry to one list, which sceneEntries hands out
 * read-only. Backdrop sends its children's reports through say, worded by eventName, and draws its
 * own blocks and text before its children.
 */
#include "tests/toolkit/ToolkitScene.h"

#include <cstdarg>
#include <cstdio>

#include "ui/BitmapFont.h"
#include "ui/ThemePalette.h"
#include "ui/UIMetrics.h"
#include "ui/WidgetDrawing.h"

namespace {

std::vector<SceneEntry>& registry()
{
    // Built on the first call, so registrations in other source files can append during static
    // initialisation, whatever order those files are initialised in.
    static std::vector<SceneEntry> entries;
    return entries;
}

} // namespace

SceneRegistration::SceneRegistration(const char* name, const char* about, SceneFactory make)
{
    registry().push_back({name, about, std::move(make)});
}

const std::vector<SceneEntry>& sceneEntries() { return registry(); }

void say(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::putchar('\n');
    std::fflush(stdout);
}

const char* eventName(UIEventCode code)
{
    switch (code) {
    case EVENT_CHANGED: return "changed";
    case EVENT_LONG_PRESS: return "long press";
    case EVENT_CLOSED: return "closed";
    default: return "event";
    }
}

Backdrop::Backdrop() { rect.set(0, 0, 0, 0); }

bool Backdrop::onEvent(UIControl* sender, UIEventCode code, int64_t)
{
    say("%s %s", sender && sender->label ? sender->label : "control", eventName(code));
    return true;
}

void Backdrop::draw()
{
    bindAtlas();
    // Panel, header strip and a few blocks of the palette's text and accent colours.
    fillRect(10, 10, 390, virtualHeight - 10, themePalette[THEME_PANEL]);
    fillRect(410, 10, 790, virtualHeight - 10, themePalette[THEME_PANEL]);
    fillRect(10, 10, 390, 40, themePalette[THEME_ACCENT_FIRST]);
    // Six blocks share four colours: i % 4 runs 0, 1, 2, 3, 0, 1, so the last two repeat the first
    // two.
    for (int i = 0; i < 6; ++i)
        fillRect(430 + 58.0f * float(i), virtualHeight - 80, 478 + 58.0f * float(i), virtualHeight - 30,
                 themePalette[THEME_ACCENT_FIRST + (i % 4)]);
    setFontColour(themePalette[THEME_TEXT]);
    for (int i = 0; i < 8; ++i)
        drawText(20, 60 + 40.0f * float(i), uiTextSize, "Main facets: 45.00", 0);
    resetFontColour();
    UIControlCollection::draw();
}
