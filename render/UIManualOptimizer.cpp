// Sections: life, show and close; events; input; layout; drawing; jobs.
#include "render/UIManualOptimizer.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <strings.h>

#include "core/draw/Draw2D.h"
#include "core/model/Design.h"
#include "core/raytrace/RenderJob.h"
#include "core/settings/ConfigFile.h"
#include "platform/DocumentsRoot.h"
#include "render/LightingModelList.h"
#include "render/PanelRows.h"
#include "render/RenderImage.h"
#include "render/RenderPanelEngine.h"
#include "render/UITiltPerformanceDialog.h"
#include "ui/BitmapFont.h"
#include "ui/ClipStack.h"
#include "ui/FrameRequests.h"
#include "ui/RenderPanel.h"
#include "ui/TestRects.h"
#include "ui/Texture.h"
#include "ui/ThemePalette.h"
#include "ui/UIImageSelector.h"
#include "ui/UIMetrics.h"
#include "ui/UIMinMaxSlider.h"
#include "ui/UIPropertyList.h"
#include "ui/UIPropertySlider.h"
#include "ui/UISkin.h"
#include "ui/WidgetDrawing.h"

namespace {

// Half a degree per canvas unit of drag: a move of 40 units turns the preview by 20 degrees.
constexpr float TURN_DEG_PER_UNIT = 0.5f;
constexpr float DOUBLE_TAP_TOLERANCE = 5;
constexpr float GRID_SIDE_LIMIT = 480.00003f;
constexpr float PREVIEW_SIDE_LIMIT = 240;
constexpr size_t MODEL_NAME_LIMIT = 63;
constexpr float TILT_RANGE_LIMIT_DEG = 90;
// drawPreview cuts this at its first bar into two lines. A text without a bar would be drawn
// twice, because find gives npos and npos + 1 wraps to 0.
const char* const PREVIEW_HINT = "Select a grid square to|preview ratio changes";
// buildTiltCurves multiplies the graph's width by this to get one step of the plot; 61 evenly
// spaced samples have 60 gaps between them.
constexpr float SIXTIETH = 0.016666668f;
// A measured sample is never 0, not even for a stone that shows only the window.
constexpr float MEASURED_ISO_FLOOR = 0.000001f;

// Falls back to the caller's default while there is no configuration object, so the dialog can
// open without one.
bool setting(const char* key, bool fallback) { return appConfig ? appConfig->getBool(key, fallback) : fallback; }

// Moves both ends with `report` at 0 and then puts the old value back. In onEvent a range change
// clears the selection and raises gridFlag, so a caller that does want a new grid has to raise the
// flag itself, as onTouchUp does.
void setRangeSilently(UIMinMaxSlider* slider, float low, float high)
{
    const uint8_t report = slider->report;
    slider->report = 0;
    // High first when the new range lies above the old one, so that the invariant keeps both.
    if (low >= slider->high) {
        slider->setHigh(high);
        slider->setLow(low);
    } else {
        // The new low is below the old high here, so it can go first: from 80..120 to 40..60 the
        // slider passes through 40..120. In the other branch, 80..120 to 130..150 passes through
        // 80..150. Neither order puts low above high on the way.
        slider->setLow(low);
        slider->setHigh(high);
    }
    slider->report = report;
}

// True while any pointer holds either end. onEvent uses it to tell a step of a drag from the
// change that ends it.
bool sliderHeld(const UIMinMaxSlider* slider)
{
    for (int p = 0; p < UI_POINTER_LIMIT; ++p)
        if (slider->lowCaptured[p] || slider->highCaptured[p])
            return true;
    return false;
}

// The 1 x 1 geometry is only a placeholder; layout() places the button before it is drawn. The
// caller adds it to the children and deletes it.
UIImageSelector* makeButton(UIControl* owner, const char* caption)
{
    auto* button = new UIImageSelector(owner, 0, 0, 1, 1);
    button->setCaption(caption, uiSmallTextSize, themePalette[THEME_BUTTON_CAPTION]);
    return button;
}

// Sets the font's colour for this one text and resets it afterwards, so later texts don't inherit
// it. Without a font nothing is drawn.
void drawTextAt(float x, float y, float size, const char* text, int alignment, const RgbaColor& colour)
{
    if (!uiFont)
        return;
    uiFont->setTextColor(colour.r, colour.g, colour.b, colour.a);
    drawText(x, y, size, text, alignment);
    uiFont->resetTextColor();
}

// Without a font the width is 0, which leaves layout() only the margin as the column for the row
// labels.
float textWidth(const char* text, float size) { return uiFont ? uiFont->measureText(text, size) : 0; }

// A job's N x N pixels as opaque RGBA bytes, N cut to the texture's side. Returns the N used.
int opaqueBytes(const RenderJob& job, int side, std::vector<uint8_t>& rgba)
{
    // A larger image is cropped, not scaled: a job of 300 with a side of 256 gives n = 256 and
    // keeps the first 256 rows and columns. The pixel count is still checked against the job's own
    // size, and too few pixels give 0, which the callers take as nothing to upload.
    const int n = std::clamp(job.size, 0, side);
    if (job.pixels.size() < size_t(job.size) * size_t(job.size))
        return 0;
    // Rows are packed n pixels wide, without padding up to the texture's side, as glTexSubImage2D
    // reads them for an n x n update. Four bytes a pixel also keep each row on GL's default
    // four-byte alignment.
    rgba.resize(size_t(n) * size_t(n) * 4);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const RenderPixel& p = job.pixel(i, j);
            uint8_t* out = &rgba[(size_t(i) * size_t(n) + size_t(j)) * 4];
            out[0] = channelByte(p.R);
            out[1] = channelByte(p.G);
            out[2] = channelByte(p.B);
            out[3] = 255;
        }
    return n;
}

