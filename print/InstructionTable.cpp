#include "print/InstructionTable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/model/Design.h"
#include "core/settings/ConfigFile.h"

namespace {

constexpr float TABLE_TEXT_SIZE = 10;
constexpr float HEADING_SIZE = 12;
constexpr float HEADING_X = 20;
constexpr float NAME_X = 25;
constexpr float NOTE_X = 220.15f;
constexpr float LIST_RIGHT = 210.15f; // index lists wrap before this x
constexpr double HEADING_STEP = 18;   // heading baseline to the first row's
constexpr double WRAP_STEP = 11;      // between the lines of one index list
constexpr double ROW_STEP = 13;       // last line of a row to the next row
constexpr double SECTION_STEP = 6;
constexpr double ROW_BOTTOM = 7.92;      // a row that would reach below this starts a new page
constexpr double SECTION_BOTTOM = 19.92; // the crown section starts no lower than this
constexpr double NEW_PAGE_Y = 792;
constexpr double PAVILION_ANGLE = 89.99;
constexpr double GIRDLE_SNAP = 0.05; // a mast angle this close to 90 reads as 90

// One index entry of a list: its text as drawn, and the part of it a frosted facet highlights
// (the tooth without its "-" and without a guide brace).
struct ListEntry {
    std::string text;
    float width = 0;
    float highlightOffset = 0;
    float highlightWidth = 0;
    bool frosted = false;
};

struct ListLine {
    std::vector<ListEntry> entries;
    std::vector<float> entryX; // from the list column's x
    float width = 0;
};

struct TableColumns {
    std::string angleFormat;
    float angleX = 0;
    float listX = 0;
};

int printedAnglePrecision()
{
    const int precision = appConfig ? appConfig->getInt(PRINTED_ANGLE_PRECISION_KEY, DEFAULT_PRINTED_ANGLE_PRECISION)
                                    : DEFAULT_PRINTED_ANGLE_PRECISION;
    return std::clamp(precision, 0, 3);
}

TableColumns measureColumns(const DesignSheetPrinter& printer, const Design& design)
{
    float widestName = 0;
    for (const Tier& tier : design.tiers)
        widestName = std::max(widestName, pdfTextWidth(tier.name, printer.regular, TABLE_TEXT_SIZE));
    const float angleWidth = pdfTextWidth("90.00o", printer.regular, TABLE_TEXT_SIZE);
    TableColumns columns;
    columns.angleFormat = printedAngleFormat(printedAnglePrecision());
    columns.angleX = widestName + 35;
    columns.listX = columns.angleX + angleWidth + 10;
    return columns;
}

ListEntry makeEntry(const DesignSheetPrinter& printer, const std::string& tooth, const std::string& separator,
                    const char* before, const char* after, bool frosted)
{
    ListEntry entry;
    entry.text = before + tooth + after + separator;
    entry.width = pdfTextWidth(entry.text.c_str(), printer.regular, TABLE_TEXT_SIZE);
    entry.highlightOffset = pdfTextWidth(before, printer.regular, TABLE_TEXT_SIZE);
    entry.highlightWidth = pdfTextWidth((tooth + after).c_str(), printer.regular, TABLE_TEXT_SIZE);
    entry.frosted = frosted;
    return entry;
}

// The entries of a tier's list; `single` replaces the list of a one-facet tier ("Culet", "Table").
std::vector<ListEntry> tierEntries(const DesignSheetPrinter& printer, const Design& design, const Tier& tier,
                                   const char* single)
{
    std::vector<ListEntry> entries;
    if (single) {
        entries.push_back(makeEntry(printer, single, "", "", "", false));
        return entries;
    }
    const size_t n = tier.facets.size();
    for (size_t k = 0; k < n; ++k) {
        const Facet& facet = tier.facets[k];
        std::string tooth = printedToothText(facet.indexAngle, design.gear, true);
        const bool last = k + 1 == n;
        const char* before = tier.guide && k == 0 ? "{" : "";
        const char* after = tier.guide && last ? "}" : "";
        entries.push_back(makeEntry(printer, tooth, last ? "" : "-", before, after, facet.frosting > 0));
    }
    return entries;
}

// Lays the entries out left to right in lines no wider than `available`; an entry wider than a
// whole line still gets a line of its own.
std::vector<ListLine> wrapEntries(const std::vector<ListEntry>& entries, float available)
{
    std::vector<ListLine> lines(1);
    for (const ListEntry& entry : entries) {
        ListLine* line = &lines.back();
        if (!line->entries.empty() && line->width + entry.width > available) {
            lines.emplace_back();
            line = &lines.back();
        }
        line->entryX.push_back(line->width);
        line->entries.push_back(entry);
        line->width += entry.width;
    }
    return lines;
}

// The frosted entries' grey boxes, then the line's text.
void drawListLine(DesignSheetPrinter& printer, const ListLine& line, float listX, double y)
{
    std::string text;
    bool highlighted = false;
    for (size_t k = 0; k < line.entries.size(); ++k) {
        const ListEntry& entry = line.entries[k];
        text += entry.text;
        if (!entry.frosted)
            continue;
        if (!highlighted)
            HPDF_Page_SetRGBFill(printer.page, 0.85f, 0.85f, 0.85f);
        highlighted = true;
        HPDF_Page_Rectangle(printer.page, listX + line.entryX[k] + entry.highlightOffset - 0.5f, float(y - 1.5),
                            entry.highlightWidth + 1, 10);
        HPDF_Page_Fill(printer.page);
    }
    if (highlighted)
        HPDF_Page_SetRGBFill(printer.page, 0, 0, 0);
    if (!text.empty())
        pdfDrawText(printer, listX, float(y), printer.regular, TABLE_TEXT_SIZE, text.c_str(), PDF_ALIGN_LEFT);
}

void startNewPage(DesignSheetPrinter& printer, HPDF_Doc document, double& y)
{
    HPDF_Page page = HPDF_AddPage(document);
    if (page)
        printer.page = page;
    y = NEW_PAGE_Y;
}

// The mast angle of a tier as printed: 180 − angle on the pavilion side; near 90 it reads 90.
double shownAngle(const Tier& tier, bool pavilion)
{
    const double a = pavilion ? 180.0 - tier.angle : tier.angle;
    return std::fabs(a - 90.0) <= GIRDLE_SNAP ? 90.0 : a;
}

const char* singleFacetText(const Tier& tier, bool pavilion)
{
    if (tier.facets.size() != 1)
        return nullptr;
    if (pavilion)
        return tier.angle > 179.99 && tier.angle < 180.01 ? "Culet" : nullptr;
    return tier.angle > -0.01 && tier.angle < 0.01 ? "Table" : nullptr;
}

void drawTierRow(DesignSheetPrinter& printer, const Design& design, HPDF_Doc document, const TableColumns& columns,
                 const Tier& tier, bool pavilion, double& y)
{
    const std::vector<ListLine> lines =
        wrapEntries(tierEntries(printer, design, tier, singleFacetText(tier, pavilion)), LIST_RIGHT - columns.listX);
    const bool countsLines = !pavilion || tier.angle != 180.0;
    const double extraHeight = countsLines ? double(lines.size() - 1) * WRAP_STEP : 0;
    if (y - extraHeight < ROW_BOTTOM)
        startNewPage(printer, document, y);

    pdfDrawText(printer, NAME_X, float(y), printer.regular, TABLE_TEXT_SIZE, tier.name, PDF_ALIGN_LEFT);
    char angle[64];
    std::snprintf(angle, sizeof angle, columns.angleFormat.c_str(), shownAngle(tier, pavilion));
    pdfDrawText(printer, columns.angleX, float(y), printer.regular, TABLE_TEXT_SIZE, angle, PDF_ALIGN_LEFT);
    if (tier.instructions[0])
        pdfDrawText(printer, NOTE_X, float(y), printer.regular, TABLE_TEXT_SIZE, tier.instructions, PDF_ALIGN_LEFT);
    for (size_t k = 0; k < lines.size(); ++k) {
        if (k > 0)
            y -= WRAP_STEP;
        drawListLine(printer, lines[k], columns.listX, y);
    }
    y -= ROW_STEP;
}

void drawSection(DesignSheetPrinter& printer, const Design& design, HPDF_Doc document, const TableColumns& columns,
                 bool pavilion, double& y)
{
    bool first = true;
    for (const Tier& tier : design.tiers) {
        if ((tier.angle >= PAVILION_ANGLE) != pavilion)
            continue;
        if (first) {
            pdfDrawText(printer, HEADING_X, float(y), printer.bold, HEADING_SIZE, pavilion ? "Pavilion" : "Crown",
                        PDF_ALIGN_LEFT);
            y -= HEADING_STEP;
            first = false;
        }
        drawTierRow(printer, design, document, columns, tier, pavilion, y);
    }
}

} // namespace

