/*
 * Lists a folder's entries with their kinds, collects the folders offered as drives, finds the
 * drive a folder lies on, and reads a listed file under a size limit. The drive functions work as
 * a pair: driveFolders ends each path in a slash, and driveOfFolder relies on that to compare
 * plain text prefixes, so the folder it gets must end in a slash too. No state is kept between
 * calls, and failures come back in the results.
 */
#include "platform/FolderListing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// The mounts table writes blanks, tabs, newlines and backslashes as octal escapes ("\040").
std::string decodeMountPoint(const std::string& field)
{
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // The bound leaves room for three digits, so an escape ending the field still decodes:
        // "/mnt/My\040Disk" gives "/mnt/My Disk". A backslash without three octal digits after it
        // is kept as it stands.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string digits = field.substr(i + 1, 3);
            if (digits.size() == 3 && digits.find_first_not_of("01234567") == std::string::npos) {
                out += char(std::strtol(digits.c_str(), nullptr, 8));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

bool beginsWith(const std::string& text, const std::string& start)
{
    return text.size() >= start.size() && text.compare(0, start.size(), start) == 0;
}

std::string withSlash(std::string folder)
{
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

} // namespace

FolderListing listFolderEntries(const std::string& folder)
{
    FolderListing listing;
    DIR* dir = opendir(folder.c_str());
    if (!dir) {
        listing.hasParent = true;
        return listing;
    }
    listing.opened = true;
    struct stat self {
    }, up {};
    const std::string base = withSlash(folder);
    const bool selfKnown = stat(base.c_str(), &self) == 0;
    const bool upKnown = stat((base + "..").c_str(), &up) == 0;
    // Both device and inode must match, since inode numbers repeat across file systems and a
    // mount's root can share its number with its parent. If either stat fails, the folder counts
    // as having a parent.
    listing.hasParent = !(selfKnown && upKnown && self.st_dev == up.st_dev && self.st_ino == up.st_ino);
    while (const dirent* d = readdir(dir)) {
        const std::string name = d->d_name;
        if (name == "." || name == "..")
            continue;
        FolderEntry entry;
        entry.name = name;
        entry.hidden = name[0] == '.';
        // The entry's own type (a link is a link): from the listing when it says, else lstat.
        switch (d->d_type) {
        case DT_REG: entry.kind = FolderEntryKind::FILE; break;
        case DT_DIR: entry.kind = FolderEntryKind::FOLDER; break;
        // Some file systems leave the type unknown. If the lookup fails too, for instance because
        // the entry has just gone, it is still listed, as OTHER.
        case DT_UNKNOWN: {
            struct stat st { };
            if (fstatat(dirfd(dir), d->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
                if (S_ISREG(st.st_mode))
                    entry.kind = FolderEntryKind::FILE;
                else if (S_ISDIR(st.st_mode))
                    entry.kind = FolderEntryKind::FOLDER;
            }
            break;
        }
        default: break; // devices, FIFOs, sockets, links
        }
        listing.entries.push_back(std::move(entry));
    }
    closedir(dir);
    return listing;
}

std::vector<std::string> driveFolders(const std::string& mountsTable)
{
    std::vector<std::string> drives = {"/"};
    const auto add = [&drives](const std::string& folder) {
        // The slash is added before comparing, so "/home/u" and "/home/u/" count as one drive.
        const std::string f = withSlash(folder);
        for (const std::string& d : drives)
            if (d == f)
                return;
        drives.push_back(f);
    };
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        add(home);
    std::ifstream table(mountsTable);
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string device, point;
        if (!(fields >> device >> point))
            continue;
        // Decoded only after the line is split, or a blank in the mount point would cut it short.
        point = decodeMountPoint(point);
        for (const char* under : {"/media/", "/run/media/", "/mnt/"})
            if (beginsWith(point, under) && point.size() > std::string(under).size())
                add(point);
    }
    return drives;
}

int driveOfFolder(const std::vector<std::string>& drives, const std::string& folder)
{
    int best = -1;
    // With "/" and "/home/u/", the folder "/home/u/work/" gives 1, while "/home/u2/" gives 0
    // because the slash stops a partial name from matching.
    for (std::size_t i = 0; i < drives.size(); ++i)
        if (beginsWith(folder, drives[i]) && (best < 0 || drives[i].size() > drives[std::size_t(best)].size()))
            best = int(i);
    return best;
}

bool readListedFile(const std::string& path, std::string& bytes, std::size_t limit)
{
    bytes.clear();
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st { };
    // The checks look at the open descriptor, so they hold for the very file being read even if
    // the path is replaced meanwhile.
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 && std::size_t(st.st_size) <= limit;
    if (ok) {
        // One byte more than allowed tells a file that grew past the limit since fstat.
        bytes.resize(std::size_t(st.st_size) + 1);
        std::size_t got = 0;
        // A read may return less than asked, so it repeats until the buffer is full or the file
        // ends.
        while (got < bytes.size()) {
            const ssize_t n = read(fd, &bytes[got], bytes.size() - got);
            if (n < 0) {
                ok = false;
                break;
            }
            if (n == 0)
                break;
            got += std::size_t(n);
        }
        ok = ok && got <= limit;
        bytes.resize(ok ? got : 0);
    }
    close(fd);
    return ok;
}
