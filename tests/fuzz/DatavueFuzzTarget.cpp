// libFuzzer target for the DataVue reader: the input is split into an index file and a store (a
// u16 little-endian length of the index first, then the index, then the store), the database is
// loaded and every design it lists is read, without a crash, a hang or a read outside the input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "browse/DatavueIndex.h"
#include "core/model/Design.h"
#include "core/settings/DebugLog.h"

namespace {

// A private folder for the two files (the target never touches the user's database).
std::string scratchFolder;

bool writeFile(const std::string& path, const uint8_t* data, size_t size)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool ok = size == 0 || std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && ok;
}

void dropLine(const char*) { }

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char pattern[] = "/tmp/lapizor-fuzz-datavue-XXXXXX";
    if (!mkdtemp(pattern))
        std::abort();
    scratchFolder = pattern;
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
    if (!writeFile(scratchFolder + "/DLIST.DBF", data + 2, indexSize) ||
        !writeFile(scratchFolder + "/GASC0101.STO", data + 2 + indexSize, size - 2 - indexSize))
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
