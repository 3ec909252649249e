// Speed of reading a DataVue database: the first show of the browser waits for the index and the
// six stores to be read and matched. A generated database of 5,000 designs (the real one holds a
// few thousand) spread over the 46 shapes and the six stores, half found by file name and half by
// code; the goal is a median under 20 ms.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "browse/DatavueIndex.h"
#include "tests/support/DatavueFiles.h"

namespace {

constexpr int DESIGN_COUNT = 5000;

// A fresh folder under /tmp holding the database; removed when the benchmark ends.
class GeneratedDatabase {
public:
    GeneratedDatabase()
    {
        char pattern[] = "/tmp/lapizor-bench-datavue-XXXXXX";
        if (mkdtemp(pattern))
            folder = pattern;
        using namespace testing_support;
        std::vector<DatavueRecord> records;
        std::vector<std::vector<DatavueStoreDesign>> stores(DATAVUE_STORE_COUNT);
        for (int i = 0; i < DESIGN_COUNT; ++i) {
            const int category = 1 + i % 46;
            char code[16], fileName[16], byFile[24], byCode[24];
            std::snprintf(code, sizeof code, "%02d.%03d", category, i / 46);
            std::snprintf(fileName, sizeof fileName, "%02d%03d.ASC", category, i / 46);
            std::snprintf(byFile, sizeof byFile, "GA%02d%03d.ASC", category, i / 46);
            std::snprintf(byCode, sizeof byCode, "GA%02d%03dW.ASC", category, i / 46);
            const bool findByFile = i % 2 == 0;
            records.push_back({code, "Generated design", findByFile ? fileName : "NOMATCH.AS"});
            stores[i % DATAVUE_STORE_COUNT].push_back({findByFile ? byFile : byCode, octahedronAsc()});
        }
        ok = !folder.empty() && writeBytes(folder + "/DLIST.DBF", datavueIndexBytes(records));
        for (int s = 0; s < DATAVUE_STORE_COUNT; ++s)
            ok = ok && writeBytes(folder + "/" + DATAVUE_STORE_FILES[s], datavueStoreBytes(stores[s]));
    }
    ~GeneratedDatabase()
    {
        if (folder.empty())
            return;
        std::remove((folder + "/DLIST.DBF").c_str());
        for (const char* store : DATAVUE_STORE_FILES)
            std::remove((folder + "/" + store).c_str());
        rmdir(folder.c_str());
    }

    std::string folder;
    bool ok = false;
};

void BM_LoadDatavueIndex(benchmark::State& state)
{
    GeneratedDatabase database;
    if (!database.ok) {
        state.SkipWithError("cannot write the generated database");
        return;
    }
    std::size_t listed = 0;
    for (auto _ : state) {
        DatavueIndex index;
        index.datavueFolder = database.folder;
        loadDatavueIndex(index);
        listed = 0;
        for (const auto& list : index.categories)
            listed += list.size();
        benchmark::DoNotOptimize(listed);
    }
    if (listed != DESIGN_COUNT)
        state.SkipWithError("the generated designs were not all listed");
    state.counters["designs"] = double(listed);
}
BENCHMARK(BM_LoadDatavueIndex)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
