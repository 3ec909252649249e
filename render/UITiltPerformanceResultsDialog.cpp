/*
 * Plays a list of rendered frames in a loop inside a window and writes the same frames as a GIF on
 * a second thread. Drawing drives the player: a draw uploads the current frame, then moves the
 * slider when a step is due, and the slider's change event picks the frame that the next draw
 * uploads. The writer thread reports back through atomics, and the draw that sees its progress at
 * -1 closes the progress dialog and joins it. The frame list is read by both threads without a
 * lock, so it must stay unchanged while a GIF is being written.
 */
#include "render/UITiltPerformanceResultsDialog.h"
#include "platform/FrameWake.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/draw/Draw2D.h"
#include "core/model/Design.h"
#include "platform/DocumentsRoot.h"
#include "render/GifEncoder.h"
#include "render/RenderImage.h"
#include "render/TiltGraph.h"
#include "ui/BitmapFont.h"
#include "ui/FileDialogWindow.h"
#include "ui/FrameRequests.h"
#include "ui/TestRects.h"
#include "ui/Texture.h"
#include "ui/ThemePalette.h"
#include "ui/UIImageSelector.h"
#include "ui/UIMetrics.h"
#include "ui/UINumericEdit.h"
#include "ui/UIProgressDialog.h"
#include "ui/UIPropertySlider.h"
#include "ui/UISkin.h"
#include "ui/WidgetClock.h"
#include "ui/WidgetDrawing.h"

namespace {

constexpr int GIF_DELAY = 3; // hundredths of a second: 30 frames a second, as played

// Buttons keep a centre and half sizes, while test rectangles take edges: a centre of 50 with a
// half width of 10 becomes 40 to 60.
void addButtonRect(const UIImageSelector& b, const char* label)
{
    addTestRect(b.cx - b.halfWidth, b.cy - b.halfHeight, b.cx + b.halfWidth, b.cy + b.halfHeight, label);
}

} // namespace

UITiltPerformanceResultsDialog::UITiltPerformanceResultsDialog(UIControl* listener,
                                                               const std::vector<TiltAnimationFrame>& frames,
                                                               const int& frameSize, int textureSide)
    : UIWindowedDialog(listener), frames(frames), frameSize(frameSize), textureSide(textureSide)
{
    playButton = new UIImageSelector(this, 0, 0, 0, 0);
    playButton->setImage(ATLAS_PAUSE);
    frameSlider = new UIPropertySlider(this, nullptr);
    frameSlider->integerMode = 1;
    std::snprintf(frameSlider->field->format, sizeof frameSlider->field->format, "%s", "%.00f");
    saveButton = new UIImageSelector(this, 0, 0, 0, 0);
    saveButton->setImage(ATLAS_BUTTON_FRAME);
    saveButton->cornerW = saveButton->cornerH = ATLAS_FRAME_CORNER;
    saveButton->setCaption("Save animation", uiSmallTextSize, themePalette[THEME_BUTTON_CAPTION]);
    for (UIControl* child : {static_cast<UIControl*>(playButton), static_cast<UIControl*>(frameSlider),
                             static_cast<UIControl*>(saveButton)})
        addChild(child);
    progressDialog = std::make_unique<UIProgressDialog>(this, this);
    progressDialog->title = "Creating GIF animation...";
    fileDialogWindow = std::make_unique<FileDialogWindow>(this, fileDialog);
    // The listener only raises a flag; the texture itself is rebuilt in the next draw. It captures
    // this object, so the destructor has to remove it.
    if (uiSkin)
        skinListener_ = uiSkin->addReloadListener([this] { recreateTexture = true; });
}

UITiltPerformanceResultsDialog::~UITiltPerformanceResultsDialog()
{
    // Comes first because the writer thread reads the frames and members of this object, which
    // must outlive it.
    stopWriting();
    if (uiSkin && skinListener_)
        uiSkin->removeReloadListener(skinListener_);
    if (frameTexture)
        deleteTexture(frameTexture);
    fileDialogWindow.reset();
    progressDialog.reset();
    delete saveButton;
    delete frameSlider;
    delete playButton;
}

void UITiltPerformanceResultsDialog::show()
{
    frame.centreOnce();
    // Forces an upload even though the index may again be 0, since the texture still holds the
    // picture of the last showing.
    lastUploadedFrame = -1;
    currentFrame = 0;
    frameSlider->minimum = 0;
    // Taking the maximum with 1 before subtracting keeps the unsigned size from wrapping on an
    // empty list: 120 frames give 0 to 119, none gives 0 to 0.
    frameSlider->maximum = float(std::max<size_t>(frames.size(), 1) - 1);
    // Reporting is off for this one reset, as the current frame is already 0, and must come back
    // on: playback changes frames through the slider's reports.
    frameSlider->reportOnSet = 0;
    frameSlider->setValue(0);
    frameSlider->reportOnSet = 1;
    setPlaying(true);
    lastPlaybackStep = widgetTime();
    layout();
    UIDialog::show();
}

