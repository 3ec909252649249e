#pragma once
// Tools > "Manual Optimizer": a full-canvas grid of ray-traced variants of the current design
// whose pavilion and crown are made steeper or flatter (render/OptimizerGrid.h), one of them shown
// large and turnable, and "Apply" of that variant as one undoable edit. Modal over the whole
// canvas while open; it owns the ray tracer then (every job carries the optimizer's owner tag)
// and hands it back, with the lighting model of show, at close.
//
// Input (canvas units):
//   press in the preview (a square previewed)   a double tap puts the tilt to (0, 0); otherwise
//                                               turning starts
//   press in the grid                           a band starts; the squares it meets are marked
//   move while turning                          tilt X += 0.5 deg per unit down, Y per unit right;
//                                               an angle past +-360 becomes 0, then each is
//                                               wrapped into -180..180
//   move while banding                          the band follows; marks follow it
//   release after a band                        both ranges zoom into the marked squares when they
//                                               span more than one row and one column
//
// Under the preview the tilt graph of the previewed variant: 61 small renders queued at once
// (tilt X from -range to just short of 0, then tilt Y from 0 to +range), measured as they finish,
// drawn as four light-share curves (and, when asked, the dashed table curves). Made by the main
// screen (app/MainScreenParts.cpp) with the render panel, whose engine and values it uses.
// UI thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "core/model/Mutex.h"
#include "core/raytrace/LightingModel.h"
#include "render/OptimizerGrid.h"
#include "render/TiltGraph.h"
#include "ui/DoubleTapDetector.h"
#include "ui/UIDialog.h"
#include "ui/UIRect.h"

class EditSession;
class RenderPanel;
class UIImageSelector;
class UIMinMaxSlider;
class UIPropertyList;
class UIPropertySlider;
struct RenderJob;

class UIManualOptimizer : public UIDialog {
public:
    UIManualOptimizer(UIControl* listener, EditSession& session, RenderPanel& panel);
    ~UIManualOptimizer() override;

    bool onEvent(UIControl* sender, UIEventCode code, int64_t value = 0) override;
    // The children first, otherwise the dialog itself for every point.
    UIControl* hitTest(int pointer, float x, float y) override;
    bool onTouchDown(int pointer, float x, float y) override;
    bool onTouchMove(int pointer, float x, float y) override;
    bool onTouchUp(int pointer, float x, float y) override;
    void draw() override;
    void show() override;
    // Takes the ray tracer back, loads the lighting model of show again, asks the panel for a new
    // render (its job was cancelled by the take-over), then gives the root back.
    void close() override;

    // N 5, T 200, both ranges 80..120 %, the first lighting model, the tracer's model chosen at
    // the next show (a new design was loaded).
    void reset();
    void clearSelection();
    // The rectangles of the current canvas (every draw lays out again).
    void layout();
    // The skin reloaded: the textures are made again at the next draw.
    void onSkinReloaded()
    {
        texturesToCreate = true;
        dashTextureToCreate = true;
    }
    bool applyEnabled() const { return grid.previewSquare >= 0; }
    // The curves again from the samples over the graph area of the last layout.
    void buildTiltCurves();
    // The graph into the graph frame: the grid and, while a square is previewed, the curves.
    void drawTiltGraph();
    // The layout of the screen changed: the curves follow the graph area at the next draw.
    void layoutChanged() { curvesFlag = true; }

    // ---- Rectangles (canvas units) ----
    UIRect dialogRect, gridRect, previewRect, graphArea, graphFrame;
    float graphLabelWidth = 0, graphLabelHeight = 0;

    // ---- Children, owned, after the close button ("Cancel") in this order ----
    UIMinMaxSlider* pavilionRange = nullptr;
    UIMinMaxSlider* crownRange = nullptr;
    UIPropertyList* lightingModelList = nullptr;
    UIPropertySlider* refractiveIndexSlider = nullptr;
    UIPropertySlider* divisionsSlider = nullptr;
    UIImageSelector* applyButton = nullptr;
    UIImageSelector* previewTab = nullptr;
    UIImageSelector* graphTab = nullptr;
    std::vector<LightingModelFile> lightingModels;

    // ---- State ----
    // The index the jobs trace with: the render panel's when shown, the slider's once moved.
    float tracedRefractiveIndex = 1.54f;
    OptimizerGrid grid;
    float tiltRangeDeg = 30;
    int pointerMode = 0; // 0 none, 1 band, 2 turning the preview
    float bandStartX = 0, bandStartY = 0, bandEndX = 0, bandEndY = 0;
    float lastTurnX = 0, lastTurnY = 0;
    float previewTiltXDeg = 0, previewTiltYDeg = 0;
    std::string modelAtShow;           // at most 63 characters
    std::vector<uint8_t> previewBytes; // S x S RGBA
    int previewTextureSide = 1024;     // S: the render panel's texture side
    int previewSize = 300;             // N of the preview shown
    unsigned previewTexture = 0;
    bool texturesToCreate = true;
    bool gridFlag = false, previewFlag = false, tiltFlag = false, curvesFlag = false;
    bool modelSelect = true;
    bool bothPanels = true;
    int shownTab = 1; // 1 "Preview", 0 "Graph"
    // The tilt graph: sample k is the job of item 1000 + k; a sample whose ISO is 0 is not
    // measured. Shown series ISO, COS, WINDOW, HEADSHADOW, and the table curves.
    TiltSample tiltSamples[OPTIMIZER_TILT_SAMPLES];
    TiltCurve tiltCurves[TILT_SERIES_COUNT];
    int curvePointCount = 0;
    bool showSeries[TILT_SERIES_COUNT] = {true, true, true, true};
    bool showTableCurves = false;
    unsigned dashTexture = 0;
    bool dashTextureToCreate = true;
    Mutex lock;
    DoubleTapDetector doubleTap;

private:
    // The panel's values, the optimizer's refractive index and the channel indices from it.
    void fillJob(RenderJob& job);
    void chooseLightingModel();
    void selectModelNamed(const std::string& name);
    void createTextures();
    void createDashTexture();
    // The finished jobs of the optimizer collected: every tilt sample waiting, then one other;
    // whether any was.
    bool collectFinishedJob();
    // Measures a finished sample job into its slot (the job stays the caller's to release).
    void measureTiltSample(const RenderJob& job);
    void clearTiltSamples();
    void drawPreview();
    void drawSquares();
    void drawLabels();
    void drawButtons();
    void submitJobs();
    void addTestRects();

    EditSession& session_;
    RenderPanel& panel_;
    int skinListener_ = 0;
};
