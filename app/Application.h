#pragma once
// Start-up, the frame loop and exit of the program.
//
// Start-up order (runApplication):
//   1. AppLocation in the registry; the executable's folder becomes the current directory
//      (the UI resources are then "../res/drawable/").
//   2. initApplication: the documents root from RootPath and its folders,
//      createApplicationObjects, pending shell requests.
//   3. createApplicationObjects: appConfig, the cached settings, the clock, uiSkin, the main screen
//      (which creates currentDesign), softKeyboard, focusManager, inputManager with the main
//      screen as root, then every seam (installSeams, app/AppSeams.h).
//   4. The window placement, the window and its OpenGL context, shown; the first resize.
//   5. The fixed 2-D state, the design of the command line, the frame loop; once its first frame
//      is shown, the version check on its own thread.
// Exit (destroyApplicationObjects, after the window placement is saved): the seams are removed
// (removeSeams), then deleted in this order: the main screen's parts (the tools and browsers,
// while the ray-trace engine, the skin and the context are there), the render panel (it saves its
// settings and stops the engine), the skin holder, the input manager, the focus manager, the UI
// font, the main screen (and currentDesign), softKeyboard, and last the settings store.
//
// Scripted runs: LAPIZOR_FRAME_LOG's lines (frameLogWord below, "swap" per frame shown) are listed
// in scripts/README.md, "The frame-log protocol"; keep that table in step with them.
// The exit's account: in a scripted run (LAPIZOR_UNATTENDED) the debug log, on standard error,
// gets once the objects are gone
//   Exit: the update check left running   the version check's thread still ran (exit never
//                                         waits for it)
//   Exit: ended in N ms                   always: the exit's time on the program's own clock
// and, while they go, in any run that quits during a GIF export (render/RenderView.cpp),
//   Exit: the recording's export stopped after N of M frames, in T ms
// scripts/test-extra-window.sh, -recording.sh and -quit.sh judge the end after SIGTERM by these
// lines, rather than by their own timing.
#include <cstdint>
#include <string>

#include "platform/GlWindow.h"
#include "ui/WidgetClock.h" // frameDelta

// The clock at start-up and its ticks per second; program time is measured from clockStart.
extern int64_t clockStart;
extern int64_t clockFrequency;
// Read once at start-up: ENABLE_LINE_SMOOTHING (false), LINE_WIDTH (0.7). ENABLE_SIZER_CHART is
// read by the main view when it builds its menus (`sizerChartEnabled`, screens/MainView.h).
extern uint8_t lineSmoothingEnabled;
extern float lineWidth;

// Program time starts now: clockStart and clockFrequency, which the frame loop's pacing and
// frameDelta measure by (createApplicationObjects; a harness that runs passes without it).
void startProgramClock();
// Microseconds since clockStart.
int64_t programMicroseconds();

// The whole program; returns the exit status.
int runApplication(int argc, char** argv);

// The documents root and folders, createApplicationObjects, pending shell requests.
bool initApplication();
void createApplicationObjects();
// Deletes what createApplicationObjects made, in the exit order.
void destroyApplicationObjects();

// WINDOW_WIDTH (800, at least 800), WINDOW_HEIGHT (600, at least 480), WINDOW_POS_X,
// WINDOW_POS_Y (0) and WINDOW_MAXIMIZED (false) from appConfig.
WindowPlacement readWindowPlacement();
void saveWindowPlacement(const WindowPlacement& placement);

// The design path of the command line: the arguments joined by blanks, one pair of surrounding
// double quotes removed, held whole; "" when the text is one character or less.
std::string commandLineDesignPath(int argc, char** argv);

// The window system reports no size when the window is first shown: this hands the resize handling
// the drawable size once, so the first frame lays out with the real client area.
void sendFirstResize(GlWindow& window);

// What a pass knows when it decides whether to draw and swap.
struct FramePassState {
    bool event = false;           // a window-system event was taken this pass
    double framesUntil = -1;      // requestFrames' deadline, widget clock seconds
    double lastDrawStart = -1;    // the widget clock when the last pass that drew began
    bool skinReload = false;      // the skin's reload flag is set
    bool updateBannerNew = false; // the version check found an update not yet laid out
    bool shellRequest = false;    // a shell request waits
    double frameDueAt = -1;       // requestFrameAfter's one frame, widget clock seconds (-1: none)
    double now = 0;               // the widget clock when the pass decides
    bool settle = false;          // the pass before took an event (not a wake)
};

// Whether the pass draws: only when the screen may have changed (an event, another thread's wake
// among them, the settling pass after an event, frames asked for, a frame asked for later that is
// due, a skin to load, the update banner to make room for, a shell request to take around the
// swap). The settling pass shows what the event's own pass laid out as it drew (a control that a
// parent drawn after it placed); an event asks for no more than that one pass: whatever it
// started that moves (a flash, a glide, a blinking caret, a held press) asks for its own frames.
// Frames asked for count until a draw begins after their deadline, not until the clock passes
// it: a control that asks for the next frame while it draws gets it however long the draw took.
bool passDraws(const FramePassState& state);

// One pass of the frame loop: one message (waited for, up to IDLE_WAIT_MS or the frame asked for
// later, when nothing else would draw), frameDelta, then, when passDraws: the cleared canvas, a
// new layout once the version check has found an update, the input root, one shell request around
// the swap; and the pacing sleep, which a wake cuts short. An event is handled, drawn and settled by
// one more pass. A wake (PlatformEventKind::Wake: a finished render job, a tool thread's result)
// is drawn, not handled, and asks for no frames.
// Whether the pass drew.
bool runFramePass(GlWindow& window);

// How long a pass that would not draw waits for an event: IDLE_WAIT_MS, or less up to the frame
// asked for later; at least 1 ms.
int idleWaitMilliseconds(const FramePassState& state);

// The longest an idle pass waits for an event, so that another thread's request for frames
// shows within a tenth of a second.
constexpr int IDLE_WAIT_MS = 100;

// How long a pass that began at passStart (microseconds) sleeps at now so that it lasts 10 ms:
// never negative and never more than 10 ms, whatever the clock did.
int64_t passSleepMicroseconds(int64_t passStart, int64_t now);
