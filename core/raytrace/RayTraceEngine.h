#pragma once
// The ray-trace engine: one priority slot, 256 queue slots, a dispatcher thread and a pool
// of 1..16 workers that render the current job row by row.
//
// Threads: clients (the UI thread and tool threads) call the free functions below; the
// dispatcher picks one job at a time; each worker takes the next row nobody has taken, until
// none is left (the rows end interleaved among the workers, each pixel computed alone, so the
// image does not depend on who took which). The engine
// lock guards the job table and the lighting map pointer; the dispatcher takes it only to
// pick a job, and marks the job done or free without it (a canceller waits for that mark
// while holding the lock). Workers never take it. Flags read across threads are atomics.
//
// Slot lifecycle: free -> queued (submit, queue) -> rendering (dispatcher) -> done (all
// workers finished, not cancelled) -> collecting (findFinishedRenderJob) -> free
// (releaseRenderJob). Rendering -> free when cancelled; queued or done -> free by a cancel.
// A collecting slot belongs to its collector: nothing overwrites or frees it.
#include "core/model/Mutex.h"
#include "core/raytrace/LightingModel.h"
#include "core/raytrace/ManualResetEvent.h"
#include "core/raytrace/RenderJob.h"
#include "core/raytrace/TraceScene.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>

constexpr int MAX_RAYTRACER_WORKERS = 16;
constexpr int DEFAULT_RAYTRACER_WORKERS = 6;
constexpr int RENDER_QUEUE_SLOTS = 256;

struct RayTraceEngine;

struct RenderWorker {
    RayTraceEngine* engine = nullptr;
    RenderJob* job = nullptr; // written by the dispatcher before the start event
    int index = 0;
    std::thread thread;
    ManualResetEvent doneEvent;
    ManualResetEvent startEvent;
    std::atomic<bool> hasWork {false};
    std::atomic<bool> exited {false};
    TraceCounters counters; // of its share of the current job; read by the dispatcher after done
};

struct RayTraceEngine {
    RenderWorker workers[MAX_RAYTRACER_WORKERS];
    int workerCount = 0;
    std::thread dispatcher;
    std::atomic<bool> quit {false};
    std::atomic<bool> dispatcherRunning {false};
    RenderJob priorityJob;
    RenderJob slots[RENDER_QUEUE_SLOTS];
    // The job being rendered, its lighting map and its prepared triangles: written by the
    // dispatcher before it starts the workers, read by them (and by traceRay) until they end.
    RenderJob* currentJob = nullptr;
    std::shared_ptr<const LightingMap> renderMap;
    TraceScene scene;
    // The next row of the current job that no worker has taken: the workers take the rows in
    // turn, top to bottom, each as it finishes its last, so that a worker slowed by another
    // program does not hold up the image. On a cache line of its own: the workers read the
    // scene above on every search.
    alignas(64) std::atomic<int> nextRow {0};
    // Whether the current job's pixel array was made for it unfilled (the workers fill each row
    // first); written by the dispatcher before it starts the workers.
    bool unfilledPixels = false;
    // Set when a job is accepted, so that an idle dispatcher starts it at once.
    alignas(64) ManualResetEvent jobEvent;
    // Under the lock: the map that the next job picked will use, and its model's name.
    std::shared_ptr<const LightingMap> lightingMap = std::make_shared<LightingMap>();
    std::string lightingModelName;
    RenderTicket nextTicket = 1;
    Mutex lock;

    RayTraceEngine();
    ~RayTraceEngine();
    RayTraceEngine(const RayTraceEngine&) = delete;
    RayTraceEngine& operator=(const RayTraceEngine&) = delete;

    // Makes job the current job for a trace without the threads (tools and tests that trace
    // single rays): prepares its scene and takes the engine's lighting map.
    void makeCurrent(RenderJob* job);
};

// The one engine of the program, created by the render panel's constructor with
// startRayTraceEngine and freed by its destructor with stopRayTraceEngine; none otherwise.
extern RayTraceEngine* rayTraceEngine;

// Creates the engine with workerCount (the NUM_RAYTRACER_WORKERS setting) clamped to 1..16
// workers and starts its threads. Does nothing when an engine runs already.
void startRayTraceEngine(int workerCount = DEFAULT_RAYTRACER_WORKERS);

// Stops every thread (a job rendering stops at its next pixel), then frees the engine.
// Always returns, whenever it is called after startRayTraceEngine.
void stopRayTraceEngine();

// Puts the job into the priority slot. Refused (false) while the priority job renders at an
// equal or larger N, or while its previous result is being collected; a smaller N cancels
// the running job first. A queued or done priority job is replaced. ticket, when given,
// receives the accepted job's ticket.
bool submitRenderJob(const RenderJob& job, RenderTicket* ticket = nullptr);

// Puts the job into the lowest free queue slot; false when all 256 are taken (the job is
// dropped).
bool queueRenderJob(const RenderJob& job, RenderTicket* ticket = nullptr);

// The owner's finished job: the priority slot when it is done and owner's, else the first
// done queue slot of that owner (and item, unless item is RENDER_ANY_ITEM). The job is handed
// to the caller in the collecting state: it stays valid and unchanged until the caller
// passes it to releaseRenderJob. Finished jobs of other owners are left alone.
constexpr int RENDER_ANY_ITEM = INT32_MIN;
RenderJob* findFinishedRenderJob(std::int32_t owner, std::int32_t item = RENDER_ANY_ITEM);

// Frees a slot handed out by findFinishedRenderJob.
void releaseRenderJob(RenderJob* job);

// Takes the engine over: cancels a rendering job and frees every queued and done job.
// Afterwards nothing is queued, rendering or done (a slot being collected stays with its
// collector until released).
void cancelAllRenderJobs();

// Whether any job of any owner is queued, rendering or done but not yet collected: work whose
// result some client is still to show. False without an engine.
bool anyRenderJobOutstanding();

// Cancels (rendering) or frees (queued, done) only the owner's jobs whose item lies in
// firstItem..lastItem.
void cancelRenderJobs(std::int32_t owner, std::int32_t firstItem, std::int32_t lastItem);

// Called on the dispatcher's thread each time it ends a job (done, or cancelled and free),
// after the job's new state is stored: the render panel installs its frame loop's wake here when
// it starts the engine, so that a finished image shows without frames drawn while it renders.
// Null (the default): nothing is called. Any thread may set it; it must be safe on any thread.
using RenderJobEndListener = void (*)();
void setRenderJobEndListener(RenderJobEndListener listener);

// What became of an accepted job.
enum RenderJobStatus {
    RENDER_STATUS_QUEUED,
    RENDER_STATUS_RENDERING,
    RENDER_STATUS_DONE, // finished, waiting to be collected (or being collected)
    RENDER_STATUS_GONE, // replaced, cancelled or already collected: it will never finish
};
RenderJobStatus renderJobStatus(RenderTicket ticket);

// Waits until the job is done or gone, or until abandon is set (then returns the status at
// that moment): woken when the engine ends a job, and looking again at least every 1 ms. Lets a waiting client notice that its job was replaced or
// cancelled, and its own cancellation, instead of waiting for ever.
RenderJobStatus waitForRenderJob(RenderTicket ticket, const std::atomic<bool>* abandon = nullptr);
