// The tilt-performance dialog: construction and keys, show and close, the sweep (collect one
// image, submit the next), the layout and the drawing, the graph export and the animation
// thread. Sections:
//   1 construction, show, close, events
//   2 layout
//   3 drawing (the frame's steps)
//   4 the sweep
//   5 "Save graph results"
//   6 "Export high resolution animation"
#include "render/UITiltPerformanceDialog.h"
#include "platform/FrameWake.h"

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <new>
#include <utility>

#include "core/draw/Draw2D.h"
#include "core/model/AtomicFile.h"
#include "core/model/Design.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/DebugLog.h"
#include "platform/DocumentsRoot.h"
#include "render/RenderImage.h"
#include "render/TiltEngine.h"
#include "render/UITiltPerformanceResultsDialog.h"
#include "ui/BitmapFont.h"
#include "ui/ClipStack.h"
#include "ui/FileDialogWindow.h"
#include "ui/FrameRequests.h"
#include "ui/RenderPanel.h"
#include "ui/TestRects.h"
#include "ui/TextClipboard.h"
#include "ui/Texture.h"
#include "ui/ThemePalette.h"
#include "ui/UIImageSelector.h"
#include "ui/UIInputManager.h"
#include "ui/UIMetrics.h"
#include "ui/UINumericEdit.h"
#include "ui/UIProgressDialog.h"
#include "ui/UIPropertyCheckbox.h"
#include "ui/UIPropertySlider.h"
#include "ui/UISkin.h"
#include "ui/WidgetClock.h"
#include "ui/WidgetDrawing.h"

namespace {

// Degrees to either side of zero, used when no configuration is loaded or it holds no stored
// range.
constexpr float DEFAULT_RANGE_DEG = 30;
constexpr float MAX_RANGE_DEG = 90;

// The fallback serves two cases: no configuration loaded at all, and a key the configuration does
// not hold.
bool setting(const char* key, bool fallback) { return appConfig ? appConfig->getBool(key, fallback) : fallback; }

// The button starts with an empty rectangle, because layout() gives it its place and size. The
// caller owns the result; the destructor deletes it.
UIImageSelector* makeTextButton(UIControl* owner, const char* caption)
{
    auto* button = new UIImageSelector(owner, 0, 0, 0, 0);
    button->setImage(ATLAS_BUTTON_FRAME);
    button->cornerW = button->cornerH = ATLAS_FRAME_CORNER;
    button->setCaption(caption, uiSmallTextSize, themePalette[THEME_BUTTON_CAPTION]);
    button->tint = themePalette[THEME_BUTTON_FACE];
    return button;
}

// The stored setting decides only the first state of the box. From then on the box itself holds
// the state, and close() writes it back under the same key.
UIPropertyCheckbox* makeBox(UIControl* owner, const char* label, ThemeEntry colour, const char* key, bool fallback)
{
    auto* box = new UIPropertyCheckbox(owner, nullptr, label);
    box->colourIndex = colour;
    box->checked = setting(key, fallback) ? 1 : 0;
    return box;
}

void addRect(const UIRect& r, const std::string& label) { addTestRect(r.x1, r.y1, r.x2, r.y2, label); }

void addButtonRect(const UIImageSelector& b, const std::string& label)
{
    // A button keeps its centre and half sizes, while a test rectangle wants corners: centre 100
    // with half width 40 becomes 60 to 140.
    addTestRect(b.cx - b.halfWidth, b.cy - b.halfHeight, b.cx + b.halfWidth, b.cy + b.halfHeight, label);
}

// Without a design this gives an empty string instead of null, so callers can test name[0]
// directly.
const char* designNameOrEmpty() { return currentDesign ? currentDesign->name : ""; }

} // namespace

// ---- 1. Construction, show, close, events ----

