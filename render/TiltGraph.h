#pragma once
// The tilt records and the tilt graph, apart from any dialog, so that the tilt-performance
// dialog and the optimizer's graph share them: one sample per whole degree of tilt measured from
// a finished image, the four curves over a graph area, the sweep of the tilt angle, the graph's
// grid, marker and curves drawn, the values table, and the window pixels a graph capture reads.
//
// Samples: index k holds the signed tilt k - 90 degrees; tilt X is stored as a negative angle
// (90 - |X|), tilt Y as a positive one (90 + |Y|), the untilted stone at 90. A sample whose ISO
// is exactly 0 has not been measured. Values are fractions of the light reaching the eye
// (0..1); the graph and the table show them as percent.
//
// Drawing: canvas units, y down, the UI atlas bound on entry and again on return; UI thread
// only. Everything else here is plain arithmetic, safe on any thread.
#include <cstdint>
#include <string>
#include <vector>

#include "ui/UIRect.h"

// Seconds between two degrees of the sweep and between two frames of the tilt animation's
// playback: 1/30 s as a 32-bit float.
constexpr double TILT_STEP_SECONDS = double(0.033333335f);

// Settings key of the tilt range both tilt tools read (degrees, held within 0..90).
constexpr const char* PERFORMANCE_TILT_ANGLE_RANGE = "PERFORMANCE_TILT_ANGLE_RANGE";

struct RenderJob;

constexpr int TILT_SAMPLE_COUNT = 180;
constexpr int TILT_UNTILTED_SAMPLE = 90;
constexpr int TILT_SERIES_COUNT = 4; // ISO, COS, WINDOW, HEADSHADOW

// Eight light shares of one tilt angle: the means over the stone's pixels and, the T_ ones,
// over the table's pixels.
struct TiltSample {
    float ISO = 0, T_ISO = 0;
    float COS = 0, T_COS = 0;
    float WINDOW = 0, T_WINDOW = 0;
    float HEADSHADOW = 0, T_HEADSHADOW = 0;
};

// Series `series` (0 ISO, 1 COS, 2 WINDOW, 3 HEADSHADOW) of a sample, over the stone's pixels or
// the table's.
float tiltSeriesValue(const TiltSample& sample, int series, bool table);

// One series of a tilt graph: the points over the stone values and over the table values
// (x, y canvas units), and the dash texture coordinates of the table points (s, 0). The four
// curves of a graph share one point count.
struct TiltCurve {
    float points[TILT_SAMPLE_COUNT * 2] = {};
    float tablePoints[TILT_SAMPLE_COUNT * 2] = {};
    float dashCoords[TILT_SAMPLE_COUNT * 2] = {};
};

enum TiltSweepState : int32_t {
    TILT_SWEEP_X_DOWN = 0, // tilt X moving down to minus the range
    TILT_SWEEP_X_UP = 1,   // tilt X moving back up to 0
    TILT_SWEEP_Y_UP = 2,   // tilt Y moving up to plus the range
    TILT_SWEEP_Y_DOWN = 3, // tilt Y moving back down to 0
};

// The slot of a job's tilt angles: trunc(90 - |X|) when X is not 0, else trunc(90 + |Y|) when Y
// is not 0, else 90; held within 0..179 (Y 90 lands in 179, the slot of 89).
int tiltSampleIndex(float tiltXDeg, float tiltYDeg);

// One pass over a finished job's N x N pixels: the preview bytes (R, G, B x 255, held within
// 0..255 and truncated, alpha 255; N cut to `side`, rows top to bottom, `side` wide) and the
// sample. A pixel with ISO >= 0 is the stone's; with TABLE > 0 as well, also the table's.
// Returns the N of the preview.
int measureTiltImage(const RenderJob& job, int side, std::vector<uint8_t>& previewRgba, TiltSample& sample);

// The curves of the measured samples within the range over the graph area: the x scale spans
// the slots 90 - r .. 90 + r (r = trunc(range)) whether measured or not; 100 % is the area's top.
// Returns the point count (0 with r = 0: a graph of no width has no curve).
int buildTiltCurves(const TiltSample* samples, float rangeDeg, const UIRect& area, TiltCurve* curves);

