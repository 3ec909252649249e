// The root screen of the shell: the canvas it covers and the design of the command line.
#include <cstdlib>
#include <cstring>
#include <fstream>

#include <gtest/gtest.h>

#include "app/RootView.h"
#include "core/model/Design.h"
#include "platform/MessageBox.h"
#include "tests/support/SeamScope.h"
#include "tests/support/TestPaths.h"
#include "ui/DocumentState.h"
#include "ui/UIMetrics.h"

namespace {

TEST(RootView, CoversTheCanvasAndOwnsTheCurrentDesign)
{
    // The hits below fit a canvas 800 units wide with its height in proportion: 800 * 900 / 1600 =
    // 450. The bottom edge itself still counts as inside, and 451 is out.
    setClientSize(1600, 900);
    {
        RootView root;
        ASSERT_NE(currentDesign, nullptr);
        EXPECT_EQ(currentDesign->gear, 96);
        EXPECT_TRUE(currentDesign->tiers.empty());
        EXPECT_EQ(root.hitTest(0, 800, 450), &root);
        EXPECT_EQ(root.hitTest(0, 800, 451), nullptr);
        // A square window makes the canvas 800 high, so y = 800 hits only once layout() has taken
        // up the new size.
        setClientSize(1000, 1000);
        root.layout();
        EXPECT_EQ(root.hitTest(0, 400, 800), &root);
    }
    // The inner block has ended, so the root's destructor has already released the design.
    EXPECT_EQ(currentDesign, nullptr);
    resetUiMetrics();
}

TEST(RootView, OpensADesignFileAndRejectsABadOneKeepingTheDesign)
{
    const std::string good = testing_support::fixturePath("gemcad/smallest-square.asc");
    // An empty path means the fixture was not found, which skips the test.
    if (good.empty())
        GTEST_SKIP() << "fixtures not beside the checkout";
    testing_support::TempDir dir;
    // Each stream is a temporary that closes at the end of its statement, so the files are
    // complete on disk before they are opened.
    std::ofstream(dir.file("broken.lpz")) << "<Lapizor version=\"1000\"><tier";
    std::ofstream(dir.file("short.gem")) << "GEM";
    setenv(UNATTENDED_ENV, "1", 1);
    RootView root;
    DocumentStateRecord document;
    testing_support::SeamScope seams;
    // Declared after the record it points to, the scope is destroyed first.
    seams.install<DocumentStateSeam>(&document);
    // Starts as modified so that the check after loading shows openDesign cleared the flag.
    document.setDesignModified(true);
    ASSERT_TRUE(root.openDesign(good.c_str()));
    EXPECT_STREQ(document.designPath(), good.c_str());
    EXPECT_FALSE(document.designModified());
    const size_t tiers = currentDesign->tiers.size();
    EXPECT_GT(tiers, 0u);

    const struct {
        std::string path;
        const char* why;
    } bad[] = {{dir.file("broken.lpz"), "damaged file"},
               {dir.file("short.gem"), "truncated binary file"},
               {dir.file("missing.lpz"), "missing file"},
               {dir.file("notes.txt"), "unknown extension"}};
    // After each failure the path and the tier count must still be those of the good design.
    for (const auto& b : bad) {
        SCOPED_TRACE(b.why);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(root.openDesign(b.path.c_str()));
        EXPECT_NE(testing::internal::GetCapturedStderr().find("Error: Could not load file"), std::string::npos);
        EXPECT_STREQ(document.designPath(), good.c_str());
        EXPECT_EQ(currentDesign->tiers.size(), tiers);
    }
    unsetenv(UNATTENDED_ENV);
}

} // namespace
