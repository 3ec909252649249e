#pragma once
// The printed documents of a design: the Classic and the Modern design sheet and the sizer chart.
// "Print..." writes one of them as a PDF file into the documents root and opens it with the
// program the desktop associates with PDF files; no printer is involved.
//
// The File menu's commands call printDesign; the rest is the pieces it is made of. UI thread only.
#include <string>

#include "print/DesignSheetPrinter.h"

struct Design;

// The drawing context every print reuses (each print sets all its fields).
extern DesignSheetPrinter sheetPrinter;

// The path of the PDF file last saved, whole however long the documents root is ("" before).
extern std::string printedPdfPath;

// Saves the document as "<documents root>gem_print<n>.pdf" with the first n of 0..9 whose file
// can be written (a file held by a viewer stays as it is), clearing the document's error state
// after each failure. True and printedPdfPath set when one was saved.
bool saveSheetPdf(HPDF_Doc document);

// Build the sheet of the design (its metrics and symmetry counts brought up to date first), save
// it with saveSheetPdf, free it and, when it was saved, open the file. False when no file was
// saved (the document could not be made, or none of the ten names could be written).
// refractiveIndex: the one the render panel uses, printed as "Angles for R.I.".
bool printDesignSheetClassic(DesignSheetPrinter& printer, Design& design, float refractiveIndex);
bool printDesignSheetModern(DesignSheetPrinter& printer, Design& design, float refractiveIndex);
// The four views at sixteen decreasing sizes, for judging a stone's size by eye.
bool printSizerChart(DesignSheetPrinter& printer, Design& design);

enum class PrintedDocument { CLASSIC_SHEET, MODERN_SHEET, SIZER_CHART };

// What the main screen calls for Ctrl+P, File > "Print..." (a sheet in the layout of PRINT_LAYOUT)
// and File > "Print Sizer Chart...": prints currentDesign into sheetPrinter, saves and opens it.
// False when nothing was saved; errorLine then holds the line the caller shows under
// "Could not save file".
bool printDesign(PrintedDocument document, float refractiveIndex, std::string& errorLine);