// The tilt wrap: past +-360 in one move is reset, then the angle is held within -180..180.
float wrapTilt(float angleDeg)
{
    if (angleDeg > 360 || angleDeg < -360)
        return 0;
    // 190 becomes -170 and -200 becomes 160, the same orientation in each case; exactly 180 stays
    // as it is. 400 was already turned into 0 above.
    if (angleDeg > 180)
        return angleDeg - 360;
    if (angleDeg < -180)
        return angleDeg + 360;
    return angleDeg;
}

} // namespace

// --- Life, show and close --------------------------------------------------------------------

UIManualOptimizer::UIManualOptimizer(UIControl* listener, EditSession& session, RenderPanel& panel)
    : UIDialog(listener), session_(session), panel_(panel)
{
    // Pairs with lock.destroy() at the end of the destructor. draw() and close() take this lock.
    lock.init();
    doubleTap.tolerance = DOUBLE_TAP_TOLERANCE;
    pavilionRange = new UIMinMaxSlider(this, "Pavilion range");
    crownRange = new UIMinMaxSlider(this, "Crown range");
    crownRange->vertical = 1;
    lightingModelList = new UIPropertyList(this, "Lighting Model");
    // The list's rows and `lightingModels` have to stay parallel: chooseLightingModel uses the
    // selected row directly as an index into the vector.
    scanLightingModels(lightingModelFolder(), *lightingModelList, lightingModels);
    refractiveIndexSlider = makeSlider(this, "Refractive Index", 1.4f, 2.85f, 100, false);
    divisionsSlider =
        makeSlider(this, "Grid Divisions", float(OPTIMIZER_MIN_DIVISIONS), float(OPTIMIZER_MAX_DIVISIONS), 0, true);
    setSilently(divisionsSlider, 5);
    applyButton = makeButton(this, "Apply");
    previewTab = makeButton(this, "Preview");
    graphTab = makeButton(this, "Graph");
    for (UIControl* child :
         std::initializer_list<UIControl*> {pavilionRange, crownRange, lightingModelList, refractiveIndexSlider,
                                            divisionsSlider, applyButton, previewTab, graphTab})
        addChild(child);
    if (closeButton) {
        // A plain captioned button like "Apply": the cross image gives way to the white patch.
        closeButton->u1 = applyButton->u1;
        closeButton->u2 = applyButton->u2;
        closeButton->baseV = applyButton->baseV;
        closeButton->frameHeight = applyButton->frameHeight;
        closeButton->cornerW = applyButton->cornerW;
        closeButton->cornerH = applyButton->cornerH;
        closeButton->overlay = 0;
        closeButton->setCaption("Cancel", uiSmallTextSize, themePalette[THEME_BUTTON_CAPTION]);
    }
    // The side is read once here and serves as the texture's size, the crop limit in
    // collectFinishedJob and the divisor in drawPreview, so these three agree.
    previewTextureSide = panel_.getTextureSide();
    previewBytes.assign(size_t(previewTextureSide) * size_t(previewTextureSide) * 4, 0);
    if (uiSkin)
        skinListener_ = uiSkin->addReloadListener([this] { onSkinReloaded(); });
    // Comes last because it writes to the sliders and the list created above.
    reset();
}

UIManualOptimizer::~UIManualOptimizer()
{
    // The listener captured `this`; left registered, it would be called on a destroyed dialog at
    // the next skin reload.
    if (uiSkin && skinListener_)
        uiSkin->removeReloadListener(skinListener_);
    // The same eight controls the constructor made. closeButton is not among them, because this
    // class only restyles it and did not create it.
    for (UIControl* child :
         std::initializer_list<UIControl*> {pavilionRange, crownRange, lightingModelList, refractiveIndexSlider,
                                            divisionsSlider, applyButton, previewTab, graphTab})
        delete child;
    lock.destroy();
}

// Puts the settings back to their defaults without asking for a render: the sliders are set
// silently and no job flag is raised. The next show() raises gridFlag.
void UIManualOptimizer::reset()
{
    setSilently(divisionsSlider, 5);
    // Set directly because the silent slider change above does not reach onEvent, which otherwise
    // passes the divisions on.
    grid.setDivisions(5);
    grid.thumbnailSize = 200;
    // Makes the next show() select the row of the lighting model then in use. Later shows keep the
    // row the user chose, until another reset.
    modelSelect = true;
    previewSize = 300;
    previewTiltXDeg = previewTiltYDeg = 0;
    setRangeSilently(pavilionRange, 80, 120);
    setRangeSilently(crownRange, 80, 120);
    lightingModelList->selectedIndex = 0;
}

void UIManualOptimizer::clearSelection() { grid.clearSelection(); }

