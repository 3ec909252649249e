// The eight steps of an instruction rebuild, and the check that lets an unchanged frame skip them.
//
// Sections: widths and formats; tooth and angle texts; rows; the rebuild; the unchanged check.
#include "screens/InstructionBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/model/AngleConvention.h"
#include "ui/BitmapFont.h"
#include "ui/UIMetrics.h"

namespace {

constexpr char DEGREE_SIGN = char(176);
// Pavilion angles this close to 90 read as the girdle.
constexpr double GIRDLE_SNAP = 0.05;
// A tooth this close to a whole one reads as it.
constexpr double TOOTH_SNAP = 0.05;
// A flat bottom and a table: one facet this close to 180 or 0 degrees.
constexpr double CULET_ANGLE_TOLERANCE = 1e-8;
constexpr double TABLE_ANGLE_TOLERANCE = 0.001;
// Index angles of a listed tier and a tier of the design that count as the same facet.
constexpr double SAME_INDEX_TOLERANCE = 0.01;

// ---- Widths and formats ----

float textWidth(const BitmapFont& font, const char* text) { return font.measureText(text, uiSmallTextSize); }

bool ratioMode(int mastMode) { return mastMode == 1; }

// The reserved width of the angle text: "00.01" (or "00.01 -> 00.01") and the decimals.
float angleTextReserve(const BitmapFont& font, int mastMode, int anglePrecision)
{
    const float zero = textWidth(font, "0");
    if (ratioMode(mastMode))
        return textWidth(font, "00.01 -> 00.01") + float(anglePrecision) * zero * 2;
    return textWidth(font, "00.01") + float(anglePrecision) * zero;
}

// The name column: the advances of five "0" and one "1".
float nameReserve(const BitmapFont& font) { return 5 * textWidth(font, "0") + textWidth(font, "1"); }

// ---- Tooth and angle texts ----

// The displayed tooth of an index angle on gear g, and its text with the separator after it.
double toothText(double indexAngleDeg, int32_t g, int32_t currentGear, const char* separator, std::string& text)
{
    if (indexAngleDeg > 360)
        indexAngleDeg -= 360;
    double t = indexAngleDeg * g / 360.0;
    if (t == g)
        t = 0;
    const double n = std::trunc(t + 0.5);
    const double d = std::fabs(t - n);
    if (d < TOOTH_SNAP)
        t = n;
    if (n == 0)
        t += currentGear; // tooth 0 reads as the gear's tooth count
    const bool wide = g >= 100;
    const char* format = d <= TOOTH_SNAP ? (wide ? "%03.0f%s" : "%02.0f%s") : (wide ? "%03.01f%s" : "%02.01f%s");
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, t, separator);
    text = buffer;
    return t;
}

// The mast reading of a tier angle: 180 − angle on the pavilion side, near-girdle values snapped.
double mastReading(double tierAngleDeg, int side)
{
    if (side != 0)
        return tierAngleDeg;
    double a = 180.0 - tierAngleDeg;
    if (a > 90.0 - GIRDLE_SNAP && a < 90.0 + GIRDLE_SNAP)
        a = 90.0;
    return a;
}

std::string angleText(const InstructionBuilder& b, const Design& current, const Tier& tier, int tierIndex, int side,
                      int mastMode)
{
    char buffer[96];
    if (ratioMode(mastMode)) {
        // Before the tool and as previewed. A scratch without this tier shows no change.
        const Design* scratch = current.scratch.get();
        double after = tier.angle;
        if (scratch && size_t(tierIndex) < scratch->tiers.size())
            after = scratch->tiers[size_t(tierIndex)].angle;
        std::snprintf(buffer, sizeof buffer, b.angleFormats[1], mastReading(tier.angle, side), DEGREE_SIGN,
                      mastReading(after, side), DEGREE_SIGN);
    } else {
        std::snprintf(buffer, sizeof buffer, b.angleFormats[0], mastReading(tier.angle, side), DEGREE_SIGN);
    }
    return buffer;
}

// ---- Rows ----

