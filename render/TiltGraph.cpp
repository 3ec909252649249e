/*
 * Averages finished tilt renders into light values and draws these as curves against the tilt
 * angle. measureTiltImage fills one sample and tiltSampleIndex gives its slot; buildTiltCurves
 * picks the slots within the range for buildTiltCurvePoints, whose arrays drawTiltCurves hands to
 * OpenGL. The grid has to be drawn before the curves, because it starts by filling the whole
 * frame. No state is kept here: samples, curves and sweep position belong to the caller.
 */
#include "render/TiltGraph.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "core/draw/Draw2D.h"
#include "core/draw/Fixed2DState.h"
#include "core/model/NumberText.h"
#include "core/raytrace/RenderJob.h"
#include "render/RenderImage.h"
#include "ui/BitmapFont.h"
#include "ui/Texture.h"
#include "ui/ThemePalette.h"
#include "ui/UIMetrics.h"
#include "ui/WidgetDrawing.h"

namespace {

constexpr float CURVE_LINE_WIDTH = 2.0f;
// One repeat of the dash texture covers 1 / 0.15, about 6.7 canvas units.
constexpr float DASH_PER_UNIT = 0.15f; // dash texture coordinate per canvas unit of curve
constexpr ThemeEntry SERIES_ENTRIES[TILT_SERIES_COUNT] = {THEME_CURVE_ISO, THEME_CURVE_COS, THEME_CURVE_WINDOW,
                                                          THEME_CURVE_HEAD_SHADOW};

void line(float x1, float y1, float x2, float y2, ThemeEntry entry)
{
    const RgbaColor& c = themePalette[entry];
    drawLine2D(x1, y1, x2, y2, c.r, c.g, c.b, c.a);
}

void drawPercentGrid(const UIRect& area, const TiltGridStyle& style)
{
    const float leftX = area.x1 - style.labelColumn / 2;
    const float rightX = area.x2 + style.labelColumn / 2;
    // Runs from 100 % at the top to 10 %; the bottom edge, 0 %, gets neither line nor label.
    for (int i = 0; i <= 9; ++i) {
        const float y = area.y1 + area.height() * 0.1f * float(i);
        line(area.x1, y, area.x2, y, THEME_GRAPH_GRID);
        const std::string label = formatText(style.percentFormat, 100 - 10 * i);
        drawText(leftX, y - style.percentRaise, style.percentSize, label.c_str(), 1);
        drawText(rightX, y - style.percentRaise, style.percentSize, label.c_str(), 1);
    }
}

void drawDegreeGrid(const UIRect& area, float rangeDeg, const TiltGridStyle& style)
{
    const float labelY = area.y2 + uiSmallTextSize - style.degreeSize;
    const float cx = (area.x1 + area.x2) / 2;
    // A range of 0 has no width to divide: no ten-degree lines.
    const int lines = rangeDeg > 0 ? int(rangeDeg * 0.1f) : 0;
    // The area spans twice the range, so a width of 300 at range 30 gives 50 units for ten
    // degrees.
    const float step = lines > 0 ? area.width() / rangeDeg * 5 : 0;
    for (int i = 1; i <= lines; ++i) {
        const std::string label = formatText("%d0", i);
        for (float x : {cx - float(i) * step, cx + float(i) * step}) {
            line(x, area.y1, x, area.y2, THEME_GRAPH_GRID);
            drawText(x, labelY, style.degreeSize, label.c_str(), 1);
        }
    }
    drawText(cx, labelY, style.zeroSize, "0", 1);
    drawText(area.x1 + 0.25f * area.width(), area.y1 - uiTinyTextSize, uiTinyTextSize, "Tilt X", 1);
    drawText(area.x1 + 0.75f * area.width(), area.y1 - uiTinyTextSize, uiTinyTextSize, "Tilt Y", 1);
}

void strip(const float* points, const float* coords, int count)
{
    // Both client arrays must already be enabled.
    glVertexPointer(2, GL_FLOAT, 0, points);
    glTexCoordPointer(2, GL_FLOAT, 0, coords);
    glDrawArrays(GL_LINE_STRIP, 0, count);
}

void setColour(ThemeEntry entry)
{
    const RgbaColor& c = themePalette[entry];
    glColor4f(c.r, c.g, c.b, c.a);
}

} // namespace

float tiltSeriesValue(const TiltSample& s, int series, bool table)
{
    switch (series) {
    case 0: return table ? s.T_ISO : s.ISO;
    case 1: return table ? s.T_COS : s.COS;
    case 2: return table ? s.T_WINDOW : s.WINDOW;
    default: return table ? s.T_HEADSHADOW : s.HEADSHADOW;
    }
}

