// The bound on the plane cuts a design file may ask for: every reader takes a design of exactly
// DESIGN_FILE_CUT_LIMIT cuts and refuses one more, before cutting, leaving the design it was
// given as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/files/GemcadFiles.h"
#include "core/files/LpzFile.h"
#include "core/geometry/PlaneCut.h"
#include "core/geometry/TierCuts.h"
#include "core/model/Design.h"
#include "tests/files/DesignFileTestSupport.h"
#include "tests/support/CutCountText.h"
#include "tests/support/TestPaths.h"

using namespace files_test;

namespace {

// The cube and a table tier of plane-only facets, `cuts` facets in all: the .lpz reader cuts
// each one in, the .gem reader keeps each one as a record.
Design designOfCuts(std::size_t cuts)
{
    Design design;
    design.resetToCube(1.0);
    Tier table;
    table.angle = 0;
    table.depth = 0.9;
    table.setName("T");
    for (std::size_t i = std::size_t(facetCount(design)); i < cuts; ++i) {
        Facet facet;
        facet.normal = Vec3d(0, 0, 1);
        table.facets.push_back(facet);
    }
    design.tiers.push_back(table);
    return design;
}

using Reader = std::function<bool(Design&, bool interactive)>;

// A reader of the design of `cuts` cuts in one format, its file made in `dir` by our writer.
Reader readerOf(const std::string& format, std::size_t cuts, const testing_support::TempDir& dir)
{
    if (format == "asc") {
        const std::string text = testing_support::ascTextOfCuts(cuts);
        return [text](Design& d, bool interactive) { return readAscBuffer(d, text.data(), text.size(), interactive); };
    }
    Design design = designOfCuts(cuts);
    const std::string path = dir.file(std::to_string(cuts) + "." + format);
    const int written = format == "gem" ? writeGemFile(design, path.c_str(), DesignWriteSettings())
                                        : writeLpzFile(design, path.c_str(), DesignWriteSettings());
    EXPECT_EQ(written, 0) << path;
    return [path](Design& d, bool interactive) { return loadDesignFile(d, path.c_str(), interactive); };
}

} // namespace

TEST(DesignCutLimit, EveryReaderTakesTheLimitAndRefusesOneMoreLeavingTheDesign)
{
    ASSERT_EQ(DESIGN_FILE_CUT_LIMIT, 4096u);
    struct Case {
        const char* format;
        bool interactive; // read as the design the user edits, or as a browser reads
        int facetsRead;   // what the design of DESIGN_FILE_CUT_LIMIT cuts holds once read
    };
    // .asc: four crown facets, the girdle's four and the bottom of the cube blank; .gem: every
    // record as stored; .lpz: the cube with its top cut down to the table (cut in and rebuilt).
    const Case cases[] = {
        {"asc", false, 9}, {"asc", true, 9}, {"gem", false, 4096}, {"gem", true, 4096}, {"lpz", true, 6}};
    testing_support::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + (c.interactive ? " edited" : " private"));
        Design design;
        const std::string example = "GemCad 5.0\ng 96 0.0\na -43.0 1.2 96 n P1 24 48 72 G cut first\n";
        ASSERT_TRUE(readAscBuffer(design, example.data(), example.size(), true));
        design.setName("mine");
        auto before = snapshot(design);

        EXPECT_FALSE(readerOf(c.format, DESIGN_FILE_CUT_LIMIT + 1, dir)(design, c.interactive));
        expectSameDesign(design, *before);
        EXPECT_STREQ(design.name, "mine");
        EXPECT_TRUE(design.loaded);

        ASSERT_TRUE(readerOf(c.format, DESIGN_FILE_CUT_LIMIT, dir)(design, c.interactive));
        EXPECT_EQ(facetCount(design), c.facetsRead);
        EXPECT_FALSE(design.mesh.empty());
    }
}

TEST(DesignCutLimit, CuttingByHandIsNotBounded)
{
    // DESIGN_FILE_CUT_LIMIT + 1 pending planes cut in at once as the cut tool does: four crown
    // planes, the rest far outside the stone (they cut nothing, so the test stays quick).
    Design design;
    design.resetToCube(1.0);
    queueTierCuts(design, 45, indexAnglesOfTeeth({24, 48, 72, 96}, 96), 0.9, true);
    for (std::size_t k = design.pendingCuts.size(); k <= DESIGN_FILE_CUT_LIMIT; ++k)
        queueCut(design, Vec3d(std::cos(double(k)), std::sin(double(k)), 0), 10.0);
    ASSERT_EQ(design.pendingCuts.size(), DESIGN_FILE_CUT_LIMIT + 1);
    design.previewCuts(false, true);
    design.commitPreviewFacets(false, true);
    EXPECT_EQ(facetCount(design), 10); // the cube's six and the four crown facets
}
