// Sections: engine record and lock helpers; worker and dispatcher threads; start and stop;
// submitting, queueing, collecting and cancelling jobs.
#include "core/raytrace/RayTraceEngine.h"

#include "core/raytrace/RayTracer.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

RayTraceEngine* rayTraceEngine = nullptr;

namespace {

// The largest image side the engine accepts; N x N pixels of 36 bytes each.
constexpr std::int32_t MAX_RENDER_SIZE = 4096;

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Called with the engine lock held. The dispatcher marks a job without the lock, so the
// wait ends even though the lock is held throughout.
void waitWhileRendering(const RenderJob& job)
{
    while (job.state.load() == RENDER_JOB_RENDERING)
        sleepMs(1);
}

// Called with the engine lock held: stops a rendering job and frees a queued or done one.
// A slot being collected is left to its collector.
void cancelSlotLocked(RenderJob& job)
{
    if (job.state.load() == RENDER_JOB_RENDERING) {
        job.cancel.store(1);
        waitWhileRendering(job);
    }
    const std::int32_t state = job.state.load();
    if (state == RENDER_JOB_QUEUED || state == RENDER_JOB_DONE)
        job.state.store(RENDER_JOB_FREE);
}

bool acceptableRequest(const RenderJob& job) { return job.size >= 1 && job.size <= MAX_RENDER_SIZE; }

// Called with the engine lock held, on a slot that is neither rendering nor collected. The
// slot's pixel array is the dispatcher's to grow (ensurePixelStorage), outside the lock.
void acceptLocked(RayTraceEngine& engine, RenderJob& slot, const RenderJob& job, RenderTicket* ticket)
{
    slot.copyRequestFrom(job);
    slot.cancel.store(0);
    slot.inverseColumns = 1.0f / static_cast<float>(slot.size);
    slot.inverseRows = 1.0f / static_cast<float>(slot.size);
    slot.halfViewWidth = RENDER_HALF_VIEW_WIDTH;
    slot.ticket = engine.nextTicket++;
    if (ticket)
        *ticket = slot.ticket;
    slot.state.store(RENDER_JOB_QUEUED);
    engine.jobEvent.set();
}

template <typename Visit> void forEachSlot(RayTraceEngine& engine, Visit visit)
{
    visit(engine.priorityJob);
    for (RenderJob& slot : engine.slots)
        visit(slot);
}

// Wakes clients waiting for a job as soon as the dispatcher ends one. Kept apart from the
// engine, so that a waiter never holds on to an engine that a stop frees, and never destroyed,
// so that a thread still running at exit finds it.
struct FinishSignal {
    std::mutex mutex;
    std::condition_variable changed;
    std::uint64_t generation = 0;
};

FinishSignal& finishSignal()
{
    static FinishSignal* const signal = new FinishSignal;
    return *signal;
}

std::atomic<RenderJobEndListener> jobEndListener {nullptr};

void signalJobEnded()
{
    FinishSignal& signal = finishSignal();
    {
        std::lock_guard<std::mutex> guard(signal.mutex);
        ++signal.generation;
    }
    signal.changed.notify_all();
    if (RenderJobEndListener listener = jobEndListener.load())
        listener();
}

// On the dispatcher, without the lock, for the job it has just marked rendering (no client
// touches the slot's pixels until it is done): an array too small for N is replaced by an
// unfilled one of N x N, which the workers fill row by row as they take the rows (renderRows).
// Its first touch so costs the workers, side by side, what it would cost a client alone under
// the lock.
bool ensurePixelStorage(RenderJob& job)
{
    if (job.size <= job.pixelCapacity)
        return false;
    job.pixels = RenderPixels(static_cast<size_t>(job.size) * static_cast<size_t>(job.size));
    job.pixelCapacity = job.size;
    return true;
}

// ---------------------------------------------------------------------------------------
// Threads

// The counts are kept on the worker's own stack while it renders: its record shares cache
// lines with its neighbours'.
void renderRows(RayTraceEngine& engine, RenderJob& job, TraceCounters& total)
{
    TraceCounters counters;
    const int n = job.size;
    for (int row; (row = engine.nextRow.fetch_add(1, std::memory_order_relaxed)) < n;) {
        // A new array holds what a new slot's always held (every pixel 0 but A = 1) before the
        // row renders: a pixel the stone misses keeps its TABLE from before.
        if (engine.unfilledPixels)
            std::fill_n(job.pixels.begin() + static_cast<std::ptrdiff_t>(row) * n, n, RenderPixel {});
        for (int column = 0; column < n; ++column) {
            if (engine.quit.load(std::memory_order_relaxed) || job.cancel.load(std::memory_order_relaxed)) {
                total = counters;
                return;
            }
            renderJobPixel(engine, job, row, column, counters);
        }
    }
    total = counters;
}

void rayTraceWorker(RenderWorker* worker)
{
    RayTraceEngine& engine = *worker->engine;
    while (!engine.quit.load()) {
        if (worker->hasWork.exchange(false)) {
            renderRows(engine, *worker->job, worker->counters);
            worker->doneEvent.set();
        } else {
            worker->startEvent.wait();
            worker->startEvent.reset();
        }
    }
    worker->exited.store(true);
    // A worker that ends before taking any rows still reports them done, so that a dispatcher
    // waiting for it returns (quit set between the pick and the start).
    worker->doneEvent.set();
}

RenderJob* pickJobLocked(RayTraceEngine& engine)
{
    if (engine.priorityJob.state.load() == RENDER_JOB_QUEUED)
        return &engine.priorityJob;
    for (RenderJob& slot : engine.slots)
        if (slot.state.load() == RENDER_JOB_QUEUED)
            return &slot;
    return nullptr;
}

void rayTraceDispatcher(RayTraceEngine* enginePtr)
{
    RayTraceEngine& engine = *enginePtr;
    while (!engine.quit.load()) {
        RenderJob* job = nullptr;
        {
            MutexGuard guard(engine.lock);
            job = pickJobLocked(engine);
            if (job) {
                job->state.store(RENDER_JOB_RENDERING);
                engine.currentJob = job;
                engine.renderMap = engine.lightingMap;
            }
        }
        if (!job) {
            // Woken by the next accepted job and by the stop; the timeout only bounds what a lost
            // wake would cost. No shorter: an idle engine must cost nothing.
            engine.jobEvent.waitFor(std::chrono::milliseconds(500));
            engine.jobEvent.reset();
            continue;
        }
        // The job's triangles cannot change while it renders: every writer of a slot first
        // waits until it has left the rendering state.
        prepareTraceScene(job->triangles, engine.scene);
        engine.unfilledPixels = ensurePixelStorage(*job);
        engine.nextRow.store(0);
        for (int w = 0; w < engine.workerCount; ++w) {
            RenderWorker& worker = engine.workers[w];
            worker.job = job;
            worker.counters = TraceCounters {};
            worker.hasWork.store(true);
            worker.startEvent.set();
        }
        for (int w = 0; w < engine.workerCount; ++w)
            engine.workers[w].doneEvent.wait();
        job->counters = TraceCounters {};
        for (int w = 0; w < engine.workerCount; ++w) {
            engine.workers[w].doneEvent.reset();
            job->counters.add(engine.workers[w].counters);
        }
        // Without the lock: a canceller may hold it while it waits for this mark.
        const bool cancelled = job->cancel.load() != 0 || engine.quit.load();
        engine.currentJob = nullptr;
        job->state.store(cancelled ? RENDER_JOB_FREE : RENDER_JOB_DONE);
        signalJobEnded();
    }
    engine.dispatcherRunning.store(false);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Engine record, start and stop

RayTraceEngine::RayTraceEngine() { lock.init(); }

RayTraceEngine::~RayTraceEngine() { lock.destroy(); }

void RayTraceEngine::makeCurrent(RenderJob* job)
{
    currentJob = job;
    renderMap = lightingMap;
    if (job)
        prepareTraceScene(job->triangles, scene);
}

void startRayTraceEngine(int workerCount)
{
    if (rayTraceEngine)
        return;
    RayTraceEngine* engine = new RayTraceEngine;
    engine->workerCount = std::clamp(workerCount, 1, MAX_RAYTRACER_WORKERS);
    // Both flags are set before any thread runs, so that a stop right after the start neither
    // has its quit flag cleared nor frees the engine under a thread that has not begun.
    engine->quit.store(false);
    engine->dispatcherRunning.store(true);
    for (int w = 0; w < engine->workerCount; ++w) {
        RenderWorker& worker = engine->workers[w];
        worker.engine = engine;
        worker.index = w;
        worker.job = nullptr;
        worker.hasWork.store(false);
        worker.exited.store(false);
    }
    engine->dispatcher = std::thread(rayTraceDispatcher, engine);
    for (int w = 0; w < engine->workerCount; ++w)
        engine->workers[w].thread = std::thread(rayTraceWorker, &engine->workers[w]);
    rayTraceEngine = engine;
}

void stopRayTraceEngine()
{
    RayTraceEngine* engine = rayTraceEngine;
    if (!engine)
        return;
    engine->quit.store(true);
    engine->jobEvent.set();
    for (int w = 0; w < engine->workerCount; ++w)
        engine->workers[w].startEvent.set();
    for (;;) {
        bool ended = !engine->dispatcherRunning.load();
        for (int w = 0; w < engine->workerCount && ended; ++w)
            ended = engine->workers[w].exited.load();
        if (ended)
            break;
        sleepMs(3);
    }
    engine->dispatcher.join();
    for (int w = 0; w < engine->workerCount; ++w)
        engine->workers[w].thread.join();
    rayTraceEngine = nullptr;
    delete engine;
}

// ---------------------------------------------------------------------------------------
// Jobs

bool submitRenderJob(const RenderJob& job, RenderTicket* ticket)
{
    RayTraceEngine* engine = rayTraceEngine;
    if (!engine || !acceptableRequest(job))
        return false;
    MutexGuard guard(engine->lock);
    RenderJob& slot = engine->priorityJob;
    if (slot.state.load() == RENDER_JOB_RENDERING) {
        if (job.size >= slot.size)
            return false;
        slot.cancel.store(1);
        waitWhileRendering(slot);
    }
    if (slot.state.load() == RENDER_JOB_COLLECTING)
        return false;
    acceptLocked(*engine, slot, job, ticket);
    return true;
}

bool queueRenderJob(const RenderJob& job, RenderTicket* ticket)
{
    RayTraceEngine* engine = rayTraceEngine;
    if (!engine || !acceptableRequest(job))
        return false;
    MutexGuard guard(engine->lock);
    for (RenderJob& slot : engine->slots) {
        if (slot.state.load() == RENDER_JOB_FREE) {
            acceptLocked(*engine, slot, job, ticket);
            return true;
        }
    }
    return false;
}

RenderJob* findFinishedRenderJob(std::int32_t owner, std::int32_t item)
{
    RayTraceEngine* engine = rayTraceEngine;
    if (!engine)
        return nullptr;
    MutexGuard guard(engine->lock);
    RenderJob* found = nullptr;
    forEachSlot(*engine, [&](RenderJob& slot) {
        if (!found && slot.state.load() == RENDER_JOB_DONE && slot.owner == owner &&
            (item == RENDER_ANY_ITEM || slot.item == item))
            found = &slot;
    });
    if (found)
        found->state.store(RENDER_JOB_COLLECTING);
    return found;
}

void releaseRenderJob(RenderJob* job)
{
    RayTraceEngine* engine = rayTraceEngine;
    if (!engine || !job)
        return;
    MutexGuard guard(engine->lock);
    if (job->state.load() == RENDER_JOB_COLLECTING)
        job->state.store(RENDER_JOB_FREE);
}

void cancelAllRenderJobs()
{
    RayTraceEngine* engine = rayTraceEngine;
    if (!engine)
        return;
    MutexGuard guard(engine->lock);
    forEachSlot(*engine, [](RenderJob& slot) { cancelSlotLocked(slot); });
}

bool anyRenderJobOutstanding()
{
    RayTraceEngine* engine = rayTraceEngine;
    if (!engine)
        return false;
    MutexGuard guard(engine->lock);
    bool outstanding = false;
    forEachSlot(*engine, [&](RenderJob& slot) {
        const std::int32_t state = slot.state.load();
        outstanding =
            outstanding || state == RENDER_JOB_QUEUED || state == RENDER_JOB_RENDERING || state == RENDER_JOB_DONE;
    });
    return outstanding;
}

void cancelRenderJobs(std::int32_t owner, std::int32_t firstItem, std::int32_t lastItem)
{
    RayTraceEngine* engine = rayTraceEngine;
    if (!engine)
        return;
    MutexGuard guard(engine->lock);
    forEachSlot(*engine, [&](RenderJob& slot) {
        if (slot.state.load() != RENDER_JOB_FREE && slot.owner == owner && slot.item >= firstItem &&
            slot.item <= lastItem)
            cancelSlotLocked(slot);
    });
}

void setRenderJobEndListener(RenderJobEndListener listener) { jobEndListener.store(listener); }

RenderJobStatus renderJobStatus(RenderTicket ticket)
{
    RayTraceEngine* engine = rayTraceEngine;
    if (!engine || ticket == 0)
        return RENDER_STATUS_GONE;
    MutexGuard guard(engine->lock);
    RenderJobStatus status = RENDER_STATUS_GONE;
    forEachSlot(*engine, [&](RenderJob& slot) {
        if (slot.ticket != ticket)
            return;
        switch (slot.state.load()) {
        case RENDER_JOB_QUEUED: status = RENDER_STATUS_QUEUED; break;
        case RENDER_JOB_RENDERING: status = RENDER_STATUS_RENDERING; break;
        case RENDER_JOB_DONE:
        case RENDER_JOB_COLLECTING: status = RENDER_STATUS_DONE; break;
        default: status = RENDER_STATUS_GONE; break;
        }
    });
    return status;
}

RenderJobStatus waitForRenderJob(RenderTicket ticket, const std::atomic<bool>* abandon)
{
    FinishSignal& signal = finishSignal();
    for (;;) {
        std::uint64_t seen;
        {
            std::lock_guard<std::mutex> guard(signal.mutex);
            seen = signal.generation;
        }
        const RenderJobStatus status = renderJobStatus(ticket);
        if (status == RENDER_STATUS_DONE || status == RENDER_STATUS_GONE)
            return status;
        if (abandon && abandon->load())
            return status;
        std::unique_lock<std::mutex> guard(signal.mutex);
        signal.changed.wait_for(guard, std::chrono::milliseconds(1), [&] { return signal.generation != seen; });
    }
}