int tiltSampleIndex(float tiltXDeg, float tiltYDeg)
{
    // X wins when both angles are set, and signs are ignored: X -30.5 gives trunc(59.5) = 59, Y
    // 30.5 gives 120.
    float k = float(TILT_UNTILTED_SAMPLE);
    if (tiltXDeg != 0)
        k = std::trunc(90 - std::fabs(tiltXDeg));
    else if (tiltYDeg != 0)
        k = std::trunc(90 + std::fabs(tiltYDeg));
    // Held as a float first: a tilt that is not a number or beyond any int lands at an edge.
    if (!(k > 0))
        return 0;
    // The limit is tested before the cast, since converting a float beyond the range of int is
    // undefined.
    return k >= float(TILT_SAMPLE_COUNT - 1) ? TILT_SAMPLE_COUNT - 1 : int(k);
}

int measureTiltImage(const RenderJob& job, int side, std::vector<uint8_t>& previewRgba, TiltSample& sample)
{
    // The preview is the top-left n x n corner, not a scaled image; the averages still take in the
    // stone pixels outside it.
    const int n = std::max(0, std::min(job.size, side));
    const size_t full = size_t(std::max(0, job.size));
    // A job with fewer pixels than its size calls for is not read: the sample becomes all zeros,
    // which counts as unmeasured.
    const bool complete = job.pixels.size() >= full * full;
    previewRgba.resize(size_t(n) * size_t(n) * 4);
    float stone[4] = {0, 0, 0, 0}, table[4] = {0, 0, 0, 0};
    int stoneCount = 0, tableCount = 0;
    uint8_t* out = previewRgba.data();
    for (int row = 0; complete && row < job.size; ++row)
        for (int column = 0; column < job.size; ++column) {
            const RenderPixel& p = job.pixel(row, column);
            if (row < n && column < n) {
                *out++ = channelByte(p.R);
                *out++ = channelByte(p.G);
                *out++ = channelByte(p.B);
                *out++ = 255;
            }
            // The negated test also skips a NaN ISO, which would turn the whole mean into NaN.
            if (!(p.ISO >= 0))
                continue;
            const float v[4] = {p.ISO, p.COS, p.WINDOW, p.HEADSHADOW};
            for (int c = 0; c < 4; ++c)
                stone[c] += v[c];
            ++stoneCount;
            if (p.TABLE > 0) {
                for (int c = 0; c < 4; ++c)
                    table[c] += v[c];
                ++tableCount;
            }
        }
    // A design without table pixels gets table values of 0, not a division by zero.
    const float s = float(std::max(stoneCount, 1)), t = float(std::max(tableCount, 1));
    sample.ISO = stone[0] / s;
    sample.COS = stone[1] / s;
    sample.WINDOW = stone[2] / s;
    sample.HEADSHADOW = stone[3] / s;
    sample.T_ISO = table[0] / t;
    sample.T_COS = table[1] / t;
    sample.T_WINDOW = table[2] / t;
    sample.T_HEADSHADOW = table[3] / t;
    return complete ? n : 0;
}

int buildTiltCurves(const TiltSample* samples, float rangeDeg, const UIRect& area, TiltCurve* curves)
{
    // Cut to 90 while still a float, so a huge range cannot overflow the cast; a NaN range gives
    // 0.
    const int r = rangeDeg > 0 ? int(std::min(rangeDeg, 90.0f)) : 0;
    // A range of 0 spans no degrees: no x scale, so no curve.
    if (r <= 0)
        return 0;
    // hi is exclusive: r = 30 takes slots 60..120, 61 samples over 60 steps. At r = 90 there is no
    // slot 180, so the last point ends one step short of the right edge.
    const int lo = std::clamp(90 - r, 0, 89);
    const int hi = std::clamp(r + 91, 90, TILT_SAMPLE_COUNT);
    return buildTiltCurvePoints(samples + lo, hi - lo, area.width() / float(2 * r), area, curves);
}

int buildTiltCurvePoints(const TiltSample* samples, int sampleCount, float xStep, const UIRect& area, TiltCurve* curves)
{
    int count = 0;
    for (int i = 0; i < std::min(sampleCount, TILT_SAMPLE_COUNT); ++i) {
        const TiltSample& sample = samples[i];
        // Leaves no break in the line: the measured neighbours are joined straight across.
        if (sample.ISO == 0)
            continue;
        const float x = area.x1 + xStep * float(i);
        for (int k = 0; k < TILT_SERIES_COUNT; ++k) {
            TiltCurve& c = curves[k];
            c.points[2 * count] = c.tablePoints[2 * count] = x;
            c.points[2 * count + 1] = area.y2 - area.height() * tiltSeriesValue(sample, k, false);
            c.tablePoints[2 * count + 1] = area.y2 - area.height() * tiltSeriesValue(sample, k, true);
            // The dash coordinate is the length along the table curve so far, which keeps dashes
            // even on steep parts: dx 3, dy 4 adds 5 * 0.15 = 0.75. It reads back the table point
            // just written, so it must come after it.
            float s = 0;
            if (count > 0) {
                const float dx = x - c.tablePoints[2 * count - 2];
                const float dy = c.tablePoints[2 * count + 1] - c.tablePoints[2 * count - 1];
                s = c.dashCoords[2 * count - 2] + DASH_PER_UNIT * std::sqrt(dx * dx + dy * dy);
            }
            c.dashCoords[2 * count] = s;
            c.dashCoords[2 * count + 1] = 0;
        }
        // Advanced once per sample, after all series, so that they share one index.
        ++count;
    }
    return count;
}

