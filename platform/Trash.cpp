#include "platform/Trash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/model/StringUtil.h"
#include "platform/DocumentsRoot.h"
#include "platform/FileOperations.h"

namespace {

// Tries name, name.2, name.3, ... for a free info file; past this the trash is not used.
constexpr int TRASH_NAME_TRIES = 1000;
// A stored name leaves room for ".trashinfo" and a number within the 255 bytes of a name; the
// info file still records the whole path.
constexpr std::size_t TRASH_NAME_BYTES = 200;

bool isUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           std::strchr("-_.!~*'()/", c) != nullptr;
}

std::string homeTrashFolder()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/')
        return std::string(data) + "/Trash";
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/')
        return "";
    return std::string(home) + "/.local/share/Trash";
}

// A folder of this user that is not a link, made (0700) when missing.
bool ownFolder(const std::string& path)
{
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info { };
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid();
}

std::string parentFolder(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == 0 || slash == std::string::npos ? std::string("/") : path.substr(0, slash);
}

// The top folder of the mount that holds the path: its highest ancestor on the same device.
std::string mountTopOf(const std::string& absolutePath, dev_t device)
{
    std::string top = parentFolder(absolutePath);
    while (top != "/") {
        const std::string up = parentFolder(top);
        struct stat info { };
        if (::stat(up.c_str(), &info) != 0 || info.st_dev != device)
            break;
        top = up;
    }
    return top;
}

std::string absoluteOf(const std::string& path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    char* cwd = ::getcwd(nullptr, 0);
    if (!cwd)
        return "";
    std::string whole = std::string(cwd) + "/" + path;
    std::free(cwd);
    return whole;
}

// How the info file names the trashed file: whole in the home trash, relative to the mount's
// top folder in a mount's trash.
std::string recordedPath(const std::string& absolutePath, const std::string& trash)
{
    if (trash == homeTrashFolder())
        return absolutePath;
    const std::string top = parentFolder(trash.find("/.Trash/") != std::string::npos ? parentFolder(trash) : trash);
    const std::string prefix = top == "/" ? "/" : top + "/";
    return absolutePath.compare(0, prefix.size(), prefix) == 0 ? absolutePath.substr(prefix.size()) : absolutePath;
}

bool writeInfoFile(int fd, const std::string& text)
{
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        left -= std::size_t(n);
    }
    return ::fsync(fd) == 0;
}

} // namespace

std::string percentEncodePath(const std::string& path)
{
    static const char HEX[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : path) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (isUnreserved(u)) {
            out += c;
        } else {
            out += '%';
            out += HEX[u >> 4];
            out += HEX[u & 15];
        }
    }
    return out;
}

std::string percentDecodePath(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int high = text[i] == '%' && i + 2 < text.size() ? hexDigitValue(text[i + 1]) : -1;
        const int low = high >= 0 ? hexDigitValue(text[i + 2]) : -1;
        if (low >= 0) {
            out += char(high * 16 + low);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string trashInfoText(const std::string& pathAsRecorded, std::time_t when)
{
    std::tm local {};
    localtime_r(&when, &local);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
    return "[Trash Info]\nPath=" + percentEncodePath(pathAsRecorded) + "\nDeletionDate=" + date + "\n";
}

std::string mountTrashFolder(const std::string& topdir)
{
    const std::string uid = std::to_string(::getuid());
    const std::string shared = topdir + "/.Trash";
    struct stat info { };
    if (::lstat(shared.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX) != 0 &&
        ownFolder(shared + "/" + uid))
        return shared + "/" + uid;
    const std::string own = topdir + "/.Trash-" + uid;
    return ownFolder(own) ? own : std::string();
}

std::string trashFolderFor(const std::string& absolutePath)
{
    struct stat file { };
    if (::lstat(absolutePath.c_str(), &file) != 0)
        return "";
    // The home trash serves its own device, as its nearest existing folder shows, even before it
    // is made; a file there that it cannot take stays where it is.
    const std::string home = homeTrashFolder();
    std::string existing = home;
    struct stat homeInfo { };
    while (!existing.empty() && ::stat(existing.c_str(), &homeInfo) != 0 && existing != "/")
        existing = parentFolder(existing);
    if (!home.empty() && homeInfo.st_dev == file.st_dev) {
        struct stat made { };
        return createFolder(home) && ::stat(home.c_str(), &made) == 0 && S_ISDIR(made.st_mode) ? home : std::string();
    }
    const std::string top = mountTopOf(absolutePath, file.st_dev);
    return top == "/" ? mountTrashFolder("") : mountTrashFolder(top);
}

bool moveToTrash(const std::string& path, std::string* trashedAs, EntryRename renameStep)
{
    if (!renameStep)
        renameStep = renameNoReplace;
    const std::string absolutePath = absoluteOf(path);
    struct stat info { };
    if (absolutePath.empty() || ::lstat(absolutePath.c_str(), &info) != 0 || S_ISDIR(info.st_mode))
        return false;
    const std::string trash = trashFolderFor(absolutePath);
    if (trash.empty() || !ownFolder(trash + "/files") || !ownFolder(trash + "/info"))
        return false;
    const std::string name = entryNameOfPath(absolutePath).substr(0, TRASH_NAME_BYTES);
    const std::string text = trashInfoText(recordedPath(absolutePath, trash), std::time(nullptr));
    for (int n = 1; n <= TRASH_NAME_TRIES; ++n) {
        const std::string stored = n == 1 ? name : name + "." + std::to_string(n);
        const std::string infoPath = trash + "/info/" + stored + ".trashinfo";
        const int fd = ::open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return false;
        const bool written = writeInfoFile(fd, text);
        if (::close(fd) != 0 || !written) {
            ::unlink(infoPath.c_str());
            return false;
        }
        const std::string filesPath = trash + "/files/" + stored;
        if (renameStep(absolutePath, filesPath)) {
            if (trashedAs)
                *trashedAs = filesPath;
            return true;
        }
        const int error = errno;
        ::unlink(infoPath.c_str());
        if (error != EEXIST)
            return false; // a name left in files/ without its info is skipped, anything else ends
    }
    return false;
}
