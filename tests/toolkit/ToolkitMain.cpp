// The toolkit test program: one scene of controls in a 1024 x 768 window at UI scale 1 (one pixel
// is 0.78125 canvas units), with the generated resources, in the Dark or the Light theme.
//
//   lapizor-toolkit SCENE [dark|light]     runs the scene until the window closes (or SIGTERM)
//   lapizor-toolkit --list                 prints the scenes
//
// Every report the scene's controls make is printed on stdout, one line each; "first frame" once
// the first frame is shown and the scene started. With LAPIZOR_FRAME_LOG the loop writes the
// program's frame log (platform/FrameLog.h): a line per key, character, button and wheel event
// taken and one per swap, so that a script waits for the frame after its input.
#include <GL/gl.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "app/KeyTranslation.h"
#include "core/draw/Fixed2DState.h"
#include "platform/Clock.h"
#include "platform/FrameLog.h"
#include "platform/GlWindow.h"
#include "platform/StartTrace.h"
#include "tests/toolkit/ToolkitScene.h"
#include "ui/ResourceFile.h"
#include "ui/ThemePalette.h"
#include "ui/UIFocusManager.h"
#include "ui/UIInputManager.h"
#include "ui/UIMetrics.h"
#include "ui/UISkin.h"
#include "ui/WidgetClock.h"
#include "ui/WidgetDrawing.h"

namespace {

constexpr int WINDOW_WIDTH_PX = 1024;
constexpr int WINDOW_HEIGHT_PX = 768;
constexpr int64_t PASS_MICROSECONDS = 10000;

float toCanvasX(int px) { return float(px) * 800.0f / float(clientWidth); }
float toCanvasY(int py) { return float(py) * virtualHeight / float(clientHeight); }

// Window events to the managers; false when the window is to close.
bool handle(const PlatformEvent& e, bool& buttonDown)
{
    switch (e.kind) {
    case PlatformEventKind::Close: return false;
    case PlatformEventKind::Resized:
        cancelAllTouches();
        setClientSize(e.width, e.height);
        break;
    case PlatformEventKind::FocusLost:
        if (focusManager)
            focusManager->clearFocus();
        keyTranslator.forgetHeldKeys();
        break;
    case PlatformEventKind::MouseDown:
        buttonDown = true;
        inputManager->dispatchTouchDown(0, toCanvasX(e.x), toCanvasY(e.y));
        break;
    case PlatformEventKind::MouseUp:
        buttonDown = false;
        inputManager->dispatchTouchUp(0, toCanvasX(e.x), toCanvasY(e.y));
        break;
    case PlatformEventKind::MouseMove:
        if (buttonDown)
            inputManager->dispatchTouchMove(0, toCanvasX(e.x), toCanvasY(e.y));
        else
            inputManager->dispatchHover(toCanvasX(e.x), toCanvasY(e.y));
        break;
    case PlatformEventKind::Wheel:
        if (e.wheelDelta / 120 != 0)
            inputManager->dispatchWheel(-(e.wheelDelta / 120), toCanvasX(e.x), toCanvasY(e.y));
        break;
    case PlatformEventKind::KeyDown: keyTranslator.keyDown(e); break;
    case PlatformEventKind::KeyUp: keyTranslator.keyUp(e); break;
    case PlatformEventKind::Text: keyTranslator.text(e); break;
    default: break;
    }
    return true;
}

int listScenes()
{
    for (const SceneEntry& s : sceneEntries())
        std::printf("%-16s %s\n", s.name.c_str(), s.about.c_str());
    return 0;
}

const SceneEntry* findScene(const char* name)
{
    for (const SceneEntry& s : sceneEntries())
        if (s.name == name)
            return &s;
    return nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "--list") == 0)
        return listScenes();
    const SceneEntry* entry = argc >= 2 ? findScene(argv[1]) : nullptr;
    if (!entry) {
        std::fprintf(stderr, "usage: lapizor-toolkit SCENE [dark|light]   (--list shows the scenes)\n");
        return 2;
    }
    const bool light = argc >= 3 && std::strcmp(argv[2], "light") == 0;
    markStartStep("main");

    GlWindow window;
    const std::string title = "Lapizor toolkit: " + entry->name;
    const bool videoStarted = window.initVideo();
    markStartStep("video");
    const bool windowMade = videoStarted && window.createWindow(title.c_str(), WINDOW_WIDTH_PX, WINDOW_HEIGHT_PX);
    markStartStep("window");
    const bool contextMade = windowMade && window.createContext();
    markStartStep("context");
    if (!contextMade) {
        std::fprintf(stderr, "no window: %s\n", window.error().c_str());
        return 1;
    }
    window.show({0, 0, WINDOW_WIDTH_PX, WINDOW_HEIGHT_PX, false});
    markStartStep("shown");
    int width = 0, height = 0;
    window.drawableSize(width, height);
    setClientSize(width, height);
    // The shell's 2-D state, with unsmoothed lines one pixel wide.
    setFixed2DState(false, 1.0f);

    setResourceFolder(LAPIZOR_TOOLKIT_RESOURCES);
    applyTheme(light, THEME_DEFAULT_HUE);
    uiSkin = new UISkin();
    uiSkin->reloadWhenFlagged();
    markStartStep("skin");
    createInputManagers();

    std::unique_ptr<ToolkitScene> scene = entry->make();
    setInputRoot(scene->build());
    markStartStep("scene");
    say("scene %s %s", entry->name.c_str(), light ? "light" : "dark");

    bool buttonDown = false, running = true, started = false;
    int64_t previous = readClockCounter();
    const int64_t frequency = readClockFrequency();
    while (running) {
        const int64_t passStart = readClockCounter();
        PlatformEvent event;
        while (running && window.pollEvent(event)) {
            logFrameEvent(event.kind);
            running = handle(event, buttonDown);
        }
        frameDelta = float(double(passStart - previous) / double(frequency));
        previous = passStart;
        beginCanvasFrame();
        uiSkin->reloadWhenFlagged();
        if (inputManager->inputRoot)
            inputManager->inputRoot->draw();
        if (!started)
            markStartStep("drawn");
        window.swapBuffers();
        logFrameLine("swap");
        if (!started) {
            endStartTrace();
            scene->start();
            started = true;
            // The scripts' sign that the window holds the scene and the clicks may begin.
            say("first frame");
        }
        const int64_t spent = ticksToMicroseconds(readClockCounter() - passStart, frequency);
        sleepMicroseconds(PASS_MICROSECONDS - spent);
    }
    say("end");
    setInputRoot(nullptr);
    scene.reset();
    deleteInputManagers();
    delete uiSkin;
    uiSkin = nullptr;
    return 0;
}
