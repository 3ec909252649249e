// The Classic and Modern sheets and the sizer chart as whole documents: saved under a temporary
// documents root, opened through a recording xdg-open, read back with poppler.
#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/files/GemcadFiles.h"
#include "platform/DocumentsRoot.h"
#include "print/DesignSheets.h"
#include "print/SheetCommon.h"
#include "tests/support/PdfTestSupport.h"

namespace {

using print_test::PageDrawing;
using print_test::PlacedText;

// Each test prints a design to a PDF in a temporary documents root and measures the result with
// outside tools: text, places, lines, fonts and page sizes. The calls go through print() or a
// sheet function directly, and two tests use printDesign(), which takes its design from the global
// currentDesign. A successful print leaves its path in printedPdfPath and its scale in
// sheetPrinter, so both are read only after the print is asserted and before the next one replaces
// them. Places are in points from the bottom left, and centred texts are checked by adding half
// their measured width to their left edge.
enum class Sheet { CLASSIC, MODERN, CHART };

// The two sheets get the render index 1.54, which the Modern sheet prints when the design has no
// index range; the chart takes none. The result is whether a file was saved, so callers assert it
// before they read printedPdfPath.
bool print(Sheet sheet, Design& design)
{
    switch (sheet) {
    case Sheet::CLASSIC: return printDesignSheetClassic(sheetPrinter, design, 1.54f);
    case Sheet::MODERN: return printDesignSheetModern(sheetPrinter, design, 1.54f);
    case Sheet::CHART: return printSizerChart(sheetPrinter, design);
    }
    // Reached only with a value outside the enumeration, as each enumerator returns above.
    return false;
}

// Matches the whole text, blanks included, and gives the first hit in drawing order. The pointer
// refers into the drawing, so the drawing must stay alive in a variable while the result is used.
const PlacedText* findText(const PageDrawing& drawing, const std::string& text)
{
    for (const PlacedText& placed : drawing.texts)
        if (placed.text == text)
            return &placed;
    return nullptr;
}

bool fileExists(const std::string& path)
{
    // The word struct is needed because the function stat hides the type of the same name. The
    // test for a regular file matters here: some tests put a folder under a name the printer
    // wants, and that must not count as a saved file.
    struct stat info { };
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// 32 crown facets at 40°, a table and 32 pavilion facets at 41°, gear 96, inside the blank.
std::string tabledStoneAsc()
{
    // Teeth 3, 6, ... 96: 32 places three teeth apart on a gear of 96. Both 32-facet tiers take
    // this list, so crown and pavilion facets lie over each other.
    std::string teeth;
    for (int k = 1; k <= 32; ++k)
        teeth += " " + std::to_string(3 * k);
    return "GemCad 5.0\ng 96 0.0\ny 8 n\nI 1.540\nH Tabled\n"
           "a -41.000000 0.60000000" +
           teeth + " n P\na 40.000000 0.60000000" + teeth + " n C\na 0.000000 0.30000000 96 n T\n";
}

bool readSmallestSquare(Design& design)
{
    // The path starts at the source folder, so the test doesn't depend on the directory it is run
    // from.
    const std::string path = testing_support::sourceDir() + "/tests/files/samples/smallest-square.asc";
    return readAscFile(design, path.c_str(), false);
}

class DesignSheets : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests may use oct without
    // checking it again.
    void SetUp() override
    {
        oct = print_test::designFromAsc(print_test::OCT_ASC);
        ASSERT_TRUE(oct);
    }
    PageDrawing firstPage()
    {
        // A document without pages gives an empty drawing. The caller's search then finds nothing
        // and fails as an assertion instead of reading past the end of the list.
        const auto pages = print_test::readPageDrawings(printedPdfPath);
        return pages.empty() ? PageDrawing {} : pages[0];
    }
    // The test framework builds a new fixture for each test, so folders, octahedron and changes
    // made to oct's texts don't carry over to the next one. Within a test they do, which is why
    // the loops below set again each field they vary.
    print_test::PrintFolders folders;
    std::unique_ptr<Design> oct;
    print_test::LonePage helvetica; // measures widths (a printed document's fonts die with it)
};

TEST_F(DesignSheets, EachLayoutUsesItsStandardFontsInWinAnsiOnAPageOf595By792)
{
    struct Case {
        Sheet sheet;
        std::vector<std::string> fonts;
        bool headings;
    };
    // The font lists are in alphabetical order, to be compared with the sorted names. The last
    // field says whether the three section headings must be there; for the Classic sheet their
    // absence is checked as well.
    const Case cases[] = {
        {Sheet::CLASSIC, {"Helvetica", "Helvetica-Bold"}, false},
        {Sheet::MODERN, {"Helvetica", "Helvetica-Bold", "Times-Bold"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.headings ? "Modern" : "Classic");
        ASSERT_TRUE(print(c.sheet, *oct));
        std::istringstream fonts(print_test::toolOutput({"pdffonts", printedPdfPath}));
        std::vector<std::string> names;
        std::string line;
        // The first two lines of the pdffonts report are the column titles and a rule of dashes,
        // so both are dropped.
        std::getline(fonts, line);
        std::getline(fonts, line);
        while (std::getline(fonts, line)) {
            std::istringstream fields(line);
            std::string name, type1, type2, encoding, embedded;
            // Fields are split at blanks, and "Type 1" takes two of them. A type of one word or
            // three would shift the encoding and embedding columns, and the checks below would
            // then fail with the whole line shown.
            fields >> name >> type1 >> type2 >> encoding >> embedded;
            names.push_back(name);
            EXPECT_EQ(type1 + " " + type2, "Type 1") << line;
            EXPECT_EQ(encoding, "WinAnsi") << line;
            EXPECT_EQ(embedded, "no") << line;
        }
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.fonts);
        const std::string text = print_test::pdfLayoutText(printedPdfPath);
        for (const char* heading : {"Facet Data", "Size Data", "Design Data"})
            EXPECT_EQ(text.find(heading) != std::string::npos, c.headings) << heading;
        const std::string info = print_test::toolOutput({"pdfinfo", printedPdfPath});
        EXPECT_NE(info.find("Page size:       595 x 792 pts"), std::string::npos) << info;
    }
}

TEST_F(DesignSheets, ClassicSheetOfTheSmallestSquareReadsAsTheFileSays)
{
    Design design;
    ASSERT_TRUE(readSmallestSquare(design));
    // A hexadecimal escape takes in all hex digits that follow it; here a blank and the closing
    // quote end the two escapes. The last check of this test looks for the same words in UTF-8, as
    // the text extraction gives them.
    std::strcpy(design.info.footer2, "45\xb0 ros\xe9"); // Latin-1, as a design file holds it
    ASSERT_TRUE(printDesignSheetClassic(sheetPrinter, design, 1.54f));
    const PageDrawing page = firstPage();
    struct Expected {
        const char* text;
        double x, y;
    };
    // The rows show the table's steps: first row 18 under its heading, rows 13 apart, and the next
    // heading 13 + 6 under the last row (404.6 to 385.6). The table ends at 354.6 - 13 = 341.6,
    // the first footer sits 10 lower at 331.6 and the second 11 below that.
    const Expected expected[] = {
        // The .asc reader keeps each word of an "H" or "F" line followed by one blank.
        {"PC 11.134 SMALLEST SQUARE ", 238, 574.2},
        {"Robert H. Long, 7/27/17 ", 238, 560.2},
        {"Assigned to the Public Domain ", 238, 549.2},
        {"Angles for R.I. = 1.540", 238, 538.2},
        {"12 + 4 girdles = 16 facets", 238, 527.2},
        {"4-fold mirror-image symmetry", 238, 516.2},
        {"96 index", 238, 505.2},
        {"L/W = 1.000", 238, 494.2},
        {"P/W = 0.391 C/W = 0.125", 238, 483.2},
        {"Vol./W3 = 0.232", 238, 472.2},
        {"g1", 25, 417.6},
        {"90.00", 46.12, 417.6},
        {"38.00", 46.12, 404.6},
        {"Crown", 20, 385.6},
        {"20.00", 46.12, 367.6},
        {"10.00", 46.12, 354.6},
        {"12-36-60-84", 86.70, 354.6},
        {"For Low RI Material ", 20, 331.6},
        {"45\xb0 ros\xe9", 20, 320.6},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.text);
        // Of several equal texts the one nearest in height to the expected place is taken, so a
        // tier name in a view can't stand in for the one in the table.
        const PlacedText* text = nullptr; // a tier's name is in its views as well as in the table
        for (const PlacedText& placed : page.texts)
            if (placed.text == e.text && (!text || std::fabs(placed.y - e.y) < std::fabs(text->y - e.y)))
                text = &placed;
        ASSERT_NE(text, nullptr);
        EXPECT_NEAR(text->x, e.x, 0.01);
        EXPECT_NEAR(text->y, e.y, 0.01);
    }
    EXPECT_NE(print_test::pdfLayoutText(printedPdfPath).find("45° rosé"), std::string::npos);
}

