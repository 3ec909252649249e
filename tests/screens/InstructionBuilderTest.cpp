// The instruction rows of a design: tooth and angle texts, sides and order, the new flag, the
// single-facet words, guide braces, wrapping with frost marks, and the skipped rebuilds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "screens/InstructionBuilder.h"
#include "tests/screens/InstructionTestSupport.h"
#include "ui/BitmapFont.h"
#include "ui/UIMetrics.h"

using namespace instruction_test;

namespace {

// One byte of value 176, because the angle formats print the sign with %c; a two-byte UTF-8 sign
// would not match the rows' text.
const std::string DEG = std::string(1, char(176));

// Each test gets a fresh builder, but within a test the builder lives on from build to build. It
// may skip a build whose inputs have not changed, so a test that builds twice changes the design,
// the list or the precision in between.
class InstructionBuilderTest : public ::testing::Test {
protected:
    // A list as wide as the left column of a 1024 x 768 window.
    InstructionListGeometry wideList() const
    {
        InstructionListGeometry g;
        g.left = 4;
        g.right = 376;
        return g;
    }

    // Passes no edit context, so no re-cut is under way in the tests that use it.
    void build(int mode = 0) { builder.buildRows(design, mode, nullptr, list, font.get()); }

    // Joins the lines with nothing between them: a wrapped line keeps its separator at its end, so
    // the result is the unbroken index text.
    std::string allText(const InstructionRow& row) const
    {
        std::string text;
        for (const InstructionLine& line : row.lines)
            text += line.text;
        return text;
    }

    // Measures at the size the rows are wrapped for. With the fixed advances "96-24" is 6 + 6 + 4
    // + 6 + 6 = 28 units wide.
    float width(const std::string& text) const { return font->measureText(text.c_str(), uiSmallTextSize); }

    // The wrap width A of a list, as the rebuild works it out.
    float wrapWidth(const InstructionListGeometry& g, int mode = 0) const
    {
        const InstructionColumns c = instructionColumns(font.get(), mode, builder.anglePrecision);
        float a = g.right - 2 * uiMargin - g.left - c.indexColumn - (g.scrollbarVisible ? uiPanelHeaderHeight : 0);
        // A line has to fit both rooms, so the smaller one counts. The halving for an expanded
        // list comes after this and applies to whichever was taken.
        a = std::min(a, indexRoom(g, mode));
        return g.expanded ? a / 2 : a;
    }

    // The room the list draws a row's index lines in before they are cut (InstructionsView::drawRow).
    float indexRoom(const InstructionListGeometry& g, int mode = 0) const
    {
        const InstructionColumns c = instructionColumns(font.get(), mode, builder.anglePrecision);
        return g.right - g.left - c.indexColumn - uiSmallButtonSize;
    }

    // Declared before the font: members are built in this order, and fixedAdvanceFont scales its
    // glyphs by uiSmallTextSize. Being destroyed after the font and the builder, it also undoes
    // changes that a test makes to the metrics.
    WindowMetrics metrics;
    std::unique_ptr<BitmapFont> font = fixedAdvanceFont();
    Design design;
    InstructionBuilder builder;
    InstructionListGeometry list = wideList();
};

TEST_F(InstructionBuilderTest, TeethReadAsTheCutterCountsThem)
{
    struct Case {
        int gear;
        double indexAngle;
        const char* text;
        double tooth;
    };
    // A tooth of gear 96 spans 360 / 96 = 3.75 degrees, so 39.375 is tooth 10.5 and 20.625 is
    // tooth 5.5, which gets no padding. On gear 120 a tooth spans 3 degrees, so 9 is tooth 3.
    const Case cases[] = {
        {96, 0, "96", 96},                               // tooth 0 reads as the gear
        {96, 360, "96", 96},                             // a full turn is tooth 0
        {96, 3.75, "01", 1},                             // whole teeth padded to two digits below gear 100
        {96, 39.375, "10.5", 10.5},                      // between teeth: one decimal
        {96, 20.625, "5.5", 5.5},   {96, 3.76, "01", 1}, // within 0.05 of a tooth snaps to it
        {96, 363.75, "01", 1},                           // above 360 counts from 360
        {120, 9, "003", 3},                              // three digits from gear 100
        {120, 0, "120", 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.gear) + " at " + std::to_string(c.indexAngle));
        design.gear = c.gear;
        design.tiers = {planeTier(139, {c.indexAngle})};
        build();
        ASSERT_EQ(builder.rows.size(), 1u);
        ASSERT_EQ(builder.rows[0].lines.size(), 1u);
        EXPECT_EQ(builder.rows[0].lines[0].text, c.text);
        ASSERT_EQ(builder.rows[0].teeth.size(), 1u);
        // The stored number is the snapped one: 3.76 / 3.75 is about 1.003, yet exactly 1 is kept,
        // and tooth 0 is kept as the gear.
        EXPECT_DOUBLE_EQ(builder.rows[0].teeth[0], c.tooth);
    }
}

