/*
 * Turns the PDF library's page calls into text, lines and measurement arrows on whichever page the
 * given printer holds. An arrow is a set of pdfDrawLine strokes plus one centred pdfDrawText
 * label, which is measured by pdfTextWidth first. Font and line width are set again for each text
 * and stroke, so callers need not prepare them, but the last values remain in force on the page.
 */
#include "print/DesignSheetPrinter.h"

#include <cmath>
#include <cstring>

#include "core/settings/DebugLog.h"

namespace {

constexpr float DIMENSION_LINE_WIDTH = 0.5f;
constexpr float DIMENSION_LABEL_SIZE = 8;
constexpr float DIMENSION_TICK = 3;     // half length of an end tick
constexpr float DIMENSION_GAP = 5;      // half height of the shaft's gap for the label
constexpr float DIMENSION_LONG = 20;    // from this length on the label sits in the gap
constexpr float DIMENSION_SHORTEST = 1; // shorter arrows are not drawn at all

} // namespace

void pdfErrorHandler(HPDF_STATUS errorNumber, HPDF_STATUS detailNumber, void* /*userData*/)
{
    debugLog("ERROR: error_no=%04X, detail_no=%u", static_cast<unsigned>(errorNumber),
             static_cast<unsigned>(detailNumber));
}

float pdfTextWidth(const char* text, HPDF_Font font, float size)
{
    if (!font || !text)
        return 0;
    const HPDF_TextWidth width =
        HPDF_Font_TextWidth(font, reinterpret_cast<const HPDF_BYTE*>(text), HPDF_UINT(std::strlen(text)));
    // The library measures in thousandths of the font size: a width of 2500 at size 8 is 20
    // points.
    return float(width.width) * size / 1000.0f;
}

float pdfDrawText(DesignSheetPrinter& printer, float x, float y, HPDF_Font font, float size, const char* text,
                  int alignment)
{
    const float width = pdfTextWidth(text, font, size);
    HPDF_Page_SetFontAndSize(printer.page, font, size);
    HPDF_Page_BeginText(printer.page);
    // A 40-point text centred on 119 starts at 99.
    HPDF_Page_MoveTextPos(printer.page, alignment == PDF_ALIGN_CENTRE ? x - width / 2 : x, y);
    HPDF_Page_ShowText(printer.page, text);
    HPDF_Page_EndText(printer.page);
    return width;
}

void pdfDrawLine(DesignSheetPrinter& printer, float x1, float y1, float x2, float y2, float lineWidth)
{
    HPDF_Page_SetLineWidth(printer.page, lineWidth);
    HPDF_Page_MoveTo(printer.page, x1, y1);
    HPDF_Page_LineTo(printer.page, x2, y2);
    HPDF_Page_Stroke(printer.page);
}

void drawVerticalDimension(DesignSheetPrinter& printer, float x, float lowerY, float upperY, const char* label,
                           bool labelAbove)
{
    const float y1 = lowerY, y2 = upperY;
    if (std::fabs(y1 - y2) < DIMENSION_SHORTEST)
        return;
    const float w = DIMENSION_LINE_WIDTH, t = DIMENSION_TICK;
    pdfDrawLine(printer, x - t, y1, x + t, y1, w);
    pdfDrawLine(printer, x - t, y2, x + t, y2, w);
    // Each arrow head is two strokes from the tip, 3 along the shaft and 1 to either side. They
    // run inwards only while lowerY is the smaller value.
    pdfDrawLine(printer, x, y1, x - 1, y1 + t, w);
    pdfDrawLine(printer, x, y1, x + 1, y1 + t, w);
    pdfDrawLine(printer, x, y2, x - 1, y2 - t, w);
    pdfDrawLine(printer, x, y2, x + 1, y2 - t, w);
    float labelY;
    if (std::fabs(y1 - y2) >= DIMENSION_LONG) {
        // Ends at 100 and 140 give a middle of 120: the shaft breaks from 115 to 125 and the
        // label's baseline lies at 117, which sets its letters about the middle of the gap.
        const float m = (y1 + y2) / 2;
        pdfDrawLine(printer, x, y1, x, m - DIMENSION_GAP, w);
        pdfDrawLine(printer, x, m + DIMENSION_GAP, x, y2, w);
        labelY = m - 3;
    } else {
        pdfDrawLine(printer, x, y1, x, y2, w);
        // Both offsets lead to a baseline, so the label below needs the larger one to make room
        // for its own height.
        labelY = labelAbove ? y2 + 5 : y1 - 10;
    }
    pdfDrawText(printer, x, labelY, printer.regular, DIMENSION_LABEL_SIZE, label, PDF_ALIGN_CENTRE);
}

void drawHorizontalDimension(DesignSheetPrinter& printer, float leftX, float rightX, float y, const char* label)
{
    const float x1 = leftX, x2 = rightX;
    const float w = DIMENSION_LINE_WIDTH, t = DIMENSION_TICK;
    pdfDrawLine(printer, x1, y - t, x1, y + t, w);
    pdfDrawLine(printer, x2, y - t, x2, y + t, w);
    pdfDrawLine(printer, x1, y, x1 + t, y - 1, w);
    pdfDrawLine(printer, x1, y, x1 + t, y + 1, w);
    pdfDrawLine(printer, x2, y, x2 - t, y - 1, w);
    pdfDrawLine(printer, x2, y, x2 - t, y + 1, w);
    // Ends at 100 and 200 give shaft parts from 100 to 145 and from 155 to 200, with the label
    // centred on 150.
    const float m = (x1 + x2) / 2;
    pdfDrawLine(printer, x1, y, m - DIMENSION_GAP, y, w);
    pdfDrawLine(printer, m + DIMENSION_GAP, y, x2, y, w);
    pdfDrawText(printer, m, y - 3, printer.regular, DIMENSION_LABEL_SIZE, label, PDF_ALIGN_CENTRE);
}
