// The design's own OpenGL drawing: outlines, solid mesh, one tier flat, frosted facets and the
// preview of a cut in progress.
//
// Client arrays: outside these draws the vertex and texture-coordinate arrays are enabled and the
// normal array disabled (the shell's 2-D state). Every draw either points each array it leaves
// enabled at data that lives through its glDrawArrays or disables that array for the call: a
// pointer left behind by an earlier draw may name the arrays of a mesh that has since been
// rebuilt and freed. Where the texture-coordinate array is off, the current texture coordinate
// is set to the white patch of the UI atlas, so that a texture left on tints nothing.
//
// No allocation: polygons are staged in the design's outline scratch, the frosted pass in fixed
// arrays of this file.
#include <GL/gl.h>

#include <algorithm>

#include "core/draw/DesignTextures.h"
#include "core/draw/DrawSeams.h"
#include "core/model/Design.h"

namespace {

DesignTextures skinTextures;
void bindTexture(uint32_t texture) { seam<TextureBindingSeam>().bindTexture(texture); }

// Fan triangles staged per draw call; a polygon with more points is drawn in several batches.
constexpr int FAN_BATCH_TRIANGLES = OUTLINE_SCRATCH_POINTS / 3;

// Normals and texture coordinates of one batch of frosted fan triangles (UI thread only).
float frostNormals[FAN_BATCH_TRIANGLES * 9];
float frostTexCoords[FAN_BATCH_TRIANGLES * 6];

void setWhiteTexCoord() { glTexCoord2f(MESH_TEXCOORD_S, MESH_TEXCOORD_T); }

// Copies at most OUTLINE_SCRATCH_POINTS points of a polygon into the scratch as floats and
// returns how many were copied.
int stagePolygon(float* scratch, const std::vector<Vec3d>& points)
{
    const int n = int(std::min<size_t>(points.size(), OUTLINE_SCRATCH_POINTS));
    for (int i = 0; i < n; ++i) {
        scratch[3 * i + 0] = float(points[i].x);
        scratch[3 * i + 1] = float(points[i].y);
        scratch[3 * i + 2] = float(points[i].z);
    }
    return n;
}

void putPoint(float* out, const Vec3d& p)
{
    out[0] = float(p.x);
    out[1] = float(p.y);
    out[2] = float(p.z);
}

// Line loops through the scratch with the texture-coordinate array off for the calls.
template <typename Polygons> void drawOutlineLoops(float* scratch, const Polygons& eachPolygon)
{
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    setWhiteTexCoord();
    glVertexPointer(3, GL_FLOAT, 0, scratch);
    eachPolygon([scratch](const std::vector<Vec3d>& points) {
        const int n = stagePolygon(scratch, points);
        if (n > 0)
            glDrawArrays(GL_LINE_LOOP, 0, n);
    });
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
}

// The fan triangles (p0, pk, pk+1) of a polygon, staged in batches; flush(count) draws each.
template <typename PerTriangle, typename Flush>
void forEachFanBatch(const std::vector<Vec3d>& points, float* scratch, PerTriangle perTriangle, Flush flush)
{
    int staged = 0;
    for (size_t k = 1; k + 1 < points.size(); ++k) {
        putPoint(scratch + 9 * staged + 0, points[0]);
        putPoint(scratch + 9 * staged + 3, points[k]);
        putPoint(scratch + 9 * staged + 6, points[k + 1]);
        perTriangle(staged);
        if (++staged == FAN_BATCH_TRIANGLES) {
            flush(staged);
            staged = 0;
        }
    }
    if (staged > 0)
        flush(staged);
}

void drawPreviewBuffer(Design& design, const PreviewBuffer& buffer)
{
    if (buffer.count <= 0)
        return;
    MutexGuard guard(design.lock);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, buffer.vertices.get());
    glNormalPointer(GL_FLOAT, 0, buffer.normals.get());
    glTexCoordPointer(2, GL_FLOAT, 0, buffer.texCoords.get());
    glDrawArrays(GL_TRIANGLES, 0, 3 * std::min(buffer.count, buffer.capacity));
    glDisableClientState(GL_NORMAL_ARRAY);
}

} // namespace

