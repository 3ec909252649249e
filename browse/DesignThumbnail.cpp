/*
 * Reduces a design to what a browser row shows: a flat list of line segments, a few figures and a
 * shortened title. Filling the record is the only step that reads the design; the summary text and
 * the drawn lines are then made from the record alone.
 */
#include "browse/DesignThumbnail.h"

#include <cstdio>

#include "core/draw/Draw2D.h"
#include "core/model/Design.h"

void makeThumbnail(const Design& design, DesignThumbnail& thumbnail)
{
    thumbnail.outline.clear();
    thumbnail.segmentCount = 0;
    for (const Tier& tier : design.tiers) {
        for (const Facet& facet : tier.facets) {
            if (facet.normal.z <= 0)
                continue;
            const std::size_t n = facet.points.size();
            for (std::size_t k = 0; k < n; ++k) {
                const Vec3d& a = facet.points[k];
                // The modulo closes the polygon: with 5 points the last edge runs from point 4
                // back to point 0.
                const Vec3d& b = facet.points[(k + 1) % n];
                thumbnail.outline.insert(thumbnail.outline.end(), {float(a.x), float(a.y), float(b.x), float(b.y)});
            }
            thumbnail.segmentCount += int(n);
        }
    }
    const DesignMetrics& m = design.metrics;
    thumbnail.lOverW = float(m.lOverW);
    thumbnail.facetCount = m.pavilionFacetCount + m.girdleFacetCount + m.crownFacetCount;
    thumbnail.gear = design.gear;
    thumbnail.refractiveIndex = design.renderInfo.refractiveIndex;
    thumbnail.title = std::string(design.info.title).substr(0, THUMBNAIL_TITLE_LIMIT);
}

std::string thumbnailSummaryText(const DesignThumbnail& thumbnail)
{
    char text[160];
    std::snprintf(text, sizeof text, "L/W = %.03f  |  %d facets  |  %d index  |  R.I. = %.02f",
                  double(thumbnail.lOverW), thumbnail.facetCount, thumbnail.gear, double(thumbnail.refractiveIndex));
    return text;
}

void drawThumbnailOutline(const DesignThumbnail& thumbnail, float cx, float cy, float scale, const RgbaColor& colour)
{
    const std::vector<float>& o = thumbnail.outline;
    // The test adds to i because o.size() - 3 would wrap around for an empty outline; a tail of
    // fewer than four floats is not drawn.
    for (std::size_t i = 0; i + 3 < o.size(); i += 4)
        drawLine2D(cx + o[i] * scale, cy - o[i + 1] * scale, cx + o[i + 2] * scale, cy - o[i + 3] * scale, colour.r,
                   colour.g, colour.b, colour.a);
}
