// The desktop trash in a private home: where a file goes, its info file (Path= escaped,
// DeletionDate= now), free names for a second file of the same name, and nothing lost or left
// behind when the move fails.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/Trash.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TestPaths.h"

namespace fs = std::filesystem;
using testing_support::readFileBytes;
using testing_support::TempDir;
using testing_support::TempHome;

namespace {

// The value of `key=` in an info file's text ("" when absent).
std::string infoValue(const std::string& text, const std::string& key)
{
    // The line break in front keeps the key from matching in the middle of a line. A key on the
    // very first line would not be found, but the header stands there.
    const std::size_t at = text.find("\n" + key + "=");
    if (at == std::string::npos)
        return "";
    // The match starts at the line break, so 2 more than the key's length skips that and the
    // equals sign: for "\nPath=/x" found at 0 the value starts at 6. Without a closing line break
    // the value runs to the end of the text.
    const std::size_t start = at + key.size() + 2;
    return text.substr(start, text.find('\n', start) - start);
}

std::time_t parseLocalDate(const std::string& date)
{
    std::tm local {};
    // A negative value makes mktime work out whether daylight saving time applies on that date; 0
    // would shift summer dates by an hour.
    local.tm_isdst = -1;
    if (!strptime(date.c_str(), "%Y-%m-%dT%H:%M:%S", &local))
        return 0;
    return std::mktime(&local);
}

TEST(TrashPath, EscapesAllButUnreservedBytesAndSlashes)
{
    // Escaping works on bytes, so the two-byte letter at the end becomes two escapes. The percent
    // sign is escaped too, otherwise decoding could not restore the name.
    EXPECT_EQ(percentEncodePath("/home/u/a b%c\xC3\xA9.gem"), "/home/u/a%20b%25c%C3%A9.gem");
    EXPECT_EQ(percentEncodePath("/x/-_.!~*'()"), "/x/-_.!~*'()");
    EXPECT_EQ(percentDecodePath("/home/u/a%20b%25c%C3%A9.gem"), "/home/u/a b%c\xC3\xA9.gem");
    // A percent sign without two hex digits after it is kept as it stands, whether the text ends
    // early or the digits are wrong.
    EXPECT_EQ(percentDecodePath("50%"), "50%");
    EXPECT_EQ(percentDecodePath("%4"), "%4");
    EXPECT_EQ(percentDecodePath("%zz"), "%zz");
}

TEST(TrashInfo, HoldsTheHeaderPathAndLocalDate)
{
    std::tm local {};
    // The tm structure counts years from 1900 and months from 0, so month 11 is the December
    // expected below.
    local.tm_year = 2026 - 1900;
    local.tm_mon = 11;
    local.tm_mday = 16;
    local.tm_hour = 9;
    local.tm_min = 5;
    local.tm_sec = 7;
    local.tm_isdst = -1;
    EXPECT_EQ(trashInfoText("/a b", std::mktime(&local)),
              "[Trash Info]\nPath=/a%20b\nDeletionDate=2026-12-16T09:05:07\n");
}

// The test framework builds a new fixture for each test, so each has its own home and the names
// used by one test are free again in the next.
class TrashTest : public testing::Test {
protected:
    std::string trash() const { return home.path() + "/.local/share/Trash"; }
    TempHome home;
};

TEST_F(TrashTest, AFileLandsInFilesWithItsInfo)
{
    const std::string folder = home.path() + "/designs dir";
    fs::create_directories(folder);
    const std::string path = folder + "/oval 1.gem";
    std::ofstream(path) << "oval";
    std::string trashedAs;
    const std::time_t before = std::time(nullptr);
    ASSERT_TRUE(moveToTrash(path, &trashedAs));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(trashedAs, trash() + "/files/oval 1.gem");
    EXPECT_EQ(readFileBytes(trashedAs), "oval");
    const std::string info = readFileBytes(trash() + "/info/oval 1.gem.trashinfo");
    // Searching backwards from position 0 can match only there, so this asks whether the text
    // starts with the header.
    EXPECT_EQ(info.rfind("[Trash Info]\n", 0), 0u) << info;
    EXPECT_EQ(infoValue(info, "Path"), percentEncodePath(path));
    EXPECT_EQ(percentDecodePath(infoValue(info, "Path")), path);
    const std::time_t when = parseLocalDate(infoValue(info, "DeletionDate"));
    // The date has whole seconds and is taken after "before", so a minute's tolerance stands in
    // for an exact match.
    EXPECT_LE(std::abs(double(when - before)), 60.0) << info;
}

TEST_F(TrashTest, ASecondFileOfTheSameNameGetsAFreeName)
{
    const std::string path = home.path() + "/oval.gem";
    // Each move takes the file away, so the same path can be written again. The first keeps its
    // name; later ones get a number from 2 up after the whole name, extension included.
    for (const char* text : {"one", "two", "three"}) {
        std::ofstream(path) << text;
        ASSERT_TRUE(moveToTrash(path));
    }
    EXPECT_EQ(readFileBytes(trash() + "/files/oval.gem"), "one");
    EXPECT_EQ(readFileBytes(trash() + "/files/oval.gem.2"), "two");
    EXPECT_EQ(readFileBytes(trash() + "/files/oval.gem.3"), "three");
    EXPECT_TRUE(fs::exists(trash() + "/info/oval.gem.3.trashinfo"));

    // A name left in files/ without its info is never replaced.
    fs::remove(trash() + "/info/oval.gem.trashinfo");
    // The info name oval.gem.trashinfo is free again, but files/oval.gem is still taken. A name
    // must be free in both folders, so this file becomes oval.gem.4, and no info may stay behind
    // for the old name.
    std::ofstream(path) << "four";
    ASSERT_TRUE(moveToTrash(path));
    EXPECT_EQ(readFileBytes(trash() + "/files/oval.gem"), "one");
    EXPECT_EQ(readFileBytes(trash() + "/files/oval.gem.4"), "four");
    EXPECT_FALSE(fs::exists(trash() + "/info/oval.gem.trashinfo"));
}

TEST_F(TrashTest, AFailedMoveRemovesTheInfoAndKeepsTheFile)
{
    const std::string path = home.path() + "/oval.gem";
    std::ofstream(path) << "kept";
    // Takes the place of the rename step and fails with EXDEV, the error a rename gives between
    // two file systems. By then the info file may exist, so it has to be removed again.
    const EntryRename refuse = [](const std::string&, const std::string&) {
        errno = EXDEV;
        return false;
    };
    EXPECT_FALSE(moveToTrash(path, nullptr, refuse));
    EXPECT_EQ(readFileBytes(path), "kept");
    // is_empty throws for a missing folder, so these checks also need both folders to have been
    // made.
    EXPECT_TRUE(fs::is_empty(trash() + "/info"));
    EXPECT_TRUE(fs::is_empty(trash() + "/files"));
}

TEST_F(TrashTest, FoldersAndMissingFilesAreRefused)
{
    fs::create_directories(home.path() + "/sub/inner");
    EXPECT_FALSE(moveToTrash(home.path() + "/sub"));
    EXPECT_TRUE(fs::exists(home.path() + "/sub/inner"));
    EXPECT_FALSE(moveToTrash(home.path() + "/missing.gem"));
}

TEST_F(TrashTest, AHomeTrashThatCannotBeMadeRefusesAndKeepsTheFile)
{
    const std::string data = home.path() + "/data";
    fs::create_directories(data);
    // A plain file holds the name that the trash folder needs, so the folder can't be created.
    std::ofstream(data + "/Trash") << "not a folder";
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    const std::string path = home.path() + "/oval.gem";
    std::ofstream(path) << "kept";
    // An empty path is how trashFolderFor reports that there is no usable trash.
    EXPECT_EQ(trashFolderFor(path), "");
    EXPECT_FALSE(moveToTrash(path));
    EXPECT_EQ(readFileBytes(path), "kept");
}

TEST_F(TrashTest, XdgDataHomeNamesTheHomeTrash)
{
    const std::string data = home.path() + "/elsewhere";
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    const std::string path = home.path() + "/oval.gem";
    std::ofstream(path) << "x";
    ASSERT_TRUE(moveToTrash(path));
    EXPECT_TRUE(fs::exists(data + "/Trash/files/oval.gem"));
    EXPECT_TRUE(fs::exists(data + "/Trash/info/oval.gem.trashinfo"));
}

TEST(MountTrash, ASharedStickyTrashHoldsAFolderPerUserElseTheUsersOwn)
{
    const std::string uid = std::to_string(::getuid());
    TempDir sticky, plain, linked, none;
    // The mode is set in a separate step, because the process's umask would cut the one given at
    // creation. The three cases differ in one point each: a real folder with the sticky bit, one
    // without it, and a link to the sticky one. Only the first is used as a shared trash.
    fs::create_directory(sticky.file(".Trash"));
    ::chmod(sticky.file(".Trash").c_str(), 01777);
    fs::create_directory(plain.file(".Trash"));
    ::chmod(plain.file(".Trash").c_str(), 0777);
    fs::create_directory_symlink(sticky.file(".Trash"), linked.file(".Trash"));
    EXPECT_EQ(mountTrashFolder(sticky.path()), sticky.file(".Trash/" + uid));
    EXPECT_TRUE(fs::is_directory(sticky.file(".Trash/" + uid)));
    EXPECT_EQ(mountTrashFolder(plain.path()), plain.file(".Trash-" + uid));
    EXPECT_EQ(mountTrashFolder(linked.path()), linked.file(".Trash-" + uid));
    EXPECT_EQ(mountTrashFolder(none.path()), none.file(".Trash-" + uid));
    struct stat info { };
    ASSERT_EQ(::stat(none.file(".Trash-" + uid).c_str(), &info), 0);
    // The user's own trash is open to its owner alone, whatever the umask.
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    TempDir hostile;
    // The link leads to a real folder, so a check that followed links would accept it. The result
    // is empty, with no further place tried.
    fs::create_directory_symlink(none.path(), hostile.file(".Trash-" + uid));
    EXPECT_EQ(mountTrashFolder(hostile.path()), "") << "a link planted as the user's trash";
}

} // namespace
