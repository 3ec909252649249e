#pragma once
// The GemCad designs of the shared fixtures, read as the browsers read them.
#include "core/files/GemcadFiles.h"
#include "core/model/Design.h"
#include "tests/support/TestPaths.h"

#include <memory>
#include <string>

namespace design_stones {

// The fixture gemcad/<file>, or none when it cannot be read.
inline std::unique_ptr<Design> gemcadFixture(const char* file)
{
    auto design = std::make_unique<Design>();
    if (!readAscFile(*design, testing_support::fixturePath(std::string("gemcad/") + file).c_str(), false))
        return nullptr;
    return design;
}

} // namespace design_stones
