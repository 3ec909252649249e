// libFuzzer target for the DataVue reader: the input is split into an index file and a store (a
// u16 little-endian length of the index first, then the index, then the store), the database is
// loaded and every design it lists is read, without a crash, a hang or a read outside the input.
#include <cstdint>
#include <string>

#include "browse/DatavueIndex.h"
#include "core/model/Design.h"
#include "core/settings/DebugLog.h"
#include "tests/fuzz/FuzzScratch.h"

namespace {

// A private folder for the two files (the target never touches the user's database).
std::string scratchFolder;

void dropLine(const char*) { }

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    scratchFolder = fuzz_support::makeScratchFolder("datavue");
    setDebugLogSink(dropLine);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    size_t indexSize = size_t(data[0] | data[1] << 8);
    if (indexSize > size - 2)
        indexSize = size - 2;
    if (!fuzz_support::writeScratchFile(scratchFolder + "/DLIST.DBF", data + 2, indexSize) ||
        !fuzz_support::writeScratchFile(scratchFolder + "/GASC0101.STO", data + 2 + indexSize, size - 2 - indexSize))
        return 0;
    DatavueDatabase database;
    database.reload(scratchFolder);
    const std::shared_ptr<const DatavueIndex> index = database.index();
    for (int category = 0; category < DATAVUE_CATEGORY_COUNT; ++category) {
        for (unsigned i = 0; i < index->categories[category].size(); ++i) {
            Design design;
            database.loadDesign(design, unsigned(category), i, (i & 1) == 0);
        }
    }
    return 0;
}