void UIManualOptimizer::show()
{
    // Frees the engine of work queued before the dialog opened. close() makes up for it by asking
    // the panel for a new render.
    if (RenderPanelEngine* engine = panel_.panelEngine())
        engine->cancelAll();
    // Taken before chooseLightingModel() below loads the list's model, since close() uses this
    // name to bring the earlier model back.
    modelAtShow = currentLightingModelName().substr(0, MODEL_NAME_LIMIT);
    if (modelSelect) {
        modelSelect = false;
        selectModelNamed(modelAtShow);
    }
    for (OptimizerSquare& square : grid.squares) {
        // With `ready` at 0, drawSquares skips the square until its new image arrives, so
        // thumbnails of an earlier opening don't appear.
        square.ready = 0;
        square.marked = 0;
        square.rect = UIRect();
    }
    showSeries[0] = setting(PERFORMANCE_TILT_SHOW_ISO, true);
    showSeries[1] = setting(PERFORMANCE_TILT_SHOW_COS, true);
    showSeries[2] = setting(PERFORMANCE_TILT_SHOW_WINDOW, true);
    showSeries[3] = setting(PERFORMANCE_TILT_SHOW_HEADSHADOW, true);
    showTableCurves = setting(PERFORMANCE_TILT_SHOW_TABLE_CURVES, false);
    clearTiltSamples();
    if (currentDesign)
        grid.previewDesign.copyFrom(*currentDesign);
    // Has to follow the row selection above; run earlier, it would load the model of the
    // previously selected row.
    chooseLightingModel();
    // The design's index as the render panel traces it: the field shows it to the hundredth as the
    // design's file and the render's caption do (the slider alone would cut 1.768 to 1.76), the
    // jobs take it whole until the cutter moves the slider.
    tracedRefractiveIndex = panel_.getRefractiveIndex();
    // Silent because onEvent would replace tracedRefractiveIndex with the slider's shown value. An
    // index of 1.768 is shown as 1.77 while the jobs keep 1.768.
    setSilently(refractiveIndexSlider, std::round(tracedRefractiveIndex * 100) / 100);
    gridFlag = true;
    previewFlag = false;
    // -1 means that no square is previewed. Onward from here, events leave the preview and the
    // tilt samples alone until a square is selected.
    grid.previewSquare = -1;
    grid.previewReady = false;
    pointerMode = 0;
    // A damaged setting (1e30, NaN) would ask the graph for endless ten-degree lines.
    const float range = appConfig ? appConfig->getFloat(PERFORMANCE_TILT_ANGLE_RANGE, 30) : 30;
    // Finiteness is tested first because std::clamp hands a NaN back unchanged. 1e30 is finite and
    // becomes 90, -5 becomes 0, and NaN or infinity becomes 30.
    tiltRangeDeg = std::isfinite(range) ? std::clamp(range, 0.0f, TILT_RANGE_LIMIT_DEG) : 30;
    UIDialog::show();
}

// Cancels the work, restores the lighting model that was in use at show() and only then lets the
// panel render. Apply ends here too, so a model chosen in the dialog is not kept by applying a
// variant. An empty remembered name restores nothing.
void UIManualOptimizer::close()
{
    {
        // The guard's block ends before requestRender() and UIDialog::close(), so both run without
        // this lock.
        MutexGuard guard(lock);
        if (RenderPanelEngine* engine = panel_.panelEngine())
            engine->cancelAll();
        if (!modelAtShow.empty())
            loadLightingModel(documentsRoot, modelAtShow);
    }
    // The take-over cancelled the panel's own job.
    panel_.requestRender();
    UIDialog::close();
}

// Forgets the measurements and the curves made from them. An ISO of 0 is what submitJobs reads as
// "not measured yet", and a point count of 0 keeps drawTiltGraph from plotting.
void UIManualOptimizer::clearTiltSamples()
{
    std::fill(std::begin(tiltSamples), std::end(tiltSamples), TiltSample {});
    for (TiltCurve& curve : tiltCurves)
        std::fill(std::begin(curve.points), std::end(curve.points), -1.0f);
    curvePointCount = 0;
}

// Ignores letter case and takes the first match. If no name matches, the current row stays
// selected, which after a reset is row 0.
void UIManualOptimizer::selectModelNamed(const std::string& name)
{
    for (size_t i = 0; i < lightingModels.size(); ++i)
        if (strcasecmp(lightingModels[i].name.c_str(), name.c_str()) == 0) {
            lightingModelList->selectedIndex = int(i);
            return;
        }
}

void UIManualOptimizer::chooseLightingModel()
{
    const int index = lightingModelList->selectedIndex;
    // Covers an empty list, where row 0 has no entry; the model already loaded then stays in use.
    if (index < 0 || size_t(index) >= lightingModels.size())
        return;
    const LightingModelFile& model = lightingModels[size_t(index)];
    loadLightingModelFile(documentsRoot, model.name, model.fileName);
}

// --- Events ----------------------------------------------------------------------------------