TEST_F(InstructionBuilderTest, FacetsAreJoinedInFacetOrder)
{
    design.tiers = {planeTier(139, {0, 90, 180, 270})};
    build();
    ASSERT_EQ(builder.rows.size(), 1u);
    // At 3.75 degrees a tooth, 90 is 24, 180 is 48 and 270 is 72. Tooth 0 reads 96 but stays in
    // front, so the entries are not sorted by number.
    EXPECT_EQ(allText(builder.rows[0]), "96-24-48-72");
    EXPECT_EQ(builder.rows[0].teeth, (std::vector<double> {96, 24, 48, 72}));
}

TEST_F(InstructionBuilderTest, AnglesReadAsSetOnTheMast)
{
    struct Case {
        double tierAngle;
        int precision;
        std::string text;
    };
    // Above 90 the text is 180 less the tier angle: 180 - 139 = 41. By that rule 90.03 would read
    // 89.97, the same as a crown tier at 89.97, so the two cases tell the snap to 90 from the
    // plain angle.
    const Case cases[] = {
        {139, 2, "41.00" + DEG},  {90.03, 2, "90.00" + DEG}, // a girdle cut slightly off reads 90
        {90, 2, "90.00" + DEG},   {89.97, 2, "89.97" + DEG}, // crown side: the angle itself
        {139, 7, "41.000" + DEG},                            // the precision is clamped to 3
        {139, 0, "41" + DEG},     {139, -1, "41" + DEG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        builder.setAnglePrecision(c.precision);
        design.tiers = {planeTier(c.tierAngle, {0, 180})};
        build();
        ASSERT_EQ(builder.rows.size(), 1u);
        EXPECT_EQ(builder.rows[0].angleText, c.text);
    }
}

TEST_F(InstructionBuilderTest, AngleFormatsFollowThePrecision)
{
    // The formats change with the setter itself; no rows have to be built first. The first prints
    // one angle, the second the before and after of the ratio tool.
    builder.setAnglePrecision(2);
    EXPECT_STREQ(builder.angleFormats[0], "%.02f%c");
    EXPECT_STREQ(builder.angleFormats[1], "%.02f%c -> %.02f%c");
    builder.setAnglePrecision(5);
    EXPECT_EQ(builder.anglePrecision, 3);
    // Made from the clamped precision, 3, not from the 5 passed in.
    EXPECT_STREQ(builder.angleFormats[0], "%.03f%c");
}

TEST_F(InstructionBuilderTest, TangentRatioToolShowsBeforeAndAfter)
{
    design.tiers = {planeTier(139, {0, 180}), planeTier(40, {0, 180})};
    design.getScratch().tiers = {planeTier(119.91, {0, 180})}; // the crown tier is missing there
    build(1);
    ASSERT_EQ(builder.rows.size(), 2u);
    // The left angle is the design's, the right one the scratch's: 180 - 139 = 41 and 180 - 119.91
    // = 60.09.
    EXPECT_EQ(builder.rows[0].angleText, "41.00" + DEG + " -> 60.09" + DEG);
    // Tiers are paired by index. The scratch has no tier 1, so the design's own angle stands on
    // both sides instead of a read past the end.
    EXPECT_EQ(builder.rows[1].angleText, "40.00" + DEG + " -> 40.00" + DEG);
}

TEST_F(InstructionBuilderTest, SingleFacetTiersReadAsWordsWithoutBraces)
{
    Tier culet = planeTier(180, {0}, true);
    culet.facets[0].frosting = 0.5f;
    // Both one-facet tiers are guides, which would otherwise put braces round their text. The rows
    // come out as tiers 0, 2 and 1, since both tiers at 180 are on the pavilion side and the one
    // at 0 is on the crown side.
    design.tiers = {culet, planeTier(0, {0}, true), planeTier(180, {0, 90})};
    build();
    ASSERT_EQ(builder.rows.size(), 3u);
    EXPECT_EQ(allText(builder.rows[0]), "Culet");
    ASSERT_EQ(builder.rows[0].lines[0].frostMarks.size(), 1u);
    // The mark's second value is its width, here that of the whole word: five letters of 7 units,
    // 35.
    EXPECT_FLOAT_EQ(builder.rows[0].lines[0].frostMarks[0].second, width("Culet"));
    EXPECT_EQ(allText(builder.rows[1]), "96-24"); // two facets are no culet
    EXPECT_EQ(allText(builder.rows[2]), "Table");
    EXPECT_TRUE(builder.rows[2].lines[0].frostMarks.empty());
}

TEST_F(InstructionBuilderTest, GuideTiersAreBraced)
{
    design.tiers = {planeTier(139, {0, 45, 90, 135, 180, 225, 270, 315}, true)};
    build();
    ASSERT_EQ(builder.rows.size(), 1u);
    // The braces enclose the list once. With them the text is 16 digits, 7 separators and 2 braces
    // wide, 96 + 28 + 8 = 132 units, and stays on one line.
    ASSERT_EQ(builder.rows[0].lines.size(), 1u);
    EXPECT_EQ(builder.rows[0].lines[0].text, "{96-12-24-36-48-60-72-84}");
}

TEST_F(InstructionBuilderTest, PavilionSideRowsComeFirstInTierOrder)
{
    // The side changes at 89.99: that angle still counts as pavilion side, 89.989 as crown. Tiers
    // 1, 3 and 4 therefore come before 0 and 2, and each side keeps the order of the design.
    design.tiers = {planeTier(40, {0}), planeTier(90, {0}), planeTier(89.989, {0}), planeTier(89.99, {0}),
                    planeTier(139, {0})};
    build();
    std::vector<int> order, sides;
    for (const InstructionRow& row : builder.rows) {
        // The index into the design's tiers, which differs from the row's position once the sides
        // are sorted apart.
        order.push_back(row.tierIndex);
        sides.push_back(row.side);
    }
    EXPECT_EQ(order, (std::vector<int> {1, 3, 4, 0, 2}));
    EXPECT_EQ(sides, (std::vector<int> {0, 0, 0, 1, 1}));
}

TEST_F(InstructionBuilderTest, RowsCarryNameAndNote)
{
    Tier tier = planeTier(139, {0});
    tier.setName("P1");
    tier.setInstructions("polish last");
    design.tiers = {tier};
    build();
    ASSERT_EQ(builder.rows.size(), 1u);
    EXPECT_EQ(builder.rows[0].name, "P1");
    EXPECT_EQ(builder.rows[0].note, "polish last");
}

TEST_F(InstructionBuilderTest, APreviewedTierIsListedAndNewOnlyInCutMode)
{
    makeSmallStone(design);
    const size_t tiers = design.tiers.size();
    // Sets the pending planes without previewing them, so the extra row in mode 0 comes from the
    // builder's own preview. At 150 degrees it reads 180 - 150 = 30.
    setPendingTier(design, 150, 8, 3, 0.9);
    struct Case {
        int mode;
        size_t rows;
        int newRows;
    };
    for (const Case& c : {Case {0, tiers + 1, 1}, Case {1, tiers, 0}, Case {3, tiers, 0}}) {
        SCOPED_TRACE(c.mode);
        build(c.mode);
        EXPECT_EQ(builder.rows.size(), c.rows);
        int newRows = 0;
        for (const InstructionRow& row : builder.rows)
            if (row.isNew) {
                ++newRows;
                EXPECT_EQ(row.angleText, "30.00" + DEG);
                EXPECT_EQ(row.side, 0);
            }
        EXPECT_EQ(newRows, c.newRows);
    }
    EXPECT_EQ(design.tiers.size(), tiers); // the design itself is untouched
}

TEST_F(InstructionBuilderTest, ToolModesListTheirPreview)
{
    makeSmallStone(design);
    design.getScratch().copyFrom(design);
    // One tier fewer than the design, so the row count shows which of the two was listed.
    design.getScratch().tiers.pop_back();
    for (int mode : {2, 5, 6}) {
        SCOPED_TRACE(mode);
        build(mode);
        EXPECT_EQ(builder.rows.size(), design.tiers.size() - 1);
    }
}

TEST_F(InstructionBuilderTest, FrostMarksLieUnderTheFrostedIndexText)
{
    Tier tier = planeTier(139, {0, 90, 180, 270});
    tier.facets[2].frosting = 0.5f;
    design.tiers = {tier};
    build();
    ASSERT_EQ(builder.rows[0].lines.size(), 1u);
    const auto& marks = builder.rows[0].lines[0].frostMarks;
    ASSERT_EQ(marks.size(), 1u);
    // The third facet, at 180 degrees, is tooth 48. Its mark starts after "96-24-", 12 + 4 + 12 +
    // 4 = 32 units in, and is 12 wide: the separators beside it are left out.
    EXPECT_FLOAT_EQ(marks[0].first, width("96-24-"));
    EXPECT_FLOAT_EQ(marks[0].second, width("48"));
}

TEST_F(InstructionBuilderTest, NarrowListsWrapWithinTheWrapWidth)
{
    std::vector<double> indices;
    // Steps of 7.5 degrees are two teeth of gear 96, so all 48 entries are whole teeth.
    for (int i = 0; i < 48; ++i)
        indices.push_back(i * 7.5);
    Tier tier = planeTier(139, indices, true);
    // Frosts facets 0, 3, 6 and so on up to 45, which makes 16 marks. The count must stay 16
    // however the text is wrapped, so no mark is lost or split at a line's end.
    for (size_t k = 0; k < tier.facets.size(); k += 3)
        tier.facets[k].frosting = 1;
    design.tiers = {tier};
    for (float right : {376.0f, 250.0f, 200.0f, 120.0f}) {
        SCOPED_TRACE(right);
        list.right = right;
        build();
        const float a = wrapWidth(list);
        const InstructionRow& row = builder.rows[0];
        ASSERT_FALSE(row.lines.empty());
        size_t marks = 0;
        for (const InstructionLine& line : row.lines) {
            EXPECT_FALSE(line.text.empty());
            // True when the line has no separator or its first one is its last character. A single
            // entry cannot be broken further, so it may be wider than the wrap width, and the
            // check below passes it over.
            const bool oneEntry =
                line.text.find('-') == std::string::npos || line.text.find('-') + 1 == line.text.size();
            if (!oneEntry) {
                EXPECT_LE(width(line.text), a) << line.text;
            }
            for (const auto& mark : line.frostMarks)
                EXPECT_LE(mark.first + mark.second, width(line.text) + 0.001f);
            marks += line.frostMarks.size();
        }
        EXPECT_EQ(marks, 16u);
        const std::string text = allText(row);
        EXPECT_EQ(text.front(), '{');
        EXPECT_EQ(text.back(), '}');
        // The teeth belong to the row, not to its lines, so wrapping does not change their number.
        EXPECT_EQ(row.teeth.size(), 48u);
    }
}

TEST_F(InstructionBuilderTest, EveryWrappedLineFitsTheRoomItIsDrawnIn)
{
    // The index lists of a round brilliant's girdle in the left column of the 800 x 600 window and
    // narrower: with or without the scrollbar, expanded or not, a line of more than one entry
    // ends within the room the list draws it in, so no number is cut in its middle.
    std::vector<double> indices;
    // Steps of 11.25 degrees are three teeth: 96, 03, 06 and on to 93. Unwrapped, the 32 entries
    // take 32 * 12 + 31 * 4 = 508 units, more than the widest list here, so each case has to wrap.
    for (int i = 0; i < 32; ++i)
        indices.push_back(i * 11.25);
    design.tiers = {planeTier(90, indices)};
    for (float right : {296.0f, 250.0f, 180.0f})
        for (bool scrollbar : {false, true})
            for (bool expanded : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << right << (scrollbar ? " scrollbar" : "") << (expanded ? " expanded" : ""));
                list.right = right;
                list.scrollbarVisible = scrollbar;
                list.expanded = expanded;
                build();
                // This room takes no account of the scrollbar. With the bar shown, the wrap width
                // may be smaller, and the lines must still end within this bound.
                const float room = expanded ? indexRoom(list) / 2 : indexRoom(list);
                ASSERT_GT(builder.rows[0].lines.size(), 1u) << "the list wraps";
                for (const InstructionLine& line : builder.rows[0].lines) {
                    // A break comes after the separator, which stays on the line before, so the
                    // next line starts with a number.
                    EXPECT_NE(line.text.front(), '-') << "wrapped after a separator: " << line.text;
                    EXPECT_LE(width(line.text), room) << line.text;
                }
            }
}