std::string printedAngleFormat(int precision)
{
    char format[16];
    std::snprintf(format, sizeof format, "%%.0%df", std::clamp(precision, 0, 3));
    return format;
}

std::string printedToothText(double indexAngleDeg, int gear, bool last)
{
    double t = indexAngleDeg * gear / 360.0;
    if (t == gear)
        t = 0;
    double printed = std::round(t * 100.0) / 100.0;
    if (printed == 0)
        printed = gear;
    // Whole or not by the tooth itself, before its rounding to hundredths.
    const bool whole = std::fabs(t - std::round(t)) <= 0.05;
    const bool wide = gear >= 100;
    const char* format = whole ? (wide ? "%03.0f%s" : "%02.0f%s") : (wide ? "%03.01f%s" : "%02.01f%s");
    char text[64];
    std::snprintf(text, sizeof text, format, printed, last ? "" : "-");
    return text;
}

void drawInstructionTable(DesignSheetPrinter& printer, const Design& design, HPDF_Doc document, double& y)
{
    const TableColumns columns = measureColumns(printer, design);
    drawSection(printer, design, document, columns, true, y);
    y -= SECTION_STEP;
    if (y < SECTION_BOTTOM)
        startNewPage(printer, document, y);
    drawSection(printer, design, document, columns, false, y);
}