TEST_F(DesignSheets, ClassicFootersThatWouldReachTheBottomGoToANewPage)
{
    // Thirty pavilion rows end the table at 27.6 (the crown section is empty): a footer from
    // 11.6 would end below 7.92.
    Design design;
    // The first row is at 417.6 and the thirtieth at 417.6 - 29 × 13 = 40.6. An angle over 90 puts
    // a tier in the pavilion. The tiers need no facets, since only their rows take up height.
    for (int k = 0; k < 30; ++k) {
        Tier tier;
        tier.angle = 140;
        tier.setName(("P" + std::to_string(k + 1)).c_str());
        design.tiers.push_back(tier);
    }
    // The round without a footer shows that the table alone stays on one page, so the second page
    // of the other round comes from the footer.
    for (bool footer : {false, true}) {
        SCOPED_TRACE(footer ? "a footer" : "no footer");
        std::strcpy(design.info.footer1, footer ? "end" : "");
        ASSERT_TRUE(print(Sheet::CLASSIC, design));
        const auto pages = print_test::readPageDrawings(printedPdfPath);
        ASSERT_EQ(pages.size(), footer ? 2u : 1u);
        if (!footer)
            continue;
        const PlacedText* end = findText(pages[1], "end");
        ASSERT_NE(end, nullptr);
        EXPECT_NEAR(end->x, 20, 1e-3);
        // The footer starts the new page at 792, the height of the first page, and keeps the left
        // edge of 20.
        EXPECT_NEAR(end->y, 792, 1e-3);
    }
}

