// The cut calculators on the cube of a new design, with fakes of the mast panel and the index
// wheel in place of the screens.
#include "core/geometry/CutCalculator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "CutTestDesigns.h"
#include "core/model/AngleConvention.h"
#include "tests/support/SeamScope.h"

namespace {

// The mast panel as the calculators see it: records what they send. Its sliders are set
// silently, so nothing here calls back into a calculator.
class FakeMastPanel : public MastPanelSeam {
public:
    int mode() const override { return currentMode; }
    void setAngleSliderSilently(double angleDeg) override { log.push_back({'A', angleDeg}); }
    void setDepthSliderSilently(double depth) override { log.push_back({'D', depth}); }
    void setCutAngle(double angleDeg) override { cutAngle = angleDeg; }
    void setCutDepth(double depth) override { cutDepth = depth; }

    // One slider write, 'A' for angle or 'D' for depth. The log keeps them in call order, which
    // the two-point test relies on.
    struct Write {
        char slider;
        double value;
    };
    int currentMode = 0;
    std::vector<Write> log;
    // No test expects -1 as a sent value, so finding it afterwards means that setter was not
    // called.
    double cutAngle = -1.0;
    double cutDepth = -1.0;
};

class FakeIndexWheel : public IndexWheelSeam {
public:
    int startIndex() const override { return start; }
    int symmetry() const override { return facets; }
    int mirror() const override { return mirrorTeeth; }
    std::vector<int> indexList() const override { return list; }
    int start = 0;
    int facets = 8;
    int mirrorTeeth = 0;
    std::vector<int> list;
};

// A basic calculator that counts how often it updates.
class CountingBasicCalculator : public BasicCutCalculator {
public:
    void update() override
    {
        // Counted before the base class does its work, so an update triggered from inside another
        // one would show up as a second count.
        ++updates;
        BasicCutCalculator::update();
    }
    int updates = 0;
};

class CutCalculatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        design = cut_test::cube();
        currentDesign = design.get();
        createCutCalculators();
        seams.install<MastPanelSeam>(&panel);
        seams.install<IndexWheelSeam>(&wheel);
    }
    void TearDown() override
    {
        // The seams and currentDesign hold plain pointers to members of this fixture, which dies
        // after TearDown. They are reset here so that the next test does not start with dangling
        // pointers.
        destroyCutCalculators();
        seams.restore();
        currentDesign = nullptr;
    }

    // The facet normal of pending cut k (the plane's normal negated) read as angles.
    void planeAngles(std::size_t k, double& tierAngle, double& indexAngle) const
    {
        // Pending planes satisfy a*x + b*y + c*z + d = 0 with the normal pointing into the stone,
        // so d is the depth measured from the origin. An index out of range throws and fails the
        // test.
        const CutPlane& plane = design->pendingCuts.at(k);
        normalToAngles(Vec3d {-plane.a, -plane.b, -plane.c}, tierAngle, indexAngle);
    }
    // Teeth of every pending cut on a 96 gear, each in [0, 96).
    std::vector<int> pendingTeeth() const
    {
        std::vector<int> teeth;
        for (std::size_t k = 0; k < design->pendingCuts.size(); ++k) {
            double tierAngle = 0, indexAngle = 0;
            planeAngles(k, tierAngle, indexAngle);
            // Rounding absorbs floating point noise, and the remainder folds a full turn onto
            // tooth 0: 337.5 degrees gives 90, 360 degrees gives 96 and then 0.
            int tooth = static_cast<int>(std::lround(indexAngle * 96.0 / 360.0)) % 96;
            EXPECT_NEAR(indexAngle * 96.0 / 360.0, std::round(indexAngle * 96.0 / 360.0), 1e-9) << "off a tooth";
            teeth.push_back(tooth);
        }
        return teeth;
    }

    std::unique_ptr<Design> design;
    FakeMastPanel panel;
    FakeIndexWheel wheel;
    testing_support::SeamScope seams;
};

// One row of calculator settings with the planes expected from them. The last field is the angle
// read back from the plane, not the one set: a pavilion cut at 41 reads as 180 - 41 = 139.
struct SymmetricCase {
    const char* name;
    int startTooth;
    int symmetry;
    int mirror;
    double angle;
    int side;
    std::vector<int> teeth; // in plane order; the first is the marked one
    double tierAngle;
};

