// Why a design file was refused: each kind of bad file, in each format, named with its reason,
// and each one refused by the reader too (the reason is for a file that really failed).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include <sys/stat.h>

#include "core/files/DesignFileProblem.h"
#include "core/files/LpzFile.h"
#include "core/model/Design.h"
#include "tests/support/CutCountText.h"
#include "tests/support/TestPaths.h"

namespace {

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string lpzTextOfCuts(std::size_t cuts)
{
    std::string text = "<Lapizor version=\"1000\"><index gear=\"96\"/><tier angle=\"0\" depth=\"0.9\">";
    for (std::size_t i = 0; i < cuts; ++i)
        text += "<facet nx=\"0\" ny=\"0\" nz=\"1\"/>";
    return text + "</tier></Lapizor>";
}

} // namespace

TEST(DesignFileProblem, EachRefusedFileIsNamedWithItsReason)
{
    testing_support::TempDir dir;
    const std::string gem = fileBytes(testing_support::fixturePath("cube.gem"));
    const std::string lpz = fileBytes(testing_support::fixturePath("cut-in.lpz"));
    ASSERT_GT(gem.size(), 100u);
    ASSERT_GT(lpz.size(), 100u);
    const std::string hugeNx("\x00\x00\x00\x00\x00\x00\xf0\x7f", 8); // +inf in place of nx
    const struct {
        const char* name;
        std::string bytes;
        DesignFileProblem problem;
        const char* text;
    } cases[] = {
        {"half.gem", gem.substr(0, gem.size() / 2), DesignFileProblem::ENDS_EARLY,
         "\"half.gem\" ends early: it is not a whole design file."},
        {"noise.gem", hugeNx + gem, DesignFileProblem::NOT_DESIGN, "\"noise.gem\" is not a design file."},
        {"half.lpz", lpz.substr(0, lpz.size() / 2), DesignFileProblem::ENDS_EARLY,
         "\"half.lpz\" ends early: it is not a whole design file."},
        {"page.lpz", "<html><body>Not found</body></html>", DesignFileProblem::NOT_DESIGN,
         "\"page.lpz\" is not a design file."},
        {"random.asc", "\x89PNG\r\n\x1a\n\x13\x07 zq%\xfe", DesignFileProblem::NOT_DESIGN,
         "\"random.asc\" is not a design file."},
        {"empty.gem", "", DesignFileProblem::EMPTY, "\"empty.gem\" is empty."},
        {"many.asc", testing_support::ascTextOfCuts(4097), DesignFileProblem::TOO_MANY_CUTS,
         "\"many.asc\" asks for more than 4,096 cuts."},
        {"many.lpz", lpzTextOfCuts(4097), DesignFileProblem::TOO_MANY_CUTS,
         "\"many.lpz\" asks for more than 4,096 cuts."},
        {"notes.txt", "GemCad 5.0\n", DesignFileProblem::NOT_DESIGN, "\"notes.txt\" is not a design file."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.name);
        std::ofstream(path, std::ios::binary) << c.bytes;
        Design design;
        ASSERT_FALSE(loadDesignFile(design, path.c_str(), true)) << "the reader takes it";
        EXPECT_EQ(findDesignFileProblem(path), c.problem);
        EXPECT_EQ(designFileProblemText(path), c.text);
    }
}

TEST(DesignFileProblem, AFileThatCannotBeReadGivesTheSystemsReason)
{
    testing_support::TempDir dir;
    const std::string folder = dir.file("folder.gem");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const struct {
        std::string path;
        const char* text;
    } cases[] = {
        {folder, "\"folder.gem\" cannot be read: Is a directory."},
        {dir.file("gone.asc"), "\"gone.asc\" cannot be read: No such file or directory."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Design design;
        ASSERT_FALSE(loadDesignFile(design, c.path.c_str(), true));
        int error = 0;
        EXPECT_EQ(findDesignFileProblem(c.path, &error), DesignFileProblem::CANNOT_READ);
        EXPECT_NE(error, 0);
        EXPECT_EQ(designFileProblemText(c.path), c.text);
    }
}
