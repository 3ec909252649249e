// The browser's file operations on a private folder: size texts, typed names, no-replace renames
// and pastes that never lose or damage a file, a full disk met through the write sink; what a path
// names, and the removal of an empty folder.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/FileOperations.h"
#include "platform/PathKind.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TestPaths.h"

namespace fs = std::filesystem;
using testing_support::readFileBytes;
using testing_support::TempDir;
using testing_support::writeFileBytes;

namespace {

// Bytes that differ from block to block, so a dropped or repeated block shows.
std::string patternBytes(std::size_t size)
{
    std::string bytes(size, '\0');
    // The 7 * i part repeats every 256 bytes, so by itself it would make equal blocks of 4096; i /
    // 4096 shifts each block by one. Byte 0 is 0, byte 4096 is (28672 + 1) & 0xFF = 1, and byte
    // 8192 is 2.
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 4096) & 0xFF);
    return bytes;
}

// Lists hidden names too, so a temporary that starts with a dot would be seen. The order of a
// directory_iterator is unspecified, hence the sort before a list is compared.
std::vector<std::string> entriesOf(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A disk that fills after `room` bytes.
class FullDisk : public FileWriteSink {
public:
    explicit FullDisk(std::size_t room) : room_(room) { }
    ssize_t write(int fd, const void* data, std::size_t size) override
    {
        if (room_ == 0) {
            errno = ENOSPC;
            return -1;
        }
        // Takes what still fits, as a real disk does: a short count first, and ENOSPC only on the
        // next call. With room for 9999, a caller that offers 10000 bytes in any split gets 9999
        // accepted in total and then -1, so code that ignores short counts is caught as well.
        const std::size_t n = std::min(size, room_);
        room_ -= n;
        return FileWriteSink::write(fd, data, n);
    }

private:
    std::size_t room_;
};

TEST(FileSizeText, BytesUpTo1024ThenWholeKbThenMbWithOneDecimal)
{
    // Each limit belongs to the smaller unit: 1024 is still in bytes and 1048576 still in Kb. One
    // byte more changes the unit, and Kb are cut to whole ones, so 1025 gives 1 Kb. 5 * 1048576 +
    // 524288 is five and a half Mb.
    const struct {
        uint64_t size;
        const char* text;
    } cases[] = {{0, "0 bytes"},       {1024, "1024 bytes"}, {1025, "1 Kb"},
                 {1048576, "1024 Kb"}, {1048577, "1.0 Mb"},  {5 * 1048576 + 524288, "5.5 Mb"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(fileSizeText(c.size), c.text);
    }
}

// The entry's own size goes through the table above: a link shows its own length, not its
// target's.
TEST(FileSizeText, EntriesOnDiskLinksMissingAndFolders)
{
    TempDir dir;
    const std::string big = dir.file("big");
    writeFileBytes(big, "");
    // Sets the length without writing a megabyte of data. 1048577 is the first size shown in Mb.
    ASSERT_EQ(::truncate(big.c_str(), 1048577), 0);
    // The link's text is the relative name "big", three characters, which is where the "3 bytes"
    // below comes from. Following the link would give "1.0 Mb".
    ASSERT_EQ(::symlink("big", dir.file("link").c_str()), 0);
    const struct {
        std::string path;
        bool isFolder;
        const char* text;
    } cases[] = {{big, false, "1.0 Mb"},
                 {dir.file("link"), false, "3 bytes"},
                 {dir.file("missing"), false, "(Error)"},
                 {dir.path(), true, "(Folder)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(entrySizeText(c.path, c.isFolder), c.text);
    }
}

TEST(EntryNames, OnlyNamesThatStayInTheFolder)
{
    // Slash, backslash and control bytes are refused anywhere in a name, while bytes above 0x7F,
    // as in the UTF-8 "é", pass. The limit of 255 counts bytes. The name with a zero byte is built
    // with its length of 3, because a plain literal would end at the zero and test just "a", an
    // allowed name.
    const struct {
        std::string name;
        bool allowed;
    } cases[] = {{"round", true},
                 {"v1.2", true},
                 {"caf\xC3\xA9", true},
                 {"", false},
                 {".", false},
                 {"..", false},
                 {"../evil", false},
                 {"a/b", false},
                 {"a\\b", false},
                 {std::string("a\0b", 3), false},
                 {"tab\there", false},
                 {"del\x7F", false},
                 {std::string(255, 'x'), true},
                 {std::string(256, 'x'), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isAllowedEntryName(c.name), c.allowed);
    }
}

TEST(RenameNoReplace, MovesOntoAFreeNameOnlyAndNeverReplaces)
{
    TempDir dir;
    writeFileBytes(dir.file("oval.gem"), "oval");
    writeFileBytes(dir.file("round.gem"), "round");
    // A plain rename would succeed here and destroy the old round.gem, so both contents are read
    // back after the refusal.
    EXPECT_FALSE(renameNoReplace(dir.file("oval.gem"), dir.file("round.gem")));
    EXPECT_EQ(readFileBytes(dir.file("oval.gem")), "oval");
    EXPECT_EQ(readFileBytes(dir.file("round.gem")), "round");
    EXPECT_TRUE(renameNoReplace(dir.file("oval.gem"), dir.file("pear.gem")));
    EXPECT_EQ(readFileBytes(dir.file("pear.gem")), "oval");
    EXPECT_FALSE(fs::exists(dir.file("oval.gem")));

    ASSERT_TRUE(createFolderEntry(dir.file("v1.2")));
    // v2 stays empty on purpose: a plain rename of a folder onto an empty folder replaces it
    // without an error, so this is the case where a missing no-replace check would show.
    ASSERT_TRUE(createFolderEntry(dir.file("v2")));
    EXPECT_FALSE(createFolderEntry(dir.file("v2")));
    EXPECT_FALSE(renameNoReplace(dir.file("v1.2"), dir.file("v2")));
    EXPECT_TRUE(renameNoReplace(dir.file("v1.2"), dir.file("v3")));
    EXPECT_TRUE(fs::is_directory(dir.file("v3")));
}

// Two separate folders for each test, so that what a paste leaves in the target can be listed
// without the source in the way. SetUp only builds the paths: source does not exist until a test
// writes it, and folder ends in a slash so a name can be appended directly.
class Paste : public testing::Test {
protected:
    void SetUp() override
    {
        source = from.path() + "/oval.gem";
        folder = to.path() + "/";
    }
    TempDir from, to;
    std::string source, folder;
};

TEST_F(Paste, CopiesEveryByteOfWholeAndPartBlocks)
{
    // An empty file, one block, two blocks, and one block with a single byte over: the sizes where
    // a copy loop may stop early or write a stale tail.
    for (const std::size_t size : {std::size_t(0), std::size_t(4096), std::size_t(8192), std::size_t(4097)}) {
        SCOPED_TRACE(size);
        const std::string bytes = patternBytes(size);
        writeFileBytes(source, bytes);
        EXPECT_EQ(pasteFileInto(folder, source, false), PasteStatus::Done);
        EXPECT_EQ(readFileBytes(folder + "oval.gem"), bytes);
        EXPECT_EQ(readFileBytes(source), bytes);
        EXPECT_EQ(entriesOf(to.path()), std::vector<std::string> {"oval.gem"}) << "no temporary left";
        // Frees the name for the next size, which would otherwise end in TargetExists.
        fs::remove(folder + "oval.gem");
    }
}

TEST_F(Paste, LongNamesAreKeptWhole)
{
    // With ".gem" the names are 74 and 255 bytes long. 255 is the longest name allowed, so a
    // temporary named by adding something to the target's name would not fit.
    for (const std::size_t length : {std::size_t(70), std::size_t(251)}) {
        SCOPED_TRACE(length);
        const std::string name = std::string(length, 'n') + ".gem";
        writeFileBytes(from.file(name), "long");
        EXPECT_EQ(pasteFileInto(folder, from.file(name), false), PasteStatus::Done);
        EXPECT_EQ(readFileBytes(to.file(name)), "long");
    }
}

TEST_F(Paste, ATakenNameLeavesBothFilesAsTheyWere)
{
    writeFileBytes(source, "source");
    writeFileBytes(folder + "oval.gem", "target");
    ::chmod((folder + "oval.gem").c_str(), 0); // unreadable: still taken, never emptied
    // Asked as a cut, the harder case: a refused paste must not go on to remove the source.
    EXPECT_EQ(pasteFileInto(folder, source, true), PasteStatus::TargetExists);
    ::chmod((folder + "oval.gem").c_str(), 0644);
    EXPECT_EQ(readFileBytes(source), "source");
    EXPECT_EQ(readFileBytes(folder + "oval.gem"), "target");
    EXPECT_EQ(entriesOf(to.path()), std::vector<std::string> {"oval.gem"});

    ::symlink("nowhere", (folder + "link.gem").c_str()); // a dangling link is a taken name too
    writeFileBytes(from.file("link.gem"), "x");
    // A test for existence that follows links would report this name as free, since the link leads
    // nowhere.
    EXPECT_EQ(pasteFileInto(folder, from.file("link.gem"), false), PasteStatus::TargetExists);
}

TEST_F(Paste, AFullDiskGivesAWriteFailureAndLeavesNothing)
{
    const std::string bytes = patternBytes(10000);
    writeFileBytes(source, bytes);
    // The disk fails on the first write, after part of the file, and one byte before the end (9999
    // of 10000).
    for (const std::size_t room : {std::size_t(0), std::size_t(4096), std::size_t(9999)}) {
        SCOPED_TRACE(room);
        // A new disk for each turn, because room_ is used up by the writes.
        FullDisk disk(room);
        EXPECT_EQ(pasteFileInto(folder, source, true, disk), PasteStatus::WriteFailed);
        EXPECT_TRUE(entriesOf(to.path()).empty());
        EXPECT_EQ(readFileBytes(source), bytes) << "a cut source stays";
    }
}

TEST_F(Paste, ASyncFailureIsAWriteFailure)
{
    // Only sync is replaced; the inherited write puts the bytes on disk. The paste therefore fails
    // after a complete copy, and that copy must still be removed rather than reported as Done.
    struct FailingSync : FileWriteSink {
        int sync(int) override
        {
            errno = EIO;
            return -1;
        }
    } disk;
    writeFileBytes(source, "bytes");
    EXPECT_EQ(pasteFileInto(folder, source, false, disk), PasteStatus::WriteFailed);
    EXPECT_TRUE(entriesOf(to.path()).empty());
}

TEST_F(Paste, AVanishedOrUnreadableSourceGivesAReadFailure)
{
    // Nothing has written source in this test, so the path is missing here.
    EXPECT_EQ(pasteFileInto(folder, source, false), PasteStatus::ReadFailed);
    // Opening a pipe for reading normally blocks until a writer opens it, which would hang this
    // test. The paste is asked as a cut, so the pipe must also still be there afterwards.
    ASSERT_EQ(::mkfifo(source.c_str(), 0644), 0); // no writer: must not wait for one
    EXPECT_EQ(pasteFileInto(folder, source, true), PasteStatus::ReadFailed);
    EXPECT_TRUE(fs::exists(fs::symlink_status(source)));
    fs::remove(source);
    // A folder can be opened read-only on Linux but not read as a file, so success of the open
    // alone proves nothing.
    ASSERT_TRUE(createFolderEntry(source));
    EXPECT_EQ(pasteFileInto(folder, source, false), PasteStatus::ReadFailed);
    EXPECT_TRUE(entriesOf(to.path()).empty());
}

TEST_F(Paste, ACutMovesTheFileOnceTheCopyIsInPlace)
{
    writeFileBytes(source, "moved");
    ::chmod(source.c_str(), 0640);
    EXPECT_EQ(pasteFileInto(folder, source, true), PasteStatus::Done);
    EXPECT_FALSE(fs::exists(source));
    EXPECT_EQ(readFileBytes(folder + "oval.gem"), "moved");
    struct stat info { };
    ASSERT_EQ(::stat((folder + "oval.gem").c_str(), &info), 0);
    // The mask drops the file type bits of st_mode. 0640 differs from the 0644 that a new file
    // usually gets, so a copy that did not carry the source's permissions would show.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST(EntryNameOfPath, WhatFollowsTheLastSlashAndOnlyThat)
{
    EXPECT_EQ(entryNameOfPath("/home/u/oval.gem"), "oval.gem");
    EXPECT_EQ(entryNameOfPath("/home/u/a\\b.gem"), "a\\b.gem"); // '\' is a name character
    EXPECT_EQ(entryNameOfPath("plain"), "plain");
}

// What the screens ask of a path before they read or move it, and the one way a folder is removed.
TEST(PathKindTest, NamesFilesFoldersLinksAndNothingWithTheSystemsReason)
{
    TempDir dir;
    writeFileBytes(dir.file("round.gem"), "round");
    ASSERT_TRUE(createFolderEntry(dir.file("folder")));
    ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("round.gem", dir.file("link").c_str()), 0);
    ASSERT_EQ(::symlink("gone.gem", dir.file("dangling").c_str()), 0);
    // Without following, a link is OTHER even when it leads to a file, and a dangling one still
    // counts as something there. The last row uses a file as if it were a folder, which gives
    // ENOTDIR instead of ENOENT.
    const struct {
        const char* name;
        bool followLinks;
        PathKind kind;
        int error;
    } cases[] = {
        {"round.gem", true, PathKind::FILE, 0},
        {"folder", true, PathKind::FOLDER, 0},
        {"pipe", true, PathKind::OTHER, 0},
        {"link", true, PathKind::FILE, 0},
        {"link", false, PathKind::OTHER, 0},
        {"dangling", true, PathKind::NONE, ENOENT},
        {"dangling", false, PathKind::OTHER, 0},
        {"missing", true, PathKind::NONE, ENOENT},
        {"round.gem/x", true, PathKind::NONE, ENOTDIR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.followLinks ? " followed" : " itself"));
        // Starts at a value that no row expects, so the rows with 0 prove that a success writes
        // the reason too.
        int error = -1;
        EXPECT_EQ(pathKind(dir.file(c.name), c.followLinks, &error), c.kind);
        EXPECT_EQ(error, c.error);
    }
    EXPECT_EQ(pathKind(dir.file("folder")), PathKind::FOLDER) << "links followed, no reason asked";
}

TEST(RemoveEmptyFolderTest, RemovesAnEmptyFolderOnlyAndNeverAFile)
{
    TempDir dir;
    ASSERT_TRUE(createFolderEntry(dir.file("empty")));
    ASSERT_TRUE(createFolderEntry(dir.file("full")));
    writeFileBytes(dir.file("full/round.gem"), "round");
    writeFileBytes(dir.file("oval.gem"), "oval");
    EXPECT_TRUE(removeEmptyFolder(dir.file("empty")));
    EXPECT_FALSE(fs::exists(dir.file("empty")));
    EXPECT_FALSE(removeEmptyFolder(dir.file("full")));
    EXPECT_EQ(readFileBytes(dir.file("full/round.gem")), "round");
    // A general remove call would delete the file here; only a call limited to folders refuses it.
    EXPECT_FALSE(removeEmptyFolder(dir.file("oval.gem")));
    EXPECT_EQ(readFileBytes(dir.file("oval.gem")), "oval");
    EXPECT_FALSE(removeEmptyFolder(dir.file("missing")));
}

} // namespace