TEST_F(DesignSheets, ModernSheetCountsATableApartFromTheCrown)
{
    auto tabled = print_test::designFromAsc(tabledStoneAsc());
    ASSERT_TRUE(tabled);
    ASSERT_TRUE(print(Sheet::MODERN, *tabled));
    const PageDrawing page = firstPage();
    const PlacedText* facets = findText(page, "32+1");
    const PlacedText* tiers = findText(page, "1+1");
    ASSERT_NE(facets, nullptr);
    ASSERT_NE(tiers, nullptr);
    // The count is centred in its column, so its left edge depends on its width; adding half the
    // width at 8.5 pt gives the centre. 105.6125 is 0.1775 of the page width 595, and 199.325
    // below is 0.335 of it.
    EXPECT_NEAR(facets->x + pdfTextWidth("32+1", helvetica.printer().regular, 8.5f) / 2, 105.6125, 0.01);
    EXPECT_NEAR(tiers->x + pdfTextWidth("1+1", helvetica.printer().regular, 8.5f) / 2, 199.325, 0.01);
    EXPECT_NE(findText(page, "65"), nullptr); // total facets: 32 + 32 + 1
}

TEST_F(DesignSheets, ATabledStoneGetsItsTableRatiosAndTableArrows)
{
    auto tabled = print_test::designFromAsc(tabledStoneAsc());
    ASSERT_TRUE(tabled);
    ASSERT_TRUE(print(Sheet::CLASSIC, *tabled));
    const PageDrawing page = firstPage();
    // Searching backwards from position 0 tests whether the text starts with the prefix. Both
    // table ratios must stand in the same text as L/W, so a line with only one of them doesn't
    // count.
    bool ratios = false;
    for (const PlacedText& text : page.texts)
        ratios =
            ratios || (text.text.rfind("L/W = 1.000 T/W = ", 0) == 0 && text.text.find(" U/W = ") != std::string::npos);
    EXPECT_TRUE(ratios);
    int tableArrows = 0; // as long as wide: "U" in the side elevation, "T" in the profile
    // The size of 8 pt picks out the dimension letters. The comparison is exact, which works
    // because 8 has an exact floating-point form.
    for (const PlacedText& text : page.texts)
        tableArrows += text.size == 8 && (text.text == "T" || text.text == "U") ? 1 : 0;
    EXPECT_EQ(tableArrows, 2);
    EXPECT_NE(findText(page, "Table"), nullptr); // its one-facet tier at 0°
}