// Whether `current` holds a tier like this one: the same angle and facet count, and facet by facet
// an index angle within SAME_INDEX_TOLERANCE.
bool designHoldsTier(const Design& current, const Tier& tier)
{
    for (const Tier& other : current.tiers) {
        if (other.angle != tier.angle || other.facets.size() != tier.facets.size())
            continue;
        bool same = true;
        for (size_t k = 0; k < tier.facets.size() && same; ++k)
            same = std::fabs(other.facets[k].indexAngle - tier.facets[k].indexAngle) < SAME_INDEX_TOLERANCE;
        if (same)
            return true;
    }
    return false;
}

// The words of a flat bottom and a table; null for any other tier.
const char* singleFacetWord(const Tier& tier, int side)
{
    if (tier.facets.size() != 1)
        return nullptr;
    if (side == 0 && std::fabs(tier.angle - 180.0) <= CULET_ANGLE_TOLERANCE)
        return "Culet";
    if (side == 1 && std::fabs(tier.angle) <= TABLE_ANGLE_TOLERANCE)
        return "Table";
    return nullptr;
}

// Wraps the index texts of a row to the width A; `widest` grows to every wrapped line's width
// and to A when a line wraps.
class LineWrapper {
public:
    LineWrapper(const BitmapFont& font, float wrapWidth, InstructionRow& row, float& widest)
        : font_(font), wrapWidth_(wrapWidth), row_(row), widest_(widest)
    {
    }

    // Appends one entry; the frost mark, when asked, covers `markText` at `markOffset` inside it.
    void append(const std::string& text, bool frosted, float markOffset, const std::string& markText)
    {
        const float width = textWidth(font_, text.c_str());
        // An empty line is never closed: a single entry wider than A stands on a line of its own.
        if (!line_.text.empty() && wrapWidth_ < lineWidth_ + width) {
            widest_ = std::max({widest_, wrapWidth_, lineWidth_});
            push();
        }
        if (frosted)
            line_.frostMarks.emplace_back(lineWidth_ + markOffset, textWidth(font_, markText.c_str()));
        line_.text += text;
        lineWidth_ += width;
    }

    void finish()
    {
        widest_ = std::max(widest_, lineWidth_);
        push();
    }

private:
    void push()
    {
        row_.lines.push_back(std::move(line_));
        line_ = InstructionLine();
        lineWidth_ = 0;
    }

    const BitmapFont& font_;
    float wrapWidth_;
    InstructionRow& row_;
    float& widest_;
    InstructionLine line_;
    float lineWidth_ = 0;
};

void buildIndexLines(const BitmapFont& font, const Tier& tier, int32_t g, int32_t currentGear, float wrapWidth,
                     InstructionRow& row, float& widest)
{
    if (const char* word = singleFacetWord(tier, row.side)) {
        InstructionLine line;
        line.text = word;
        const float width = textWidth(font, word);
        if (tier.facets[0].frosting > 0)
            line.frostMarks.emplace_back(0.0f, width);
        row.lines.push_back(std::move(line));
        widest = std::max(widest, width);
        return;
    }
    LineWrapper wrapper(font, wrapWidth, row, widest);
    const size_t count = tier.facets.size();
    for (size_t k = 0; k < count; ++k) {
        const Facet& facet = tier.facets[k];
        std::string tooth;
        row.teeth.push_back(toothText(facet.indexAngle, g, currentGear, k + 1 < count ? "-" : "", tooth));
        std::string digits = tooth;
        if (!digits.empty() && digits.back() == '-')
            digits.pop_back();
        std::string text = tooth;
        float markOffset = 0;
        if (tier.guide && k == 0) {
            text = "{" + text;
            markOffset = textWidth(font, "{");
        }
        if (tier.guide && k + 1 == count)
            text += "}";
        wrapper.append(text, facet.frosting > 0, markOffset, digits);
    }
    wrapper.finish();
}

const Design& sourceDesign(InstructionBuilder& b, Design& current, int mastMode)
{
    switch (mastMode) {
    case 0: return b.previewDesign;
    case 2:
    case 5:
    case 6: return current.getScratch();
    default: return current;
    }
}

} // namespace

// ---- The rebuild ----

InstructionColumns instructionColumns(const BitmapFont* font, int mastMode, int anglePrecision)
{
    InstructionColumns c;
    if (!font)
        return c;
    c.angleColumn = uiMargin + nameReserve(*font);
    c.indexColumn = c.angleColumn + angleTextReserve(*font, mastMode, anglePrecision);
    return c;
}