UITiltPerformanceDialog::UITiltPerformanceDialog(UIControl* listener, RenderPanel& renderPanel, TiltEngine* engine)
    : UIWindowedDialog(listener), panel(renderPanel), engine_(engine)
{
    // An engine passed in stays the caller's. Only without one does the dialog create its own,
    // which ownEngine_ keeps alive; the rest of the code goes through engine_ and need not know
    // which case holds.
    if (!engine_) {
        ownEngine_ = std::make_unique<RayTraceTiltEngine>();
        engine_ = ownEngine_.get();
    }
    rangeSlider = new UIPropertySlider(this, "Range (degrees)");
    rangeSlider->minimum = 0;
    rangeSlider->maximum = MAX_RANGE_DEG;
    rangeSlider->integerMode = 1;
    std::snprintf(rangeSlider->field->format, sizeof rangeSlider->field->format, "%s", "%.00f");
    // Reporting is off around this one call, so that loading the stored range does not count as a
    // change by the user while the dialog is still half built.
    rangeSlider->reportOnSet = 0;
    rangeSlider->setValue(appConfig ? appConfig->getFloat(PERFORMANCE_TILT_ANGLE_RANGE, DEFAULT_RANGE_DEG)
                                    : DEFAULT_RANGE_DEG);
    rangeSlider->reportOnSet = 1;
    exportButton = makeTextButton(this, "Export high resolution animation");
    showIso = makeBox(this, "ISO Brightness", THEME_CURVE_ISO, PERFORMANCE_TILT_SHOW_ISO, true);
    showCos = makeBox(this, "COS Brightness", THEME_CURVE_COS, PERFORMANCE_TILT_SHOW_COS, true);
    showWindow = makeBox(this, "Window", THEME_CURVE_WINDOW, PERFORMANCE_TILT_SHOW_WINDOW, true);
    showHeadShadow = makeBox(this, "Head Shadow", THEME_CURVE_HEAD_SHADOW, PERFORMANCE_TILT_SHOW_HEADSHADOW, true);
    showTable = makeBox(this, "Table Values", THEME_CURVE_ISO, PERFORMANCE_TILT_SHOW_TABLE_CURVES, false);
    saveButton = makeTextButton(this, "Save graph results");
    for (UIControl* child : {static_cast<UIControl*>(rangeSlider), static_cast<UIControl*>(exportButton),
                             static_cast<UIControl*>(showIso), static_cast<UIControl*>(showCos),
                             static_cast<UIControl*>(showWindow), static_cast<UIControl*>(showHeadShadow),
                             static_cast<UIControl*>(showTable), static_cast<UIControl*>(saveButton)})
        addChild(child);
    // Read once here; close() does not write it back as it does the range and the boxes.
    exportValues = setting(PERFORMANCE_TILT_EXPORT_GRAPH_VALUES, false);
    // Every image the panel can ask for fits its texture side; the tilt textures take the same.
    previewSide = panel.getTextureSide();
    results = std::make_unique<UITiltPerformanceResultsDialog>(this, animationFrames, frameSize, previewSide);
    progressDialog = std::make_unique<UIProgressDialog>(this, this);
    progressDialog->title = "Exporting...";
    fileDialogWindow = std::make_unique<FileDialogWindow>(this, fileDialog);
    if (uiSkin)
        skinListener_ = uiSkin->addReloadListener([this] {
            // The listener only raises flags. The textures themselves are replaced in
            // createTextures() during the next draw. The lambda captures this, so the destructor
            // has to remove it.
            recreateTextures = true;
            recreateDashTexture = true;
        });
}

UITiltPerformanceDialog::~UITiltPerformanceDialog()
{
    // This must come first: the animation thread uses the engine, the frames and the flags of this
    // object, so nothing may be freed before it has been joined.
    stopThreads();
    if (uiSkin && skinListener_)
        uiSkin->removeReloadListener(skinListener_);
    if (previewTexture)
        deleteTexture(previewTexture);
    if (dashTexture)
        deleteTexture(dashTexture);
    freeAnimationFrames();
    fileDialogWindow.reset();
    progressDialog.reset();
    results.reset();
    delete saveButton;
    delete showTable;
    delete showHeadShadow;
    delete showWindow;
    delete showCos;
    delete showIso;
    delete exportButton;
    delete rangeSlider;
}

