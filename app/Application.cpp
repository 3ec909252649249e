#include "app/Application.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/AppSeams.h"
#include "app/MainScreen.h"
#include "app/WindowProc.h"
#include "core/draw/Fixed2DState.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/DebugLog.h"
#include "platform/Clock.h"
#include "platform/DocumentsRoot.h"
#include "platform/FrameLog.h"
#include "platform/FrameWake.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "platform/ShellRequests.h"
#include "platform/StartTrace.h"
#include "platform/UpdateCheck.h"
#include "platform/Version.h"
#include "screens/MainView.h"
#include "ui/BitmapFont.h"
#include "ui/FrameRequests.h"
#include "ui/TestRects.h"
#include "ui/ThemePalette.h"
#include "ui/UIFocusManager.h"
#include "ui/UIInputManager.h"
#include "ui/UIMetrics.h"
#include "ui/UISkin.h"
#include "ui/UISoftKB.h"
#include "ui/WidgetDrawing.h"

int64_t clockStart = 0;
int64_t clockFrequency = 1;
bool clockStarted = false; // startProgramClock has run
uint8_t lineSmoothingEnabled = 0;
float lineWidth = 0.7f;

namespace {

constexpr int64_t PASS_MICROSECONDS = 10000;

// The counter value of the previous pass (for frameDelta), and whether that pass drew.
int64_t previousPassCounter = 0;
bool previousPassDrew = true;
// The widget clock when the last pass that drew began (passDraws).
double lastDrawStart = -1;
// The pass before took an event: the next one draws once more (FramePassState::settle).
bool settlePassDue = false;
// Frames drawn after start-up, while the first layouts and renders settle.
constexpr double START_FRAMES_SECONDS = 1.0;

} // namespace

void startProgramClock()
{
    clockStarted = true;
    clockFrequency = readClockFrequency();
    clockStart = readClockCounter();
    previousPassCounter = clockStart;
}

int64_t programMicroseconds()
{
    // A frame loop run without the program's start (a test's) starts the clock at its first look:
    // the counter's ticks since boot, taken at a frequency of 1, would overflow the conversion.
    if (!clockStarted)
        startProgramClock();
    return ticksToMicroseconds(readClockCounter() - clockStart, clockFrequency);
}

int64_t passSleepMicroseconds(int64_t passStart, int64_t now)
{
    return std::clamp<int64_t>(passStart + PASS_MICROSECONDS - now, 0, PASS_MICROSECONDS);
}

std::string commandLineDesignPath(int argc, char** argv)
{
    std::string text;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            text += ' ';
        text += argv[i];
    }
    if (text.size() <= 1)
        return "";
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = text.substr(1, text.size() - 2);
    return text;
}

void createApplicationObjects()
{
    appConfig = new ConfigFile();
    appConfig->load(documentsPath("config"));
    lineSmoothingEnabled = appConfig->getBool("ENABLE_LINE_SMOOTHING", false);
    lineWidth = appConfig->getFloat("LINE_WIDTH", 0.7f);
    markStartStep("settings");
    startProgramClock();
    // An empty skin holder whose reload flag is set: the first frame loads textures and font.
    delete uiSkin;
    uiSkin = new UISkin();
    createMainScreen();
    markStartStep("main-screen");
    softKeyboard = new UISoftKB();
    createInputManagers();
    setInputRoot(uiRoot);
    installSeams();
    markStartStep("objects");
}

void destroyApplicationObjects()
{
    removeSeams();
    // The tools and browsers next, with the threads they run on the ray-trace engine, while the
    // engine, the skin and the context are there.
    deleteMainScreenParts();
    // The render panel first: it saves its settings into the store and stops the ray-trace
    // engine, and frees its texture and skin listener while the skin and the context are there.
    deleteRenderPanel();
    // The skin holder next, while the OpenGL context is still current: it deletes its textures.
    delete uiSkin;
    uiSkin = nullptr;
    deleteInputManagers();
    delete uiFont;
    uiFont = nullptr;
    deleteMainScreen();
    delete softKeyboard;
    softKeyboard = nullptr;
    delete appConfig;
    appConfig = nullptr;
}