bool UIManualOptimizer::onEvent(UIControl* sender, UIEventCode code, int64_t value)
{
    // Read before the branches, so each of them sees whether a square was previewed when the event
    // arrived.
    const bool previewing = grid.previewSquare >= 0;
    if (sender == closeButton) {
        close();
    } else if (sender == applyButton) {
        // The dialog closes only when the variant was really applied; a false answer leaves it
        // open with the selection unchanged by this handler.
        if (previewing && currentDesign && grid.applyPreviewSquare(session_, *currentDesign))
            close();
    } else if (sender == pavilionRange || sender == crownRange) {
        // Only a final change renders a new grid, not every step of a drag.
        if (!sliderHeld(static_cast<UIMinMaxSlider*>(sender))) {
            grid.clearSelection();
            gridFlag = true;
        }
    } else if (sender == lightingModelList) {
        // The grid and a shown preview are rendered again. tiltFlag is not raised here, though
        // submitJobs raises it if some sample is still unmeasured.
        chooseLightingModel();
        gridFlag = true;
        previewFlag = previewing;
    } else if (sender == refractiveIndexSlider) {
        // From here on the jobs trace the value the slider shows, in place of the design's
        // unrounded index. The grid, the preview and the tilt samples all depend on it; the ||
        // keeps requests that are already waiting.
        tracedRefractiveIndex = refractiveIndexSlider->shownValue;
        gridFlag = true;
        previewFlag = previewFlag || previewing;
        tiltFlag = tiltFlag || previewing;
    } else if (sender == divisionsSlider) {
        if (grid.setDivisions(int(divisionsSlider->getValue())))
            gridFlag = true;
    } else if (sender == previewTab) {
        // 1 shows the preview and 0 the graph. It matters only while layout() finds no room for
        // both.
        shownTab = 1;
    } else if (sender == graphTab) {
        shownTab = 0;
    }
    return true;
}

// --- Input -----------------------------------------------------------------------------------

UIControl* UIManualOptimizer::hitTest(int pointer, float x, float y)
{
    if (!visible)
        return nullptr;
    for (UIControl* child : children)
        if (UIControl* hit = child->hitTest(pointer, x, y))
            return hit;
    // The dialog claims whatever point its children did not, wherever it lies, so a press does not
    // fall through to what is underneath. Among children, the first hit in their order wins.
    return this;
}

// Starts one of two drags: pointerMode 2 turns the preview, 1 draws a selection band over the
// grid, and 0 is no drag. The preview can be turned only while a square is selected. The press
// counts as handled even outside both areas.
bool UIManualOptimizer::onTouchDown(int pointer, float x, float y)
{
    if (grid.previewSquare >= 0 && previewRect.contains(x, y)) {
        if (doubleTap.check(pointer, x, y)) {
            // A double tap sets the view upright again. Mode 0 keeps the moves that follow this
            // press from turning it away at once.
            previewTiltXDeg = previewTiltYDeg = 0;
            previewFlag = true;
            pointerMode = 0;
        } else {
            lastTurnX = x;
            lastTurnY = y;
            pointerMode = 2;
        }
    } else if (gridRect.contains(x, y)) {
        pointerMode = 1;
        // The band starts with no extent, so a plain press already selects at that point without
        // waiting for a move.
        bandStartX = bandEndX = x;
        bandStartY = bandEndY = y;
        if (currentDesign && grid.selectSquaresInRect(bandStartX, bandStartY, bandEndX, bandEndY, *currentDesign))
            previewFlag = tiltFlag = true;
    }
    return true;
}

bool UIManualOptimizer::onTouchMove(int pointer, float x, float y)
{
    if (pointerMode == 2) {
        // A vertical move turns about X and a horizontal one about Y. The last point is updated on
        // each move, so only the new distance counts: at 170 degrees, 40 units to the right give
        // 190, which wraps to -170.
        previewTiltXDeg = wrapTilt(previewTiltXDeg + TURN_DEG_PER_UNIT * (y - lastTurnY));
        previewTiltYDeg = wrapTilt(previewTiltYDeg + TURN_DEG_PER_UNIT * (x - lastTurnX));
        lastTurnX = x;
        lastTurnY = y;
        previewFlag = true;
    } else if (pointerMode == 1) {
        bandEndX = x;
        bandEndY = y;
        // The whole band from its starting point is tested again on each move, so it can shrink as
        // well as grow. New renders are asked for only when the grid answers true.
        if (currentDesign && grid.selectSquaresInRect(bandStartX, bandStartY, bandEndX, bandEndY, *currentDesign))
            previewFlag = tiltFlag = true;
    }
    return true;
}

bool UIManualOptimizer::onTouchUp(int pointer, float x, float y)
{
    if (pointerMode == 1) {
        // zoomToMarked gets copies of the ranges, and the sliders take them over only if it
        // answers true. As they are set silently, gridFlag is raised by hand.
        OptimizerRange pavilion {pavilionRange->low, pavilionRange->high};
        OptimizerRange crown {crownRange->low, crownRange->high};
        if (grid.zoomToMarked(pavilion, crown)) {
            setRangeSilently(pavilionRange, pavilion.low, pavilion.high);
            setRangeSilently(crownRange, crown.low, crown.high);
            gridFlag = true;
        }
    }
    pointerMode = 0;
    return true;
}

// --- Layout ----------------------------------------------------------------------------------

