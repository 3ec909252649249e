/*
 * Turns recorded drag samples into an animated GIF on a writer thread, one rendered frame per
 * sample. The caller's thread fills the members in start() before the thread exists; from then on
 * the two sides talk through the atomics alone. The writer asks the supplied function for each
 * frame, which can use renderRecordedFrame() to get it from the shared render engine, and passes
 * the bytes to the encoder. A finished writer still has to be joined, which start(), stopAndWait()
 * and the destructor each do.
 */
#include "render/AnimationExport.h"
#include "platform/FrameWake.h"

#include <algorithm>
#include <chrono>

#include "core/raytrace/RayTraceEngine.h"
#include "render/GifEncoder.h"

bool renderRecordedFrame(RenderJob job, const std::atomic<bool>& stop, std::vector<uint8_t>& rgba)
{
    job.owner = RENDER_OWNER_RECORDED_ANIMATION;
    while (!stop.load(std::memory_order_acquire)) {
        cancelAllRenderJobs();
        RenderTicket ticket = 0;
        if (!queueRenderJob(job, &ticket))
            return false;
        const RenderJobStatus status = waitForRenderJob(ticket, &stop);
        // A set stop flag also lands here, and the loop condition then ends the function with
        // false.
        if (status != RENDER_STATUS_DONE)
            continue; // gone (taken over by another client) or abandoned
        RenderJob* done = findFinishedRenderJob(RENDER_OWNER_RECORDED_ANIMATION);
        if (!done)
            continue;
        const size_t side = static_cast<size_t>(std::max(done->size, 0));
        // Filling with 255 sets the alpha bytes, and leaves white whatever the job's pixel list
        // does not reach.
        rgba.assign(side * side * 4, 255);
        for (size_t i = 0; i < side * side && i < done->pixels.size(); ++i) {
            const RenderPixel& p = done->pixels[i];
            const float channels[3] = {p.R, p.G, p.B};
            for (size_t c = 0; c < 3; ++c)
                rgba[i * 4 + c] = static_cast<uint8_t>(std::clamp(channels[c] * 255.0f, 0.0f, 255.0f));
        }
        // The job is given back only after its pixels are copied, since `done` points into it.
        releaseRenderJob(done);
        return true;
    }
    return false;
}

AnimationExport::~AnimationExport()
{
    // The writer holds this object: it is joined even past the 2 s, which only a render
    // function that ignores the stop flag could make it take.
    stopAndWait(2000);
    if (writer_.joinable())
        writer_.join();
}

bool AnimationExport::start(const std::string& path, std::vector<RecordingSample> samples, int rate, int size,
                            RenderSampleFunction renderSample)
{
    if (running() || !renderSample)
        return false;
    // Assigning to a std::thread that is still joinable would terminate the program.
    if (writer_.joinable())
        writer_.join();
    path_ = path;
    samples_ = std::move(samples);
    // At least 1, so the writer's 100 / rate_ cannot divide by zero; a rate of 30 gives a delay of
    // 3.
    rate_ = recordingRate(rate);
    size_ = size;
    renderSample_ = std::move(renderSample);
    stop_.store(false, std::memory_order_release);
    progress_.store(0.0f, std::memory_order_release);
    result_.store(RESULT_NONE, std::memory_order_release);
    framesWritten_.store(0, std::memory_order_release);
    // Set before the thread starts, so running() is already true when start() returns.
    running_.store(true, std::memory_order_release);
    writer_ = std::thread([this] { animationGifWriterThread(); });
    return true;
}

bool AnimationExport::stopAndWait(int milliseconds)
{
    cancel();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // Polled because std::thread::join has no time limit. On a timeout the stop flag stays set and
    // the thread stays unjoined.
    while (running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (running())
        return false;
    if (writer_.joinable())
        writer_.join();
    return true;
}

void AnimationExport::animationGifWriterThread()
{
    Result result = RESULT_NOTHING_TO_WRITE;
    const size_t count = samples_.size();
    GifEncoder encoder;
    if (count > 0) {
        result = RESULT_COULD_NOT_SAVE;
        if (gifOpen(encoder, path_.c_str(), size_, size_, 100 / rate_)) {
            bool written = true;
            std::vector<uint8_t> rgba;
            for (size_t i = 0; i < count && written && !stop_.load(std::memory_order_acquire); ++i) {
                // `written` stays true here, so a cancelled export still closes its file with the
                // frames so far.
                if (!renderSample_(samples_[i], size_, rgba, stop_))
                    break;
                if (rgba.size() != static_cast<size_t>(size_) * static_cast<size_t>(size_) * 4) {
                    written = false;
                    break;
                }
                // A frame the writer could not write ends the export: the file will not be saved.
                const int delay = static_cast<int>(samples_[i].seconds * 100.0f);
                written = gifAddFrame(encoder, rgba.data(), size_, size_, delay);
                if (written)
                    framesWritten_.fetch_add(1, std::memory_order_acq_rel);
                // With 4 samples this reads 0, 0.25, 0.5, 0.75.
                progress_.store(static_cast<float>(i) / static_cast<float>(count), std::memory_order_release);
            }
            // After a failed frame the file is not closed: the encoder's end removes it and any
            // previous file stays.
            if (written && gifClose(encoder))
                result = RESULT_WRITTEN;
        }
    }
    // The result goes first so that whoever sees -1 reads the final one; running_ goes last
    // because start() may reset these fields once it is false.
    result_.store(result, std::memory_order_release);
    progress_.store(-1.0f, std::memory_order_release);
    running_.store(false, std::memory_order_release);
    wakeFrameLoop(); // the panel's next pass closes the progress
}
