#include "core/files/LpzFile.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/files/DesignReading.h"
#include "core/files/FileSupport.h"
#include "core/files/GemcadFiles.h"
#include "core/files/LpzXml.h"
#include "core/geometry/PlaneCut.h"
#include "core/geometry/TierCuts.h"
#include "core/model/AngleConvention.h"
#include "core/model/Design.h"
#include "core/model/StringUtil.h"

using namespace lapizor_files;

namespace {

bool guideTierWithoutPoints(const LpzTier& tier)
{
    return tier.guide &&
           std::any_of(tier.facets.begin(), tier.facets.end(), [](const LpzFacet& f) { return f.points.empty(); });
}

// Centres the stone in z and scales it to a largest coordinate of 1, unless it is so already
// (within 1e-12): a stone this program wrote then reads back with bit-identical values.
void centreAndNormalise(Design& design)
{
    double zMin = 100, zMax = -100, largest = 0;
    for (const Tier& tier : design.tiers)
        for (const Facet& facet : tier.facets)
            for (const Vec3d& p : facet.points) {
                zMin = std::min(zMin, p.z);
                zMax = std::max(zMax, p.z);
                largest = std::max({largest, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
            }
    if (largest > 0 && std::fabs(zMin + zMax) <= 1e-12 && std::fabs(largest - 1) <= 1e-12)
        return;
    design.centreVertically();
    design.normalizeScale();
}

bool hasPoints(const Design& design)
{
    for (const Tier& tier : design.tiers)
        for (const Facet& facet : tier.facets)
            if (!facet.points.empty())
                return true;
    return false;
}

// The facet's unit normal: the file's, made unit length when it is not within 1e-8 of it,
// or from the tier angle and the index angle when the file gives a zero normal. False for a
// zero normal without an index angle.
bool facetNormal(const LpzTier& tier, const LpzFacet& facet, Vec3d& normal)
{
    normal = Vec3d(facet.nx, facet.ny, facet.nz);
    double squared = lengthSquared(normal);
    if (squared == 0) {
        if (facet.indexAngle == -1)
            return false;
        anglesToNormal(tier.angle, facet.indexAngle, normal);
        return true;
    }
    if (!(squared > 0.99999999 && squared < 1.00000001)) {
        double len = std::sqrt(squared);
        if (!(len > 0) || !std::isfinite(len))
            return false;
        normal = normal / len;
    }
    return true;
}

// Cuts a facet given without points into the stone at the tier's depth; the preview and
// commit file it in a matching or a new tier.
void cutInFacet(Design& design, const Vec3d& normal, double depth)
{
    design.pendingCuts.clear();
    queueCut(design, normal, depth);
    design.previewCuts(false, true);
    design.commitPreviewFacets(false, true, nullptr, CommitMatch::SAME_PLANE);
    design.pendingCuts.clear();
}

void markGuideTier(Design& design, double angle, double depth)
{
    for (Tier& tier : design.tiers)
        if (std::fabs(tier.angle - angle) <= 0.001 && std::fabs(tier.depth - depth) <= 0.001) {
            tier.guide = 1;
            return;
        }
}

// One "tier" element: its facets with points become a tier as read; facets without points
// are cut in when the element gives a depth. False on a zero normal without an index angle.
bool addTierElement(Design& design, const LpzTier& element, bool& rebuildRequired)
{
    Tier tier;
    tier.id = -1;
    tier.visible = element.visible ? 1 : 0;
    tier.guide = element.guide ? 1 : 0;
    tier.angle = element.angle;
    tier.depth = element.depth;
    copyText(tier.name, element.name);
    copyText(tier.instructions, element.instructions);
    bool cutIn = false;
    for (const LpzFacet& source : element.facets) {
        Facet facet;
        if (!facetNormal(element, source, facet.normal))
            return false;
        double tierAngle = 0;
        normalToAngles(facet.normal, tierAngle, facet.indexAngle);
        facet.frosting = std::clamp(std::max(element.frosting, source.frosting), 0.0f, 1.0f);
        for (const LpzVertex& p : source.points)
            facet.points.push_back(Vec3d(p.x, p.y, p.z));
        if (!facet.points.empty()) {
            tier.facets.push_back(std::move(facet));
            continue;
        }
        if (element.depth == -1)
            continue; // neither points nor a depth: nothing to cut
        if (design.tiers.empty()) {
            design.resetToCube(2.0);
            rebuildRequired = true;
        }
        cutInFacet(design, facet.normal, element.depth);
        if (element.guide) {
            rebuildRequired = true;
            markGuideTier(design, element.angle, element.depth);
        }
        cutIn = true;
    }
    if (!cutIn) {
        tier.updateDepth();
        design.tiers.push_back(std::move(tier));
    }
    return true;
}

void applyRender(Design& design, const LpzRender& render)
{
    DesignRenderInfo& info = design.renderInfo;
    if (render.hasMaterial)
        copyText(info.material, render.material);
    info.refractiveIndex = render.refractiveIndex;
    info.dispersion = render.dispersion;
    info.clarity = render.clarity;
    info.density = render.density;
    copyText(info.lightingModel, render.lightingModel);
    for (int i = 0; i < 3; ++i)
        info.color[i] = render.color[i];
}

void applyInfo(Design& design, const LpzInfo& source)
{
    DesignInfo& info = design.info;
    assignText(info.title, source.title, 255);
    assignText(info.header1, source.header1, 255);
    assignText(info.author, source.author, 63);
    assignText(info.date, source.date, 63);
    assignText(info.header2, source.header2, 255);
    assignText(info.header3, source.header3, 255);
    assignText(info.shape, source.shape, 63);
    assignText(info.footer1, source.footers[0], 255);
    assignText(info.footer2, source.footers[1], 255);
    assignText(info.footer3, source.footers[2], 255);
    assignText(info.footer4, source.footers[3], 255);
    info.riMin = source.riMin;
    info.riMax = source.riMax;
    info.sizeMin = source.sizeMin;
    info.sizeMax = source.sizeMax;
}

// Every facet is one plane: a facet without points is cut in, and an edited design is rebuilt
// from the planes of all of them.
std::size_t cutCountOf(const LpzFileData& data)
{
    std::size_t cuts = 0;
    for (const LpzTier& tier : data.tiers)
        cuts += tier.facets.size();
    return cuts;
}

bool fillFromLpz(Design& design, const char* text, std::size_t length, bool interactive)
{
    CNumericLocale cLocale;
    LpzFileData data;
    if (!parseLpzText(text, length, data) || !designFileCutsAllowed(cutCountOf(data)))
        return false;
    resetReaderDefaults(design);
    design.tiers.clear();
    if (data.version > kLpzVersion && interactive)
        seam<NewerVersionWarningSeam>().showNewerVersionWarning();
    design.gear = data.gear;
    design.base = data.base;
    design.symmetry = data.symmetry;
    design.mirror = data.mirror;
    clampIndexSettings(design);

    // Guide tiers whose facets come without points are rebuilt; the blank also gives their
    // cut-in facets something to cut. Guide tiers that carry all their polygons are read as
    // they stand, so that a file read back gives the stone it was written from.
    bool rebuildRequired = false;
    if (std::any_of(data.tiers.begin(), data.tiers.end(), guideTierWithoutPoints)) {
        rebuildRequired = true;
        design.resetToCube(2.0);
    }
    for (const LpzTier& element : data.tiers)
        if (!addTierElement(design, element, rebuildRequired))
            return false;
    applyRender(design, data.render);
    applyInfo(design, data.info);

    if ((rebuildRequired || interactive) && hasPoints(design)) {
        // The rebuild cuts a blank of half size 1.15: bring the stone within ±1 first, so that
        // a stone cut from the larger blank is not clipped.
        design.centreVertically();
        design.normalizeScale();
        design.rebuildFromCuts(false);
    }
    if (interactive) {
        design.weldVertices();
        sortFacetsByIndex(design);
    }
    centreAndNormalise(design);
    design.buildMesh();
    design.computeMetrics();
    design.renumberTiers();
    return true;
}

LpzTier tierRecord(const Tier& tier)
{
    LpzTier record;
    record.angle = tier.angle;
    record.depth = tier.depth;
    record.name = textOf(tier.name);
    record.instructions = textOf(tier.instructions);
    record.visible = tier.visible != 0;
    record.guide = tier.guide != 0;
    for (const Facet& facet : tier.facets) {
        LpzFacet f;
        f.nx = facet.normal.x;
        f.ny = facet.normal.y;
        f.nz = facet.normal.z;
        f.indexAngle = facet.indexAngle;
        f.frosting = facet.frosting;
        for (const Vec3d& p : facet.points)
            f.points.push_back({p.x, p.y, p.z});
        record.facets.push_back(std::move(f));
    }
    return record;
}

LpzInfo infoRecord(const Design& design)
{
    const DesignInfo& info = design.info;
    LpzInfo record;
    record.title = textOf(info.title);
    if (record.title.empty())
        record.title = textOf(design.name);
    record.header1 = textOf(info.header1);
    record.author = textOf(info.author);
    record.date = textOf(info.date);
    record.header2 = textOf(info.header2);
    record.header3 = textOf(info.header3);
    record.shape = textOf(info.shape);
    record.footers[0] = textOf(info.footer1);
    record.footers[1] = textOf(info.footer2);
    record.footers[2] = textOf(info.footer3);
    record.footers[3] = textOf(info.footer4);
    record.riMin = info.riMin;
    record.riMax = info.riMax;
    record.sizeMin = info.sizeMin;
    record.sizeMax = info.sizeMax;
    return record;
}

} // namespace

bool readLpzBuffer(Design& design, const char* text, std::size_t length, bool interactive)
{
    return readIntoDesign(design, [&](Design& work) { return fillFromLpz(work, text, length, interactive); });
}

bool readLpzFile(Design& design, const char* path, bool interactive)
{
    return readFileIntoDesign(design, path, [&](Design& work, const std::vector<std::uint8_t>& bytes) {
        return fillFromLpz(work, reinterpret_cast<const char*>(bytes.data()), bytes.size(), interactive);
    });
}

bool loadDesignFile(Design& design, const char* path, bool interactive)
{
    if (!path)
        return false;
    const std::string p = path;
    if (p.size() < 4)
        return false;
    if (endsWithNoCase(p, ".gem"))
        return readGemFile(design, path, interactive);
    if (endsWithNoCase(p, ".asc"))
        return readAscFile(design, path, interactive);
    if (endsWithNoCase(p, ".lpz"))
        return readLpzFile(design, path, interactive);
    return false;
}

int writeLpzFile(Design& design, const char* path, const DesignWriteSettings& settings)
{
    if (!path)
        return 1;
    LpzFileData data;
    data.version = kLpzVersion;
    data.gear = design.gear;
    data.base = settings.startIndex;
    data.symmetry = settings.symmetry;
    data.mirror = settings.mirror;
    for (Tier& tier : design.tiers) {
        tier.updateDepth();
        data.tiers.push_back(tierRecord(tier));
    }
    data.render.hasMaterial = true;
    data.render.material = settings.material.substr(0, 127);
    data.render.refractiveIndex = settings.refractiveIndex;
    data.render.dispersion = settings.dispersion;
    data.render.clarity = settings.clarity;
    data.render.density = settings.density;
    for (int i = 0; i < 3; ++i)
        data.render.color[i] = settings.color[i];
    data.render.lightingModel = settings.lightingModel.substr(0, 63);
    data.info = infoRecord(design);

    if (!replaceFileAtomically(path, printLpzText(data)))
        return 1;
    design.setName(fileTitleOf(path).c_str());
    return 0;
}

int writeLpzFile(const char* path)
{
    if (!currentDesign)
        return 1;
    return writeLpzFile(*currentDesign, path, currentDesignWriteSettings(*currentDesign));
}