void UIManualOptimizer::layout()
{
    // Recomputed each frame before drawing, so the rectangles follow the canvas height and text
    // sizes. Input between frames uses those of the last draw.
    const float m = uiMargin, u = uiRowUnit, h = virtualHeight, small = uiSmallTextSize;
    dialogRect.set(0, 0, CANVAS_WIDTH, h);
    rect = dialogRect;
    const float top = 2 * m + uiTextSize;
    const float g = std::min(GRID_SIDE_LIMIT, h - 3 * m - uiTextSize - 3 * u);
    // The column left of the grid is as wide as a three-digit percentage, the widest label
    // expected there, plus a margin.
    const float w0 = textWidth("200", small) + m;
    gridRect.set(w0, top + small, w0 + g, top + g);

    const float right = CANVAS_WIDTH - 2 * m;
    // The preview's side is the smallest of its limit, the width left beside the grid after room
    // for the crown slider, and the grid's height less six rows.
    const float p = std::min({PREVIEW_SIDE_LIMIT, right - (gridRect.x2 + 2 * m + 3 * u), gridRect.height() - 6 * u});
    previewRect.set(right - p, gridRect.y1, right, gridRect.y1 + p);
    graphFrame.set(previewRect.x1, previewRect.y2 + 0.5f * u, previewRect.x2,
                   previewRect.y2 + std::min(0.667f * p, 8 * u));
    // Asks whether more than 11.5 rows remain for the controls below both panels. With u = 20, p =
    // 240 and h = 600 the graph is 150 high and 210 remains, less than 230, so the tabs are used;
    // at h = 640 the 250 left is enough.
    bothPanels = h - p - graphFrame.height() > 11.5f * u;
    // Too short for both: the graph takes the preview's square under the tabs, so that the rows
    // below it stay below the preview too.
    if (!bothPanels)
        graphFrame = previewRect;
    graphLabelWidth = 1.5f * small;
    graphLabelHeight = small;
    graphArea.set(graphFrame.x1 + graphLabelWidth, graphFrame.y1 + graphLabelHeight, graphFrame.x2 - graphLabelWidth,
                  graphFrame.y2 - graphLabelHeight);

    previewTab->visible = graphTab->visible = bothPanels ? 0 : 1;
    if (!bothPanels) {
        const float y = previewRect.y1 - 0.55f * u;
        previewTab->setGeometry(previewRect.x2 - 0.167f * p, y, 0.3f * p, 1.1f * u);
        graphTab->setGeometry(previewRect.x2 - 0.5f * p, y, 0.3f * p, 1.1f * u);
        for (UIImageSelector* tab : {previewTab, graphTab}) {
            // True for the tab whose panel is showing. With shownTab at 0, the preview tab
            // compares true with false and the graph tab false with false, so only the graph tab
            // is lit.
            const bool shown = (tab == previewTab) == (shownTab == 1);
            tab->tint = themePalette[THEME_BUTTON_FACE];
            tab->captionSize = uiMediumTextSize;
            tab->captionColour = themePalette[shown ? THEME_ACCENT : THEME_BUTTON_CAPTION];
        }
    }

    const float b = uiButtonHeightSmall;
    // This is the buttons' centre line, which leaves two margins between their lower edge and the
    // canvas's.
    const float buttonY = h - b / 2 - 2 * m;
    applyButton->setGeometry(CANVAS_WIDTH - 4.5f * b, buttonY, 2.5f * b, b);
    if (closeButton)
        closeButton->setGeometry(CANVAS_WIDTH - 1.5f * b, buttonY, 2.5f * b, b);
    const bool on = applyEnabled();
    applyButton->setEnabled(on);
    applyButton->captionSize = uiSmallTextSize;
    applyButton->captionColour = themePalette[on ? THEME_BUTTON_CAPTION_LIT : THEME_BUTTON_CAPTION_OFF];
    applyButton->tint = themePalette[on ? THEME_ACCENT : THEME_BUTTON_FACE_OFF];
    if (closeButton) {
        closeButton->captionSize = uiSmallTextSize;
        closeButton->captionColour = themePalette[THEME_BUTTON_CAPTION];
        closeButton->tint = themePalette[THEME_BUTTON_FACE];
    }
}

// --- Drawing ---------------------------------------------------------------------------------

