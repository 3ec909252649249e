// Many clients at once: priority submits of random sizes, queued jobs of several owners,
// collection, a take-over every 100 ms and lighting-model reloads. Every accepted job is
// either collected exactly once, with the image it asked for, or reported gone.
//
// LAPIZOR_RAYTRACE_STRESS_SECONDS sets the length (default 2 s; the sanitizer suite runs
// it longer).
#include "core/raytrace/RayTraceEngine.h"
#include "core/raytrace/RayTracer.h"
#include "tests/raytrace/EngineTestSupport.h"
#include "tests/raytrace/ReferenceTracer.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>
#include <lodepng.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>

namespace {

using namespace engine_test;

// Runs clients of the ray-trace engine on separate threads and checks each collected job against
// images rendered beforehand by the reference tracer, one per size and lighting model. Each owner
// has a single client thread, which records its accepted tickets in the shared Ledger and collects
// and releases its own finished jobs, while other threads cancel jobs and swap the model. Once the
// stop flag is set and the threads are joined, the main thread waits for each ticket, collects the
// rest and checks that the engine holds none of them.
constexpr int SIZES[] = {6, 9, 16, 23, 32};

double stressSeconds()
{
    const char* text = std::getenv("LAPIZOR_RAYTRACE_STRESS_SECONDS");
    const double seconds = text ? std::atof(text) : 2.0;
    // Text that is no number reads as 0 and, like a negative length, falls back to 2 s.
    return seconds > 0 ? seconds : 2.0;
}

// Slots keep their pixels between jobs, and a pixel outside the bounding sphere keeps its
// previous TABLE, which readers consult only where ISO is not negative; so is the comparison.
bool sameImage(const RenderPixels& image, const RenderJob& job)
{
    const size_t n = static_cast<size_t>(job.size) * static_cast<size_t>(job.size);
    if (image.size() != n || job.pixels.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        RenderPixel got = job.pixels[i];
        if (got.ISO < 0)
            got.TABLE = image[i].TABLE;
        // Bit for bit, with no tolerance: the engine's arithmetic has to give exactly what the
        // reference tracer's does.
        if (std::memcmp(&got, &image[i], sizeof(RenderPixel)) != 0)
            return false;
    }
    return true;
}

// What one client handed in and what came back.
class Ledger {
public:
    void accepted(RenderTicket ticket, int size, std::int32_t owner, std::int32_t item)
    {
        std::lock_guard<std::mutex> guard(mutex_);
        // The owner's own thread records the ticket before it next collects, so collected() finds
        // it even if a worker has already finished the job. A ticket handed out twice would
        // overwrite its entry here.
        requests_[ticket] = Request {size, owner, item, 0};
    }
    // Returns a description of what is wrong with a collected job, or empty.
    std::string collected(const RenderJob& job, const std::vector<RenderPixels>* expected)
    {
        std::lock_guard<std::mutex> guard(mutex_);
        auto it = requests_.find(job.ticket);
        if (it == requests_.end())
            return "collected a job that was never accepted";
        Request& r = it->second;
        if (++r.collections != 1)
            return "collected twice";
        if (job.size != r.size || job.owner != r.owner || job.item != r.item)
            return "collected job differs from its request";
        // A reload may fall before or after the job, so either model's image will do, but one that
        // mixes the two matches neither.
        for (const RenderPixels& image : *expected)
            if (sameImage(image, job))
                return std::string();
        return "image matches neither lighting model";
    }
    std::vector<RenderTicket> tickets()
    {
        std::lock_guard<std::mutex> guard(mutex_);
        std::vector<RenderTicket> out;
        for (const auto& entry : requests_)
            out.push_back(entry.first);
        return out;
    }
    size_t collections()
    {
        std::lock_guard<std::mutex> guard(mutex_);
        size_t count = 0;
        for (const auto& entry : requests_)
            count += entry.second.collections;
        return count;
    }

private:
    struct Request {
        int size;
        std::int32_t owner, item;
        // Stays 0 for a job that a cancel removed, which is no failure.
        int collections;
    };
    std::mutex mutex_;
    std::map<RenderTicket, Request> requests_;
};

void writeModel(const std::string& path, unsigned char level)
{
    // One grey level over the whole map, so every direction is lit alike.
    std::vector<unsigned char> rgb(256 * 256 * 3, level), png;
    ASSERT_EQ(lodepng::encode(png, rgb, 256, 256, LCT_RGB, 8), 0u);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

TEST(RayTraceEngineStress, ClientsCancelsAndReloadsRunClean)
{
    testing_support::TempHome home;
    const std::string root = home.path() + "/";
    std::filesystem::create_directories(root + "Lapizor/LightingModels");
    writeModel(root + "Lapizor/LightingModels/Bright.png", 200);
    writeModel(root + "Lapizor/LightingModels/Dim.png", 50);

    // The two images each size may come back with: one per lighting model.
    std::map<int, std::vector<RenderPixels>> expected;
    for (int n : SIZES) {
        for (unsigned char level : {200, 50}) {
            LightingMap map;
            // What the engine has to make of the PNG: 200 / 128 = 1.5625 or 50 / 128 = 0.390625 in
            // each colour. The levels must stay those given to writeModel.
            for (LightingEntry& e : map.entries)
                e = LightingEntry {level / 128.0f, level / 128.0f, level / 128.0f, 1};
            RenderJob job = cubeJob(n);
            reference_tracer::acceptLikeEngine(job);
            reference_tracer::renderJob(job, map);
            expected[n].push_back(job.pixels);
        }
    }

    RunningEngine engine(3);
    // Loaded before any client starts: a job traced with another map would match neither expected
    // image.
    ASSERT_TRUE(loadLightingModel(root, "Bright"));
    Ledger ledger;
    std::atomic<bool> stop {false};
    std::atomic<int> failures {0};
    std::mutex messageMutex;
    std::string firstFailure;
    auto fail = [&](const std::string& what) {
        std::lock_guard<std::mutex> guard(messageMutex);
        if (failures++ == 0)
            firstFailure = what;
    };
    auto collectAll = [&](std::int32_t owner) {
        while (RenderJob* job = findFinishedRenderJob(owner)) {
            // Each size the clients use is already a key, so [] inserts nothing and the threads
            // can share the map without a lock; a new size has to go into SIZES first. The
            // comparison comes before the release, after which the slot may be used for another
            // job.
            const std::string problem = ledger.collected(*job, &expected[job->size]);
            releaseRenderJob(job);
            if (!problem.empty())
                fail(problem);
        }
    };

    std::thread panel([&] {
        std::mt19937 random(1);
        while (!stop.load()) {
            const int n = SIZES[random() % 5];
            RenderTicket ticket = 0;
            if (submitRenderJob(cubeJob(n, RENDER_OWNER_RENDER_PANEL), &ticket))
                ledger.accepted(ticket, n, RENDER_OWNER_RENDER_PANEL, 0);
            collectAll(RENDER_OWNER_RENDER_PANEL);
            std::this_thread::sleep_for(std::chrono::milliseconds(random() % 3));
        }
    });
    auto batchClient = [&](std::int32_t owner, unsigned seed) {
        // owner and seed are parameters that end with this call, so the thread takes copies; what
        // it holds by reference lives until after the joins.
        return std::thread([&, owner, seed] {
            std::mt19937 random(seed);
            int item = 0;
            while (!stop.load()) {
                for (int k = 0; k < 8; ++k) {
                    const int n = SIZES[random() % 5];
                    RenderTicket ticket = 0;
                    if (queueRenderJob(cubeJob(n, owner, item), &ticket))
                        ledger.accepted(ticket, n, owner, item);
                    ++item;
                }
                collectAll(owner);
                std::this_thread::sleep_for(std::chrono::milliseconds(random() % 4));
            }
        });
    };
    std::thread sprites = batchClient(RENDER_OWNER_GAME_SPRITES, 2);
    std::thread frames = batchClient(RENDER_OWNER_RECORDED_ANIMATION, 3);
    std::thread optimizer([&] {
        // Cancels its own tilt samples now and then, as the optimizer's tilt graph does.
        std::mt19937 random(4);
        int item = 1000;
        while (!stop.load()) {
            RenderTicket ticket = 0;
            if (queueRenderJob(cubeJob(16, RENDER_OWNER_MANUAL_OPTIMIZER, item), &ticket))
                ledger.accepted(ticket, 16, RENDER_OWNER_MANUAL_OPTIMIZER, item);
            // After jobs 1000 to 1009 item is 1010. The range starts at 1000 each time, so the
            // cancel reaches back over all that this client has queued.
            if (++item % 10 == 0)
                cancelRenderJobs(RENDER_OWNER_MANUAL_OPTIMIZER, 1000, item);
            collectAll(RENDER_OWNER_MANUAL_OPTIMIZER);
            std::this_thread::sleep_for(std::chrono::milliseconds(random() % 3));
        }
    });
    std::thread takeOver([&] {
        while (!stop.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            // Not limited to one owner, so a client may find its tickets gone without having
            // cancelled them.
            cancelAllRenderJobs();
        }
    });
    std::thread reloads([&] {
        bool bright = false;
        while (!stop.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(37));
            if (!loadLightingModel(root, bright ? "Bright" : "Dim"))
                fail("a lighting model did not load");
            bright = !bright;
        }
    });

    std::this_thread::sleep_for(std::chrono::duration<double>(stressSeconds()));
    stop.store(true);
    for (std::thread* t : {&panel, &sprites, &frames, &optimizer, &takeOver, &reloads})
        t->join();

    // Drain: every accepted job ends done (then collected) or gone.
    for (RenderTicket ticket : ledger.tickets()) {
        // collectAll takes only finished jobs, so each ticket is waited for first; a job still
        // running would be missed by the last collection.
        const RenderJobStatus status = waitForRenderJob(ticket);
        if (status != RENDER_STATUS_DONE && status != RENDER_STATUS_GONE)
            fail("a job neither finished nor went away");
    }
    for (std::int32_t owner : {RENDER_OWNER_RENDER_PANEL, RENDER_OWNER_GAME_SPRITES, RENDER_OWNER_RECORDED_ANIMATION,
                               RENDER_OWNER_MANUAL_OPTIMIZER})
        collectAll(owner);
    // A released job has to read as gone just like a cancelled one, so one status fits every
    // ticket here.
    for (RenderTicket ticket : ledger.tickets())
        if (renderJobStatus(ticket) != RENDER_STATUS_GONE)
            fail("a job is still held by the engine after the drain");

    EXPECT_EQ(failures.load(), 0) << firstFailure;
    // Without this, a run in which every job was refused or cancelled would pass with no image
    // compared.
    EXPECT_GT(ledger.collections(), 0u);
}

} // namespace
