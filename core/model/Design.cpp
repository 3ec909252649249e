/*
 * Handles the storage side of a design: copying, resetting and searching its records. Construction
 * allocates the fixed-size buffers, while the nested scratch design waits for getScratch. copyFrom
 * carries the stone between the two. Nothing here takes the lock.
 */
#include "core/model/Design.h"

#include <cmath>
#include <cstring>

#include "core/model/StringUtil.h"

Design* currentDesign = nullptr;

// ---- Tier ----

Tier::Tier(const Tier& other) { assign(other); }

Tier& Tier::assign(const Tier& other)
{
    if (this == &other)
        return *this;
    id = other.id;
    visible = other.visible;
    guide = other.guide;
    angle = other.angle;
    depth = other.depth;
    std::memcpy(name, other.name, sizeof name);
    std::memcpy(instructions, other.instructions, sizeof instructions);
    facets = other.facets;
    return *this;
}

bool Tier::matches(const Tier& other) const
{
    // Index angles are compared pairwise in list order, so the same facets in another order do not
    // match.
    if (std::fabs(angle - other.angle) >= 1e-4 || std::fabs(depth - other.depth) >= 1e-4)
        return false;
    if (facets.size() != other.facets.size())
        return false;
    for (size_t i = 0; i < facets.size(); ++i)
        if (facets[i].indexAngle != other.facets[i].indexAngle)
            return false;
    return true;
}

void Tier::updateDepth()
{
    // Keeps the sign and looks at the first facet only, unlike tierDepth: normal (0,0,1) with
    // point (0,0,-0.5) gives -0.5 here and 0.5 there.
    if (!facets.empty() && !facets[0].points.empty())
        depth = dot(facets[0].normal, facets[0].points[0]);
}

void Tier::setName(const char* text) { copyText(name, text); }
void Tier::setInstructions(const char* text) { copyText(instructions, text); }

double tierDepth(const Tier& tier)
{
    for (const Facet& facet : tier.facets)
        if (!facet.points.empty())
            return std::fabs(dot(facet.normal, facet.points[0]));
    return tier.depth;
}

void appendTier(std::vector<Tier>& tiers, const Tier& tier)
{
    // Working on a copy leaves the caller's tier with its old depth.
    Tier copy(tier);
    copy.updateDepth();
    tiers.push_back(std::move(copy));
}

// ---- Small records ----

void DesignInfo::clear() { std::memset(this, 0, sizeof *this); }

void DesignRenderInfo::resetKeepingMaterial()
{
    // These values repeat the member initialisers in the header and must change with them.
    refractiveIndex = 1.54f;
    dispersion = 0;
    clarity = 100;
    density = 1;
    copyText(lightingModel, "Random");
    color[0] = color[1] = color[2] = 1;
}

void PreviewBuffer::allocate(int32_t triangles)
{
    // The trailing parentheses zero the floats. A capacity of 2048 triangles gives 18432 vertex
    // floats.
    vertices.reset(new float[size_t(triangles) * 9]());
    normals.reset(new float[size_t(triangles) * 9]());
    texCoords.reset(new float[size_t(triangles) * 6]());
    capacity = triangles;
    count = 0;
}

// ---- Design ----

Design::Design(bool scratchDesign)
{
    lock.init();
    isScratch = scratchDesign ? 1 : 0;
    // DesignInfo has no member initialisers, so its texts and ranges would otherwise start
    // indeterminate.
    info.clear();
    markedPreviewBuffer.allocate(MARKED_PREVIEW_CAPACITY);
    previewBuffer.allocate(PREVIEW_CAPACITY);
    outlineScratch.reset(new float[size_t(OUTLINE_SCRATCH_POINTS) * 3]());
}

// Delegating gives the copy its own lock and buffers before copyFrom fills in the stone.
Design::Design(const Design& other) : Design(false) { copyFrom(other); }

Design::~Design()
{
    scratch.reset();
    lock.destroy();
}

void Design::copyFrom(const Design& source)
{
    if (&source != this) {
        gear = source.gear;
        tiers = source.tiers;
        maxSquaredRadius = source.maxSquaredRadius;
        mesh = source.mesh;
        metrics = source.metrics;
        info = source.info;
        std::memcpy(name, source.name, sizeof name);
    }
    // The arrays are sized for the previous mesh, so they must not outlive its replacement.
    freeMeshArrays();
}

void Design::clearPreview()
{
    newFacets.clear();
    previewTriangles.clear();
    // Only the counts drop to zero; the allocated arrays stay for the next preview.
    markedPreviewBuffer.count = 0;
    previewBuffer.count = 0;
}

Design& Design::getScratch()
{
    if (!scratch)
        scratch.reset(new Design(true));
    return *scratch;
}

void Design::freeMeshArrays()
{
    meshVertices.reset();
    meshNormals.reset();
    meshTexCoords.reset();
}

void Design::setName(const char* text) { copyText(name, text); }

void Design::renumberTiers()
{
    for (size_t i = 0; i < tiers.size(); ++i)
        tiers[i].id = int32_t(i + 1);
}

Facet* Design::findSelectedFacet()
{
    // The first match in list order wins. The pointer refers into a tier's vector, so adding or
    // removing facets or tiers can invalidate it.
    for (Tier& tier : tiers)
        for (Facet& facet : tier.facets)
            if (facet.mark == FACET_MARK_SELECTED)
                return &facet;
    return nullptr;
}

void Design::clearFacetMarks()
{
    // This also clears FACET_MARK_NEW, but leaves the facets in newFacets alone.
    for (Tier& tier : tiers)
        for (Facet& facet : tier.facets)
            facet.mark = FACET_MARK_NONE;
}
