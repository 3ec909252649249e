/*
 * Supplies a font with known advances, window metrics tied to an object's life, and tiers or whole
 * stones. A stone is cut from a cube tier by tier: the pending planes are set, previewed,
 * committed and cleared before the next tier. The font takes its scale from uiSmallTextSize when
 * it is made, so its whole-unit widths hold for that size.
 */
#include "tests/screens/InstructionTestSupport.h"

#include "bench/BenchDesigns.h"
#include "tests/support/MainScreenScope.h"
#include "tests/support/TestStones.h"
#include "ui/UIMetrics.h"

namespace instruction_test {

std::unique_ptr<BitmapFont> fixedAdvanceFont()
{
    auto font = std::make_unique<BitmapFont>();
    auto add = [&](int code, int advance) { addFontGlyph(*font, code, 0, 0, 1, 1, 0, 0, advance, 0, 15); };
    for (int c = '0'; c <= '9'; ++c)
        add(c, 6);
    add('-', 4);
    add('.', 3);
    add('{', 4);
    add('}', 4);
    add(' ', 3);
    add('>', 6);
    add(176, 5);
    for (int c = 'A'; c <= 'Z'; ++c)
        add(c, 7);
    for (int c = 'a'; c <= 'z'; ++c)
        add(c, 7);
    // Cancels the text size when measuring, so an advance of 6 measures 6 units.
    font->sizeFactor = 1.0f / uiSmallTextSize;
    font->lineHeight = 20;
    return font;
}

WindowMetrics::WindowMetrics()
{
    setClientSize(testing_support::SCREEN_TEST_WIDTH, testing_support::SCREEN_TEST_HEIGHT);
}
WindowMetrics::~WindowMetrics() { resetUiMetrics(); }

Tier planeTier(double tierAngleDeg, const std::vector<double>& indexAngles, bool guide)
{
    Design holder;
    testing_support::addPlaneTier(holder, tierAngleDeg, indexAngles, 1, guide);
    // Returns a copy, since the holder dies here.
    return holder.tiers.back();
}

void setPendingTier(Design& d, double tierAngleDeg, int count, double firstTooth, double depth)
{
    bench_designs::setTierCuts(d, tierAngleDeg, count, firstTooth, depth);
}

void cutPending(Design& d)
{
    d.previewCuts(false, true);
    d.commitPreviewFacets(false, true);
    // Cleared after the commit so that no plane stays pending.
    d.pendingCuts.clear();
}

void makeSmallStone(Design& d)
{
    d.resetToCube(1.0);
    setPendingTier(d, 90, 8, 0, 0.95);
    cutPending(d);
    setPendingTier(d, 139, 8, 0, 0.93);
    cutPending(d);
    setPendingTier(d, 42, 8, 6, 0.97);
    cutPending(d);
    setPendingTier(d, 0, 1, 0, 0.8);
    cutPending(d);
}

} // namespace instruction_test