void UIManualOptimizer::draw()
{
    // One frame runs in a fixed order under the lock: layout, textures, collecting finished jobs,
    // drawing, then submitting new ones. A result collected in this frame is therefore also drawn
    // in it.
    if (!visible)
        return;
    MutexGuard guard(lock);
    layout();
    bindAtlas();
    fillRect(dialogRect, themePalette[THEME_OPTION_PANEL]);
    const float m = uiMargin;
    drawTextAt(2 * m, uiTextSize / 2 - m, uiTextSize, "Manual Optimizer", 0, themePalette[THEME_DIALOG_TITLE_TEXT]);
    if (bothPanels)
        drawTextAt(previewRect.x2, previewRect.y1 - uiMediumTextSize - m, uiMediumTextSize, "Preview", 2,
                   themePalette[THEME_TEXT]);
    // Must precede collectFinishedJob, which uploads pixels into these textures.
    createTextures();
    createDashTexture();
    // Jobs waiting to go out go out this frame. Jobs out on the engine (the grid, the preview, the
    // samples) wake the loop as each ends; a frame that collected one asks for the next pass,
    // which takes the next one done (one a frame), and while any is out a look now and then
    // bounds what a lost wake would cost.
    if (previewFlag || gridFlag || tiltFlag)
        requestNextFrame();
    if (collectFinishedJob())
        requestFrameAfter(0);
    else if (panel_.panelEngine() && panel_.panelEngine()->busy())
        requestFrameAfter(WORK_OUT_LOOK_SECONDS);
    if (bothPanels || shownTab == 1)
        drawPreview();
    drawSquares();
    bindAtlas();
    drawLabels();

    // The children as UIDialog::draw draws them, without its close-button tint: "Cancel" keeps
    // the button colours of the layout.
    UIControlCollection::draw();
    const float u = uiRowUnit;
    pavilionRange->drawAt(gridRect.x1, gridRect.y2 + 4 * m, gridRect.width());
    crownRange->drawAt(gridRect.x2 + m, gridRect.y1 - u - m, gridRect.height());
    if (bothPanels || shownTab == 0)
        drawTiltGraph();
    const float p = previewRect.width();
    lightingModelList->drawAt(previewRect.x1, graphFrame.y2 + 0.5f * u, p);
    refractiveIndexSlider->drawAt(previewRect.x1, graphFrame.y2 + 2.75f * u, p);
    divisionsSlider->drawAt(previewRect.x1, graphFrame.y2 + 5 * u, p);
    if (pointerMode == 1) {
        bindAtlas();
        fillRect(std::min(bandStartX, bandEndX), std::min(bandStartY, bandEndY), std::max(bandStartX, bandEndX),
                 std::max(bandStartY, bandEndY), themePalette[THEME_ACCENT_ALPHA30]);
    }
    submitJobs();
    // Built after the graph was drawn, so the new curves appear one frame later. The flag is
    // raised by collectFinishedJob, whose true result has already asked for that frame. Following
    // submitJobs, it also works from the samples as they stand after any clearing there.
    if (curvesFlag) {
        curvesFlag = false;
        buildTiltCurves();
    }
    addTestRects();
}

void UIManualOptimizer::createTextures()
{
    // Works only when the flag is raised. Existing textures are deleted before their replacements
    // are made, so it can run more than once without leaking them.
    if (!texturesToCreate)
        return;
    texturesToCreate = false;
    if (previewTexture)
        deleteTexture(previewTexture);
    previewTexture = createImageTexture(previewTextureSide);
    for (OptimizerSquare& square : grid.squares) {
        if (square.texture)
            deleteTexture(square.texture);
        square.texture = createImageTexture(OPTIMIZER_SQUARE_TEXTURE_SIDE);
    }
    bindAtlas();
}

void UIManualOptimizer::createDashTexture()
{
    if (!dashTextureToCreate)
        return;
    dashTextureToCreate = false;
    if (dashTexture)
        deleteTexture(dashTexture);
    dashTexture = makeTiltDashTexture();
}

void UIManualOptimizer::buildTiltCurves()
{
    curvePointCount =
        buildTiltCurvePoints(tiltSamples, OPTIMIZER_TILT_SAMPLES, graphArea.width() * SIXTIETH, graphArea, tiltCurves);
}

void UIManualOptimizer::drawTiltGraph()
{
    TiltGridStyle style;
    style.labelColumn = graphLabelWidth;
    style.percentFormat = "%d";
    style.percentSize = 0.8f * uiTinyTextSize;
    style.percentRaise = 0.4f * uiTinyTextSize;
    style.degreeSize = 0.8f * uiTinyTextSize;
    style.zeroSize = uiTinyTextSize;
    bindAtlas();
    {
        // The clip holds the grid, curves and frame inside the graph's rectangle and ends with
        // this block.
        ClipScope clip(graphFrame);
        drawTiltGraphGrid(graphFrame, graphArea, tiltRangeDeg, style);
        drawTiltCentreLine(graphArea);
        // The samples belong to the previewed variant: without one there is nothing to plot.
        if (grid.previewSquare >= 0 && curvePointCount > 0)
            drawTiltCurves(tiltCurves, curvePointCount, showSeries, showTableCurves, dashTexture);
        const RgbaColor& c = themePalette[THEME_GRAPH_TEXT];
        drawRectFrame2D(graphArea.x1, graphArea.y1, graphArea.x2, graphArea.y2, c.r, c.g, c.b, c.a);
    }
    resetFontColour();
}

void UIManualOptimizer::drawPreview()
{
    const UIRect& r = previewRect;
    if (!grid.previewReady) {
        bindAtlas();
        fillRect(r, themePalette[THEME_PANEL]);
        // Line by line ('|' breaks it), centred in the preview.
        const std::string hint(PREVIEW_HINT);
        const size_t bar = hint.find('|');
        const float size = uiMediumTextSize;
        const float pitch = uiFont ? uiFont->linePitch(size) : size;
        drawTextAt(r.cx, r.cy - pitch, size, hint.substr(0, bar).c_str(), 1, themePalette[THEME_TEXT]);
        drawTextAt(r.cx, r.cy, size, hint.substr(bar + 1).c_str(), 1, themePalette[THEME_TEXT]);
        return;
    }
    bindTexture(previewTexture);
    // Only the part of the texture the last upload filled is shown: 300 pixels in a side of 512
    // reach 0.5859, less 0.001 to keep sampling off the texels beyond them.
    const float extent = float(previewSize) / float(previewTextureSide) - 0.001f;
    drawTexturedQuad(r.x1, r.y1, r.x2, r.y2, 0.001f, 0.001f, extent, extent, 1, 1, 1, 1);
}

