// The arbitrary-outline calculator: one plane at each listed index position (whole teeth,
// not snapped), cut at the calculator's own depth.
#include "core/geometry/CutCalculator.h"

#include <algorithm>
#include <cmath>

void ArbitraryOutlineCutCalculator::setAngle(double angleDeg)
{
    angle = angleDeg;
    update();
}

void ArbitraryOutlineCutCalculator::setDepth(double value)
{
    // Writes this class's own depth, which hides the base field of the same name; the base setter
    // would change a value that the planes built here do not read.
    depth = value;
    update();
}

void ArbitraryOutlineCutCalculator::setIndexList(const std::vector<int>& teeth)
{
    indexList = teeth;
    update();
}

void ArbitraryOutlineCutCalculator::takeIndexWheel()
{
    if (!seamInstalled<IndexWheelSeam>())
        return;
    indexList = seam<IndexWheelSeam>().indexList();
    update();
}

void ArbitraryOutlineCutCalculator::appendPendingPlanes(Design& design)
{
    const int gear = safeGearTeeth(design.gear);
    if (!indexList.empty()) {
        // At mast angle 0 the index angle drops out of the normal, so further teeth would only
        // repeat the same flat plane. Otherwise tooth 24 on a 96 gear becomes 24 * 360 / 96 = 90
        // degrees.
        const std::size_t count = angle == 0.0 ? 1 : indexList.size();
        for (std::size_t k = 0; k < count; ++k)
            appendPlane(design, angle, indexList[k] * 360.0 / gear, depth, k == 0);
    }
}

void ArbitraryOutlineCutCalculator::solveThroughOnePoint()
{
    if (indexList.empty() || currentDesign == nullptr)
        return;
    // The first tooth stands for the whole list: its plane goes through the point, and the other
    // teeth are then cut at the same depth.
    double indexAngle = indexList.front() * 360.0 / safeGearTeeth(currentDesign->gear);
    depth = depthThroughPoint(angle, indexAngle, side, pickedPoints[0]);
    showSolvedDepth(depth);
}

void ArbitraryOutlineCutCalculator::solveThroughTwoPoints()
{
    if (indexList.empty() || currentDesign == nullptr)
        return;
    double indexAngle = indexList.front() * 360.0 / safeGearTeeth(currentDesign->gear);
    if (!angleAndDepthThroughPoints(indexAngle, side, pickedPoints[0], pickedPoints[1], angle, depth)) {
        // Both points sit at one distance along the index direction, so the first alone sets the
        // depth.
        if (std::fabs(angle) <= 1e-8)
            angle = 10.0;
        solveThroughOnePoint();
        return;
    }
    showSolvedAngle(angle);
    showSolvedDepth(depth);
}

void ArbitraryOutlineCutCalculator::draw(double fade, const float lapPlaneColour[4])
{
    if (indexList.empty())
        return;
    seam<LapPlaneDrawingSeam>().drawListedLapPlane(lapPlaneTier(), indexList.front(), float(std::min(fade, 1.0)));
}
