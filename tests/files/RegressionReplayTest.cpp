// Replays every kept crash input of tests/files/regressions/ through its reader, both as a
// browser and as the edited design reads it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/files/FileSupport.h"
#include "core/files/GemcadFiles.h"
#include "core/files/LpzFile.h"
#include "core/model/Design.h"

using namespace lapizor_files;

TEST(RegressionReplay, EveryKeptInputIsReadOrRefusedCleanly)
{
    const std::string dir = LAPIZOR_FILES_REGRESSIONS;
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string path = entry.path().string();
        const std::string ext = entry.path().extension().string();
        if (ext != ".lpz" && ext != ".asc" && ext != ".gem")
            continue;
        SCOPED_TRACE(path);
        std::vector<std::uint8_t> bytes;
        ASSERT_TRUE(readWholeFile(path, bytes));
        const char* text = reinterpret_cast<const char*>(bytes.data());
        for (bool interactive : {false, true}) {
            Design design;
            design.resetToCube(1.0);
            bool ok = ext == ".lpz"   ? readLpzBuffer(design, text, bytes.size(), interactive)
                      : ext == ".asc" ? readAscBuffer(design, text, bytes.size(), interactive)
                                      : readGemBuffer(design, bytes.data(), bytes.size(), interactive);
            if (!ok) {
                EXPECT_EQ(design.tiers.size(), 3u) << "a refused file leaves the design";
            }
        }
        ++replayed;
    }
    EXPECT_GT(replayed, 0);
}