TEST_F(InstructionBuilderTest, ContentWidthHoldsTheWidestIndexText)
{
    const InstructionColumns c = instructionColumns(font.get(), 0, builder.anglePrecision);
    const float reserved = list.left + c.indexColumn;
    build();
    // With no index text to measure, what remains is the reserved columns and the three margins.
    EXPECT_FLOAT_EQ(builder.contentWidth, reserved + 3 * uiMargin); // no tier

    design.tiers = {planeTier(139, {0, 90, 180, 270})};
    build();
    EXPECT_FLOAT_EQ(builder.contentWidth, width("96-24-48-72") + reserved + 3 * uiMargin);

    std::vector<double> many;
    for (int i = 0; i < 48; ++i)
        many.push_back(i * 7.5);
    design.tiers = {planeTier(139, many)};
    list.expanded = true;
    build();
    EXPECT_GT(builder.rows[0].lines.size(), 1u);
    // Once a text wraps, the width counts as the full wrap width, even if each line ends a little
    // short of it.
    EXPECT_FLOAT_EQ(builder.contentWidth, wrapWidth(list) + reserved + 3 * uiMargin);
}

TEST_F(InstructionBuilderTest, NothingIsBuiltWithoutAFont)
{
    design.tiers = {planeTier(139, {0})};
    build();
    ASSERT_EQ(builder.rows.size(), 1u);
    // The design is emptied so that a rebuild would leave no rows. The row still there afterwards
    // shows that a null font ends the call before the old rows are touched.
    design.tiers.clear();
    builder.buildRows(design, 0, nullptr, list, nullptr);
    EXPECT_EQ(builder.rows.size(), 1u);
}