TEST_F(CutCalculatorTest, SymmetricTierPlanesSnapToTeeth)
{
    // Teeth are spread evenly and then rounded: seven facets on 96 teeth are 13.71 apart, so 27.43
    // becomes 27 and 54.86 becomes 55. With a mirror of 2, the whole round is cut first from 96 -
    // 2 = 94 and then again from tooth 2, which gives the order listed.
    const SymmetricCase cases[] = {
        {"eight", 0, 8, 0, 41, CUT_SIDE_CROWN, {0, 12, 24, 36, 48, 60, 72, 84}, 41},
        {"eight from 96", 96, 8, 0, 41, CUT_SIDE_CROWN, {0, 12, 24, 36, 48, 60, 72, 84}, 41},
        {"three", 0, 3, 0, 41, CUT_SIDE_CROWN, {0, 32, 64}, 41},
        {"seven snaps", 0, 7, 0, 41, CUT_SIDE_CROWN, {0, 14, 27, 41, 55, 69, 82}, 41},
        {"mirror pairs",
         96,
         8,
         2,
         41,
         CUT_SIDE_CROWN,
         {94, 10, 22, 34, 46, 58, 70, 82, 2, 14, 26, 38, 50, 62, 74, 86},
         41},
        {"pavilion", 0, 4, 0, 41, CUT_SIDE_PAVILION, {0, 24, 48, 72}, 139},
        {"table is one plane", 96, 8, 2, 0, CUT_SIDE_CROWN, {0}, 0},
        {"symmetry 0 clamps to one", 0, 0, 0, 41, CUT_SIDE_CROWN, {0}, 41},
        {"negative symmetry clamps to one", 12, -3, 0, 41, CUT_SIDE_CROWN, {12}, 41},
    };
    for (const SymmetricCase& c : cases) {
        SCOPED_TRACE(c.name);
        BasicCutCalculator& calc = *basicCutCalculator;
        // The fields are written directly, without the setters, so the single update() below sees
        // the complete row.
        calc.side = c.side;
        calc.angle = c.angle;
        calc.rotation = c.startTooth * 360.0 / 96;
        calc.symmetry = c.symmetry;
        calc.mirror = c.mirror;
        calc.depth = 0.9;
        calc.update();

        ASSERT_EQ(design->pendingCuts.size(), c.teeth.size());
        // A table's normal is vertical and has no index direction, so its tooth is not compared.
        if (c.angle != 0.0) {
            EXPECT_EQ(pendingTeeth(), c.teeth);
        }
        for (std::size_t k = 0; k < design->pendingCuts.size(); ++k) {
            double tierAngle = 0, indexAngle = 0;
            planeAngles(k, tierAngle, indexAngle);
            EXPECT_NEAR(tierAngle, c.tierAngle, 1e-9);
            EXPECT_EQ(design->pendingCuts[k].d, 0.9);
            EXPECT_EQ(design->pendingCuts[k].flags, k == 0 ? CUT_MARK_NEW : 0) << "plane " << k;
        }
    }
}

TEST_F(CutCalculatorTest, GearZeroFromAFileDoesNotDivideByZero)
{
    design->gear = 0;
    basicCutCalculator->symmetry = 8;
    basicCutCalculator->mirror = 2;
    basicCutCalculator->update();
    // Symmetry 8 with a mirror offset gives two planes per position, 16 in all. Their coordinates
    // must be neither infinite nor NaN, which a division by the zero gear would produce.
    ASSERT_EQ(design->pendingCuts.size(), 16u);
    for (const CutPlane& plane : design->pendingCuts) {
        EXPECT_TRUE(std::isfinite(plane.a) && std::isfinite(plane.b) && std::isfinite(plane.c));
    }
    arbitraryCutCalculator->indexList = {0, 24};
    arbitraryCutCalculator->update();
    ASSERT_EQ(design->pendingCuts.size(), 2u);
    EXPECT_TRUE(std::isfinite(design->pendingCuts[1].a));
}

