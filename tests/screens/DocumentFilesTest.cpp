// The file side of the document commands: export by name, save names, the date of a new design
// and the repair of an open solid.
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "core/files/GemcadFiles.h"
#include "core/model/Design.h"
#include "screens/DocumentFiles.h"
#include "tests/support/TestPaths.h"

namespace {

// Binary mode keeps line ends as they were written. A file that cannot be opened gives an empty
// string, because the iterator of a failed stream equals the end iterator at once.
std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool exists(const std::string& path) { return std::ifstream(path).good(); }

// Makes currentDesign a cube for one test.
class CurrentCube {
public:
    CurrentCube()
    {
        previous_ = currentDesign;
        currentDesign = &design_;
        design_.resetToCube(1.0);
    }
    // The body runs before design_ is destroyed, so currentDesign is back on the earlier design
    // while the cube still exists.
    ~CurrentCube() { currentDesign = previous_; }
    Design& design() { return design_; }

private:
    Design design_;
    Design* previous_ = nullptr;
};

TEST(DocumentFiles, ExportPicksTheWriterByTheEnding)
{
    CurrentCube cube;
    testing_support::TempDir dir;
    // The endings match in either case, and the dot is part of them: "stl" alone names no format.
    const struct {
        const char* name;
        const char* contains; // null: no file is written
    } cases[] = {
        {"a.STL", "solid gem"}, {"a.asc", "GemCad 5.0"}, {"a.dxf", "AC1006"}, {"a.obj", "v "},
        {"a.GEM", ""},          {"a.txt", nullptr},      {"stl", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.name);
        const int result = exportDesign(path.c_str());
        if (!c.contains) {
            EXPECT_EQ(result, EXPORT_UNKNOWN_ENDING);
            EXPECT_FALSE(designWriteSucceeded(result));
            EXPECT_FALSE(exists(path));
            continue;
        }
        EXPECT_TRUE(designWriteSucceeded(result)) << result;
        const std::string text = readAll(path);
        EXPECT_NE(text.find(c.contains), std::string::npos);
        // rfind with position 0 can match only at the very start, so the words must open the file
        // and not just occur in it.
        if (std::string(c.name) == "a.STL") {
            EXPECT_EQ(text.rfind("solid gem", 0), 0u);
        }
    }
    // The ending is known here, but the folder does not exist, so the failure comes from the
    // writing. The next two lines fix how results are judged: writing nothing is a failure, a
    // shortened header text still a success.
    EXPECT_FALSE(designWriteSucceeded(exportDesign(dir.file("missing/a.stl").c_str())));
    EXPECT_FALSE(designWriteSucceeded(FILE_WRITE_NOTHING));
    EXPECT_TRUE(designWriteSucceeded(GEM_HEADER_TEXT_CUT));
}

TEST(DocumentFiles, NamesOfferedAndWritten)
{
    EXPECT_EQ(designFileName("oval", "lpz"), "oval.lpz");
    EXPECT_EQ(designFileName("", "gem"), "Untitled.gem");
    const std::string longName(300, 'x');
    EXPECT_EQ(designFileName(longName.c_str(), "lpz").size(), 304u) << "never cut short";
    // A known ending is kept in the case the user typed. Another ending is not replaced but
    // extended, so "a.gem" becomes "a.gem.lpz" and cannot overwrite a GEM file of that name.
    const struct {
        const char* chosen;
        const char* written;
    } cases[] = {
        {"/d/a.lpz", "/d/a.lpz"}, {"/d/a.LPZ", "/d/a.LPZ"}, {"/d/a.gem", "/d/a.gem.lpz"}, {"/d/a", "/d/a.lpz"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        EXPECT_EQ(lpzSavePath(c.chosen), c.written);
    }
    EXPECT_TRUE(pathEndsWith("a.LPZ", ".lpz"));
    // A path shorter than the ending must give false: "lpz" has three characters, ".lpz" four.
    EXPECT_FALSE(pathEndsWith("lpz", ".lpz"));
    EXPECT_FALSE(pathEndsWith("", ".lpz"));
}

TEST(DocumentFiles, MonthAndYearInEnglish)
{
    std::tm date {};
    // std::tm counts years from 1900 and months from 0, so 124 and 2 mean March 2024.
    date.tm_year = 124;
    date.tm_mon = 2;
    date.tm_mday = 5;
    EXPECT_EQ(monthYearText(date), "March 2024");
    date.tm_mon = 11;
    date.tm_year = 99;
    EXPECT_EQ(monthYearText(date), "December 1999");
}

// The sum comes from the stored metrics, not from the tiers, so after an edit of the tiers it is
// right only once computeMetrics has run.
int facetCount(const Design& d)
{
    return d.metrics.pavilionFacetCount + d.metrics.girdleFacetCount + d.metrics.crownFacetCount;
}

TEST(DocumentFiles, AnOpenSolidIsRepairedOnlyWhenTheRebuildKeepsEveryFacet)
{
    const struct {
        bool duplicateFacet; // the rebuild merges it: the counts differ
        bool closedAfter;
    } cases[] = {{false, true}, {true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.duplicateFacet);
        Design design;
        design.resetToCube(1.0);
        {
            // The block ends the guard before facetCount and repairOpenSolid are called, so both
            // run with the lock free.
            MutexGuard guard(design.lock);
            ASSERT_TRUE(design.isClosed());
            // Moving a corner in one facet alone parts it from the same corner in its neighbours,
            // which opens the solid.
            design.tiers[0].facets[0].points[0].x += 0.05;
            if (c.duplicateFacet) {
                const Facet copy = design.tiers[1].facets[1];
                design.tiers[1].facets.push_back(copy);
            }
            design.computeMetrics();
            ASSERT_FALSE(design.isClosed());
        }
        const int before = facetCount(design);
        repairOpenSolid(design);
        MutexGuard guard(design.lock);
        EXPECT_EQ(design.isClosed(), c.closedAfter);
        // The count stays the same in both rows: the first rebuild keeps the facets, and in the
        // second the design is left open as it was.
        EXPECT_EQ(facetCount(design), before);
    }
}

TEST(DocumentFiles, ALoadFailsWithoutTouchingTheDesign)
{
    testing_support::TempDir dir;
    // The unnamed stream is destroyed at the end of the statement, so the file is flushed and
    // closed before it is loaded. Its text stops inside a tag.
    std::ofstream(dir.file("broken.lpz")) << "<Lapizor version=\"1000\"><tier";
    Design design;
    design.resetToCube(1.0);
    design.setName("kept");
    for (const std::string& path : {dir.file("broken.lpz"), dir.file("missing.asc"), dir.file("a.txt")}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(loadDesignRepairingSolid(design, path.c_str()));
        EXPECT_STREQ(design.name, "kept");
        EXPECT_EQ(design.tiers.size(), 3u);
    }
    const std::string good = testing_support::sourceDir() + "/tests/files/samples/smallest-square.asc";
    ASSERT_TRUE(loadDesignRepairingSolid(design, good.c_str()));
    EXPECT_STREQ(design.name, "smallest-square");
}

} // namespace