InstructionBuilder::InstructionBuilder() { setAnglePrecision(DEFAULT_INSTRUCTION_ANGLE_PRECISION); }

void InstructionBuilder::setAnglePrecision(int precision)
{
    anglePrecision = std::clamp(precision, 0, 3);
    std::snprintf(angleFormats[0], sizeof angleFormats[0], "%%.0%df%%c", anglePrecision);
    std::snprintf(angleFormats[1], sizeof angleFormats[1], "%%.0%df%%c -> %%.0%df%%c", anglePrecision, anglePrecision);
}

void InstructionBuilder::buildRows(Design& current, int mastMode, const DesignEditContext* edit,
                                   const InstructionListGeometry& list, const BitmapFont* font)
{
    if (!font)
        return;
    if (skipUnchanged && inputsUnchanged(current, mastMode, edit, list, font)) {
        for (InstructionRow& row : rows)
            row.rect = UIRect(); // as built: the draw places the rows again
        return;
    }

    // 1. Widths: the reserved width R and the wrap width A.
    const float scroll = list.scrollbarVisible ? uiPanelHeaderHeight : 0;
    const float reserved =
        uiMargin + list.left + nameReserve(*font) + angleTextReserve(*font, mastMode, anglePrecision);
    float wrapWidth = list.right - 2 * uiMargin - reserved - scroll;
    // Never wider than the room the list draws the index lines in (the list's width less the
    // index column and a small button, InstructionsView::drawRow): a wider line would be cut in the
    // middle of a number rather than wrapped at a '-'.
    wrapWidth = std::min(wrapWidth, list.right - reserved - uiSmallButtonSize);
    if (list.expanded)
        wrapWidth *= 0.5f;

    // 2. The preview copy: the tier being previewed becomes a tier of its own.
    previewDesign.copyFrom(current);
    previewDesign.pendingCuts = current.pendingCuts;
    if (!previewDesign.pendingCuts.empty()) {
        previewDesign.previewCuts(false, false, edit);
        previewDesign.commitPreviewFacets(false, false, edit);
    }

    // 3. The source design by the mast mode.
    const Design& source = sourceDesign(*this, current, mastMode);

    // 4 to 7. Rows, pavilion side first, each with its new flag, angle text and index lines.
    std::vector<InstructionRow> built;
    built.reserve(source.tiers.size());
    float widest = 0;
    for (int side = 0; side < 2; ++side) {
        for (size_t i = 0; i < source.tiers.size(); ++i) {
            const Tier& tier = source.tiers[i];
            if ((isPavilionSide(tier.angle) ? 0 : 1) != side)
                continue;
            InstructionRow row;
            row.side = side;
            row.tierIndex = int32_t(i);
            row.name = tier.name;
            row.note = tier.instructions;
            row.isNew = mastMode == 0 && !designHoldsTier(current, tier);
            row.angleText = angleText(*this, current, tier, int(i), side, mastMode);
            buildIndexLines(*font, tier, source.gear, current.gear, wrapWidth, row, widest);
            built.push_back(std::move(row));
        }
    }

    // 8. The new rows and the content width.
    rows.swap(built);
    contentWidth = widest + reserved + 3 * uiMargin;
    rememberInputs(current, mastMode, edit, list, font);
}

void InstructionBuilder::clearRows()
{
    rows.clear();
    haveInputs_ = false;
}

// ---- The unchanged check ----

namespace {

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool sameVec(const Vec3d& a, const Vec3d& b) { return sameBits(a.x, b.x) && sameBits(a.y, b.y) && sameBits(a.z, b.z); }

bool sameFacet(const Facet& a, const Facet& b)
{
    if (!sameVec(a.normal, b.normal) || !sameBits(a.indexAngle, b.indexAngle) || !sameBits(a.frosting, b.frosting) ||
        a.mark != b.mark || a.points.size() != b.points.size())
        return false;
    for (size_t i = 0; i < a.points.size(); ++i)
        if (!sameVec(a.points[i], b.points[i]))
            return false;
    return true;
}

bool sameTier(const Tier& a, const Tier& b)
{
    if (a.id != b.id || a.visible != b.visible || a.guide != b.guide || !sameBits(a.angle, b.angle) ||
        !sameBits(a.depth, b.depth) || std::strcmp(a.name, b.name) != 0 ||
        std::strcmp(a.instructions, b.instructions) != 0 || a.facets.size() != b.facets.size())
        return false;
    for (size_t k = 0; k < a.facets.size(); ++k)
        if (!sameFacet(a.facets[k], b.facets[k]))
            return false;
    return true;
}

bool sameTiers(const std::vector<Tier>& a, const std::vector<Tier>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!sameTier(a[i], b[i]))
            return false;
    return true;
}

