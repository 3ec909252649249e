#pragma once
// The GemCad sample designs of the checkout, read as the browsers read them.
#include "core/files/GemcadFiles.h"
#include "core/model/Design.h"
#include "tests/support/TestPaths.h"

#include <memory>
#include <string>

namespace design_stones {

// The sample design <file>, or none when it cannot be read.
inline std::unique_ptr<Design> gemcadFixture(const char* file)
{
    auto design = std::make_unique<Design>();
    if (!readAscFile(*design, testing_support::fixturePath(file).c_str(), false))
        return nullptr;
    return design;
}

} // namespace design_stones
