#pragma once
// Start-up, the frame loop and exit of the program.
//
// Start-up order (runApplication):
//   1. AppLocation in the registry; the executable's folder becomes the current directory
//      (the UI resources are then "../res/drawable/").
//   2. initApplication: the version check on its own thread, the documents root from RootPath and
//      its folders, createApplicationObjects, pending shell requests.
//   3. createApplicationObjects: appConfig, the cached settings, the clock, uiSkin, the main screen
//      (which creates currentDesign), softKeyboard, focusManager, inputManager with the main
//      screen as root, then every seam (installSeams, app/AppSeams.h).
//   4. The window placement, the window and its OpenGL context, shown; the first resize.
//   5. The fixed 2-D state, the design of the command line, the frame loop.
// Exit: the window placement is saved, the seams are removed (removeSeams), then the objects are
// deleted in this order: skin holder, input manager, focus manager, UI font, main screen,
// softKeyboard, settings store (the main screen writes settings as it dies).
#include <cstdint>
#include <string>

#include "platform/GlWindow.h"
#include "ui/WidgetClock.h" // frameDelta

// The clock at start-up and its ticks per second; program time is measured from clockStart.
extern int64_t clockStart;
extern int64_t clockFrequency;
// Read once at start-up: ENABLE_LINE_SMOOTHING (false), LINE_WIDTH (0.7), ENABLE_SIZER_CHART (false).
extern uint8_t lineSmoothingEnabled;
extern float lineWidth;
extern uint8_t sizerChartEnabled;

// Microseconds since clockStart.
int64_t programMicroseconds();

// The whole program; returns the exit status.
int runApplication(int argc, char** argv);

// The version check's thread, the documents root and folders, createApplicationObjects, pending
// shell requests.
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

// One pass of the frame loop: one message, frameDelta, the cleared canvas, a new layout once the
// version check has found an update, the input root, one shell request around the swap, and the
// pacing sleep.
void runFramePass(GlWindow& window);

// How long a pass that began at passStart (microseconds) sleeps at now so that it lasts 10 ms:
// never negative and never more than 10 ms, whatever the clock did.
int64_t passSleepMicroseconds(int64_t passStart, int64_t now);