// Each opening starts a new sweep: old jobs are cancelled, samples and curves emptied, and the
// tilt put at the start of the X sweep. With a range of 30 the first image is at (-30, 0). Setting
// renderNext lets the next draw submit it.
void UITiltPerformanceDialog::show()
{
    frame.centreOnce();
    engine_->cancelAll();
    // Counting from now means the first angle is held for at least TILT_STEP_SECONDS before the
    // sweep moves on.
    lastStepTime = widgetTime();
    std::fill(std::begin(samples), std::end(samples), TiltSample {});
    for (TiltCurve& curve : curves)
        std::fill(std::begin(curve.points), std::end(curve.points), -1.0f);
    curvePointCount = 0;
    tiltX = -rangeDeg();
    tiltY = 0;
    sweepState = TILT_SWEEP_X_UP;
    renderNext = true;
    layout();
    UIDialog::show();
}

void UITiltPerformanceDialog::close()
{
    // The range and the boxes live in their widgets while the dialog is open and reach the
    // configuration only here.
    if (appConfig) {
        appConfig->setFloat(PERFORMANCE_TILT_ANGLE_RANGE, rangeDeg());
        appConfig->setBool(PERFORMANCE_TILT_SHOW_ISO, showIso->checked != 0);
        appConfig->setBool(PERFORMANCE_TILT_SHOW_COS, showCos->checked != 0);
        appConfig->setBool(PERFORMANCE_TILT_SHOW_WINDOW, showWindow->checked != 0);
        appConfig->setBool(PERFORMANCE_TILT_SHOW_HEADSHADOW, showHeadShadow->checked != 0);
        appConfig->setBool(PERFORMANCE_TILT_SHOW_TABLE_CURVES, showTable->checked != 0);
    }
    {
        // draw() holds the same lock for its whole frame, so the cancel cannot fall between
        // collecting one image and submitting the next.
        MutexGuard guard(lock);
        engine_->cancelAll();
    }
    // The take-over cancelled the panel's job too: it renders again.
    panel.requestRender();
    UIDialog::close();
}

bool UITiltPerformanceDialog::onEvent(UIControl* sender, UIEventCode code, int64_t value)
{
    if (sender == closeButton) {
        close();
        return true;
    }
    if (sender == fileDialogWindow.get() && code == EVENT_CLOSED) {
        // Read back at the end of the next draw, from the frame being drawn (the back buffer is
        // undefined after a swap).
        if (fileDialogWindow->answered && !fileDialogWindow->answer.empty())
            pendingGraphPath = fileDialogWindow->answer;
        return true;
    }
    if (sender == exportButton && code == EVENT_CHANGED) {
        startAnimation();
        return true;
    }
    if (sender == saveButton && code == EVENT_CHANGED) {
        beginSaveGraph();
        return true;
    }
    // Events of these two windows end here and do not reach the base class. The end of an
    // animation is noticed through animationDone in finishAnimation() instead.
    if (sender == results.get() || sender == progressDialog.get())
        return true;
    return UIWindowedDialog::onEvent(sender, code, value);
}

bool UITiltPerformanceDialog::onTouchMove(int pointer, float x, float y)
{
    UIWindowedDialog::onTouchMove(pointer, x, y);
    // The curve points are stored in canvas units, not relative to the window, so a dragged window
    // needs them built again over the moved graph area.
    if (frame.dragging()) {
        layout();
        buildCurves();
    }
    return true;
}

// The slider is the only store of the range. Moving it therefore affects the running sweep, the
// graph and the values table at once, while an animation already started keeps the count it was
// given.
float UITiltPerformanceDialog::rangeDeg() const { return rangeSlider->shownValue; }

// ---- 2. Layout ----

