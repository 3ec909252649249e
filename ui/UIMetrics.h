#pragma once
// The canvas and the UI metrics every layout uses. The canvas is CANVAS_WIDTH units wide and
// virtualHeight units high (y down), whatever the window's size; the metrics scale with
// u = uiScale x 1024 / clientWidth (canvas units per 1024th of the window width), so that
// controls keep their pixel size.
// Written on the UI thread only: by the shell on every non-empty resize.

// The canvas width in canvas units, for every window size.
constexpr float CANVAS_WIDTH = 800;

// Client area in pixels; 800 x 480 until the first resize.
extern int clientWidth;
extern int clientHeight;
// clientHeight x CANVAS_WIDTH / clientWidth; 480 until the first resize.
extern float virtualHeight;
// Read once at start from UI_SCALE; it does not change while the program runs.
extern float uiScale;

extern float uiMargin;
extern float uiMenuBarHeight;
extern float uiIndexBarTop;
extern float uiIndexBarHeight;
extern float uiContentTop;
extern float uiContentBottom;
extern float uiLeftColumnWidth;
extern float uiRightColumnLeft;
extern float uiSplitY;
extern float uiPanelHeaderHeight;
extern float uiSmallButtonSize;
extern float uiButtonHeight;
extern float uiButtonHeightSmall;
extern float uiRowUnit;
extern float uiLargeTextSize;
extern float uiTextSize;
extern float uiMediumTextSize;
extern float uiSmallTextSize;
extern float uiTinyTextSize;

// Recomputes the metrics from clientWidth, clientHeight, virtualHeight and uiScale; does nothing
// while the client area is empty.
void updateUiMetrics();

// A resize of the client area to width x height pixels: stores it, recomputes virtualHeight and
// the metrics. An empty area (a minimised window) changes nothing and yields false.
bool setClientSize(int width, int height);

// Puts the canvas and the metrics back to their values before the first resize (tests and a
// fresh start-up).
void resetUiMetrics();