bool initApplication()
{
    const std::string root = readRegistryString("RootPath");
    if (!root.empty() && setDocumentsRoot(root)) {
        createDocumentsFolders();
    } else {
        documentsRoot[0] = 0;
        showMessageBox("Can't find app documents directory,\nplease re-install Lapizor.", "Error", MESSAGE_BOX_ERROR);
    }
    markStartStep("documents");
    createApplicationObjects();
    while (uint32_t request = pollShellRequest())
        handleShellRequest(request);
    return true;
}

WindowPlacement readWindowPlacement()
{
    WindowPlacement p;
    p.maximized = appConfig->getBool("WINDOW_MAXIMIZED", false);
    p.width = std::max(appConfig->getInt("WINDOW_WIDTH", 800), 800);
    p.height = std::max(appConfig->getInt("WINDOW_HEIGHT", 600), 480);
    p.x = appConfig->getInt("WINDOW_POS_X", 0);
    p.y = appConfig->getInt("WINDOW_POS_Y", 0);
    return p;
}

void saveWindowPlacement(const WindowPlacement& p)
{
    appConfig->setBool("WINDOW_MAXIMIZED", p.maximized);
    appConfig->setInt("WINDOW_POS_X", p.x);
    appConfig->setInt("WINDOW_POS_Y", p.y);
    appConfig->setInt("WINDOW_WIDTH", p.width);
    appConfig->setInt("WINDOW_HEIGHT", p.height);
}

bool passDraws(const FramePassState& state)
{
    return state.event || state.settle || state.framesUntil > state.lastDrawStart || state.skinReload ||
           state.updateBannerNew || state.shellRequest || (state.frameDueAt >= 0 && state.frameDueAt <= state.now);
}

int idleWaitMilliseconds(const FramePassState& state)
{
    if (state.frameDueAt < 0)
        return IDLE_WAIT_MS;
    const double ms = std::ceil((state.frameDueAt - state.now) * 1000);
    return int(std::clamp(ms, 1.0, double(IDLE_WAIT_MS)));
}

bool runFramePass(GlWindow& window)
{
    const int64_t passStart = programMicroseconds();

    FramePassState state;
    state.framesUntil = framesRequestedUntil();
    state.lastDrawStart = lastDrawStart;
    state.skinReload = uiSkin && uiSkin->reloadFlag;
    state.updateBannerNew = updateAvailableBecameSet();
    state.shellRequest = shellRequests != 0;
    state.frameDueAt = frameDueAt();
    state.now = widgetTime();
    state.settle = settlePassDue;

    // Nothing to draw without an event: wait for one instead of passing in vain.
    PlatformEvent event;
    state.event = passDraws(state) ? window.pollEvent(event) : window.waitEvent(event, idleWaitMilliseconds(state));
    // A wake only draws: what woke the loop asks for more frames itself when it needs them. An
    // event taken asks for the settling pass after this one, and for nothing more: what it starts
    // that moves asks for its own frames as it draws.
    const bool eventTaken = state.event && event.kind != PlatformEventKind::Wake;
    if (state.event)
        logFrameEvent(event.kind);
    if (eventTaken)
        handleWindowMessage(event);
    settlePassDue = eventTaken;

    // A pass after one that did not draw counts as one paced pass: an animation that starts now
    // takes its first step as it would have in a drawing loop, not the idle time before it.
    const int64_t now = readClockCounter();
    frameDelta = previousPassDrew ? float(double(now - previousPassCounter) / double(clockFrequency))
                                  : float(PASS_MICROSECONDS) * 1e-6f;
    previousPassCounter = now;

    state.framesUntil = framesRequestedUntil();
    state.frameDueAt = frameDueAt();
    state.now = widgetTime();
    previousPassDrew = passDraws(state);
    if (previousPassDrew) {
        lastDrawStart = widgetTime();
        takeFrameDue();
        beginCanvasFrame();

        if (uiSkin && uiSkin->reloadWhenFlagged())
            markStartStep("skin");
        // The instructions view makes room for the update banner.
        if (state.updateBannerNew)
            layoutMainScreen();

        if (inputManager && inputManager->inputRoot)
            inputManager->inputRoot->draw();
        // Scripted runs: the loop's own rest, over the whole canvas, on a frame after which nothing
        // has asked for another (the start's frames are over; only an event brings the next one).
        if (framesRequestedUntil() <= lastDrawStart && frameDueAt() < 0)
            addTestRect(0, 0, CANVAS_WIDTH, virtualHeight, "Loop:still");
        // The frame's labelled rectangles for scripted runs, whichever root drew them.
        flushTestRects();

        const uint32_t request = pollShellRequest();
        markStartStep("drawn");
        window.swapBuffers();
        logFrameLine("swap");
        endStartTrace();
        if (request)
            handleShellRequest(request);
    }

    // A quit question held back while a dialog that closes by itself was open: the pass in which
    // it closed shows the question in the next frame.
    askPendingQuit();
    sleepUnlessWoken(passSleepMicroseconds(passStart, programMicroseconds()));
    return previousPassDrew;
}