TEST_F(DesignSheets, ModernHeadersShrinkTogetherUntilTheWidestFits230)
{
    // 40 Helvetica W at 9 pt are 339.84 wide; at 6 pt 226.56.
    std::strcpy(oct->info.header1, std::string(40, 'W').c_str());
    // This header would fit at 9 pt by itself. It must still come out at 6 pt, because both lines
    // take the size that the wider one needs: at 6.25 pt the 40 letters would be 236 wide, over
    // the limit of 230.
    std::strcpy(oct->info.header2, "second");
    ASSERT_TRUE(print(Sheet::MODERN, *oct));
    const PageDrawing page = firstPage();
    const PlacedText* first = findText(page, oct->info.header1);
    const PlacedText* second = findText(page, "second");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NEAR(first->size, 6, 1e-6);
    EXPECT_NEAR(second->size, 6, 1e-6);
    EXPECT_NEAR(second->y, first->y - 7, 1e-3);
}

TEST_F(DesignSheets, ModernSheetShowsTheSizeRangeOnlyWhenItIsOne)
{
    struct Case {
        int sizeMin, sizeMax;
        const char* text; // null: no "Size range" row
    };
    // A zero leaves that end of the range open: 0 and 6 print as "<6mm", 8 and 0 as ">8mm". Equal
    // ends such as 5 and 5 are no range, and the row is left out with its label.
    const Case cases[] = {{0, 6, "<6mm"}, {8, 0, ">8mm"}, {4, 6, "4 - 6 mm"}, {5, 5, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sizeMin) + "-" + std::to_string(c.sizeMax));
        oct->info.sizeMin = c.sizeMin;
        oct->info.sizeMax = c.sizeMax;
        ASSERT_TRUE(print(Sheet::MODERN, *oct));
        const PageDrawing page = firstPage();
        const PlacedText* label = findText(page, "Size range");
        // Label and value come and go together, so a null text demands that the label is missing;
        // the value is looked up only when there is one.
        ASSERT_EQ(label != nullptr, c.text != nullptr);
        if (!c.text)
            continue;
        const PlacedText* value = findText(page, c.text);
        ASSERT_NE(value, nullptr);
        EXPECT_NEAR(value->y, label->y, 1e-3);
        // The value is centred on 163.625, which is 0.275 of the page width.
        EXPECT_NEAR(value->x + pdfTextWidth(c.text, helvetica.printer().regular, 9) / 2, 163.625, 0.01);
    }
}

