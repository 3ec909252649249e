/*
 * Loads a file in 64 KiB chunks into a local buffer and hands it over only after a complete read
 * within the size limit.
 */
#include "core/files/FileSupport.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace lapizor_files {

bool readWholeFile(const std::string& path, std::vector<std::uint8_t>& out)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[65536];
    bool ok = true;
    for (;;) {
        std::size_t got = std::fread(chunk, 1, sizeof chunk, file);
        if (got > 0) {
            // Checked before the append, so the buffer never holds more than the limit; a file of
            // exactly that size is accepted.
            if (bytes.size() + got > kMaxDesignFileBytes) {
                ok = false;
                break;
            }
            bytes.insert(bytes.end(), chunk, chunk + got);
        }
        // A short count means end of file or an error, which only ferror tells apart.
        if (got < sizeof chunk) {
            if (std::ferror(file))
                ok = false;
            break;
        }
    }
    std::fclose(file);
    if (!ok)
        return false;
    out.swap(bytes);
    return true;
}

} // namespace lapizor_files
