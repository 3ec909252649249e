// The printed instruction table: tooth and angle texts, the rows' places, wrapping, frost boxes
// and new pages, drawn alone on a page and read back from its content stream.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/model/AngleConvention.h"
#include "core/settings/ConfigFile.h"
#include "print/InstructionTable.h"
#include "tests/support/PdfTestSupport.h"

namespace {

using print_test::LonePage;
using print_test::PageDrawing;
using print_test::PlacedText;

// The tests build small designs in memory, draw their instruction table on a page of its own and
// compare the texts and boxes read back with places worked out by hand. addTier() computes each
// facet's normal from the tier and index angles, so a table needs no design file. Drawing starts
// at a height of 435.6, which drawInstructionTable() takes by reference and moves down to where
// the next item may go. The number of decimals comes from the global appConfig, which one test
// swaps for a temporary one before it draws.
void addTier(Design& design, const char* name, double angle, const std::vector<double>& indexAngles, bool guide = false)
{
    Tier tier;
    tier.angle = angle;
    tier.guide = guide ? 1 : 0;
    tier.setName(name);
    for (double index : indexAngles) {
        Facet facet;
        facet.indexAngle = index;
        anglesToNormal(angle, index, facet.normal);
        tier.facets.push_back(facet);
    }
    design.tiers.push_back(tier);
}

std::vector<double> evenIndexes(int count)
{
    std::vector<double> angles;
    // Each angle is computed from k instead of by adding steps, so rounding errors don't build up.
    // For 48 the step is 7.5°, two teeth on a gear of 96; for 0 the list is empty.
    for (int k = 0; k < count; ++k)
        angles.push_back(k * 360.0 / count);
    return angles;
}

// appConfig for the scope of a test, backed by a file in a temporary folder.
class ScopedSettings {
public:
    // The old pointer is saved before the body replaces it. The new settings are loaded from a
    // file in a fresh folder, so a key that a test doesn't set is absent.
    ScopedSettings() : previous_(appConfig)
    {
        config_.load(folder_.file("config"));
        appConfig = &config_;
    }
    // This body runs before the members are destroyed, so appConfig stops pointing at config_
    // while that still exists.
    ~ScopedSettings() { appConfig = previous_; }
    ConfigFile& config() { return config_; }

private:
    // Declared before config_, so the folder is there first and is removed only after the settings
    // object is gone.
    testing_support::TempDir folder_;
    ConfigFile config_;
    ConfigFile* previous_;
};

// Texts drawn at one baseline, left to right.
std::vector<const PlacedText*> textsAt(const PageDrawing& drawing, double y)
{
    // Texts keep the order in which they were drawn; nothing is sorted here. The pointers refer
    // into the drawing, which must outlive them.
    std::vector<const PlacedText*> found;
    for (const PlacedText& text : drawing.texts)
        if (std::fabs(text.y - y) < 1e-3)
            found.push_back(&text);
    return found;
}

// The first text that is, or (with trailing blanks, as a note may keep them) starts as, this one.
const PlacedText* findText(const PageDrawing& drawing, const std::string& text)
{
    // The placed text is compared without its trailing blanks. For a text of blanks only, the
    // search gives npos, and adding 1 wraps to a length of 0, so it matches nothing but an empty
    // search text.
    for (const PlacedText& placed : drawing.texts)
        if (placed.text.compare(0, placed.text.find_last_not_of(' ') + 1, text) == 0)
            return &placed;
    return nullptr;
}

TEST(PrintedToothText, RoundsToHundredthsAndPadsByTheGear)
{
    struct Case {
        double indexAngle;
        int gear;
        bool last;
        const char* text;
    };
    // The tooth is angle × gear / 360: 3.75° on 96 is tooth 1, padded to "01-", and 9° on 120 is
    // tooth 3, padded to "003-". An entry that isn't the last carries the dash. Teeth that aren't
    // whole get one decimal, as 37.5° on 120 gives 12.5.
    const Case cases[] = {
        {0, 96, true, "96"},                                 // tooth 0 reads as the gear
        {3.75, 96, false, "01-"},                            //
        {5.625, 96, true, "1.5"},                            // half a tooth: one decimal
        {356.25, 96, true, "95"},                            //
        {360, 96, true, "96"},                               // a full turn is tooth 0 again
        {9, 120, false, "003-"},                             // three digits from a gear of 100
        {4.5, 120, true, "1.5"},                             // the width of the format counts the point
        {37.5, 120, true, "12.5"}, {7.695, 96, true, "2.0"}, // tooth 2.052: over 0.05 from 2, though it rounds to 2.05
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(printedToothText(c.indexAngle, c.gear, c.last), c.text);
    }
}

TEST(InstructionTable, AnglesPrintWithTheSettingsDecimalsAndSnapToTheGirdle)
{
    struct Case {
        int precision; // −1: no setting
        double tierAngle;
        const char* text;
    };
    // Pavilion angles are printed as 180 minus the tier angle: 137.4 gives 42.6. Without a setting
    // there are two decimals, and a setting of 7 gives three. 90.03 would read 89.97 by that rule,
    // but so close to the girdle it prints as 90.00.
    const Case cases[] = {
        {-1, 137.4, "42.60"}, {0, 137.4, "43"}, {7, 137.4, "42.600"}, {-1, 90.03, "90.00"}, {-1, 40.2, "40.20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Made anew for each case and in place before the table is drawn, so a precision set by
        // one case can't reach the next.
        ScopedSettings settings;
        if (c.precision >= 0)
            settings.config().setInt(PRINTED_ANGLE_PRECISION_KEY, c.precision);
        Design design;
        // Two facets, so the tier can't be taken for a lone table or culet.
        addTier(design, "T", c.tierAngle, {0, 180});
        testing_support::TempDir folder;
        LonePage page;
        double y = 435.6;
        drawInstructionTable(page.printer(), design, page.document(), y);
        const PageDrawing drawing = page.drawing(folder);
        EXPECT_NE(findText(drawing, c.text), nullptr);
    }
}

TEST(InstructionTable, SingleFacetTiersAtTheAxisPrintCuletAndTable)
{
    struct Case {
        const char* what;
        double angle;
        std::vector<double> indexes;
        const char* list;
    };
    // The words need both conditions, a single facet and an angle on the axis. Two facets at 180
    // list their teeth, and so does one facet at 10. Index angle 0 reads as the gear, hence "96".
    const Case cases[] = {
        {"one pavilion facet at 180", 180, {0}, "Culet"},
        {"two pavilion facets at 180", 180, {0, 180}, "96-48"},
        {"one crown facet at 0", 0, {0}, "Table"},
        {"one crown facet at 10", 10, {0}, "96"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Design design;
        addTier(design, "X", c.angle, c.indexes);
        testing_support::TempDir folder;
        LonePage page;
        double y = 435.6;
        drawInstructionTable(page.printer(), design, page.document(), y);
        // The drawing is a temporary that lives to the end of this statement, so the pointer is
        // only compared with null and not kept.
        EXPECT_NE(findText(page.drawing(folder), c.list), nullptr);
    }
}

TEST(InstructionTable, RowsSitInTheirColumnsUnderTheSectionHeadings)
{
    // N: the widest name "C1" (12.78), A: "90.00o" (30.58): angle at 47.78, list at 88.36.
    auto oct = print_test::designFromAsc(print_test::OCT_ASC);
    ASSERT_TRUE(oct);
    testing_support::TempDir folder;
    LonePage page;
    double y = 435.6;
    drawInstructionTable(page.printer(), *oct, page.document(), y);
    const PageDrawing drawing = page.drawing(folder);
    struct Expected {
        const char* text;
        double x, y, size;
    };
    // Columns follow from the widths: 25 + 12.78 + 10 = 47.78 for the angle and 47.78 + 30.58 + 10
    // = 88.36 for the list. The "Crown" heading is 13 + 6 under the last pavilion row, and its
    // first row 18 lower.
    const Expected expected[] = {
        {"Pavilion", 20, 435.6, 12},
        {"P1", 25, 417.6, 10},
        {"45.00", 47.78, 417.6, 10},
        {"80-20-40-60", 88.36, 417.6, 10},
        {"Cut to centre", 220.15, 417.6, 10},
        {"Crown", 20, 398.6, 12},
        {"C1", 25, 380.6, 10},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.text);
        const PlacedText* text = findText(drawing, e.text);
        ASSERT_NE(text, nullptr);
        EXPECT_NEAR(text->x, e.x, 1e-3);
        EXPECT_NEAR(text->y, e.y, 1e-3);
        EXPECT_NEAR(text->size, e.size, 1e-6);
    }
    // The height handed back is one row under the last one, so the caller can go on from there.
    EXPECT_NEAR(y, 380.6 - 13, 1e-9);
}

TEST(InstructionTable, LongListsWrapElevenPointsApartAndGuideListsTakeBraces)
{
    Design design;
    addTier(design, "C1", 40, evenIndexes(48));
    addTier(design, "G", 30, {22.5, 67.5, 112.5}, true);
    testing_support::TempDir folder;
    LonePage page;
    double y = 435.6;
    drawInstructionTable(page.printer(), design, page.document(), y);
    const PageDrawing drawing = page.drawing(folder);
    // "NN-" is 14.45 wide: eight fit the 121.79 before 210.15, so 48 entries make six lines.
    const double firstRow = 435.6 - 6 - 18;
    // A ninth entry would need 130.05, more than the 121.79 there is. The first row is at 411.6,
    // because the empty pavilion section takes 6 and the heading 18.
    for (int line = 0; line < 6; ++line) {
        SCOPED_TRACE(line);
        const std::vector<const PlacedText*> texts = textsAt(drawing, firstRow - 11 * line);
        ASSERT_FALSE(texts.empty());
        // The list is the last text drawn on its line. The first line also has the name and angle
        // before it, the later ones have the list alone.
        const PlacedText& list = *texts.back();
        EXPECT_NEAR(list.x, 88.36, 1e-3);
        EXPECT_EQ(list.text.size(), line < 5 ? 24u : 23u); // eight entries, the last without "-"
    }
    const PlacedText* guide = findText(drawing, "{06-18-30}");
    ASSERT_NE(guide, nullptr);
    // The sixth line lies 5 × 11 = 55 under the first, and the next tier comes a full row step of
    // 13 below that. Its angles 22.5, 67.5 and 112.5 are teeth 6, 18 and 30.
    EXPECT_NEAR(guide->y, firstRow - 55 - 13, 1e-3);
}

TEST(InstructionTable, FrostedEntriesGetAGreyBoxUnderTheirToothOnly)
{
    Design design;
    addTier(design, "C1", 40, {3.75, 7.5, 11.25});
    design.tiers[0].facets[1].frosting = 0.5f;
    testing_support::TempDir folder;
    LonePage page;
    double y = 435.6;
    drawInstructionTable(page.printer(), design, page.document(), y);
    const PageDrawing drawing = page.drawing(folder);
    ASSERT_EQ(drawing.rects.size(), 1u);
    // The three entries are "01-", "02-" and "03", and the frosted one is the second, so its box
    // starts after the width of the first.
    const double entryX = 88.36 + pdfTextWidth("01-", page.printer().regular, 10);
    EXPECT_NEAR(drawing.rects[0].x, entryX - 0.5, 1e-3);
    EXPECT_NEAR(drawing.rects[0].y, 411.6 - 1.5, 1e-3);
    // The box reaches half a point past the digits on either side. It is measured from "02"
    // without the dash, so the separator stays outside.
    EXPECT_NEAR(drawing.rects[0].width, pdfTextWidth("02", page.printer().regular, 10) + 1, 1e-3);
    EXPECT_NEAR(drawing.rects[0].height, 10, 1e-6);
}

TEST(InstructionTable, ARowThatReachesTheBottomStartsANewPageOfTheLibrarysSize)
{
    // From 435.6, rows are 13 apart from 417.6: the 33rd would sit at 1.6, below 7.92.
    Design design;
    // Four facets make a list that fits on one line, so each tier takes exactly one row of 13.
    for (int k = 0; k < 40; ++k)
        addTier(design, ("P" + std::to_string(k + 1)).c_str(), 140, {0, 90, 180, 270});
    testing_support::TempDir folder;
    LonePage page;
    double y = 435.6;
    drawInstructionTable(page.printer(), design, page.document(), y);
    const std::string path = page.save(folder);
    const std::vector<PageDrawing> pages = print_test::readPageDrawings(path);
    ASSERT_EQ(pages.size(), 2u);
    // Row 32 is at 417.6 - 31 × 13 = 14.6, still above 7.92, so it must be the last on the first
    // page; row 33 opens the second one at 792.
    const PlacedText* row33 = findText(pages[1], "P33");
    ASSERT_NE(row33, nullptr);
    EXPECT_NEAR(row33->y, 792, 1e-3);
    EXPECT_NE(findText(pages[0], "P32"), nullptr);
    // The range from 1 to 2 makes pdfinfo report the size of each page. Only the first has the
    // sheet's height of 792; the page added by the table is 841 high.
    const std::string info = print_test::toolOutput({"pdfinfo", "-f", "1", "-l", "2", path});
    EXPECT_NE(info.find("Page    1 size:  595 x 792 pts"), std::string::npos) << info;
    EXPECT_NE(info.find("Page    2 size:  595 x 841 pts"), std::string::npos) << info;
}

} // namespace
