#pragma once
// The "Result" player of the tilt animation: the frames of the tilt dialog played at 30 frames a
// second, a play/pause button, a frame slider and "Save animation", which writes them as an
// animated GIF (delay 3) on a thread of its own while "Creating GIF animation..." watches it.
//
//   play/pause      toggles playback
//   frame slider    held by the user: playback stops; the shown frame follows the slider
//   Save animation  the save dialog, then the GIF thread (nothing while one runs)
//   close button    closes; the tilt dialog is the input root again
//   title bar       drags the window (see UIWindowedDialog)
//
// Threads: gifExportThread reads the frames, which the tilt dialog leaves alone while writing()
// (it starts no new animation meanwhile); it reports through the atomics below. Made and owned
// by the tilt dialog, which is also its listener; stopWriting() before the frames go.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/FileDialog.h"
#include "ui/ProgressMonitorable.h"
#include "ui/UIWindowedDialog.h"

class FileDialogWindow;
class UIImageSelector;
class UIProgressDialog;
class UIPropertySlider;

// One frame of the tilt animation: H x H RGBA bytes (shared by the frames of the way out and the
// way back of one render) and its tilt in degrees.
struct TiltAnimationFrame {
    std::shared_ptr<const std::vector<uint8_t>> pixels;
    float tiltX = 0, tiltY = 0;
};

class UITiltPerformanceResultsDialog : public UIWindowedDialog, public ProgressMonitorable {
public:
    // The tilt dialog's frames, each frameSize x frameSize, shown in a texture of textureSide.
    UITiltPerformanceResultsDialog(UIControl* listener, const std::vector<TiltAnimationFrame>& frames,
                                   const int& frameSize, int textureSide);
    ~UITiltPerformanceResultsDialog() override;

    bool onEvent(UIControl* sender, UIEventCode code, int64_t value = 0) override;
    void draw() override;
    // Frame 0 of the tilt dialog's frames, the slider over them, playing; then open.
    void show() override;

    float getProgress() override { return gifProgress.load(); }
    void cancel() override { gifCancel.store(true); }

    void layout();
    // The GIF of every frame to `path` (the thread body; public for the tests).
    void gifExportThread(std::string path);
    // Starts the GIF thread; refused while one runs or there is nothing to write.
    bool startGif(const std::string& path);
    bool writing() const { return gifRunning.load(); }
    // Cancels a running GIF thread and waits for it.
    void stopWriting();

    UIImageSelector* playButton = nullptr;
    UIPropertySlider* frameSlider = nullptr;
    UIImageSelector* saveButton = nullptr;
    UIRect image;
    unsigned frameTexture = 0;
    bool recreateTexture = true;
    bool playing = false;
    double lastPlaybackStep = 0; // widgetTime
    int lastUploadedFrame = -1;
    int currentFrame = 0;
    std::atomic<float> gifProgress {-1.0f};
    std::atomic<bool> gifCancel {false};
    std::atomic<bool> gifRunning {false}; // cleared as the thread's last step
    // Called on the GIF thread after each frame, with the number of frames handled so far; set
    // before startGif. Tests hold the writer here to press "Cancel" between two frames.
    std::function<void(size_t framesDone)> gifFrameDone;
    const std::vector<TiltAnimationFrame>& frames;
    const int& frameSize;
    const int textureSide;
    std::unique_ptr<UIProgressDialog> progressDialog; // "Creating GIF animation..."
    FileDialog fileDialog;
    std::unique_ptr<FileDialogWindow> fileDialogWindow;
    std::string gifPath;

private:
    void setPlaying(bool on);
    void uploadFrame();
    void stepPlayback();
    void beginSave();
    void addTestRects();

    std::thread gifThread_;
    int skinListener_ = 0;
};
