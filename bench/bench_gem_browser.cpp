// Speed of the design file browser: listing a folder of 2,000 designs and 500 other files (read,
// kept by their extensions and sorted in natural order; goal under 20 ms), the thumbnail thread's
// reads in files a second, and a frame's filter pass and row walk over 2,000 rows (goal under
// 50 microseconds).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "browse/UIGemBrowserDialog.h"
#include "core/model/Design.h"
#include "tests/support/DatavueFiles.h"

namespace {

// A fresh folder under /tmp; removed with its files when the benchmark ends.
class BenchFolder {
public:
    BenchFolder()
    {
        char pattern[] = "/tmp/lapizor-bench-browser-XXXXXX";
        if (mkdtemp(pattern))
            path = std::string(pattern) + "/";
    }
    ~BenchFolder()
    {
        for (const std::string& name : names)
            std::remove((path + name).c_str());
        if (!path.empty())
            rmdir(path.c_str());
    }
    void add(const std::string& name, const std::string& text)
    {
        std::ofstream(path + name) << text;
        names.push_back(name);
    }

    std::string path;
    std::vector<std::string> names;
};

const char* const EXTENSIONS[] = {".asc", ".gem", ".lpz", ".ASC"};

void BM_ListFolder(benchmark::State& state)
{
    BenchFolder folder;
    char name[64];
    // Unreadable bodies: the thumbnail thread each listing starts stops within one tiny file.
    for (int i = 0; i < 2000; ++i) {
        std::snprintf(name, sizeof name, "Design %d variant%s", (i * 7919) % 2000, EXTENSIONS[i % 4]);
        folder.add(name, "x");
    }
    for (int i = 0; i < 500; ++i) {
        std::snprintf(name, sizeof name, "notes %d.txt", i);
        folder.add(name, "x");
    }
    UIGemBrowserDialog browser(nullptr);
    browser.currentFolder = folder.path;
    for (auto _ : state) {
        // The wait for the last listing's thread (10 ms polls) is not the listing's own time.
        state.PauseTiming();
        browser.thumbnails.stop();
        state.ResumeTiming();
        browser.listFolder();
        benchmark::DoNotOptimize(browser.rows.data());
    }
    browser.thumbnails.stop();
    if (browser.rows.size() != 2000)
        state.SkipWithError("not 2,000 rows");
}
BENCHMARK(BM_ListFolder)->Unit(benchmark::kMillisecond);

void BM_ThumbnailReads(benchmark::State& state)
{
    BenchFolder folder;
    for (int i = 0; i < 100; ++i)
        folder.add("oct" + std::to_string(i) + ".asc", testing_support::octahedronAsc());
    auto design = std::make_unique<Design>();
    std::size_t next = 0;
    for (auto _ : state) {
        DesignThumbnail figures;
        if (!readListedDesign(folder.path + folder.names[next++ % folder.names.size()], *design)) {
            state.SkipWithError("unread");
            break;
        }
        makeThumbnail(*design, figures);
        benchmark::DoNotOptimize(figures.segmentCount);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_ThumbnailReads)->Unit(benchmark::kMicrosecond);

void BM_FilterPassAndRowWalk(benchmark::State& state)
{
    UIGemBrowserDialog browser(nullptr);
    browser.rows.resize(2000);
    for (std::size_t i = 0; i < browser.rows.size(); ++i)
        browser.rows[i].passesFilter = i % 3 != 0;
    browser.layout();
    browser.list.shownPosition = 20000; // the walk goes through to the rows in view
    for (auto _ : state) {
        browser.refreshDrawnRows();
        int shown = 0;
        for (int d = 0; d < int(browser.drawnRows.size()); ++d)
            if (browser.list.rowShown(d))
                shown += int(browser.list.rowRect(d).x1 >= 0);
        benchmark::DoNotOptimize(shown);
    }
}
BENCHMARK(BM_FilterPassAndRowWalk)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
