// libFuzzer target for the recents file: the input is the file, read as the recents browser reads
// it (the store, then the list with a DataVue database and a file test faked), then saved and read
// again, without a crash, a hang or a read outside the input.
#include <cstdint>
#include <string>

#include "browse/RecentsList.h"
#include "core/settings/DebugLog.h"
#include "tests/fuzz/FuzzScratch.h"

namespace {

std::string scratchFolder;

void dropLine(const char*) { }

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    scratchFolder = fuzz_support::makeScratchFolder("recents");
    setDebugLogSink(dropLine);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = scratchFolder + "/recents";
    if (!fuzz_support::writeScratchFile(path, data, size))
        return 0;
    RecentsChecks checks;
    checks.hasDatavueDesign = [](int category, int index) { return (category + index) % 2 == 0; };
    checks.fileReadable = [](const std::string& file) { return !file.empty() && file.size() % 3 != 0; };
    RecentsList list;
    list.load(path, checks);
    if (list.entries.size() > std::size_t(RECENTS_LIMIT))
        __builtin_trap();
    for (const RecentEntry& entry : list.entries)
        if (entry.name.size() > RECENT_NAME_LIMIT || entry.path.size() > CONFIG_MAX_TEXT || entry.stamp <= 0)
            __builtin_trap();
    list.sortAndTrim();
    list.save();
    RecentsList again;
    again.load(path, checks);
    return 0;
}
