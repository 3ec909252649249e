// Text, lines and the dimension arrows, read back from the content stream of a page that holds
// nothing else.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "print/DesignSheetPrinter.h"
#include "tests/support/PdfTestSupport.h"

namespace {

using print_test::LonePage;
using print_test::PageDrawing;
using print_test::PlacedText;
using print_test::StrokedLine;

// Draws text and dimension arrows through a LonePage's printer, then reads the page back as a
// PageDrawing and checks the strokes and texts in it. This helper looks for a stroke by its end
// points, within 0.001 and in the order drawn, so a line stroked from the other end does not
// match. centreOf turns a text's left end back into its centre, so the label checks need no fixed
// label width.
bool hasLine(const PageDrawing& drawing, double x1, double y1, double x2, double y2)
{
    for (const StrokedLine& l : drawing.lines)
        if (std::fabs(l.x1 - x1) < 1e-3 && std::fabs(l.y1 - y1) < 1e-3 && std::fabs(l.x2 - x2) < 1e-3 &&
            std::fabs(l.y2 - y2) < 1e-3)
            return true;
    return false;
}

// The text's centre: its left end plus half its width at its size (Helvetica).
double centreOf(const PlacedText& text, HPDF_Font font)
{
    return text.x + pdfTextWidth(text.text.c_str(), font, float(text.size)) / 2;
}

TEST(PdfPrimitives, TextWidthIsTheFontsWidthAtTheSizeAndZeroWithoutAFont)
{
    LonePage page;
    // In thousandths of the size, Helvetica's four digits of 556, point of 278 and o of 556 make
    // 3058, so 30.58 at size 10; C1 is 722 + 556 = 1278.
    EXPECT_NEAR(pdfTextWidth("90.00o", page.printer().regular, 10), 30.58, 1e-4);
    EXPECT_NEAR(pdfTextWidth("C1", page.printer().regular, 10), 12.78, 1e-4);
    EXPECT_EQ(pdfTextWidth("C1", nullptr, 10), 0);
}

TEST(PdfPrimitives, CentredTextStartsHalfItsWidthLeftOfTheGivenX)
{
    testing_support::TempDir folder;
    LonePage page;
    const float width = pdfDrawText(page.printer(), 100, 50, page.printer().regular, 10, "C1", PDF_ALIGN_CENTRE);
    pdfDrawText(page.printer(), 100, 30, page.printer().bold, 12, "P1", PDF_ALIGN_LEFT);
    const PageDrawing drawing = page.drawing(folder);
    ASSERT_EQ(drawing.texts.size(), 2u);
    EXPECT_NEAR(width, 12.78, 1e-4);
    // Centred on 100, the text starts at 100 - 6.39 = 93.61, while the left-aligned one starts at
    // 100 itself.
    EXPECT_NEAR(drawing.texts[0].x, 100 - 12.78 / 2, 1e-3);
    EXPECT_NEAR(drawing.texts[0].y, 50, 1e-3);
    EXPECT_NEAR(drawing.texts[1].x, 100, 1e-3);
    EXPECT_NEAR(drawing.texts[1].size, 12, 1e-3);
}

struct VerticalCase {
    const char* what;
    float upperY;
    bool labelAbove;
    size_t lines;
    double labelY; // NAN: nothing drawn
};

TEST(PdfPrimitives, VerticalDimensionHasAGapForTheLabelFrom20PointsAndNothingBelow1)
{
    // The lower end stays at 100. At 40 points the middle is 120 and the label's baseline 3 below
    // it; the 10 point cases put the label 5 above the upper end or 10 below the lower one.
    const VerticalCase cases[] = {
        {"40 pt: gap, label in the middle", 140, true, 8, 117},
        {"10 pt: one shaft, label above", 110, true, 7, 115},
        {"10 pt: one shaft, label below", 110, false, 7, 90},
        {"0.5 pt: nothing", 100.5f, true, 0, NAN},
    };
    for (const VerticalCase& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::TempDir folder;
        LonePage page;
        drawVerticalDimension(page.printer(), 100, 100, c.upperY, "W", c.labelAbove);
        const PageDrawing drawing = page.drawing(folder);
        EXPECT_EQ(drawing.lines.size(), c.lines);
        // NAN equals nothing, itself included, so it has to be asked for with isnan.
        if (std::isnan(c.labelY)) {
            EXPECT_TRUE(drawing.texts.empty());
            continue;
        }
        ASSERT_EQ(drawing.texts.size(), 1u);
        EXPECT_EQ(drawing.texts[0].text, "W");
        EXPECT_NEAR(drawing.texts[0].size, 8, 1e-6);
        EXPECT_NEAR(centreOf(drawing.texts[0], page.printer().regular), 100, 1e-3);
        EXPECT_NEAR(drawing.texts[0].y, c.labelY, 1e-3);
        EXPECT_TRUE(hasLine(drawing, 97, 100, 103, 100));
        EXPECT_TRUE(hasLine(drawing, 100, 100, 99, 103));
        EXPECT_TRUE(hasLine(drawing, 100, 100, 101, 103));
        EXPECT_TRUE(hasLine(drawing, 100, c.upperY, 99, c.upperY - 3));
        EXPECT_TRUE(hasLine(drawing, 100, c.upperY, 101, c.upperY - 3));
        // The eighth line is the second shaft: the gap reaches 5 points either side of the middle,
        // from 115 to 125.
        if (c.lines == 8) {
            EXPECT_TRUE(hasLine(drawing, 100, 100, 100, 115));
            EXPECT_TRUE(hasLine(drawing, 100, 125, 100, 140));
        } else {
            EXPECT_TRUE(hasLine(drawing, 100, 100, 100, c.upperY));
        }
    }
}

TEST(PdfPrimitives, HorizontalDimensionAlwaysHasItsGapEvenWhenShort)
{
    for (float right : {140.0f, 104.0f, 100.0f}) {
        SCOPED_TRACE(right);
        testing_support::TempDir folder;
        LonePage page;
        drawHorizontalDimension(page.printer(), 100, right, 50, "L");
        const PageDrawing drawing = page.drawing(folder);
        EXPECT_EQ(drawing.lines.size(), 8u);
        // For 104 the middle is 102, so the shafts end at 97 and start at 107, beyond the arrow's
        // own ends. Even at zero length both are still stroked, where the vertical arrow draws
        // nothing.
        const double m = (100 + right) / 2;
        EXPECT_TRUE(hasLine(drawing, 100, 47, 100, 53));
        EXPECT_TRUE(hasLine(drawing, 100, 50, 103, 49));
        EXPECT_TRUE(hasLine(drawing, right, 50, right - 3, 51));
        EXPECT_TRUE(hasLine(drawing, 100, 50, m - 5, 50));
        EXPECT_TRUE(hasLine(drawing, m + 5, 50, right, 50));
        ASSERT_EQ(drawing.texts.size(), 1u);
        EXPECT_NEAR(centreOf(drawing.texts[0], page.printer().regular), m, 1e-3);
        EXPECT_NEAR(drawing.texts[0].y, 47, 1e-3);
    }
}

TEST(PdfPrimitives, LibraryErrorsAreLoggedAndTheDrawingGoesOn)
{
    print_test::LogLines log;
    pdfErrorHandler(0x1017, 21, nullptr);
    ASSERT_EQ(log.lines().size(), 1u);
    // The error number is printed in hexadecimal without a prefix, the detail in decimal: in
    // hexadecimal 21 would read 15.
    EXPECT_EQ(log.lines()[0], "ERROR: error_no=1017, detail_no=21");
}

} // namespace
