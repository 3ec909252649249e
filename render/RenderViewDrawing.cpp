// The render panel's frame: the texture, the layout change, the inset, the background and the
// recording marks, the option rows, collecting and refining images, the image, the texts and
// the new render. UI thread only, GL context current.
//
// A frame, in order:
//   0 an ended export's dialog closed
//   1 texture made when flagged        8 no loaded design: the frame ends
//   2 hidden: nothing more             9 one finished job collected, a low image refined
//   3 the layout change advanced      10 the image over its square
//   4 the inset while the design view 11 the rotation panel placed
//     is expanded                     12 children, title, overlays (or the inset's frame)
//   5 background, recording marks     13 a requested render submitted (retried when refused)
//   6 the text colour                14 a look asked for while work is out
//   7 option rows (full layout)
// Scripted runs get the labelled rectangles after 7, and after 10 whether the image is final.
#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "core/draw/Draw2D.h"
#include "core/model/Design.h"
#include "core/raytrace/RenderJob.h"
#include "render/PanelRows.h"
#include "render/RenderImage.h"
#include "render/RenderPanelEngine.h"
#include "render/RenderView.h"
#include "render/RenderViewSeams.h"
#include "ui/BitmapFont.h"
#include "ui/ClipStack.h"
#include "ui/FrameRequests.h"
#include "ui/TestRects.h"
#include "ui/Texture.h"
#include "ui/ThemePalette.h"
#include "ui/UIImageSelector.h"
#include "ui/UIMetrics.h"
#include "ui/UIProgressDialog.h"
#include "ui/UIPropertyCheckbox.h"
#include "ui/UIPropertyList.h"
#include "ui/UIPropertyListHeader.h"
#include "ui/UIPropertySlider.h"
#include "ui/UIStackableControl.h"
#include "ui/UIVerticalScrollbar.h"
#include "ui/WidgetClock.h"
#include "ui/WidgetDrawing.h"

namespace {

constexpr float INSET_SHARE = 0.3f; // of the design view's height
constexpr RgbaColor RECORDING_RED = {1, 0, 0, 1};
constexpr RgbaColor ARMED_RED = {1, 0, 0, 0.75f};

const char* rowLabel(UIStackableControl* row)
{
    if (auto* header = dynamic_cast<UIPropertyListHeader*>(row))
        return header->text.c_str();
    if (auto* list = dynamic_cast<UIPropertyList*>(row))
        return list->labelText;
    if (auto* checkbox = dynamic_cast<UIPropertyCheckbox*>(row))
        return checkbox->labelText;
    return row->label;
}

} // namespace

void RenderView::draw()
{
    finishAnimationExport();
    makeTexture();
    if (exportWatched)
        requestNextFrame(); // the export's progress
    if (!visible)
        return;
    advanceTransition();
    placeInset();
    bindAtlas();
    drawBackgroundAndRecording();
    const RgbaColor textColour = themePalette[renderTextEntry(imageBackground)];
    expandButton->tint = withAlphaScaled(textColour, 0.5f);
    if (fullLayout && !inset)
        drawOptionRows();
    addTestRects();
    if (!currentDesign || !currentDesign->loaded)
        return;
    bindTexture(texture);
    collectFinishedImage();
    drawImage();
    addImageStateTestRect();
    placeFullLayoutParts();
    bindAtlas();
    drawOverlays(textColour);
    submitNewRender();
    lookAtWorkOut();
}

void RenderView::requestRender()
{
    renderRequested = true;
    requestFrameAfter(0);
}

// 0. An export that has ended: its progress dialog closed here, on the UI thread (also after an
// export with nothing to write), a file it could not save told, and the panel's own image
// rendered again (the export took the engine over and cancelled the panel's jobs).
void RenderView::finishAnimationExport()
{
    if (!exportWatched || animationExport.getProgress() != -1.0f)
        return;
    exportWatched = false;
    progressDialog->close();
    if (animationExport.result() == AnimationExport::RESULT_COULD_NOT_SAVE)
        seam<RenderPanelErrorSeam>().showError("Error", "Could not save file");
    requestRender();
}

