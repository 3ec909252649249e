#pragma once
// The cut calculators: they turn the mast panel's angle and depth and the index wheel's
// positions into the planes of the tier about to be cut, fill `currentDesign`'s pending
// cuts and preview them, find the next vertex below the cut, and solve depth (one
// meetpoint) or angle and depth (two meetpoints) from points picked on the stone.
//
// Frames and units: model units with the stone's axis along z, crown toward +z; angles in
// degrees. A mast angle A (0..90) is the tier angle A on the crown side and 180 - A on the
// pavilion side. Index positions on the wheel are teeth of the design's gear; one tooth is
// 360 / gear degrees.
//
// Threads: UI thread only. The calculators write `currentDesign`'s pending cuts without its
// lock (the UI thread is their only writer); `Design::previewCuts` takes the lock itself.
//
// The screens reach the calculators through the seams of core/geometry/GeometrySeams.h
// (`MastPanelSeam`, `IndexWheelSeam`, `CutEditSeam`), so that everything here runs and is
// tested without a window. Drawing the lap planes needs OpenGL, which this library must not
// link: each calculator's `draw` hands its rectangles to `LapPlaneDrawingSeam`.
#include "core/geometry/GeometrySeams.h"
#include "core/model/Design.h"

#include <vector>

// Which side of the stone a tier is cut on (`CutCalculator::side`).
enum CutSide : int {
    CUT_SIDE_PAVILION = 0,
    CUT_SIDE_CROWN = 1,
};

// The outward normal negated, as a `CutPlane` takes it, for a mast angle, an index angle
// (degrees) and a side; unit length.
Vec3d cutPlaneNormal(double mastAngleDeg, double indexAngleDeg, int side);

// Tooth count used for index arithmetic: the design's gear, or the default 96 when a file
// gave a gear below 1 (index angles would otherwise divide by zero).
int safeGearTeeth(int gear);

// One meetpoint: the depth that puts the plane (mast angle, index angle, side) through p.
double depthThroughPoint(double mastAngleDeg, double indexAngleDeg, int side, const Vec3d& p);

// Two meetpoints: the mast angle (0..90) and depth of the plane through p1 and p2 whose
// normal leans toward the index angle. False when both points lie at the same place across
// the index direction (any angle fits); angle and depth are then left untouched. A solved
// depth of 0 or less becomes 2.0.
bool angleAndDepthThroughPoints(double indexAngleDeg, int side, const Vec3d& p1, const Vec3d& p2, double& mastAngleDeg,
                                double& depth);

class CutCalculator {
public:
    CutCalculator() = default;
    CutCalculator(const CutCalculator&) = delete;
    CutCalculator& operator=(const CutCalculator&) = delete;

    // Virtual operations, in this order.
    virtual ~CutCalculator() = default;
    virtual double getAngle() const { return -1.0; }
    virtual void setAngle(double angleDeg) { }
    virtual double getDepth() const { return depth; }
    virtual void setDepth(double value);
    // The frame both calculators share: nothing unless the cut tool is active; the picked
    // meetpoints solved (one: depth, two: angle and depth); currentDesign's pending cuts
    // replaced by `appendPendingPlanes`, previewed; the nearest vertex found.
    virtual void update();
    virtual void findNearestVertex() { }
    // The meetpoint solvers: the depth through one picked point, the angle and depth through
    // two; each writes its solution to the mast panel.
    virtual void solveThroughOnePoint() { }
    virtual void solveThroughTwoPoints() { }
    // Lap planes: a translucent rectangle in the plane of the current facet, drawn through
    // `LapPlaneDrawingSeam`. fade is the design view's fade value (clamped to at most 1);
    // lapPlaneColour (rgba) tints the symmetric calculator's rectangles (the theme's lap-plane
    // entry). The base draws nothing.
    virtual void draw(double fade, const float lapPlaneColour[4]) { }

    // Side setter for the instructions view and the Pavilion / Crown buttons; one update.
    void setSide(int value);
    // Empties the picked meetpoints (the mast panel's reset); one update.
    void clearPickedPoints();

