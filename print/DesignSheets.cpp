/*
 * Builds printable PDF sheets of a gem design, saves them under the documents root and opens the
 * result with the default program. printDesign chooses the document; the builders here call
 * startSheetDocument for fonts, page, scale and fresh figures, draw their parts, and end with
 * finishSheetDocument, which saves and frees. The printer is shared state: each drawing call uses
 * the page and scale it holds at that moment, so a step that changes either one affects all that
 * follows.
 */
#include "print/DesignSheets.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "core/model/Design.h"
#include "core/settings/DebugLog.h"
#include "platform/DocumentsRoot.h"
#include "platform/ShellOpen.h"
#include "print/InstructionTable.h"
#include "print/OutlineViews.h"
#include "print/SheetCommon.h"

DesignSheetPrinter sheetPrinter;
std::string printedPdfPath;

namespace {

// Gives the names gem_print0.pdf to gem_print9.pdf. The error line in printDesign spells out the
// same range, so the two must change together.
constexpr int SHEET_FILE_TRIES = 10;

// ---- Classic sheet ----

constexpr float CLASSIC_TEXT_X = 238;
constexpr float CLASSIC_VIEW_Y = 687.875f;
constexpr float CLASSIC_TEXT_SIZE = 10;
constexpr float CLASSIC_LINE_STEP = 11;
constexpr double CLASSIC_TABLE_Y = 435.6;
constexpr float FOOTER_X = 20;
constexpr double FOOTER_BOTTOM = 7.92;

std::string formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string formatted(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    // A longer result is cut to 511 characters and still ends in a zero.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

std::string facetCountLine(const DesignMetrics& m)
{
    const int crownAndPavilion = m.crownFacetCount + m.pavilionFacetCount;
    // 57 crown and pavilion facets with 16 on the girdle read "57 + 16 girdles = 73 facets";
    // without a girdle count the line is "57 facets".
    if (m.girdleFacetCount > 0)
        return formatted("%d + %d girdles = %d facets", crownAndPavilion, m.girdleFacetCount,
                         crownAndPavilion + m.girdleFacetCount);
    return formatted("%d facets", crownAndPavilion);
}

std::string symmetryLine(const Design& design)
{
    // Mirror symmetry takes precedence when both counts are set. One mirror is enough to be named,
    // but rotation needs 2, since every shape matches itself after one full turn.
    if (design.mirrorSymmetryCount >= 1)
        return formatted("%d-fold mirror-image symmetry", design.mirrorSymmetryCount);
    if (design.rotationSymmetryCount >= 2)
        return formatted("%d-fold radial symmetry", design.rotationSymmetryCount);
    return "";
}

// The Classic sheet's lines under the title, empty ones included (they are skipped).
std::vector<std::string> classicLines(const Design& design, float refractiveIndex)
{
    const DesignInfo& info = design.info;
    const DesignMetrics& m = design.metrics;
    std::vector<std::string> lines {firstHeaderLine(info),
                                    info.header2,
                                    info.header3,
                                    formatted("Angles for R.I. = %.03f", double(refractiveIndex)),
                                    facetCountLine(m),
                                    symmetryLine(design),
                                    formatted("%d index", design.gear)};
    if (m.tOverW != 0)
        lines.push_back(formatted("L/W = %.03f T/W = %.03f U/W = %.03f", m.lOverW, m.tOverW, m.uOverW));
    else
        lines.push_back(formatted("L/W = %.03f", m.lOverW));
    lines.push_back(formatted("P/W = %.03f C/W = %.03f", m.pOverW, m.cOverW));
    lines.push_back(formatted("Vol./W3 = %.03f", m.volumeOverW3));
    return lines;
}

// The four footers from 10 below the table, on a new page when they would not fit above 7.92.
void drawClassicFooters(DesignSheetPrinter& printer, HPDF_Doc document, const DesignInfo& info, double tableEndY)
{
    const char* footers[] = {info.footer1, info.footer2, info.footer3, info.footer4};
    double y = tableEndY - 10;
    int filled = 0;
    for (const char* footer : footers)
        filled += hasText(footer) ? 1 : 0;
    // With a table that ends at 50 and three filled footers, y is 40 and 40 - 33 = 7 is under
    // 7.92, so a new page is started.
    if (y - CLASSIC_LINE_STEP * filled < FOOTER_BOTTOM) {
        if (HPDF_Page page = HPDF_AddPage(document))
            printer.page = page;
        y = SHEET_PAGE_HEIGHT;
    }
    for (const char* footer : footers) {
        if (hasText(footer))
            pdfDrawText(printer, FOOTER_X, float(y), printer.regular, CLASSIC_TEXT_SIZE, footer, PDF_ALIGN_LEFT);
        y -= CLASSIC_LINE_STEP;
    }
}

// ---- Sizer chart ----

constexpr int CHART_ROWS = 4;
constexpr int CHART_COLUMNS = 4;

void drawChartPosition(DesignSheetPrinter& printer, const Design& design, float sheetScale, int row, int column)
{
    // Positions are numbered row by row from 0 to 15, and each is drawn at 0.9 times the size of
    // the one before; the last has about 0.21 of the first one's size.
    const int k = CHART_COLUMNS * row + column;
    const float x = 95.2f + 133.875f * float(column);
    // Rows go down the page while y grows upwards, hence the minus: the last position is centred
    // near 496.8, 99.
    const float y = 633.6f - 178.2f * float(row);
    printer.scale = 0.5f * sheetScale * float(std::pow(0.9, k));
    // The share of the full sheet scale, 0.5 at the first position and about 0.1 at the last. The
    // offsets shrink with it, so the four views keep their relative spacing at each size.
    const float q = printer.scale / sheetScale;
    const float dx = 74.375f * q, dy = 79.2f * q;
    drawFaceUpView(printer, design, x - dx, y + dy, false);
    drawSideElevation(printer, design, x + dx, y + dy, false);
    drawProfileView(printer, design, x - dx, y - dy, false);
    drawFaceDownView(printer, design, x + dx, y - dy, false);
}

} // namespace

// ---- Common parts ----

double sheetRadius(const Design& design)
{
    // Distances are taken from the origin. Corners of facets whose normal points to +z decide the
    // result, and those of all facets are kept as a fallback.
    double upward = 0, any = 0;
    for (const Tier& tier : design.tiers) {
        for (const Facet& facet : tier.facets) {
            for (const Vec3d& p : facet.points) {
                const double r = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
                // An infinite distance would win every maximum and bring the sheet's scale down to
                // 0.
                if (!std::isfinite(r))
                    continue;
                any = std::max(any, r);
                if (facet.normal.z > 0)
                    upward = std::max(upward, r);
            }
        }
    }
    // A stone with no facet facing up would get no finite scale from the upward facets alone.
    if (upward > 0)
        return upward;
    // The caller divides by this result, so a design without usable corners gets 1 and not 0.
    return any > 0 ? any : 1;
}

HPDF_Doc startSheetDocument(DesignSheetPrinter& printer, Design& design, float scaleSpan)
{
    HPDF_Doc document = HPDF_New(pdfErrorHandler, nullptr);
    if (!document) {
        debugLog("error: cannot create PdfDoc object");
        return nullptr;
    }
    {
        // The braces limit the lock to the recalculation, which has to come before any drawing
        // because the sheet's text reads the design's metrics and symmetry counts.
        MutexGuard guard(design.lock);
        design.computeMetrics();
        design.countSymmetry();
    }
    // WinAnsi: the Latin-1 letters of a design's texts print as themselves (é, °), ASCII unchanged.
    printer.regular = HPDF_GetFont(document, "Helvetica", "WinAnsiEncoding");
    printer.bold = HPDF_GetFont(document, "Helvetica-Bold", "WinAnsiEncoding");
    printer.page = HPDF_AddPage(document);
    HPDF_Page_SetWidth(printer.page, SHEET_PAGE_WIDTH);
    HPDF_Page_SetHeight(printer.page, SHEET_PAGE_HEIGHT);
    // Maps the design's radius to scaleSpan points: a span of 60 and a radius of 1.5 would give 40
    // points per unit.
    printer.scale = float(scaleSpan / sheetRadius(design));
    HPDF_Page_SetLineWidth(printer.page, 0.5f);
    return document;
}

bool finishSheetDocument(HPDF_Doc document)
{
    // The document is freed whether or not it was saved, so a caller must not use it after this
    // call. The path is read only after a successful save, when it names the new file.
    const bool saved = saveSheetPdf(document);
    HPDF_Free(document);
    if (saved)
        openWithDefaultHandler(printedPdfPath);
    return saved;
}

const char* sheetTitle(const Design& design) { return hasText(design.info.title) ? design.info.title : design.name; }

std::string firstHeaderLine(const DesignInfo& info)
{
    // An own first header replaces author and date. The bare date may be empty too, and the
    // Classic sheet then leaves the line out.
    if (hasText(info.header1))
        return info.header1;
    if (hasText(info.author))
        return std::string(info.author) + " - " + info.date;
    return info.date;
}

float drawFittedTitle(DesignSheetPrinter& printer, HPDF_Doc document, const Design& design)
{
    constexpr float centreX = 119, baseline = 744.48f, widest = 220, smallest = 10;
    HPDF_Font font = HPDF_GetFont(document, "Times-Bold", "WinAnsiEncoding");
    const char* title = sheetTitle(design);
    float size = 26;
    // A title 260 wide at size 26 shrinks in quarter points to size 22, where it is 220 wide. The
    // floor of 10 ends the loop for very long titles, which may then stay wider.
    while (size > smallest && pdfTextWidth(title, font, size) > widest)
        size -= 0.25f;
    const float width = pdfDrawText(printer, centreX, baseline, font, size, title, PDF_ALIGN_CENTRE);
    // The distance follows the font size, about 8.7 points at 26, which keeps the line under the
    // descenders.
    const float underlineY = baseline - size / 3;
    pdfDrawLine(printer, centreX - width / 2, underlineY, centreX + width / 2, underlineY, 2);
    return underlineY;
}

bool saveSheetPdf(HPDF_Doc document)
{
    // A later number is tried only when saving fails; a file already there is overwritten, so
    // prints normally reuse gem_print0.pdf. The name is appended directly, so the root has to end
    // in '/'.
    for (int n = 0; n < SHEET_FILE_TRIES; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "gem_print%d.pdf", n);
        // The whole path, however long the documents root: a cut one would name another file.
        const std::string path = std::string(documentsRoot) + name;
        if (HPDF_SaveToFile(document, path.c_str()) == HPDF_OK) {
            printedPdfPath = path;
            return true;
        }
        // The library keeps the error in the document, and without the reset the following tries
        // would fail because of it.
        HPDF_ResetError(document);
    }
    return false;
}

