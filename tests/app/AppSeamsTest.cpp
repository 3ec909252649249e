// The program's wiring: installSeams answers every upward call that the program itself can
// answer, and removeSeams leaves every seam at its default.
#include "app/AppSeams.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/MainScreen.h"
#include "app/MainScreenParts.h"
#include "core/draw/DrawSeams.h"
#include "core/files/DesignFileSeams.h"
#include "core/geometry/GeometrySeams.h"
#include "tests/support/MainScreenScope.h"
#include "tests/support/SeamScope.h"
#include "tests/support/TestPaths.h"
#include "ui/DocumentState.h"

namespace {

// Whether each seam has an implementation installed, in installSeams' order.
std::vector<bool> installedSeams()
{
    return {seamInstalled<TextureBindingSeam>(),      seamInstalled<LapPlaneDrawingSeam>(),
            seamInstalled<DocumentStateSeam>(),       seamInstalled<MastPanelSeam>(),
            seamInstalled<IndexWheelSeam>(),          seamInstalled<CutEditSeam>(),
            seamInstalled<RenderRequestSeam>(),       seamInstalled<NewerVersionWarningSeam>(),
            seamInstalled<DesignWriteSettingsSeam>(), seamInstalled<MainViewParts>()};
}

TEST(AppSeams, InstallsTheProgramsOwnAndRemovesEveryOne)
{
    testing_support::SeamScope scope; // whatever happens, the seams are as before afterwards
    removeSeams();
    EXPECT_EQ(installedSeams(), std::vector<bool>(10, false));

    installSeams();
    // The calculators' lap planes can draw, the design drawing binds through the toolkit's
    // cache, the shell keeps the document's state, and the main screen answers for its tier
    // re-cut, the newer-version warning and what the design files store of the index settings;
    // the parts the main view calls come with a main screen only (below).
    EXPECT_EQ(installedSeams(), (std::vector<bool> {true, true, true, false, false, true, false, true, true, false}));
    DocumentStateSeam& document = seam<DocumentStateSeam>();
    EXPECT_FALSE(document.designModified());
    EXPECT_STREQ(document.designPath(), "");
    document.setDesignModified(true);
    document.setDesignPath("/tmp/a.lpz");
    EXPECT_TRUE(seam<DocumentStateSeam>().designModified());
    EXPECT_STREQ(seam<DocumentStateSeam>().designPath(), "/tmp/a.lpz");

    removeSeams();
    EXPECT_EQ(installedSeams(), std::vector<bool>(10, false));
    installSeams();
    EXPECT_FALSE(seam<DocumentStateSeam>().designModified()) << "a new start begins a new design";
    removeSeams();
}

// The parts are made after the main screen, installed with it and freed before it.
TEST(AppSeams, TheMainScreensPartsComeAndGoWithIt)
{
    testing_support::TempHome home;
    testing_support::MainScreenScope environment; // settings, managers and client size; no view
    testing_support::SeamScope scope;
    EXPECT_EQ(mainScreenParts(), nullptr);
    createMainScreen();
    ASSERT_NE(mainScreenParts(), nullptr);
    installSeams();
    EXPECT_EQ(&mainViewParts(), mainScreenParts());
    removeSeams();
    EXPECT_FALSE(seamInstalled<MainViewParts>());
    deleteMainScreenParts();
    EXPECT_EQ(mainScreenParts(), nullptr);
    EXPECT_NE(uiRoot, nullptr) << "the screen outlives its parts";
    deleteRenderPanel();
    deleteMainScreen();
    EXPECT_EQ(uiRoot, nullptr);
}

TEST(AppSeams, ScopeRestoresWhatWasInstalledBefore)
{
    DocumentStateRecord outer, inner;
    testing_support::SeamScope outerScope;
    outerScope.install<DocumentStateSeam>(&outer);
    {
        testing_support::SeamScope innerScope;
        innerScope.install<DocumentStateSeam>(&inner);
        innerScope.install<DocumentStateSeam>(nullptr);
        EXPECT_FALSE(seamInstalled<DocumentStateSeam>());
    }
    EXPECT_EQ(&seam<DocumentStateSeam>(), &outer);
    outerScope.restore();
    EXPECT_FALSE(seamInstalled<DocumentStateSeam>());
}

} // namespace