// ---- Skipped rebuilds ----

void expectSameRows(const InstructionBuilder& a, const InstructionBuilder& b)
{
    // Has to be an ASSERT: it leaves this helper on a mismatch, before the loop could index past
    // the end of the shorter list.
    ASSERT_EQ(a.rows.size(), b.rows.size());
    for (size_t i = 0; i < a.rows.size(); ++i) {
        SCOPED_TRACE(i);
        const InstructionRow& x = a.rows[i];
        const InstructionRow& y = b.rows[i];
        EXPECT_EQ(x.side, y.side);
        EXPECT_EQ(x.tierIndex, y.tierIndex);
        EXPECT_EQ(x.rect.x1, y.rect.x1);
        EXPECT_EQ(x.rect.y2, y.rect.y2);
        EXPECT_EQ(x.isNew, y.isNew);
        EXPECT_EQ(x.name, y.name);
        EXPECT_EQ(x.angleText, y.angleText);
        EXPECT_EQ(x.teeth, y.teeth);
        EXPECT_EQ(x.lines, y.lines);
        EXPECT_EQ(x.note, y.note);
    }
    EXPECT_EQ(a.contentWidth, b.contentWidth);
}

TEST_F(InstructionBuilderTest, SkippedRebuildsGiveTheRowsOfFullOnes)
{
    makeSmallStone(design);
    InstructionBuilder full;
    // Makes this builder work out its rows on each call. It is the reference for the other one,
    // which may skip.
    full.skipUnchanged = false;
    int mode = 0;
    DesignEditContext edit;
    Design backup;
    // Captures by reference, so each step below changes an input and the next call sees it. An
    // input that the skip test overlooked would leave stale rows in the first builder and fail the
    // comparison.
    auto frame = [&](const char* step) {
        SCOPED_TRACE(step);
        builder.buildRows(design, mode, &edit, list, font.get());
        full.buildRows(design, mode, &edit, list, font.get());
        expectSameRows(builder, full);
        // The rectangles are overwritten in the skipping builder alone. The next comparison then
        // passes only if a skipped rebuild also puts them back to what a full one gives.
        for (InstructionRow& row : builder.rows)
            row.rect.set(1, 2, 3, 4); // as the draw leaves them
    };
    frame("first");
    frame("unchanged");
    setPendingTier(design, 150, 8, 3, 0.9);
    frame("preview");
    frame("preview unchanged");
    setPendingTier(design, 151, 8, 3, 0.9);
    frame("preview moved");
    // Changes a plane in the middle of the list and leaves the count as it was, so comparing the
    // number of planes or the first one would not notice.
    design.pendingCuts[2].d = 0.89;
    frame("one plane deeper");
    design.pendingCuts.clear();
    frame("preview gone");
    design.tiers[1].facets[2].frosting = 0.5f;
    frame("frosted");
    design.tiers[2].guide = 1;
    frame("guide");
    design.tiers[0].setInstructions("note");
    frame("note");
    design.tiers[3].setName("X");
    frame("name");
    // Negative zero equals 0.0 in a comparison, but printf writes it with a minus sign, so equal
    // values need not give equal texts.
    design.tiers[1].angle = -0.0;
    frame("signed zero");
    design.gear = 120;
    frame("gear");
    // The precision is held by each builder, not by the design, so both have to be told.
    builder.setAnglePrecision(3);
    full.setAnglePrecision(3);
    frame("precision");
    list.right = 200;
    frame("narrow");
    list.expanded = true;
    frame("expanded");
    list.scrollbarVisible = true;
    frame("scrollbar");
    mode = 1;
    design.getScratch().copyFrom(design);
    frame("ratio tool");
    // In this mode the angle after the arrow comes from the scratch, so a change there counts
    // although the design is the same.
    design.getScratch().tiers[1].angle = 130;
    frame("ratio moved");
    mode = 5;
    frame("scale tool");
    design.getScratch().tiers.pop_back();
    frame("scale tool preview");
    mode = 0;
    // The backup is a copy of its own, and the edit context just points to it. It has to outlive
    // the frames below.
    backup.copyFrom(design);
    edit.tierEditBackup = &backup;
    edit.editedTierIndex = 1;
    setPendingTier(design, 150, 8, 3, 0.9);
    frame("re-cut");
    // Touches the backup alone; the design, the pending planes and the edit context's pointer stay
    // the same.
    backup.tiers[1].facets[0].frosting = 1;
    frame("re-cut backup frosted");
    // Widens the digit 4 from 6 to 9 units inside the same font object, so a comparison of font
    // pointers would not see it.
    font->glyphs['4'].xAdvance = 9;
    frame("font");
    // A global, put back when the fixture's metrics object dies.
    uiMargin = 5;
    frame("metrics");
}

TEST_F(InstructionBuilderTest, AnUnchangedFrameSkipsThePreviewWork)
{
    makeSmallStone(design);
    setPendingTier(design, 150, 8, 3, 0.9);
    build();
    builder.previewDesign.tiers.clear(); // a full rebuild would copy them again
    build();
    // Still empty, so the second build returned without copying the tiers into the preview again.
    EXPECT_TRUE(builder.previewDesign.tiers.empty());
    // Moves one plane from 0.9 to 0.91, which is enough to bring the preview work back.
    design.pendingCuts[0].d = 0.91;
    build();
    EXPECT_FALSE(builder.previewDesign.tiers.empty());
}

} // namespace