TEST_F(DesignSheets, ModernSheetGivesTheRefractiveIndexRangeOrTheRenderIndex)
{
    struct Case {
        float riMin, riMax;
        const char* label;
        const char* value;
    };
    // With 1.5 and 1.6 the range is printed. With equal ends the design's own 1.7 is passed over,
    // and the value is the 1.54 that print() hands to the sheet, under another label.
    const Case cases[] = {{1.5f, 1.6f, "R.I. range", "1.50 - 1.60"}, {1.7f, 1.7f, "Angles for R.I.", "1.54"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        oct->info.riMin = c.riMin;
        oct->info.riMax = c.riMax;
        ASSERT_TRUE(print(Sheet::MODERN, *oct));
        const PageDrawing page = firstPage();
        const PlacedText* label = findText(page, c.label);
        const PlacedText* value = findText(page, c.value);
        ASSERT_NE(label, nullptr);
        ASSERT_NE(value, nullptr);
        EXPECT_NEAR(label->y, value->y, 1e-3);
        EXPECT_NEAR(label->x + pdfTextWidth(c.label, helvetica.printer().regular, 9) / 2, 74.375, 0.01);
    }
}

TEST_F(DesignSheets, ModernSheetStartsTheTableUnderTheCommentsOrTheDesignDataWithTheSlackOfMissingRows)
{
    // The octahedron has no headers (slack 30), no size range and no shape (13 each): 56.
    for (bool footer : {false, true}) {
        SCOPED_TRACE(footer ? "a footer" : "no footer");
        std::strcpy(oct->info.footer3, footer ? "third" : "");
        ASSERT_TRUE(print(Sheet::MODERN, *oct));
        const PageDrawing page = firstPage();
        const PlacedText* gear = findText(page, "Index gear");
        const PlacedText* pavilion = findText(page, "Pavilion");
        ASSERT_NE(gear, nullptr);
        ASSERT_NE(pavilion, nullptr);
        const PlacedText* comments = findText(page, "Comments");
        ASSERT_EQ(comments != nullptr, footer);
        if (!footer) {
            // The slack of 56 is 30 + 13 + 13, so the table heading is 67 under the gear row when
            // there are no comments.
            EXPECT_NEAR(pavilion->y, gear->y - (56 + 11), 0.01);
            continue;
        }
        EXPECT_NEAR(comments->y, gear->y - (56 + 19.25), 0.01);
        const PlacedText* third = findText(page, "third");
        ASSERT_NE(third, nullptr);
        EXPECT_NEAR(third->x, 29.75, 1e-3);
        // The distance is 37.4. Its last part, 20, is two steps of 10, the same step that comes
        // after the third footer on the way to the table.
        EXPECT_NEAR(third->y, comments->y - 4.4 - 13 - 20, 0.01);
        EXPECT_NEAR(pavilion->y, third->y - 10 - 32, 0.01);
    }
}

TEST_F(DesignSheets, ModernTitleShrinksInQuarterPointsToFit220ButNotBelow10)
{
    struct Case {
        int letters;
        double size;
    };
    // Four letters take 4 × 26 = 104 and keep the full size. Twelve would be 222 wide at 18.5 pt
    // and are 219 at 18.25, the first quarter point that fits. Forty would need 5.5 pt, so they
    // stop at 10 and are 400 wide, over the limit.
    const Case cases[] = {{4, 26}, {12, 18.25}, {40, 10}}; // a W of Times-Bold is one em
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letters);
        const std::string title(size_t(c.letters), 'W');
        std::strcpy(oct->info.title, title.c_str());
        ASSERT_TRUE(print(Sheet::MODERN, *oct));
        const PageDrawing page = firstPage();
        const PlacedText* text = findText(page, title);
        ASSERT_NE(text, nullptr);
        EXPECT_NEAR(text->size, c.size, 1e-6);
        const double width = c.letters * c.size;
        EXPECT_NEAR(text->x, 119 - width / 2, 1e-3);
        EXPECT_NEAR(text->y, 744.48, 1e-3);
        bool underlined = false;
        // The underline must have the same ends as the title and lie a third of the type size
        // under its baseline, so it shrinks with the title: 8.67 below at 26 pt, 3.33 at 10 pt.
        for (const auto& line : page.lines)
            underlined = underlined || (std::fabs(line.x1 - (119 - width / 2)) < 1e-3 &&
                                        std::fabs(line.x2 - (119 + width / 2)) < 1e-3 &&
                                        std::fabs(line.y1 - (744.48 - c.size / 3)) < 1e-3);
        EXPECT_TRUE(underlined);
    }
}

TEST_F(DesignSheets, ModernSheetFitsTheSmallestSquaresTitle)
{
    Design design;
    ASSERT_TRUE(readSmallestSquare(design));
    ASSERT_TRUE(print(Sheet::MODERN, design));
    const PageDrawing page = firstPage(); // the text found below points into it
    const PlacedText* title = findText(page, design.info.title);
    ASSERT_NE(title, nullptr);
    // A left edge of 10.62 around the centre 119 means a width of 216.76. One quarter point more,
    // 15 pt, would make it about 220.4, just over the limit of 220.
    EXPECT_NEAR(title->size, 14.75, 1e-6);
    EXPECT_NEAR(title->x, 10.62, 0.01);
}