TEST_F(CutCalculatorTest, CalculatorsTakeTheIndexWheelsSettings)
{
    wheel.start = 90;
    wheel.facets = 0; // as a damaged file may give it
    wheel.mirrorTeeth = 3;
    wheel.list = {7, 31};
    // The start tooth becomes degrees, 90 * 360 / 96 = 337.5, and a facet count of 0 is raised to
    // 1. The mirror of 3 then splits that one position into teeth 87 and 93.
    basicCutCalculator->takeIndexWheel();
    EXPECT_EQ(basicCutCalculator->rotation, 337.5);
    EXPECT_EQ(basicCutCalculator->symmetry, 1);
    EXPECT_EQ(basicCutCalculator->mirror, 3);
    EXPECT_EQ(pendingTeeth(), (std::vector<int> {87, 93}));
    // Both calculators write to the same pending cuts, so this replaces the two planes of the
    // basic one.
    arbitraryCutCalculator->takeIndexWheel();
    EXPECT_EQ(arbitraryCutCalculator->indexList, wheel.list);
    EXPECT_EQ(pendingTeeth(), (std::vector<int> {7, 31}));

    seams.install<IndexWheelSeam>(nullptr);
    basicCutCalculator->takeIndexWheel(); // no wheel: nothing changes
    EXPECT_EQ(basicCutCalculator->mirror, 3);
}

TEST_F(CutCalculatorTest, ArbitraryListCutsAtListedTeeth)
{
    ArbitraryOutlineCutCalculator& calc = *arbitraryCutCalculator;
    calc.side = CUT_SIDE_CROWN;
    // The planes keep the order of the list, unsorted, so the mark for the new tier goes to tooth
    // 5 and not to tooth 0.
    calc.setIndexList({5, 50, 0});
    EXPECT_EQ(pendingTeeth(), (std::vector<int> {5, 50, 0}));
    EXPECT_EQ(design->pendingCuts[0].flags, CUT_MARK_NEW);
    EXPECT_EQ(design->pendingCuts[0].d, 2.0) << "its own depth";

    // At angle 0 the three listed teeth would all give the same horizontal plane.
    calc.setAngle(0.0);
    EXPECT_EQ(design->pendingCuts.size(), 1u) << "a table needs one plane";

    // An empty list must also refresh the preview. The scratch design stays, but the facets of the
    // last cut have to go from it.
    calc.setIndexList({});
    EXPECT_TRUE(design->pendingCuts.empty());
    ASSERT_NE(design->scratch, nullptr);
    EXPECT_TRUE(design->scratch->newFacets.empty());
}

TEST_F(CutCalculatorTest, PreviewShowsTheTierOnTheScratch)
{
    basicCutCalculator->side = CUT_SIDE_CROWN;
    basicCutCalculator->symmetry = 4;
    // The two fields above are plain writes; this setter runs the update that builds the four
    // planes and previews them on the scratch.
    basicCutCalculator->setDepth(1.2);
    ASSERT_NE(design->scratch, nullptr);
    ASSERT_EQ(design->scratch->newFacets.size(), 4u);
    int marked = 0;
    for (const Facet& facet : design->scratch->newFacets)
        marked += facet.mark == FACET_MARK_NEW;
    EXPECT_EQ(marked, 1);
}

TEST_F(CutCalculatorTest, ModeOtherThanCutLeavesPendingCutsAlone)
{
    basicCutCalculator->setDepth(1.2);
    const std::size_t before = design->pendingCuts.size();
    // The mode changes after an update has already gone through, so the calculator has to ask the
    // panel again at the next one.
    panel.currentMode = 2;
    basicCutCalculator->symmetry = 3;
    basicCutCalculator->setDepth(0.7);
    EXPECT_EQ(design->pendingCuts.size(), before);
    EXPECT_EQ(basicCutCalculator->depth, 0.7) << "the value is stored all the same";
}

TEST_F(CutCalculatorTest, OneMeetpointSolvesDepthAndKeepsAngle)
{
    BasicCutCalculator& calc = *basicCutCalculator;
    calc.side = CUT_SIDE_CROWN;
    calc.angle = 41;
    addCutPoint(Vec3d {0, -0.8, 0.3});
    // At index 0 the crown normal is (0, -sin 41, cos 41), so the depth is 0.8 * 0.656059 + 0.3 *
    // 0.754710 = 0.751260.
    EXPECT_NEAR(calc.depth, 0.751260, 1e-6);
    EXPECT_EQ(calc.angle, 41.0);
    ASSERT_EQ(panel.log.size(), 1u);
    EXPECT_EQ(panel.log[0].slider, 'D');
    // The panel receives the depth rounded to 32 bits while the calculator keeps the full double,
    // so the expected value is narrowed in the same way.
    EXPECT_EQ(panel.log[0].value, static_cast<double>(static_cast<float>(calc.depth)));
    EXPECT_EQ(panel.cutDepth, panel.log[0].value);
    EXPECT_EQ(panel.cutAngle, -1.0) << "the angle is not sent";
    // The first plane passes through the point.
    const CutPlane& plane = design->pendingCuts.at(0);
    EXPECT_NEAR(plane.a * 0 + plane.b * -0.8 + plane.c * 0.3 + plane.d, 0.0, 1e-12);
}

