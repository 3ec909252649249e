#pragma once
// The render panel in tests: a scripted engine that finishes every accepted job on the next
// poll and renders a recorded drag's frames as flat greys, a fixture with a fresh documents
// folder, settings, input managers and the 1024 x 768 canvas at UI scale 1 (with or without a GL
// context), the file dialogs' answer and the errors the panel shows.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/model/Design.h"
#include "core/raytrace/RenderJob.h"
#include "core/settings/ConfigFile.h"
#include "platform/DocumentsRoot.h"
#include "render/RenderPanelEngine.h"
#include "render/RenderView.h"
#include "render/RenderViewSeams.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestStones.h"
#include "tests/support/WaitFor.h"
#include "ui/Texture.h"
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
    // Frame k of an export is a flat grey of 10 (k + 1) (alpha 255); frame `blockAtFrame` waits
    // for the stop flag (and, while `holdAfterStop`, beyond it) and reports that it did not
    // finish. Any thread.
    bool renderRecordedFrame(const RenderJob& job, const std::atomic<bool>& stop, std::vector<uint8_t>& rgba) override
    {
        int frame;
        {
            std::lock_guard<std::mutex> guard(recordedLock);
            frame = int(recordedJobs.size());
            recordedJobs.push_back(std::make_unique<RenderJob>(job));
        }
        if (frame == blockAtFrame.load()) {
            EXPECT_TRUE(testing_support::waitFor([&] { return stop.load() && !holdAfterStop.load(); },
                                                 "the writer's stop flag (and the test's release)"));
            stopSeenWhileRunning = stops == 0;
            return false;
        }
        rgba.assign(size_t(job.size) * size_t(job.size) * 4, 255);
        for (size_t i = 0; i < rgba.size(); i += 4)
            rgba[i] = rgba[i + 1] = rgba[i + 2] = uint8_t(10 * (frame + 1));
        return true;
    }
    size_t recordedCount()
    {
        std::lock_guard<std::mutex> guard(recordedLock);
        return recordedJobs.size();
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
    void cancelItems(std::int32_t owner, std::int32_t firstItem, std::int32_t lastItem) override
    {
        const auto within = [&](const std::unique_ptr<RenderJob>& job) {
            return job->owner == owner && job->item >= firstItem && job->item <= lastItem;
        };
        if (pending && within(pending))
            pending.reset();
        queuedJobs.erase(std::remove_if(queuedJobs.begin(), queuedJobs.end(), within), queuedJobs.end());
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

    // A job out: the priority slot's not yet collected, or a tool's queued.
    bool busy() override { return pending != nullptr || !queuedJobs.empty(); }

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
    std::mutex recordedLock;
    std::vector<std::unique_ptr<RenderJob>> recordedJobs;
    std::atomic<int> blockAtFrame {-1};
    std::atomic<bool> holdAfterStop {false};
    std::atomic<bool> stopSeenWhileRunning {false}; // the blocked frame saw its stop before stop()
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
    RenderView& make(RecordingClock* clock = nullptr)
    {
        panel = std::make_unique<RenderView>(nullptr, &engine, clock);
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

// Every error the panel shows, as "title/message".
struct CountingErrors final : RenderPanelErrorSeam {
    void showError(const char* title, const char* message) override
    {
        shown.push_back(std::string(title) + "/" + message);
    }
    std::vector<std::string> shown;
};

// Answers every file dialog with `answer` while it lives.
class DialogAnswer {
public:
    DialogAnswer(const testing_support::TempDir& dir, const std::string& answer) : path_(dir.file("answer"))
    {
        std::ofstream(path_) << answer << "\n";
        setenv(TEST_DIALOG_ANSWER_ENV, path_.c_str(), 1);
    }
    ~DialogAnswer() { unsetenv(TEST_DIALOG_ANSWER_ENV); }
    DialogAnswer(const DialogAnswer&) = delete;
    DialogAnswer& operator=(const DialogAnswer&) = delete;

private:
    std::string path_;
};

// The panel's surroundings in a 1024 x 768 GL context.
class PanelGlTest : public testing_support::GlTest {
protected:
    int contextWidth() const override { return 1024; }
    int contextHeight() const override { return 768; }
    void SetUp() override
    {
        GlTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        scene = std::make_unique<PanelFixture>();
    }
    void TearDown() override
    {
        scene.reset();
        forgetBoundTexture();
        GlTest::TearDown();
    }
    RenderView& panel() { return scene->panel ? *scene->panel : scene->make(); }
    std::unique_ptr<PanelFixture> scene;
};

} // namespace render_test
