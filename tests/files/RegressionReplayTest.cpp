// Replays every kept crash input of tests/files/regressions/ through its reader, both as a
// browser and as the edited design reads it.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/files/FileSupport.h"
#include "core/files/GemcadFiles.h"
#include "core/files/LpzFile.h"
#include "core/model/Design.h"

using namespace lapizor_files;

namespace {

// What each kept input must give: the number of tiers it reads as, or 0 for a refused file,
// which leaves the design it was read into (the three-tier cube) as it was. A new kept input
// needs its line here.
struct KeptInput {
    const char* name;
    std::size_t tiers;
};
const KeptInput KEPT_INPUTS[] = {
    {"gear-zero.asc", 0},             // a gear of no teeth
    {"huge-coordinate.gem", 0},       // a point far outside any stone
    {"nan-depth-zero-normal.lpz", 0}, // a tier with no depth and no direction
    {"non-finite-tier.asc", 0},       // an angle that is no number
    {"normal-only.gem", 0},           // a facet without points
};

TEST(RegressionReplay, EveryKeptInputGivesItsKnownResult)
{
    const std::string dir = LAPIZOR_FILES_REGRESSIONS;
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
    std::set<std::string> listed;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string ext = entry.path().extension().string();
        if (ext == ".lpz" || ext == ".asc" || ext == ".gem")
            listed.insert(entry.path().filename().string());
    }
    std::set<std::string> known;
    for (const KeptInput& kept : KEPT_INPUTS) {
        known.insert(kept.name);
        SCOPED_TRACE(kept.name);
        const std::string path = dir + "/" + kept.name;
        const std::string ext = std::filesystem::path(path).extension().string();
        std::vector<std::uint8_t> bytes;
        ASSERT_TRUE(readWholeFile(path, bytes));
        const char* text = reinterpret_cast<const char*>(bytes.data());
        for (bool interactive : {false, true}) {
            SCOPED_TRACE(interactive ? "as the edited design" : "as a browser reads it");
            Design design;
            design.resetToCube(1.0);
            const bool ok = ext == ".lpz"   ? readLpzBuffer(design, text, bytes.size(), interactive)
                            : ext == ".asc" ? readAscBuffer(design, text, bytes.size(), interactive)
                                            : readGemBuffer(design, bytes.data(), bytes.size(), interactive);
            EXPECT_EQ(ok, kept.tiers > 0);
            EXPECT_EQ(design.tiers.size(), kept.tiers > 0 ? kept.tiers : 3u);
        }
    }
    EXPECT_EQ(listed, known) << "every kept input has its line in KEPT_INPUTS";
}

} // namespace
