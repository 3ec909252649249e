#pragma once
// What the falling-gem game asks of the ray-trace engine: take it over, queue the sprite jobs,
// collect the finished ones and cancel what is left at close. The game reaches the engine only
// through this, so that its loading is tested against a scripted engine; the program uses the
// real one. UI thread only (the engine's own functions are safe from any thread).
#include <cstdint>

struct RenderJob;

class FallingGemSpriteEngine {
public:
    virtual ~FallingGemSpriteEngine() = default;
    // cancelAllRenderJobs.
    virtual void cancelAll() = 0;
    // queueRenderJob: false when every queue slot is taken.
    virtual bool queue(const RenderJob& job) = 0;
    // findFinishedRenderJob of any item of the owner; null when none is done. A job returned
    // stays valid until release.
    virtual RenderJob* findFinished(int32_t owner) = 0;
    virtual void release(RenderJob* job) = 0;
    // cancelRenderJobs.
    virtual void cancel(int32_t owner, int32_t firstItem, int32_t lastItem) = 0;
};

// The program's engine (rayTraceEngine, core/raytrace/RayTraceEngine.h).
class RayTraceSpriteEngine final : public FallingGemSpriteEngine {
public:
    void cancelAll() override;
    bool queue(const RenderJob& job) override;
    RenderJob* findFinished(int32_t owner) override;
    void release(RenderJob* job) override;
    void cancel(int32_t owner, int32_t firstItem, int32_t lastItem) override;
};
