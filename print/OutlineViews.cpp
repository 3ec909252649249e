#include "print/OutlineViews.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/model/AngleUnits.h"
#include "core/model/Design.h"

namespace {

constexpr float EDGE_LINE_WIDTH = 0.5f;
constexpr float TIER_LABEL_SIZE = 6;
constexpr float GEAR_LABEL_SIZE = 7;
constexpr double SAME_EDGE = 1e-4;         // model units, each of the four projected values
constexpr double FACING_UP_Z = 0.001;      // face-up view: normal z above this
constexpr double PAVILION_ANGLE = 89.99;   // face-down view: tiers from this angle on
constexpr float GEAR_RING_RADIUS = 0.135f; // of the page's width

// A projected edge in model units: (a1, b1) to (a2, b2).
using ProjectedEdge = std::array<double, 4>;

struct Projection {
    double a, b;
};

// What one view takes, how it projects and where it names a tier.
struct ViewRule {
    bool (*draws)(const Tier& tier, const Facet& facet);
    Projection (*project)(const Vec3d& p);
    bool (*labels)(const Tier& tier, const Facet& facet);
    float labelDrop;    // points below the mean of the facet's projected points
    bool girdleLeaders; // tiers between 80 and 100 degrees are named at the end of a leader line
};

void addEdge(std::vector<ProjectedEdge>& edges, const ProjectedEdge& edge)
{
    for (const ProjectedEdge& other : edges) {
        if (std::fabs(other[0] - edge[0]) < SAME_EDGE && std::fabs(other[1] - edge[1]) < SAME_EDGE &&
            std::fabs(other[2] - edge[2]) < SAME_EDGE && std::fabs(other[3] - edge[3]) < SAME_EDGE)
            return;
    }
    edges.push_back(edge);
}

void fillFrostedFacet(DesignSheetPrinter& printer, const ViewRule& rule, const Facet& facet, float cx, float cy)
{
    const float s = printer.scale;
    for (size_t k = 0; k < facet.points.size(); ++k) {
        const Projection p = rule.project(facet.points[k]);
        const float x = cx + s * float(p.a), y = cy + s * float(p.b);
        if (k == 0)
            HPDF_Page_MoveTo(printer.page, x, y);
        else
            HPDF_Page_LineTo(printer.page, x, y);
    }
    HPDF_Page_ClosePath(printer.page);
    HPDF_Page_Fill(printer.page);
}

// The page box a tier name takes, centred on x with its baseline at y: Helvetica's digits and
// capitals rise 0.718 em above the baseline and its descenders reach 0.207 em below.
struct LabelBox {
    float x1, y1, x2, y2;
    bool overlaps(const LabelBox& o) const { return x1 < o.x2 && o.x1 < x2 && y1 < o.y2 && o.y1 < y2; }
};

LabelBox labelBoxAt(DesignSheetPrinter& printer, float x, float y, const char* text)
{
    const float halfWidth = pdfTextWidth(text, printer.regular, TIER_LABEL_SIZE) / 2;
    return {x - halfWidth, y - 0.207f * TIER_LABEL_SIZE, x + halfWidth, y + 0.718f * TIER_LABEL_SIZE};
}

// The names already drawn in one view. A name that would overprint one of them, or come nearer to
// it side by side than a character's width, is left out: on a design of many narrow tiers the side
// views would otherwise print "G1111" or "3825", and names that merely abut read as one ("G99").
class DrawnLabels {
public:
    explicit DrawnLabels(float gap) : gap_(gap) { }
    bool free(const LabelBox& box) const
    {
        const LabelBox spaced {box.x1 - gap_, box.y1, box.x2 + gap_, box.y2};
        for (const LabelBox& drawn : boxes_)
            if (drawn.overlaps(spaced))
                return false;
        return true;
    }
    void add(const LabelBox& box) { boxes_.push_back(box); }

private:
    float gap_; // page points
    std::vector<LabelBox> boxes_;
};

// The leader of a girdle tier's name in the face-down view: from the facet's middle outward along
// its normal, the name beyond its end; neither when the name would overprint another.
void drawFaceDownLeader(DesignSheetPrinter& printer, const Tier& tier, const Facet& facet, float cx, float cy,
                        DrawnLabels& labels)
{
    double mx = 0, my = 0;
    for (const Vec3d& p : facet.points) {
        mx += p.x;
        my += p.y;
    }
    mx /= double(facet.points.size());
    my /= double(facet.points.size());
    const double s = printer.scale, nx = facet.normal.x, ny = facet.normal.y;
    const float labelX = float(cx - s * (mx + 0.12 * nx)), labelY = float(cy + s * (my + 0.12 * ny) - 3);
    const LabelBox box = labelBoxAt(printer, labelX, labelY, tier.name);
    if (!labels.free(box))
        return;
    labels.add(box);
    pdfDrawLine(printer, float(cx - s * mx), float(cy + s * my), float(cx - s * (mx + 0.05 * nx)),
                float(cy + s * (my + 0.05 * ny)), EDGE_LINE_WIDTH);
    pdfDrawText(printer, labelX, labelY, printer.regular, TIER_LABEL_SIZE, tier.name, PDF_ALIGN_CENTRE);
}

void drawTierLabel(DesignSheetPrinter& printer, const ViewRule& rule, const Tier& tier, const Facet& facet, float cx,
                   float cy, DrawnLabels& labels)
{
    if (rule.girdleLeaders && tier.angle > 80 && tier.angle < 100) {
        drawFaceDownLeader(printer, tier, facet, cx, cy, labels);
        return;
    }
    // The mean of the page points, in 32-bit floats as they are drawn.
    const float s = printer.scale;
    float sumX = 0, sumY = 0;
    for (const Vec3d& point : facet.points) {
        const Projection p = rule.project(point);
        sumX += cx + s * float(p.a);
        sumY += cy + s * float(p.b);
    }
    const float count = float(facet.points.size());
    const float x = sumX / count, y = sumY / count - rule.labelDrop;
    const LabelBox box = labelBoxAt(printer, x, y, tier.name);
    if (!labels.free(box))
        return;
    labels.add(box);
    pdfDrawText(printer, x, y, printer.regular, TIER_LABEL_SIZE, tier.name, PDF_ALIGN_CENTRE);
}

// Fills, labels and collects the edges of every facet the view takes, then strokes the edges.
void drawOutline(DesignSheetPrinter& printer, const Design& design, const ViewRule& rule, float cx, float cy,
                 bool annotate)
{
    std::vector<ProjectedEdge> edges;
    DrawnLabels labels(pdfTextWidth("0", printer.regular, TIER_LABEL_SIZE));
    for (const Tier& tier : design.tiers) {
        bool firstDrawn = true;
        for (const Facet& facet : tier.facets) {
            if (facet.points.size() <= 2 || !rule.draws(tier, facet))
                continue;
            HPDF_Page_SetRGBFill(printer.page, 0.85f, 0.85f, 0.85f);
            const size_t n = facet.points.size();
            for (size_t k = 0; k < n; ++k) {
                const Projection p1 = rule.project(facet.points[k]);
                const Projection p2 = rule.project(facet.points[(k + 1) % n]);
                addEdge(edges, {p1.a, p1.b, p2.a, p2.b});
            }
            if (facet.frosting != 0)
                fillFrostedFacet(printer, rule, facet, cx, cy);
            HPDF_Page_SetRGBFill(printer.page, 0, 0, 0);
            if (annotate && firstDrawn && rule.labels(tier, facet))
                drawTierLabel(printer, rule, tier, facet, cx, cy, labels);
            firstDrawn = false;
        }
    }
    const float s = printer.scale;
    for (const ProjectedEdge& e : edges)
        pdfDrawLine(printer, cx + s * float(e[0]), cy + s * float(e[1]), cx + s * float(e[2]), cy + s * float(e[3]),
                    EDGE_LINE_WIDTH);
}

// The gear's teeth around the face-up view: the gear's own number at the bottom, the others
// counter-clockwise on the page. Angles in whole degrees.
void drawGearRing(DesignSheetPrinter& printer, int gear, float cx, float cy)
{
    const int k = gearRingDivisions(gear);
    const int step = gear / k;
    const HPDF_Box media = HPDF_Page_GetMediaBox(printer.page);
    const float radius = GEAR_RING_RADIUS * media.right;
    const double degree = DEG_TO_RAD;
    for (int i = 0; i < k; ++i) {
        const int thetaDeg = (i * 360) / k;
        char label[32];
        if (i == 0)
            std::snprintf(label, sizeof label, "<%d>", gear);
        else
            std::snprintf(label, sizeof label, "%d", i * step);
        const float x = cx + radius * float(std::sin(thetaDeg * degree));
        const float y = cy - radius * float(std::cos(thetaDeg * degree)) - 3;
        pdfDrawText(printer, x, y, printer.regular, GEAR_LABEL_SIZE, label, PDF_ALIGN_CENTRE);
    }
}

// "L" across the longer extent of x, "W" when y is the longer one (x wins a tie).
const char* lengthLabel(const DesignMetrics& m, const char* whenXLonger, const char* otherwise)
{
    return (m.maxX - m.minX) + 1e-4 > (m.maxY - m.minY) ? whenXLonger : otherwise;
}

// "T" when the table is longer along y than along x, else "U".
const char* tableLabel(const DesignMetrics& m, const char* whenYLonger, const char* otherwise)
{
    return (m.tableMaxY - m.tableMinY) > (m.tableMaxX - m.tableMinX) + 1e-4 ? whenYLonger : otherwise;
}

void drawSideDimensions(DesignSheetPrinter& printer, const DesignMetrics& m, float cx, float cy)
{
    const float s = printer.scale;
    drawVerticalDimension(printer, float(cx - s * m.pavilionMinZ + 8), float(cy + s * m.minY), float(cy + s * m.maxY),
                          lengthLabel(m, "W", "L"), true);
    if (m.tOverW != 0)
        drawVerticalDimension(printer, float(cx - s * m.crownMaxZ - 8), float(cy + s * m.tableMinY),
                              float(cy + s * m.tableMaxY), tableLabel(m, "T", "U"), true);
}

void drawProfileDimensions(DesignSheetPrinter& printer, const DesignMetrics& m, float cx, float cy)
{
    const float s = printer.scale;
    const float x = float(cx + s * m.minX - 8);
    drawVerticalDimension(printer, x, float(cy + s * m.crownMinZ), float(cy + s * m.crownMaxZ), "C", true);
    drawVerticalDimension(printer, x, float(cy + s * m.pavilionMinZ), float(cy + s * m.pavilionMaxZ), "P", false);
    if (m.tOverW != 0)
        drawHorizontalDimension(printer, float(cx + s * m.tableMinX), float(cx + s * m.tableMaxX),
                                float(cy + s * m.crownMaxZ + 8), tableLabel(m, "U", "T"));
    drawHorizontalDimension(printer, float(cx + s * m.minX), float(cx + s * m.maxX), float(cy + s * m.pavilionMinZ - 8),
                            lengthLabel(m, "L", "W"));
}

bool always(const Tier&, const Facet&) { return true; }
bool namedTier(const Tier& tier, const Facet&) { return tier.name[0] != 0; }

const ViewRule FACE_UP {[](const Tier&, const Facet& f) { return f.normal.z > FACING_UP_Z; },
                        [](const Vec3d& p) {
                            return Projection {p.x, p.y};
                        },
                        always, 2, false};
const ViewRule FACE_DOWN {[](const Tier& t, const Facet&) { return t.angle >= PAVILION_ANGLE; },
                          [](const Vec3d& p) {
                              return Projection {-p.x, p.y};
                          },
                          namedTier, 3, true};
const ViewRule SIDE {[](const Tier&, const Facet& f) { return f.normal.x > 0; },
                     [](const Vec3d& p) {
                         return Projection {-p.z, p.y};
                     },
                     [](const Tier&, const Facet& f) {
                         const Vec3d& n = f.normal;
                         return n.x > std::fabs(n.y) + 1e-4 && n.x > std::fabs(n.z) + 1e-4;
                     },
                     3, false};
const ViewRule PROFILE {[](const Tier&, const Facet& f) { return f.normal.y < 0; },
                        [](const Vec3d& p) {
                            return Projection {p.x, p.z};
                        },
                        [](const Tier&, const Facet& f) {
                            const Vec3d& n = f.normal;
                            return std::fabs(n.z) >= 0.01 && -n.y > std::fabs(n.x) + 1e-4 &&
                                   -n.y > std::fabs(n.z) + 1e-4;
                        },
                        3, false};

} // namespace

int gearRingDivisions(int gear)
{
    for (int k = 16; k >= 2; --k)
        if (gear > 0 && gear % k == 0)
            return k;
    return 1;
}

void drawFaceUpView(DesignSheetPrinter& printer, const Design& design, float centreX, float centreY, bool annotate)
{
    drawOutline(printer, design, FACE_UP, centreX, centreY, annotate);
    if (annotate)
        drawGearRing(printer, design.gear, centreX, centreY);
}

void drawFaceDownView(DesignSheetPrinter& printer, const Design& design, float centreX, float centreY, bool annotate)
{
    drawOutline(printer, design, FACE_DOWN, centreX, centreY, annotate);
}

void drawSideElevation(DesignSheetPrinter& printer, const Design& design, float centreX, float centreY, bool annotate)
{
    drawOutline(printer, design, SIDE, centreX, centreY, annotate);
    if (annotate)
        drawSideDimensions(printer, design.metrics, centreX, centreY);
}

void drawProfileView(DesignSheetPrinter& printer, const Design& design, float centreX, float centreY, bool annotate)
{
    drawOutline(printer, design, PROFILE, centreX, centreY, annotate);
    if (annotate)
        drawProfileDimensions(printer, design.metrics, centreX, centreY);
}