void UITiltPerformanceDialog::layout()
{
    const float m = uiMargin;
    // The height is 22 row units unless the canvas is lower, and the width follows from it: 600
    // high gives 870 wide, cut to CANVAS_WIDTH when that is smaller.
    const float h = std::min(virtualHeight, 22 * uiRowUnit);
    layoutWindow(std::min(CANVAS_WIDTH, 1.45f * h), h);
    const UIRect& d = frame.window;
    const UIRect& t = frame.titleBar;
    // The side of the square preview is what remains of the height under the title bar. With 600
    // left, a slider of 30, text of 20, margins of 10 and buttons of 40 it is 600 - (30 + 20 + 20
    // + 80) = 450.
    const float s = (d.y2 - t.y2) - (rangeSlider->getHeight() + uiMediumTextSize + 2 * m + 2 * uiButtonHeight);
    const float px = d.x1 + m, py = t.y2 + uiMediumTextSize + 2 * m;
    preview.set(px, py, px + s, py + s);
    graphFrame.set(preview.x2 + m, preview.y1, d.x2 - m, preview.y2 - 2 * m);
    const float side = 2.5f * uiSmallTextSize, top = uiSmallTextSize;
    graphArea.set(graphFrame.x1 + side, graphFrame.y1 + top, graphFrame.x2 - side, graphFrame.y2 - top);
    // setGeometry() takes the centre of a button, hence the half height added at the end.
    const float buttonY = preview.y2 + 2 * m + rangeSlider->getHeight() + uiRowUnit + uiButtonHeight / 2;
    exportButton->setGeometry(preview.cx, buttonY, s, uiButtonHeight);
    saveButton->setGeometry(graphFrame.x1 + 0.75f * graphFrame.width(), buttonY, graphFrame.width() / 2 - m,
                            uiButtonHeight);
    // Table curves need a loaded design whose tOverW is above zero. The flag hides the check box,
    // puts "No table" in its place and keeps the curves off even if the box is still checked.
    noTable = !(currentDesign && currentDesign->metrics.tOverW > 0);
    showTable->visible = noTable ? 0 : 1;
}

// ---- 3. Drawing ----

void UITiltPerformanceDialog::draw()
{
    // The order of the steps matters. Textures must exist before collectImage() uploads into one,
    // collecting comes before drawing so that a new image shows in this same frame, and submitting
    // comes after collecting because that is what sets renderNext.
    MutexGuard guard(lock);
    // The sweep goes on for as long as the dialog is open, one image after the other.
    requestNextFrame();
    layout();
    frame.drawFrame(coveredRoot);
    const float m = uiMargin;
    setFontColour(themePalette[THEME_DIALOG_TITLE_TEXT]);
    drawText(frame.window.x1 + 2 * m, frame.window.y1 + uiTextSize / 2 - m, uiTextSize, "Tilt Performance", 0);
    resetFontColour();
    createTextures();
    collectImage();
    // Catches a graph area that changed without a drag, such as after a resize of the canvas. An
    // unchanged layout computes the same numbers again, so the exact comparison does not rebuild
    // every frame.
    if (!(curveArea.x1 == graphArea.x1 && curveArea.y1 == graphArea.y1 && curveArea.x2 == graphArea.x2 &&
          curveArea.y2 == graphArea.y2))
        buildCurves();
    drawPreview();
    drawGraph();
    drawControls();
    submitNextImage();
    finishAnimation();
    addTestRects();
    // The frame is complete but not yet shown: a chosen graph path is read back now, and only
    // while nothing covers the dialog.
    if (!pendingGraphPath.empty() && inputManager && inputManager->inputRoot == this) {
        const std::string path = pendingGraphPath;
        pendingGraphPath.clear();
        exportGraph(path);
    }
}

// 2. The preview texture (the panel's side, zero bytes) and the dash texture, again after a skin
// reload.
void UITiltPerformanceDialog::createTextures()
{
    if (recreateTextures) {
        recreateTextures = false;
        if (previewTexture)
            deleteTexture(previewTexture);
        previewTexture = createImageTexture(previewSide);
        // Creating the texture changes the binding, and the drawing that follows expects the
        // atlas.
        bindAtlas();
    }
    if (recreateDashTexture) {
        recreateDashTexture = false;
        if (dashTexture)
            deleteTexture(dashTexture);
        dashTexture = makeTiltDashTexture();
    }
}

