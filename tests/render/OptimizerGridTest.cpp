// The manual optimizer's grid: ratios of the columns and rows, the thumbnail sizes, the jobs a
// grid queues, selecting and zooming on squares laid out as the dialog draws them, and "Apply"
// of a variant as one undo step, worked on smallest-square.asc.
#include "render/OptimizerGrid.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/files/GemcadFiles.h"
#include "core/model/Mutex.h"
#include "core/raytrace/RenderJob.h"
#include "render/RenderPanelEngine.h"
#include "tests/support/DesignChecks.h"
#include "tests/support/SeamScope.h"
#include "tests/support/TestPaths.h"
#include "ui/DocumentState.h"
#include "ui/EditSession.h"

namespace {

// Takes every job and keeps a copy.
class RecordingEngine final : public RenderPanelEngine {
public:
    void start(int) override { }
    void stop() override { }
    bool submit(const RenderJob& job) override
    {
        // A copy on the heap outlives the caller's job, and a pointer to it stays good while the
        // list grows.
        submitted.push_back(std::make_unique<RenderJob>(job));
        return true;
    }
    RenderJob* findFinished() override { return nullptr; }
    void release(RenderJob*) override { }
    bool renderRecordedFrame(const RenderJob&, const std::atomic<bool>&, std::vector<uint8_t>&) override
    {
        return false;
    }
    bool queue(const RenderJob& job) override
    {
        // Kept apart from the submitted jobs, so a test can tell which of the two calls the grid
        // made.
        queued.push_back(std::make_unique<RenderJob>(job));
        return true;
    }
    std::vector<std::unique_ptr<RenderJob>> submitted, queued;
};

// Holds the modified flag in memory for a test to read back after an apply. A path set here is
// dropped, and the path read back stays empty.
struct FakeDocument : DocumentStateSeam {
    bool modified = false;
    bool designModified() const override { return modified; }
    void setDesignModified(bool m) override { modified = m; }
    const char* designPath() const override { return ""; }
    void setDesignPath(const char*) override { }
};

// The squares laid out as the dialog draws them at 1024 x 768: 96 units each from (30, 41).
void placeSquares(OptimizerGrid& grid, float side = 96)
{
    for (int i = 0; i < grid.divisions; ++i)
        for (int j = 0; j < grid.divisions; ++j) {
            // The squares lie row by row, so with five divisions row 1, column 2 is square 5 * 1 +
            // 2 = 7.
            OptimizerSquare& s = grid.squares[grid.divisions * i + j];
            // x follows the column and y the row: square 1 spans 126 to 222 across and 41 to 137
            // down.
            s.rect.set(30 + j * side, 41 + i * side, 30 + (j + 1) * side, 41 + (i + 1) * side);
            // queueGrid leaves these same ratios in the squares. The tests that select without
            // queuing a grid need them set by hand.
            s.pavilionRatio = grid.columnRatios[j];
            s.crownRatio = grid.rowRatios[i];
        }
}

std::unique_ptr<Design> readFixture()
{
    auto design = std::make_unique<Design>();
    // A non-fatal check, because a fatal one cannot stand in a function that returns a value.
    // After a failed read the caller still gets a design.
    EXPECT_TRUE(readAscFile(*design, testing_support::fixturePath("smallest-square.asc").c_str(), true));
    return design;
}

// Tier angles in file order (degrees, from +z).
std::vector<double> tierAngles(const Design& d)
{
    std::vector<double> angles;
    for (const Tier& t : d.tiers)
        angles.push_back(t.angle);
    return angles;
}

// Compares the angles as sorted lists, so the order of the tiers does not matter and the number in
// a failure message is a sorted position, not a place in the file.
void expectAngles(const Design& d, std::vector<double> expected)
{
    std::vector<double> got = tierAngles(d);
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    // Fatal, because the loop below indexes both lists with one k.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t k = 0; k < got.size(); ++k)
        EXPECT_NEAR(got[k], expected[k], 0.01) << "tier " << k;
}

} // namespace

