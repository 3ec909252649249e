// What the program's design files store of the index settings: the index wheel's start index,
// symmetry and mirror (the .lpz `index` element, the GemCad `y` line), through the seams that
// the program installs.
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "app/AppSeams.h"
#include "core/files/DesignFileSeams.h"
#include "core/files/GemcadFiles.h"
#include "core/files/LpzFile.h"
#include "core/model/Design.h"
#include "core/settings/ConfigFile.h"
#include "screens/IndexWheelView.h"
#include "screens/MainView.h"
#include "tests/support/MainScreenScope.h"
#include "tests/support/SeamScope.h"
#include "tests/support/TestPaths.h"
#include "ui/UIFocusManager.h"
#include "ui/UIInputManager.h"
#include "ui/UIMetrics.h"

namespace {

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(IndexSettingsWrite, TheWheelsSettingsAreWhatTheFilesStore)
{
    testing_support::TempHome home;
    testing_support::TempDir dir;
    testing_support::MainScreenScope screen(0, 0);
    screen.build();
    currentDesign->base = 3;
    currentDesign->symmetry = 6;
    currentDesign->mirror = 1;
    indexWheelView->syncFromDesign();
    // The file's values are not what is stored: the wheel's are.
    currentDesign->base = 0;
    currentDesign->symmetry = 8;
    currentDesign->mirror = 0;
    installSeams();
    // The program's seams go before the screen does, also after a failed assertion.
    struct SeamsRemoval {
        ~SeamsRemoval() { removeSeams(); }
    } removal;

    const DesignWriteSettings settings = currentDesignWriteSettings(*currentDesign);
    EXPECT_EQ(settings.startIndex, 3);
    EXPECT_EQ(settings.symmetry, 6);
    EXPECT_EQ(settings.mirror, 1);
    Design other;
    EXPECT_EQ(currentDesignWriteSettings(other).startIndex, 0) << "another design keeps its own";

    ASSERT_EQ(writeLpzFile(dir.file("a.lpz").c_str()), 0);
    const std::string lpz = readAll(dir.file("a.lpz"));
    EXPECT_NE(lpz.find("base=\"3\""), std::string::npos) << lpz.substr(0, 400);
    EXPECT_NE(lpz.find("symmetry=\"6\""), std::string::npos);
    EXPECT_NE(lpz.find("mirror=\"1\""), std::string::npos);
    ASSERT_EQ(writeAscFile(dir.file("a.asc").c_str()), 0);
    EXPECT_NE(readAll(dir.file("a.asc")).find("\ny 6 "), std::string::npos);
}

} // namespace