void UITiltPerformanceDialog::drawPreview()
{
    bindTexture(previewTexture);
    // The image fills only a corner of the texture. For 300 pixels in a side of 1024 the quad may
    // sample only about 0.29 of each direction, otherwise unused or older pixels would show.
    const float e = imageTextureExtent(previewSize, previewSide);
    drawTexturedQuad(preview.x1, preview.y1, preview.x2, preview.y2, 0.001f, 0.001f, e, e, 1, 1, 1, 1);
    bindAtlas();
    drawText(frame.window.x1 + uiMargin, frame.titleBar.y2 + 2 * uiMargin, uiMediumTextSize, "Preview", 0);
}

void UITiltPerformanceDialog::drawGraph()
{
    const float range = rangeDeg();
    drawTiltGraphGrid(graphFrame, graphArea, range);
    {
        ClipScope clip(graphFrame);
        // Only one angle moves at a time, so the marker follows X during the two X states and Y in
        // the others.
        const bool sweepingX = sweepState == TILT_SWEEP_X_DOWN || sweepState == TILT_SWEEP_X_UP;
        drawTiltMarker(graphArea, sweepingX ? tiltX : tiltY, range);
        const bool shown[TILT_SERIES_COUNT] = {showIso->checked != 0, showCos->checked != 0, showWindow->checked != 0,
                                               showHeadShadow->checked != 0};
        drawTiltCurves(curves, curvePointCount, shown, showTable->checked && !noTable, dashTexture);
        const RgbaColor& c = themePalette[THEME_GRAPH_TEXT];
        drawRectFrame2D(graphFrame.x1, graphFrame.y1, graphFrame.x2, graphFrame.y2, c.r, c.g, c.b, c.a);
    }
    resetFontColour();
}

// 10. The slider, the buttons and the check boxes in their places, then the children.
void UITiltPerformanceDialog::drawControls()
{
    const float m = uiMargin;
    rangeSlider->drawAt(preview.x1, preview.y2 + 2 * m, preview.width());
    for (UIImageSelector* button : {exportButton, saveButton}) {
        // Caption and face are set again every frame, so a changed theme or text size shows
        // without rebuilding the buttons.
        button->setCaption(button->caption.c_str(), uiSmallTextSize, themePalette[THEME_BUTTON_CAPTION]);
        button->tint = themePalette[THEME_BUTTON_FACE];
    }
    char label[PROPERTY_CHECKBOX_LABEL_LIMIT + 1];
    std::snprintf(label, sizeof label, "Head Shadow (%.00f\xB0)", double(panel.getHeadShadowHalfAngle()));
    showHeadShadow->setLabel(label);
    const UIRect& g = graphFrame;
    const float columnWidth = g.width() / 2 - m;
    const float rowHeight = showIso->getHeight();
    float y = g.y2 + 2 * m;
    showIso->drawAt(g.x1 + m, y, columnWidth);
    showCos->drawAt(g.cx + m, y, columnWidth);
    y += rowHeight;
    showWindow->drawAt(g.x1 + m, y, columnWidth);
    showHeadShadow->drawAt(g.cx + m, y, columnWidth);
    y += rowHeight;
    if (noTable) {
        setFontColour(withAlphaScaled(themePalette[THEME_CURVE_ISO], 0.5f));
        drawText(g.x1 + 2 * m, y + uiMediumTextSize / 2, uiMediumTextSize, "No table", 0);
        resetFontColour();
    } else {
        showTable->drawAt(g.x1 + m, y, columnWidth);
    }
    UIDialog::draw();
    bindAtlas();
}

