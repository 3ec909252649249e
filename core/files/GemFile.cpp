// GemCad binary files (.gem): facet records become tiers (and, read interactively, the
// preform block becomes guide tiers); the writer stores every tier's facets with their
// polygons.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/files/DesignReading.h"
#include "core/files/FileSupport.h"
#include "core/files/GemBinary.h"
#include "core/files/GemcadFiles.h"
#include "core/geometry/PlaneCut.h"
#include "core/model/AngleConvention.h"
#include "core/model/Design.h"
#include "core/model/StringUtil.h"

using namespace lapizor_files;

namespace {

// The file's y axis points the other way and its coordinates are 1/0.9 of ours.
const double kGemScale = 0.9f;

struct RecordText {
    std::string name; // the bytes before the tab (all of them when there is none)
    std::string note; // the bytes after the tab
};

RecordText splitRecordText(const std::string& text)
{
    RecordText parts;
    std::size_t tab = text.find('\t');
    if (tab == std::string::npos) {
        parts.name = text;
    } else {
        parts.name = text.substr(0, tab);
        parts.note = text.substr(tab + 1);
    }
    return parts;
}

// A facet from a record: unit normal (y flipped), angles from it, points scaled. False for a
// zero normal, which gives no plane.
bool facetFromRecord(const GemFacetRecord& record, Facet& facet, double& tierAngle)
{
    Vec3d n(record.nx, -record.ny, record.nz);
    double len = length(n);
    if (!(len > 0) || !std::isfinite(len))
        return false;
    facet.normal = n / len;
    normalToAngles(facet.normal, tierAngle, facet.indexAngle);
    facet.frosting = 0;
    facet.mark = FACET_MARK_NONE;
    for (const GemPoint& p : record.points)
        facet.points.push_back(Vec3d(kGemScale * p.x, -kGemScale * p.y, kGemScale * p.z));
    return true;
}

Tier startTier(std::int32_t id)
{
    Tier tier;
    tier.id = id;
    tier.visible = 1;
    tier.guide = 0;
    return tier;
}

// The main facet list: consecutive records of one tier number form a tier.
bool addMainTiers(Design& design, const std::vector<GemFacetRecord>& records)
{
    Tier tier;
    bool open = false;
    for (const GemFacetRecord& record : records) {
        Facet facet;
        double tierAngle = 0;
        if (!facetFromRecord(record, facet, tierAngle))
            return false;
        if (!open || record.tier != tier.id) {
            if (open && !tier.facets.empty())
                appendTier(design.tiers, tier);
            tier = startTier(record.tier);
            open = true;
        }
        tier.angle = tierAngle;
        RecordText text = splitRecordText(record.text);
        if (tier.name[0] == 0)
            assignText(tier.name, text.name, 31);
        if (!text.note.empty())
            assignText(tier.instructions, text.note, 255);
        tier.facets.push_back(std::move(facet));
    }
    if (open && !tier.facets.empty())
        appendTier(design.tiers, tier);
    return true;
}

// A finished preform group becomes a guide tier before the first tier that is not a guide.
// Its depth comes from the first facet that has a point; a group without any point gives no
// plane to place and is dropped.
void insertPreformGroup(Design& design, Tier& group)
{
    if (group.facets.empty() || group.angle == 0)
        return;
    bool hasPoint =
        std::any_of(group.facets.begin(), group.facets.end(), [](const Facet& f) { return !f.points.empty(); });
    if (!hasPoint)
        return;
    group.guide = 1;
    group.depth = tierDepth(group);
    auto firstCut = std::find_if(design.tiers.begin(), design.tiers.end(), [](const Tier& t) { return !t.guide; });
    if (firstCut == design.tiers.end())
        return;
    design.tiers.insert(firstCut, group);
}

// Within every tier, a facet at the index angle of an earlier one (within 0.001) goes.
void removeRepeatedIndexAngles(Design& design)
{
    for (Tier& tier : design.tiers) {
        std::vector<Facet> kept;
        for (Facet& facet : tier.facets) {
            bool repeated = std::any_of(kept.begin(), kept.end(), [&](const Facet& k) {
                return std::fabs(k.indexAngle - facet.indexAngle) < 0.001;
            });
            if (!repeated)
                kept.push_back(std::move(facet));
        }
        tier.facets = std::move(kept);
    }
}

bool addPreformTiers(Design& design, const std::vector<GemFacetRecord>& records)
{
    Tier group;
    bool open = false;
    for (const GemFacetRecord& record : records) {
        Facet facet;
        double tierAngle = 0;
        if (!facetFromRecord(record, facet, tierAngle))
            return false;
        if (!open || record.tier != group.id || tierAngle != group.angle) {
            if (open)
                insertPreformGroup(design, group);
            group = startTier(record.tier);
            group.angle = tierAngle;
            open = true;
        }
        RecordText text = splitRecordText(record.text);
        if (!text.name.empty())
            assignText(group.name, text.name, 31);
        group.facets.push_back(std::move(facet));
    }
    if (open)
        insertPreformGroup(design, group);
    int id = 1;
    for (Tier& tier : design.tiers)
        tier.id = id++;
    design.rebuildFromCuts(true);
    removeRepeatedIndexAngles(design);
    return true;
}

void applyTexts(Design& design, const GemFileData& data)
{
    DesignInfo& info = design.info;
    char* slots[8] = {info.title,   info.header1, info.header2, info.header3,
                      info.footer1, info.footer2, info.footer3, info.footer4};
    for (int i = 0; i < 8; ++i) {
        std::string text = data.texts[i].substr(0, 255);
        std::fill(slots[i], slots[i] + 257, '\0');
        std::copy(text.begin(), text.end(), slots[i]);
    }
}

bool fillFromGem(Design& design, const std::uint8_t* bytes, std::size_t length, bool interactive)
{
    GemFileData data;
    if (!parseGemBytes(bytes, length, interactive, data))
        return false;
    if (data.gear == INT_MIN)
        return false;
    // Every facet record is one plane: the main list is rebuilt from its planes when the
    // preform is read, and the preform's own records are cut too.
    if (!designFileCutsAllowed(data.facets.size() + data.preform.size()))
        return false;
    const int gear = std::abs(data.gear);
    if (gear < kMinGear || gear > kMaxGear)
        return false;
    const float refractiveIndex = static_cast<float>(data.refractiveIndex);
    if (!std::isfinite(refractiveIndex))
        return false;

    resetReaderDefaults(design);
    design.tiers.clear();
    if (!addMainTiers(design, data.facets))
        return false;
    design.gear = gear;
    design.symmetry = data.symmetry;
    // Kept so that writing the design again stores the same trailer.
    design.mirrorSymmetric = data.mirror != 0 ? 1 : 0;
    clampIndexSettings(design);
    design.renderInfo.refractiveIndex = refractiveIndex;
    applyTexts(design, data);
    if (interactive && data.hasPreform && !addPreformTiers(design, data.preform))
        return false;
    finishReadDesign(design, interactive);
    return true;
}

// A vertex this close to its facet's plane was taken as on it when the stone was cut (the section
// and welding tolerances); farther ones are the design's own and are written as they are.
constexpr double kOnPlane = 1e-4;

// The distance of a tier's plane from the origin, which the writer scales its normals by so that
// n·u·(p / 0.9) = 1 on the plane. That is the tier's own depth when its first point agrees with it
// (the point may be an older vertex accepted within the section tolerance), else the first
// point's distance (a tier whose depth was not kept), or the depth when it has no point; 0 for a
// plane through the origin, which no scale makes n·p = 1.
double tierPlaneDistance(const Tier& tier, const Vec3d& tierNormal)
{
    const Facet& first = tier.facets.front();
    double distance = tierDepth(tier);
    if (!first.points.empty()) {
        const double pointDistance = dot(tierNormal, first.points.front());
        const bool depthKept = std::fabs(std::fabs(pointDistance) - std::fabs(tier.depth)) <= kOnPlane;
        distance = depthKept ? tier.depth : pointDistance;
    }
    if (!(std::fabs(distance) > 1e-12) || !std::isfinite(distance))
        return 0;
    return std::fabs(distance);
}

// The plane a facet is written on: its tier's, unless the facet lies at a distance of its own,
// farther than the section tolerance (a stone rebuilt from its facets), which its first point gives.
double facetPlaneDistance(const Facet& facet, const Vec3d& n, double tierDistance)
{
    if (facet.points.empty())
        return tierDistance;
    const double own = dot(n, facet.points.front());
    if (tierDistance > 0 && std::fabs(own - tierDistance) <= 1e-5)
        return tierDistance;
    return own > 1e-12 && std::isfinite(own) ? own : 0;
}

int putTier(GemByteWriter& out, const Tier& tier, std::int32_t number)
{
    int bits = 0;
    Vec3d tierNormal;
    anglesToNormal(tier.angle, tier.facets.front().indexAngle, tierNormal);
    const double tierDistance = tierPlaneDistance(tier, tierNormal);
    for (std::size_t i = 0; i < tier.facets.size(); ++i) {
        const Facet& facet = tier.facets[i];
        Vec3d n;
        anglesToNormal(tier.angle, facet.indexAngle, n);
        if (!facet.points.empty()) {
            const Vec3d& p = facet.points.front();
            if (lengthSquared(p) > lengthSquared(p + n))
                n = -n;
        }
        const double planeDistance = facetPlaneDistance(facet, n, tierDistance);
        const double u = planeDistance > 0 ? kGemScale / planeDistance : 1.0;
        out.putF64(n.x * u);
        out.putF64(-(n.y * u));
        out.putF64(n.z * u);
        out.putI32(number);
        std::string text = (i == 0 ? textOf(tier.name) : std::string()) + '\t' + textOf(tier.instructions);
        if (text.size() > 255) {
            text.resize(255);
            bits |= GEM_TIER_TEXT_CUT;
        }
        out.putU8(static_cast<std::uint8_t>(text.size()));
        out.putBytes(text);
        // The reader's inverse: the file's coordinates are ours over 0.9, y reversed. Every point
        // goes onto its facet's written plane: a vertex where several planes meet only within the
        // section tolerance is written on each of them.
        for (const Vec3d& vertex : facet.points) {
            const double off = planeDistance - dot(n, vertex);
            const Vec3d p = planeDistance > 0 && std::fabs(off) <= kOnPlane ? vertex + n * off : vertex;
            out.putI32(1);
            out.putF64(p.x / kGemScale);
            out.putF64(-p.y / kGemScale);
            out.putF64(p.z / kGemScale);
        }
        out.putI32(0);
    }
    return bits;
}

int putText(GemByteWriter& out, const char* slot, int cutBit)
{
    std::string text(slot, strnlen(slot, 257));
    int bits = 0;
    if (text.size() > 255) {
        text.resize(255);
        bits = cutBit;
    }
    out.putU8(static_cast<std::uint8_t>(text.size()));
    out.putBytes(text);
    return bits;
}

} // namespace