void UIManualOptimizer::drawSquares()
{
    // The factor is 1/512: a thumbnail of 200 pixels reaches 0.3906 of the texture, and the 0.003
    // taken off keeps its edge from picking up texels outside the image.
    const float extent = float(grid.thumbnailSize) * 0.001953125f - 0.003f;
    const float q = gridRect.width() / float(grid.divisions);
    for (int k = 0; k < grid.divisions * grid.divisions; ++k) {
        OptimizerSquare& s = grid.squares[k];
        if (!s.ready)
            continue;
        // Squares run row by row: with 5 divisions, k = 7 is column 2 of row 1, both counted from
        // 0.
        const float x = gridRect.x1 + float(k % grid.divisions) * q, y = gridRect.y1 + float(k / grid.divisions) * q;
        s.rect.set(x, y, x + q, y + q);
        bindTexture(s.texture);
        drawTexturedQuad(s.rect.x1, s.rect.y1, s.rect.x2, s.rect.y2, 0.001f, 0.001f, extent, extent, 1, 1, 1, 1);
    }
    const RgbaColor& mark = themePalette[THEME_ACCENT];
    for (int k = 0; k < grid.divisions * grid.divisions; ++k) {
        const OptimizerSquare& s = grid.squares[k];
        // The frame is drawn one unit inside the square, so frames of marked neighbours remain
        // separate.
        if (s.ready && s.marked)
            drawRectFrame2D(s.rect.x1 + 1, s.rect.y1 + 1, s.rect.x2 - 1, s.rect.y2 - 1, mark.r, mark.g, mark.b, mark.a);
    }
}

void UIManualOptimizer::drawLabels()
{
    const float tiny = uiTinyTextSize;
    const float q = gridRect.width() / float(grid.divisions);
    const RgbaColor& colour = themePalette[THEME_TEXT];
    char text[32];
    for (int k = 0; k < grid.divisions; ++k) {
        // Ratios are shown as whole percentages, 0.95 as "95". Each label sits at the middle of
        // its cell: in a grid 480 wide with 5 divisions, the first column's is 48 from the left
        // edge.
        std::snprintf(text, sizeof text, "%.0f", double(grid.rowRatios[k] * 100));
        drawTextAt(gridRect.x1 - 2, gridRect.y1 + (float(k) + 0.5f) * q - tiny / 2, tiny, text, 2, colour);
        std::snprintf(text, sizeof text, "%.0f", double(grid.columnRatios[k] * 100));
        drawTextAt(gridRect.x1 + (float(k) + 0.5f) * q, gridRect.y1 - 1 - tiny, tiny, text, 1, colour);
    }
}

void UIManualOptimizer::addTestRects()
{
    if (!testRectsEnabled())
        return;
    addTestRect(gridRect.x1, gridRect.y1, gridRect.x2, gridRect.y2, "OptimizerGrid");
    addTestRect(previewRect.x1, previewRect.y1, previewRect.x2, previewRect.y2, "OptimizerPreview");
    addTestRect(graphFrame.x1, graphFrame.y1, graphFrame.x2, graphFrame.y2, "OptimizerGraph");
    for (const UIStackableControl* row :
         std::initializer_list<const UIStackableControl*> {lightingModelList, refractiveIndexSlider, divisionsSlider}) {
        const UIRect& r = row->rowRect;
        const char* name = row == lightingModelList ? "Lighting Model"
                           : row == divisionsSlider ? "Grid Divisions"
                                                    : "Refractive Index";
        addTestRect(r.x1, r.y1, r.x2, r.y2, std::string("Optimizer:") + name);
    }
    for (UIImageSelector* tab : {previewTab, graphTab})
        if (tab->visible)
            addTestRect(tab->cx - tab->halfWidth, tab->cy - tab->halfHeight, tab->cx + tab->halfWidth,
                        tab->cy + tab->halfHeight, tab == previewTab ? "Optimizer:Preview tab" : "Optimizer:Graph tab");
    for (UIImageSelector* button : {applyButton, closeButton})
        if (button)
            addTestRect(button->cx - button->halfWidth, button->cy - button->halfHeight, button->cx + button->halfWidth,
                        button->cy + button->halfHeight, button == applyButton ? "Apply" : "Cancel");
}

// --- Jobs ------------------------------------------------------------------------------------

void UIManualOptimizer::fillJob(RenderJob& job)
{
    // The panel's settings go in first and the optimizer's values overwrite them;
    // setChannelIndices comes last because it works from the index just set. The owner tag is how
    // collectFinishedJob finds these jobs again. Size is left to the callers.
    panel_.fillRenderSettings(job);
    job.owner = RENDER_OWNER_MANUAL_OPTIMIZER;
    job.refractiveIndex = tracedRefractiveIndex;
    // The tracer splits a dispersive stone's colours by the channel indices: they must follow
    // the optimizer's index, not the panel's.
    setChannelIndices(job);
}

