#pragma once
// One image request for the ray tracer and the record of every engine slot.
//
// A client fills a RenderJob on its own thread and hands it to the engine, which copies the
// request fields into one of its slots. Only slots use state, cancel, ticket and pixels.
#include "core/model/Design.h"
#include "core/model/Vec3.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// Nine 32-bit floats per pixel, in this order. R, G, B are linear and may exceed 1.
// The four light measures are shares of the light reaching the eye; -1 where the camera
// ray misses the stone. TABLE is meaningful only where ISO is not negative.
struct RenderPixel {
    float R = 0, G = 0, B = 0, A = 1;
    float ISO = 0, COS = 0, WINDOW = 0, HEADSHADOW = 0, TABLE = 0;
};

// Storage that is not written when it is made: an element made without a value is left as
// allocated (a copy or a given value is constructed as usual). An engine slot's pixel array is
// made so, outside the engine's lock, and its workers write each row before they render it
// (RayTraceEngine.cpp): the client that queues a job never pays for the array's first touch.
template <typename T> struct UnfilledAllocator {
    using value_type = T;
    UnfilledAllocator() = default;
    template <typename U> UnfilledAllocator(const UnfilledAllocator<U>&) noexcept { }
    T* allocate(std::size_t n) { return std::allocator<T>().allocate(n); }
    void deallocate(T* p, std::size_t n) noexcept { std::allocator<T>().deallocate(p, n); }
    template <typename U> void construct(U*) noexcept { }
    template <typename U, typename... Args> void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    friend bool operator==(const UnfilledAllocator&, const UnfilledAllocator&) { return true; }
    friend bool operator!=(const UnfilledAllocator&, const UnfilledAllocator&) { return false; }
};
using RenderPixels = std::vector<RenderPixel, UnfilledAllocator<RenderPixel>>;

enum RenderJobState : std::int32_t {
    RENDER_JOB_FREE = 0,
    RENDER_JOB_QUEUED = 1,
    RENDER_JOB_RENDERING = 2,
    RENDER_JOB_DONE = 3,
    // Handed out by findFinishedRenderJob: its collector reads the pixels until it calls
    // releaseRenderJob; nothing overwrites, reallocates or frees the slot meanwhile.
    RENDER_JOB_COLLECTING = 4,
};

enum RenderJobOwner : std::int32_t {
    RENDER_OWNER_RENDER_PANEL = 0,
    RENDER_OWNER_TILT_SWEEP = 1,
    RENDER_OWNER_MANUAL_OPTIMIZER = 2,
    RENDER_OWNER_TILT_ANIMATION = 3,
    RENDER_OWNER_GAME_SPRITES = 4,
    RENDER_OWNER_RECORDED_ANIMATION = 5,
};

// What the tracer did for an image, summed over its workers when the job ends: for the
// benchmark's counts and for the checks that no ray inside the stone is lost.
struct TraceCounters {
    std::uint64_t tracedPixels = 0; // pixels past the bounding-sphere test
    std::uint64_t colourTraces = 0; // traces from the eye: one per traced pixel, three with dispersion
    std::uint64_t hitSearches = 0;  // nearest-hit searches, retries not included
    std::uint64_t planeHits = 0;    // of those, answered by the facet planes (exits and entries)
    std::uint64_t exitRetries = 0;  // inside rays that met no exit and were searched again
    std::uint64_t unexitedRays = 0; // inside rays that met no exit even then

    void add(const TraceCounters& other);
};

// Half the view width at unit distance: tan(1.125 deg), the view spans 2.25 deg.
constexpr float RENDER_HALF_VIEW_WIDTH = 0.019637479f;

// Identifies one accepted job for its whole life; 0 is never handed out.
using RenderTicket = std::uint64_t;

struct RenderJob {
    std::atomic<std::int32_t> state {RENDER_JOB_FREE};
    std::atomic<std::uint8_t> cancel {0};

    float refractiveIndex = 0;
    float dispersion = 0;
    float clarity = 0;            // 0.5..1, the share of light not scattered
    float colorDensity = 1.0f;    // body-colour absorption per unit path length
    std::int32_t bounceLimit = 0; // surfaces a ray may meet before it is cut off
    float stoneColor[3] = {0, 0, 0};
    float backgroundColor[3] = {0, 0, 0};
    Vec3f eye {};
    float headShadowColor[3] = {0, 0, 0};
    float windowColor[3] = {0, 0, 0};
    float redIndex = 0, greenIndex = 0, blueIndex = 0; // only when dispersion > 0
    float headShadowCosine = 0;
    float tiltX = 0, tiltY = 0; // degrees, carried through unchanged
    std::int32_t owner = RENDER_OWNER_RENDER_PANEL;
    std::int32_t item = 0;
    std::int32_t size = 0;   // N: the image is N x N pixels
    float squaredRadius = 0; // bounding sphere of the stone about the origin
    std::vector<MeshTriangle> triangles;
    RenderPixels pixels; // engine slots only, row-major, N x N
    std::int32_t pixelCapacity = 0;
    float inverseColumns = 0, inverseRows = 0;
    float halfViewWidth = 0;

    RenderTicket ticket = 0; // engine slots: the ticket of the job the slot holds
    TraceCounters counters;  // engine slots: set when the job is done

    RenderJob() = default;
    // Copies carry the request and the result, never the live state of a slot.
    RenderJob(const RenderJob& other);
    RenderJob& operator=(const RenderJob& other);

    // Copies what a client fills in: optics, colours, eye, channel indices, head-shadow
    // cosine, tilt, owner, item, N, squared radius and (unless from itself) the triangles.
    void copyRequestFrom(const RenderJob& request);

    // The pixel of row i, column j (row 0 at the top).
    const RenderPixel& pixel(int row, int column) const
    {
        return pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(size) +
                      static_cast<std::size_t>(column)];
    }
};

// The red, green and blue indices from the refractive index and dispersion, in 32-bit
// floats in the order the render panel uses (base index, then each channel).
void setChannelIndices(RenderJob& job);

// The stone of a job: `stone`'s mesh turned by the tilt angles (degrees; about x, then y), its
// bounding sphere, and the tilt carried in the job. The caller holds the stone's lock.
void setJobStone(RenderJob& job, Design& stone, float tiltXDeg, float tiltYDeg);
// The same turn given in radians, the tilt left as it is (the game's sprite views, whole
// fractions of a turn).
void setJobStoneTurned(RenderJob& job, Design& stone, float turnXRad, float turnYRad);
