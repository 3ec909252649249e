#pragma once
// What the three printed documents share: the start of a document, the fitted title, the first
// header line and the end (save, free, open).
#include <string>

#include "print/DesignSheetPrinter.h"

struct Design;
struct DesignInfo;

// Page size of a sheet's first page, in points.
constexpr float SHEET_PAGE_WIDTH = 595;
constexpr float SHEET_PAGE_HEIGHT = 792;

// Points per model unit, over the stone's radius, of the Classic sheet and of the others.
constexpr float CLASSIC_SCALE_SPAN = 77.35f;
constexpr float MODERN_SCALE_SPAN = 71.4f;

// The largest distance from the origin of a point of a facet facing up; of any facet when none
// faces up; 1 when the design has no point at all. Always finite and above 0.
double sheetRadius(const Design& design);

// A new document with pdfErrorHandler, the design's figures brought up to date, the fonts in the
// printer, a first page of 595 x 792 points, scale = span ÷ sheetRadius and lines 0.5 wide. Null
// (and "error: cannot create PdfDoc object" logged) when the library cannot make one.
HPDF_Doc startSheetDocument(DesignSheetPrinter& printer, Design& design, float scaleSpan);

// Saves the document (saveSheetPdf), frees it and opens the saved file. Whether it was saved.
bool finishSheetDocument(HPDF_Doc document);

// The title (the name when the title is empty) in Times-Bold centred at (119, 744.48), 26 pt or
// shrunk in steps of 0.25 to fit 220 pt (never below 10), underlined. Returns the underline's y.
float drawFittedTitle(DesignSheetPrinter& printer, HPDF_Doc document, const Design& design);

// The design's title, or its name when the title is empty.
const char* sheetTitle(const Design& design);

// header1; else "<author> - <date>" when there is an author; else the date.
std::string firstHeaderLine(const DesignInfo& info);

// Whether a fixed-size text field of a design holds text.
inline bool hasText(const char* text) { return text[0] != 0; }