bool sameCuts(const std::vector<CutPlane>& a, const std::vector<CutPlane>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!sameBits(a[i].a, b[i].a) || !sameBits(a[i].b, b[i].b) || !sameBits(a[i].c, b[i].c) ||
            !sameBits(a[i].d, b[i].d) || a[i].flags != b[i].flags)
            return false;
    return true;
}

bool readsScratch(int mastMode) { return mastMode == 1 || mastMode == 2 || mastMode == 5 || mastMode == 6; }

const std::vector<Tier>* backupTiers(const DesignEditContext* edit)
{
    if (!edit || edit->editedTierIndex < 0 || !edit->tierEditBackup)
        return nullptr;
    return &edit->tierEditBackup->tiers;
}

// Every number the rebuild reads besides the tiers and cuts, in one list.
void collectScalars(const Design& current, int mastMode, int precision, const DesignEditContext* edit,
                    const InstructionListGeometry& list, const BitmapFont& font, std::vector<float>& out)
{
    out.clear();
    out.push_back(float(mastMode));
    out.push_back(float(precision));
    out.push_back(list.left);
    out.push_back(list.right);
    out.push_back(list.expanded ? 1.0f : 0.0f);
    out.push_back(list.scrollbarVisible ? 1.0f : 0.0f);
    out.push_back(uiMargin);
    out.push_back(uiSmallTextSize);
    out.push_back(uiPanelHeaderHeight);
    out.push_back(float(current.gear));
    out.push_back(current.scratch ? float(current.scratch->gear) : -1.0f);
    out.push_back(edit ? float(edit->editedTierIndex) : -1.0f);
    out.push_back(backupTiers(edit) ? 1.0f : 0.0f);
    // Every glyph the texts of the rows and the reserved widths are measured with.
    for (const char* c = " ->.0123456789{}CuletTab"; *c; ++c) {
        const char one[2] = {*c, 0};
        out.push_back(font.measureText(one, uiSmallTextSize));
    }
}

} // namespace

bool InstructionBuilder::inputsUnchanged(Design& current, int mastMode, const DesignEditContext* edit,
                                         const InstructionListGeometry& list, const BitmapFont* font) const
{
    if (!haveInputs_ || font != seenFont_)
        return false;
    std::vector<float>& scalars = scalarsScratch_;
    collectScalars(current, mastMode, anglePrecision, edit, list, *font, scalars);
    if (scalars.size() != seenScalars_.size())
        return false;
    for (size_t i = 0; i < scalars.size(); ++i)
        if (!sameBits(scalars[i], seenScalars_[i]))
            return false;
    if (!sameCuts(current.pendingCuts, seenCuts_) || !sameTiers(current.tiers, seenTiers_))
        return false;
    if (readsScratch(mastMode) && !sameTiers(current.getScratch().tiers, seenScratchTiers_))
        return false;
    const std::vector<Tier>* backup = backupTiers(edit);
    return !backup || sameTiers(*backup, seenBackupTiers_);
}

void InstructionBuilder::rememberInputs(Design& current, int mastMode, const DesignEditContext* edit,
                                        const InstructionListGeometry& list, const BitmapFont* font)
{
    collectScalars(current, mastMode, anglePrecision, edit, list, *font, seenScalars_);
    seenFont_ = font;
    seenTiers_ = current.tiers;
    seenCuts_ = current.pendingCuts;
    if (readsScratch(mastMode))
        seenScratchTiers_ = current.getScratch().tiers;
    else
        seenScratchTiers_.clear();
    if (const std::vector<Tier>* backup = backupTiers(edit))
        seenBackupTiers_ = *backup;
    else
        seenBackupTiers_.clear();
    haveInputs_ = true;
}