void UITiltPerformanceDialog::addTestRects()
{
    if (!testRectsEnabled())
        return;
    addRect(frame.window, "Tilt:dialog");
    addRect(frame.titleBar, "Tilt:title");
    addRect(preview, "Tilt:preview");
    addRect(graphFrame, "Tilt:graph");
    addRect(graphArea, "Tilt:area");
    // How many slots are measured, for a scripted run to wait for a whole sweep.
    addRect(graphArea, "Tilt:points " + std::to_string(curvePointCount));
    addButtonRect(*closeButton, "Tilt:close");
    addButtonRect(*exportButton, "Tilt:export");
    addButtonRect(*saveButton, "Tilt:save");
    // A hidden box is left out: showTable is not drawn without a table, so its rectangle would be
    // out of date.
    for (const auto& [box, label] : {std::pair<const UIPropertyCheckbox*, const char*> {showIso, "Tilt:ISO Brightness"},
                                     {showCos, "Tilt:COS Brightness"},
                                     {showWindow, "Tilt:Window"},
                                     {showHeadShadow, "Tilt:Head Shadow"},
                                     {showTable, "Tilt:Table Values"}})
        if (box->visible)
            addRect(box->boxRect, label);
}

// ---- 4. The sweep ----

// 3. One finished image of the sweep into the preview and its sample; other owners' jobs stay.
void UITiltPerformanceDialog::collectImage()
{
    RenderJob* job = engine_->findFinished(RENDER_OWNER_TILT_SWEEP);
    if (!job)
        return;
    if (job->owner == RENDER_OWNER_TILT_SWEEP) {
        TiltSample sample;
        const int n = measureTiltImage(*job, previewSide, previewPixels, sample);
        // The slot comes from the angles stored in the job, not from tiltX and tiltY, which may
        // have moved on since the job was submitted.
        samples[tiltSampleIndex(job->tiltX, job->tiltY)] = sample;
        if (n > 0) {
            previewSize = n;
            bindTexture(previewTexture);
            // Only the n x n corner is overwritten. Pixels of an earlier, larger image can remain
            // outside it, which is why previewSize is updated together with the upload.
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, n, n, GL_RGBA, GL_UNSIGNED_BYTE, previewPixels.data());
            bindAtlas();
        }
        buildCurves();
        // The next image is asked for only once this one has arrived, which keeps the sweep to one
        // job at a time.
        renderNext = true;
    }
    engine_->release(job);
}

void UITiltPerformanceDialog::buildCurves()
{
    // Remembers which area the points belong to, for the comparison in draw().
    curveArea = graphArea;
    curvePointCount = buildTiltCurves(samples, rangeDeg(), graphArea, curves);
}

// 11. The next image at the sweep's angles, then one step of the sweep when 1/30 s has passed.
void UITiltPerformanceDialog::submitNextImage()
{
    // A progress of -1 means no animation is rendering. When any of these conditions stops the
    // step, renderNext keeps its value, so the sweep goes on by itself once the obstacle is gone.
    if (!renderNext || animationProgress.load() != -1.0f || !currentDesign || !currentDesign->loaded)
        return;
    renderNext = false;
    RenderJob job;
    panel.fillRenderSettings(job);
    // These fields are set after fillRenderSettings(), so that the panel's own values do not
    // replace them.
    job.bounceLimit = TILT_SWEEP_BOUNCES;
    job.owner = RENDER_OWNER_TILT_SWEEP;
    {
        DesignAndScratchGuard guard(*currentDesign);
        setJobStone(job, guard.scratch(), tiltX, tiltY);
    }
    // A refused job leaves the request standing, and the next frame tries again.
    if (!engine_->submit(job))
        renderNext = true;
    const double now = widgetTime();
    float step = 0;
    // At most one step is taken per submission, however long the last image took: after 200 ms the
    // sweep moves one step, not six. Images that finish sooner are repeated at the same angles
    // until the time has passed.
    if (now - lastStepTime >= TILT_STEP_SECONDS) {
        step = 1;
        lastStepTime = now;
    }
    advanceTiltSweep(sweepState, tiltX, tiltY, rangeDeg(), step);
}