TEST_F(DesignSheets, SizerChartDrawsSixteenShrinkingFaceUpViewsAndOnlyTheTitleAsText)
{
    ASSERT_TRUE(print(Sheet::CHART, *oct));
    const PageDrawing page = firstPage();
    // One text on the whole page shows that the sixteen views carry neither tier names nor gear
    // ring labels.
    ASSERT_EQ(page.texts.size(), 1u);
    EXPECT_EQ(page.texts[0].text, oct->info.title);
    // The octahedron's radius seen from above is √2, so this is about 50.49. It is the width of
    // the largest view as well as the scale that must be in place after printing.
    const double m = 71.4 / std::sqrt(2.0);
    EXPECT_NEAR(sheetPrinter.scale, m, 1e-4); // put back after the sixteen sizes
    for (int k = 0; k < 16; ++k) {
        SCOPED_TRACE(k);
        // Views fill four rows of four from the top left, each 0.9 times as wide as the one
        // before. For k = 5 that is row 1, column 1, with q = 0.295 and the centre near (207.1,
        // 478.8). The q terms move the centre right and down as the views shrink.
        const int i = k / 4, j = k % 4;
        const double q = 0.5 * std::pow(0.9, k);
        const double cx = 95.2 + 133.875 * j - 74.375 * q, cy = 633.6 - 178.2 * i + 79.2 * q;
        const double half = m * std::pow(0.9, k) / 2; // the octahedron spans −1..1
        int inside = 0;
        double left = 1e9, right = -1e9;
        for (const auto& l : page.lines) {
            // A line belongs to this view only if both its ends are inside the square around the
            // centre. Columns are 133.875 apart and the largest half width is about 25.2, so a
            // neighbour's lines stay out.
            if (std::fabs(l.x1 - cx) > half + 0.01 || std::fabs(l.x2 - cx) > half + 0.01 ||
                std::fabs(l.y1 - cy) > half + 0.01 || std::fabs(l.y2 - cy) > half + 0.01)
                continue;
            ++inside;
            left = std::min({left, l.x1, l.x2});
            right = std::max({right, l.x1, l.x2});
        }
        // Twelve is four crown facets with three edges each; an edge shared by two facets is drawn
        // once for each.
        EXPECT_EQ(inside, 12);
        EXPECT_NEAR(right - left, m * std::pow(0.9, k), 0.01);
    }
}

TEST_F(DesignSheets, AStoneWithNoFacetFacingUpGetsAFiniteScaleOnEveryDocument)
{
    // The pavilion alone: no facet faces up, so the radius comes from all facets (√2).
    oct->tiers.erase(std::remove_if(oct->tiers.begin(), oct->tiers.end(), [](const Tier& t) { return t.angle < 90; }),
                     oct->tiers.end());
    // The scale is a span divided by the radius, so a radius of zero would make it infinite. That
    // would then spread into coordinates and printed numbers, which is what the searches below
    // look for.
    for (Sheet sheet : {Sheet::CLASSIC, Sheet::MODERN, Sheet::CHART}) {
        SCOPED_TRACE(int(sheet));
        ASSERT_TRUE(print(sheet, *oct));
        EXPECT_TRUE(std::isfinite(sheetPrinter.scale));
        EXPECT_GT(sheetPrinter.scale, 0);
        const std::string text = print_test::pdfLayoutText(printedPdfPath);
        EXPECT_EQ(text.find("nan"), std::string::npos) << text;
        EXPECT_EQ(text.find("inf"), std::string::npos) << text;
        std::vector<std::uint8_t> bytes;
        std::string file;
        std::FILE* in = std::fopen(printedPdfPath.c_str(), "rb");
        ASSERT_NE(in, nullptr);
        char buffer[4096];
        // Blocks are appended by the count read, so zero bytes in the file don't cut the text
        // short.
        for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
            file.append(buffer, got);
        std::fclose(in);
        // The file itself is searched as well, because coordinates in drawing commands don't show
        // up in the extracted text.
        EXPECT_EQ(file.find("nan"), std::string::npos);
        EXPECT_EQ(file.find("inf "), std::string::npos);
    }
    Design empty;
    // A design without tiers has no points to measure; it gets 1, which can be divided by.
    EXPECT_EQ(sheetRadius(empty), 1);
}

