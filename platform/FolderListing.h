#pragma once
// Folder listings for the design file browser, over POSIX: names as the file system's bytes,
// kinds from lstat (a symbolic link is never followed), the places offered as drives, and the
// one way a listed file's bytes are read (never blocking on a FIFO, never through a link).
#include <cstddef>
#include <string>
#include <vector>

enum class FolderEntryKind { FILE, FOLDER, OTHER }; // OTHER: a device, FIFO, socket or link

struct FolderEntry {
    std::string name; // no folder part
    FolderEntryKind kind = FolderEntryKind::OTHER;
    bool hidden = false; // a name beginning with '.'
};

struct FolderListing {
    bool opened = false;
    // Whether the folder has a parent of its own ("/" has none: its ".." is itself).
    bool hasParent = false;
    // Every entry but "." and "..", in the order the system gives them.
    std::vector<FolderEntry> entries;
};

// The folder (ending in '/') and its entries. A folder that cannot be opened gives opened false,
// no entries and hasParent true (the user can still go up).
FolderListing listFolderEntries(const std::string& folder);

// The places the browser's drive list offers, each ending in '/': "/", the home folder
// ($HOME), then the mount points under /media/, /run/media/ and /mnt/ named by the mounts table
// (default /proc/self/mounts), each once, whole.
std::vector<std::string> driveFolders(const std::string& mountsTable = "/proc/self/mounts");

// The index of the longest drive that begins the folder, -1 when none does.
int driveOfFolder(const std::vector<std::string>& drives, const std::string& folder);

// The largest listed file the browser reads for its thumbnail.
constexpr std::size_t LISTED_FILE_LIMIT = 8u << 20;

// Reads a listed file whole: opened without following a link and without waiting for a writer,
// then only a regular file of at most `limit` bytes is read. False (bytes empty) otherwise.
bool readListedFile(const std::string& path, std::string& bytes, std::size_t limit = LISTED_FILE_LIMIT);
