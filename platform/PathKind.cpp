/*
 * Classifies a path from the mode bits of a single stat or lstat call.
 */
#include "platform/PathKind.h"

#include <sys/stat.h>

#include <cerrno>

PathKind pathKind(const std::string& path, bool followLinks, int* error)
{
    struct stat info { };
    const int result = followLinks ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info);
    // errno is meaningful only after a failure, so success stores 0 explicitly.
    if (error)
        *error = result == 0 ? 0 : errno;
    if (result != 0)
        return PathKind::NONE;
    if (S_ISREG(info.st_mode))
        return PathKind::FILE;
    if (S_ISDIR(info.st_mode))
        return PathKind::FOLDER;
    return PathKind::OTHER;
}