// The angle is what the calculator reports, measured alike on both sides, while tierAngle is read
// from the finished plane, so 45 on the pavilion becomes 135.
struct TwoPointCase {
    const char* name;
    bool arbitrary;
    int side;
    Vec3d p1, p2;
    double angle, depth, tierAngle;
};

TEST_F(CutCalculatorTest, TwoMeetpointsSolveAngleAndDepth)
{
    // The first row's points both satisfy -y + z = 1, a plane tilted 45 degrees at depth 1 /
    // sqrt(2) = 0.707107. The pavilion rows mirror it in z, and swapping the points must not
    // matter.
    const TwoPointCase cases[] = {
        {"crown", false, CUT_SIDE_CROWN, {0, -1, 0}, {0, -0.5, 0.5}, 45, 0.707107, 45},
        {"pavilion", false, CUT_SIDE_PAVILION, {0, -1, 0}, {0, -0.5, -0.5}, 45, 0.707107, 135},
        {"crown, arbitrary", true, CUT_SIDE_CROWN, {0, -1, 0}, {0, -0.5, 0.5}, 45, 0.707107, 45},
        {"pavilion, arbitrary", true, CUT_SIDE_PAVILION, {0, -1, 0}, {0, -0.5, -0.5}, 45, 0.707107, 135},
        {"points given the other way round", false, CUT_SIDE_CROWN, {0, -0.5, 0.5}, {0, -1, 0}, 45, 0.707107, 45},
    };
    for (const TwoPointCase& c : cases) {
        SCOPED_TRACE(c.name);
        // New calculators start without picked points, so those of the previous row cannot take
        // part in the solution.
        createCutCalculators();
        arbitraryCutCalculator->indexList = {0};
        currentCutCalculator = c.arbitrary ? static_cast<CutCalculator*>(arbitraryCutCalculator)
                                           : static_cast<CutCalculator*>(basicCutCalculator);
        currentCutCalculator->side = c.side;
        panel.log.clear();
        addCutPoint(c.p1);
        addCutPoint(c.p2);
        EXPECT_NEAR(currentCutCalculator->getAngle(), c.angle, 1e-9);
        EXPECT_NEAR(currentCutCalculator->getDepth(), c.depth, 1e-6);
        double tierAngle = 0, indexAngle = 0;
        planeAngles(0, tierAngle, indexAngle);
        EXPECT_NEAR(tierAngle, c.tierAngle, 1e-9);
        const CutPlane& plane = design->pendingCuts.at(0);
        for (const Vec3d& p : {c.p1, c.p2})
            EXPECT_NEAR(plane.a * p.x + plane.b * p.y + plane.c * p.z + plane.d, 0.0, 1e-12);
        // The second point's update writes the angle first, then the depth, as 32-bit values.
        ASSERT_GE(panel.log.size(), 2u);
        // Read from the end of the log, because the first point's update has already written a
        // depth of its own.
        const auto& angleWrite = panel.log[panel.log.size() - 2];
        const auto& depthWrite = panel.log.back();
        EXPECT_EQ(angleWrite.slider, 'A');
        EXPECT_EQ(depthWrite.slider, 'D');
        EXPECT_EQ(angleWrite.value, static_cast<double>(static_cast<float>(currentCutCalculator->getAngle())));
        EXPECT_EQ(panel.cutDepth, depthWrite.value);
    }
}

