/*
 * Streams bytes into a uniquely named sibling of the target and renames it into place at the end.
 * The descriptor fd_ carries the state: it is non-negative from a successful open until commit or
 * abandon. A failed write is remembered in failed_, so replaceFileAtomically can ignore write's
 * result and rely on commit.
 */
#include "core/model/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

bool AtomicFileWriter::open(const std::string& path, unsigned mode)
{
    abandon();
    if (path.empty())
        return false;
    std::string temp = path + ".tmp-XXXXXX";
    int fd = mkstemp(&temp[0]);
    if (fd < 0)
        return false;
    // mkstemp makes the file 0600.
    fchmod(fd, static_cast<mode_t>(mode));
    path_ = path;
    temp_ = temp;
    fd_ = fd;
    failed_ = false;
    return true;
}

bool AtomicFileWriter::write(const void* data, std::size_t size)
{
    if (fd_ < 0 || failed_)
        return false;
    const char* bytes = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < size) {
        // A call may take fewer bytes than asked: if 4 of 10 are accepted, the next pass sends 6
        // from bytes + 4.
        ssize_t n = ::write(fd_, bytes + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            failed_ = true;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool AtomicFileWriter::commit()
{
    if (fd_ < 0)
        return false;
    bool ok = !failed_;
    // A file system that cannot sync (EINVAL) has nothing more to flush.
    if (ok && ::fsync(fd_) != 0 && errno != EINVAL)
        ok = false;
    // Closed even after a failure, to release the descriptor; close itself can report a late write
    // error, so it precedes the rename.
    if (::close(fd_) != 0)
        ok = false;
    fd_ = -1;
    if (ok && std::rename(temp_.c_str(), path_.c_str()) != 0)
        ok = false;
    if (!ok)
        ::unlink(temp_.c_str());
    temp_.clear();
    failed_ = !ok;
    return ok;
}

void AtomicFileWriter::abandon()
{
    if (fd_ < 0)
        return;
    ::close(fd_);
    ::unlink(temp_.c_str());
    fd_ = -1;
    temp_.clear();
}

bool replaceFileAtomically(const std::string& path, const std::string& bytes, unsigned mode)
{
    AtomicFileWriter writer;
    if (!writer.open(path, mode))
        return false;
    writer.write(bytes.data(), bytes.size());
    return writer.commit();
}