TEST(OptimizerGridTest, RatiosFollowTheRangesAndTheThumbnailSizeFollowsN)
{
    OptimizerGrid grid;
    EXPECT_TRUE(grid.setDivisions(3));
    EXPECT_EQ(grid.thumbnailSize, 300);
    grid.computeRatios({80, 120}, {80, 120});
    // From 80 to 120 percent in three steps of 0.2: the columns rise from left to right, while the
    // rows fall, so the top row has the largest crown ratio.
    const float columns3[] = {0.8f, 1.0f, 1.2f}, rows3[] = {1.2f, 1.0f, 0.8f};
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(grid.columnRatios[k], columns3[k], 1e-6) << k;
        EXPECT_NEAR(grid.rowRatios[k], rows3[k], 1e-6) << k;
    }
    // The division count comes before the ratios, since computeRatios spreads the range over the
    // current count: five divisions make the step 0.1.
    EXPECT_TRUE(grid.setDivisions(5));
    grid.computeRatios({80, 120}, {80, 120});
    for (int k = 0; k < 5; ++k) {
        EXPECT_NEAR(grid.columnRatios[k], 0.8f + 0.1f * float(k), 1e-6) << k;
        EXPECT_NEAR(grid.rowRatios[k], 1.2f - 0.1f * float(k), 1e-6) << k;
    }
    // Pairs at the edges of the size steps: 3 takes 300, 4 to 8 take 200, and 9 to 12 take 100.
    const int sizes[][2] = {{3, 300}, {4, 200}, {8, 200}, {9, 100}, {12, 100}};
    for (const auto& c : sizes)
        EXPECT_EQ(optimizerThumbnailSize(c[0]), c[1]) << c[0];
    EXPECT_FALSE(grid.setDivisions(5)) << "the same N changes nothing";
    // The return value tells whether N changed. 40 is cut to 12, which still differs from 5, so it
    // is true.
    EXPECT_TRUE(grid.setDivisions(40));
    EXPECT_EQ(grid.divisions, 12) << "clamped";
}

TEST(OptimizerGridTest, AGridQueuesNSquaredJobsWithItemsNiPlusJ)
{
    std::unique_ptr<Design> design = readFixture();
    OptimizerGrid grid;
    // No division count is set here: a new grid is five by five, which gives the 25 jobs below.
    grid.computeRatios({80, 120}, {80, 120});
    RecordingEngine engine;
    RenderJob settings;
    settings.refractiveIndex = 2.0f;
    // Unlike any thumbnail size, so the 200 checked below must come from the grid, while the
    // refractive index must come from these settings.
    settings.size = 123;
    EXPECT_EQ(grid.queueGrid(engine, settings, *design), 25);
    ASSERT_EQ(engine.queued.size(), 25u);
    for (int k = 0; k < 25; ++k) {
        const RenderJob& job = *engine.queued[size_t(k)];
        EXPECT_EQ(job.item, k);
        EXPECT_EQ(job.owner, RENDER_OWNER_MANUAL_OPTIMIZER);
        EXPECT_EQ(job.size, 200);
        EXPECT_EQ(job.refractiveIndex, 2.0f);
        EXPECT_FALSE(job.triangles.empty());
        EXPECT_GT(job.squaredRadius, 0);
        // Item k splits back into row k / 5 and column k % 5: item 7 is row 1, column 2.
        EXPECT_EQ(grid.squares[k].pavilionRatio, grid.columnRatios[k % 5]);
        EXPECT_EQ(grid.squares[k].crownRatio, grid.rowRatios[k / 5]);
    }
    // Column 0 is flatter than column 4: its pavilion is shallower, so its triangles differ.
    EXPECT_NE(engine.queued[0]->squaredRadius, engine.queued[4]->squaredRadius);
}