bool readGemBuffer(Design& design, const unsigned char* bytes, std::size_t length, bool interactive)
{
    if (!bytes && length > 0)
        return false;
    return readIntoDesign(design, [&](Design& work) { return fillFromGem(work, bytes, length, interactive); });
}

bool readGemFile(Design& design, const char* path, bool interactive)
{
    return readFileIntoDesign(design, path, [&](Design& work, const std::vector<std::uint8_t>& bytes) {
        return fillFromGem(work, bytes.data(), bytes.size(), interactive);
    });
}

int writeGemFile(Design& design, const char* path, const DesignWriteSettings& settings)
{
    if (!path)
        return FILE_WRITE_FAILED;
    GemByteWriter out;
    int bits = 0;
    std::int32_t number = 0;
    for (const Tier& tier : design.tiers) {
        ++number;
        if (!tier.facets.empty())
            bits |= putTier(out, tier, number);
    }
    out.putF64(kGemEndOfList);
    out.putI32(settings.symmetry);
    out.putI32(settings.mirror > 0 || design.mirrorSymmetric ? 1 : 0);
    out.putI32(design.gear);
    out.putF64(settings.refractiveIndex);
    out.putI32(0x7fff);
    out.putI32(0);
    out.putI32(0);
    const DesignInfo& info = design.info;
    for (const char* header : {info.title, info.header1, info.header2, info.header3})
        bits |= putText(out, header, GEM_HEADER_TEXT_CUT);
    for (const char* footer : {info.footer1, info.footer2, info.footer3, info.footer4})
        bits |= putText(out, footer, GEM_FOOTER_TEXT_CUT);
    if (!replaceFileAtomically(path, out.bytes()))
        return FILE_WRITE_FAILED;
    return bits;
}

int writeGemFile(const char* path)
{
    if (!currentDesign)
        return FILE_WRITE_FAILED;
    return writeGemFile(*currentDesign, path, currentDesignWriteSettings(*currentDesign));
}
