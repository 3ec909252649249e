#pragma once
// The fixture of the tests of the program's wiring: a fresh home and documents folder (the render
// panel writes its built-in lighting models there) and the main screen as the program wires it,
// which each test builds (`screen_.build(makeRenderPanel)` for the program's render panel).
#include <string>

#include <gtest/gtest.h>

#include "platform/DocumentsRoot.h"
#include "tests/support/MainScreenScope.h"
#include "tests/support/TestPaths.h"

namespace app_test {

class ProgramScreenTest : public ::testing::Test {
protected:
    ProgramScreenTest()
    {
        savedRoot_ = documentsRoot;
        setDocumentsRoot(docs_.path());
        createDocumentsFolders();
    }
    ~ProgramScreenTest() override
    {
        screen_.destroy();
        setDocumentsRoot(savedRoot_);
    }

    testing_support::TempHome home_;
    testing_support::TempDir docs_;
    std::string savedRoot_;
    testing_support::MainScreenScope screen_;
};

} // namespace app_test
