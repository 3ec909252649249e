#pragma once
// GemCad text that asks for a given number of plane cuts, for the tests of the bound on what a
// design file may ask for.
#include <cstddef>
#include <string>

namespace testing_support {

// `cuts` teeth in lines of four, every line on the planes of the first: what a reader must count
// is the teeth it is asked to cut, not the facets that survive, and the stone stays small.
inline std::string ascTextOfCuts(std::size_t cuts)
{
    std::string text = "GemCad 5.0\ng 96 0.0\n";
    for (std::size_t done = 0; done < cuts; done += 4) {
        text += "a 45 0.9";
        for (std::size_t k = 1; k <= 4 && done + k <= cuts; ++k)
            text += ' ' + std::to_string(24 * k);
        text += '\n';
    }
    return text;
}

} // namespace testing_support
