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
// The screens reach the calculators through two small interfaces, `MastPanelLink` and
// `IndexWheelLink`, so that everything here runs and is tested without a window. Drawing
// the lap planes needs OpenGL, which this library must not link: `CutCalculator::draw`
// forwards to a hook that the drawing library installs (`setLapPlaneDrawHook`).
#include "core/model/Design.h"

#include <vector>

// Which side of the stone a tier is cut on (`CutCalculator::side`).
enum CutSide : int {
    CUT_SIDE_PAVILION = 0,
    CUT_SIDE_CROWN = 1,
};

// What the calculators need of the mast panel. The panel implements it; null while the
// panel does not exist yet (the calculators then behave as in cut mode).
class MastPanelLink {
public:
    virtual ~MastPanelLink() = default;
    // `MastView::mode` (`MastMode`): the calculators preview only in mode 0 (cut facet).
    virtual int mode() const = 0;
    // Move the angle or depth slider to a value without notifying the slider's listener,
    // so that the calculator is not called back while it writes its own solution.
    virtual void setAngleSliderSilently(double angleDeg) = 0;
    virtual void setDepthSliderSilently(double depth) = 0;
    // `MastView::cutAngle` and `MastView::cutDepth`: the values last sent. The calculators
    // pass 32-bit floats widened to double, as the sliders hold them.
    virtual void setCutAngle(double angleDeg) = 0;
    virtual void setCutDepth(double depth) = 0;
};

// What the calculators and the lap-plane drawing read of the index wheel. The wheel
// implements it; null while the wheel does not exist yet.
class IndexWheelLink {
public:
    virtual ~IndexWheelLink() = default;
    virtual int startIndex() const = 0;  // `IndexWheelView::startIndex`, teeth
    virtual int symmetry() const = 0;    // `IndexWheelView::symmetry`
    virtual int mirror() const = 0;      // `IndexWheelView::mirror`, teeth
    virtual std::vector<int> indexList() const = 0;  // the arbitrary list, teeth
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
bool angleAndDepthThroughPoints(double indexAngleDeg, int side, const Vec3d& p1, const Vec3d& p2,
                                double& mastAngleDeg, double& depth);

class CutCalculator {
public:
    CutCalculator() = default;
    CutCalculator(const CutCalculator&) = delete;
    CutCalculator& operator=(const CutCalculator&) = delete;

    // Virtual operations, in this order.
    virtual ~CutCalculator() = default;
    virtual double getAngle() const { return -1.0; }
    virtual void setAngle(double angleDeg) {}
    virtual double getDepth() const { return depth; }
    virtual void setDepth(double value);
    virtual void update() {}
    virtual void findNearestVertex() {}
    // Lap planes: a translucent rectangle in the plane of the current facet. fade is the
    // design view's fade value (clamped to at most 1). Forwards to the installed hook.
    // Both calculators draw their lap planes through the installed hook.
    virtual void draw(double fade);

    // Side setter for the instructions view and the Pavilion / Crown buttons; one update.
    void setSide(int value);
    // Empties the picked meetpoints (the mast panel's reset); one update.
    void clearPickedPoints();

    int side = CUT_SIDE_PAVILION;
    double depth = 2.0;
    double nearestDistance = 1e6;
    Vec3d nearestVertex{0.0, 0.0, 0.0};
    Vec3d pickedPoints[3]{};
    int pickedCount = 0;

protected:
    // Whether the mast panel lets the calculators preview (no panel yet, or cut mode).
    static bool cutToolActive();
    // Shared search for `findNearestVertex` over `currentDesign`'s scratch.
    void searchNearestVertex();
    // Writes a solved depth (and angle) to the mast panel's sliders and cut values.
    static void showSolvedDepth(double value);
    static void showSolvedAngle(double angleDeg);
    // Appends the plane of a facet at an index angle; the first plane of a tier is marked.
    void appendPlane(Design& design, double mastAngleDeg, double indexAngleDeg, double planeDepth,
                     bool first) const;
};

// A symmetric tier: `symmetry` facets spread evenly from the start index (`rotation`),
// optionally split into pairs at start +/- `mirror` teeth.
class BasicCutCalculator : public CutCalculator {
public:
    double getAngle() const override { return angle; }
    void setAngle(double angleDeg) override;
    void update() override;
    void findNearestVertex() override { searchNearestVertex(); }

    // Setters of the index wheel; each stores, then updates once. A symmetry below 1 is
    // clamped to 1 (a file may hold 0).
    void setRotation(double rotationDeg);
    void setSymmetry(int value);
    void setMirror(int teeth);
    // Takes start index (as rotation = start × 360 / gear), symmetry and mirror from the index
    // wheel through `indexWheelLink`, then updates once; nothing without a wheel.
    void takeIndexWheel();

    void solveThroughOnePoint();
    void solveThroughTwoPoints();

    // Index angle (degrees) of the tier's first plane before snapping: start minus mirror.
    double firstIndexAngle() const;

    double rotation = 0.0;  // index angle of the start index, degrees
    int symmetry = 8;       // facets in the tier
    int mirror = 0;         // mirror offset, teeth
    double angle = 41.0;    // mast angle, degrees
};

// A tier at an explicit list of index positions.
class ArbitraryOutlineCutCalculator : public CutCalculator {
public:
    double getAngle() const override { return angle; }
    void setAngle(double angleDeg) override;
    double getDepth() const override { return depth; }
    void setDepth(double value) override;
    void update() override;
    void findNearestVertex() override { searchNearestVertex(); }

    // The index wheel's list (whole teeth); stores a copy, then updates once.
    void setIndexList(const std::vector<int>& teeth);
    // Takes the index wheel's list through `indexWheelLink`, then updates once; nothing without
    // a wheel.
    void takeIndexWheel();

    void solveThroughOnePoint();
    void solveThroughTwoPoints();

    double angle = 45.0;
    double depth = 2.0;  // its own depth; hides the base depth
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

// The screens' seams; null until the screens exist.
extern MastPanelLink* mastPanelLink;
extern IndexWheelLink* indexWheelLink;
// The main screen's tier re-cut (edited tier index and backup), handed to every preview so that
// a re-cut tier keeps its frosted facets; null when no screen exists.
extern const DesignEditContext* cutEditContext;

// Adds a picked meetpoint to `currentCutCalculator`: ignored when three are held or when it
// lies within 1e-3 of one already held; otherwise stored and the calculator updates.
void addCutPoint(const Vec3d& point);

// The lap-plane drawing, installed by the drawing library. It reads the calculator's side,
// getAngle, getDepth, the index list (arbitrary) or the index wheel's start index and mirror
// (basic, through `indexWheelLink`) and `currentDesign`'s gear. Null draws nothing.
using LapPlaneDrawHook = void (*)(const CutCalculator& calculator, double fade);
void setLapPlaneDrawHook(LapPlaneDrawHook hook);
LapPlaneDrawHook lapPlaneDrawHook();
