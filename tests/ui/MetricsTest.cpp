// The canvas height and the UI metrics at a given client size.
#include <gtest/gtest.h>

#include "ui/UIMetrics.h"

namespace {

// Sets a client size, or goes back to the starting values, and compares the global metrics with
// hand-worked numbers. These globals and the UI scale outlive a test, so the fixture resets them
// after each one.
class MetricsTest : public ::testing::Test {
protected:
    void TearDown() override { resetUiMetrics(); }
};

TEST_F(MetricsTest, ValuesBeforeTheFirstResize)
{
    resetUiMetrics();
    EXPECT_EQ(clientWidth, 800);
    EXPECT_EQ(clientHeight, 480);
    EXPECT_FLOAT_EQ(virtualHeight, 480);
    EXPECT_FLOAT_EQ(uiMargin, 5);
    EXPECT_FLOAT_EQ(uiContentBottom, 475);
    EXPECT_FLOAT_EQ(uiRightColumnLeft, 675);
    EXPECT_FLOAT_EQ(uiTextSize, 26);
}

TEST_F(MetricsTest, AWideClientAreaSetsEveryMetricFromItsWidth)
{
    ASSERT_TRUE(setClientSize(1600, 900));
    // The unit is 1024 / 1600 = 0.64 at UI scale 1, and many sizes are multiples of it, such as
    // the margin 4 x 0.64 = 2.56. The canvas is 800 wide, so its height is 900 x 800 / 1600 = 450.
    const float u = 0.64f;
    EXPECT_FLOAT_EQ(virtualHeight, 450);
    EXPECT_FLOAT_EQ(uiMargin, 2.56f);
    EXPECT_FLOAT_EQ(uiMenuBarHeight, 15.36f);
    EXPECT_FLOAT_EQ(uiIndexBarTop, 15.36f);
    EXPECT_FLOAT_EQ(uiIndexBarHeight, 48 * u);
    EXPECT_FLOAT_EQ(uiContentTop, 15.36f + 48 * u + 2.56f);
    EXPECT_FLOAT_EQ(uiContentBottom, 450 - 2.56f);
    EXPECT_FLOAT_EQ(uiLeftColumnWidth, 380);
    EXPECT_FLOAT_EQ(uiRightColumnLeft, 726.4f);
    EXPECT_FLOAT_EQ(uiSplitY, uiContentTop + 0.63f * (uiContentBottom - uiContentTop));
    EXPECT_FLOAT_EQ(uiPanelHeaderHeight, 28 * u);
    EXPECT_FLOAT_EQ(uiSmallButtonSize, 0.8f * 28 * u);
    EXPECT_FLOAT_EQ(uiButtonHeight, 21.76f);
    EXPECT_FLOAT_EQ(uiButtonHeightSmall, 0.8f * 21.76f);
    EXPECT_FLOAT_EQ(uiRowUnit, 20 * u);
    EXPECT_FLOAT_EQ(uiLargeTextSize, 26 * u);
    EXPECT_FLOAT_EQ(uiTextSize, 12.8f);
    EXPECT_FLOAT_EQ(uiMediumTextSize, 9.6f);
    EXPECT_FLOAT_EQ(uiSmallTextSize, 0.65f * 12.8f);
    EXPECT_FLOAT_EQ(uiTinyTextSize, 0.6f * 12.8f);
}

TEST_F(MetricsTest, UiScaleEnlargesEverySize)
{
    // Set before the client size, because that call works out the metrics. The canvas height stays
    // at 600: only the sizes on it double.
    uiScale = 2.0f;
    ASSERT_TRUE(setClientSize(1024, 768));
    EXPECT_FLOAT_EQ(uiMargin, 8);
    EXPECT_FLOAT_EQ(uiTextSize, 40);
    EXPECT_FLOAT_EQ(virtualHeight, 600);
}

TEST_F(MetricsTest, AnEmptyClientAreaChangesNothing)
{
    ASSERT_TRUE(setClientSize(1600, 900));
    // One zero side is enough for a refusal, and the values of the earlier call must all stand.
    for (auto size : {std::pair<int, int> {0, 0}, {1600, 0}, {0, 900}}) {
        EXPECT_FALSE(setClientSize(size.first, size.second));
        EXPECT_EQ(clientWidth, 1600);
        EXPECT_FLOAT_EQ(virtualHeight, 450);
        EXPECT_FLOAT_EQ(uiMargin, 2.56f);
    }
}

} // namespace
