#pragma once
// Reading the PDF files the print tests write: poppler's tools run by argument vector, their
// answers parsed, and a small reader of the uncompressed content streams libharu writes.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <hpdf.h>

#include "core/model/Design.h"
#include "print/DesignSheetPrinter.h"
#include "tests/support/TestPaths.h"

namespace print_test {

// The octahedron of the checks: gear 80, one pavilion and one crown tier of four facets.
extern const char* const OCT_ASC;

// A design read from .asc text (not interactively), or null when the text is refused.
std::unique_ptr<Design> designFromAsc(const std::string& text);

// testing_support::runTool's standard output of a program (found on PATH); fails the test when
// it cannot start or exits with another status than 0.
std::string toolOutput(const std::vector<std::string>& argv);

// One word of `pdftotext -bbox`, in poppler's frame (points from the top left of its page).
struct PdfWord {
    int page = 0; // from 1
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    std::string text;
    double pageHeight = 0;
    // The baseline in page points from the bottom, for a font whose descent is `descent` em.
    double baseline(double size, double descent = 0.207) const { return pageHeight - yMax + descent * size; }
};
std::vector<PdfWord> pdfWords(const std::string& pdfPath);
// The words with this text, in reading order.
std::vector<PdfWord> wordsNamed(const std::vector<PdfWord>& words, const std::string& text);

// `pdftotext -layout` of the whole file.
std::string pdfLayoutText(const std::string& pdfPath);

// The first page at 72 dots an inch in grey levels: pixel (x, 792 − y) shows page point (x, y).
struct GreyImage {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;
    int at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};
GreyImage renderFirstPage(const std::string& pdfPath, const testing_support::TempDir& scratch);

// What a content stream draws, in page points.
struct StrokedLine {
    double x1, y1, x2, y2;
};
struct FilledRect {
    double x, y, width, height;
};
struct PlacedText {
    double x, y, size;
    std::string text;
};
struct PageDrawing {
    std::vector<StrokedLine> lines; // "m ... l ... S"
    std::vector<FilledRect> rects;  // "re"
    std::vector<PlacedText> texts;  // "Tf", "Td", "Tj"
    int fills = 0;                  // "f" operators
};
// The drawing of every page's content stream of a file saved without compression, in order.
std::vector<PageDrawing> readPageDrawings(const std::string& pdfPath);

// A document of one 595 x 792 page with the sheet's fonts, for drawing one piece alone.
class LonePage {
public:
    LonePage();
    ~LonePage();
    LonePage(const LonePage&) = delete;
    LonePage& operator=(const LonePage&) = delete;
    DesignSheetPrinter& printer() { return printer_; }
    HPDF_Doc document() { return document_; }
    // Saves into the folder and reads the first page's drawing back.
    PageDrawing drawing(const testing_support::TempDir& folder);
    // Saves into the folder; the file's path.
    std::string save(const testing_support::TempDir& folder);

private:
    HPDF_Doc document_;
    DesignSheetPrinter printer_;
};

// documentsRoot pointed at a folder while the object lives, and an xdg-open stub first on PATH
// that records every file it is asked to open.
class PrintFolders {
public:
    PrintFolders();
    ~PrintFolders();
    PrintFolders(const PrintFolders&) = delete;
    PrintFolders& operator=(const PrintFolders&) = delete;
    const testing_support::TempDir& root() const { return root_; }
    // The paths the stub was handed, once there are `count` of them (or what there is when they
    // never come, after a failure naming the wait).
    std::vector<std::string> opened(size_t count) const;
    // Whether nothing was handed to the stub: a marker opened now comes back alone.
    ::testing::AssertionResult nothingOpened() const;

private:
    testing_support::TempDir root_;
    testing_support::TempDir stub_; // the records of this test's openings
    std::string savedRoot_;
    std::string savedPath_;
};

// Collects debugLog lines while it lives.
class LogLines {
public:
    LogLines();
    ~LogLines();
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;
    std::vector<std::string> lines() const;
};

} // namespace print_test
