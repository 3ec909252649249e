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

} // namespace files_test