// ---- The documents ----

bool printDesignSheetClassic(DesignSheetPrinter& printer, Design& design, float refractiveIndex)
{
    HPDF_Doc document = startSheetDocument(printer, design, CLASSIC_SCALE_SPAN);
    if (!document)
        return false;
    // Three views share a row, 178.5 points apart; the fourth goes under the first, to the left of
    // the text block.
    drawFaceUpView(printer, design, 119, CLASSIC_VIEW_Y, true);
    drawSideElevation(printer, design, 297.5f, CLASSIC_VIEW_Y, true);
    drawFaceDownView(printer, design, 476, CLASSIC_VIEW_Y, true);
    drawProfileView(printer, design, 119, 524.25f, true);

    pdfDrawText(printer, CLASSIC_TEXT_X, 574.2f, printer.bold, 12, sheetTitle(design), PDF_ALIGN_LEFT);
    float y = 560.2f;
    for (const std::string& line : classicLines(design, refractiveIndex)) {
        // y moves only after a drawn line, so a skipped one leaves no hole in the block.
        if (line.empty())
            continue;
        pdfDrawText(printer, CLASSIC_TEXT_X, y, printer.regular, CLASSIC_TEXT_SIZE, line.c_str(), PDF_ALIGN_LEFT);
        y -= CLASSIC_LINE_STEP;
    }
    // Goes in as the table's start and comes back as its end, which places the footers; the table
    // therefore has to be drawn first.
    double tableY = CLASSIC_TABLE_Y;
    drawInstructionTable(printer, design, document, tableY);
    drawClassicFooters(printer, document, design.info, tableY);
    return finishSheetDocument(document);
}