TEST(OptimizerGridTest, ATapMarksOneSquareAndPreviewsIt)
{
    std::unique_ptr<Design> design = readFixture();
    OptimizerGrid grid;
    grid.computeRatios({80, 120}, {80, 120});
    // Selection works on the rectangles of the squares, so they need their places first.
    placeSquares(grid);
    // (row 0, column 1): pavilion 0.9, crown 1.2.
    EXPECT_TRUE(grid.selectSquaresInRect(30 + 96 + 40, 41 + 40, 30 + 96 + 40, 41 + 40, *design));
    // Row 0, column 1 is square 5 * 0 + 1.
    EXPECT_EQ(grid.previewSquare, 1);
    int marked = 0;
    for (const OptimizerSquare& s : grid.squares)
        marked += s.marked;
    EXPECT_EQ(marked, 1);
    // The ratios scale tangents. The pavilion's 144.887 is 35.113 from the axis, with tangent
    // 0.703; divided by 0.9 that is 0.781, the tangent of 38 degrees. The crown's 23.594 comes in
    // the same way from 20 degrees times 1.2, and the girdle stays at 90.
    expectAngles(grid.previewDesign, {90, 144.887, 23.594, 11.947});
    EXPECT_FALSE(grid.selectSquaresInRect(30 + 96 + 10, 41 + 10, 30 + 96 + 10, 41 + 10, *design))
        << "the same square again is no new preview";

    RecordingEngine engine;
    RenderJob settings;
    settings.size = 100;
    // The preview goes through submit, not queue, and keeps the size of the settings instead of
    // the thumbnail size.
    ASSERT_TRUE(grid.submitPreview(engine, settings, 10, -20));
    ASSERT_EQ(engine.submitted.size(), 1u);
    EXPECT_EQ(engine.submitted[0]->item, OPTIMIZER_PREVIEW_ITEM);
    EXPECT_EQ(engine.submitted[0]->size, 100);
    EXPECT_EQ(engine.submitted[0]->tiltX, 10);
    EXPECT_EQ(engine.submitted[0]->tiltY, -20);
}

TEST(OptimizerGridTest, ABandOverTwoColumnsAndTwoRowsZoomsBothRanges)
{
    std::unique_ptr<Design> design = readFixture();
    OptimizerGrid grid;
    grid.computeRatios({80, 120}, {80, 120});
    placeSquares(grid);
    // Columns 1-2, rows 0-1.
    EXPECT_FALSE(grid.selectSquaresInRect(30 + 96 + 20, 41 + 20, 30 + 2 * 96 + 20, 41 + 96 + 20, *design));
    // The band runs from (146, 61) to (242, 157), which touches four squares, so there is no
    // single variant to show.
    EXPECT_EQ(grid.previewSquare, -1) << "several marked: no preview";
    OptimizerRange pavilion, crown;
    ASSERT_TRUE(grid.zoomToMarked(pavilion, crown));
    // The new ranges run from the lowest to the highest marked ratio: columns 1 and 2 hold 0.9 and
    // 1.0, rows 0 and 1 hold 1.2 and 1.1. The tolerance covers the float ratios turned back into
    // percent.
    EXPECT_NEAR(pavilion.low, 90, 1e-4);
    EXPECT_NEAR(pavilion.high, 100, 1e-4);
    EXPECT_NEAR(crown.low, 110, 1e-4);
    EXPECT_NEAR(crown.high, 120, 1e-4);
    for (const OptimizerSquare& s : grid.squares)
        EXPECT_EQ(s.marked, 0);

    // Inside one row: columns 0-3 of row 2.
    grid.selectSquaresInRect(40, 41 + 2 * 96 + 10, 30 + 3 * 96 + 10, 41 + 2 * 96 + 50, *design);
    OptimizerRange p2, c2;
    // One row alone would shrink the crown range to the single ratio 1.0, so the zoom is refused
    // for the pavilion too, although four columns are marked.
    EXPECT_FALSE(grid.zoomToMarked(p2, c2));
    EXPECT_EQ(p2.low, 80);
    EXPECT_EQ(c2.high, 120);
    // A band over nothing zooms nothing either.
    grid.selectSquaresInRect(900, 700, 910, 710, *design);
    EXPECT_FALSE(grid.zoomToMarked(p2, c2));
}

