// The symmetric-tier calculator: `symmetry` planes spread evenly from the start index, each
// snapped to a tooth, optionally split into pairs at start -/+ mirror.
#include "core/geometry/CutCalculator.h"

#include <algorithm>
#include <cmath>

namespace {

// Snaps an index angle (degrees) to the nearest tooth of a gear, halves going up.
double snapToTooth(double indexAngleDeg, int gear)
{
    double tooth = 360.0 / gear;
    return std::trunc(indexAngleDeg * gear / 360.0 + 0.5) * tooth;
}

} // namespace

void BasicCutCalculator::setAngle(double angleDeg)
{
    angle = angleDeg;
    update();
}

void BasicCutCalculator::setRotation(double rotationDeg)
{
    rotation = rotationDeg;
    update();
}

void BasicCutCalculator::setSymmetry(int value)
{
    symmetry = std::max(1, value);
    update();
}

void BasicCutCalculator::setMirror(int teeth)
{
    mirror = teeth;
    update();
}

void BasicCutCalculator::takeIndexWheel()
{
    if (!seamInstalled<IndexWheelSeam>())
        return;
    const IndexWheelSeam& wheel = seam<IndexWheelSeam>();
    int gear = safeGearTeeth(currentDesign != nullptr ? currentDesign->gear : 0);
    rotation = wheel.startIndex() * 360.0 / gear;
    symmetry = std::max(1, wheel.symmetry());
    mirror = wheel.mirror();
    update();
}

double BasicCutCalculator::firstIndexAngle() const
{
    int gear = safeGearTeeth(currentDesign != nullptr ? currentDesign->gear : 0);
    return std::fmod(rotation - mirror * 360.0 / gear + 360.0, 360.0);
}

void BasicCutCalculator::appendPendingPlanes(Design& design)
{
    const int gear = safeGearTeeth(design.gear);
    const int facets = std::max(1, symmetry);
    const double tooth = 360.0 / gear;

    // A table needs one plane; a mirrored tier cuts a second pass at start + mirror.
    const int count = angle == 0.0 ? 1 : facets;
    const int passes = (angle != 0.0 && mirror > 0) ? 2 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        double start = pass == 0 ? snapToTooth(firstIndexAngle(), gear) : rotation + mirror * tooth;
        for (int j = 0; j < count; ++j) {
            double indexAngle = snapToTooth(j * 360.0 / facets + start, gear);
            appendPlane(design, angle, indexAngle, depth, pass == 0 && j == 0);
        }
    }
}

void BasicCutCalculator::solveThroughOnePoint()
{
    depth = depthThroughPoint(angle, firstIndexAngle(), side, pickedPoints[0]);
    showSolvedDepth(depth);
}

void BasicCutCalculator::solveThroughTwoPoints()
{
    if (!angleAndDepthThroughPoints(firstIndexAngle(), side, pickedPoints[0], pickedPoints[1], angle, depth)) {
        // Both points lie at one place across the index direction: any angle fits, so only
        // the depth is solved (a table angle first becomes 10 so that the plane can lean).
        if (std::fabs(angle) <= 1e-8)
            angle = 10.0;
        solveThroughOnePoint();
        return;
    }
    showSolvedAngle(angle);
    showSolvedDepth(depth);
}

void BasicCutCalculator::draw(double fade, const float lapPlaneColour[4])
{
    const LapPlaneTier tier = lapPlaneTier();
    // Without the wheel, the calculator's own start (an index angle) and mirror.
    const bool wheelShown = seamInstalled<IndexWheelSeam>();
    const IndexWheelSeam& wheel = seam<IndexWheelSeam>();
    const int start = wheelShown ? wheel.startIndex() : int(std::lround(rotation * tier.gear / 360.0));
    const int mirrorTeeth = wheelShown ? wheel.mirror() : mirror;
    seam<LapPlaneDrawingSeam>().drawSymmetricLapPlanes(tier, start, mirrorTeeth, float(std::min(fade, 1.0)),
                                                       lapPlaneColour);
}