void UITiltPerformanceResultsDialog::setPlaying(bool on)
{
    playing = on;
    // The icon shows what a press will do, not the present state.
    playButton->setImage(on ? ATLAS_PAUSE : ATLAS_PLAY);
}

bool UITiltPerformanceResultsDialog::onEvent(UIControl* sender, UIEventCode code, int64_t value)
{
    if (sender == closeButton) {
        close();
        return true;
    }
    if (sender == playButton && code == EVENT_CHANGED) {
        setPlaying(!playing);
        // Restarts the step clock, so that resuming after a long pause holds the shown frame for a
        // full step.
        lastPlaybackStep = widgetTime();
        return true;
    }
    if (sender == frameSlider && code == EVENT_CHANGED) {
        // Playback moves this slider too, so only a drag by the user pauses it.
        if (frameSlider->dragging)
            setPlaying(false);
        // Rounds to the nearest frame: 6.7 becomes 7, where a plain cast would give 6.
        currentFrame = int(frameSlider->getValue() + 0.5f);
        return true;
    }
    if (sender == saveButton && code == EVENT_CHANGED) {
        beginSave();
        return true;
    }
    if (sender == fileDialogWindow.get() && code == EVENT_CLOSED) {
        if (fileDialogWindow->answered && !fileDialogWindow->answer.empty())
            startGif(fileDialogWindow->answer);
        return true;
    }
    // Nothing to do here: the end of a write is noticed in draw() from the progress value.
    if (sender == progressDialog.get())
        return true;
    return UIWindowedDialog::onEvent(sender, code, value);
}

void UITiltPerformanceResultsDialog::layout()
{
    const float m = uiMargin;
    const float h = std::min(virtualHeight, 24 * uiRowUnit);
    layoutWindow(std::min(CANVAS_WIDTH, 0.7f * h), h);
    const UIRect& d = frame.window;
    const UIRect& t = frame.titleBar;
    // The image is a square limited by the window's width or by the height below the title bar,
    // whichever is less. With a window 700 by 1000, a margin of 10 and a title bar ending 50 below
    // the top, that is min(680, 930) = 680.
    const float s = std::min(d.width() - 2 * m, (d.y2 - m - t.y2) - m);
    image.set(d.x1 + m, t.y2 + uiMediumTextSize, d.x1 + m + s, t.y2 + uiMediumTextSize + s);
    const float side = uiPanelHeaderHeight;
    const float rowTop = image.y2 + 4 * m;
    playButton->setGeometry(image.x1 + side / 2, rowTop + side / 2, side, side);
    saveButton->setGeometry(d.cx, d.y2 - uiButtonHeight / 2 - m, d.width() - 2 * m, uiButtonHeight);
}

void UITiltPerformanceResultsDialog::draw()
{
    layout();
    frame.drawFrame(coveredRoot);
    uploadFrame();
    bindTexture(frameTexture);
    // The texture may be larger than a frame, so the quad samples just the part that the frame
    // fills.
    const float e = imageTextureExtent(frameSize, textureSide);
    drawTexturedQuad(image.x1, image.y1, image.x2, image.y2, 0.001f, 0.001f, e, e, 1, 1, 1, 1);
    bindAtlas();
    playButton->tint = themePalette[THEME_BUTTON_CAPTION];
    saveButton->tint = themePalette[THEME_BUTTON_FACE];
    saveButton->setCaption(saveButton->caption.c_str(), uiSmallTextSize, themePalette[THEME_BUTTON_CAPTION]);
    // The slider row beside the button from the image's bottom edge (its track then lies level
    // with the button), as wide as the rest of the image.
    const float sliderX = frame.window.x1 + uiMargin + uiPanelHeaderHeight + uiMargin;
    frameSlider->drawAt(sliderX, image.y2, image.x2 - sliderX);
    // The button's face behind its icon.
    fillRect(playButton->cx - playButton->halfWidth, playButton->cy - playButton->halfHeight,
             playButton->cx + playButton->halfWidth, playButton->cy + playButton->halfHeight,
             themePalette[THEME_BUTTON_FACE]);
    UIDialog::draw();
    bindAtlas();
    setFontColour(themePalette[THEME_DIALOG_TITLE_TEXT]);
    drawText(frame.window.x1 + 2 * uiMargin, frame.window.y1 + uiTextSize / 2 - uiMargin, uiTextSize, "Result", 0);
    resetFontColour();
    stepPlayback();
    // The thread stores -1 after closing the file, so the join waits only for its last few steps.
    if (progressDialog->open && gifProgress.load() == -1.0f) {
        progressDialog->close();
        if (gifThread_.joinable())
            gifThread_.join();
    }
    addTestRects();
}