// 1. One texture of side x side, made once (and again after a skin reload); images go to its
// top-left corner. A side beyond what GL holds is brought down to GL's largest.
void RenderView::makeTexture()
{
    if (!recreateTexture)
        return;
    recreateTexture = false;
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    if (largest > 0 && textureSide > largest) {
        textureSide = largest;
        highResolutionSlider->maximum = std::min(highResolutionSlider->maximum, float(largest));
    }
    if (texture)
        deleteTexture(texture);
    texture = createImageTexture(textureSide);
}

// 3. The view rectangle moves corner by corner from the start to the target.
void RenderView::advanceTransition()
{
    if (!layoutChange.moving())
        return;
    layoutChange.advance(frameDelta);
    requestNextFrame(); // the panel moves to its new rectangle frame by frame
    rect = layoutChange.current();
    layoutButtons();
}

// 4. While the design view is expanded the panel is a square in its bottom-left corner.
void RenderView::placeInset()
{
    const std::optional<UIRect> expanded = expandedDesignViewRect ? expandedDesignViewRect() : std::nullopt;
    if (!expanded) {
        if (inset) {
            inset = false;
            rect = layoutChange.moving() ? rect : layoutRect(fullLayout);
            layoutButtons();
        }
        return;
    }
    inset = true;
    const UIRect& view = *expanded;
    const float side = INSET_SHARE * view.height();
    rect.set(view.x1, view.y2 - side, view.x1 + side, view.y2);
    imageSquare = rect;
}

// 5. The last image's background under the image, and the recording frame.
void RenderView::drawBackgroundAndRecording()
{
    if (inset)
        return;
    fillRect(rect, {imageBackground[0], imageBackground[1], imageBackground[2], 1});
    const float x1 = rect.x1 + 2, y1 = rect.y1 + 2, x2 = rotationPanel.x2, y2 = imageSquare.y2;
    if (dragRecording->recording()) {
        if (recordingBlink < 0.5f)
            drawRectFrame2D(x1, y1, x2, y2, RECORDING_RED.r, RECORDING_RED.g, RECORDING_RED.b, RECORDING_RED.a);
        recordingBlink += frameDelta;
        requestNextFrame(); // the frame blinks while a drag is recorded
        if (recordingBlink >= 1)
            recordingBlink = 0;
    } else if (dragRecording->armed()) {
        drawRectFrame2D(x1, y1, x2, y2, ARMED_RED.r, ARMED_RED.g, ARMED_RED.b, ARMED_RED.a);
        bindAtlas();
        setFontColour(ARMED_RED);
        // Under the frame's bottom edge, clear of the image (drawn later over its square, where the
        // stone would hide the words).
        drawText(rect.x1 + 2 * uiMargin, imageSquare.y2 + uiMargin, uiSmallTextSize, "Drag image to begin recording",
                 0);
        resetFontColour();
    }
}

// 7. The option rows stacked in the scrolled, clipped option panel, then the rotation rows.
void RenderView::drawOptionRows()
{
    MutexGuard guard(lock);
    const float m = uiMargin, h = uiPanelHeaderHeight;
    const bool withIcon = controlKeyHeld();
    float total = 0;
    {
        ClipScope clip(optionPanel);
        fillRect(optionPanel, themePalette[THEME_OPTION_PANEL]);
        float y = optionPanel.y1 - scrollbar->value * scrollRange;
        for (UIStackableControl* row : optionRows) {
            if (!row->visible)
                continue;
            const float height = row->getHeight();
            const bool iconRow = withIcon && row == materialList;
            row->drawAt(optionPanel.x1, y, optionPanel.width() - (iconRow ? h + m : 0));
            if (iconRow) {
                saveMaterialButton->setGeometry(optionPanel.x2 - h / 2 - m, y + height - h / 2, h, h);
                saveMaterialButton->draw();
            }
            y += height;
            total += height;
        }
    }
    setScrollRange(total);
    ClipScope clip(rotationPanel);
    fillRect(rotationPanel, themePalette[THEME_OPTION_PANEL]);
    float y = rotationPanel.y1;
    for (UIStackableControl* row : rotationRows) {
        row->drawAt(rotationPanel.x1, y, rotationPanel.width());
        y += row->getHeight();
    }
}