void advanceTiltSweep(TiltSweepState& state, float& x, float& y, float range, float step)
{
    // A turn clamps to the limit and changes state, so a step that overshoots still lands on it.
    // Range 2 with step 1 from rest gives X -1, -2, -1, 0, then Y 1, 2, 1, 0. X is back at exactly
    // 0 before Y starts, which matters because tiltSampleIndex looks at Y only when X is 0.
    switch (state) {
    case TILT_SWEEP_X_DOWN:
        x -= step;
        if (x <= -range) {
            x = -range;
            state = TILT_SWEEP_X_UP;
        }
        break;
    case TILT_SWEEP_X_UP:
        x += step;
        if (x >= 0) {
            x = 0;
            state = TILT_SWEEP_Y_UP;
        }
        break;
    case TILT_SWEEP_Y_UP:
        y += step;
        if (y >= range) {
            y = range;
            state = TILT_SWEEP_Y_DOWN;
        }
        break;
    case TILT_SWEEP_Y_DOWN:
        y -= step;
        if (y <= 0) {
            y = 0;
            state = TILT_SWEEP_X_DOWN;
        }
        break;
    }
}

float tiltAngleX(const UIRect& area, float angleDeg, float rangeDeg)
{
    const float cx = (area.x1 + area.x2) / 2;
    // -range falls on area.x1 and +range on area.x2; angles beyond the range are not held and land
    // outside the area.
    return rangeDeg > 0 ? cx + area.width() * angleDeg / (2 * rangeDeg) : cx;
}

TiltGridStyle tiltDialogGridStyle()
{
    TiltGridStyle style;
    style.labelColumn = 2.5f * uiSmallTextSize;
    style.percentFormat = "%d%%";
    style.percentSize = uiTinyTextSize;
    style.percentRaise = uiTinyTextSize / 2 - 1;
    style.degreeSize = uiTinyTextSize;
    style.zeroSize = uiTinyTextSize;
    return style;
}

void drawTiltGraphGrid(const UIRect& frame, const UIRect& area, float rangeDeg)
{
    drawTiltGraphGrid(frame, area, rangeDeg, tiltDialogGridStyle());
}

void drawTiltGraphGrid(const UIRect& frame, const UIRect& area, float rangeDeg, const TiltGridStyle& style)
{
    // The labels lie outside the area, so the frame must be larger than the area to back them.
    fillRect(frame, themePalette[THEME_GRAPH_BACKGROUND]);
    setFontColour(themePalette[THEME_GRAPH_TEXT]);
    drawPercentGrid(area, style);
    drawDegreeGrid(area, rangeDeg, style);
}

void drawTiltCentreLine(const UIRect& area)
{
    const float cx = (area.x1 + area.x2) / 2;
    line(cx, area.y1, cx, area.y2, THEME_GRAPH_TEXT);
}

void drawTiltMarker(const UIRect& area, float angleDeg, float rangeDeg)
{
    drawTiltCentreLine(area);
    const float x = tiltAngleX(area, angleDeg, rangeDeg);
    line(x, area.y1, x, area.y2, THEME_GRAPH_TEXT);
}

void drawTiltCurves(const TiltCurve* curves, int pointCount, const bool shown[TILT_SERIES_COUNT], bool tableCurves,
                    unsigned dashTexture)
{
    if (pointCount <= 0)
        return;
    // With texturing off, the dash coordinates passed along have no effect on the solid curves.
    glDisable(GL_TEXTURE_2D);
    glLineWidth(CURVE_LINE_WIDTH);
    for (int k = 0; k < TILT_SERIES_COUNT; ++k)
        if (shown[k]) {
            setColour(SERIES_ENTRIES[k]);
            strip(curves[k].points, curves[k].dashCoords, pointCount);
        }
    // The 2-D state again: texturing on, the program's line width, opaque white.
    restoreFixed2DState();
    // Comes after the restore because the dashes need texturing on. A texture name of 0 drops the
    // table curves rather than drawing them solid.
    if (tableCurves && dashTexture) {
        bindTexture(dashTexture);
        for (int k = 0; k < TILT_SERIES_COUNT; ++k)
            if (shown[k]) {
                setColour(SERIES_ENTRIES[k]);
                strip(curves[k].tablePoints, curves[k].dashCoords, pointCount);
            }
        glColor4f(1, 1, 1, 1);
    }
    bindAtlas();
}