// 12. An ended animation: its progress dialog closed, the sweep resumed, and the player shown
// unless it was cancelled or a frame could not be stored.
void UITiltPerformanceDialog::finishAnimation()
{
    // The exchange reads and clears the flag in one operation, so each ended animation is handled
    // once.
    if (!animationDone.exchange(false))
        return;
    // The thread raises animationDone before it clears animationRunning. Joining here closes that
    // gap, so exporting() no longer counts the thread when the player opens.
    joinAnimation();
    renderNext = true;
    if (progressDialog->open)
        progressDialog->close();
    if (!animationCancel.load() && !animationFailed.load() && !animationFrames.empty())
        results->show();
}

// ---- 5. "Save graph results" ----

void UITiltPerformanceDialog::beginSaveGraph()
{
    if (exporting())
        return;
    FileDialogRequest request;
    request.save = true;
    request.title = "Save graph results";
    request.folder = std::string(documentsRoot) + "Lapizor/Designs/";
    const char* name = designNameOrEmpty();
    request.defaultName = std::string(name[0] ? name : "Untitled") + "_graph.png";
    request.filters = {{"PNG files (*.png)", "*.png"}};
    request.defaultExtension = "png";
    fileDialogWindow->begin(request);
}

bool UITiltPerformanceDialog::exportGraph(const std::string& path)
{
    // The graph with its two rows of check boxes as legend.
    const float bottom = graphFrame.y2 + 2 * uiMargin + 2 * showIso->getHeight();
    // Converts the area from canvas units to window pixels. An empty result, as from a window
    // without size, ends the export before anything is read.
    const GraphCapture c = graphCaptureRect(graphFrame, bottom, clientWidth, clientHeight, virtualHeight);
    if (c.width <= 0 || c.height <= 0)
        return false;
    const size_t row = size_t(c.width) * 3;
    std::vector<uint8_t> read((size_t(c.height) + 1) * row);
    // By default GL pads each row to a multiple of 4 bytes. A width of 101 has rows of 303 bytes,
    // which would be read back as 304 and shift every following row against the size computed
    // here.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(c.x0, c.y0, c.width, c.height, GL_RGB, GL_UNSIGNED_BYTE, read.data());
    // GL's rows count from the bottom; the file's from the top.
    std::vector<uint8_t> rgb(size_t(c.height) * row);
    for (int y = 0; y < c.height; ++y)
        std::copy_n(read.begin() + std::ptrdiff_t(size_t(c.height - 1 - y) * row), row,
                    rgb.begin() + std::ptrdiff_t(size_t(y) * row));
    const bool written = writeRgbPng(path, rgb, c.width, c.height);
    if (!written)
        debugLog("Tilt graph: could not write %s", path.c_str());
    // The result speaks for the picture alone. The table is attempted even when the picture
    // failed, and its own failure does not change what is returned.
    if (!exportValues)
        return written;
    const std::string tablePath = tiltTablePath(path);
    if (!replaceFileAtomically(tablePath, tiltValuesTable(designNameOrEmpty(), samples, rangeDeg())))
        return written;
    // The clipboard gets the file's bytes as written.
    std::ifstream in(tablePath, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that could not be opened fails both tests, so the clipboard keeps its contents.
    if (in.good() || in.eof())
        copyFontTextToClipboard(bytes.data(), bytes.size());
    return written;
}

// ---- 6. "Export high resolution animation" ----

bool UITiltPerformanceDialog::exporting() const { return animationRunning.load() || results->writing(); }

bool UITiltPerformanceDialog::startAnimation()
{
    if (exporting() || !currentDesign || !currentDesign->loaded)
        return false;
    // An ended thread stays joinable until it is joined, and assigning to a joinable std::thread
    // ends the program.
    joinAnimation();
    RenderJob request;
    panel.fillRenderSettings(request);
    request.size = int32_t(panel.getHighResolution());
    request.owner = RENDER_OWNER_TILT_ANIMATION;
    const float range = rangeDeg();
    // Rounds to whole degrees, so 22.6 becomes 23; a range of zero gives n = 0.
    const int n = range > 0 ? int(range + 0.5f) : 0;
    // Set here, before the thread starts, so that the sweep submits nothing more from now on.
    animationProgress.store(0);
    animationCancel.store(false);
    animationFailed.store(false);
    animationDone.store(false);
    // Set before the thread exists, so exporting() already refuses a second start or a graph save
    // while the thread is coming up.
    animationRunning.store(true);
    progressDialog->show();
    animationThread_ = std::thread([this, request, n] { tiltAnimationThread(request, n); });
    return true;
}

// Runs on the worker thread with its own copies of the settings and of n. Renders are done
// strictly one after the other: submit, wait for the ticket, collect, store. Every exit from the
// loop, finished, cancelled or out of memory, passes through the same closing lines that tell the
// UI thread.
void UITiltPerformanceDialog::tiltAnimationThread(RenderJob request, int n)
{
    const int h = std::max(0, int(request.size));
    frameSize = h;
    freeAnimationFrames();
    const std::vector<TiltAnimationRender> renders = tiltAnimationRenders(n);
    // All slots exist before the first render, since one render fills two frames whose indices
    // need not follow the order of rendering.
    animationFrames.resize(size_t(tiltAnimationFrameCount(n)));
    std::vector<uint8_t> scratch;
    engine_->cancelAll();
    // With n = 0 the divisor would be zero, so it is at least 1.
    const float progressSteps = float(std::max(2 * n, 1));
    for (size_t j = 0; j < renders.size() && !animationCancel.load(); ++j) {
        const TiltAnimationRender& r = renders[j];
        RenderJob job = request;
        if (currentDesign) {
            DesignAndScratchGuard guard(*currentDesign);
            setJobStone(job, guard.scratch(), r.tiltXDeg, r.tiltYDeg);
        }
        // Until this render is collected: a job another client's take-over or smaller request
        // replaced is submitted again; the cancel flag abandons the wait.
        bool collected = false;
        while (!collected && !animationCancel.load()) {
            RenderTicket ticket = 0;
            if (!engine_->submit(job, &ticket)) {
                // A short pause keeps a refusing engine from being asked in a tight loop.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            if (engine_->wait(ticket, &animationCancel) != RENDER_STATUS_DONE)
                continue;
            RenderJob* done = engine_->findFinished(RENDER_OWNER_TILT_ANIMATION);
            if (!done)
                continue;
            // Only the image of this very submission at the full size counts. Anything else is
            // released and the angle is rendered again.
            if (done->ticket == ticket && done->size == h) {
                TiltSample unused;
                measureTiltImage(*done, h, scratch, unused);
                collected = true;
            }
            engine_->release(done);
        }
        if (!collected)
            break;
        std::shared_ptr<std::vector<uint8_t>> image;
        try {
            // The pixels are copied because scratch is reused by the next render. Both frames then
            // share that one copy through the pointer, which stores each image once instead of
            // twice.
            image = std::make_shared<std::vector<uint8_t>>(scratch);
        } catch (const std::bad_alloc&) {
            debugLog("Tilt animation: no memory for frame %d of %zu", int(j), renders.size());
            animationFailed.store(true);
            break;
        }
        for (int f : {r.frameA, r.frameB})
            animationFrames[size_t(f)] = {image, r.tiltXDeg, r.tiltYDeg};
        // With n = 30 there are 60 steps, so the render with j = 15 reports 0.25.
        animationProgress.store(float(j) / progressSteps);
    }
    animationProgress.store(-1.0f);
    animationDone.store(true);
    animationRunning.store(false);
    wakeFrameLoop(); // the next pass closes the progress and shows the player
}

void UITiltPerformanceDialog::freeAnimationFrames()
{
    animationFrames.clear();
    // clear() alone may keep the vector's storage; this asks for it to be given back too. An image
    // is freed when its last shared pointer goes.
    animationFrames.shrink_to_fit();
}

void UITiltPerformanceDialog::joinAnimation()
{
    if (animationThread_.joinable())
        animationThread_.join();
}

void UITiltPerformanceDialog::stopThreads()
{
    // The flag goes up before the join. The render loop and the engine's wait both look at it, so
    // the join need not last for the rest of the animation.
    animationCancel.store(true);
    joinAnimation();
    if (results)
        results->stopWriting();
}
