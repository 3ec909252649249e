// The lap-plane hook of the cut calculators: the geometry library cannot draw, so
// CutCalculator::draw forwards to this function once installLapPlaneDrawing has run.
#include <cmath>

#include "core/draw/LapPlaneDraw.h"
#include "core/geometry/CutCalculator.h"

namespace {

LapPlaneColourSource colourSource = nullptr;

int gearTeeth()
{
    return safeGearTeeth(currentDesign ? currentDesign->gear : 96);
}

void drawCalculatorLapPlanes(const CutCalculator& calculator, double fade)
{
    LapPlaneTier tier;
    tier.side = calculator.side;
    tier.gear = gearTeeth();
    tier.mastAngleDeg = calculator.getAngle();
    tier.depth = calculator.getDepth();
    const float t = float(fade);

    if (const auto* listed = dynamic_cast<const ArbitraryOutlineCutCalculator*>(&calculator)) {
        if (!listed->indexList.empty())
            drawListedLapPlane(tier, listed->indexList.front(), t);
        return;
    }
    if (const auto* basic = dynamic_cast<const BasicCutCalculator*>(&calculator)) {
        // Without the wheel, the calculator's own start (an index angle) and mirror.
        const int start = indexWheelLink ? indexWheelLink->startIndex()
                                         : int(std::lround(basic->rotation * tier.gear / 360.0));
        const int mirror = indexWheelLink ? indexWheelLink->mirror() : basic->mirror;
        float colour[4] = {1, 1, 1, 1};
        if (colourSource)
            colourSource(colour);
        drawSymmetricLapPlanes(tier, start, mirror, t, colour);
    }
}

} // namespace

void installLapPlaneDrawing(LapPlaneColourSource colour)
{
    colourSource = colour;
    setLapPlaneDrawHook(drawCalculatorLapPlanes);
}