TEST_F(CutCalculatorTest, TwoMeetpointsAcrossTheIndexDirectionSolveOnlyTheDepth)
{
    BasicCutCalculator& calc = *basicCutCalculator;
    calc.side = CUT_SIDE_CROWN;
    calc.angle = 41;
    // At index 0 the index direction is y: these points differ only in x and z.
    addCutPoint(Vec3d {0, -0.8, 0.3});
    // Both points have y = -0.8, so no tilted crown plane at index 0 holds them both. The angle
    // stays, and the expected depth is the one through the first point; the second would give
    // 0.600318.
    addCutPoint(Vec3d {0.5, -0.8, 0.1});
    EXPECT_EQ(calc.angle, 41.0);
    EXPECT_NEAR(calc.depth, 0.751260, 1e-6);

    createCutCalculators();
    basicCutCalculator->side = CUT_SIDE_CROWN;
    // At angle 0 the same points must end with a lean of 10 degrees, and again the depth through
    // the first point, about 0.434.
    basicCutCalculator->angle = 0.0;
    addCutPoint(Vec3d {0, -0.8, 0.3});
    addCutPoint(Vec3d {0.5, -0.8, 0.1});
    EXPECT_EQ(basicCutCalculator->angle, 10.0) << "a table angle leans first";
    EXPECT_NEAR(basicCutCalculator->depth, depthThroughPoint(10.0, 0.0, CUT_SIDE_CROWN, {0, -0.8, 0.3}), 1e-12);
}

TEST_F(CutCalculatorTest, SolvedDepthOfZeroOrLessBecomesTwo)
{
    double angle = 0, depth = 0;
    // A crown plane through both points with the origin on the removed side.
    ASSERT_TRUE(angleAndDepthThroughPoints(0.0, CUT_SIDE_CROWN, {0, 1, 0}, {0, 1.5, 0.5}, angle, depth));
    EXPECT_EQ(depth, 2.0);
}

TEST_F(CutCalculatorTest, AddCutPointIgnoresNearDuplicatesAndAFourthPoint)
{
    addCutPoint(Vec3d {0, -1, 0});
    // A distance of 0.0005 from a picked point counts as the same point, while 0.0011 is a new
    // one, so the tolerance lies between the two.
    addCutPoint(Vec3d {0.0005, -1, 0});
    EXPECT_EQ(currentCutCalculator->pickedCount, 1);
    addCutPoint(Vec3d {0.0011, -1, 0});
    EXPECT_EQ(currentCutCalculator->pickedCount, 2);
    addCutPoint(Vec3d {0.5, 0.5, 0.5});
    addCutPoint(Vec3d {-0.5, 0.5, 0.5});
    EXPECT_EQ(currentCutCalculator->pickedCount, 3);
    // The fourth point has x = -0.5, so 0.5 here shows that it was dropped and did not overwrite
    // the third.
    EXPECT_EQ(currentCutCalculator->pickedPoints[2].x, 0.5);
    currentCutCalculator->clearPickedPoints();
    EXPECT_EQ(currentCutCalculator->pickedCount, 0);
}

TEST_F(CutCalculatorTest, NearestVertexBelowTheCut)
{
    // At 45 degrees the cube's vertices lie at 1.414214, 0 and -1.414214 along the normal. A cut
    // at 1.3 removes the first group and is 1.3 above the next; a cut at 5 is 5 - 1.414214 =
    // 3.585786 above the first. At -2 no vertex is below the plane, and the distance stays at 1e6.
    struct Case {
        double depth, distance;
    } cases[] = {{1.3, 1.3}, {5.0, 3.585786}, {-2.0, 1e6}};
    ArbitraryOutlineCutCalculator& calc = *arbitraryCutCalculator;
    currentCutCalculator = &calc;
    calc.side = CUT_SIDE_CROWN;
    calc.angle = 45;
    calc.indexList = {0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        calc.setDepth(c.depth);
        EXPECT_EQ(calc.getDepth(), c.depth) << "the search never moves the depth";
        EXPECT_NEAR(calc.nearestDistance, c.distance, 1e-6);
    }
    // At 5 the plane misses the stone and the nearest vertices are the top front edge's.
    calc.setDepth(5.0);
    // The two ends of that edge are equally near, so x is left unchecked.
    EXPECT_EQ(calc.nearestVertex.y, -1.0);
    EXPECT_EQ(calc.nearestVertex.z, 1.0);
}

