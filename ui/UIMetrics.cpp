/*
 * Holds the window size, the canvas height and the layout lengths as global variables. A resize
 * enters through setClientSize, which stores the size, derives virtualHeight and has
 * updateUiMetrics compute the lengths; resetUiMetrics writes fixed start values without computing
 * them.
 */
#include "ui/UIMetrics.h"

int clientWidth;
int clientHeight;
float virtualHeight;
float uiScale;

float uiMargin;
float uiMenuBarHeight;
float uiIndexBarTop;
float uiIndexBarHeight;
float uiContentTop;
float uiContentBottom;
float uiLeftColumnWidth;
float uiRightColumnLeft;
float uiSplitY;
float uiPanelHeaderHeight;
float uiSmallButtonSize;
float uiButtonHeight;
float uiButtonHeightSmall;
float uiRowUnit;
float uiLargeTextSize;
float uiTextSize;
float uiMediumTextSize;
float uiSmallTextSize;
float uiTinyTextSize;

namespace {

// Static initialisation of the values before the first resize.
struct InitialMetrics {
    // Runs during static initialisation, so static objects in other source files may still find
    // zeros here.
    InitialMetrics() { resetUiMetrics(); }
} initialMetrics;

} // namespace

void resetUiMetrics()
{
    clientWidth = 800;
    clientHeight = 480;
    virtualHeight = 480;
    // This also discards a scale set earlier; it has to be stored again after a reset.
    uiScale = 1.0f;
    // The layout values MainView's constructor sees before the window has a size.
    uiMargin = 5;
    uiMenuBarHeight = 36;
    uiIndexBarTop = 36;
    uiIndexBarHeight = 64;
    uiContentTop = 105;
    uiContentBottom = 475;
    uiLeftColumnWidth = 380;
    uiRightColumnLeft = 675;
    uiSplitY = 419;
    uiPanelHeaderHeight = 32;
    uiSmallButtonSize = 26;
    uiButtonHeight = 38;
    uiButtonHeightSmall = 30;
    uiRowUnit = 32;
    uiLargeTextSize = 30;
    uiTextSize = 26;
    uiMediumTextSize = 20;
    uiSmallTextSize = 17;
    uiTinyTextSize = 14;
}

void updateUiMetrics()
{
    if (clientWidth <= 0 || clientHeight <= 0)
        return;
    // At scale 1 a window 1024 wide gives u = 1 and a margin of 4 units; at 2048 it is 2 units.
    // Both are 5.12 pixels.
    const float u = uiScale * 1024.0f / float(clientWidth);
    uiMargin = 4 * u;
    uiMenuBarHeight = 0.8f * 20 * u + 2 * uiMargin;
    uiIndexBarTop = uiMenuBarHeight;
    uiIndexBarHeight = 48 * u;
    uiContentTop = uiIndexBarTop + uiIndexBarHeight + uiMargin;
    uiContentBottom = virtualHeight - uiMargin;
    uiLeftColumnWidth = 380;
    uiRightColumnLeft = CANVAS_WIDTH - 115 * u;
    uiSplitY = uiContentTop + 0.63f * (uiContentBottom - uiContentTop);
    uiPanelHeaderHeight = 28 * u;
    uiSmallButtonSize = 0.8f * 28 * u;
    uiButtonHeight = 1.5f * 28 * u - 2 * uiMargin;
    uiButtonHeightSmall = 0.8f * uiButtonHeight;
    uiRowUnit = 20 * u;
    uiLargeTextSize = 26 * u;
    uiTextSize = 20 * u;
    uiMediumTextSize = 0.75f * 20 * u;
    uiSmallTextSize = 0.65f * 20 * u;
    uiTinyTextSize = 0.6f * 20 * u;
}

bool setClientSize(int width, int height)
{
    if (width <= 0 || height <= 0)
        return false;
    clientWidth = width;
    clientHeight = height;
    // Must precede updateUiMetrics, which takes uiContentBottom from it. A 1024 x 768 window gives
    // 768 * 800 / 1024 = 600.
    virtualHeight = float(height) * CANVAS_WIDTH / float(width);
    updateUiMetrics();
    return true;
}
