// GemCad text files (.asc): the reader cuts each tier line into a cube blank as it comes;
// the writer prints one "a" line per tier.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/files/AscText.h"
#include "core/files/DesignReading.h"
#include "core/files/FileSupport.h"
#include "core/files/GemcadFiles.h"
#include "core/model/AngleConvention.h"
#include "core/model/Design.h"
#include "core/model/StringUtil.h"

using namespace lapizor_files;

namespace {

// The pending cuts of one tier line: every tooth o gives the index angle (o on the crown
// side, gear − o on the pavilion side) × 360 / gear.
void queueTierCuts(Design& design, const AscTierLine& line)
{
    design.pendingCuts.clear();
    const double tierAngle = line.tierAngle();
    for (double tooth : line.teeth) {
        double indexAngle = (line.pavilion ? line.gear - tooth : tooth) * 360.0 / line.gear;
        Vec3d n;
        anglesToNormal(tierAngle, indexAngle, n);
        CutPlane plane;
        plane.a = -n.x;
        plane.b = -n.y;
        plane.c = -n.z;
        plane.d = line.depth;
        design.pendingCuts.push_back(plane);
    }
}

// The name and note a line gives go to the first tier at its angle and depth. Applied once
// every tier is cut, because each commit renames all tiers.
void applyNamesAndNotes(Design& design, const std::vector<AscTierLine>& lines)
{
    for (const AscTierLine& line : lines) {
        if (line.name.empty() && line.note.empty()) continue;
        for (Tier& tier : design.tiers) {
            if (std::fabs(tier.angle - line.tierAngle()) >= 1e-8 || std::fabs(tier.depth - line.depth) >= 1e-8)
                continue;
            if (!line.name.empty()) assignText(tier.name, line.name, 31);
            if (!line.note.empty()) assignText(tier.instructions, line.note, 255);
            break;
        }
    }
}

void applyHeaders(Design& design, const AscFileData& data)
{
    DesignInfo& info = design.info;
    assignText(info.title, data.headers[0], 255);
    assignText(info.header1, data.headers[1], 255);
    assignText(info.header2, data.headers[2], 255);
    assignText(info.header3, data.headers[3], 255);
    assignText(info.footer1, data.footers[0], 255);
    assignText(info.footer2, data.footers[1], 255);
    assignText(info.footer3, data.footers[2], 255);
    assignText(info.footer4, data.footers[3], 255);
}

bool fillFromAsc(Design& design, const char* text, std::size_t length, bool interactive)
{
    AscFileData data;
    if (!parseAscText(text, length, design.gear, data)) return false;
    resetReaderDefaults(design);
    design.resetToCube(4.0);
    design.pendingCuts.clear();
    design.gear = data.gear;
    if (data.hasSymmetry) design.symmetry = data.symmetry;
    clampIndexSettings(design);
    if (data.hasRefractiveIndex) design.renderInfo.refractiveIndex = data.refractiveIndex;
    applyHeaders(design, data);

    for (const AscTierLine& line : data.tiers) {
        queueTierCuts(design, line);
        if (!design.pendingCuts.empty()) {
            design.previewCuts(false, true);
            design.commitPreviewFacets(false, true);
        }
        design.pendingCuts.clear();
    }
    applyNamesAndNotes(design, data.tiers);
    finishReadDesign(design, interactive);
    return true;
}

} // namespace

bool readAscBuffer(Design& design, const char* text, std::size_t length, bool interactive)
{
    if (!text && length > 0) return false;
    return readIntoDesign(design, [&](Design& work) { return fillFromAsc(work, text, length, interactive); });
}

bool readAscFile(Design& design, const char* path, bool interactive)
{
    return readFileIntoDesign(design, path, [&](Design& work, const std::vector<std::uint8_t>& bytes) {
        return fillFromAsc(work, reinterpret_cast<const char*>(bytes.data()), bytes.size(), interactive);
    });
}

std::string ascTierLine(const Design& design, const Tier& tier)
{
    const int gear = design.gear;
    float angle = static_cast<float>(tier.angle);
    const bool pavilion = angle >= 89.99f;
    if (pavilion) {
        angle = angle - 180.0f;
        // A flat bottom keeps its minus sign ("-0.000000"), which marks the pavilion side.
        if (std::fabs(angle) < 1e-6f) angle = -1e-8f;
    }
    std::string line = formatText("a %f %.08f", static_cast<double>(angle), tier.depth);
    for (std::size_t i = 0; i < tier.facets.size(); ++i) {
        double tooth = tier.facets[i].indexAngle * gear / 360.0;
        if (tooth == gear) tooth = 0;
        if (pavilion) tooth = gear - tooth;
        line += ' ';
        line += formatAscTooth(tooth, gear);
        if (i == 0 && tier.name[0] != 0) {
            std::string name = textOf(tier.name);
            std::replace(name.begin(), name.end(), ' ', '_');
            std::replace(name.begin(), name.end(), '\t', '_');
            line += " n " + name;
        }
    }
    if (tier.instructions[0] != 0) line += " G " + textOf(tier.instructions);
    line += '\n';
    return line;
}

void writeAscTierLine(const Design& design, std::FILE* file, const Tier& tier)
{
    const std::string line = ascTierLine(design, tier);
    std::fwrite(line.data(), 1, line.size(), file);
}

namespace {

// "H" or "F" lines for a block of four slots: every slot up to the last filled one, so that
// an empty slot before a filled one keeps the later texts in their places.
void appendSlots(std::string& out, char kind, const char* const* slots)
{
    int last = -1;
    for (int i = 0; i < 4; ++i)
        if (slots[i][0] != 0) last = i;
    for (int i = 0; i <= last; ++i) {
        out += kind;
        if (slots[i][0] != 0) {
            out += ' ';
            out += slots[i];
        }
        out += '\n';
    }
}

} // namespace

int writeAscFile(Design& design, const char* path, const DesignWriteSettings& settings)
{
    if (!path) return FILE_WRITE_FAILED;
    design.buildMesh();
    design.computeMetrics();
    if (design.mesh.empty()) return FILE_WRITE_NOTHING;
    for (Tier& tier : design.tiers) tier.updateDepth();

    std::string out = "GemCad 5.0\n";
    out += formatText("g %d 0.0\n", design.gear);
    out += formatText("y %d n\n", settings.symmetry);
    out += formatText("I %0.02f\n", static_cast<double>(settings.refractiveIndex));
    const DesignInfo& info = design.info;
    const char* headers[4] = {info.title, info.header1, info.header2, info.header3};
    appendSlots(out, 'H', headers);
    for (const Tier& tier : design.tiers)
        if (tier.angle >= 89.99) out += ascTierLine(design, tier);
    for (const Tier& tier : design.tiers)
        if (!(tier.angle >= 89.99)) out += ascTierLine(design, tier);
    const char* footers[4] = {info.footer1, info.footer2, info.footer3, info.footer4};
    appendSlots(out, 'F', footers);
    return replaceFileAtomically(path, out) ? FILE_WRITE_OK : FILE_WRITE_FAILED;
}

int writeAscFile(const char* path)
{
    if (!currentDesign) return FILE_WRITE_FAILED;
    return writeAscFile(*currentDesign, path, currentDesignWriteSettings(*currentDesign));
}
