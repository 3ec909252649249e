#pragma once
// The fixture of the tests of the program's wiring: a fresh home and documents folder (the render
// panel writes its built-in lighting models there) and the main screen as the program wires it,
// which each test builds (`screen_.build(makeRenderPanel)` for the program's render panel). A test
// that draws takes it over testing_support::GlTest: ProgramScreenFixture<testing_support::GlTest>.
#include <string>

#include <gtest/gtest.h>

#include "platform/DocumentsRoot.h"
#include "tests/support/MainScreenScope.h"
#include "tests/support/TestPaths.h"

namespace app_test {

template <class Base = ::testing::Test> class ProgramScreenFixture : public Base {
protected:
    ProgramScreenFixture()
    {
        savedRoot_ = documentsRoot;
        setDocumentsRoot(docs_.path());
        createDocumentsFolders();
    }
    ~ProgramScreenFixture() override
    {
        screen_.destroy();
        setDocumentsRoot(savedRoot_);
    }

    testing_support::TempHome home_;
    testing_support::TempDir docs_;
    std::string savedRoot_;
    testing_support::MainScreenScope screen_;
};

using ProgramScreenTest = ProgramScreenFixture<>;

} // namespace app_test
