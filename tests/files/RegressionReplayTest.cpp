// Replays every kept crash input of tests/files/regressions/ through its reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/files/AscText.h"
#include "core/files/FileSupport.h"
#include "core/files/GemBinary.h"
#include "core/files/LpzXml.h"

using namespace lapizor_files;

TEST(RegressionReplay, EveryKeptInputIsReadOrRefusedCleanly)
{
    const std::string dir = LAPIZOR_FILES_REGRESSIONS;
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string path = entry.path().string();
        const std::string ext = entry.path().extension().string();
        if (ext != ".lpz" && ext != ".asc" && ext != ".gem") continue;
        SCOPED_TRACE(path);
        std::vector<std::uint8_t> bytes;
        ASSERT_TRUE(readWholeFile(path, bytes));
        const char* text = reinterpret_cast<const char*>(bytes.data());
        if (ext == ".lpz") {
            LpzFileData data;
            parseLpzText(text, bytes.size(), data);
        } else if (ext == ".asc") {
            AscFileData data;
            parseAscText(text, bytes.size(), 96, data);
        } else {
            GemFileData data;
            parseGemBytes(bytes.data(), bytes.size(), true, data);
        }
        ++replayed;
    }
    EXPECT_GT(replayed, 0);
}
