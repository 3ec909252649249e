// The one number reader and writer and the one atomic writer that the settings store and the
// design files share.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/model/AtomicFile.h"
#include "core/model/NumberText.h"
#include "tests/support/TestPaths.h"

namespace {

// The reader returns a pointer just past the number, or null if the text does not start with one.
// It takes the longest valid start and leaves the rest to the caller: "1e3x" gives 1000 and stops
// at the x, while "1e" gives 1 and stops at the e.
TEST(ScanDecimal, TakesPlainDecimalsOnly)
{
    const struct {
        const char* text;
        bool number;
        double value;
        int length;
        const char* why;
    } cases[] = {
        {"0.7 rest", true, 0.7, 3, "stops at the blank"},
        {"-3", true, -3, 2, "a sign"},
        {"1e3x", true, 1000, 3, "an exponent"},
        {"1e", true, 1, 1, "an exponent without digits is not part of it"},
        {".5", true, 0.5, 2, "no integer digits"},
        {"5.", true, 5, 2, "no fraction digits"},
        {"0x10", true, 0, 1, "hexadecimal is not read as such"},
        {"inf", false, 0, 0, "infinity is not a number here"},
        {"nan", false, 0, 0, "nor is nan"},
        {".", false, 0, 0, "a point alone"},
        {" 1", false, 0, 0, "blanks are the caller's"},
        {"1e999", false, 0, 0, "overflow"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // A value that no case expects, so a write on failure shows up.
        double value = 42;
        const char* end = scanDecimal(c.text, value);
        EXPECT_EQ(end != nullptr, c.number);
        // The pointer is tested again because the check above does not stop the test, and a length
        // cannot be taken from null.
        if (c.number && end) {
            EXPECT_EQ(value, c.value);
            EXPECT_EQ(end - c.text, c.length);
        } else {
            EXPECT_EQ(value, 42) << "left untouched";
        }
    }
}

// The float 0.7 is really about 0.69999999, which six digits round to 0.700000. With no digits
// asked for, the point is left out too.
TEST(FormatFixed, WritesThePointWhateverTheDigits)
{
    EXPECT_EQ(formatFixed(0.7f, 6), "0.700000");
    EXPECT_EQ(formatFixed(255.0, 0), "255");
    EXPECT_EQ(formatFixed(-1.5, 1), "-1.5");
}

// A file that cannot be opened reads as an empty text, so the comparisons below fail instead of
// crashing.
std::string contents(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ReplaceFileAtomically, WritesWithTheModeAndKeepsTheOldFileOnFailure)
{
    testing_support::TempDir dir;
    const std::string path = dir.file("settings");
    ASSERT_TRUE(replaceFileAtomically(path, "first", 0600));
    struct stat info { };
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // st_mode also holds the file type, so the permission bits are masked out before comparing.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // With no mode given the file gets 0644, even though the file it replaces had 0600: the old
    // permissions are not carried over.
    ASSERT_TRUE(replaceFileAtomically(path, "second"));
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    EXPECT_EQ(contents(path), "second");

    EXPECT_FALSE(replaceFileAtomically(dir.file("missing/settings"), "x")) << "no such folder";
    EXPECT_FALSE(replaceFileAtomically("", "x"));
    // After both failed calls the good file still has its last content.
    EXPECT_EQ(contents(path), "second");
}

// Written piece by piece: only a commit replaces the file; a writer ended before it leaves the
// previous file and no temporary file beside it.
TEST(AtomicFileWriter, OnlyTheCommitReplacesTheFile)
{
    testing_support::TempDir dir;
    const std::string path = dir.file("animation");
    ASSERT_TRUE(replaceFileAtomically(path, "before"));
    {
        // The inner block ends the writer's life without a commit, after part of the text was
        // already written.
        AtomicFileWriter writer;
        ASSERT_TRUE(writer.open(path));
        EXPECT_TRUE(writer.write("half", 4));
    }
    EXPECT_EQ(contents(path), "before");
    AtomicFileWriter writer;
    // The same path can be opened again after an abandoned attempt, and "half" must not turn up in
    // the new content.
    ASSERT_TRUE(writer.open(path));
    EXPECT_TRUE(writer.write("new ", 4));
    EXPECT_TRUE(writer.write("content", 7));
    EXPECT_TRUE(writer.commit());
    EXPECT_FALSE(writer.isOpen());
    EXPECT_FALSE(writer.write("late", 4)) << "after the commit";
    EXPECT_EQ(contents(path), "new content");
    // Counting the regular files shows that neither the abandoned writer nor the committed one
    // left a temporary file in the folder.
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        entries += entry.is_regular_file();
    EXPECT_EQ(entries, 1);
}

} // namespace
