#pragma once
// The render panel in tests: a scripted engine that finishes every accepted job on the next
// poll, and a fixture with a fresh documents folder, settings, input managers and the 1024 x 768
// canvas at UI scale 1.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/model/Design.h"
#include "core/raytrace/RenderJob.h"
#include "core/settings/ConfigFile.h"
#include "platform/DocumentsRoot.h"
#include "render/RenderPanelEngine.h"
#include "render/RenderView.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestStones.h"
#include "ui/UIInputManager.h"
#include "ui/UIMetrics.h"
#include "ui/WidgetClock.h"
#include "ui/WidgetDrawing.h"

namespace render_test {

// Accepts (unless told to refuse) and finishes each job at the next findFinished, every pixel
// `colour` with coverage 1 except the top-left one, which the camera ray missed.
class ScriptedEngine final : public RenderPanelEngine {
public:
    void start(int workers) override { startedWorkers = workers; }
    void stop() override { ++stops; }
    bool submit(const RenderJob& job) override
    {
        submitted.push_back(job.size);
        submittedJobs.push_back(std::make_unique<RenderJob>(job));
        if (refuseNext > 0) {
            --refuseNext;
            return false;
        }
        pending = std::make_unique<RenderJob>(job);
        return true;
    }
    RenderJob* findFinished() override
    {
        if (!pending)
            return nullptr;
        finished = std::move(pending);
        const int n = finished->size;
        finished->pixels.assign(size_t(n) * size_t(n), colour);
        if (n > 0) {
            finished->pixels[0].A = 0;
            finished->pixels[0].R = finished->pixels[0].G = finished->pixels[0].B = 0;
        }
        return finished.get();
    }
    void release(RenderJob* job) override
    {
        EXPECT_EQ(job, finished.get());
        ++releases;
        // A freed slot is another client's at once: scribble over it as that client would.
        finished->refractiveIndex = 99;
        finished->size = 1;
        finished->triangles.clear();
        finished.reset();
    }

    // The tools' side: queued jobs finish in order at findFinishedOf their owner, after the
    // priority slot's.
    bool queue(const RenderJob& job) override
    {
        queuedJobs.push_back(std::make_unique<RenderJob>(job));
        return true;
    }
    void cancelAll() override
    {
        ++cancelAlls;
        pending.reset();
        queuedJobs.clear();
    }
    RenderJob* findFinishedOf(std::int32_t owner) override
    {
        if (pending && pending->owner == owner)
            return findFinished();
        for (auto it = queuedJobs.begin(); it != queuedJobs.end(); ++it)
            if ((*it)->owner == owner && !pending) {
                pending = std::move(*it);
                queuedJobs.erase(it);
                return findFinished();
            }
        return nullptr;
    }

    int cancelAlls = 0;
    std::vector<std::unique_ptr<RenderJob>> queuedJobs;
    int startedWorkers = -1;
    int stops = 0;
    int refuseNext = 0;
    int releases = 0;
    std::vector<int> submitted;
    std::vector<std::unique_ptr<RenderJob>> submittedJobs;
    std::unique_ptr<RenderJob> pending, finished;
    RenderPixel colour {0.5f, 0.25f, 1.0f, 1.0f};
};

// The panel's surroundings; the panel itself is made by each test (after its settings).
class PanelFixture {
public:
    PanelFixture()
    {
        setDocumentsRoot(home.path());
        createDocumentsFolders();
        appConfig = new ConfigFile();
        appConfig->load(home.file("config"));
        createInputManagers();
        setClientSize(1024, 768);
        savedDesign = currentDesign;
        stone = testing_support::cube();
        stone->loaded = 1;
        stone->getScratch().copyFrom(*stone);
        currentDesign = stone.get();
        frameDelta = 0;
    }
    ~PanelFixture()
    {
        panel.reset();
        currentDesign = savedDesign;
        setInputRoot(nullptr);
        deleteInputManagers();
        delete appConfig;
        appConfig = nullptr;
        resetUiMetrics();
    }
    RenderView& make()
    {
        panel = std::make_unique<RenderView>(nullptr, &engine);
        setInputRoot(panel.get());
        return *panel;
    }
    // One frame as the shell draws it.
    void frame()
    {
        beginCanvasFrame();
        panel->draw();
    }

    testing_support::TempDir home;
    ScriptedEngine engine;
    std::unique_ptr<Design> stone;
    Design* savedDesign = nullptr;
    std::unique_ptr<RenderView> panel;
};

} // namespace render_test