const DesignTextures& designTextures() { return skinTextures; }

void setDesignTextures(uint32_t frosted, uint32_t atlas)
{
    skinTextures.frosted = frosted;
    skinTextures.atlas = atlas;
}

void TextureBindingSeam::Direct::bindTexture(unsigned texture) { glBindTexture(GL_TEXTURE_2D, texture); }

void Design::drawOutlines()
{
    if (mesh.empty())
        return;
    MutexGuard guard(lock);
    drawOutlineLoops(outlineScratch.get(), [this](auto drawLoop) {
        for (const Tier& tier : tiers) {
            if (!tier.visible)
                continue;
            for (const Facet& facet : tier.facets)
                drawLoop(facet.points);
        }
    });
}

void Design::drawMesh()
{
    if (mesh.empty() || !meshVertices || !meshNormals || !meshTexCoords)
        return;
    MutexGuard guard(lock);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, meshVertices.get());
    glNormalPointer(GL_FLOAT, 0, meshNormals.get());
    glTexCoordPointer(2, GL_FLOAT, 0, meshTexCoords.get());
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(3 * mesh.size()));
    glDisableClientState(GL_NORMAL_ARRAY);
}

void Design::drawTierFlat(int tierIndex, const float colour[4], const float selectedColour[4])
{
    if (tierIndex < 0 || size_t(tierIndex) >= tiers.size() || !tiers[size_t(tierIndex)].visible)
        return;
    float* scratch = outlineScratch.get();
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    setWhiteTexCoord();
    glVertexPointer(3, GL_FLOAT, 0, scratch);
    for (const Facet& facet : tiers[size_t(tierIndex)].facets) {
        const float* c = facet.mark == FACET_MARK_SELECTED ? selectedColour : colour;
        glColor4f(c[0], c[1], c[2], c[3]);
        forEachFanBatch(
            facet.points, scratch, [](int) {}, [](int count) { glDrawArrays(GL_TRIANGLES, 0, 3 * count); });
    }
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
}

void Design::drawFrostedFacets()
{
    float* scratch = outlineScratch.get();
    bindTexture(skinTextures.frosted);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnable(GL_TEXTURE_2D);
    glVertexPointer(3, GL_FLOAT, 0, scratch);
    glNormalPointer(GL_FLOAT, 0, frostNormals);
    glTexCoordPointer(2, GL_FLOAT, 0, frostTexCoords);
    // Each fan triangle maps to the texture's lower-left half: (0, 0), (0, 1), (1, 1).
    static const float triangleTexCoords[6] = {0, 0, 0, 1, 1, 1};
    for (const Tier& tier : tiers) {
        for (const Facet& facet : tier.facets) {
            if (!(facet.frosting > 0) || facet.points.size() < 3)
                continue;
            const float n[3] = {float(facet.normal.x), float(facet.normal.y), float(facet.normal.z)};
            forEachFanBatch(
                facet.points, scratch,
                [&n](int t) {
                    for (int v = 0; v < 3; ++v)
                        std::copy(n, n + 3, frostNormals + 9 * t + 3 * v);
                    std::copy(triangleTexCoords, triangleTexCoords + 6, frostTexCoords + 6 * t);
                },
                [](int count) { glDrawArrays(GL_TRIANGLES, 0, 3 * count); });
        }
    }
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisable(GL_TEXTURE_2D);
    bindTexture(skinTextures.atlas);
}

void Design::drawMarkedPreviewFacets() { drawPreviewBuffer(*this, markedPreviewBuffer); }

void Design::drawPreviewFacets() { drawPreviewBuffer(*this, previewBuffer); }

void Design::drawPreviewOutlines()
{
    if (newFacets.empty())
        return;
    MutexGuard guard(lock);
    drawOutlineLoops(outlineScratch.get(), [this](auto drawLoop) {
        for (const Facet& facet : newFacets)
            drawLoop(facet.points);
    });
}