// The texture at the panel's side (every frame fits), then the current frame when it changed.
void UITiltPerformanceResultsDialog::uploadFrame()
{
    const int side = textureSide;
    if (recreateTexture) {
        recreateTexture = false;
        // A new texture holds no frame yet, so the current one must be uploaded again.
        lastUploadedFrame = -1;
        if (frameTexture)
            deleteTexture(frameTexture);
        frameTexture = createImageTexture(side);
    }
    const int count = int(frames.size());
    if (currentFrame == lastUploadedFrame || currentFrame < 0 || currentFrame >= count)
        return;
    const TiltAnimationFrame& f = frames[size_t(currentFrame)];
    const int h = std::min(frameSize, side);
    // Four bytes a pixel: a side of 128 needs 65536 bytes. A frame with fewer, or with none, is
    // passed over and the texture keeps the previous picture.
    if (f.pixels && h > 0 && f.pixels->size() >= size_t(h) * size_t(h) * 4) {
        bindTexture(frameTexture);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, h, h, GL_RGBA, GL_UNSIGNED_BYTE, f.pixels->data());
    }
    // Set for a skipped frame too, because playback counts on from this index and would otherwise
    // stick there.
    lastUploadedFrame = currentFrame;
    bindAtlas();
}

// 6. One frame on every 1/30 s while playing, wrapping to frame 0; the slider reports it.
void UITiltPerformanceResultsDialog::stepPlayback()
{
    if (!playing)
        return;
    requestNextFrame(); // the player steps on by the clock while it plays
    const double now = widgetTime();
    if (now - lastPlaybackStep < TILT_STEP_SECONDS)
        return;
    // Takes the present time instead of adding one step, so a stall of half a second advances one
    // frame and is not caught up.
    lastPlaybackStep = now;
    // Counts from the frame last uploaded; the new value reaches currentFrame through the slider's
    // event and is shown by the next draw.
    int next = lastUploadedFrame + 1;
    if (next >= int(frames.size()))
        next = 0;
    frameSlider->setValue(float(next));
}

void UITiltPerformanceResultsDialog::beginSave()
{
    if (writing() || frames.empty())
        return;
    FileDialogRequest request;
    request.save = true;
    request.title = "Save animation";
    request.folder = std::string(documentsRoot) + "Lapizor/Animations/";
    // A design named Box suggests Box.gif; an empty name or no design suggests Untitled.gif.
    const char* name = currentDesign ? currentDesign->name : "";
    request.defaultName = std::string(name[0] ? name : "Untitled") + ".gif";
    request.filters = {{"GIF files (*.gif)", "*.gif"}};
    request.defaultExtension = "gif";
    fileDialogWindow->begin(request);
}

bool UITiltPerformanceResultsDialog::startGif(const std::string& path)
{
    if (writing() || frames.empty())
        return false;
    // A finished thread stays joinable until joined, and assigning over a joinable std::thread
    // ends the program.
    if (gifThread_.joinable())
        gifThread_.join();
    gifPath = path;
    // Must be set before the progress dialog shows: a -1 left by the previous run would make the
    // next draw close it at once.
    gifProgress.store(0);
    gifCancel.store(false);
    gifRunning.store(true);
    progressDialog->show();
    gifThread_ = std::thread([this, path] { gifExportThread(path); });
    return true;
}

void UITiltPerformanceResultsDialog::gifExportThread(std::string path)
{
    gifProgress.store(0);
    const int h = frameSize;
    const size_t count = frames.size();
    GifEncoder encoder;
    const bool open = gifOpen(encoder, path.c_str(), h, h, GIF_DELAY);
    // Cancelling is checked between frames, so the frame in hand is still finished.
    for (size_t i = 0; i < count && !gifCancel.load(); ++i) {
        const TiltAnimationFrame& f = frames[i];
        if (open && f.pixels && f.pixels->size() >= size_t(h) * size_t(h) * 4)
            gifAddFrame(encoder, f.pixels->data(), h, h, GIF_DELAY);
        // Stays below 1: with four frames it runs 0, 0.25, 0.5, 0.75, and then -1 marks the end.
        gifProgress.store(float(i) / float(count));
        if (gifFrameDone)
            gifFrameDone(i + 1);
    }
    // A cancelled file keeps the frames written, with its trailer.
    if (open)
        gifClose(encoder);
    gifProgress.store(-1.0f);
    gifRunning.store(false);
    wakeFrameLoop(); // the next pass closes the progress
}

void UITiltPerformanceResultsDialog::stopWriting()
{
    // The flag may stay set when no thread runs; startGif() clears it before the next write.
    gifCancel.store(true);
    if (gifThread_.joinable())
        gifThread_.join();
}

void UITiltPerformanceResultsDialog::addTestRects()
{
    if (!testRectsEnabled())
        return;
    addTestRect(frame.window.x1, frame.window.y1, frame.window.x2, frame.window.y2, "Result:dialog");
    addTestRect(image.x1, image.y1, image.x2, image.y2, "Result:image");
    addButtonRect(*closeButton, "Result:close");
    addButtonRect(*playButton, "Result:play");
    addButtonRect(*saveButton, "Result:save");
    const UIRect& track = frameSlider->trackRect;
    addTestRect(track.x1, track.y1, track.x2, track.y2, "Result:slider");
}
