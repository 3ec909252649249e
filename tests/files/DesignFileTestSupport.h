#pragma once
// Small helpers of the design file tests: whole-file bytes; the design checks come from
// tests/support/DesignChecks.h.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/model/Design.h"
#include "tests/support/DesignChecks.h"

namespace files_test {

inline std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

inline bool fileExists(const std::string& path) { return std::ifstream(path).good(); }

// The design checks (tests/support/DesignChecks.h) under the names these tests use.
using testing_support::expectSameDesign;
using testing_support::facetCount;
using testing_support::findTier;
using testing_support::largestCoordinate;
using testing_support::sameBits;
using testing_support::snapshot;

// The prefixes of bytes shorter than end (every one: a reader must refuse each cut file).
inline std::vector<std::string> everyPrefix(const std::string& bytes, std::size_t end)
{
    std::vector<std::string> prefixes;
    for (std::size_t n = 0; n < end; ++n)
        prefixes.push_back(bytes.substr(0, n));
    return prefixes;
}

// Each input is refused by read(design, input) and leaves the design as it was before the
// first: its tiers and facets, its name and its loaded flag.
template <typename Read>
void expectRefusedLeavingTheDesign(Design& design, const std::vector<std::string>& inputs, Read read)
{
    design.setName("mine");
    const bool loaded = design.loaded;
    const auto before = snapshot(design);
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "input " << i << " of " << inputs.size() << ", " << inputs[i].size()
                                        << " bytes");
        EXPECT_FALSE(read(design, inputs[i]));
        expectSameDesign(design, *before);
        EXPECT_STREQ(design.name, "mine");
        EXPECT_EQ(design.loaded, loaded);
        if (testing::Test::HasFailure())
            return;
    }
}

} // namespace files_test
