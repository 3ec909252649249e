#pragma once
// The export of a recorded drag as an animated GIF, on a thread of its own, without the panel:
// each sample rendered at the "High Resolution" size by a function the panel gives, written
// with the GIF writer, each frame shown for as long as the drag took between its samples.
//
// How the panel uses it: on an accepted file name, start() with the recording's samples and
// shows its UIProgressDialog "Saving animation..." over this object (ProgressMonitorable;
// "Cancel" calls cancel()). The panel's draw closes the dialog once getProgress() is -1, shows
// "Error" / "Could not save file" when result() is COULD_NOT_SAVE, and requests a render (the
// export took the engine over). No recording is armed while running(). The panel's destructor
// calls stopAndWait(2000) before stopRayTraceEngine.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/raytrace/RenderJob.h"
#include "render/DragRecording.h"
#include "ui/ProgressMonitorable.h"

// Renders one sample as size x size RGBA bytes (alpha 255). False when it did not finish:
// `stop` was set while it waited, or the engine is gone.
using RenderSampleFunction = std::function<bool(const RecordingSample& sample, int size, std::vector<uint8_t>& rgba,
                                                const std::atomic<bool>& stop)>;

// The engine part of a sample's frame: takes the engine over (cancelAllRenderJobs), queues the
// job as owner RENDER_OWNER_RECORDED_ANIMATION and waits for it with `stop` as the abandon
// flag; a job that is gone (replaced by another client's take-over) is queued again. The
// pixels become bytes as every tool makes them (x 255, clamped, truncated, alpha 255).
bool renderRecordedFrame(RenderJob job, const std::atomic<bool>& stop, std::vector<uint8_t>& rgba);

class AnimationExport : public ProgressMonitorable {
public:
    enum Result { RESULT_NONE, RESULT_WRITTEN, RESULT_NOTHING_TO_WRITE, RESULT_COULD_NOT_SAVE };

    AnimationExport() = default;
    ~AnimationExport() override;
    AnimationExport(const AnimationExport&) = delete;
    AnimationExport& operator=(const AnimationExport&) = delete;

    // Starts the writer thread; refused (false) while one runs. `rate` is the recording's
    // samples per second (the looping delay 100 / rate), `size` the frames' side in pixels.
    bool start(const std::string& path, std::vector<RecordingSample> samples, int rate, int size,
               RenderSampleFunction renderSample);

    // Fraction of the samples written, -1 once the writer has finished.
    float getProgress() override { return progress_.load(std::memory_order_acquire); }
    // Ends the export before its next frame; the file keeps the frames written.
    void cancel() override { stop_.store(true, std::memory_order_release); }
    // Cleared as the writer's last step.
    bool running() const { return running_.load(std::memory_order_acquire); }
    // Valid once getProgress() is -1.
    Result result() const { return result_.load(std::memory_order_acquire); }
    int framesWritten() const { return framesWritten_.load(std::memory_order_acquire); }
    // The frames of the export last started (its samples); the starting thread only.
    int framesToWrite() const { return int(samples_.size()); }

    // Sets the stop flag and waits up to the given time for the writer to end; true when it
    // has ended (then it is joined). The destructor waits 2 s so, then joins.
    bool stopAndWait(int milliseconds);

    // The writer's loop (public for the tests).
    void animationGifWriterThread();

private:
    std::string path_;
    std::vector<RecordingSample> samples_;
    int rate_ = 1, size_ = 0;
    RenderSampleFunction renderSample_;
    std::atomic<float> progress_ {-1.0f};
    std::atomic<bool> stop_ {false};
    std::atomic<bool> running_ {false};
    std::atomic<Result> result_ {RESULT_NONE};
    std::atomic<int> framesWritten_ {0};
    std::thread writer_;
};
