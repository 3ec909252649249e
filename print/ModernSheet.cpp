// The Modern design sheet: a left column of the title, the headers and three small tables
// (facets, sizes, design data), the comments, then the instruction table; the four views on the
// right. Every y below is a baseline in points from the bottom of the page.
#include <cstdio>
#include <string>

#include "core/model/Design.h"
#include "print/DesignSheets.h"
#include "print/InstructionTable.h"
#include "print/OutlineViews.h"
#include "print/SheetCommon.h"

namespace {

// Midway between COLUMN_LEFT and COLUMN_RIGHT, (29.75 + 208.25) / 2 = 119, so centred headings sit
// over the middle of their rules; change the three together.
constexpr float COLUMN_CENTRE = 119;
constexpr float COLUMN_LEFT = 29.75f;
constexpr float COLUMN_RIGHT = 208.25f;
constexpr float RULE_WIDTH = 2;
constexpr float RULE_DROP = 4.4f; // a heading's baseline to its rule
constexpr float HEADING_SIZE = 11;
constexpr float HEADER_SIZE = 9;
// Wider than the 178.5 pt rules on purpose of fit: a header of full width, centred on 119, runs
// from x = 4 to x = 234.
constexpr float HEADER_WIDEST = 230;

// The format must take exactly one double; text beyond 63 characters is cut off.
std::string numberText(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// With a table, one is split off the count, so 33 crown facets read "32+1"; without one the count
// is printed as it is.
std::string countText(int count, bool table)
{
    char text[32];
    std::snprintf(text, sizeof text, "%d%s", table ? count - 1 : count, table ? "+1" : "");
    return text;
}

void centred(DesignSheetPrinter& printer, float x, float y, HPDF_Font font, float size, const std::string& text)
{
    pdfDrawText(printer, x, y, font, size, text.c_str(), PDF_ALIGN_CENTRE);
}

// A bold heading centred on the column with the rule under it; returns the rule's y.
float drawHeading(DesignSheetPrinter& printer, float y, const char* heading)
{
    centred(printer, COLUMN_CENTRE, y, printer.bold, HEADING_SIZE, heading);
    const float ruleY = y - RULE_DROP;
    pdfDrawLine(printer, COLUMN_LEFT, ruleY, COLUMN_RIGHT, ruleY, RULE_WIDTH);
    return ruleY;
}

// The header size: 9 pt, or less until the widest header fits 230 pt.
float headerSize(const DesignSheetPrinter& printer, const DesignInfo& info)
{
    // The widest header is picked once at 9 pt; text width grows in proportion to the size, so the
    // same header stays the widest as the size shrinks.
    const char* widest = info.header1;
    for (const char* header : {info.header2, info.header3})
        if (pdfTextWidth(header, printer.regular, HEADER_SIZE) > pdfTextWidth(widest, printer.regular, HEADER_SIZE))
            widest = header;
    float size = HEADER_SIZE;
    // The test for a positive size ends the loop even if the text never fits. All header lines
    // share the resulting size.
    while (size > 0 && pdfTextWidth(widest, printer.regular, size) > HEADER_WIDEST)
        size -= 0.25f;
    return size;
}

// The header lines from y down; returns the y below them. Every missing line adds 10 to slack.
float drawHeaders(DesignSheetPrinter& printer, const DesignInfo& info, float y, float& slack)
{
    const float size = headerSize(printer, info);
    const std::string lines[] = {firstHeaderLine(info), info.header2, info.header3};
    // Slack is reset here and only added to afterwards, so the headers must be drawn before the
    // design data, which adds its own missing rows to the same total.
    slack = 0;
    for (const std::string& line : lines) {
        if (line.empty()) {
            slack += 10;
            continue;
        }
        centred(printer, COLUMN_CENTRE, y, printer.regular, size, line);
        // At the full 9 pt a line takes 10 points, the same amount a missing line puts into slack.
        y -= size + 1;
    }
    return y;
}

// Returns the baseline of its last row.
float drawFacetData(DesignSheetPrinter& printer, const DesignMetrics& m, float y)
{
    const float ruleY = drawHeading(printer, y, "Facet Data");
    // The divider between the facet and tier halves starts at the rule and ends 3.5 points below
    // the last row's baseline, which lies at y - 50.4.
    pdfDrawLine(printer, COLUMN_CENTRE, ruleY, COLUMN_CENTRE, y - 53.9f, RULE_WIDTH);
    const bool table = m.hasTable != 0;
    // The total counts the table like any other facet: 24 pavilion, 16 girdle and 33 crown facets
    // show the crown as "32+1" but the total as 73.
    const int totalFacets = m.pavilionFacetCount + m.girdleFacetCount + m.crownFacetCount;
    const int totalTiers = int(m.pavilionTierCount + m.girdleTierCount + m.crownTierCount);
    struct Row {
        const char* facetLabel;
        std::string facets;
        const char* tierLabel;
        std::string tiers;
    };
    const Row rows[] = {
        {"Pavilion facets", countText(m.pavilionFacetCount, false), "Pavilion tiers",
         countText(int(m.pavilionTierCount), false)},
        {"Girdle facets", countText(m.girdleFacetCount, false), "Girdle tiers",
         countText(int(m.girdleTierCount), false)},
        {"Crown facets", countText(m.crownFacetCount, table), "Crown tiers", countText(int(m.crownTierCount), table)},
        {"Total facets", countText(totalFacets, false), "Total tiers", countText(totalTiers, false)},
    };
    constexpr float size = 8.5f;
    float rowY = y - 17.4f;
    for (int k = 0; k < 4; ++k) {
        if (k > 0)
            rowY -= 11;
        // Only the facet half of the totals row is bold; the tier total stays regular.
        HPDF_Font facetFont = k == 3 ? printer.bold : printer.regular;
        centred(printer, 59.5595f, rowY, facetFont, size, rows[k].facetLabel);
        centred(printer, 105.6125f, rowY, facetFont, size, rows[k].facets);
        centred(printer, 150.2375f, rowY, printer.regular, size, rows[k].tierLabel);
        centred(printer, 199.325f, rowY, printer.regular, size, rows[k].tiers);
    }
    return rowY;
}

float drawSizeData(DesignSheetPrinter& printer, const DesignMetrics& m, float y)
{
    const float ruleY = drawHeading(printer, y, "Size Data");
    pdfDrawLine(printer, COLUMN_CENTRE, ruleY, COLUMN_CENTRE, ruleY - 49.5f, RULE_WIDTH);
    // Without a crown height the C/W and P/C cells stay empty, which also keeps P/C from dividing
    // by zero. The drawing loop skips empty cells, so the other cells keep their places.
    const bool crown = m.cOverW > 0;
    const char* f = "%.03f";
    const std::string rows[4][4] = {
        {"L/W", numberText(f, m.lOverW), "P/W", numberText(f, m.pOverW)},
        {"T/W", numberText(f, m.tOverW), crown ? "C/W" : "", crown ? numberText(f, m.cOverW) : ""},
        {"U/W", numberText(f, m.uOverW), "H/W", numberText(f, m.hOverW)},
        {"V/W^3", numberText(f, m.volumeOverW3), crown ? "P/C" : "", crown ? numberText(f, m.pOverW / m.cOverW) : ""},
    };
    const float columns[] = {47.6f, 89.5475f, 148.4525f, 190.4f};
    float rowY = ruleY - 13;
    for (int k = 0; k < 4; ++k) {
        if (k > 0)
            rowY -= 12;
        for (int c = 0; c < 4; ++c)
            if (!rows[k][c].empty())
                centred(printer, columns[c], rowY, printer.regular, HEADER_SIZE, rows[k][c]);
    }
    return rowY;
}

std::string sizeRangeText(const DesignInfo& info)
{
    char text[64];
    // A zero bound means open on that side: 0 and 8 give "<8mm", 5 and 0 give ">5mm", 5 and 8 give
    // "5 - 8 mm". The caller drops the row when both bounds are equal.
    if (info.sizeMin == 0 && info.sizeMax >= 1)
        std::snprintf(text, sizeof text, "<%dmm", info.sizeMax);
    else if (info.sizeMin >= 1 && info.sizeMax == 0)
        std::snprintf(text, sizeof text, ">%dmm", info.sizeMin);
    else
        std::snprintf(text, sizeof text, "%d - %d mm", info.sizeMin, info.sizeMax);
    return text;
}

std::string symmetryText(const Design& design)
{
    char text[64];
    // Mirror symmetry wins over rotation when both are present. A rotation count of 1 is no
    // symmetry at all, so radial starts at 2; the empty result makes the caller leave the row out.
    if (design.mirrorSymmetryCount >= 1)
        std::snprintf(text, sizeof text, "%d-fold, mirror", design.mirrorSymmetryCount);
    else if (design.rotationSymmetryCount >= 2)
        std::snprintf(text, sizeof text, "%d-fold, radial", design.rotationSymmetryCount);
    else
        return "";
    return text;
}

// Rows 13 apart, each only when it has a value (a missing one adds 13 to slack). Returns the
// baseline of the last row drawn.
float drawDesignData(DesignSheetPrinter& printer, const Design& design, float refractiveIndex, float y, float& slack)
{
    const DesignInfo& info = design.info;
    const float ruleY = drawHeading(printer, y, "Design Data");
    char text[64];
    std::string rows[5][2];
    // Differing bounds replace the render panel's index with the design's own range, and
    // refractiveIndex is then not printed.
    if (info.riMin != info.riMax) {
        std::snprintf(text, sizeof text, "%.02f - %.02f", double(info.riMin), double(info.riMax));
        rows[0][0] = "R.I. range";
    } else {
        std::snprintf(text, sizeof text, "%.02f", double(refractiveIndex));
        rows[0][0] = "Angles for R.I.";
    }
    rows[0][1] = text;
    // An empty label marks a row as absent in the loop below, so a label is set only together with
    // its value.
    if (info.sizeMin != info.sizeMax)
        rows[1][0] = "Size range", rows[1][1] = sizeRangeText(info);
    rows[2][1] = symmetryText(design);
    if (!rows[2][1].empty())
        rows[2][0] = "Symmetry";
    std::snprintf(text, sizeof text, "%d", design.gear);
    rows[3][0] = "Index gear", rows[3][1] = text;
    if (hasText(info.shape))
        rows[4][0] = "Shape", rows[4][1] = info.shape;

    float rowY = ruleY;
    for (const auto& row : rows) {
        if (row[0].empty()) {
            // Every missing row goes into slack so that the space below can be restored. With size
            // range and shape missing, the last row is at ruleY - 39 and slack grows by 26, which
            // adds up to the ruleY - 65 of a full table.
            slack += 13;
            continue;
        }
        rowY -= 13;
        centred(printer, 74.375f, rowY, printer.regular, HEADER_SIZE, row[0]);
        centred(printer, 163.625f, rowY, printer.regular, HEADER_SIZE, row[1]);
    }
    return rowY;
}

// The four footers under "Comments" when any has text; returns where the table starts.
double drawComments(DesignSheetPrinter& printer, const DesignInfo& info, float lastRowY, float slack)
{
    const char* footers[] = {info.footer1, info.footer2, info.footer3, info.footer4};
    bool any = false;
    for (const char* footer : footers)
        any = any || hasText(footer);
    // Subtracting slack puts the table where it would start had no row been missing, so sheets
    // with fewer rows keep the same layout below.
    if (!any)
        return lastRowY - (slack + 11);
    float y = drawHeading(printer, lastRowY - (slack + 19.25f), "Comments");
    for (const char* footer : footers) {
        // The first footer is 13 below the rule, the others 10 apart. The test compares addresses,
        // not text, and a blank footer still takes its line, so the table's start doesn't depend
        // on which footers are filled.
        y -= footer == footers[0] ? 13 : 10;
        if (hasText(footer))
            pdfDrawText(printer, COLUMN_LEFT, y, printer.regular, 8.5f, footer, PDF_ALIGN_LEFT);
    }
    return y - 32;
}

} // namespace

bool printDesignSheetModern(DesignSheetPrinter& printer, Design& design, float refractiveIndex)
{
    HPDF_Doc document = startSheetDocument(printer, design, MODERN_SCALE_SPAN);
    if (!document)
        return false;
    // The views share axes across the grid: face-up and profile both plot x across and stand one
    // above the other at 339.15, while face-up and side elevation both plot y upward and stand
    // side by side at 673.2.
    drawFaceUpView(printer, design, 339.15f, 673.2f, true);
    drawSideElevation(printer, design, 505.75f, 673.2f, true);
    drawProfileView(printer, design, 339.15f, 514.8f, true);
    drawFaceDownView(printer, design, 505.75f, 514.8f, true);

    const float underlineY = drawFittedTitle(printer, document, design);
    float slack = 0;
    // Each block takes its start from the baseline the previous one returned, so the calls must
    // stay in this order, with slack carried from the headers through to the comments.
    float y = drawHeaders(printer, design.info, underlineY - 13, slack);
    y = drawFacetData(printer, design.metrics, y - 15.25f);
    y = drawSizeData(printer, design.metrics, y - 30.25f);
    y = drawDesignData(printer, design, refractiveIndex, y - 28.25f, slack);
    double tableY = drawComments(printer, design.info, y, slack);
    // This comes last because the table may add pages and leave the printer on the newest one;
    // anything drawn after it could land on the wrong page.
    drawInstructionTable(printer, design, document, tableY);
    return finishSheetDocument(document);
}
