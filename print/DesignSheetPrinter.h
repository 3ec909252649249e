#pragma once
// The drawing layer of the printed design sheets, on libharu: the library's error handler, text
// measuring and placing, stroked lines and dimension arrows.
//
// Every coordinate is a PDF point (1/72 inch) with the origin at the bottom left of the page and y
// upwards; text is placed by its baseline. Library errors only reach pdfErrorHandler: a call that
// fails leaves the page as it was and the drawing goes on. UI thread only.
#include <hpdf.h>

// The drawing context handed to every sheet drawing operation. Each print sets all four fields.
struct DesignSheetPrinter {
    HPDF_Page page = nullptr;    // the page drawn on
    HPDF_Font regular = nullptr; // Helvetica
    HPDF_Font bold = nullptr;    // Helvetica-Bold
    float scale = 1;             // points per design unit
};

// Text alignment of pdfDrawText.
constexpr int PDF_ALIGN_LEFT = 0;
constexpr int PDF_ALIGN_CENTRE = 1;

// The library's error callback for every document: logs "ERROR: error_no=%04X, detail_no=%u".
void pdfErrorHandler(HPDF_STATUS errorNumber, HPDF_STATUS detailNumber, void* userData);

// The width of the whole text in points at the size; 0 without a font. The text is the font's
// single-byte encoding (WinAnsi: Latin-1 for the letters a design file holds).
float pdfTextWidth(const char* text, HPDF_Font font, float size);

// Draws the text with its baseline at y, starting at x (PDF_ALIGN_LEFT) or centred on x
// (PDF_ALIGN_CENTRE), in the current fill colour. Returns its width in points.
float pdfDrawText(DesignSheetPrinter& printer, float x, float y, HPDF_Font font, float size, const char* text,
                  int alignment);

// One stroked line of the given width in the current stroke colour (black).
void pdfDrawLine(DesignSheetPrinter& printer, float x1, float y1, float x2, float y2, float lineWidth);

// A measurement arrow between lowerY and upperY at x with end ticks and the label (8 pt). From
// 20 pt on the label sits in a gap in the middle; shorter arrows put it above (labelAbove) or
// below. Ends less than 1 pt apart draw nothing.
void drawVerticalDimension(DesignSheetPrinter& printer, float x, float lowerY, float upperY, const char* label,
                           bool labelAbove);
// The same across, between leftX and rightX at y, always with the gap and the label in it.
void drawHorizontalDimension(DesignSheetPrinter& printer, float leftX, float rightX, float y, const char* label);