TEST_F(CutCalculatorTest, EverySetterUpdatesOnceWithoutCallingBack)
{
    // The fixture's own calculators go first, and the counting one takes over as the current
    // calculator, which is where addCutPoint sends its points.
    destroyCutCalculators();
    CountingBasicCalculator calc;
    currentCutCalculator = &calc;
    calc.side = CUT_SIDE_CROWN;

    // The steps share one calculator, so their order matters. takeIndexWheel turns the rotation
    // back to 0 before the meetpoints, whose positions differ in y and z and fit a pavilion plane
    // at that index. The second meetpoint needs the first, and clearing comes last.
    struct Step {
        const char* name;
        void (*run)(CountingBasicCalculator&);
    } steps[] = {
        {"setAngle", [](CountingBasicCalculator& c) { c.setAngle(35); }},
        {"setDepth", [](CountingBasicCalculator& c) { c.setDepth(1.1); }},
        {"setSide", [](CountingBasicCalculator& c) { c.setSide(CUT_SIDE_PAVILION); }},
        {"setRotation", [](CountingBasicCalculator& c) { c.setRotation(7.5); }},
        {"setSymmetry", [](CountingBasicCalculator& c) { c.setSymmetry(6); }},
        {"setMirror", [](CountingBasicCalculator& c) { c.setMirror(1); }},
        {"takeIndexWheel", [](CountingBasicCalculator& c) { c.takeIndexWheel(); }},
        {"first meetpoint",
         [](CountingBasicCalculator&) {
             addCutPoint({0, -1, -0.2});
         }},
        {"second meetpoint (writes both sliders)",
         [](CountingBasicCalculator&) {
             addCutPoint({0, -0.4, -0.6});
         }},
        {"clearPickedPoints", [](CountingBasicCalculator& c) { c.clearPickedPoints(); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Reset for each step, so the expected 1 belongs to that step alone.
        calc.updates = 0;
        step.run(calc);
        EXPECT_EQ(calc.updates, 1);
    }
    // The solver's writes reached the panel only through the silent slider setters.
    EXPECT_FALSE(panel.log.empty());
    // calc is a local and is gone by the time TearDown runs, so the global pointer must let go of
    // it here.
    currentCutCalculator = nullptr;
}

// Records what the calculators hand to the lap-plane drawing.
class RecordingLapPlanes : public LapPlaneDrawingSeam {
public:
    void drawSymmetricLapPlanes(const LapPlaneTier& tier, int32_t startIndex, int32_t mirror, float t,
                                const float colour[4]) override
    {
        // The tier is copied and the first colour component kept, so the record does not depend on
        // the caller's array after the call.
        calls.push_back({'S', tier, startIndex, mirror, t, colour[0]});
    }
    void drawListedLapPlane(const LapPlaneTier& tier, int32_t firstIndex, float t) override
    {
        // This call carries neither a mirror nor a colour; 0 and 1.0 merely fill those fields.
        calls.push_back({'L', tier, firstIndex, 0, t, 1.0f});
    }
    struct Call {
        char kind;
        LapPlaneTier tier;
        int index, mirror;
        float t, red;
    };
    std::vector<Call> calls;
};

TEST_F(CutCalculatorTest, LapPlanesGoToTheInstalledDrawing)
{
    const float colour[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    basicCutCalculator->draw(0.5, colour); // no drawing installed: nothing happens

    RecordingLapPlanes drawing;
    seams.install<LapPlaneDrawingSeam>(&drawing);
    // The calculator is not told to take these settings, so finding 94 and 2 in the recorded call
    // shows that drawing reads the wheel itself.
    wheel.start = 94;
    wheel.mirrorTeeth = 2;
    basicCutCalculator->draw(1.7, colour);
    ASSERT_EQ(drawing.calls.size(), 1u);
    EXPECT_EQ(drawing.calls[0].kind, 'S');
    EXPECT_EQ(drawing.calls[0].t, 1.0f) << "the fade is clamped to 1";
    EXPECT_EQ(drawing.calls[0].red, 0.25f) << "the colour is passed on";
    // What the drawing reads through the wheel's seam.
    EXPECT_EQ(drawing.calls[0].index, 94);
    EXPECT_EQ(drawing.calls[0].mirror, 2);
    EXPECT_EQ(drawing.calls[0].tier.gear, 96);

    arbitraryCutCalculator->indexList = {5, 9};
    arbitraryCutCalculator->draw(0.25, colour);
    ASSERT_EQ(drawing.calls.size(), 2u);
    EXPECT_EQ(drawing.calls[1].kind, 'L');
    EXPECT_EQ(drawing.calls[1].t, 0.25f);
    // Of the listed teeth 5 and 9, the first is the one handed over.
    EXPECT_EQ(drawing.calls[1].index, 5);
}

} // namespace
