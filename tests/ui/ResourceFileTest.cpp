/*
 * Exercises readResourceFile and the global folder it reads from, against real files in a
 * temporary folder. A test writes a file, then asks for it by name and extension and gets either
 * its bytes followed by zero padding or nothing. The fixture swaps the folder setting in and out
 * around each test.
 */
#include "ui/ResourceFile.h"

#include <fstream>

#include <gtest/gtest.h>

#include "tests/support/TestPaths.h"

namespace {

class ResourceFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        saved_ = resourceFolder();
        setResourceFolder(dir_.path());
    }
    void TearDown() override { setResourceFolder(saved_); }
    void write(const std::string& file, const std::string& content)
    {
        std::ofstream(dir_.file(file), std::ios::binary) << content;
    }
    testing_support::TempDir dir_;
    std::string saved_;
};

TEST_F(ResourceFileTest, ReadsWholeFileWithZeroPadding)
{
    // The explicit 6 is needed: the fifth byte is zero and would end a plain C string there.
    const std::string content("BMF\3\0\xff", 6);
    write("font.fnt", content);
    auto bytes = readResourceFile("font", "fnt");
    ASSERT_TRUE(bytes);
    ASSERT_EQ(bytes->length, content.size());
    ASSERT_EQ(bytes->bytes.size(), content.size() + RESOURCE_PADDING);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes->data()), bytes->length), content);
    for (size_t i = content.size(); i < bytes->bytes.size(); ++i)
        EXPECT_EQ(bytes->bytes[i], 0) << i;
}

TEST_F(ResourceFileTest, EmptyFileIsPaddingOnly)
{
    write("empty.tga", "");
    auto bytes = readResourceFile("empty", "tga");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->length, 0u);
    EXPECT_EQ(bytes->bytes.size(), RESOURCE_PADDING);
}

TEST_F(ResourceFileTest, MissingFileOrFolderGivesNone)
{
    EXPECT_FALSE(readResourceFile("missing", "tga"));
    write("controls.tga", "x");
    EXPECT_FALSE(readResourceFile("controls", "fnt")); // same name, other extension
    // controls.tga exists by now, so the missing folder is the sole reason for this failure.
    setResourceFolder(dir_.file("nowhere"));
    EXPECT_FALSE(readResourceFile("controls", "tga"));
}

TEST_F(ResourceFileTest, FolderGetsItsSlash)
{
    write("a.b", "1");
    setResourceFolder(dir_.path()); // no trailing slash given
    EXPECT_EQ(resourceFolder().back(), '/');
    EXPECT_TRUE(readResourceFile("a", "b"));
}

} // namespace
