#pragma once
// The private scratch folder of a fuzz target that hands its input to a reader as files (a target
// never touches the user's files), and the writing of one input file there.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace fuzz_support {

// A fresh folder "/tmp/lapizor-fuzz-<tag>-XXXXXX"; aborts the target when none can be made.
inline std::string makeScratchFolder(const std::string& tag)
{
    std::string pattern = "/tmp/lapizor-fuzz-" + tag + "-XXXXXX";
    if (!mkdtemp(&pattern[0]))
        std::abort();
    return pattern;
}

inline bool writeScratchFile(const std::string& path, const uint8_t* data, size_t size)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool ok = size == 0 || std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && ok;
}

} // namespace fuzz_support
