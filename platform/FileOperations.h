#pragma once
// The file-system work of the design file browser's file operations: sizes as the browser shows
// them, names a user may type, folders made, names changed and files copied or moved, all of it
// without ever replacing or truncating a file that is already there. Paths are the file system's
// bytes, held whole (no length cut); folders end in '/'. No window, any thread.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

// The size text of a file: up to 1024 bytes "%d bytes", up to 1048576 bytes "%d Kb" of
// size / 1024 (whole), above that "%.1f Mb" of size / 1048576.
std::string fileSizeText(uint64_t sizeBytes);
// The size text of an entry of a folder: "(Folder)" for a folder, "(Error)" when its size cannot
// be read, else fileSizeText. The entry itself is looked at (a link is not followed).
std::string entrySizeText(const std::string& path, bool isFolder);

// Whether a typed name names an entry of the folder and nothing else: not empty, not "." or
// "..", no '/', '\', NUL or control character (below 32 or 127), at most 255 bytes.
bool isAllowedEntryName(const std::string& name);

// Creates the folder (mode 0777 less the umask); false when it exists or cannot be made.
bool createFolderEntry(const std::string& path);
// Removes the folder when it is empty; false (the folder as it was) otherwise.
bool removeEmptyFolder(const std::string& path);

// Renames an entry, never replacing one: the kernel's no-replace rename; where the file system
// refuses that flag, a file (not a folder) is linked under the new name and its old name
// removed. False, with both names as they were, when the new name is taken or the move fails.
bool renameNoReplace(const std::string& from, const std::string& to);

// The writes of a copy, replaceable in tests so that a copy meets a full disk.
class FileWriteSink {
public:
    virtual ~FileWriteSink() = default;
    // As write(2) and fsync(2).
    virtual ssize_t write(int fd, const void* data, std::size_t size);
    virtual int sync(int fd);
};
// The real writes.
FileWriteSink& systemFileWrites();

enum class PasteStatus {
    Done,
    TargetExists, // the name is taken in the folder: nothing was written
    ReadFailed,   // the source could not be opened or read (gone, not a regular file)
    WriteFailed,  // the copy could not be written or put in place
};

// The name of a path: what follows its last '/' (the whole path when it has none).
std::string entryNameOfPath(const std::string& path);

// Copies the file at `source` into `folder` under its own name. The bytes go to a temporary
// file beside the target, which is synced and then linked under the target name, so the target
// never exists half written and an existing entry of that name is never touched. On every
// failure the temporary is removed. With `moveSource` the source is removed once the copy is in
// place (a source that cannot be removed stays; the copy is kept).
PasteStatus pasteFileInto(const std::string& folder, const std::string& source, bool moveSource,
                          FileWriteSink& writes = systemFileWrites());