void sendFirstResize(GlWindow& window)
{
    PlatformEvent firstResize;
    firstResize.kind = PlatformEventKind::Resized;
    window.drawableSize(firstResize.width, firstResize.height);
    wndProc(firstResize);
}

int runApplication(int argc, char** argv)
{
    markStartStep("main");
    // 1. Where the program lives; the design path is made absolute before the folder changes.
    const std::string exe = executablePath();
    if (!exe.empty())
        writeRegistryString("AppLocation", exe);
    const std::string designPath = absolutePath(commandLineDesignPath(argc, argv));
    changeCurrentDirectory(folderOfPath(exe));

    // 2, 3. The documents root, the settings and the global objects.
    if (!initApplication())
        return 1;

    // 4. The window and its context.
    const WindowPlacement placement = readWindowPlacement();
    GlWindow window;
    const bool videoStarted = window.initVideo();
    markStartStep("video");
    if (!videoStarted) {
        showMessageBox("Failed To Register The Window Class.", "ERROR", MESSAGE_BOX_WARNING);
        destroyApplicationObjects();
        return 1;
    }
    const std::string title = std::string("Lapizor ") + PROGRAM_VERSION_TEXT;
    const bool windowMade = window.createWindow(title.c_str(), placement.width, placement.height);
    markStartStep("window");
    if (!windowMade) {
        window.destroyGlWindow();
        showMessageBox("Window Creation Error.", "ERROR", MESSAGE_BOX_WARNING);
        destroyApplicationObjects();
        return 1;
    }
    const bool contextMade = window.createContext();
    markStartStep("context");
    if (!contextMade) {
        window.destroyGlWindow();
        destroyApplicationObjects();
        return 1;
    }
    window.show(placement);
    resetTouchContacts();
    sendFirstResize(window);
    markStartStep("shown");

    // 5. Fixed state, the command line's design, the loop.
    setFixed2DState(lineSmoothingEnabled != 0, lineWidth);
    if (uiSkin)
        uiSkin->reloadFlag = 1;
    if (!designPath.empty())
        openDesignFromCommandLine(designPath);
    markStartStep("design");
    requestFrames(START_FRAMES_SECONDS);
    // The version check once the first frame is shown: its thread and its lookup of the server
    // take nothing from the start. In the background: nothing waits for the server, and exit never
    // waits for the check.
    bool updateCheckStarted = false;
    while (!quitRequested) {
        if (runFramePass(window) && !updateCheckStarted) {
            startUpdateCheck();
            updateCheckStarted = true;
        }
    }

    // A scripted run's account of the exit on its own clock (what still ran, how long the objects
    // took to go), so that a script judges the end by it rather than by its own timing.
    const int64_t exitStart = programMicroseconds();
    saveWindowPlacement(window.placement());
    destroyApplicationObjects();
    if (const char* unattended = std::getenv(UNATTENDED_ENV); unattended && unattended[0]) {
        // Looked at after the objects went: an exit that had waited for the check would find it over.
        if (updateCheckRunning())
            debugLog("Exit: the update check left running");
        debugLog("Exit: ended in %lld ms", static_cast<long long>((programMicroseconds() - exitStart) / 1000));
    }
    return 0;
}
