#pragma once
// Whole files as bytes, for tests that check what landed on disk.
#include <fstream>
#include <sstream>
#include <string>

namespace testing_support {

// Every byte of the file; empty when it cannot be read.
inline std::string readFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Creates or replaces the file with exactly these bytes.
inline void writeFileBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

} // namespace testing_support