// 9. One finished job of the panel into the texture; a low image is rendered again at the high
// resolution from a copy of its request, taken before the slot is freed (another client may
// fill the slot the moment it is free).
void RenderView::collectFinishedImage()
{
    RenderJob* job = engine->findFinished();
    if (!job || job->owner != RENDER_OWNER_RENDER_PANEL)
        return;
    const int n = renderPixelBytes(*job, textureSide, imageBytes);
    if (n > 0)
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, n, n, GL_RGBA, GL_UNSIGNED_BYTE, imageBytes.data());
    imageSize = n;
    shownAngleXDeg = submittedAngleXDeg;
    shownAngleYDeg = submittedAngleYDeg;
    std::copy(job->backgroundColor, job->backgroundColor + 3, imageBackground);
    imageBackground[3] = 1;
    int low, high;
    {
        MutexGuard guard(lock);
        low = int(values.lowResolution);
        high = int(values.highResolution);
    }
    const bool refine = job->size == low && high != low;
    RenderJob refined;
    if (refine) {
        refined.copyRequestFrom(*job);
        refined.size = high;
    }
    engine->release(job);
    shownFinal = n > 0 && !refine;
    if (shownFinal)
        ++finalImagesShown;
    if (refine)
        engine->submit(refined);
}

// 10. The image over its square; pixels the camera ray missed let the background show.
void RenderView::drawImage()
{
    computeImageSquare();
    if (imageSize <= 0)
        return;
    const float e = imageTextureExtent(imageSize, textureSide);
    drawTexturedQuad(imageSquare.x1, imageSquare.y1, imageSquare.x2, imageSquare.y2, 0.001f, 0.001f, e, e, 1, 1, 1, 1);
}

// 12. Children, title and the texts over the image; the inset gets a frame instead.
void RenderView::drawOverlays(const RgbaColor& textColour)
{
    if (inset) {
        const RgbaColor& frame = themePalette[THEME_CLOSE_TINT_DARK_PANEL];
        drawRectFrame2D(rect.x1, rect.y1, rect.x2, rect.y2, frame.r, frame.g, frame.b, frame.a);
        return;
    }
    if (fullLayout) {
        int high;
        {
            MutexGuard guard(lock);
            high = int(values.highResolution);
        }
        for (UIImageSelector* button : {saveImageButton, recordButton}) {
            button->setCaption(button->caption.c_str(), uiSmallTextSize, themePalette[THEME_BUTTON_CAPTION]);
            button->tint = themePalette[THEME_BUTTON_FACE];
        }
        saveImageButton->setEnabled(imageSize > 0 && imageSize == high);
    }
    UIControlCollection::draw();
    bindAtlas();
    setFontColour(textColour);
    drawText(rect.x1 + 8, rect.y1 + 5, uiTextSize, "Render", 0);
    if (!fullLayout) {
        float refractiveIndex, dispersion;
        {
            MutexGuard guard(lock);
            refractiveIndex = values.refractiveIndex;
            dispersion = values.dispersion;
        }
        const std::vector<std::string> lines = renderOverlayLines(angleXDeg, angleYDeg, refractiveIndex, dispersion);
        const float s = uiTinyTextSize;
        for (size_t i = 0; i < lines.size(); ++i) {
            const float k = float(lines.size() - i);
            drawText(rect.x2 - uiMargin, rect.y2 - k * s - uiMargin / 2, s, lines[i].c_str(), 2);
        }
    }
    resetFontColour();
}

// 13. A requested render: the scratch's triangles (any previewed tier included) turned by the
// panel's angles, under the design's locks; the flag stays up while the engine refuses.
void RenderView::submitNewRender()
{
    if (!renderRequested)
        return;
    RenderJob job;
    fillRenderSettings(job);
    const float x = angleXDeg, y = angleYDeg;
    takeTurnedTriangles(x, y, job);
    if (engine->submit(job)) {
        renderRequested = false;
        submittedAngleXDeg = x;
        submittedAngleYDeg = y;
        shownFinal = false;
    }
}