unsigned makeTiltDashTexture()
{
    // Row 0 (t = 0, the row the curves use): a gap, then a dash.
    const float texels[16] = {1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0};
    GLuint name = 0;
    glGenTextures(1, &name);
    bindTexture(name);
    // Only level 0 is uploaded and the default minifying filter expects mipmaps, so without this
    // the texture would be incomplete.
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // The coordinates grow with the curve's length well past 1, so the pattern must repeat.
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // Multiplying the white texels by the current colour gives the dashes their curve's colour.
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_FLOAT, texels);
    bindAtlas();
    // The name passes to the caller; nothing here deletes it.
    return name;
}

std::string tiltValuesTable(const char* designName, const TiltSample* samples, float rangeDeg)
{
    std::string text = formatText("%s\n", designName && designName[0] ? designName : "Untitled");
    text += "ANGLE\tISO\tCOS\tWINDOW\tHEADSHADOW\tT_ISO\tT_COS\tT_WINDOW\tT_HEADSHADOW\n";
    const int r = rangeDeg > 0 ? int(std::min(rangeDeg, 90.0f)) : 0;
    for (int a = -r; a <= r; ++a) {
        // The clamp acts only at a = 90, which has no slot and repeats the values of 89.
        // Unmeasured slots print as 0.0.
        const TiltSample& s = samples[std::clamp(90 + a, 0, TILT_SAMPLE_COUNT - 1)];
        text +=
            formatText("%d\t%.1f\t%.1f\t%.1f\t%.1f\t%.1f\t%.1f\t%.1f\t%.1f\n", a, double(s.ISO * 100),
                       double(s.COS * 100), double(s.WINDOW * 100), double(s.HEADSHADOW * 100), double(s.T_ISO * 100),
                       double(s.T_COS * 100), double(s.T_WINDOW * 100), double(s.T_HEADSHADOW * 100));
    }
    return text;
}

std::string tiltTablePath(const std::string& graphPath)
{
    const size_t slash = graphPath.find_last_of('/');
    const size_t dot = graphPath.find_last_of('.');
    // A dot in a directory name does not count: "a.b/graph" becomes "a.b/graph.txt". Nor does one
    // right after the slash: "d/.graph" becomes "d/.graph.txt".
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    return (hasExtension ? graphPath.substr(0, dot) : graphPath) + ".txt";
}

GraphCapture graphCaptureRect(const UIRect& frame, float bottom, int windowWidth, int windowHeight, float canvasHeight)
{
    GraphCapture c;
    const float w = float(windowWidth), h = float(windowHeight);
    c.x0 = int(w * frame.x1 / CANVAS_WIDTH + 0.5f);
    const int width = int(w * (frame.x2 - frame.x1) / CANVAS_WIDTH + float(c.x0) + 0.5f) - c.x0;
    // Rounds down, so 403 becomes 400; rows of 3-byte pixels then fill whole 4-byte units without
    // padding.
    c.width = std::max(0, width) / 4 * 4;
    // Canvas y runs down and y0 runs up: bottom 750 on a canvas 1000 high, in a window of 800,
    // gives 800 - 600 = 200.
    c.y0 = int(h - h * bottom / canvasHeight + 0.5f);
    c.height = std::max(0, int((bottom - frame.y1) * h / canvasHeight + float(c.y0) + 0.5f) - c.y0);
    return c;
}

// The minimum of 1 keeps a frame for the untilted stone and the divisor in tiltAnimationRenders
// above 0.
int tiltAnimationFrameCount(int n) { return std::max(4 * n, 1); }

std::vector<TiltAnimationRender> tiltAnimationRenders(int n)
{
    // For n = 2, 5 renders fill 8 frames: X 0 fills 0 and 4, X -1 fills 1 and 3, X -2 fills 2, Y 1
    // fills 5 and 7, Y 2 fills 6. Y starts at 1 because the untilted render already serves frame
    // 2n.
    n = std::max(n, 0);
    std::vector<TiltAnimationRender> renders;
    const int count = tiltAnimationFrameCount(n);
    // The way out and back of tilt X: frames k and 2n - k.
    for (int k = 0; k <= n; ++k)
        renders.push_back({-float(k), 0, k % count, (2 * n - k) % count});
    // Tilt Y: frames 2n + k and 4n - k.
    for (int k = 1; k <= n; ++k)
        renders.push_back({0, float(k), 2 * n + k, 4 * n - k});
    return renders;
}