    int side = CUT_SIDE_PAVILION;
    double depth = 2.0;
    double nearestDistance = 1e6;
    Vec3d nearestVertex {0.0, 0.0, 0.0};
    Vec3d pickedPoints[3] {};
    int pickedCount = 0;

protected:
    // Whether the mast panel lets the calculators preview (no panel yet, or cut mode).
    static bool cutToolActive();
    // The step of `update` that differs: the planes of the tier.
    virtual void appendPendingPlanes(Design& design) { }
    // Previews `currentDesign`'s pending cuts with the main screen's tier re-cut.
    static void previewPendingCuts(Design& design);
    // The tier the lap planes stand for: side, mast angle, depth and currentDesign's gear.
    LapPlaneTier lapPlaneTier() const;
    // Shared search for `findNearestVertex` over `currentDesign`'s scratch.
    void searchNearestVertex();
    // Writes a solved depth (and angle) to the mast panel's sliders and cut values.
    static void showSolvedDepth(double value);
    static void showSolvedAngle(double angleDeg);
    // Appends the plane of a facet at an index angle; the first plane of a tier is marked.
    void appendPlane(Design& design, double mastAngleDeg, double indexAngleDeg, double planeDepth, bool first) const;
};

// A symmetric tier: `symmetry` facets spread evenly from the start index (`rotation`),
// optionally split into pairs at start +/- `mirror` teeth.
class BasicCutCalculator : public CutCalculator {
public:
    double getAngle() const override { return angle; }
    void setAngle(double angleDeg) override;
    void findNearestVertex() override { searchNearestVertex(); }
    // At the index wheel's start index and mirror (its own rotation and mirror while there is
    // no wheel), in lapPlaneColour.
    void draw(double fade, const float lapPlaneColour[4]) override;

    // Setters of the index wheel; each stores, then updates once. A symmetry below 1 is
    // clamped to 1 (a file may hold 0).
    void setRotation(double rotationDeg);
    void setSymmetry(int value);
    void setMirror(int teeth);
    // Takes start index (as rotation = start × 360 / gear), symmetry and mirror from the index
    // wheel through `IndexWheelSeam`, then updates once; nothing without a wheel.
    void takeIndexWheel();

    // Index angle (degrees) of the tier's first plane before snapping: start minus mirror.
    double firstIndexAngle() const;

    void solveThroughOnePoint() override;
    void solveThroughTwoPoints() override;

protected:
    // `symmetry` planes from the start, each snapped to a tooth; a mirrored tier adds a second
    // pass at start + mirror; a table (angle 0) one plane.
    void appendPendingPlanes(Design& design) override;

public:
    double rotation = 0.0; // index angle of the start index, degrees
    int symmetry = 8;      // facets in the tier
    int mirror = 0;        // mirror offset, teeth
    double angle = 41.0;   // mast angle, degrees
};

// A tier at an explicit list of index positions.
class ArbitraryOutlineCutCalculator : public CutCalculator {
public:
    double getAngle() const override { return angle; }
    void setAngle(double angleDeg) override;
    double getDepth() const override { return depth; }
    void setDepth(double value) override;
    void findNearestVertex() override { searchNearestVertex(); }
    // One white rectangle at the first listed position; nothing without a list.
    void draw(double fade, const float lapPlaneColour[4]) override;

    // The index wheel's list (whole teeth); stores a copy, then updates once.
    void setIndexList(const std::vector<int>& teeth);
    // Takes the index wheel's list through `IndexWheelSeam`, then updates once; nothing without
    // a wheel.
    void takeIndexWheel();

    void solveThroughOnePoint() override;
    void solveThroughTwoPoints() override;

protected:
    // One plane at each listed tooth (a table, angle 0: the first only).
    void appendPendingPlanes(Design& design) override;

public:
    double angle = 45.0;
    double depth = 2.0; // its own depth; hides the base depth
    std::vector<int> indexList;
};

// The two calculators and the active one. MainView creates them (basic current first);
// null until then. Tests create them through `createCutCalculators`.
extern BasicCutCalculator* basicCutCalculator;
extern ArbitraryOutlineCutCalculator* arbitraryCutCalculator;
extern CutCalculator* currentCutCalculator;

// Creates both calculators with their defaults and makes the basic one current;
// `destroyCutCalculators` deletes them and clears the three pointers.
void createCutCalculators();
void destroyCutCalculators();

// Adds a picked meetpoint to `currentCutCalculator`: ignored when three are held or when it
// lies within 1e-3 of one already held; otherwise stored and the calculator updates.
void addCutPoint(const Vec3d& point);