bool UIManualOptimizer::collectFinishedJob()
{
    RenderPanelEngine* engine = panel_.panelEngine();
    if (!engine)
        return false;
    RenderJob* job = engine->findFinishedOf(RENDER_OWNER_MANUAL_OPTIMIZER);
    // Remembers that something was found, so a frame that took only tilt samples still returns
    // true and draw() asks for the next pass.
    const bool any = job != nullptr;
    // Every tilt sample waiting this frame is measured now: 61 of them finish close together.
    // A job of another kind met on the way is collected as the frame's one job.
    while (job && job->owner == RENDER_OWNER_MANUAL_OPTIMIZER && job->item >= OPTIMIZER_FIRST_TILT_ITEM) {
        // The loop's test takes any item from OPTIMIZER_FIRST_TILT_ITEM upwards, so the squares'
        // and the preview's item numbers must stay below it. Each job is released before the next
        // search, which would otherwise find it again.
        measureTiltSample(*job);
        engine->release(job);
        curvesFlag = true;
        job = engine->findFinishedOf(RENDER_OWNER_MANUAL_OPTIMIZER);
    }
    if (!job || job->owner != RENDER_OWNER_MANUAL_OPTIMIZER)
        return any;
    if (job->item == OPTIMIZER_PREVIEW_ITEM) {
        // previewBytes is only a scratch buffer between the job and the texture; the squares below
        // use it as well.
        const int n = opaqueBytes(*job, previewTextureSide, previewBytes);
        bindTexture(previewTexture);
        if (n > 0)
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, n, n, GL_RGBA, GL_UNSIGNED_BYTE, previewBytes.data());
        previewSize = n;
        grid.previewReady = true;
        // The sharper second pass, only when it is another size: the same size again would be
        // submitted for ever. The request is copied before the slot is freed.
        const int low = int(panel_.getLowResolution()), high = int(panel_.getHighResolution());
        // With a low size of 150 and a high of 300, the finished 150 job leads to one at 300, and
        // that one ends the chain because its size is not the low one.
        const bool refine = job->size == low && high != low;
        RenderJob sharper;
        if (refine) {
            sharper.copyRequestFrom(*job);
            sharper.size = high;
        }
        engine->release(job);
        if (refine)
            engine->submit(sharper);
    } else if (job->item >= 0 && job->item < OPTIMIZER_SQUARES) {
        OptimizerSquare& square = grid.squares[job->item];
        const int n = opaqueBytes(*job, OPTIMIZER_SQUARE_TEXTURE_SIDE, previewBytes);
        bindTexture(square.texture);
        if (n > 0)
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, n, n, GL_RGBA, GL_UNSIGNED_BYTE, previewBytes.data());
        square.ready = 1;
        engine->release(job);
    } else {
        // Items of no known kind are released too; left in place, they would be found again on
        // each frame.
        engine->release(job);
    }
    bindAtlas();
    return true;
}

void UIManualOptimizer::measureTiltSample(const RenderJob& job)
{
    // The item number gives the sample's place in the array. A job with an index out of range or
    // too few pixels is dropped, and its sample keeps the ISO of 0 that means unmeasured.
    const int k = job.item - OPTIMIZER_FIRST_TILT_ITEM;
    const size_t full = size_t(std::max(0, job.size));
    if (k < 0 || k >= OPTIMIZER_TILT_SAMPLES || job.size <= 0 || job.pixels.size() < full * full)
        return;
    // Only the numbers are wanted here, so the measurement gets an empty buffer and a preview side
    // of 0.
    std::vector<uint8_t> noPreview;
    TiltSample sample;
    measureTiltImage(job, 0, noPreview, sample);
    // Keeps a true result of 0 from looking unmeasured to submitJobs, which would then render the
    // samples again with each new grid.
    sample.ISO = std::max(sample.ISO, MEASURED_ISO_FLOOR);
    tiltSamples[k] = sample;
}

void UIManualOptimizer::submitJobs()
{
    // Without an engine or a design the flags stay raised, so the work is tried again in a later
    // frame.
    RenderPanelEngine* engine = panel_.panelEngine();
    if (!engine || !currentDesign)
        return;
    if (gridFlag) {
        // Has to come before the submissions below, or it would cancel the jobs this same call
        // sends out.
        engine->cancelAll();
        // The take-over cancelled any sample still queued: unless each of them was measured,
        // the previewed variant's samples are rendered again, or the graph keeps its holes.
        if (grid.previewSquare >= 0 &&
            std::any_of(std::begin(tiltSamples), std::end(tiltSamples), [](const TiltSample& t) { return t.ISO == 0; }))
            tiltFlag = true;
    }
    if (previewFlag && grid.previewSquare >= 0) {
        RenderJob settings;
        fillJob(settings);
        // The low size comes first for a quick image; collectFinishedJob follows it with the high
        // size. The flag drops only once submitPreview accepts the job, so a refusal is retried
        // next frame.
        settings.size = int(panel_.getLowResolution());
        if (grid.submitPreview(*engine, settings, previewTiltXDeg, previewTiltYDeg))
            previewFlag = false;
    } else {
        // With no square selected the request is dropped; left raised, the flag would make draw()
        // ask for frame after frame.
        previewFlag = false;
    }
    if (gridFlag) {
        gridFlag = false;
        // Ratios come before the jobs that need them, and drawLabels prints the same values beside
        // the grid.
        grid.computeRatios({pavilionRange->low, pavilionRange->high}, {crownRange->low, crownRange->high});
        RenderJob settings;
        fillJob(settings);
        grid.queueGrid(*engine, settings, *currentDesign);
    }
    if (tiltFlag) {
        tiltFlag = false;
        // Old measurements go before the new jobs are queued, so values of the earlier variant
        // don't remain in the graph beside the new ones.
        clearTiltSamples();
        RenderJob settings;
        fillJob(settings);
        grid.queueTiltSamples(*engine, settings, tiltRangeDeg);
    }
}
