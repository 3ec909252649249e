#include "platform/FileOperations.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr uint64_t KIB = 1024, MIB = 1024 * 1024;
constexpr std::size_t NAME_BYTES_MAX = 255;
constexpr std::size_t COPY_BLOCK = 4096;
constexpr std::size_t TEMPORARY_NAME_BYTES = 200;

// The folder of a path, ending in '/' ("./" for a bare name), for the temporary beside it.
std::string folderPartOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

bool writeAll(FileWriteSink& writes, int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = writes.write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

// Reads up to `size` bytes, fewer only at the end of the file; -1 on an error.
ssize_t readBlock(int fd, char* data, std::size_t size)
{
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, data + got, size - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += std::size_t(n);
    }
    return ssize_t(got);
}

// The source opened for reading: a regular file only (a FIFO must not block the UI thread, so
// the open does not wait for a writer). -1 when it is not one or cannot be opened.
int openRegularSource(const std::string& path, struct stat& info)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

enum class CopyStep { Done, ReadFailed, WriteFailed };

CopyStep copyBytes(int from, int to, FileWriteSink& writes)
{
    std::vector<char> block(COPY_BLOCK);
    for (;;) {
        const ssize_t n = readBlock(from, block.data(), block.size());
        if (n < 0)
            return CopyStep::ReadFailed;
        if (n == 0)
            return CopyStep::Done;
        if (!writeAll(writes, to, block.data(), std::size_t(n)))
            return CopyStep::WriteFailed;
    }
}

// Puts the finished temporary under the target name without replacing anything: a hard link,
// or where the file system has none, a no-replace rename.
PasteStatus linkIntoPlace(const std::string& temporary, const std::string& target)
{
    if (::link(temporary.c_str(), target.c_str()) == 0)
        return PasteStatus::Done;
    if (errno == EEXIST)
        return PasteStatus::TargetExists;
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOTSUP && errno != EMLINK)
        return PasteStatus::WriteFailed;
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return PasteStatus::Done;
    return errno == EEXIST ? PasteStatus::TargetExists : PasteStatus::WriteFailed;
}

} // namespace

std::string fileSizeText(uint64_t sizeBytes)
{
    char text[48];
    if (sizeBytes > MIB)
        std::snprintf(text, sizeof text, "%.1f Mb", double(sizeBytes) / double(MIB));
    else if (sizeBytes <= KIB)
        std::snprintf(text, sizeof text, "%d bytes", int(sizeBytes));
    else
        std::snprintf(text, sizeof text, "%d Kb", int(sizeBytes / KIB));
    return text;
}

std::string entrySizeText(const std::string& path, bool isFolder)
{
    if (isFolder)
        return "(Folder)";
    struct stat info { };
    if (::lstat(path.c_str(), &info) != 0)
        return "(Error)";
    return fileSizeText(uint64_t(info.st_size));
}

bool isAllowedEntryName(const std::string& name)
{
    if (name.empty() || name == "." || name == ".." || name.size() > NAME_BYTES_MAX)
        return false;
    for (const char c : name) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || u < 32 || u == 127)
            return false;
    }
    return true;
}

bool createFolderEntry(const std::string& path) { return ::mkdir(path.c_str(), 0777) == 0; }

bool removeEmptyFolder(const std::string& path) { return ::rmdir(path.c_str()) == 0; }

bool renameNoReplace(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return false;
    // The file system has no no-replace rename: a file can still be moved by a link, which
    // fails on a taken name. A folder cannot be linked, and a plain rename could replace one.
    struct stat info { };
    if (::lstat(from.c_str(), &info) != 0 || S_ISDIR(info.st_mode))
        return false;
    if (::link(from.c_str(), to.c_str()) != 0)
        return false;
    if (::unlink(from.c_str()) != 0) {
        ::unlink(to.c_str());
        return false;
    }
    return true;
}

ssize_t FileWriteSink::write(int fd, const void* data, std::size_t size) { return ::write(fd, data, size); }

int FileWriteSink::sync(int fd) { return ::fsync(fd); }

FileWriteSink& systemFileWrites()
{
    static FileWriteSink sink;
    return sink;
}

std::string entryNameOfPath(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

PasteStatus pasteFileInto(const std::string& folder, const std::string& source, bool moveSource, FileWriteSink& writes)
{
    const std::string name = entryNameOfPath(source);
    if (name.empty())
        return PasteStatus::ReadFailed;
    const std::string target = folder + name;
    struct stat existing { };
    if (::lstat(target.c_str(), &existing) == 0)
        return PasteStatus::TargetExists;

    struct stat info { };
    const int from = openRegularSource(source, info);
    if (from < 0)
        return PasteStatus::ReadFailed;
    // Hidden, and short enough to be a name whatever the target's length.
    std::string temporary = folderPartOf(target) + "." + name.substr(0, TEMPORARY_NAME_BYTES) + ".XXXXXX";
    std::vector<char> pattern(temporary.begin(), temporary.end());
    pattern.push_back('\0');
    const int to = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (to < 0) {
        ::close(from);
        return PasteStatus::WriteFailed;
    }
    temporary = pattern.data();
    ::fchmod(to, info.st_mode & 0777);

    const CopyStep copied = copyBytes(from, to, writes);
    ::close(from);
    bool written = copied == CopyStep::Done && writes.sync(to) == 0;
    written = ::close(to) == 0 && written;
    PasteStatus status = copied == CopyStep::ReadFailed ? PasteStatus::ReadFailed
                         : written                      ? linkIntoPlace(temporary, target)
                                                        : PasteStatus::WriteFailed;
    ::unlink(temporary.c_str());
    if (status == PasteStatus::Done && moveSource)
        ::unlink(source.c_str());
    return status;
}
