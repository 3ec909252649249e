#pragma once
// The "Tilt Performance" dialog (Tools > "Tilt Performance"): while it is open it owns the ray
// tracer and renders the current design again and again while the tilt sweeps in one-degree
// steps (X from 0 down to minus the range and back, then Y up to plus the range and back, ...);
// of every finished image it keeps one TiltSample per whole degree and draws the four light
// shares as curves (render/TiltGraph.h) beside a live preview. "Save graph results" writes the
// graph as a PNG (with its values table and a clipboard copy when
// PERFORMANCE_TILT_EXPORT_GRAPH_VALUES is set); "Export high resolution animation" renders one
// tilt cycle at the panel's high resolution on a thread of its own and opens the "Result"
// player (UITiltPerformanceResultsDialog).
//
//   close button            stores the range and the check states, frees the tracer, closes
//   title bar               drags the window (see UIWindowedDialog); the curves follow
//   "Save graph results"    the save dialog, then the graph read back at the end of the next draw
//   "Export high resolution animation"  the "Exporting..." progress dialog over the thread
//   both buttons            nothing while an animation or its GIF is being written
//
// Threads: the UI thread does everything but tiltAnimationThread, which talks to it only through
// the atomics below and the frames, which it fills before it sets done. The sweep submits nothing
// while an animation runs (progress not -1). The destructor cancels the animation and the GIF
// writer and waits for both: it must run before the engine stops.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/model/Mutex.h"
#include "core/raytrace/RenderJob.h"
#include "platform/FileDialog.h"
#include "render/TiltGraph.h"
#include "render/UITiltPerformanceResultsDialog.h"
#include "ui/ProgressMonitorable.h"
#include "ui/UIWindowedDialog.h"

class FileDialogWindow;
class RenderPanel;
class TiltEngine;
class UIImageSelector;
class UIProgressDialog;
class UIPropertyCheckbox;
class UIPropertySlider;
class UITiltPerformanceResultsDialog;

constexpr const char* PERFORMANCE_TILT_SHOW_ISO = "PERFORMANCE_TILT_SHOW_ISO";
constexpr const char* PERFORMANCE_TILT_SHOW_COS = "PERFORMANCE_TILT_SHOW_COS";
constexpr const char* PERFORMANCE_TILT_SHOW_WINDOW = "PERFORMANCE_TILT_SHOW_WINDOW";
constexpr const char* PERFORMANCE_TILT_SHOW_HEADSHADOW = "PERFORMANCE_TILT_SHOW_HEADSHADOW";
constexpr const char* PERFORMANCE_TILT_SHOW_TABLE_CURVES = "PERFORMANCE_TILT_SHOW_TABLE_CURVES";
constexpr const char* PERFORMANCE_TILT_EXPORT_GRAPH_VALUES = "PERFORMANCE_TILT_EXPORT_GRAPH_VALUES";

constexpr int TILT_SWEEP_BOUNCES = 16;

class UITiltPerformanceDialog : public UIWindowedDialog, public ProgressMonitorable {
public:
    // `panel` gives the render settings, the head-shadow angle, the high resolution and the
    // texture side; `engine` null takes the program's. Reads the keys (appConfig) once.
    UITiltPerformanceDialog(UIControl* listener, RenderPanel& panel, TiltEngine* engine = nullptr);
    ~UITiltPerformanceDialog() override;

    bool onEvent(UIControl* sender, UIEventCode code, int64_t value = 0) override;
    bool onTouchMove(int pointer, float x, float y) override;
    void draw() override;
    // Takes the tracer over, empties the graph, starts the sweep at X = -range (state 1).
    void show() override;
    // Writes the range and the five check states, takes the tracer over again (its own job goes)
    // and asks the panel for a render; then closes.
    void close() override;

    // The animation's progress (0..1, -1 when none runs) and its cancel flag.
    float getProgress() override { return animationProgress.load(); }
    void cancel() override { animationCancel.store(true); }

    // The range in whole degrees, as the slider shows it: a dragged slider's value lies between
    // whole degrees, and a sweep limit there would store an image of 10.4 degrees as the sample
    // of 10.
    float rangeDeg() const;
    // The rectangles for the current centre and metrics (every draw does it first).
    void layout();
    // The four curves from the samples over the graph area of the last layout.
    void buildCurves();
    void freeAnimationFrames();
    // Writes the graph PNG from the frame being drawn (GL context current, before the swap) and,
    // with the export-values flag, the table beside it and on the clipboard. False when the PNG
    // could not be written.
    bool exportGraph(const std::string& path);
    // The export button: refused while an animation or a GIF is being written.
    bool startAnimation();
    // The thread body: 2n + 1 renders into 4n frames (public for the tests, which run it alone).
    void tiltAnimationThread(RenderJob request, int n);
    // Whether either background thread runs; cancels both and waits for them.
    bool exporting() const;
    void stopThreads();

    // ---- Children (owned) ----
    UIPropertySlider* rangeSlider = nullptr;
    UIImageSelector* exportButton = nullptr;
    UIPropertyCheckbox* showIso = nullptr;
    UIPropertyCheckbox* showCos = nullptr;
    UIPropertyCheckbox* showWindow = nullptr;
    UIPropertyCheckbox* showHeadShadow = nullptr;
    UIPropertyCheckbox* showTable = nullptr;
    UIImageSelector* saveButton = nullptr;
    std::unique_ptr<UITiltPerformanceResultsDialog> results;
    std::unique_ptr<UIProgressDialog> progressDialog; // "Exporting..."
    FileDialog fileDialog;
    std::unique_ptr<FileDialogWindow> fileDialogWindow;

    // ---- Layout (canvas units) ----
    UIRect graphArea, graphFrame, preview;
    bool noTable = false; // the design's T/W is 0 or less: "No table" instead of "Table Values"

    // ---- Preview ----
    std::vector<uint8_t> previewPixels;
    unsigned previewTexture = 0;
    int previewSide = 1024; // the panel's texture side
    int previewSize = 128;  // N of the last image
    bool recreateTextures = true;

    // ---- Sweep ----
    bool renderNext = false;
    bool exportValues = false;
    TiltSweepState sweepState = TILT_SWEEP_X_UP;
    float tiltX = 0, tiltY = 0;
    double lastStepTime = 0; // widgetTime
    TiltSample samples[TILT_SAMPLE_COUNT];
    TiltCurve curves[TILT_SERIES_COUNT];
    int curvePointCount = 0;
    UIRect curveArea; // the area the curves were built over
    unsigned dashTexture = 0;
    bool recreateDashTexture = true;
    std::string pendingGraphPath; // read back at the end of the next draw

    // ---- Animation (the thread's fields) ----
    std::atomic<bool> animationDone {false};
    std::atomic<bool> animationCancel {false};
    std::atomic<bool> animationFailed {false}; // a frame could not be stored
    std::atomic<float> animationProgress {-1.0f};
    std::atomic<bool> animationRunning {false}; // cleared as the thread's last step
    std::vector<TiltAnimationFrame> animationFrames;
    int frameSize = 0;

    RenderPanel& panel;
    Mutex lock;

private:
    void drawPreview();
    void drawGraph();
    void drawControls();
    void collectImage();
    void submitNextImage();
    void finishAnimation();
    void beginSaveGraph();
    void createTextures();
    void addTestRects();
    void joinAnimation();

    TiltEngine* engine_ = nullptr;
    std::unique_ptr<TiltEngine> ownEngine_;
    std::thread animationThread_;
    int skinListener_ = 0;
};