bool printSizerChart(DesignSheetPrinter& printer, Design& design)
{
    HPDF_Doc document = startSheetDocument(printer, design, MODERN_SCALE_SPAN);
    if (!document)
        return false;
    drawFittedTitle(printer, document, design);
    // Each chart position overwrites printer.scale, so the full value is kept here, passed to each
    // call and put back afterwards.
    const float sheetScale = printer.scale;
    for (int row = 0; row < CHART_ROWS; ++row)
        for (int column = 0; column < CHART_COLUMNS; ++column)
            drawChartPosition(printer, design, sheetScale, row, column);
    printer.scale = sheetScale;
    return finishSheetDocument(document);
}

bool printDesign(PrintedDocument document, float refractiveIndex, std::string& errorLine)
{
    // Cleared first, so that false with an empty line means there was no design, and false with a
    // text means the document could not be made or saved.
    errorLine.clear();
    if (!currentDesign)
        return false;
    bool saved = false;
    switch (document) {
    case PrintedDocument::CLASSIC_SHEET:
        saved = printDesignSheetClassic(sheetPrinter, *currentDesign, refractiveIndex);
        break;
    case PrintedDocument::MODERN_SHEET:
        saved = printDesignSheetModern(sheetPrinter, *currentDesign, refractiveIndex);
        break;
    case PrintedDocument::SIZER_CHART: saved = printSizerChart(sheetPrinter, *currentDesign); break;
    }
    if (!saved)
        errorLine = std::string(documentsRoot) + "gem_print0.pdf ... gem_print9.pdf";
    return saved;
}