// 14. Work out shows when it is done, without frames meanwhile: the engine wakes the loop as it
// ends a job (the panel's, whose next frame collects it, or a tool's). A render the engine
// refused (its job renders at the same size) goes out on the frame that job's end wakes. While
// anything is out, one look now and then bounds what a wake that never comes would cost.
void RenderView::lookAtWorkOut()
{
    if (renderRequested || engine->busy())
        requestFrameAfter(WORK_OUT_LOOK_SECONDS);
}

// Also on the export's thread: the design is never replaced, only refilled under its lock.
void RenderView::takeTurnedTriangles(float angleXDegrees, float angleYDegrees, RenderJob& job)
{
    Design* design = currentDesign;
    if (!design)
        return;
    DesignAndScratchGuard guard(*design);
    setJobStone(job, guard.scratch(), angleXDegrees, angleYDegrees);
}

void RenderView::addTestRects()
{
    if (!testRectsEnabled())
        return;
    if (progressDialog->open) {
        const UIImageSelector& c = *progressDialog->cancelButton;
        addTestRect(c.cx - c.halfWidth, c.cy - c.halfHeight, c.cx + c.halfWidth, c.cy + c.halfHeight,
                    "Render:Saving animation... Cancel");
        // How many frames the recorded drag gave, for a script's check of what a cancel leaves.
        addTestRect(c.cx - c.halfWidth, c.cy - c.halfHeight, c.cx + c.halfWidth, c.cy + c.halfHeight,
                    "Render:export of " + std::to_string(animationExport.framesToWrite()) + " frames");
    }
    addTestRect(rect.x1, rect.y1, rect.x2, rect.y2, "Render:view");
    // The panel has arrived at its rectangle (the image inside it is told by "Render:refined").
    if (!layoutChange.moving())
        addTestRect(rect.x1, rect.y1, rect.x2, rect.y2, "Render:still");
    addTestRect(imageSquare.x1, imageSquare.y1, imageSquare.x2, imageSquare.y2, "Render:image");
    if (dragRecording->recording())
        addTestRect(imageSquare.x1, imageSquare.y1, imageSquare.x2, imageSquare.y2, "Render:recording");
    if (inset)
        return;
    const UIImageSelector& e = *expandButton;
    addTestRect(e.cx - e.halfWidth, e.cy - e.halfHeight, e.cx + e.halfWidth, e.cy + e.halfHeight, "Render:expand");
    if (!fullLayout)
        return;
    for (const auto& [button, label] :
         {std::pair<const UIImageSelector*, const char*> {saveImageButton, "Render:Save Image"},
          {recordButton, "Render:Record Animation"}})
        addTestRect(button->cx - button->halfWidth, button->cy - button->halfHeight, button->cx + button->halfWidth,
                    button->cy + button->halfHeight, label);
    for (const std::vector<UIStackableControl*>* rows : {&optionRows, &rotationRows})
        for (UIStackableControl* row : *rows) {
            const char* label = rowLabel(row);
            if (row->visible && label && *label)
                addTestRect(row->rowRect.x1, row->rowRect.y1, row->rowRect.x2, row->rowRect.y2,
                            std::string("Render:") + label);
        }
}

// The image shown is the last one of the last request, and no press holds the panel: the count of
// such images and the angles it was rendered at, "Render:refined 3 0.0 -20.0".
void RenderView::addImageStateTestRect()
{
    if (!testRectsEnabled() || inset || !shownFinal || renderRequested || dragging)
        return;
    char label[64];
    std::snprintf(label, sizeof label, "Render:refined %d %.1f %.1f", finalImagesShown, double(shownAngleXDeg),
                  double(shownAngleYDeg));
    addTestRect(imageSquare.x1, imageSquare.y1, imageSquare.x2, imageSquare.y2, label);
}