TEST(OptimizerGridTest, ANewNClearsTheSelectionSoApplyDoesNothing)
{
    std::unique_ptr<Design> design = readFixture();
    OptimizerGrid grid;
    grid.computeRatios({80, 120}, {80, 120});
    placeSquares(grid);
    grid.selectSquaresInRect(50, 50, 50, 50, *design);
    ASSERT_EQ(grid.previewSquare, 0);
    // Set by hand, as no engine runs here; the false below can then come only from setDivisions.
    grid.previewReady = true;
    EXPECT_TRUE(grid.setDivisions(4));
    // An index into the five by five grid would mean another variant in the four by four one. At
    // -1 there is no square to apply.
    EXPECT_EQ(grid.previewSquare, -1);
    EXPECT_FALSE(grid.previewReady);
    for (const OptimizerSquare& s : grid.squares)
        EXPECT_EQ(s.marked, 0);
}

// Gives the apply tests a current design, a grid with placed squares and a session, and puts the
// global design pointer back afterwards.
class OptimizerApplyTest : public testing::Test {
protected:
    OptimizerApplyTest()
    {
        // The session member is built with this lock before the body runs; init comes ahead of
        // whatever the tests do with the session.
        lock.init();
        seams.install<DocumentStateSeam>(&document);
        design = readFixture();
        previous = currentDesign;
        // Borrowed from design, which keeps ownership. A test that replaces design must set this
        // pointer again.
        currentDesign = design.get();
        grid.computeRatios({80, 120}, {80, 120});
        placeSquares(grid);
    }
    ~OptimizerApplyTest() override
    {
        // Restored while design is still alive, since the members are destroyed after this body.
        currentDesign = previous;
        lock.destroy();
    }

    Mutex lock;
    FakeDocument document;
    // Declared after document, so it is destroyed before the object whose address it was given.
    testing_support::SeamScope seams;
    std::unique_ptr<Design> design;
    Design* previous = nullptr;
    EditSession session {lock, [] {}};
    OptimizerGrid grid;
};

TEST_F(OptimizerApplyTest, ApplyPutsTheVariantInAsOneUndoStepAndUndoGivesTheDesignBack)
{
    // Both squares lie in row 0 and share the crown angles; the pavilion alone differs. At 0.8 the
    // tangent is 0.625, that is 32.007 degrees, or 147.993 from +z.
    struct Case {
        int square;
        std::vector<double> angles;
    };
    // Row 0 is crown 1.2; columns 0 and 1 are pavilion 0.8 and 0.9.
    const Case cases[] = {{0, {90, 147.993, 23.594, 11.947}}, {1, {90, 144.887, 23.594, 11.947}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.square);
        // Read separately, because the apply changes design in place and the undo needs an
        // untouched copy to be compared with.
        const std::unique_ptr<Design> before = readFixture();
        design = readFixture();
        currentDesign = design.get();
        // A new session for each case starts its ring at 0, so a head of 1 means exactly one step.
        EditSession fresh {lock, [] {}};
        // The tap is at the middle of the column, and y = 60 lies in row 0, which spans 41 to 137.
        grid.selectSquaresInRect(grid.squares[c.square].rect.cx, 60, grid.squares[c.square].rect.cx, 60, *design);
        ASSERT_EQ(grid.previewSquare, c.square);
        ASSERT_TRUE(grid.applyPreviewSquare(fresh, *design));
        EXPECT_TRUE(document.modified);
        EXPECT_EQ(fresh.undoRing.head, 1) << "one undo step";
        expectAngles(*design, c.angles);
        expectAngles(design->getScratch(), c.angles);
        EXPECT_NE(design->getScratch().meshVertices, nullptr) << "the scratch meshed for the panel";
        fresh.undo();
        testing_support::expectSameDesign(*design, *before);
    }
}

TEST_F(OptimizerApplyTest, ApplyWithoutAPreviewSquareDoesNothing)
{
    const std::unique_ptr<Design> before = readFixture();
    // The fixture places the squares but taps none, so the grid has no preview square and must
    // leave flag, ring and design alone.
    EXPECT_FALSE(grid.applyPreviewSquare(session, *design));
    EXPECT_FALSE(document.modified);
    EXPECT_EQ(session.undoRing.head, 0);
    testing_support::expectSameDesign(*design, *before);
}