// The curves of the measured ones among samples[0 .. count - 1] (at most TILT_SAMPLE_COUNT),
// sample i at x = area.x1 + xStep i; 100 % is the area's top. Unmeasured samples leave no point
// but keep their place on the x scale. Returns the point count.
int buildTiltCurvePoints(const TiltSample* samples, int count, float xStep, const UIRect& area, TiltCurve* curves);

// One step of the sweep (stepDeg 0 or 1): X from 0 down to -range and back, then Y up to +range
// and back.
void advanceTiltSweep(TiltSweepState& state, float& tiltXDeg, float& tiltYDeg, float rangeDeg, float stepDeg);

// The canvas x of a signed tilt angle over the area (0 at the centre); the centre for range 0.
float tiltAngleX(const UIRect& area, float angleDeg, float rangeDeg);

// How a graph's grid is lettered (canvas units): the width of each label column beside the
// area, the percentage labels (format of 100 - 10 i, size, how far their top stands above their
// line), the size of the ten-degree labels and of the "0" under the centre.
struct TiltGridStyle {
    float labelColumn = 0;
    const char* percentFormat = "%d%%";
    float percentSize = 0;
    float percentRaise = 0;
    float degreeSize = 0;
    float zeroSize = 0;
};
// The tilt-performance dialog's: "%d%%" at the tiny text size, columns 2.5 small sizes wide.
TiltGridStyle tiltDialogGridStyle();

// The graph's fill and grid: the frame filled, the percentage lines and labels (100 % at the
// area's top, left and right label columns), the ten-degree lines labelled below the area, "0",
// "Tilt X" and "Tilt Y". Text colour THEME_GRAPH_TEXT on return.
void drawTiltGraphGrid(const UIRect& frame, const UIRect& area, float rangeDeg);
void drawTiltGraphGrid(const UIRect& frame, const UIRect& area, float rangeDeg, const TiltGridStyle& style);

// The centre line alone, and the centre line with the position marker at the angle.
void drawTiltCentreLine(const UIRect& area);
void drawTiltMarker(const UIRect& area, float angleDeg, float rangeDeg);

// The shown series' stone curves at line width 2 (then the width of the 2-D state again) and,
// with `tableCurves`, their table curves dashed with `dashTexture`; the atlas bound again.
void drawTiltCurves(const TiltCurve* curves, int pointCount, const bool shown[TILT_SERIES_COUNT], bool tableCurves,
                    unsigned dashTexture);

// The 2 x 2 texture of the dashes: white, alpha 0 1 / 1 0, repeated, nearest texels.
unsigned makeTiltDashTexture();

// The values table: the name (or "Untitled"), the header, one row for each whole angle -r .. r
// (r = trunc(range)), values x 100 with one decimal, LF line ends.
std::string tiltValuesTable(const char* designName, const TiltSample* samples, float rangeDeg);

// The table's path beside a graph PNG: the extension replaced by ".txt", or ".txt" added when
// the file name has none.
std::string tiltTablePath(const std::string& graphPath);

// The window pixels of a canvas region from the frame's top-left corner to frame.x2, `bottom`:
// x0, width (a multiple of 4), y0 counted from the window's bottom, height.
struct GraphCapture {
    int x0 = 0, y0 = 0, width = 0, height = 0;
};
GraphCapture graphCaptureRect(const UIRect& frame, float bottom, int windowWidth, int windowHeight, float canvasHeight);

// The animation's frames: 4n (at least 1) for n = the rounded range, from 2n + 1 renders; each
// render fills one or two frames (the way out and the way back). Frames 0 .. 2n: tilt X 0, -1 ..
// -n .. 0; frames 2n + 1 .. 4n - 1: tilt Y 1 .. n .. 1.
struct TiltAnimationRender {
    float tiltXDeg = 0, tiltYDeg = 0;
    int frameA = 0, frameB = 0; // equal when the render fills one frame
};
int tiltAnimationFrameCount(int n);
std::vector<TiltAnimationRender> tiltAnimationRenders(int n);
