// GemCad text files (.asc): the reader cuts each tier line into a cube blank as it comes;
// the writer prints one "a" line per tier.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/files/AscText.h"
#include "core/files/DesignReading.h"
#include "core/files/FileSupport.h"
#include "core/files/GemcadFiles.h"
#include "core/geometry/PlaneCut.h"
#include "core/geometry/TierCuts.h"
#include "core/model/AngleConvention.h"
#include "core/model/Design.h"
#include "core/model/StringUtil.h"

using namespace lapizor_files;

namespace {

// The tier that holds a facet this line cut: one of its facets has the normal of one of the
// line's planes (the commit gives every new facet exactly its plane's normal), and its plane
// lies at the line's depth. Null when every facet of the line was cut away again.
Tier* tierCutBy(Design& design, const std::vector<CutPlane>& planes)
{
    for (Tier& tier : design.tiers) {
        for (const CutPlane& plane : planes) {
            if (std::fabs(tier.depth - plane.d) >= 1e-8)
                continue;
            for (const Facet& facet : tier.facets)
                if (facet.normal.x == -plane.a && facet.normal.y == -plane.b && facet.normal.z == -plane.c)
                    return &tier;
        }
    }
    return nullptr;
}

// The name and note a line gives go to the tier its own cut made or extended. Applied once
// every tier is cut, because each commit renames all tiers.
void applyNamesAndNotes(Design& design, const std::vector<AscTierLine>& lines,
                        const std::vector<std::vector<CutPlane>>& planes)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const AscTierLine& line = lines[i];
        if (line.name.empty() && line.note.empty())
            continue;
        Tier* tier = tierCutBy(design, planes[i]);
        if (!tier)
            continue;
        if (!line.name.empty())
            assignText(tier->name, line.name, 31);
        if (!line.note.empty())
            assignText(tier->instructions, line.note, 255);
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

// Bytes that hold neither a "GemCad" line nor any tier line are no design (an empty file, a
// picture renamed): reading them must not give the blank cube.
bool looksLikeDesign(const AscFileData& data) { return data.hasVersion || !data.tiers.empty(); }

// Every tooth of every tier line is one plane cut into the blank.
std::size_t cutCountOf(const AscFileData& data)
{
    std::size_t cuts = 0;
    for (const AscTierLine& line : data.tiers)
        cuts += line.teeth.size();
    return cuts;
}

bool fillFromAsc(Design& design, const char* text, std::size_t length, bool interactive)
{
    AscFileData data;
    if (!parseAscText(text, length, design.gear, data) || !looksLikeDesign(data) ||
        !designFileCutsAllowed(cutCountOf(data)))
        return false;
    resetReaderDefaults(design);
    design.resetToCube(4.0);
    design.pendingCuts.clear();
    design.gear = data.gear;
    if (data.hasSymmetry)
        design.symmetry = data.symmetry;
    design.mirrorSymmetric = data.mirror ? 1 : 0;
    clampIndexSettings(design);
    if (data.hasRefractiveIndex)
        design.renderInfo.refractiveIndex = data.refractiveIndex;
    applyHeaders(design, data);

    // Each line is cut on its own plane: lines are exact, so only a line on the same plane
    // extends an earlier tier.
    std::vector<std::vector<CutPlane>> planes;
    planes.reserve(data.tiers.size());
    for (const AscTierLine& line : data.tiers) {
        queueTierCuts(design, line.tierAngle(), line.indexAngles(), line.depth);
        planes.push_back(design.pendingCuts);
        if (!design.pendingCuts.empty()) {
            design.previewCuts(false, true);
            design.commitPreviewFacets(false, true, nullptr, CommitMatch::SAME_PLANE);
        }
        design.pendingCuts.clear();
    }
    applyNamesAndNotes(design, data.tiers, planes);
    finishReadDesign(design, interactive);
    return true;
}

} // namespace

bool readAscBuffer(Design& design, const char* text, std::size_t length, bool interactive)
{
    if (!text && length > 0)
        return false;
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
        if (std::fabs(angle) < 1e-6f)
            angle = -1e-8f;
    }
    std::string line = formatText("a %f %.08f", static_cast<double>(angle), tier.depth);
    for (std::size_t i = 0; i < tier.facets.size(); ++i) {
        double tooth = tier.facets[i].indexAngle * gear / 360.0;
        if (tooth == gear)
            tooth = 0;
        if (pavilion)
            tooth = gear - tooth;
        line += ' ';
        line += formatAscTooth(tooth, gear);
        if (i == 0 && tier.name[0] != 0) {
            std::string name = textOf(tier.name);
            std::replace(name.begin(), name.end(), ' ', '_');
            std::replace(name.begin(), name.end(), '\t', '_');
            line += " n " + name;
        }
    }
    if (tier.instructions[0] != 0)
        line += " G " + textOf(tier.instructions);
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
        if (slots[i][0] != 0)
            last = i;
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
    if (!path)
        return FILE_WRITE_FAILED;
    design.buildMesh();
    design.computeMetrics();
    if (design.mesh.empty())
        return FILE_WRITE_NOTHING;

    std::string out = "GemCad 5.0\n";
    out += formatText("g %d 0.0\n", design.gear);
    // The mirror flag a GemCad file gave stays with the design, so it is written back.
    out += formatText("y %d %c\n", settings.symmetry, design.mirrorSymmetric ? 'y' : 'n');
    out += formatText("I %0.02f\n", static_cast<double>(settings.refractiveIndex));
    const DesignInfo& info = design.info;
    const char* headers[4] = {info.title, info.header1, info.header2, info.header3};
    appendSlots(out, 'H', headers);
    for (const Tier& tier : design.tiers)
        if (tier.angle >= 89.99)
            out += ascTierLine(design, tier);
    for (const Tier& tier : design.tiers)
        if (!(tier.angle >= 89.99))
            out += ascTierLine(design, tier);
    const char* footers[4] = {info.footer1, info.footer2, info.footer3, info.footer4};
    appendSlots(out, 'F', footers);
    return replaceFileAtomically(path, out) ? FILE_WRITE_OK : FILE_WRITE_FAILED;
}

int writeAscFile(const char* path)
{
    if (!currentDesign)
        return FILE_WRITE_FAILED;
    return writeAscFile(*currentDesign, path, currentDesignWriteSettings(*currentDesign));
}