TEST_F(DesignSheets, AFileThatCannotBeWrittenPassesToTheNextNameAndThatOneIsOpened)
{
    // A folder takes the first file name. Opening it for writing fails for every user, whereas
    // removed permissions wouldn't stop root.
    ASSERT_EQ(mkdir(folders.root().file("gem_print0.pdf").c_str(), 0755), 0); // as root too
    print_test::LogLines log;
    ASSERT_TRUE(print(Sheet::CLASSIC, *oct));
    // One error line for the one name that failed; the success on the second name adds none.
    EXPECT_EQ(log.lines(), std::vector<std::string> {"ERROR: error_no=1017, detail_no=21"});
    const std::string expected = folders.root().file("gem_print1.pdf");
    EXPECT_EQ(printedPdfPath, expected);
    EXPECT_TRUE(fileExists(expected));
    EXPECT_EQ(folders.opened(1), std::vector<std::string> {expected});
}

TEST_F(DesignSheets, TenNamesThatCannotBeWrittenSaveNothingOpenNothingAndReportTheFailure)
{
    // Folders block all of gem_print0.pdf to gem_print9.pdf, so no name is left to fall back on.
    for (int n = 0; n < 10; ++n)
        ASSERT_EQ(mkdir(folders.root().file("gem_print" + std::to_string(n) + ".pdf").c_str(), 0755), 0);
    print_test::LogLines log;
    // printDesign() works on the global design, and oct dies with the fixture. The old pointer is
    // put back before the checks, so the global doesn't keep a dead address.
    Design* const previous = currentDesign;
    currentDesign = oct.get();
    std::string errorLine;
    const bool saved = printDesign(PrintedDocument::MODERN_SHEET, 1.54f, errorLine);
    currentDesign = previous;
    EXPECT_FALSE(saved);
    EXPECT_FALSE(errorLine.empty());
    const std::vector<std::string> lines = log.lines();
    // One error line for each of the ten names shows that every one was tried. Counting leaves
    // room for other lines in the log.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "ERROR: error_no=1017, detail_no=21"), 10);
    EXPECT_TRUE(folders.nothingOpened());
}

TEST_F(DesignSheets, ALongDocumentsRootKeepsTheWholeFileName)
{
    // A root of 250 characters: with "gem_print0.pdf" the path is longer than 259.
    std::string root = folders.root().path();
    // Each turn adds a slash and up to 60 letters, which keeps folder names short while the path
    // grows. The - 1 pays for the slash: a root of 20 characters goes to 81, 142, 203 and, with 46
    // letters, to exactly 250.
    while (root.size() < 250)
        root += "/" + std::string(std::min<size_t>(60, 250 - root.size() - 1), 'd');
    ASSERT_TRUE(createFolder(root));
    ASSERT_TRUE(setDocumentsRoot(root));
    ASSERT_TRUE(print(Sheet::CLASSIC, *oct));
    EXPECT_EQ(printedPdfPath, root + "/gem_print0.pdf");
    // 250 characters of root and 15 of "/gem_print0.pdf"; a shortened name would give a smaller
    // count.
    EXPECT_EQ(printedPdfPath.size(), 265u);
    EXPECT_TRUE(fileExists(printedPdfPath));
    EXPECT_EQ(folders.opened(1), std::vector<std::string> {printedPdfPath});
}

TEST(PrintDesign, WithoutADesignNothingIsPrinted)
{
    print_test::PrintFolders folders;
    // Set to null only for the one call and then restored, so tests that run later find the global
    // as it was.
    Design* const previous = currentDesign;
    currentDesign = nullptr;
    std::string errorLine;
    EXPECT_FALSE(printDesign(PrintedDocument::CLASSIC_SHEET, 1.54f, errorLine));
    currentDesign = previous;
    EXPECT_TRUE(folders.nothingOpened());
}

} // namespace
