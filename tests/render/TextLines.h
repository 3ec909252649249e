#pragma once
// A text file's lines without their line ends, for the tests that read tables back.
#include <sstream>
#include <string>
#include <vector>

namespace render_test {

inline std::vector<std::string> textLines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

} // namespace render_test
